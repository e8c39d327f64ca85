#include "models/prepare/host_path_extrude.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include <clipper.hpp>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "models/prepare/cap_triangulator.h"
#include "models/primitives/primitives.h"
#include "nodes/records/SimEmitterParticleData.h"

namespace particles {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

constexpr double kScale = 10000.0;
// The polygon library's coordinate range (its high range).
constexpr double kRange = double(0x3FFFFFFFFFFFFFFFLL);

bool in_range(double v) {
    return std::isfinite(v) && std::fabs(v) <= kRange;
}

// Layer coordinates to integers (× 10000, truncated toward zero); false for a point that is not finite
// or lies outside the range.
bool to_clipper(const std::vector<render::vec2>& points, Path& out) {
    out.clear();
    out.reserve(points.size());
    for (const render::vec2& p : points) {
        const double x = double(p.x) * kScale, y = double(p.y) * kScale;
        if (!in_range(x) || !in_range(y))
            return false;
        out.push_back(IntPoint(cInt(x), cInt(y)));
    }
    return true;
}

float from_clipper(cInt v) {
    return float(v) / 10000.0f;
}

// Whether a contour offset by `delta` stays within the range.
bool offset_fits(const Path& path, double delta) {
    if (!std::isfinite(delta))
        return false;
    double extent = 0;
    for (const IntPoint& p : path)
        extent = std::max({extent, std::fabs(double(p.X)), std::fabs(double(p.Y))});
    return extent + std::fabs(delta) <= kRange;
}

// The path replaced by the first polygon of its offset; unchanged when the offset leaves nothing.
void offset_contour(Path& path, double delta) {
    ClipperLib::ClipperOffset offset;
    offset.MiterLimit = 10;
    offset.ArcTolerance = 2500;
    offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    Paths solution;
    offset.Execute(solution, delta);
    if (!solution.empty())
        path = solution.front();
}

render::vec3 normalised(float x, float y, float z) {
    const float len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 0.0f) || !std::isfinite(len))
        return render::vec3{0.0f, 0.0f, 0.0f};
    return render::vec3{x / len, y / len, z / len};
}

// The normal of the edge from a to b: (a.y - b.y, -(a.x - b.x)) over its length; zero for no length.
render::vec2 edge_normal(render::vec2 a, render::vec2 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.0f) || !std::isfinite(len))
        return render::vec2{0.0f, 0.0f};
    return render::vec2{dy / len, -dx / len};
}

// x / size limited to 0 .. 1 (0 for no size or a value that is not a number).
float unit(double x, float size) {
    if (!(size > 0.0f))
        return 0.0f;
    const double r = x / double(size);
    if (!(r >= 0.0))
        return 0.0f;
    return float(std::min(r, 1.0));
}

std::int32_t point_count(const Quorvale_host_path_extrude& extrude) {
    std::size_t e = 0;
    for (const auto& o : extrude.outlines)
        e += o.points.size();
    return std::int32_t(e);
}

std::int32_t face_count_now(const obj_reader::object& obj) {
    return std::int32_t(obj.face_starts.size());
}

// A float parameter truncated to int and limited to lo .. hi (NaN gives lo).
int whole_param(float v, int lo, int hi) {
    if (!(v >= float(lo)))
        return lo;
    if (v >= float(hi))
        return hi;
    return int(v);
}

} // namespace

bool extrusion_fits_32bit_indices(std::size_t points, int rings) {
    const double corners = double(points) * (double(rings) + 4.0) * 6.0;
    return corners <= double(std::numeric_limits<std::int32_t>::max());
}

// ---- Compound outlines ----

