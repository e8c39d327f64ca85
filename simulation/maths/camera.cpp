/*
 * Builds the matrices that carry world points to image pixels and applies them to quads and point
 * lists. The three builders take the inverted camera, pixel scale and image centre from
 * setup_camera and multiply them so that the view acts first and the centring last; the
 * orthographic one leaves out the perspective step. The perspective builders divide by the zoom
 * without checking it, so callers test it with perspective_zoom_usable first.
 */
#include "simulation/maths/camera.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

struct camera_setup {
    render::matrix view; // world to camera
    float s;             // image pixels per camera unit at the image plane
    float cx;
    float cy;
};

camera_setup setup_camera(int width, int height, const A_Matrix4& camera, double plane_height) {
    camera_setup c;
    c.view = render::inverse(from_a_matrix(camera));
    // A plane height of 0 scales by 1, as the particles' size scale does.
    c.s = plane_height != 0.0 ? static_cast<float>(static_cast<double>(height) / plane_height) : 1.0f;
    c.cx = static_cast<float>(static_cast<double>(width) * 0.5);
    c.cy = static_cast<float>(static_cast<double>(height) * 0.5);
    return c;
}

render::matrix centre_matrix(float cx, float cy) {
    render::matrix t = render::matrix::identity();
    t.m[0][3] = cx;
    t.m[1][3] = cy;
    return t;
}

render::matrix scale_matrix(float s, float sz) {
    render::matrix m = render::matrix::identity();
    m.m[0][0] = s;
    m.m[1][1] = s;
    m.m[2][2] = sz;
    return m;
}

render::matrix perspective_matrix(double zoom) {
    render::matrix p = render::matrix::identity();
    // Makes w' equal z / zoom, with the identity's constant 1 cleared below: zoom 1000 at depth
    // 2000 gives w' 2, which halves x and y.
    p.m[3][2] = static_cast<float>(1.0 / zoom);
    p.m[3][3] = 0.0f;
    return p;
}

} // namespace

bool perspective_zoom_usable(double zoom) {
    if (!std::isfinite(zoom) || zoom == 0.0)
        return false;
    // The range is checked in double before the cast, since converting a value too large for float
    // is undefined. Zoom 1e-40 fails as too large a reciprocal, and 1e50 fails because its
    // reciprocal becomes 0 in float.
    const double q = 1.0 / zoom;
    return std::fabs(q) <= static_cast<double>(std::numeric_limits<float>::max()) &&
           static_cast<float>(q) != 0.0f;
}

bool finite_matrix(const render::matrix& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(m.m[i][j]))
                return false;
    return true;
}

render::matrix from_a_matrix(const A_Matrix4& camera) {
    render::matrix m;
    // The swapped indices do the transpose: the host's translation in mat[3][0..2] lands in column
    // 3.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = static_cast<float>(camera.mat[j][i]);
    return m;
}

render::matrix build_matrix(int width, int height, const A_Matrix4& camera, double zoom,
                            double plane_height) {
    const camera_setup c = setup_camera(width, height, camera, plane_height);
    // The centre is added before the division by w', but the matrix multiplies it by w' as well,
    // so it comes out as cx and cy at any depth.
    return centre_matrix(c.cx, c.cy) * scale_matrix(c.s, 1.0f) * perspective_matrix(zoom) * c.view;
}

render::matrix build_matrix_par(int width, int height, const A_Matrix4& camera, double zoom,
                                double plane_height, float /*aspect*/) {
    // The width is the stretched buffer's, whose pixels are square: the camera axis lands on its
    // centre, and resampling the buffer into the output keeps it there.
    const camera_setup c = setup_camera(width, height, camera, plane_height);
    // Depth is scaled by s here, unlike in build_matrix: with s 2, depth 100 comes out as 200.
    // Screen x and y are unaffected.
    return centre_matrix(c.cx, c.cy) * scale_matrix(c.s, c.s) * perspective_matrix(zoom) * c.view;
}

render::matrix build_matrix_ortho(int width, int height, const A_Matrix4& camera, double /*zoom_ignored*/,
                                  double plane_height) {
    const camera_setup c = setup_camera(width, height, camera, plane_height);
    // With no perspective factor, an affine camera keeps w' at 1, so distance does not change size
    // on screen.
    return centre_matrix(c.cx, c.cy) * scale_matrix(c.s, 1.0f) * c.view;
}

void tranfrom_quad(particle_info& particle, const render::matrix& m) {
    // The world corners are overwritten, so call this once per quad. The winding is taken
    // afterwards because it is defined on screen corners.
    for (render::vec3& corner : particle.corners)
        corner = project_point(m, corner);
    particle.mirror = quad_winding(particle.corners) ? 1 : 0;
}

std::vector<render::vec2> transform(const render::matrix& m, const std::vector<render::vec3>& points) {
    std::vector<render::vec2> out;
    out.reserve(points.size());
    for (const render::vec3& p : points) {
        const render::vec3 s = project_point(m, p);
        out.push_back({s.x, s.y});
    }
    return out;
}

void print_matrix(const render::matrix& m) {
    for (int i = 0; i < 4; ++i)
        std::printf("|%10.2f%10.2f%10.2f%10.2f|\n", m.m[i][0], m.m[i][1], m.m[i][2], m.m[i][3]);
}
