#pragma once

// The finishing steps of a newborn, projected particle: blur and texture frame, then cloud circles
// and shadows (which append to the list).

#include <cstdint>
#include <vector>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/vec.h"

class generation_context;
struct SimRenderData;

// Texture time modes (the particle node's "Texture Time Sample:" value).
enum texture_time_mode : std::int32_t {
    kTextureCurrentTime = 1,
    kTexturePlayOnce = 2,
    kTextureLoop = 3,
    kTextureStretch = 4,
    kTextureRandomStill = 5,
    kTextureRandomOnce = 6,
    kTextureRandomLoop = 7,
    kTextureFreezeFrame = 8,
};

// Discards a particle without size or opacity; turns blur and depth-of-field blur into a bigger,
// softer, fainter disc (quads keep them as blur amount) and picks a textured quad's frame.
void finish_particle_blur(generation_context& context, particle_info& particle);
// Sets the texture frame from the context's frame count and time mode (the dark side's count and
// layer when the back of a two-sided quad is seen).
void choose_texture_frame(generation_context& context, particle_info& particle);
// Picks a layer of the particle node's texture layer set (positions in the render settings'
// particle_texture_caches) with one unit draw, and its frame.
void choose_layer_set_texture(generation_context& context, particle_info& particle);

// For the particle at `index` of `list`: sub-frame motion-blur opacity, "Ignore Perspective" size,
// the cloud circles and the shadows. Appends to the list.
void add_cloud_and_shadows(generation_context& context, std::vector<particle_info>& list,
                           SimRenderData& render, std::int32_t index,
                           const std::vector<Quorvale_Light>& lights, const render::matrix& camera);
// A back and a front shadow per shadow-casting light, or the offset shadow without lights.
void add_light_shadows(generation_context& context, std::vector<particle_info>& list,
                       const SimRenderData& render, std::int32_t index,
                       const std::vector<Quorvale_Light>& lights, const render::matrix& camera);
// Appends a copy of the particle at `index` and turns the one at `index` into its shadow, moved by
// `offset` (screen x, y and depth), so the shadow is drawn first.
void add_offset_shadow(generation_context& context, std::vector<particle_info>& list, std::int32_t index,
                       const render::vec3& offset);
