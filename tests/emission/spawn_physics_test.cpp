// The rigid-body steps of a birth: replaying a stored physics result and filling a body record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/spawn.h"
#include "simulation/manipulators/manipulator.h"
#include "simulation/stepping/generate_particles.h"

namespace {

// Puts the birth index in body_tag_a, the value that replay is expected to match on, and spreads x
// to x, x + 1, x + 2 so one number in a case row identifies the whole position. The orientation
// has its 1 in slot 2, which sets it apart from the 1 in slot 0 that the checks expect in the
// particle's own orientation after a replay.
particles::sim_result result(std::int32_t birth_index, float x) {
    particles::sim_result r;
    r.body_tag_a = birth_index;
    r.position = {x, x + 1.0f, x + 2.0f};
    r.orientation[0] = 0.0f;
    r.orientation[1] = 0.0f;
    r.orientation[2] = 1.0f;
    r.orientation[3] = 0.0f;
    return r;
}

// Each row starts from the same three results and the same particle, and varies the flags that
// choose between three outcomes: read at the cursor, search forward from it, or leave the particle
// alone. The expected cursor matters as much as the position, because the next birth carries on
// from it.
TEST(SpawnPhysicsReplay, StoredResultsAreFoundByBirthIndex) {
    struct Case {
        std::string name;
        bool auxiliary;
        bool physics_on;
        bool collect;
        bool last_step;
        bool nested;
        std::int32_t sample;
        bool remapped;
        // Mode 1 copies the result into the particle. Mode 2 steps the cursor from 1 to 2 and
        // leaves the particle as it was.
        std::int32_t mode;
        // The cursor is a position in the results, not a birth index: start 1 points at the result
        // for birth 6. A hit leaves it one past the result used, so a search from 0 for birth 7
        // ends at 3. A search without a match also ends at 3, the size of the list.
        std::int32_t body_start;
        std::int32_t birth_index;
        bool replaced;  // position and orientations from the result
        float result_x; // the result's x when replaced
        std::int32_t body_end;
        // Clearing does not depend on finding a result: the last row collects with birth 7 while
        // the cursor is at birth 5, so the position stays but the velocity is still zeroed. On the
        // last step neither happens.
        bool velocity_cleared;
    };
    // Results carry birth indices 5, 6, 7 (x 10, 20, 30).
    const std::vector<Case> cases = {
        {"at the cursor", false, true, false, false, false, 0, false, 1, 1, 6, true, 20, 2, false},
        // A top-level run reads only at the cursor.
        {"not at the cursor", false, true, false, false, false, 0, false, 1, 0, 7, false, 0, 0, false},
        {"nested run searches", false, true, false, false, true, 0, false, 1, 0, 7, true, 30, 3, false},
        {"blur sample searches", false, true, false, false, false, 1, false, 1, 0, 6, true, 20, 2, false},
        {"remapped time searches", false, true, false, false, false, 0, true, 1, 0, 7, true, 30, 3, false},
        {"search without a match", false, true, false, false, true, 0, false, 1, 0, 9, false, 0, 3, false},
        {"mode 2 only advances", false, true, false, false, false, 0, false, 2, 1, 6, false, 0, 2, false},
        {"physics off", false, false, false, false, true, 0, false, 1, 0, 7, false, 0, 0, false},
        {"auxiliary emitter", true, true, true, false, false, 0, false, 1, 0, 5, false, 0, 0, false},
        // Collecting: the velocity is cleared and the current results are read.
        {"collecting", false, true, true, false, false, 0, false, 1, 0, 5, true, 10, 1, true},
        {"collecting, last step", false, true, true, true, false, 0, false, 1, 0, 5, false, 0, 0, false},
        {"collecting ignores nesting", false, true, true, false, true, 0, false, 1, 0, 7, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SimEmitterData emitter;
        emitter.auxiliary = c.auxiliary ? 1 : 0;
        SimRenderData render;
        render.time_remapping_on = c.remapped ? 1 : 0;
        generation_context context;
        context.emitter = &emitter;
        context.render = &render;
        context.physics_on = c.physics_on ? 1 : 0;
        context.last_step = c.last_step ? 1 : 0;
        // Starts at a nonzero value so that the reset that goes with the cleared velocity can be
        // seen.
        context.physics.transient_a = 3.0f;
        context.physics.transient_b = 4.0f;
        std::vector<particles::sim_result> results = {result(5, 10), result(6, 20), result(7, 30)};
        // The thread data holds pointers to this cursor and to the results above, so both locals
        // must outlive the call, and the advance can be read straight from body.
        std::int32_t body = c.body_start;
        particles::genrate_thread_data thread;
        thread.collect_physics = c.collect;
        thread.body_index = &body;
        thread.results = &results;
        thread.sample_index = c.sample;

        particle_info p;
        // No stored result has these values, so an unwanted replay would show up in the checks.
        p.position = {-1, -1, -1};
        p.velocity = {1, 2, 3};
        p.orientation[1] = 0.5f;
        replay_physics_result(context, p, thread, c.birth_index, c.mode, c.nested);

        EXPECT_EQ(body, c.body_end) << c.name;
        if (c.replaced) {
            EXPECT_EQ(p.position, (render::vec3{c.result_x, c.result_x + 1, c.result_x + 2})) << c.name;
            // A replay resets the particle's own orientation, overwriting the 0.5 set above, and
            // the result's orientation goes to path_orientation instead.
            EXPECT_EQ(p.orientation[0], 1.0f) << c.name;
            EXPECT_EQ(p.orientation[1], 0.0f) << c.name;
            EXPECT_EQ(p.path_orientation[0], 0.0f) << c.name;
            EXPECT_EQ(p.path_orientation[2], 1.0f) << c.name;
        } else {
            EXPECT_EQ(p.position, (render::vec3{-1, -1, -1})) << c.name;
            EXPECT_EQ(p.orientation[1], 0.5f) << c.name;
        }
        const render::vec3 velocity = c.velocity_cleared ? render::vec3{} : render::vec3{1, 2, 3};
        EXPECT_EQ(p.velocity, velocity) << c.name;
        EXPECT_EQ(context.physics.transient_a, c.velocity_cleared ? 0.0f : 3.0f) << c.name;
    }
}

// Neither the results nor the cursor is set on the thread data, while physics is on and the nested
// flag asks for a search, so the call has to return before it follows either pointer.
TEST(SpawnPhysicsReplay, WithoutResultsNothingMoves) {
    generation_context context;
    context.physics_on = 1;
    particles::genrate_thread_data thread;
    particle_info p;
    p.position = {1, 2, 3};
    replay_physics_result(context, p, thread, 0, 1, true);
    EXPECT_EQ(p.position, (render::vec3{1, 2, 3}));
}

// The expected values come from drawing the same random numbers on a copy of the particle. This
// fixes the order of the draws, friction then mass then bounce, as well as the formulas.
TEST(SpawnRigidBody, TheRecordTakesThePhysicsValuesWithTheirRandomness) {
    struct Case {
        std::string name;
        std::int32_t type;
        float randomize;
    };
    const std::vector<Case> cases = {
        {"dynamic, exact", 1, 0.0f},
        {"dynamic, half random", 1, 0.5f},
        {"static", 2, 0.5f},
        {"randomness above 1 counts as 1", 1, 3.0f},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed : {17u, 170000u}) {
            generation_context context;
            generation_physics& physics = context.physics;
            physics.type = c.type;
            physics.randomize = c.randomize;
            physics.friction = 0.5f;
            physics.mass_factor = 2.0f;
            physics.bounce = 0.3f;
            physics.damping = 0.1f;
            physics.damp_forces = 0.2f;
            physics.axis = 3;
            physics.object_type = 1;
            physics.group = 4;
            physics.transient_a = 5.0f;
            physics.transient_b = 6.0f;
            particle_info p;
            p.random_state = seed;
            // The copy must be taken before the record is filled, since filling advances the
            // random state of p.
            particle_info probe = p;
            const float g = particles::particle_random(probe, 0.0f, 1.0f);
            const float h = particles::particle_random(probe, 0.0f, 1.0f);
            const float l = particles::particle_random(probe, 0.0f, 1.0f);
            // Without the cap, a randomness of 3 and a draw of 0.5 would give a factor of 1 - 1.5
            // = -0.5 and a negative friction. With it the factor is 0.5 and the friction 0.25.
            const float r = std::min(c.randomize, 1.0f);

            particles::particle_info_physics record;
            fill_rigid_body_record(context, p, record);
            const std::string what = c.name + " seed " + std::to_string(seed);
            // The static type makes the mass draw too, although its mass is 0, so the draws that
            // follow a birth do not shift with the body type.
            EXPECT_EQ(p.random_state, probe.random_state) << what << ": three unit draws";
            EXPECT_EQ(record.type, c.type == 1 ? 0 : 1) << what;
            EXPECT_EQ(record.shape, 1) << what;
            EXPECT_EQ(record.group, 4) << what;
            EXPECT_EQ(record.axis, 3) << what;
            EXPECT_NEAR(record.friction, (1.0f - g * r) * 0.5f, 1e-6f) << what;
            EXPECT_NEAR(record.mass, c.type == 1 ? (1.0f - h * r) * 2.0f : 0.0f, 1e-6f) << what;
            EXPECT_NEAR(record.bounce, (1.0f - l * r) * 0.3f, 1e-6f) << what;
            EXPECT_EQ(record.damp, 0.1f) << what;
            EXPECT_EQ(record.damp_forces, 0.2f) << what;
            EXPECT_EQ(record.transient_a, 5.0f) << what;
            EXPECT_EQ(record.transient_b, 6.0f) << what;
        }
    }
}

// The cutoff on the distance from the birth position lies between 0.009 and 0.011, and a particle
// beyond it starts awake even with the option on.
TEST(SpawnRigidBody, SleepingUntilHitOnlyForParticlesThatHaveNotMoved) {
    struct Case {
        std::string name;
        std::uint8_t sleep;
        float moved;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"still", 1, 0.0f, true},      {"barely moved", 1, 0.009f, true}, {"moved 0.011", 1, 0.011f, false},
        {"moved far", 1, 3.0f, false}, {"sleep off", 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        generation_context context;
        context.physics.sleep_until_hit = c.sleep;
        particle_info p;
        p.birth_position = {0, 0, 0};
        p.position = {0, c.moved, 0};
        particles::particle_info_physics record;
        fill_rigid_body_record(context, p, record);
        EXPECT_EQ(record.sleep_until_hit, c.expected) << c.name;
    }
}

} // namespace
