/*
 * Builds the 4x4 matrices that place an emitter: products, translations, Euler rotations and, from
 * these, the transform of a text or mask path. text_mask_transform chains the other helpers, and
 * under their shared column-vector convention the rightmost factor acts on a point first. No state
 * is kept between calls.
 */
#include "simulation/emission/emitter_transform.h"

#include "Quorvale_render/types/rotation.h"

namespace particles {

matrix4d multiply(const matrix4d& a, const matrix4d& b) {
    matrix4d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

matrix4d translation(double x, double y, double z) {
    matrix4d t;
    t.m[0][3] = x;
    t.m[1][3] = y;
    t.m[2][3] = z;
    return t;
}

matrix4d emitter_rotation(const render::vec3& angles) {
    matrix4d r;
    write_euler_rotation<double>(r, angles);
    return r;
}

bool text_mask_transform(std::int32_t object_type, std::int32_t out_width, std::int32_t out_height,
                         float downsample_x, float downsample_y, const render::vec3& angles,
                         const double* layer_matrix, matrix4d& out) {
    if (object_type != 0 && object_type != 3)
        return false;
    // The halving is an integer division: width 1921 at factor 0.5 gives 960 / 0.5 = 1920.
    const double kx = static_cast<double>(static_cast<float>(out_width / 2) / downsample_x);
    const double ky = static_cast<double>(static_cast<float>(out_height / 2) / downsample_y);
    const matrix4d to_centre = translation(-kx, -ky, 0.0);
    const matrix4d rotation = emitter_rotation(angles);
    if (object_type == 3) {
        out = multiply(to_centre, rotation);
        return true;
    }
    // Stays the identity when layer_matrix is null. The swapped indices below transpose, moving
    // entries 12 to 14 into the last column.
    matrix4d layer;
    if (layer_matrix != nullptr)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                layer.m[i][j] = layer_matrix[j * 4 + i];
    const matrix4d back = translation(kx, ky, 0.0);
    out = multiply(multiply(multiply(multiply(to_centre, layer), back), rotation), to_centre);
    return true;
}

} // namespace particles
