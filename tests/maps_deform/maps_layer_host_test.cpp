// Layer maps on real layer frames fetched through the host layer in 8, 16 and 32 bits: the frame is
// held for one sub-step and given back, also when a run ends early; the texels drive the particles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "simulation/caches/cache_ops.h"
#include "simulation/stepping/generate_particles.h"
#include "tests/emission/plain_bundle.h"
#include "tests/maps_deform/maps_node.h"
#include "tests/render_inputs/render_inputs_fixture.h"

namespace {

using namespace maps_test;

// Fetches a white 8 x 4 solid through the test host and checks what a layer map does to a particle
// and when the fetched frame goes back. The record is set up first and a manipulator made from it;
// set_step_time fetches the frame, apply reads its texels into a particle, and begin_step or the
// destructor releases it. host::liveSuiteObjects() is the shared count by which the tests see a
// frame held or returned. The tests run for pixel kinds 1, 2 and 3, so expected texel values pass
// through Stored before they are compared.
class MapsHost : public render_inputs_test::RenderInputsHost, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        RenderInputsHost::SetUp();
        SetPixelKind(GetParam());
        render.key_info = key;
        // At 25 frames a second one frame lasts 0.04 s, the step time most fetches below ask for.
        render.frame_rate = 25.0f;
        // Width and height differ, so a view with the two swapped fails the size checks.
        map = AddSolid("Map", {1, 1, 1, 1}, 8, 4);
        node.record.mapType = node.pool.Popup(kLayer);
        node.record.mapSourceLayer = node.pool.Layer(map->id);
        node.record.mapProjectionType = node.pool.Popup(kXY);
    }

    // Expected values need the rounding of the pixel kind under test: 0.25 x 255 is 63.75, which 8
    // bits cannot hold, and the error would exceed the 1e-5 tolerance.
    float S(float v) const { return Stored(GetParam(), v); }

    // Every pixel of the held frame set to (a, r, g, b).
    static void Paint(particles::maps_deform_manipulator& maps, float a, float r, float g, float b) {
        // at() throws when there is no view, so set_step_time must have fetched a frame before
        // this is called.
        const PF_LayerDef& view = maps.texture_cache.views.at(0);
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                PutPixel(view, x, y, a, r, g, b);
    }

    SimRenderData render;
    // Null until SetUp has run; the tests take only its id, to point a record at the layer.
    host::Layer* map = nullptr;
    MapsNode node;
};

