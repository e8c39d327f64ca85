#pragma once

// The particles that draw an emitter when "Draw Helpers" is on: the faces and vertices of an Object
// emitter's model, the samples of a Spline emitter with an axis marker, projected for the frame.

#include <cstdint>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"

class emitter_generator;

namespace particles {

// How transform_display_particles projects.
enum display_projection : std::int32_t {
    kDisplayDisc = 0,         // position divided by w, size / w x size scale
    kDisplayQuad = 1,         // the four corners projected
    kDisplayPositionOnly = 2, // position divided by w, size kept
};

// A display particle's start values: random state 1, age with offset 0.5, life 1 s, a disc of
// colour (A 0.7, R 0.5, G 0.5, B 1).
particle_info display_particle();

// For the x, then y, then z axis and k = -n .. n: a disc of size 2.5 at the image of k x spacing
// along the axis through `m`.
void add_axis_marker_particles(std::vector<particle_info>& list, const render::matrix& m, std::int32_t n,
                               float spacing);

// Appends every particle of `source` to `destination`, its position copied to its world position
// and projected through `m` as `kind` says.
void transform_display_particles(display_projection kind, const std::vector<particle_info>& source,
                                 std::vector<particle_info>& destination, const render::matrix& m,
                                 double size_scale);

// The opacity of face f of an Object emitter's display.
float display_face_opacity(std::int32_t f);

// The emitter's own display particles (nothing unless the emitter record's show flag is set),
// projected through `camera`, appended to `out`.
void make_emitter_display(emitter_generator& generator, const render::matrix& camera, double size_scale,
                          float time, std::vector<particle_info>& out);

} // namespace particles
