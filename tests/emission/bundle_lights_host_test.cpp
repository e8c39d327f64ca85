// The reflection layer's frame of the bundle lighting, taken through the host layer: read into the
// record, and given back when the record goes, after every bundle run, also one that fails or stops.

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/emission/birth_lighting.h"
#include "simulation/manipulators/bundle_lights.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/stepping/generate_particles.h"
#include "tests/emission/plain_bundle.h"
#include "tests/render_inputs/render_inputs_fixture.h"
#include "tests/support/sim_params.h"

namespace {

// Counts the host's live objects while a lighting record exists and after it goes, to show that
// the reflection frame is held just as long as the record. The first fixture fills the record
// directly from one light, one shading node and a solid as reflection layer. The derived fixture
// feeds the same node to whole generate_particles runs; its hook, called when the particle life is
// read, looks at the count in mid-run and can throw or raise the abort flag.
class ReflectionFrame : public render_inputs_test::RenderInputsHost {
protected:
    void SetUp() override {
        // The base has to come first: the key and the layer added below belong to the host it sets
        // up.
        RenderInputsHost::SetUp();
        render.key_info = key;
        render.frame_rate = 25.0f;
        reflection = AddSolid("Sky", {1, 0.5, 0.25, 1}, 20, 10);

        Quorvale_Light light;
        std::strncpy(light.name, "Key", sizeof light.name - 1);
        light.active = true;
        light.colour = GR_ARGB{1, 1, 1, 1};
        light.falloff_distance = 100.0;
        light.matrix.mat[3][2] = -100.0;
        render.lights = {light};

        shading.subKind = particles::kSubKindLights;
        shading.active = 1;
        shading.lightsOn = pool.Checkbox(true);
        shading.diffuse = pool.Number(100);
        shading.reflectionLayer = pool.Layer(reflection->id);
        shading.reflectionOpacity = pool.Number(100);
        records = {&shading};
    }

    std::unique_ptr<particles::bundle_lights> setup() {
        return particles::setup_bundle_lights(render.lights, records, camera, render, 0.0f);
    }

    test_support::SimParamPool pool;
    SimRenderData render;
    SimForceData shading;
    std::vector<SimForceData*> records;
    // This matrix is stored row by row with the translation in the fourth column, unlike the light
    // and camera matrices of the render data, which keep it in the last row.
    float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1000, 0, 0, 0, 1};
    host::Layer* reflection = nullptr;
};

