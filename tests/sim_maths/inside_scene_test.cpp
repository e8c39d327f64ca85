// The point-in-model test: a ray along +Y counted against the scene's triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "simulation/maths/inside_scene.h"

namespace {

using particles::simple_scene;

simple_scene scene_of(std::vector<render::vec3> vertices,
                      const std::vector<std::vector<std::int32_t>>& faces) {
    simple_scene s;
    s.vertices = std::move(vertices);
    for (const auto& f : faces) {
        simple_scene::face face;
        face.vertices = f;
        s.add_face(face);
    }
    s.triangulate();
    return s;
}

// A closed box from (-1, -2, -3) to (1, 2, 3), every face split along a diagonal.
simple_scene closed_box() {
    return scene_of(
        {{-1, -2, -3}, {1, -2, -3}, {1, 2, -3}, {-1, 2, -3}, {-1, -2, 3}, {1, -2, 3}, {1, 2, 3}, {-1, 2, 3}},
        {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 6, 5}, {4, 3, 7, 8}, {1, 4, 8, 5}, {2, 3, 7, 6}});
}

// An octahedron with corners on the axes at distance 1: the ray from its centre leaves exactly
// through the top corner, which four triangles share.
simple_scene octahedron() {
    return scene_of({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                    {{3, 1, 5}, {3, 5, 2}, {3, 2, 6}, {3, 6, 1}, {4, 5, 1}, {4, 2, 5}, {4, 6, 2}, {4, 1, 6}});
}

struct point_case {
    const char* what;
    render::vec3 point;
    bool inside;
};

void expect_cases(const simple_scene& scene, const std::vector<point_case>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(is_inside_scene(c.point, scene), c.inside) << c.what;
}

TEST(IsInsideScene, ClosedBox) {
    expect_cases(closed_box(), {
                                   {"centre (below the top face's diagonal)", {0, 0, 0}, true},
                                   {"off centre", {0.5f, 1.0f, -2.0f}, true},
                                   {"beside in x", {1.5f, 0, 0}, false},
                                   {"beside in z", {0, 0, 3.5f}, false},
                                   {"above", {0, 2.5f, 0}, false},
                                   {"below", {0, -2.5f, 0}, false},
                               });
}

TEST(IsInsideScene, GridMatchesTheBox) {
    // Points on a grid that puts many rays through edges, diagonals and corners of the faces.
    const simple_scene box = closed_box();
    for (int ix = -4; ix <= 4; ++ix) {
        for (int iy = -6; iy <= 6; ++iy) {
            for (int iz = -8; iz <= 8; ++iz) {
                const render::vec3 p{ix * 0.5f, iy * 0.5f - 0.25f, iz * 0.5f};
                const bool want = p.x > -1 && p.x < 1 && p.y > -2 && p.y < 2 && p.z > -3 && p.z < 3;
                const bool on_side = p.x == -1 || p.x == 1 || p.z == -3 || p.z == 3;
                if (on_side)
                    continue; // on a side face: either answer is right
                EXPECT_EQ(is_inside_scene(p, box), want) << p.x << " " << p.y << " " << p.z;
            }
        }
    }
}

// A closed box from (-2, -1, -2) to (2, 1, 2) whose top and bottom are grids of unit quads, so rays
// at whole x and z meet corners shared by six triangles and edges shared by two.
simple_scene gridded_box() {
    simple_scene s;
    const auto vertex = [&](float x, float y, float z) {
        s.vertices.push_back({x, y, z});
        return static_cast<std::int32_t>(s.vertices.size());
    };
    const auto quad = [&](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        simple_scene::face f;
        f.vertices = {a, b, c, d};
        s.add_face(f);
    };
    for (float y : {-1.0f, 1.0f}) {
        std::int32_t index[5][5];
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 5; ++k)
                index[i][k] = vertex(i - 2.0f, y, k - 2.0f);
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                quad(index[i][k], index[i + 1][k], index[i + 1][k + 1], index[i][k + 1]);
    }
    // Sides: corners of the bottom (1 .. 25) and top (26 .. 50) grids.
    const std::int32_t b00 = 1, b40 = 21, b04 = 5, b44 = 25, t00 = 26, t40 = 46, t04 = 30, t44 = 50;
    quad(b00, b40, t40, t00);
    quad(b04, b44, t44, t04);
    quad(b00, b04, t04, t00);
    quad(b40, b44, t44, t40);
    s.triangulate();
    return s;
}