TEST_P(MapsHost, TheFrameIsHeldForOneStepAndGivenBack) {
    {
        SCOPED_TRACE("fetched, then given back at the next begin_step");
        auto maps = node.Make(render);
        maps->begin_step();
        maps->set_step_time(0.04f);
        // ASSERT, not EXPECT, because the next lines index views[0].
        ASSERT_EQ(maps->texture_cache.views.size(), 1u);
        EXPECT_EQ(maps->texture_cache.views[0].width, 8);
        EXPECT_EQ(maps->texture_cache.views[0].height, 4);
        EXPECT_EQ(host::liveSuiteObjects(), 1u);
        maps->begin_step();
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
        // Nothing is held any more, so this call must not release a second time; the count has to
        // stay at 0.
        maps->begin_step();
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
    {
        SCOPED_TRACE("two fetches without a begin_step between them keep one frame");
        auto maps = node.Make(render);
        maps->set_step_time(0.04f);
        // The second fetch asks for another time. A frame that was overwritten without being
        // released would leave the count at 2.
        maps->set_step_time(0.08f);
        EXPECT_EQ(host::liveSuiteObjects(), 1u);
    }
    EXPECT_EQ(host::liveSuiteObjects(), 0u) << "the frame goes with the manipulator";
    {
        SCOPED_TRACE("a manipulator that goes while it holds a frame gives it back");
        auto maps = node.Make(render);
        maps->set_step_time(0.04f);
        EXPECT_EQ(host::liveSuiteObjects(), 1u);
        // Destroys the manipulator here and not at the end of the block, so the count can be read
        // right after it.
        maps.reset();
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
    {
        SCOPED_TRACE("a layer the composition does not hold: nothing held, texels are 0");
        // This changes the fixture's own record for the rest of the test, so the case has to stay
        // last.
        node.record.mapSourceLayer = node.pool.Layer(9999);
        // Color copies the texel into the particle, which makes a texel of 0 visible: the particle
        // starts with alpha 0.8, so an alpha of 0 can only come from the map.
        node.record.mapUseSelection = node.pool.Popup(kColor);
        auto maps = node.Make(render);
        maps->set_step_time(0.04f);
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
        particle_info p = ParticleAt({0.0f, 0.0f, 0.0f});
        maps->apply(p);
        EXPECT_EQ(p.colour.alpha, 0.0f);
        EXPECT_EQ(p.colour.red, 0.0f);
        EXPECT_EQ(p.colour.green, 0.0f);
        EXPECT_EQ(p.colour.blue, 0.0f);
    }
}

// "Time Sample:" Current Time fetches at the manipulator's own time, Particle Birth at the sub-step's;
// a time the host cannot take gives no frame.
TEST_P(MapsHost, TimeSampleChoosesTheFetchTime) {
    const struct {
        const char* name;
        int time_sample;
        // 1e10 is a time the host cannot take. The first row uses it as well and still expects a
        // frame, which holds only if Current Time ignores the step time.
        float step_time;
        bool held;
    } cases[] = {
        {"Current Time, any step", 1, 1e10f, true},
        {"Particle Birth, a step the host can render", 2, 0.04f, true},
        {"Particle Birth, a step the host cannot take", 2, 1e10f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        node.record.mapTimeSample = node.pool.Popup(c.time_sample);
        auto maps = node.Make(render, nullptr, 0.0f);
        maps->set_step_time(c.step_time);
        EXPECT_EQ(host::liveSuiteObjects(), c.held ? 1u : 0u);
        // Also runs in the row that fetched nothing, where begin_step must cope with having no
        // frame to give back.
        maps->begin_step();
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
}

// One row of the table below: configure edits the record before the manipulator is made, prepare
// edits the particle before apply, check looks at the result. prepare may be null; configure and
// check are called untested, so an empty one throws std::bad_function_call. check receives the
// storing function and pixel kind as arguments, so the lambdas need not capture the fixture.
struct LayerCase {
    const char* name;
    std::function<void(MapsNode&)> configure;
    float paint[4]; // the frame's pixels (a, r, g, b); negative alpha keeps the white solid
    std::function<void(particle_info&)> prepare;
    std::function<void(const particle_info&, float (*)(int, float), int)> check;
};

TEST_P(MapsHost, TexelsDriveTheParticles) {
    // A turn of pi/2 has the half angle pi/4, whose cosine and sine are both about 0.7071, so one
    // constant serves for both non-zero quaternion parts.
    const float c45 = static_cast<float>(std::cos(kPi / 4));
    const LayerCase cases[] = {
        {"XY on Position, Apply Axis Sphere, Position 1: a white texel moves z by k = 1",
         [](MapsNode& n) {
             n.record.mapUseSelection = n.pool.Popup(kPosition);
             n.record.particlePositionAmount = n.pool.Number(1);
         },
         {-1, 0, 0, 0},
         nullptr,
         [](const particle_info& p, auto, int) {
             EXPECT_NEAR(p.position.x, 10.0f, 1e-5f);
             EXPECT_NEAR(p.position.y, 20.0f, 1e-5f);
             EXPECT_NEAR(p.position.z, 31.0f, 1e-5f);
         }},
        {"SPHERE on Position, Position 100: a white texel doubles the distance from the origin",
         [](MapsNode& n) {
             n.record.mapProjectionType = n.pool.Popup(kSphere);
             n.record.mapUseSelection = n.pool.Popup(kPosition);
             n.record.positionXY = n.pool.Point(10, 20);
             n.record.positionZ = n.pool.Number(30);
         },
         {-1, 0, 0, 0},
         [](particle_info& p) {
             // Relative to the origin (10, 20, 30) this is (3, 4, 0), of length 5. Doubled it is
             // (6, 8, 0), which puts the particle at (16, 28, 30).
             p.position = {13.0f, 24.0f, 30.0f};
         },
         [](const particle_info& p, auto, int) {
             EXPECT_NEAR(p.position.x, 16.0f, 1e-5f);
             EXPECT_NEAR(p.position.y, 28.0f, 1e-5f);
             EXPECT_NEAR(p.position.z, 30.0f, 1e-5f);
         }},
        {"SPHERE at the origin itself: no direction, unchanged",
         [](MapsNode& n) {
             n.record.mapProjectionType = n.pool.Popup(kSphere);
             n.record.mapUseSelection = n.pool.Popup(kPosition);
         },
         {-1, 0, 0, 0},
         [](particle_info& p) {
             p.position = {0.0f, 0.0f, 0.0f};
         },
         [](const particle_info& p, auto, int) {
             // Dividing by the zero distance would give NaN, and NaN fails any EXPECT_EQ.
             EXPECT_EQ(p.position.x, 0.0f);
             EXPECT_EQ(p.position.y, 0.0f);
             EXPECT_EQ(p.position.z, 0.0f);
         }},
        {"Color with k = 1 copies alpha, red, green and blue",
         [](MapsNode& n) { n.record.mapUseSelection = n.pool.Popup(kColor); },
         {0.6f, 0.2f, 0.4f, 0.8f},
         nullptr,
         [](const particle_info& p, float (*stored)(int, float), int kind) {
             // The four painted values all differ, so two swapped channels cannot pass.
             EXPECT_NEAR(p.colour.alpha, stored(kind, 0.6f), 1e-5f);
             EXPECT_NEAR(p.colour.red, stored(kind, 0.2f), 1e-5f);
             EXPECT_NEAR(p.colour.green, stored(kind, 0.4f), 1e-5f);
             EXPECT_NEAR(p.colour.blue, stored(kind, 0.8f), 1e-5f);
         }},
        {"Opacity: a texel of mean 0.5 halves alpha",
         [](MapsNode& n) { n.record.mapUseSelection = n.pool.Popup(kOpacity); },
         {1.0f, 0.25f, 0.5f, 0.75f},
         nullptr,
         [](const particle_info& p, float (*stored)(int, float), int kind) {
             // The mean is taken over the three stored values, since each channel is rounded on
             // its own. Without rounding it is (0.25 + 0.5 + 0.75) / 3 = 0.5, and alpha goes from
             // 0.8 to 0.4.
             const float m = (stored(kind, 0.25f) + stored(kind, 0.5f) + stored(kind, 0.75f)) / 3.0f;
             EXPECT_NEAR(p.colour.alpha, 0.8f * m, 1e-5f);
         }},
        {"Size: a texel of mean 0.5 with offset 0.25",
         [](MapsNode& n) {
             n.record.mapUseSelection = n.pool.Popup(kSize);
             // The offset is set in percent: 25 adds 0.25 to the texel's mean.
             n.record.mapAffectOffset = n.pool.Number(25);
         },
         {1.0f, 0.5f, 0.5f, 0.5f},
         nullptr,
         [](const particle_info& p, float (*stored)(int, float), int kind) {
             // Unrounded this is (0.5 + 0.25) x 10 = 7.5. The tolerance is wider than elsewhere
             // because the size multiplies the texel's float error by 10.
             EXPECT_NEAR(p.size, (stored(kind, 0.5f) + 0.25f) * 10.0f, 1e-4f);
         }},
        {"XYZ by value: red, green and blue move x, y and z",
         [](MapsNode& n) {
             n.record.mapUseSelection = n.pool.Popup(kPosition);
             n.record.mapProjectionApply = n.pool.Popup(7);
             n.record.particlePositionAmount = n.pool.Number(1);
         },
         {1.0f, 0.25f, 0.5f, 0.75f},
         nullptr,
         [](const particle_info& p, float (*stored)(int, float), int kind) {
             // Each axis has its own channel: in float the particle ends at (10.25, 20.5, 30.75).
             EXPECT_NEAR(p.position.x, 10.0f + stored(kind, 0.25f), 1e-5f);
             EXPECT_NEAR(p.position.y, 20.0f + stored(kind, 0.5f), 1e-5f);
             EXPECT_NEAR(p.position.z, 30.0f + stored(kind, 0.75f), 1e-5f);
         }},
        {"Normal: along the normalised normal",
         [](MapsNode& n) {
             n.record.mapUseSelection = n.pool.Popup(kPosition);
             n.record.mapProjectionApply = n.pool.Popup(9);
             n.record.particlePositionAmount = n.pool.Number(1);
         },
         {-1, 0, 0, 0},
         [](particle_info& p) {
             // Length 4 on purpose: normalised, it moves z from 30 to 29, while the raw normal
             // would take it to 26.
             p.normal = {0.0f, 0.0f, -4.0f};
         },
         [](const particle_info& p, auto, int) {
             EXPECT_NEAR(p.position.x, 10.0f, 1e-5f);
             EXPECT_NEAR(p.position.y, 20.0f, 1e-5f);
             EXPECT_NEAR(p.position.z, 29.0f, 1e-5f);
         }},
        {"Normal of zero length: unchanged",
         [](MapsNode& n) {
             n.record.mapUseSelection = n.pool.Popup(kPosition);
             n.record.mapProjectionApply = n.pool.Popup(9);
         },
         {-1, 0, 0, 0},
         nullptr,
         [](const particle_info& p, auto, int) {
             // Exact comparison, because the position must not be touched at all; the particle
             // keeps the zero normal that ParticleAt gives it.
             EXPECT_EQ(p.position.x, 10.0f);
             EXPECT_EQ(p.position.y, 20.0f);
             EXPECT_EQ(p.position.z, 30.0f);
         }},
        {"Rotation, Apply Axis X: a quad turns by pi/2 about y",
         [](MapsNode& n) {
             n.record.mapUseSelection = n.pool.Popup(kRotation);
             n.record.mapProjectionApply = n.pool.Popup(1);
         },
         {-1, 0, 0, 0},
         [](particle_info& p) { p.shape_kind = 1; },
         [c45](const particle_info& p, auto, int) {
             // A white texel gives 1 x 0.5 x pi, a quarter turn.
             EXPECT_NEAR(p.rotation.y, kPi / 2, 1e-6);
             // The orientation is a quaternion with the scalar part at index 0 and x, y, z after
             // it, so a turn about y fills 0 and 2 and leaves 1 and 3 at zero.
             EXPECT_NEAR(p.orientation[0], c45, 1e-6f);
             EXPECT_NEAR(p.orientation[2], c45, 1e-6f);
             EXPECT_EQ(p.orientation[1], 0.0f);
             EXPECT_EQ(p.orientation[3], 0.0f);
         }},
        {"Rotation, Apply Axis Y: a quad turns by pi/2 about x",
         [](MapsNode& n) {
             n.record.mapUseSelection = n.pool.Popup(kRotation);
             n.record.mapProjectionApply = n.pool.Popup(2);
         },
         {-1, 0, 0, 0},
         [](particle_info& p) { p.shape_kind = 1; },
         [c45](const particle_info& p, auto, int) {
             EXPECT_NEAR(p.rotation.x, kPi / 2, 1e-6);
             // The same quarter turn, now about x, so the sine part stands at index 1.
             EXPECT_NEAR(p.orientation[0], c45, 1e-6f);
             EXPECT_NEAR(p.orientation[1], c45, 1e-6f);
             EXPECT_EQ(p.orientation[2], 0.0f);
             EXPECT_EQ(p.orientation[3], 0.0f);
         }},
        {"Rotation, Apply Axis XYZ: (red, green, blue) x g x pi",
         [](MapsNode& n) {
             n.record.mapUseSelection = n.pool.Popup(kRotation);
             n.record.mapProjectionApply = n.pool.Popup(7);
         },
         {1.0f, 0.25f, 0.5f, 0.75f},
         [](particle_info& p) { p.shape_kind = 3; },
         [](const particle_info& p, float (*stored)(int, float), int kind) {
             // The factor 0.5 is a constant and not the green texel, which 8 bits cannot store
             // exactly; the 1e-6 tolerance would show the difference. In float, red gives 0.25 x
             // 0.5 x pi, about 0.393.
             EXPECT_NEAR(p.rotation.x, stored(kind, 0.25f) * 0.5 * kPi, 1e-6);
             EXPECT_NEAR(p.rotation.y, stored(kind, 0.5f) * 0.5 * kPi, 1e-6);
             EXPECT_NEAR(p.rotation.z, stored(kind, 0.75f) * 0.5 * kPi, 1e-6);
         }},
        {"Texture: k x mean",
         [](MapsNode& n) { n.record.mapUseSelection = n.pool.Popup(kTexture); },
         {1.0f, 0.25f, 0.5f, 0.75f},
         nullptr,
         [](const particle_info& p, float (*stored)(int, float), int kind) {
             const float m = (stored(kind, 0.25f) + stored(kind, 0.5f) + stored(kind, 0.75f)) / 3.0f;
             EXPECT_NEAR(p.random_value, m, 1e-6);
         }},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each row, so settings made by one configure do not reach the next row.
        MapsNode n;
        n.record.mapType = n.pool.Popup(kLayer);
        n.record.mapSourceLayer = n.pool.Layer(map->id);
        n.record.mapProjectionType = n.pool.Popup(kXY);
        // Runs after the common settings so that a row can override them, as the SPHERE rows do
        // with the projection.
        c.configure(n);
        auto maps = n.Make(render);
        maps->set_step_time(0.04f);
        // The count covers the whole host, so exactly 1 also shows that the row before gave its
        // frame back. Without a frame the checks below would mean nothing.
        ASSERT_EQ(host::liveSuiteObjects(), 1u);
        if (c.paint[0] >= 0.0f)
            Paint(*maps, c.paint[0], c.paint[1], c.paint[2], c.paint[3]);
        particle_info p = ParticleAt({10.0f, 20.0f, 30.0f});
        if (c.prepare)
            c.prepare(p);
        maps->apply(p);
        c.check(p, &Stored, GetParam());
        maps->begin_step();
    }
}

// "Sample Quality:" High at u = 1 reads the last column again, never the pixel after the row.
TEST_P(MapsHost, HighQualityAtTheFarEdgeRepeatsTheEdgePixel) {
    // With UV the lookup position comes from the particle's phase, so a row can aim at an exact
    // spot in the frame.
    node.record.mapProjectionType = node.pool.Popup(kUV);
    node.record.mapUseSelection = node.pool.Popup(kColor);
    const struct {
        const char* name;
        int quality;
        // u = 1 gives 1 x 8 = 8, one past the last column 7, and v = 1 gives row 4, one past row
        // 3; both must be held to the edge. u = 0.3125 gives 2.5, halfway from column 2 to 3, so
        // red is (0.5 + 0.25) / 2 = 0.375.
        float u, v;
        float red, green; // of the texel
    } cases[] = {
        {"High, u = 1, v = 0", 2, 1.0f, 0.0f, 0.75f, 0.0f},
        {"High, u = 1, v = 1", 2, 1.0f, 1.0f, 0.75f, 0.75f},
        {"High, halfway into column 2 of 8", 2, 0.3125f, 0.0f, 0.375f, 0.0f},
        {"Normal, u = 1, v = 1", 1, 1.0f, 1.0f, 0.75f, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        node.record.mapSampleQuality = node.pool.Popup(c.quality);
        auto maps = node.Make(render);
        maps->set_step_time(0.04f);
        // Red 0.25 is what column 3 keeps and blends in. Blue is 0.5 in the whole frame, so no
        // blend may change it.
        Paint(*maps, 1.0f, 0.25f, 0.0f, 0.5f);
        const PF_LayerDef& view = maps->texture_cache.views.at(0);
        for (int y = 0; y < view.height; ++y) {
            // Only the last row carries green, which tells whether v reached it.
            const float green = y == view.height - 1 ? 0.75f : 0.0f;
            // Red 0 in the first column exposes a read that wraps from the end of a row to the
            // start of the next: it would pull the expected 0.75 down.
            PutPixel(view, 0, y, 1.0f, 0.0f, green, 0.5f);
            PutPixel(view, 2, y, 1.0f, 0.5f, green, 0.5f);
            PutPixel(view, view.width - 1, y, 1.0f, 0.75f, green, 0.5f);
        }
        particle_info p = ParticleAt({0.0f, 0.0f, 0.0f});
        p.phase = {c.u, c.v};
        maps->apply(p);
        EXPECT_NEAR(p.colour.red, S(c.red), 1e-5f);
        EXPECT_NEAR(p.colour.green, S(c.green), 1e-5f);
        EXPECT_NEAR(p.colour.blue, S(0.5f), 1e-5f);
    }
}

// A bundle whose life list holds the maps field: the frame is held while particles are born and
// given back after every run, also one that fails or is stopped. A Forces node after the field reads
// its gravity in every sub-step after the field has fetched its frame; the hook runs there.
TEST_P(MapsHost, EveryFetchedFrameIsGivenBackAfterARun) {
    test_support::SimParamPool pool;
    SimEmitterData emitter;
    SimParticleData particle;
    emission_test::plain_emitter(pool, emitter);
    emission_test::plain_particle(pool, particle);
    std::function<void()> hook;
    SimForceData forces;
    forces.active = 1;
    forces.subKind = particles::kSubKindForces;
    // The hook is captured by reference, so each block below can replace it without building the
    // bundle again.
    forces.gravity = pool.NumberOverTime([&hook](float) {
        if (hook)
            hook();
        return 0.0f;
    });
    node.record.mapUseSelection = node.pool.Popup(kOpacity);
    SimBundle bundle;
    bundle.emitter = &emitter;
    bundle.particle = &particle;
    // The order matters: with the map field first, its frame is already fetched when the forces
    // read their gravity.
    bundle.manipulators = {&node.record, &forces};
    emission_test::plain_render(render);
    render.camera_matrix = kIdentityMatrix4;
    // The camera stands at z = -1000 and the view matrix holds the inverse, +1000. The two matrix
    // types keep the translation in transposed places: [3][2] here, [2][3] in the view.
    render.camera_matrix.mat[3][2] = -1000.0;
    render::matrix view = render::matrix::identity();
    view.m[2][3] = 1000.0f;
    cache_emitter_params(&emitter);
    cache_particle_params(&particle);
    // Shared by the three runs. The last one leaves abort set, so a run added after it would start
    // with the flag raised.
    particles::genrate_thread_data thread;
    const auto run = [&] {
        std::vector<particle_info> out;
        // The length must allow at least two sub-steps, because the failing run below throws in
        // its second.
        generate_particles(0.12, view, out, bundle, false, render, thread);
        return out;
    };

    {
        SCOPED_TRACE("a whole run");
        std::size_t held = 0;
        // Keeps the largest count seen, since gravity is also read before the frame is fetched.
        // The lambda refers to a local of this block, so the next block must set its own hook
        // before it runs.
        hook = [&held] { held = std::max(held, host::liveSuiteObjects()); };
        EXPECT_FALSE(run().empty());
        EXPECT_EQ(held, 1u) << "the map frame is held while particles are born";
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
    {
        SCOPED_TRACE("a run that fails in its second sub-step");
        int reads = 0; // the first read is the list builder's
        std::size_t held = 0;
        hook = [&reads, &held] {
            held = std::max(held, host::liveSuiteObjects());
            // Read 1 belongs to the list builder and read 2 to the first sub-step, so read 3 falls
            // in the second, after its frame was fetched.
            if (++reads == 3)
                throw std::runtime_error("the host failed");
        };
        EXPECT_THROW(run(), std::runtime_error);
        // Exactly 3 shows that nothing read the gravity again after the exception.
        EXPECT_EQ(reads, 3);
        EXPECT_EQ(held, 1u);
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
    {
        SCOPED_TRACE("a run stopped in its first sub-step");
        int reads = 0;
        std::size_t held = 0;
        hook = [&thread, &reads, &held] {
            held = std::max(held, host::liveSuiteObjects());
            // Read 2 is the first sub-step's, so the flag goes up while the frame is held.
            if (++reads == 2)
                thread.abort = true;
        };
        // The particles are ignored: what a stopped run returns is not fixed here, only that its
        // frame goes back.
        run();
        EXPECT_TRUE(thread.abort);
        EXPECT_EQ(held, 1u);
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
}

// Names the three runs by pixel depth in the test output; gtest needs these names to be unique and
// made of plain characters such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Depths, MapsHost, ::testing::Values(1, 2, 3), [](const auto& info) {
    return info.param == 1 ? "Bits8" : info.param == 2 ? "Bits16" : "Float";
});

} // namespace
