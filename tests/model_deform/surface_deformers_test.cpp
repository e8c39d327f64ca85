// The geometric surface deformers against points whose images are known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "models/prepare/surface_deformers.h"
#include "tests/model_deform/deform_record.h"

namespace {

using deform_test::DeformRecord;
using deform_test::ExpectNear;
using deform_test::SurfaceOf;

constexpr float kPi = 3.14159265f;

// The numbers go into DeformRecord and select the class in Make, so the order counts: sphere is 3,
// bend 4, stretch 5 and twist 6.
enum Type { kTransform = 2, kSphere, kBend, kStretch, kTwist };

struct Move {
    render::vec3 from, to;
};

// The start points of a case share one surface. An empty configure keeps DeformRecord's defaults,
// on which the expected points then depend.
struct GeometricCase {
    const char* name;
    int type;
    std::function<void(DeformRecord&)> configure;
    std::vector<Move> moves;
};

std::unique_ptr<particles::surface_manipulator> Make(int type, SimForceData& r,
                                                     particles::quorvale_surface& s) {
    switch (type) {
    case kSphere:
        return std::make_unique<particles::surface_sphere_manipulator>(&r, s, 0.0f);
    case kBend:
        return std::make_unique<particles::surface_bend_manipulator>(&r, s, 0.0f);
    case kStretch:
        return std::make_unique<particles::surface_stretch_manipulator>(&r, s, 0.0f);
    default:
        return std::make_unique<particles::surface_twist_manipulator>(&r, s, 0.0f);
    }
}

TEST(SurfaceDeformers, GeometricDeformersMoveKnownPoints) {
    const auto distort = [](float v) {
        return [v](DeformRecord& d) { d.record.particleBendAmount = d.pool.Number(v); };
    };
    const Move still[] = {{{3, 4, 5}, {3, 4, 5}}, {{-20, 7, 1}, {-20, 7, 1}}};
    const std::vector<Move> unmoved(std::begin(still), std::end(still));
    // Distort 100 gives twist and bend k = 0.01. A bend follows an arc of radius 1 / k = 100, so x
    // = 157.08 is a quarter turn and lands at (100, 100). Stretch needs 10000 for 0.01: y grows by
    // 1.01 and x shrinks by 0.99. Sphere strength 0.5 takes y = 4 to 4 + (10 - 4) * 0.5 = 7. The
    // centre of the sphere has no direction to move in and stays.
    const GeometricCase cases[] = {
        {"stretch, distort 0", kStretch, distort(0), unmoved},
        {"twist, distort 0", kTwist, distort(0), unmoved},
        {"bend, distort 0", kBend, distort(0), unmoved},
        {"twist, amount 0", kTwist,
         [](DeformRecord& d) {
             // Distort is not 0 here, so the zero amount alone has to keep the points still.
             d.record.particleBendAmount = d.pool.Number(100);
             d.record.amount = d.pool.Number(0);
         },
         unmoved},
        {"bend, amount 0", kBend,
         [](DeformRecord& d) {
             d.record.particleBendAmount = d.pool.Number(100);
             d.record.amount = d.pool.Number(0);
         },
         unmoved},
        {"stretch, amount 0 still stretches",
         kStretch,
         [](DeformRecord& d) {
             d.record.particleBendAmount = d.pool.Number(10000);
             d.record.amount = d.pool.Number(0);
         },
         {{{2, 0, 0}, {1.98f, 0, 0}}}},
        {"twist about Y, k = 0.01: one radian at y = 100",
         kTwist,
         distort(100),
         {{{1, 100, 0}, {std::cos(1.0f), 100, std::sin(1.0f)}}, {{1, 0, 0}, {1, 0, 0}}}},
        {"twist about X (Axis X): one radian at x = -100",
         kTwist,
         [](DeformRecord& d) {
             // At x = -100 the turn is 0.01 * 100 = 1 radian in size and takes +z toward -y; x
             // lies along the axis and stays.
             d.record.particleBendAmount = d.pool.Number(100);
             d.record.axisChoice = d.pool.Popup(1);
         },
         {{{-100, 0, 1}, {-100, -std::sin(1.0f), std::cos(1.0f)}}}},
        {"bend about Y, k = 0.01",
         kBend,
         distort(100),
         {{{0, 5, 3}, {0, 5, 3}}, {{100 * kPi / 2, 0, 0}, {100, 100, 0}}}},
        {"stretch 0.01 about Y",
         kStretch,
         distort(10000),
         {{{2, 0, 0}, {1.98f, 0, 0}}, {{0, 10, 0}, {0, 10.1f, 0}}}},
        {"stretch 0.01 about Z (Axis Z) from an origin at (0, 0, 5)",
         kStretch,
         [](DeformRecord& d) {
             d.record.particleBendAmount = d.pool.Number(10000);
             d.record.axisChoice = d.pool.Popup(3);
             // Lengths count from the origin: 15 - 5 = 10 stretches to 10.1, and adding 5 back
             // gives 15.1.
             d.record.positionZ = d.pool.Number(5);
         },
         {{{0, 0, 15}, {0, 0, 15.1f}}}},
        {"sphere radius 10: inside moves out to the sphere, outside stays",
         kSphere,
         nullptr,
         {{{5, 0, 0}, {10, 0, 0}}, {{20, 0, 0}, {20, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}}},
        {"sphere with enclose: outside moves in, inside stays",
         kSphere,
         [](DeformRecord& d) { d.record.invert = d.pool.Checkbox(true); },
         {{{20, 0, 0}, {10, 0, 0}}, {{5, 0, 0}, {5, 0, 0}}}},
        {"sphere with strength 0.5 goes halfway",
         kSphere,
         [](DeformRecord& d) { d.record.particlePositionAmount = d.pool.Number(50); },
         {{{0, 4, 0}, {0, 7, 0}}}},
        {"sphere radius 0 changes nothing",
         kSphere,
         [](DeformRecord& d) { d.record.size = d.pool.Number(0); },
         {{{5, 0, 0}, {5, 0, 0}}}},
        {"twist in a sphere of 10, feather 0.5: far point undone, near point fully twisted",
         kTwist,
         [](DeformRecord& d) {
             // This gives k = 0.5, and feather 0.5 starts the fade at half the radius, 5. The near
             // point is sqrt(1 + 3) = 2 from the centre, so it keeps its full turn of 0.5 *
             // sqrt(3) radians. The far one is beyond the radius and goes back to where it was.
             d.record.particleBendAmount = d.pool.Number(5000);
             d.record.affectArea = d.pool.Popup(2);
             d.record.feather = d.pool.Number(50);
         },
         {{{0, 20, 0.5f}, {0, 20, 0.5f}},
          {{1, std::sqrt(3.0f), 0},
           {std::cos(std::sqrt(3.0f) * 0.5f), std::sqrt(3.0f), std::sin(std::sqrt(3.0f) * 0.5f)}}}},
        {"bend with an unknown affect changes nothing",
         kBend,
         [](DeformRecord& d) {
             // Bent without a limit, this distort would take (100, 0, 0) to about (84.1, 46.0, 0),
             // so a point that stays shows that the affect value stopped it.
             d.record.particleBendAmount = d.pool.Number(100);
             d.record.affectArea = d.pool.Popup(3);
         },
         {{{100, 0, 0}, {100, 0, 0}}}},
    };
    for (const GeometricCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeformRecord d(c.type);
        // Calling an empty std::function throws std::bad_function_call, and a case that runs on
        // the defaults has none.
        if (c.configure)
            c.configure(d);
        particles::quorvale_surface s;
        for (const Move& m : c.moves)
            s.points.push_back({static_cast<std::int32_t>(s.points.size()), m.from, {}, {1, 1}});
        Make(c.type, d.record, s)->deform_all();
        for (std::size_t i = 0; i < c.moves.size(); ++i)
            ExpectNear(s.points[i].position, c.moves[i].to, 2e-4f);
    }
}

TEST(SurfaceDeformers, TransformRotatesScalesThenOffsets) {
    particles::quorvale_surface s = SurfaceOf({{1, 0, 0}, {0, 0, 0}});
    particles::surface_transform_manipulator t(s, nullptr);
    // Angles are in radians. The quarter turn takes (1, 0, 0) to (0, 1, 0), where the x scale of 2
    // has nothing left to act on; scaling first would end at (0, 2, 5).
    t.angles = {0, 0, kPi / 2};
    t.scale = {2, 1, 1};
    t.offset = {0, 0, 5};
    t.deform_all();
    ExpectNear(s.points[0].position, {0, 1, 5}, 1e-6f);
    ExpectNear(s.points[1].position, {0, 0, 5}, 1e-6f);

    SCOPED_TRACE("about an origin at (1, 0, 0)");
    // The manipulator was built on s and is not rebuilt, so it has to work on the newly assigned
    // points. (2, 0, 0) is (1, 0, 0) from the origin and turns to (0, 1, 0); origin and offset
    // then give (1, 1, 5).
    s = SurfaceOf({{2, 0, 0}});
    t.origin = {1, 0, 0};
    t.deform_all();
    ExpectNear(s.points[0].position, {1, 1, 5}, 1e-6f);
}

} // namespace
