#pragma once

// Constrained Delaunay triangulation of a flat cap: one outer contour and its holes, each a closed
// polyline. Points are numbered in the order they are given (the outer contour's first, then each
// hole's), and the triangles name their corners by those numbers.
//
// Intersecting, collinear and repeated constraints are tolerated: intersections are resolved
// approximately, and a triangle with a corner that is none of the given points (a crossing) is left
// out. Only triangles inside the outer contour and outside its holes are kept (a point is inside when
// it is within an odd number of contours). Non-finite points, or a triangulation the library gives up
// on, give no triangles.

#include <array>
#include <cstdint>
#include <vector>

#include "Quorvale_render/types/vec.h"

namespace particles {

class cap_triangulator {
public:
    explicit cap_triangulator(std::vector<render::vec2> outer);
    void add_hole(std::vector<render::vec2> hole);
    void triangulate();
    // Counter-clockwise (y up) corner numbers; valid after triangulate().
    const std::vector<std::array<std::int32_t, 3>>& triangles() const { return triangles_; }

private:
    std::vector<std::vector<render::vec2>> contours_;
    std::vector<std::array<std::int32_t, 3>> triangles_;
};

} // namespace particles