TEST(IsInsideScene, SeamsOfSubdividedFacesCountOnce) {
    const simple_scene box = gridded_box();
    for (int i = -3; i <= 3; ++i) {
        for (int k = -3; k <= 3; ++k) {
            // Corners, cell centres (on the diagonals) and edge midpoints.
            for (const render::vec2 offset : {render::vec2{0, 0}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0.5f}}) {
                const float x = i + offset.x, z = k + offset.y;
                if (std::abs(x) == 2.0f || std::abs(z) == 2.0f)
                    continue; // on a side
                const bool within = std::abs(x) < 2.0f && std::abs(z) < 2.0f;
                for (float y : {-3.0f, 0.0f, 0.5f, 3.0f}) {
                    const bool want = within && y > -1.0f && y < 1.0f;
                    EXPECT_EQ(is_inside_scene({x, y, z}, box), want) << x << " " << y << " " << z;
                }
            }
        }
    }
}

TEST(IsInsideScene, RayThroughACornerSharedByFourTriangles) {
    expect_cases(octahedron(), {
                                   {"centre", {0, 0, 0}, true},
                                   {"below the bottom corner", {0, -2, 0}, false},
                                   {"above the top corner", {0, 2, 0}, false},
                                   {"inside, under an edge", {0.25f, 0, 0}, true},
                               });
}

TEST(IsInsideScene, LoneTriangleCountsOneCrossingBelowIt) {
    const simple_scene triangle = scene_of({{0, 1, 0}, {2, 1, 0}, {0, 1, 2}}, {{1, 2, 3}});
    expect_cases(triangle, {
                               {"just below", {0.5f, 0.99f, 0.5f}, true},
                               {"far below", {0.5f, -100, 0.5f}, true},
                               {"just above", {0.5f, 1.01f, 0.5f}, false},
                               {"below but beside", {1.5f, 0.5f, 1.5f}, false},
                           });
    // The winding does not matter.
    const simple_scene reversed = scene_of({{0, 1, 0}, {2, 1, 0}, {0, 1, 2}}, {{1, 3, 2}});
    EXPECT_TRUE(is_inside_scene({0.5f, 0.99f, 0.5f}, reversed));
}

TEST(IsInsideScene, EmptyDegenerateAndBrokenScenes) {
    EXPECT_FALSE(is_inside_scene({0, 0, 0}, simple_scene{}));
    // A vertical triangle is edge-on to the ray.
    EXPECT_FALSE(is_inside_scene({0.5f, 0, 0}, scene_of({{0, 1, 0}, {2, 1, 0}, {0, 3, 0}}, {{1, 2, 3}})));
    // A triangle naming a vertex outside the list is left out.
    simple_scene broken = scene_of({{0, 1, 0}, {2, 1, 0}, {0, 1, 2}}, {{1, 2, 3}});
    broken.triangles.push_back({{1, 2, 9}, {}, {}});
    broken.triangles.push_back({{0, 2, 3}, {}, {}});
    EXPECT_TRUE(is_inside_scene({0.5f, 0.5f, 0.5f}, broken));
}

TEST(IsInsideScene, BoxOfTheFieldManipulators) {
    // The ready-made box has no x faces; rays along +Y never meet those anyway.
    simple_scene box = particles::MakeSimpleSceneBox(1, 2, 3);
    box.triangulate();
    expect_cases(box,
                 {{"centre", {0, 0, 0}, true}, {"above", {0, 3, 0}, false}, {"beside", {0, 0, 4}, false}});
}

} // namespace
