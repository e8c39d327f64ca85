#pragma once

// The emitter transforms the generator keeps for a sub-step: the rotation of a grid and the path
// transform of a "Text / Mask" emitter. Matrices act on column vectors (p' = M (x, y, z, 1)) and are
// stored row by row.

#include <cstdint>

#include "Quorvale_render/types/vec.h"

namespace particles {

struct matrix4d {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

matrix4d multiply(const matrix4d& a, const matrix4d& b);
matrix4d translation(double x, double y, double z);

// Rz(z) Ry(y) Rx(x) for the angles in radians, with a zero translation.
matrix4d emitter_rotation(const render::vec3& angles);

// The path transform of a "Text / Mask" emitter whose path object has `object_type`, for an output of
// `out_width` x `out_height` pixels at the host's downsample factors. With k = ((w div 2) / dx,
// (h div 2) / dy, 0): a text layer (3) gives T(-k) R; a layer with masks (0) gives
// T(-k) L T(k) R T(-k), L being `layer_matrix` (the host's 16 doubles, row vectors with the
// translation in the last row; identity when null) turned into this convention. False, and `out`
// untouched, for any other type.
bool text_mask_transform(std::int32_t object_type, std::int32_t out_width, std::int32_t out_height,
                         float downsample_x, float downsample_y, const render::vec3& angles,
                         const double* layer_matrix, matrix4d& out);

} // namespace particles
