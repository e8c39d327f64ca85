// Transform and turbulence records in a bundle's life list, through whole runs of generate_particles:
// every born particle passes them in list order, and the field display joins the frame's particles
// only with "Draw Helpers" and the node's display switch both on, and never in a nested run.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/stepping/generate_particles.h"
#include "tests/emission/plain_bundle.h"
#include "tests/support/sim_params.h"

namespace {

// A still Point emitter at the origin feeding Circle particles, seen along z from 1000 units away.
struct life_run {
    test_support::SimParamPool pool;
    SimEmitterData emitter;
    SimParticleData particle;
    SimBundle bundle;
    SimRenderData render;
    render::matrix camera = render::matrix::identity();
    SimForceData transform;
    SimForceData turbulence;

    life_run() {
        emission_test::plain_emitter(pool, emitter);
        emission_test::plain_particle(pool, particle);
        bundle.emitter = &emitter;
        bundle.particle = &particle;
        emission_test::plain_render(render);
        camera.m[2][3] = 1000.0f;

        // Moves every particle by (30, 0, 0) and scales its distance from the anchor (0, 0, 0) by 2.
        transform.active = 1;
        transform.subKind = particles::kSubKindTransform;
        transform.transformX = pool.Number(30.0f);
        for (ExternalParam** scale :
             {&transform.transformScaleX, &transform.transformScaleY, &transform.transformScaleZ})
            *scale = pool.Number(200.0f);
        transform.scaleParticles = pool.Number(100.0f);
        transform.opacityParticles = pool.Number(100.0f);

        // "Spherical 2" about (10, 0, 0) with "Position offset" 50: the particle's offset from there
        // scaled by 0.5 plus the noise, which a frequency of 0 samples at (0, 0, 0, 0), where it is 0.
        turbulence.active = 1;
        turbulence.subKind = particles::kSubKindTurbulence;
        turbulence.turbulenceType = pool.Popup(3);
        turbulence.turbulenceAxisChoice = pool.Popup(1);
        turbulence.turbulenceAffect = pool.Popup(1);
        turbulence.turbulenceApplyType = pool.Popup(1);
        turbulence.turbulenceOriginXY = pool.Point(10.0f, 0.0f);
        turbulence.turbulenceOriginZ = pool.Number(0.0f);
        turbulence.turbulencePosition = pool.Number(50.0f);
        turbulence.turbulenceFractalScale = pool.Number(100.0f);
        turbulence.turbulenceLevels = pool.Number(1.0f);
        turbulence.turbulenceFrequency = pool.Number(0.0f);
    }

    std::vector<particle_info> run(double time, bool nested = false) {
        cache_emitter_params(&emitter);
        cache_particle_params(&particle);
        cache_over_life_params(bundle.manipulators);
        std::vector<particle_info> out;
        particles::genrate_thread_data local;
        generate_particles(time, camera, out, bundle, nested, render, local);
        return out;
    }
};

TEST(LifeListRun, ParticlesPassTheManipulatorsInListOrder) {
    struct Case {
        const char* name;
        bool transform_first;
        double x; // every particle's x (from the origin)
    };
    // Transform first: 0 -> 60 -> 10 + 50 x 0.5 = 35. Turbulence first: 0 -> 10 - 10 x 0.5 = 5 -> 70.
    for (const Case c : {Case{"TransformFirst", true, 35.0}, Case{"TurbulenceFirst", false, 70.0}}) {
        SCOPED_TRACE(c.name);
        life_run r;
        r.bundle.manipulators = c.transform_first ? std::vector<SimForceData*>{&r.transform, &r.turbulence}
                                                  : std::vector<SimForceData*>{&r.turbulence, &r.transform};
        const std::vector<particle_info> out = r.run(0.2);
        ASSERT_FALSE(out.empty());
        for (const particle_info& p : out) {
            EXPECT_NEAR(p.position.x, c.x, 1e-3);
            EXPECT_NEAR(p.position.y, 0.0, 1e-3);
        }
    }
}

TEST(LifeListRun, TheFieldDisplayNeedsDrawHelpersAndTheNodesSwitch) {
    struct Case {
        bool draw_helpers, node_switch, shown;
    };
    for (const Case c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.draw_helpers << c.node_switch);
        life_run r;
        r.bundle.manipulators = {&r.turbulence};
        const std::size_t born = r.run(0.2).size();
        r.render.draw_helpers = c.draw_helpers ? 1 : 0;
        r.turbulence.showHelpers = c.node_switch ? 1 : 0;
        const std::vector<particle_info> out = r.run(0.2);
        // The three marker lines of 1001, pulled halfway to the origin, all in front of the camera.
        EXPECT_EQ(out.size(), born + (c.shown ? 3u * 1001u : 0u));
    }

    // A nested run gives another emitter its source particles: the display never joins them.
    life_run r;
    r.bundle.manipulators = {&r.turbulence};
    const std::size_t born = r.run(0.2, true).size();
    ASSERT_GT(born, 0u);
    r.render.draw_helpers = 1;
    r.turbulence.showHelpers = 1;
    EXPECT_EQ(r.run(0.2, true).size(), born);
}

} // namespace
