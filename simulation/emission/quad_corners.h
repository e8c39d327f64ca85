#pragma once

// The screen corners of particles drawn as quads or model faces.

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"

class emitter_generator;
class generation_context;

// Projects the four stored world corners in place.
void project_stored_corners(const render::matrix& camera, particle_info& particle);
// Corners of a model face.
void face_corners(generation_context& context, const render::matrix& camera, particle_info& particle,
                  emitter_generator& generator);
// Screen-aligned quad turned by the Z angle.
void flat_quad_corners(generation_context& context, const render::matrix& camera, particle_info& particle);
// Quad turned in 3D by the particle's two quaternions.
void oriented_quad_corners(generation_context& context, const render::matrix& camera, particle_info& particle);
