#include "simulation/maths/inside_scene.h"

#include <cmath>
#include <cstddef>

namespace {

// The edge function of a -> b at (px, pz) in the XZ plane (positive on the left of the edge seen from
// above +Y). It is always computed from the lexicographically smaller end and negated for the other
// direction, so the two triangles sharing an edge get exactly opposite values.
double edge_function(const render::vec3& a, const render::vec3& b, double px, double pz) {
    const bool swap = b.x < a.x || (b.x == a.x && b.z < a.z);
    const render::vec3& lo = swap ? b : a;
    const render::vec3& hi = swap ? a : b;
    const double e = (double(hi.x) - double(lo.x)) * (pz - double(lo.z)) -
                     (double(hi.z) - double(lo.z)) * (px - double(lo.x));
    return swap ? -e : e;
}

// Tie rule for a point exactly on an edge: the edge direction (triangle turned counter-clockwise)
// owns it when it points into +Z, or along -X. Of the two triangles sharing an edge exactly one owns
// it, and of a fan around a corner exactly one owns the corner.
bool owns_edge(const render::vec3& a, const render::vec3& b, double sign) {
    const double dz = (double(b.z) - double(a.z)) * sign;
    const double dx = (double(b.x) - double(a.x)) * sign;
    return dz > 0.0 || (dz == 0.0 && dx < 0.0);
}

// Whether the upward ray from p crosses the triangle.
bool ray_crosses(const render::vec3& p, const render::vec3& p0, const render::vec3& p1,
                 const render::vec3& p2) {
    const double det = edge_function(p0, p1, p2.x, p2.z);
    if (std::fabs(det) < 1e-8)
        return false;
    const double sign = det > 0.0 ? 1.0 : -1.0;
    const render::vec3* corners[3] = {&p0, &p1, &p2};
    double weight[3]; // weight[k]: the edge opposite corner k
    for (int k = 0; k < 3; ++k) {
        const render::vec3& a = *corners[(k + 1) % 3];
        const render::vec3& b = *corners[(k + 2) % 3];
        const double e = edge_function(a, b, p.x, p.z) * sign;
        if (e < 0.0 || (e == 0.0 && !owns_edge(a, b, sign)))
            return false;
        weight[k] = e;
    }
    const double sum = weight[0] + weight[1] + weight[2];
    if (!(sum > 0.0))
        return false;
    const double hit_y = (weight[0] * p0.y + weight[1] * p1.y + weight[2] * p2.y) / sum;
    return hit_y >= double(p.y);
}

} // namespace

bool is_inside_scene(const render::vec3& point, const particles::simple_scene& scene) {
    const std::size_t count = scene.vertices.size();
    bool inside = false;
    for (const particles::simple_scene::triangle& t : scene.triangles) {
        const render::vec3* v[3];
        bool valid = true;
        for (int k = 0; k < 3; ++k) {
            const std::int32_t index = t.vertices[static_cast<std::size_t>(k)];
            if (index < 1 || static_cast<std::size_t>(index) > count) {
                valid = false;
                break;
            }
            v[k] = &scene.vertices[static_cast<std::size_t>(index) - 1];
        }
        if (valid && ray_crosses(point, *v[0], *v[1], *v[2]))
            inside = !inside;
    }
    return inside;
}
