// Hand-made outlines for the extrusion steps.
#pragma once

#include <cmath>
#include <vector>

#include "models/prepare/host_path_extrude.h"

namespace extrude_test {

using Points = std::vector<render::vec2>;

inline Points square(float x0, float y0, float side) {
    return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

inline Points reversed(Points p) {
    return Points(p.rbegin(), p.rend());
}

// Shoelace area, positive for the orientation the outlines are stored in.
inline double signed_area(const Points& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const render::vec2& u = p[i];
        const render::vec2& v = p[(i + 1) % p.size()];
        a += double(u.x) * v.y - double(v.x) * u.y;
    }
    return a / 2;
}

// An extrusion over a source of w x h whose path object holds the given outlines.
struct Rig {
    explicit Rig(int w = 100, int h = 100) : extrude(KeyInfo{}, 0) {
        extrude.path_object.source_width = w;
        extrude.path_object.source_height = h;
        extrude.use_quads = true;
    }
    void outline(const Points& points) {
        particles::Quorvale_path_data d;
        d.points = points;
        extrude.path_object.paths.push_back(d);
    }
    // Stores outlines directly as prepared contours, with their normals.
    void contour(const Points& points, bool outer) {
        particles::Quorvale_host_path_extrude::compound_path_data c;
        c.points = points;
        c.is_outer = c.flip_normals = outer;
        particles::compute_outline_normals(c.points, c.corner_normals, c.flip_normals, c.edge_normals);
        extrude.outlines.push_back(c);
    }
    void caps() {
        for (std::size_t i = 0; i < extrude.outlines.size(); ++i)
            if (extrude.outlines[i].is_outer)
                particles::add_front_cap(extrude, extrude.path_object, int(i));
        extrude.object.material_starts.push_back(0);
        extrude.object.materials.push_back("A");
    }
    obj_reader::object& obj() { return extrude.object; }
    particles::Quorvale_host_path_extrude extrude;
};

// Faces of an object whose face_starts has no closing entry yet: corner lists.
inline std::vector<std::vector<obj_reader::triplet>> faces(const obj_reader::object& o,
                                                           std::size_t first = 0) {
    std::vector<std::vector<obj_reader::triplet>> out;
    for (std::size_t f = first; f < o.face_starts.size(); ++f) {
        const std::size_t end =
            f + 1 < o.face_starts.size() ? std::size_t(o.face_starts[f + 1]) : o.triplets.size();
        out.emplace_back(o.triplets.begin() + o.face_starts[f], o.triplets.begin() + std::ptrdiff_t(end));
    }
    return out;
}

} // namespace extrude_test
