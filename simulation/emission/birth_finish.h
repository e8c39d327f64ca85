#pragma once

// The finishing steps of a newborn, projected particle: blur and texture frame, then cloud circles
// and shadows (which append to the list).

#include <cstdint>
#include <vector>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"

class generation_context;
struct SimRenderData;

void finish_particle_blur(generation_context& context, particle_info& particle);
// For the particle at `index` of `list`; may append to the list.
void add_cloud_and_shadows(generation_context& context, std::vector<particle_info>& list, SimRenderData& render,
                           std::int32_t index, const std::vector<Quorvale_Light>& lights,
                           const render::matrix& camera);