bool build_compound_outlines(Quorvale_host_path_extrude& extrude, const Quorvale_host_path_object& paths,
                             float offset) {
    extrude.outlines.clear();
    if (paths.paths.empty())
        return true;
    const double D = double(float(double(offset) * kScale));
    if (!std::isfinite(D))
        return true;

    if (paths.paths.size() == 1) {
        Path path;
        if (!to_clipper(paths.paths.front().points, path))
            return true;
        ClipperLib::CleanPolygon(path, 1.415);
        if (D != 0.0 && !path.empty()) {
            if (!offset_fits(path, D))
                return true;
            try {
                offset_contour(path, ClipperLib::Orientation(path) ? -D : D);
            } catch (...) {
                return true;
            }
        }
        if (path.empty())
            return true;
        if (!ClipperLib::Orientation(path))
            ClipperLib::ReversePath(path);
        Quorvale_host_path_extrude::compound_path_data record;
        record.is_outer = record.flip_normals = true;
        record.points.reserve(path.size());
        for (const IntPoint& p : path)
            record.points.push_back(render::vec2{from_clipper(p.X), from_clipper(p.Y)});
        extrude.outlines.push_back(std::move(record));
        return false;
    }

    std::vector<Path> input(paths.paths.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        if (!to_clipper(paths.paths[i].points, input[i]))
            return true;

    struct contour {
        Path path;
        bool outer;
    };
    std::vector<contour> contours;
    try {
        // Overlapping outlines cut each other: a glyph's inner contour becomes a hole.
        Paths acc{input.front()}, result;
        bool executed = true;
        for (std::size_t i = 1; i < input.size(); ++i) {
            ClipperLib::Clipper clipper;
            clipper.StrictlySimple(true);
            clipper.AddPaths(acc, ClipperLib::ptSubject, true);
            clipper.AddPath(input[i], ClipperLib::ptClip, true);
            result.clear();
            executed =
                clipper.Execute(ClipperLib::ctXor, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            acc = result;
        }
        if (!executed)
            return true;
        ClipperLib::Clipper clipper;
        clipper.StrictlySimple(true);
        clipper.AddPaths(result, ClipperLib::ptSubject, true);
        ClipperLib::PolyTree tree;
        if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
            return true;
        for (ClipperLib::PolyNode* node = tree.GetFirst(); node != nullptr; node = node->GetNext()) {
            if (node->IsHole())
                continue;
            contours.push_back({node->Contour, true});
            for (int c = 0; c < node->ChildCount(); ++c)
                contours.push_back({node->Childs[std::size_t(c)]->Contour, false});
        }
        if (D != 0.0) {
            for (contour& c : contours) {
                if (!offset_fits(c.path, D))
                    return true;
                offset_contour(c.path, c.outer ? D : -D);
                if (!c.outer)
                    ClipperLib::ReversePath(c.path);
            }
        }
    } catch (...) {
        return true; // the library refused the coordinates
    }
    if (contours.empty())
        return true;

    for (contour& c : contours) {
        Quorvale_host_path_extrude::compound_path_data record;
        // Outer contours and holes as the union found them; every contour stored with a positive area.
        record.is_outer = record.flip_normals = c.outer;
        if (!ClipperLib::Orientation(c.path))
            ClipperLib::ReversePath(c.path);
        for (std::size_t j = 0; j < c.path.size(); ++j) {
            const IntPoint& p = c.path[j];
            const IntPoint& before = c.path[j == 0 ? c.path.size() - 1 : j - 1];
            const render::vec2 q{from_clipper(p.X), from_clipper(p.Y)};
            const render::vec2 b{from_clipper(before.X), from_clipper(before.Y)};
            if (c.path.size() > 1 && q.x == b.x && q.y == b.y)
                continue;
            record.points.push_back(q);
        }
        if (!record.is_outer && !record.points.empty()) {
            // Hole points kept off the outer contour's points for the triangulation.
            std::vector<render::vec2>& pts = record.points;
            const render::vec2 last = pts.back();
            for (std::size_t j = 0; j < pts.size(); ++j) {
                const render::vec2 prev = j == 0 ? last : pts[j - 1];
                pts[j].x += pts[j].x - prev.x > 0.0f ? -0.001f : 0.001f;
                pts[j].y += pts[j].y - prev.y > 0.0f ? -0.001f : 0.001f;
            }
        }
        extrude.outlines.push_back(std::move(record));
    }
    return false;
}

namespace {

// One edge of a cap's contours: from point `index` of contour `contour` to the next point.
struct cap_edge {
    std::size_t contour;
    std::size_t index;
    double min_x, max_x;
};

// Where two edges cross, as a point and its place along each edge (0 .. 1, both ends excluded).
struct crossing {
    std::size_t contour, index;
    double along;
    render::vec2 at;
};

double orient(const render::vec2& a, const render::vec2& b, const render::vec2& c) {
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

// Points where edges of contours first .. last - 1 cross each other inside both edges.
void find_crossings(const std::vector<Quorvale_host_path_extrude::compound_path_data>& outlines,
                    std::size_t first, std::size_t last, std::vector<crossing>& out) {
    std::vector<cap_edge> edges;
    for (std::size_t c = first; c < last; ++c) {
        const std::vector<render::vec2>& p = outlines[c].points;
        for (std::size_t i = 0; p.size() > 2 && i < p.size(); ++i) {
            const render::vec2 &a = p[i], &b = p[i + 1 == p.size() ? 0 : i + 1];
            edges.push_back({c, i, std::min(double(a.x), double(b.x)), std::max(double(a.x), double(b.x))});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const cap_edge& u, const cap_edge& v) { return u.min_x < v.min_x; });
    auto ends = [&](const cap_edge& e, render::vec2& a, render::vec2& b) {
        const std::vector<render::vec2>& p = outlines[e.contour].points;
        a = p[e.index];
        b = p[e.index + 1 == p.size() ? 0 : e.index + 1];
    };
    for (std::size_t i = 0; i < edges.size(); ++i) {
        render::vec2 a, b;
        ends(edges[i], a, b);
        for (std::size_t j = i + 1; j < edges.size() && edges[j].min_x <= edges[i].max_x; ++j) {
            render::vec2 c, d;
            ends(edges[j], c, d);
            const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a),
                         o4 = orient(c, d, b);
            // Only a crossing strictly inside both edges; touching and overlapping edges are left as they
            // are.
            if (!((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) || !((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0)))
                continue;
            const double s = o3 / (o3 - o4), t = o1 / (o1 - o2); // along a-b and along c-d
            const render::vec2 x{float(double(a.x) + s * (double(b.x) - a.x)),
                                 float(double(a.y) + s * (double(b.y) - a.y))};
            out.push_back({edges[i].contour, edges[i].index, s, x});
            out.push_back({edges[j].contour, edges[j].index, t, x});
        }
    }
}

} // namespace

void split_crossing_edges(std::vector<Quorvale_host_path_extrude::compound_path_data>& outlines) {
    std::vector<crossing> found;
    for (std::size_t first = 0; first < outlines.size();) {
        std::size_t last = first + 1;
        while (last < outlines.size() && !outlines[last].is_outer)
            ++last;
        found.clear();
        find_crossings(outlines, first, last, found);
        std::sort(found.begin(), found.end(), [](const crossing& u, const crossing& v) {
            return std::tie(u.contour, u.index, u.along) < std::tie(v.contour, v.index, v.along);
        });
        for (std::size_t c = first, k = 0; c < last; ++c) {
            if (k == found.size() || found[k].contour != c)
                continue;
            const std::vector<render::vec2>& old = outlines[c].points;
            std::vector<render::vec2> split;
            split.reserve(old.size() + found.size());
            for (std::size_t i = 0; i < old.size(); ++i) {
                split.push_back(old[i]);
                const render::vec2& next = old[i + 1 == old.size() ? 0 : i + 1];
                for (; k < found.size() && found[k].contour == c && found[k].index == i; ++k) {
                    const render::vec2& x = found[k].at;
                    const render::vec2& before = split.back();
                    // A crossing that rounds onto a point already there adds nothing.
                    if ((x.x == before.x && x.y == before.y) || (x.x == next.x && x.y == next.y))
                        continue;
                    split.push_back(x);
                }
            }
            outlines[c].points = std::move(split);
        }
        first = last;
    }
}

void compute_outline_normals(const std::vector<render::vec2>& P, std::vector<render::vec3>& corner_normals,
                             bool flip, std::vector<render::vec3>& edge_normals) {
    const std::size_t n = P.size();
    corner_normals.assign(n, render::vec3{});
    edge_normals.assign(n, render::vec3{});
    for (std::size_t i = 0; i < n; ++i) {
        const render::vec2 p = P[i == 0 ? n - 1 : i - 1], q = P[i + 1 == n ? 0 : i + 1];
        render::vec2 a = edge_normal(p, P[i]), b = edge_normal(P[i], q);
        if (flip) {
            a = {-a.x, -a.y};
            b = {-b.x, -b.y};
        }
        corner_normals[i] = normalised((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, 0.0f);
        edge_normals[i] = normalised(b.x, b.y, 0.0f);
    }
}

// ---- Faces ----

void add_triangle_with_normals(obj_reader::object& obj, std::int32_t a, std::int32_t b, std::int32_t c,
                               std::int32_t na, std::int32_t nb, std::int32_t nc) {
    obj.face_starts.push_back(std::int32_t(obj.triplets.size()));
    obj.triplets.push_back({a, a, na});
    obj.triplets.push_back({b, b, nb});
    obj.triplets.push_back({c, c, nc});
}

void add_quad_with_normals(obj_reader::object& obj, std::int32_t a, std::int32_t b, std::int32_t c,
                           std::int32_t d, std::int32_t na, std::int32_t nb, std::int32_t nc,
                           std::int32_t nd) {
    obj.face_starts.push_back(std::int32_t(obj.triplets.size()));
    obj.triplets.push_back({a, a, na});
    obj.triplets.push_back({b, b, nb});
    obj.triplets.push_back({c, c, nc});
    obj.triplets.push_back({d, d, nd});
}

// ---- Caps ----

void add_front_cap(Quorvale_host_path_extrude& extrude, const Quorvale_host_path_object& paths,
                   int outer_index) {
    if (outer_index < 0 || std::size_t(outer_index) >= extrude.outlines.size())
        return;
    const float W = float(paths.source_width), H = float(paths.source_height);
    std::vector<render::vec2> cap = extrude.outlines[std::size_t(outer_index)].points;
    cap_triangulator triangulator(cap);
    for (std::size_t h = std::size_t(outer_index) + 1;
         h < extrude.outlines.size() && !extrude.outlines[h].is_outer; ++h) {
        const std::vector<render::vec2>& hole = extrude.outlines[h].points;
        cap.insert(cap.end(), hole.begin(), hole.end());
        triangulator.add_hole(hole);
    }
    triangulator.triangulate();

    obj_reader::object& obj = extrude.object;
    const std::int32_t base = std::int32_t(obj.positions.size());
    for (const render::vec2& p : cap)
        obj.texcoords.push_back(render::vec2{unit(p.x, W), 1.0f - unit(p.y, H)});
    const double hw = double(W) * 0.5, hh = double(H) * 0.5;
    for (const render::vec2& p : cap)
        obj.positions.push_back(render::vec3{float(double(p.x) - hw), float(double(p.y) - hh), 0.0f});
    for (std::size_t i = 0; i < cap.size(); ++i) {
        obj.normals.push_back(render::vec3{0.0f, 0.0f, -1.0f});
        obj.normals.push_back(render::vec3{0.0f, 0.0f, -1.0f});
    }
    for (const auto& t : triangulator.triangles()) {
        const render::vec2 &c0 = cap[std::size_t(t[0])], &c1 = cap[std::size_t(t[1])],
                           &c2 = cap[std::size_t(t[2])];
        const float area =
            std::fabs((c0.y - c1.y) * c2.x + (c2.y - c0.y) * c1.x + (c1.y - c2.y) * c0.x) * 0.5f;
        if (!(area > 1e-6f))
            continue;
        add_triangle_with_normals(obj, base + t[2], base + t[1], base + t[0], base + t[2], base + t[1],
                                  base + t[0]);
    }
}

// ---- Walls ----

float profile_sample(const Quorvale_host_path_extrude& extrude, float t) {
    const std::vector<float>& p = extrude.profile;
    if (p.empty())
        return 0.0f;
    if (t < 1e-6f)
        return p.front();
    if (t > 0.999999f)
        return p.back();
    const float at = t * 1000.0f;
    const int i = at >= float(p.size() - 1) ? int(p.size() - 1) : std::max(int(at), 0);
    return p[std::size_t(i)];
}

std::int32_t add_ring_positions(Quorvale_host_path_extrude& extrude, float z, float g) {
    const double hw = double(extrude.path_object.source_width) * 0.5;
    const double hh = double(extrude.path_object.source_height) * 0.5;
    const float limit = 5.0f * std::fabs(g);
    std::int32_t e = 0;
    for (const auto& o : extrude.outlines) {
        for (std::size_t i = 0; i < o.points.size(); ++i) {
            const render::vec3& m = o.corner_normals[i];
            const render::vec3& q = o.edge_normals[i];
            // Keeps each wall edge at distance g from its outline edge; sharp corners limited to 5 |g|.
            float k = 0.0f;
            if (g != 0.0f) {
                const float dot = m.x * q.x + m.y * q.y;
                k = dot != 0.0f ? g / dot
                                : std::copysign(limit, g); // no angle between the normals: the limit
                if (std::isnan(k))
                    k = 0.0f;
                k = std::clamp(k, -limit, limit);
            }
            const render::vec2& p = o.points[i];
            extrude.object.positions.push_back(
                render::vec3{float(double(p.x + k * m.x) - hw), float(double(p.y + k * m.y) - hh), z});
            ++e;
        }
    }
    return e;
}

void add_ring_texcoords(Quorvale_host_path_extrude& extrude, float s) {
    const float W = float(extrude.path_object.source_width), H = float(extrude.path_object.source_height);
    for (const auto& o : extrude.outlines)
        for (std::size_t i = 0; i < o.points.size(); ++i) {
            const render::vec2& p = o.points[i];
            const render::vec3& m = o.corner_normals[i];
            extrude.object.texcoords.push_back(
                render::vec2{unit(p.x + s * m.x, W), 1.0f - unit(p.y + s * m.y, H)});
        }
}

void add_ring_normals(Quorvale_host_path_extrude& extrude, float a, float b) {
    for (const auto& o : extrude.outlines) {
        const std::size_t n = o.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const render::vec3& q = o.edge_normals[i];
            const render::vec3& q_prev = o.edge_normals[i == 0 ? n - 1 : i - 1];
            const render::vec3& m = o.corner_normals[i];
            const bool sharp = q.x * q_prev.x + q.y * q_prev.y <= 0.70710677f;
            const render::vec3& arriving = sharp ? q_prev : m;
            const render::vec3& leaving = sharp ? q : m;
            extrude.object.normals.push_back(normalised(a * arriving.x, a * arriving.y, b));
            extrude.object.normals.push_back(normalised(a * leaving.x, a * leaving.y, b));
        }
    }
}

render::vec2 bevel_profile_normal(const Quorvale_host_path_extrude& extrude, int i, int n, float k) {
    const float t = float(i) / float(n - 1);
    auto w = [&](float at) { return -(1.0f - profile_sample(extrude, at)) / k; };
    const float du1 = (1.0f - (t - 0.0015f)) - (1.0f - t), dw1 = w(t - 0.0015f) - w(t);
    const float du2 = (1.0f - t) - (1.0f - (t + 0.0015f)), dw2 = w(t) - w(t + 0.0015f);
    auto segment = [](float du, float dw) {
        const float len = std::sqrt(du * du + dw * dw);
        return len > 0.0f ? render::vec2{dw / len, -du / len} : render::vec2{0.0f, 0.0f};
    };
    const render::vec2 before = segment(du1, dw1), after = segment(du2, dw2);
    if (t < 1e-6f)
        return after;
    if (t > 0.999999f)
        return before;
    const render::vec3 mean = normalised((before.x + after.x) / 2.0f, (before.y + after.y) / 2.0f, 0.0f);
    return render::vec2{mean.x, mean.y};
}

void add_ring(Quorvale_host_path_extrude& extrude, float z, float g, float s, render::vec2 ab) {
    const std::int32_t e = add_ring_positions(extrude, z, g);
    add_ring_texcoords(extrude, s);
    add_ring_normals(extrude, ab.x, ab.y);
    obj_reader::object& obj = extrude.object;
    const std::int32_t r1 = std::int32_t(obj.positions.size()) - e, r0 = r1 - e;
    std::int32_t o = 0;
    for (const auto& outline : extrude.outlines) {
        const std::int32_t n = std::int32_t(outline.points.size());
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t next = i + 1 == n ? 0 : i + 1;
            const std::int32_t p0 = r0 + o + i, p0n = r0 + o + next, p1 = r1 + o + i, p1n = r1 + o + next;
            if (extrude.use_quads) {
                if (outline.is_outer)
                    add_quad_with_normals(obj, p0, p0n, p1n, p1, 2 * p0 + 1, 2 * p0n, 2 * p1n, 2 * p1 + 1);
                else
                    add_quad_with_normals(obj, p0, p1, p1n, p0n, 2 * p0 + 1, 2 * p1 + 1, 2 * p1n, 2 * p0n);
            } else if (outline.is_outer) {
                add_triangle_with_normals(obj, p0, p0n, p1, 2 * p0 + 1, 2 * p0n, 2 * p1 + 1);
                add_triangle_with_normals(obj, p0n, p1n, p1, 2 * p0n, 2 * p1n, 2 * p1 + 1);
            } else {
                add_triangle_with_normals(obj, p1, p0n, p0, 2 * p1 + 1, 2 * p0n, 2 * p0 + 1);
                add_triangle_with_normals(obj, p1, p1n, p0n, 2 * p1 + 1, 2 * p1n, 2 * p0n);
            }
        }
        o += n;
    }
}

void add_back_cap(Quorvale_host_path_extrude& extrude, std::int32_t e, std::int32_t cap_faces,
                  std::int32_t cap_triplets) {
    obj_reader::object& obj = extrude.object;
    const std::int32_t N = std::int32_t(obj.positions.size()), T2 = std::int32_t(obj.texcoords.size()),
                       M = std::int32_t(obj.normals.size());
    for (std::int32_t i = 0; i < 2 * e; ++i)
        obj.normals.push_back(render::vec3{0.0f, 0.0f, 1.0f});
    for (std::int32_t f = 0; f < cap_faces && std::size_t(f) < obj.face_starts.size(); ++f) {
        const std::int32_t s = obj.face_starts[std::size_t(f)];
        if (s + 2 >= cap_triplets)
            break;
        const obj_reader::triplet t0 = obj.triplets[std::size_t(s)], t1 = obj.triplets[std::size_t(s) + 1],
                                  t2 = obj.triplets[std::size_t(s) + 2];
        obj.face_starts.push_back(std::int32_t(obj.triplets.size()));
        for (const obj_reader::triplet& t : {t2, t1, t0})
            obj.triplets.push_back({t.position + N - e, t.texcoord + T2 - e, t.normal + M});
    }
}

void add_extrusion_walls(Quorvale_host_path_extrude& extrude, int n, float D, float d, float c) {
    obj_reader::object& obj = extrude.object;
    const bool bevel = (c != 0.0f || std::isnan(c)) && d != 0.0f;
    if (D == 0.0f && !bevel)
        return;
    if (!bevel)
        d = 0.0f;
    const std::int32_t e_total = point_count(extrude);
    const float L = std::sqrt(c * c + 2.0f * d * d);
    const std::int32_t cap_faces = face_count_now(obj), cap_triplets = std::int32_t(obj.triplets.size());
    const float k0 = 1.0f - profile_sample(extrude, 0.0f);

    if (bevel) {
        obj.material_starts.push_back(face_count_now(obj));
        obj.materials.push_back("A");
        add_ring_positions(extrude, 0.0f, 0.0f);
        add_ring_texcoords(extrude, 0.0f);
        const render::vec2 ab = bevel_profile_normal(extrude, 0, n, d / c);
        add_ring_normals(extrude, ab.x, ab.y);
        for (int i = 1; i <= n - 1; ++i) {
            const float h = float(i) / float(n - 1);
            add_ring(extrude, (1.0f - profile_sample(extrude, h) - k0) * c, d * h, h * L,
                     bevel_profile_normal(extrude, i, n, d / c));
        }
    }
    const bool back_cap =
        !bevel || !(D == 0.0f && profile_sample(extrude, 1.0f) > profile_sample(extrude, 0.0f));
    if (D != 0.0f) {
        obj.material_starts.push_back(face_count_now(obj));
        obj.materials.push_back("A");
        if (bevel) {
            add_ring_positions(extrude, (1.0f - profile_sample(extrude, 1.0f) - k0) * c, d);
            add_ring_texcoords(extrude, L);
        } else {
            add_ring_positions(extrude, 0.0f, 0.0f);
            add_ring_texcoords(extrude, 0.0f);
        }
        add_ring_normals(extrude, 1.0f, 0.0f);
        add_ring(extrude, D + c, d, 0.0f, render::vec2{1.0f, 0.0f});
    }
    if (back_cap) {
        obj.material_starts.push_back(face_count_now(obj));
        obj.materials.push_back("A");
        add_back_cap(extrude, e_total, cap_faces, cap_triplets);
    }
}

// ---- Path extrusion ----

bool Quorvale_host_path_extrude::build_mesh(const SimModelData& data, float t) {
    const float D = SimParamNumberAt(data.layerDepth, t);
    // Both counts stop at the generators' segment limit before anything is sampled: a slider value
    // cannot ask for billions of samples per outline segment. The limit alone does not keep the mesh
    // within 32-bit indices (rings times outline points can pass it); that is checked once, below.
    const int n = whole_param(SimParamNumberAt(data.extrudeBevelSegments, t), 2, model_utils::kMaxSegments);
    const float c = SimParamNumberAt(data.extrudeBevelDepth, t);
    const float d = SimParamNumberAt(data.extrudeBevelDistance, t);
    const int subdivision =
        whole_param(SimParamNumberAt(data.layerSubdivision, t), 1, model_utils::kMaxSegments);
    const float o = SimParamNumberAt(data.layerPathOffset, t);
    SimParamLineGraph graph = data.extrudeBevelProfile; // sampling caches the table: a copy of our own
    profile.clear();
    profile.reserve(1000);
    for (int i = 0; i < 1000; ++i)
        profile.push_back(graph.GetValueAtPhase(float(i) / 999.0f));

    path_object.samples_per_segment = subdivision;
    path_object.find_source_layer();
    if (path_object.object_type == AEGP_ObjectType_TEXT)
        path_object.read_text_paths(t);
    else if (path_object.object_type == AEGP_ObjectType_AV && path_object.read_mask_paths(t) != A_Err(0))
        return true; // the outline set could not be read whole
    path_object.read_source_size();
    if (path_object.paths.empty() || build_compound_outlines(*this, path_object, o))
        return true;
    // A mask that crosses itself (or a hole moved onto its outer contour) is split where it crosses,
    // so that the cap covers it without gaps and the walls and back cap keep the same points.
    split_crossing_edges(outlines);
    std::size_t points = 0;
    for (const auto& outline : outlines)
        points += outline.points.size();
    if (!extrusion_fits_32bit_indices(points, n))
        return true; // refused: the caller builds its fallback box

    for (auto& outline : outlines)
        compute_outline_normals(outline.points, outline.corner_normals, outline.flip_normals,
                                outline.edge_normals);
    for (std::size_t i = 0; i < outlines.size(); ++i)
        if (outlines[i].is_outer)
            add_front_cap(*this, path_object, int(i));
    object.material_starts.push_back(0);
    object.materials.push_back("A");
    add_extrusion_walls(*this, n, D, d, c);
    object.texcoords.push_back(render::vec2{0.0f, 0.0f});
    object.texcoords.push_back(render::vec2{0.5f, 0.5f});
    object.texcoords.push_back(render::vec2{1.0f, 1.0f});
    object.materials.push_back("B");
    object.mtllibs.push_back("B");
    object.material_starts.push_back(std::int32_t(object.face_starts.size()));
    object.face_starts.push_back(std::int32_t(object.triplets.size()));
    return false;
}

} // namespace particles
