#pragma once

// A texture-cache entry's frame as the plain frame description that the map readers sample.

#include <cstdint>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "Quorvale_render/types/bitmap_info.h"

// Takes a frame of whatever depth it has.
constexpr std::int32_t kAnyPixelKind = -1;

// The entry's first frame when it can be read: the entry is valid, the frame was rendered, has
// pixels and a positive size, is of the pixel kind `pixel_kind` (1 8-bit, 2 16-bit, 3 float, or
// kAnyPixelKind) and its rows hold its width. Otherwise a description without pixels.
particles::bitmap_info TextureFrameBitmap(const TextureCacheData& entry, std::int32_t pixel_kind);
