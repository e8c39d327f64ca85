/*
 * Builds a box with rounded edges and corners from separate pieces: six flat grids, eight sphere
 * octants and twelve quarter cylinders. Each patch reserves its room, takes the current position
 * count as its base index, pushes its vertices row by row and then adds faces that count from that
 * base, so this order matters. The pieces share no vertices and meet only because they are placed
 * from the same box sizes and radius. If one piece throws, the pieces added before it are removed
 * again. The normals the pieces push are dropped at the end.
 */
#include "models/primitives/primitive_support.h"
#include "models/primitives/primitives.h"

#include <cmath>
#include <cstdlib>

namespace model_utils {

namespace {

using primitive_detail::kPi;
using primitive_detail::make_room;
using primitive_detail::normalised;
using primitive_detail::push_vertex;
using primitive_detail::segments;

// A patch of (rows + 1) x (n + 1) vertices, two triangles per cell: (k+n+2, k, k+n+1) and
// (k+n+2, k+1, k) for the cell whose first corner is k.
void add_patch_faces(obj_reader::object& obj, std::int32_t base, int rows, int n) {
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < n; ++j) {
            // A row holds n + 1 vertices, so k + n + 1 is the vertex one row on. With base 0 and n
            // = 2, cell (1, 0) has k = 3 and gives (7, 3, 6) and (7, 4, 3).
            const std::int32_t k = base + i * (n + 1) + j;
            add_triangle_face(obj, k + n + 2, k, k + n + 1);
            add_triangle_face(obj, k + n + 2, k + 1, k);
        }
    }
}

void make_patch_room(obj_reader::object& obj, int rows, int n) {
    // Widened before multiplying: at the limit of 65534 segments each way the product is about
    // 4.29 billion, too large for a 32-bit int.
    const std::int64_t vertices = (std::int64_t{rows} + 1) * (std::int64_t{n} + 1);
    const std::int64_t triangles = 2 * std::int64_t{rows} * n;
    make_room(obj, vertices, triangles, 3 * triangles);
}

// The angle of one of n equal parts of a quarter turn. Callers limit n to at least 1 first, so the
// divisor is not zero.
float arc_step(int n) {
    return static_cast<float>((kPi / 2.0) / static_cast<double>(n));
}

} // namespace

// The unnamed parameters are the face subdivisions gx, gy and gz, which a corner does not need
// because it has no straight length.
void add_box_corner_patch(generated_object& gen, bool fx, bool fy, bool fz, int n, float sx, float sy,
                          float sz, float, float, float, float r) {
    n = segments(n, 1);
    obj_reader::object& obj = gen.object;
    make_patch_room(obj, n, n);
    const auto base = static_cast<std::int32_t>(obj.positions.size());

    const auto half = [](bool positive) { return positive ? 0.5 : -0.5; };
    // The corner of the unrounded box is the sphere's centre: sx = 4 with fx false puts it at x =
    // -2.
    const render::vec3 c{static_cast<float>(sx * half(fx)), static_cast<float>(sy * half(fy)),
                         static_cast<float>(sz * half(fz))};
    const float d = arc_step(n);
    // theta from the pole (+y, or the equator when below); phi picks the x / z quadrant.
    const float theta0 = fy ? 0.0f : 1.5707964f;
    // x follows sin(phi) and z follows cos(phi), so phi runs from +z towards +x. With fx false and
    // fz true it goes from 270 to 360 degrees, where x is negative and z positive.
    const float phi0 = fx ? (fz ? 0.0f : 1.5707964f) : (fz ? 4.712389f : 3.1415927f);

    for (int i = 0; i <= n; ++i) {
        const float theta = d * static_cast<float>(i) + theta0;
        const float s = r * std::sin(theta);
        const float y = r * std::cos(theta);
        for (int j = 0; j <= n; ++j) {
            const float phi = d * static_cast<float>(j) + phi0;
            const render::vec3 offset{s * std::sin(phi), y, s * std::cos(phi)};
            push_vertex(obj, c + offset, normalised(offset),
                        {static_cast<float>(j) / static_cast<float>(n),
                         static_cast<float>(i) / static_cast<float>(n)});
        }
    }
    add_patch_faces(obj, base, n, n);
}

