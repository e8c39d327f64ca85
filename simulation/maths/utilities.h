#pragma once

// Smaller helpers of the simulation: the 2D placement matrix of an image, depth clipping of a
// projected particle, a direction from two angles, a smooth Bézier chain through points, the
// emitter's distribution sign, and clearing rows of 8-bit pixels.

#include <cstdint>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/vec.h"
#include "host/include/AE_Effect.h"

class SimEmitterData;

// The 2D matrix (row vectors) that scales an image of width × height pixels by (scale_x, scale_y)
// and turns it by the angle (degrees) about its centre, then moves its centre to (x, y). Each step is
// left out when it changes nothing. Nothing without a matrix.
void Transform_matrix_b(PF_FloatMatrix* out, double x, double y, double scale_x, double scale_y,
                        double angle_degrees, int width, int height);

// Depth clipping of a projected particle; true when it is to be dropped. The depth is the position's
// for a disc (kind 0) and the least corner depth for quads (kinds 1 to 3); other kinds are dropped.
// Dropped at depth <= near or >= far. Otherwise the opacity fades by (depth - near) / (near_fade -
// near) at depth <= near_fade, else by (depth - far) / (far_fade - far) when the centre's depth is at
// least far_fade; the fade factor is kept within [0, 1] (0 when far_fade equals far).
bool clip_particles(particle_info& particle, float near, float near_fade, float far, float far_fade);

// (cos b, cos a sin b, sin a sin b).
render::vec3 getRelativeCoord(float a, float b);

// The emitter's "Direction:" value read at time 0: -1 for 1, 0 for 2 and 3, -1 for 4 and for any other
// value (also without an emitter or parameter).
double particle_distributon_select(SimEmitterData* emitter);

// Replaces `out` with a cubic Bézier chain through the points (3n - 2 points for n): the first point
// and P0 + (P1 - P0) t; for every inner point Pi, with D the unit direction from P(i-1) to P(i+1),
// Pi - D t |Pi - P(i-1)|, Pi, Pi + D t |P(i+1) - Pi|; then P(n-1) - (P(n-1) - P(n-2)) t and the last
// point. An inner point whose neighbours coincide gets D = 0. False, with `out` cleared, for fewer
// than two points.
bool Points_to_smooth_bezier(const std::vector<render::vec3>& points, std::vector<render::vec3>& out,
                             float t);

// Clears `rows` rows of `width` 4-byte pixels, the rows `row_bytes` apart.
void draw_circle_8bpc_a(std::uint8_t* pixels, std::int64_t row_bytes, int width, int rows);
