#include "Quorvale_panel/AE/render/TextureFrameBitmap.h"

particles::bitmap_info TextureFrameBitmap(const TextureCacheData& entry, std::int32_t pixel_kind) {
    if (!entry.valid || entry.views.empty())
        return {};
    const PF_LayerDef& view = entry.views.front();
    std::int32_t kind = 1, bits = 8;
    std::int64_t pixel_bytes = 4;
    if (view.world_flags & PF_WorldFlag_FLOAT) {
        kind = 3;
        bits = 32;
        pixel_bytes = 16;
    } else if (view.world_flags & PF_WorldFlag_DEEP) {
        kind = 2;
        bits = 16;
        pixel_bytes = 8;
    }
    // A frame of another depth than asked for, or rows too short for its width, is not read at all.
    if (view.data == nullptr || view.width <= 0 || view.height <= 0 ||
        (pixel_kind != kAnyPixelKind && kind != pixel_kind) ||
        static_cast<std::int64_t>(view.rowbytes) < pixel_bytes * view.width)
        return {};
    particles::bitmap_info frame;
    frame.width = view.width;
    frame.height = view.height;
    frame.data = view.data;
    frame.rowbytes = view.rowbytes;
    frame.bits = bits;
    return frame;
}