void add_box_edge_patch(generated_object& gen, int dx, int dy, int dz, int n, float sx, float sy, float sz,
                        float gx, float gy, float gz, float r) {
    // Exactly one axis with 0, the others -1 or 1.
    const auto side = [](int d) { return d == -1 || d == 1; };
    const int zeros = (dx == 0) + (dy == 0) + (dz == 0);
    // An invalid direction adds nothing and raises no error.
    if (zeros != 1 || !(dx == 0 || side(dx)) || !(dy == 0 || side(dy)) || !(dz == 0 || side(dz))) {
        return;
    }
    n = segments(n, 1);
    // The edge is divided by the count of its own axis, limited like the adjoining face grids, so
    // their vertices line up along it.
    const int m = segments(segment_count(dx == 0 ? gx : (dy == 0 ? gy : gz)), 1);
    obj_reader::object& obj = gen.object;
    make_patch_room(obj, m, n);
    const auto base = static_cast<std::int32_t>(obj.positions.size());

    const render::vec3 c{static_cast<float>(static_cast<double>(sx) * dx / 2.0),
                         static_cast<float>(static_cast<double>(sy) * dy / 2.0),
                         static_cast<float>(static_cast<double>(sz) * dz / 2.0)};
    const auto along = [](int d) { return static_cast<float>(1 - std::abs(d)); };

    // a along the edge, u and w across it pointing outward, (u, a, w) kept right-handed.
    render::vec3 a{along(dx), along(dy), along(dz)};
    // Cycling the components of a gives the two other axes. For (1, -1, 0), a is +z, u becomes +y
    // and is flipped to -y, and w is +x.
    render::vec3 u{a.y, a.z, a.x};
    if (render::dot(c, u) < 0.0f) {
        u = -u;
    }
    render::vec3 w{a.z, a.x, a.y};
    if (render::dot(c, w) < 0.0f) {
        w = -w;
    }
    // Only a may be reversed, since u and w have to keep pointing outward. This gives all edges
    // the same winding; in the example above a turns to -z, which just starts the strip at the
    // other end.
    if (render::dot(render::cross(u, a), w) < 0.0f) {
        a = -a;
    }

    // Taken from the direction flags and not from a, so the flip above cannot make the length
    // negative.
    const float length = along(dx) * sx + along(dy) * sy + along(dz) * sz;
    const render::vec3 start = c - a * (length / 2.0f);
    const float t = length / static_cast<float>(m);
    const float d = arc_step(n);

    for (int k = 0; k <= m; ++k) {
        for (int j = 0; j <= n; ++j) {
            const float phi = d * static_cast<float>(j);
            // Starts along u and ends along w, always r from the edge line, which is where the two
            // pushed-out faces lie.
            const render::vec3 offset = u * (r * std::cos(phi)) + w * (r * std::sin(phi));
            push_vertex(obj, start + a * (t * static_cast<float>(k)) + offset, normalised(offset),
                        {static_cast<float>(j) / static_cast<float>(n),
                         static_cast<float>(k) / static_cast<float>(m)});
        }
    }
    add_patch_faces(obj, base, m, n);
}

void make_bevelled_box_object(generated_object& gen, int n, float sx, float sy, float sz, float gx, float gy,
                              float gz, float r) {
    static constexpr bool corners[8][3] = {{true, true, true},   {true, true, false},  {true, false, true},
                                           {true, false, false}, {false, true, true},  {false, true, false},
                                           {false, false, true}, {false, false, false}};
    static constexpr int edges[12][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0},
                                         {-1, 0, -1}, {-1, 0, 1}, {1, 0, -1}, {1, 0, 1},
                                         {0, -1, -1}, {0, -1, 1}, {0, 1, -1}, {0, 1, 1}};
    primitive_detail::all_or_nothing(gen.object, [&] {
        // The plain box's faces pushed out by r, then the corner octants and the edge quarters.
        primitive_detail::add_box_faces(gen, segment_count(gx), segment_count(gy), segment_count(gz), sx, sy,
                                        sz, r);
        for (const auto& f : corners) {
            add_box_corner_patch(gen, f[0], f[1], f[2], n, sx, sy, sz, gx, gy, gz, r);
        }
        for (const auto& e : edges) {
            add_box_edge_patch(gen, e[0], e[1], e[2], n, sx, sy, sz, gx, gy, gz, r);
        }
    });

    // Every triangle gets its own face normal downstream.
    obj_reader::object& obj = gen.object;
    // Reached only when every piece succeeded. The whole object is affected, so meshes already in
    // it lose their normals too, and the list no longer runs parallel to the positions.
    obj.normals.clear();
    for (obj_reader::triplet& t : obj.triplets) {
        t.normal = -1;
    }
}

} // namespace model_utils
