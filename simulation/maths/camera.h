#pragma once

// Camera projection matrices of the simulation and the renderers, built from the host camera, and the
// projection of points and quad corners through them.
//
// A built matrix maps a world point p to (x', y', z', w'); screen x and y are x'/w' and y'/w', while
// z' stays undivided as the point's depth.

#include <cstdint>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/vec.h"
#include "host/include/AE_Effect.h"

// The host matrix (row vectors, translation in the last row) as a render matrix for column vectors:
// transposed, every element converted to float.
render::matrix from_a_matrix(const A_Matrix4& camera);

// Perspective projection T · S · P · V: V is the inverse of the camera matrix (the identity when the
// camera matrix is singular), P divides by depth / zoom, S scales by s = height / plane_height (1 for
// a plane height of 0) and T moves the origin to the centre of the width × height image. A
// camera-space point (x, y, z) lands at (s · zoom · x / z + width / 2, s · zoom · y / z + height / 2)
// with depth z.
render::matrix build_matrix(int width, int height, const A_Matrix4& camera, double zoom, double plane_height);

// True when the perspective builders map points in front of the camera to finite screen positions
// with this zoom: 1 / zoom in float is finite and not 0. A zoom of 0, one that is not finite, or one
// so near 0 or so large that its reciprocal is not a float, gives none.
bool perspective_zoom_usable(double zoom);

// True when every element of the matrix is finite.
bool finite_matrix(const render::matrix& m);

// Perspective projection into a buffer stretched for non-square pixels (`width` is the stretched
// width): x and y as in build_matrix, centred on the buffer, and depth scaled by s as x and y are.
// The aspect is not read: the stretch is in the width already.
render::matrix build_matrix_par(int width, int height, const A_Matrix4& camera, double zoom,
                                double plane_height, float aspect);

// Orthographic projection T · S · V: screen x = s x + width / 2, y = s y + height / 2, depth z, w' 1.
// The zoom is not read.
render::matrix build_matrix_ortho(int width, int height, const A_Matrix4& camera, double zoom_ignored,
                                  double plane_height);

// The point through the matrix: x and y divided by w', depth z' kept.
inline render::vec3 project_point(const render::matrix& m, const render::vec3& p) {
    const render::vec4 h = m * render::vec4{p.x, p.y, p.z, 1.0f};
    return {h.x / h.w, h.y / h.w, h.z};
}

// True when the screen corners 0, 1 and 2 turn clockwise: (c1 - c0) × (c2 - c1) < 0 in x, y.
inline bool quad_winding(const render::vec3 (&c)[4]) {
    return (c[0].y - c[1].y) * (c[2].x - c[1].x) - (c[0].x - c[1].x) * (c[2].y - c[1].y) < 0.0f;
}

// Projects a quad particle's four world corners in place (project_point) and sets its winding byte.
void tranfrom_quad(particle_info& particle, const render::matrix& m);

// Every point to screen x'/w', y'/w'.
std::vector<render::vec2> transform(const render::matrix& m, const std::vector<render::vec3>& points);

// Prints the four rows to the standard output, each as "|", four "%10.2f" values and "|\n".
void print_matrix(const render::matrix& m);