TEST_F(ReflectionFrame, TheRecordHoldsTheFrameUntilItGoes) {
    auto lights = setup();
    ASSERT_TRUE(lights->reflection_present);
    EXPECT_EQ(lights->reflection_layer, reflection->id);
    EXPECT_EQ(host::liveSuiteObjects(), 1u);
    GR_ARGB texel;
    // The solid has one colour, so the choice of texel does not matter. Its components are given
    // in the order alpha, red, green, blue: 1, 0.5, 0.25, 1.
    environment_texel(*lights, texel, 3, 4);
    EXPECT_NEAR(texel.a, 1.0f, 1e-6f);
    EXPECT_NEAR(texel.r, 0.5f, 0.01f);
    EXPECT_NEAR(texel.g, 0.25f, 0.01f);
    EXPECT_NEAR(texel.b, 1.0f, 1e-6f);

    // Filling the record again does not leave the first frame behind.
    particles::setup_bundle_lights(*lights, render.lights, records, camera, render, 0.04f);
    EXPECT_TRUE(lights->reflection_present);
    EXPECT_EQ(host::liveSuiteObjects(), 1u);

    // Destroying the record is what gives the frame back; no separate release call is made.
    lights.reset();
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

TEST_F(ReflectionFrame, NoFrameIsHeldWithoutALayerOrLights) {
    const struct {
        const char* name;
        // A negative value leaves the layer control as it is.
        int layer;
        bool lights;
    } cases[] = {
        {"no reflection layer", 0, true},
        {"a layer the composition does not hold", 9999, true},
        {"no lights", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.layer >= 0)
            shading.reflectionLayer = pool.Layer(c.layer);
        // Changes stay in the fixture for the cases that follow, so the case that clears the
        // lights has to be the last.
        if (!c.lights)
            render.lights.clear();
        auto lights = setup();
        EXPECT_FALSE(lights->reflection_present);
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
}

// A Point emitter feeding a Circle particle node in the fixture's host, shaded by the shading node.
class ReflectionRun : public ReflectionFrame {
protected:
    void SetUp() override {
        ReflectionFrame::SetUp();
        emission_test::plain_emitter(pool, emitter);
        emission_test::plain_particle(pool, particle);
        // Life is read in every sub-step: the hook lets a run fail or stop there.
        particle.life = pool.NumberOverTime([this](float) {
            // Calling an empty std::function throws, and life may be read before a test has set
            // its hook.
            if (hook)
                hook();
            return 10.0f;
        });
        bundle.emitter = &emitter;
        bundle.particle = &particle;
        bundle.manipulators = records;
        render.shading = 1;
        render.min_distance = 1.0f;
        render.min_fade = 2.0f;
        render.max_distance = 1e6f;
        render.max_fade = 1e6f - 1.0f;
        render.out_height = 100;
        render.plane_height = 100.0f;
        render.camera_matrix = kIdentityMatrix4;
        render.camera_matrix.mat[3][2] = -1000.0;
        // The view undoes the camera's translation: with the camera at z = -1000, a point at z = 0
        // lies at depth 1000, well between the near limits of 1 and 2 and the far ones around 1e6.
        view.m[2][3] = 1000.0f;
        // The caches are filled last, once the controls are bound. The hook is still empty, so a
        // read made here does not count in a test.
        cache_emitter_params(&emitter);
        cache_particle_params(&particle);
    }

    std::vector<particle_info> run(double time) {
        std::vector<particle_info> out;
        generate_particles(time, view, out, bundle, false, render, thread);
        return out;
    }

    SimEmitterData emitter;
    SimParticleData particle;
    SimBundle bundle;
    render::matrix view = render::matrix::identity();
    particles::genrate_thread_data thread;
    std::function<void()> hook;
};

TEST_F(ReflectionRun, TheFrameIsGivenBackAfterEveryRun) {
    {
        SCOPED_TRACE("a whole run");
        // Starting from 0 makes the check below fail if the hook is never called.
        std::size_t held = 0;
        // The hooks refer to locals of their own block, so each block has to set a new one before
        // it runs.
        hook = [&held] { held = host::liveSuiteObjects(); };
        const std::vector<particle_info> out = run(0.12);
        EXPECT_EQ(held, 1u) << "the reflection frame is held while particles are born";
        // Without particles the loop below would check nothing.
        ASSERT_FALSE(out.empty());
        for (const particle_info& p : out)
            EXPECT_EQ(p.lit, 1);
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
    {
        SCOPED_TRACE("a run that fails in its second sub-step");
        int reads = 0;
        std::size_t held = 0;
        hook = [&reads, &held] {
            held = host::liveSuiteObjects();
            // The first sub-step completes and the second fails, so the record is destroyed by
            // stack unwinding. The count of 2 afterwards shows that life is not read again.
            if (++reads == 2)
                throw std::runtime_error("the host failed");
        };
        EXPECT_THROW(run(0.12), std::runtime_error);
        EXPECT_EQ(reads, 2);
        EXPECT_EQ(held, 1u);
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
    {
        SCOPED_TRACE("a run stopped in its first sub-step");
        std::size_t held = 0;
        hook = [this, &held] {
            held = host::liveSuiteObjects();
            thread.abort = true;
        };
        run(0.12);
        // The flag is still up after the run, so a run added below this block would have to lower
        // it first.
        EXPECT_TRUE(thread.abort);
        EXPECT_EQ(held, 1u);
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
}

} // namespace
