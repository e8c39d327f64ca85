/*
 * Generates boxes, spheres, tori and cylinders as indexed meshes appended to one object, with the
 * face and segment count helpers they share. A generator limits its counts, reserves room, takes
 * the current position count as its base index, pushes vertices and then adds faces relative to
 * that base, so several meshes can follow each other in one object. Boxes are put together from
 * six plane grids and undone as a whole on failure. A face records only where its corners start
 * and ends where the next one starts, so finish_generated_object has to run once, after the last
 * mesh.
 */
#include "models/primitives/primitives.h"

#include "models/primitives/primitive_support.h"

#include <cmath>

namespace model_utils {

namespace {

using primitive_detail::kPi;
using primitive_detail::make_room;
using primitive_detail::normalised;
using primitive_detail::push_vertex;
using primitive_detail::segments;
using primitive_detail::translation;

// v turned by the unit quaternion (x, y, z, w).
render::vec3 rotate(const render::vec4& q, const render::vec3& v) {
    const render::vec3 axis{q.x, q.y, q.z};
    // Two cross products replace a rotation matrix; the formula holds only for a unit quaternion.
    // A quarter turn about +y, (0, 0.7071, 0, 0.7071), takes (1, 0, 0) to (0, 0, -1).
    const render::vec3 t = render::cross(axis, v) * 2.0f;
    return v + t * q.w + render::cross(axis, t);
}

// Faces of rows of e + 1 vertices from `first` on, the torus and cylinder way: per row vertex k,
// (k+e+1, k, k+e) and (k+e+1, k+1, k). The first and last pair of a row reach across its seam.
void add_seam_rows(obj_reader::object& obj, std::int32_t first, int rows, int e) {
    for (int i = 0; i < rows; ++i) {
        // Runs through j = e, one pair more than there are cells. With first = 0 and e = 3, j = 0
        // gives (4, 0, 3) and j = 3 gives (7, 4, 3). Vertices 0 and 3, like 4 and 7, lie on the
        // same spot, so these two triangles have no area.
        for (int j = 0; j <= e; ++j) {
            const std::int32_t k = first + i * (e + 1) + j;
            add_triangle_face(obj, k + e + 1, k, k + e);
            add_triangle_face(obj, k + e + 1, k + 1, k);
        }
    }
}

} // namespace

namespace primitive_detail {

void add_box_faces(generated_object& gen, int gx, int gy, int gz, float sx, float sy, float sz, float r) {
    // Only the distance from the centre grows by r. The grids keep the sizes sx, sy and sz, which
    // leaves the gaps that the bevel patches fill.
    const float hx = sx / 2.0f + r, hy = sy / 2.0f + r, hz = sz / 2.0f + r;
    // The first count and size belong to the grid's u axis, which lies along y for the two z faces
    // and along z for the other four. Swapping the arguments would stretch the wrong side.
    add_plane_grid(gen, gy, gx, translation(0.0f, 0.0f, -hz), true, true, sy, sx, {0.0f, 0.0f, -1.0f}, false);
    add_plane_grid(gen, gy, gx, translation(0.0f, 0.0f, hz), false, false, sy, sx, {0.0f, 0.0f, 1.0f}, false);
    add_plane_grid(gen, gz, gx, translation(0.0f, -hy, 0.0f), false, false, sz, sx, {0.0f, -1.0f, 0.0f},
                   false);
    add_plane_grid(gen, gz, gx, translation(0.0f, hy, 0.0f), false, false, sz, sx, {0.0f, 1.0f, 0.0f}, false);
    add_plane_grid(gen, gz, gy, translation(-hx, 0.0f, 0.0f), true, false, sz, sy, {-1.0f, 0.0f, 0.0f}, true);
    add_plane_grid(gen, gz, gy, translation(hx, 0.0f, 0.0f), true, false, sz, sy, {1.0f, 0.0f, 0.0f}, true);
}

} // namespace primitive_detail

void add_quad_face(obj_reader::object& obj, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    // Stored before the corners are pushed, so it is the index of the face's first corner. The
    // cast relies on make_room having checked the 32-bit limit.
    obj.face_starts.push_back(static_cast<std::int32_t>(obj.triplets.size()));
    for (const std::int32_t i : {a, b, c, d}) {
        obj.triplets.push_back({i, i, i});
    }
}

void add_triangle_face(obj_reader::object& obj, std::int32_t a, std::int32_t b, std::int32_t c) {
    // The start goes in first here as well. The same index serves position, texture coordinate and
    // normal because push_vertex extends all three lists together.
    obj.face_starts.push_back(static_cast<std::int32_t>(obj.triplets.size()));
    for (const std::int32_t i : {a, b, c}) {
        obj.triplets.push_back({i, i, i});
    }
}

int segment_count(float value) {
    // NaN fails every comparison below and would reach the cast, where the result is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // Limited while still a float, since a huge value could not be cast. 65534.7 passes this test
    // and truncates to 65534 anyway.
    if (value >= static_cast<float>(kMaxSegments + 1)) {
        return kMaxSegments;
    }
    // Values between -1 and 0 are left to the cast and become 0.
    if (value <= -1.0f) {
        return -1;
    }
    return static_cast<int>(value);
}

void add_plane_grid(generated_object& gen, int segs_u, int segs_v, const render::matrix& m, bool keep_u,
                    bool reverse_v, float size_u, float size_v, const render::vec3& n, bool uv_in_uv_order) {
    segs_u = segments(segs_u, 1);
    segs_v = segments(segs_v, 1);
    obj_reader::object& obj = gen.object;

    const std::int64_t vertices = std::int64_t{segs_u + 1} * std::int64_t{segs_v + 1};
    const std::int64_t cells = std::int64_t{segs_u} * segs_v;
    // A 3 x 2 grid has 12 vertices and 6 cells: 6 faces with 24 corners as quads, or 12 faces with
    // 36 corners as triangles.
    make_room(obj, vertices, gen.use_quads ? cells : 2 * cells, gen.use_quads ? 4 * cells : 6 * cells);
    const auto base = static_cast<std::int32_t>(obj.positions.size());

    // In-plane axes: u across x (or y when the normal runs along x), v = n x u.
    render::vec3 u = render::cross(n, {1.0f, 0.0f, 0.0f});
    // The cross product vanishes when n runs along x, and normalising it would leave u at zero and
    // the grid without area.
    if (render::dot(u, u) < 1e-12f) {
        u = render::cross(n, {0.0f, 1.0f, 0.0f});
    }
    u = normalised(u);
    // This order makes u x v equal n, so stepping along u and then v turns counter-clockwise seen
    // from the side n points to.
    const render::vec3 v = render::cross(n, u);

    const render::vec3 du = u * (size_u / static_cast<float>(segs_u));
    const render::vec3 dv = v * (size_v / static_cast<float>(segs_v));
    // Half a size back along both axes centres the grid: size_u = 4 with 2 segments puts rows at
    // -2, 0 and 2.
    const render::vec3 origin = u * (-size_u / 2.0f) - v * (size_v / 2.0f);

    for (int i = 0; i <= segs_u; ++i) {
        for (int j = 0; j <= segs_v; ++j) {
            // Worked out from the indices instead of by repeated adding, so rounding errors do not
            // build up across the grid.
            const render::vec3 p = origin + du * static_cast<float>(i) + dv * static_cast<float>(j);
            // For 4 segments, row 1 gets 0.25 with keep_u and 0.75 without it.
            const float cu = static_cast<float>(keep_u ? i : segs_u - i) / static_cast<float>(segs_u);
            const float cv = static_cast<float>(reverse_v ? segs_v - j : j) / static_cast<float>(segs_v);
            // m is applied to the position only and n is stored as given, which suits the pure
            // translations used for the box faces.
            push_vertex(obj, render::transform_point(m, p), n,
                        uv_in_uv_order ? render::vec2{cu, cv} : render::vec2{cv, cu});
        }
    }

    // One negative size reverses du x dv; the corner order is then reversed as well, so the faces
    // still wind towards n.
    const bool facing = render::dot(render::cross(du, dv), n) > 0.0f;
    const auto at = [&](int i, int j) { return base + i * (segs_v + 1) + j; };
    for (int i = 0; i < segs_u; ++i) {
        for (int j = 0; j < segs_v; ++j) {
            const std::int32_t p0 = at(i, j), p1 = at(i + 1, j), p2 = at(i + 1, j + 1), p3 = at(i, j + 1);
            if (gen.use_quads) {
                if (facing) {
                    add_quad_face(obj, p0, p1, p2, p3);
                } else {
                    add_quad_face(obj, p0, p3, p2, p1);
                }
            } else if (facing) {
                // Both windings split the cell along the same diagonal, p1 to p3.
                add_triangle_face(obj, p0, p1, p3);
                add_triangle_face(obj, p3, p1, p2);
            } else {
                add_triangle_face(obj, p0, p3, p1);
                add_triangle_face(obj, p3, p2, p1);
            }
        }
    }
}

void make_box_object(generated_object& gen, int gx, int gy, int gz, float sx, float sy, float sz) {
    // Each grid reserves its own room, so a later one can throw after earlier ones were added; the
    // wrapper then removes those.
    primitive_detail::all_or_nothing(
        gen.object, [&] { primitive_detail::add_box_faces(gen, gx, gy, gz, sx, sy, sz, 0.0f); });
}

void make_sphere_object(generated_object& gen, int a, int c, float r) {
    a = segments(a, 2);
    c = segments(c, 3);
    obj_reader::object& obj = gen.object;
    // One vertex more than sectors: the first and last share a position but need texture
    // coordinates 0 and 1.
    const std::int64_t per_ring = std::int64_t{c} + 1;
    const std::int64_t triangles = 2 * std::int64_t{a} * c;
    make_room(obj, (std::int64_t{a} + 1) * per_ring, triangles, 3 * triangles);
    const auto base = static_cast<std::int32_t>(obj.positions.size());

    for (int k = 0; k <= a; ++k) {
        const auto theta = static_cast<float>(static_cast<double>(k) * kPi / static_cast<double>(a));
        const float sin_theta = std::sin(theta), cos_theta = std::cos(theta);
        for (int s = 0; s <= c; ++s) {
            const float twice = 2.0f * static_cast<float>(s);
            const auto phi = static_cast<float>(static_cast<double>(twice) * kPi / static_cast<double>(c));
            const render::vec3 normal{std::cos(phi) * sin_theta, cos_theta, std::sin(phi) * sin_theta};
            // The sphere is centred on the origin, so the unit normal times r is the position.
            push_vertex(obj, normal * r, normal,
                        {static_cast<float>(s) / static_cast<float>(c),
                         static_cast<float>(k) / static_cast<float>(a)});
        }
    }

    // Quads between rings k and k + 1 as two triangles; the first and last rings collapse to the poles.
    for (int k = 0; k < a; ++k) {
        for (int s = 0; s < c; ++s) {
            // t is the cell's second vertex in ring k, and t + c lies below t - 1. For c = 3 the
            // first cell gives (1, 4, 0) and (1, 5, 4); vertices 0 and 1 both sit on the pole, so
            // the first triangle has no area.
            const std::int32_t t = base + k * (c + 1) + s + 1;
            add_triangle_face(obj, t, t + c, t - 1);
            add_triangle_face(obj, t, t + c + 1, t + c);
        }
    }
}

void make_torus_object(generated_object& gen, float major_radius, float minor_radius, int e, int c) {
    e = segments(e, 3);
    c = segments(c, 3);
    obj_reader::object& obj = gen.object;
    const std::int64_t per_row = std::int64_t{e} + 1;
    // Counts e + 1 pairs per row, not e, to match the seam pairs that add_seam_rows adds.
    const std::int64_t triangles = 2 * std::int64_t{c} * per_row;
    make_room(obj, (std::int64_t{c} + 1) * per_row, triangles, 3 * triangles);
    const auto base = static_cast<std::int32_t>(obj.positions.size());

    const auto ring_step = static_cast<float>(2.0 * kPi / static_cast<double>(c));
    const auto tube_step = static_cast<float>(2.0 * kPi / static_cast<double>(e));
    for (int i = 0; i <= c; ++i) {
        // A turn by 2h about +y.
        const float h = static_cast<float>(i) * ring_step * 0.5f;
        // A quaternion holds half the turning angle, hence the 0.5 in h.
        const render::vec4 q{0.0f, std::sin(h), 0.0f, std::cos(h)};
        // The middle of the tube at this turn. Subtracting it from p gives the direction out of
        // the tube; with minor_radius 0 that is a zero vector and stays so.
        const render::vec3 centre = rotate(q, {major_radius, 0.0f, 0.0f});
        for (int j = 0; j <= e; ++j) {
            const float phi = static_cast<float>(j) * tube_step;
            const render::vec3 p =
                rotate(q, {major_radius + minor_radius * std::cos(phi), minor_radius * std::sin(phi), 0.0f});
            // Both texture directions run backwards, from 1 at index 0 down to 0 at the last
            // index.
            push_vertex(obj, p, normalised(p - centre),
                        {static_cast<float>(c - i) / static_cast<float>(c),
                         static_cast<float>(e - j) / static_cast<float>(e)});
        }
    }
    add_seam_rows(obj, base, c, e);
}

void make_cylinder_object(generated_object& gen, float radius, float height, int e, int h) {
    e = segments(e, 3);
    h = segments(h, 1);
    obj_reader::object& obj = gen.object;
    const std::int64_t per_row = std::int64_t{e} + 1;
    const std::int64_t rows = std::int64_t{h} + 1;
    const std::int64_t side_triangles = 2 * std::int64_t{h} * per_row;
    const std::int64_t cap_triangles = 2 * std::int64_t{e};
    // The rims are stored again for the caps because their normals differ from the side's. For e =
    // 4 and h = 1 that makes 10 side vertices plus 2 * 6 for the caps, and 10 + 8 triangles.
    make_room(obj, rows * per_row + 2 * (per_row + 1), side_triangles + cap_triangles,
              3 * (side_triangles + cap_triangles));
    const auto base = static_cast<std::int32_t>(obj.positions.size());

    const auto step = static_cast<float>(2.0 * kPi / static_cast<double>(e));
    const float rise = height / static_cast<float>(h);
    for (int i = 0; i <= h; ++i) {
        const float y = rise * static_cast<float>(i);
        for (int j = 0; j <= e; ++j) {
            const float angle = static_cast<float>(j) * step;
            const float x = radius * std::cos(angle), z = radius * std::sin(angle);
            // The normal has no y part because the side is vertical; at radius 0 it stays zero.
            push_vertex(obj, {x, y, z}, normalised({x, 0.0f, z}),
                        {static_cast<float>(j) / static_cast<float>(e),
                         static_cast<float>(i) / static_cast<float>(h)});
        }
    }
    add_seam_rows(obj, base, h, e);

    // Caps: a fan about the centre, facing down at y = 0 and up at y = height.
    for (const bool top : {false, true}) {
        const float y = top ? height : 0.0f;
        const render::vec3 normal{0.0f, top ? 1.0f : -1.0f, 0.0f};
        // Read before the centre is pushed, so the rim vertices start at centre + 1.
        const auto centre = static_cast<std::int32_t>(obj.positions.size());
        push_vertex(obj, {0.0f, y, 0.0f}, normal, {0.0f, 0.0f});
        for (int j = 0; j <= e; ++j) {
            const float angle = static_cast<float>(j) * step;
            const float cos_a = std::cos(angle), sin_a = std::sin(angle);
            // Cap texture coordinates run from -1 to 1 around the centre's (0, 0).
            push_vertex(obj, {radius * cos_a, y, radius * sin_a}, normal, {cos_a, sin_a});
        }
        // The rim's last vertex repeats its first, so the final triangle closes the fan without
        // wrapping the index.
        for (int j = 0; j < e; ++j) {
            const std::int32_t rim = centre + 1 + j;
            // The angle runs from +x towards +z, which is clockwise seen from above, so the top
            // needs the reversed order to face up.
            if (top) {
                add_triangle_face(obj, centre, rim + 1, rim);
            } else {
                add_triangle_face(obj, centre, rim, rim + 1);
            }
        }
    }
}

void finish_generated_object(generated_object& gen) {
    obj_reader::object& obj = gen.object;
    // Meshes from the generators here bring their own texture coordinates, so the defaults apply
    // only to an object without any.
    if (obj.texcoords.empty()) {
        obj.texcoords.push_back({0.0f, 0.0f});
        obj.texcoords.push_back({0.5f, 0.5f});
        obj.texcoords.push_back({1.0f, 1.0f});
    }
    // One run "A" over every face; the trailing "B" is no run of its own.
    obj.material_starts.push_back(0);
    obj.materials.emplace_back("A");
    obj.materials.emplace_back("B");
    obj.mtllibs.emplace_back("B");
    // Must come before the next line, because the length of face_starts equals the face count only
    // until the closing entry is added. An object holding just a 1 x 1 x 1 box of triangles gets
    // 12 here and 36 there.
    obj.material_starts.push_back(static_cast<std::int32_t>(obj.face_starts.size()));
    obj.face_starts.push_back(static_cast<std::int32_t>(obj.triplets.size()));
}

} // namespace model_utils
