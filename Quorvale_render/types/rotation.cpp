#include "Quorvale_render/types/rotation.h"

#include <cmath>

namespace particles {

render::matrix rotation_x(float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    render::matrix r = render::matrix::identity();
    r.m[1][1] = c;
    r.m[1][2] = -s;
    r.m[2][1] = s;
    r.m[2][2] = c;
    return r;
}

render::matrix rotation_y(float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    render::matrix r = render::matrix::identity();
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}

render::matrix rotation_z(float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    render::matrix r = render::matrix::identity();
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

render::matrix euler_rotation(const render::vec3& angles) {
    return rotation_z(angles.z) * rotation_y(angles.y) * rotation_x(angles.x);
}

render::matrix euler_rotation_expanded(const render::vec3& angles) {
    render::matrix r = render::matrix::identity();
    write_euler_rotation<float>(r, angles);
    return r;
}

render::vec3 turn_about_y(const render::vec3& v, float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {v.x * c - v.z * s, v.y, v.z * c + v.x * s};
}

render::matrix translation(const render::vec3& t) {
    render::matrix r = render::matrix::identity();
    r.m[0][3] = t.x;
    r.m[1][3] = t.y;
    r.m[2][3] = t.z;
    return r;
}

render::matrix scaling(const render::vec3& s) {
    render::matrix r = render::matrix::identity();
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

} // namespace particles
