// The only file that includes CGAL.
#include "models/prepare/cap_triangulator.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <cmath>
#include <exception>
#include <list>
#include <map>
#include <utility>

namespace particles {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
struct FaceInfo {
    int nesting = -1;
};
using VertexBase = CGAL::Triangulation_vertex_base_2<Kernel>;
using FaceBaseInfo = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, FaceBaseInfo>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Exact predicates with approximate constructions: crossing constraints get an approximate vertex.
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;
using FaceHandle = Cdt::Face_handle;

// Floods the faces reachable from `start` without crossing a constraint with `level`; constrained
// edges met on the way go to `border`.
void flood(const Cdt& cdt, FaceHandle start, int level, std::list<Cdt::Edge>& border) {
    if (start->info().nesting != -1)
        return;
    std::list<FaceHandle> queue{start};
    while (!queue.empty()) {
        FaceHandle f = queue.front();
        queue.pop_front();
        if (f->info().nesting != -1)
            continue;
        f->info().nesting = level;
        for (int i = 0; i < 3; ++i) {
            FaceHandle n = f->neighbor(i);
            if (n->info().nesting != -1)
                continue;
            if (cdt.is_constrained(Cdt::Edge(f, i)))
                border.push_back(Cdt::Edge(f, i));
            else
                queue.push_back(n);
        }
    }
}

// Nesting level of every face: 0 outside everything, one more across each constraint.
void mark_nesting(Cdt& cdt) {
    for (FaceHandle f : cdt.all_face_handles())
        f->info().nesting = -1;
    std::list<Cdt::Edge> border;
    flood(cdt, cdt.infinite_face(), 0, border);
    while (!border.empty()) {
        Cdt::Edge e = border.front();
        border.pop_front();
        FaceHandle n = e.first->neighbor(e.second);
        if (n->info().nesting == -1)
            flood(cdt, n, e.first->info().nesting + 1, border);
    }
}

} // namespace

cap_triangulator::cap_triangulator(std::vector<render::vec2> outer) {
    contours_.push_back(std::move(outer));
}

void cap_triangulator::add_hole(std::vector<render::vec2> hole) {
    contours_.push_back(std::move(hole));
}

void cap_triangulator::triangulate() {
    triangles_.clear();
    for (const auto& c : contours_)
        for (const render::vec2& p : c)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return;
    try {
        Cdt cdt;
        std::map<Cdt::Vertex_handle, std::int32_t> numbers; // a repeated point keeps its first number
        std::int32_t index = 0;
        for (const auto& contour : contours_) {
            std::vector<Cdt::Vertex_handle> handles;
            handles.reserve(contour.size());
            for (const render::vec2& p : contour) {
                Cdt::Vertex_handle v = cdt.insert(Cdt::Point(p.x, p.y));
                numbers.emplace(v, index);
                handles.push_back(v);
                ++index;
            }
            for (std::size_t i = 0; handles.size() > 1 && i < handles.size(); ++i) {
                Cdt::Vertex_handle a = handles[i], b = handles[(i + 1) % handles.size()];
                if (a != b)
                    cdt.insert_constraint(a, b);
            }
        }
        // Fewer than three points not on one line make no face (and faces without neighbours).
        if (cdt.dimension() < 2)
            return;
        mark_nesting(cdt);
        for (FaceHandle f : cdt.finite_face_handles()) {
            if (f->info().nesting % 2 != 1)
                continue;
            std::array<std::int32_t, 3> corners{};
            bool given = true;
            for (int k = 0; k < 3 && given; ++k) {
                auto it = numbers.find(f->vertex(k));
                given = it != numbers.end(); // else a corner made where constraints cross
                if (given)
                    corners[std::size_t(k)] = it->second;
            }
            if (given)
                triangles_.push_back(corners);
        }
    } catch (const std::exception&) {
        triangles_.clear(); // the library gave up: no cap, the extrusion goes on
    }
}

} // namespace particles
