#pragma once

// Motion-blur samples: the render matrices of the frame's camera matrices, and the interpolated
// copies of linear motion.

#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"

struct SimInfo;
struct SimRenderData;

// Appends one render matrix per entry of render_data.camera_matrices, in order: build_matrix_par
// with the stretch factor when the render is stretched (non-square pixels), else build_matrix_ortho
// for an orthographic camera (type 1), else build_matrix; width and height are the output size, zoom
// the camera's distance to the image plane. An empty camera list appends nothing.
void CreateMotionBlurMatrices(const SimInfo& info, std::vector<render::matrix>& out,
                              const SimRenderData& render_data);

// Linear motion: `particles` holds the frame's particles at the frame time and `motion_end_particles`
// the same particles at the end of the shutter, entry i of both being the same particle. Appends n
// copies of every drawn particle between the two states (copy j at d = j / n, the last one at the
// end state); a quad copy also gets its rotation angles, orientation, world position, size and
// corners interpolated and projected through `camera` (the frame's last render matrix). Every copy
// and the particle itself take the opacity clamp(alpha / n + gain / 100, 0, 1). A particle discarded
// or clipped at the start, or clipped at the end, is discarded with its trail.
// Nothing happens when the lists differ in length, `particles` is empty or n is below 1. Throws
// std::bad_alloc when the list cannot grow; the particles then stay as they were.
void add_linear_motion_particles(std::vector<particle_info>& particles,
                                 const std::vector<particle_info>& motion_end_particles, int n,
                                 const render::matrix& camera, const SimRenderData& render_data);
