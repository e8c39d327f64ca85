// For now no corner routine writes corners: quads keep zero corners and are clipped at depth 0.
#include "simulation/emission/quad_corners.h"

void project_stored_corners(const render::matrix&, particle_info&) {}

void face_corners(generation_context&, const render::matrix&, particle_info&, emitter_generator&) {}

void flat_quad_corners(generation_context&, const render::matrix&, particle_info&) {}

void oriented_quad_corners(generation_context&, const render::matrix&, particle_info&) {}
