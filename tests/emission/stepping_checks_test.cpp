// The host checks of a run, the display particles that draw an emitter, and the small bundle
// queries.

#include <gtest/gtest.h>

#include <vector>

#include "nodes/records/SimPhysicsParamsData.h"
#include "simulation/SimInfo.h"
#include "simulation/stepping/display_particles.h"
#include "simulation/stepping/generate_particles.h"
#include "simulation/stepping/host_checks.h"
#include "tests/emission/stepping_host.h"

namespace {

using stepping_host::state;

// Each row pairs a host state with the result and the number of handles made: 0 when there is no
// host input or the handle is given, 2 when the suite is missing or the allocation is refused. A
// refused handle still needs its suite released, while a failed acquire must not be followed by a
// release.
TEST(SteppingHostChecks, MemoryCheckTakesAndGivesBackOneHandle) {
    const struct {
        const char* name;
        bool with_in_data, missing, refuse;
        int expected, made;
    } cases[] = {
        {"no host input", false, false, false, 0, 0},
        {"handle given", true, false, false, 0, 1},
        {"handle refused", true, false, true, 2, 0},
        {"suite missing", true, true, false, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The host state is static and shared by the tests, so it is cleared first; resetting
        // after the flags are set would wipe them.
        state::reset();
        state::suite_missing = c.missing;
        state::refuse = c.refuse;
        PF_InData in = stepping_host::make_in_data();
        SimRenderData render;
        render.key_info.in_data = c.with_in_data ? &in : nullptr;
        EXPECT_EQ(Memory_Check(render), c.expected);
        EXPECT_EQ(state::handles_made, c.made);
        // Compared with the count made rather than a fixed number, so a row that makes no handle
        // also fails if one is disposed.
        EXPECT_EQ(state::handles_disposed, state::handles_made);
        EXPECT_EQ(state::released, state::acquired);
    }
}

// A cancelling host gives 2, anything else 0. The first two rows would cancel at the first poll,
// so their 0 results and zero polls show that the callback was not reached.
TEST(SteppingHostChecks, AbortCheckOnTheRenderData) {
    const struct {
        const char* name;
        bool with_in_data, with_callback;
        int cancel_from, expected, polls;
    } cases[] = {
        {"no host input", false, true, 1, 0, 0},
        {"no callback", true, false, 1, 0, 0},
        {"not cancelled", true, true, 0, 0, 1},
        {"cancelled", true, true, 1, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state::reset();
        state::cancel_from_poll = c.cancel_from;
        PF_InData in = stepping_host::make_in_data();
        if (!c.with_callback)
            in.inter.abort = nullptr;
        SimInfo info;
        info.render_data.key_info.in_data = c.with_in_data ? &in : nullptr;
        EXPECT_EQ(Abort_Check(info.render_data), c.expected);
        EXPECT_EQ(state::polls, c.polls);
        // The overload taking the frame record starts from the same poll count as the first call.
        state::polls = 0;
        EXPECT_EQ(Abort_Check(info), c.expected) << "through the frame record";
    }
}

// Finding a free slot also claims it: the first 0 becomes 1 and its index is returned. With none
// free the result equals the slot count, which is not a valid index.
TEST(SteppingBundles, PhysicalBundlesAndIterationSlots) {
    SimBundle bundle;
    EXPECT_FALSE(is_bundle_physical(bundle));
    SimPhysicsParamsData physics;
    bundle.physics_params = &physics;
    EXPECT_TRUE(is_bundle_physical(bundle));

    particles::genrate_thread_data thread;
    EXPECT_EQ(find_free_iter_number(thread), 0) << "no slots";
    // Slots 1 and 3 are free, so successive calls give 1, then 3, then 4 for a full list.
    thread.iteration_slots = {1, 0, 1, 0};
    EXPECT_EQ(find_free_iter_number(thread), 1);
    EXPECT_EQ(find_free_iter_number(thread), 3);
    EXPECT_EQ(find_free_iter_number(thread), 4) << "all taken";
    EXPECT_EQ(thread.iteration_slots, (std::vector<std::int32_t>{1, 1, 1, 1}));
}

// The values repeat after six: index 6 gives the opacity of 0, and index 9 that of 3.
TEST(SteppingDisplay, FaceOpacitiesByIndex) {
    const float expected[] = {0.048f, 0.1f, 0.08f, 0.06f, 0.08f, 0.1f, 0.048f, 0.1f, 0.08f, 0.06f};
    for (int f = 0; f < 10; ++f)
        EXPECT_FLOAT_EQ(particles::display_face_opacity(f), expected[f]) << f;
}

TEST(SteppingDisplay, AxisMarkerAlongEachAxisThroughTheMatrix) {
    render::matrix m = render::matrix::identity();
    // The translation sits in the last column here, unlike the host's matrices, which keep it in
    // the last row.
    m.m[0][3] = 10.0f;
    m.m[1][3] = 20.0f;
    m.m[2][3] = 30.0f;
    std::vector<particle_info> list(1); // existing entries stay
    // Two steps each way at spacing 5 give 2 x 2 + 1 = 5 particles per axis, centre included, so
    // the centre point appears three times.
    particles::add_axis_marker_particles(list, m, 2, 5.0f);
    ASSERT_EQ(list.size(), 1u + 3u * 5u);
    const float steps[] = {-10, -5, 0, 5, 10};
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 5; ++k) {
            // Particles follow the held entry axis by axis, from the negative end up: the y axis's
            // centre is at 1 + 1 x 5 + 2 = 8.
            const particle_info& p = list[1 + axis * 5 + k];
            const float v[3] = {axis == 0 ? steps[k] : 0, axis == 1 ? steps[k] : 0, axis == 2 ? steps[k] : 0};
            EXPECT_FLOAT_EQ(p.position.x, 10 + v[0]);
            EXPECT_FLOAT_EQ(p.position.y, 20 + v[1]);
            EXPECT_FLOAT_EQ(p.position.z, 30 + v[2]);
            EXPECT_FLOAT_EQ(p.size, 2.5f);
            EXPECT_EQ(p.random_state, 1u);
            EXPECT_DOUBLE_EQ(p.age_with_offset, 0.5);
            EXPECT_DOUBLE_EQ(p.life, 1.0);
            EXPECT_EQ(p.shape_kind, 0);
            EXPECT_FLOAT_EQ(p.colour.alpha, 0.7f);
            EXPECT_FLOAT_EQ(p.colour.red, 0.5f);
            EXPECT_FLOAT_EQ(p.colour.green, 0.5f);
            EXPECT_FLOAT_EQ(p.colour.blue, 1.0f);
        }
}

TEST(SteppingDisplay, TransformDisplayParticlesByKind) {
    // w = z / 100: a point at depth 200 has w 2.
    render::matrix camera = render::matrix::identity();
    camera.m[3][2] = 0.01f;
    // The identity's 1 must go, or w at depth 200 would be 3 instead of 2.
    camera.m[3][3] = 0.0f;
    particle_info p = particles::display_particle();
    p.position = {40, 60, 200};
    p.size = 3.0f;
    // The corners lie at depth 100, where w is 1, so dividing by it leaves corner c at x = c.
    for (int c = 0; c < 4; ++c)
        p.corners[c] = {static_cast<float>(c), 0, 100};
    // With w 2, x and y go from 40 and 60 to 20 and 30 while z keeps its depth. Only the disc's
    // size is projected, to 3 / 2 x 4 = 6; the quad keeps both its position and its size.
    const struct {
        particles::display_projection kind;
        render::vec3 position;
        float size;
    } cases[] = {
        {particles::kDisplayDisc, {20, 30, 200}, 3.0f / 2.0f * 4.0f},
        {particles::kDisplayPositionOnly, {20, 30, 200}, 3.0f},
        {particles::kDisplayQuad, {40, 60, 200}, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<particle_info> out;
        particles::transform_display_particles(c.kind, {p}, out, camera, 4.0);
        ASSERT_EQ(out.size(), 1u);
        // Whatever the kind, the world position holds the point as it was before projection.
        EXPECT_FLOAT_EQ(out[0].world_position.x, 40);
        EXPECT_FLOAT_EQ(out[0].world_position.z, 200);
        EXPECT_FLOAT_EQ(out[0].position.x, c.position.x);
        EXPECT_FLOAT_EQ(out[0].position.y, c.position.y);
        EXPECT_FLOAT_EQ(out[0].position.z, c.position.z);
        EXPECT_FLOAT_EQ(out[0].size, c.size);
        if (c.kind == particles::kDisplayQuad) {
            EXPECT_FLOAT_EQ(out[0].corners[3].x, 3.0f);
            EXPECT_FLOAT_EQ(out[0].corners[3].z, 100.0f);
        } else {
            EXPECT_FLOAT_EQ(out[0].corners[3].x, 3.0f) << "corners untouched";
        }
    }
}

} // namespace
