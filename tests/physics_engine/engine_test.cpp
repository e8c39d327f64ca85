// The rigid-body engine on Bullet: stepping by quality, shapes and meshes, static bodies, plane
// locks, complete runs, free fall against semi-implicit Euler and rest on a floor.

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "simulation/maths/tracked_alloc.h"
#include "tests/physics_engine/engine_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

using particles::europa_engine;
using particles::particle_info_physics;
using particles::sim_result;
using physics_test::frame_input;

TEST(PhysicsQuality, SubstepsAndIterationFactorsFollowTheQuality) {
    struct Case {
        std::int32_t quality, substeps, factor;
    };
    // Qualities outside 1 to 4, here 0, 5 and -1, fall back to the steps of quality 2.
    const Case cases[] = {{1, 1, 1}, {2, 4, 1}, {3, 8, 2}, {4, 16, 2}, {0, 4, 1}, {5, 4, 1}, {-1, 4, 1}};
    for (const Case& c : cases) {
        frame_input in;
        in.info.render_data.simulation_quality = c.quality;
        europa_engine engine(in.info, "");
        engine.configure();
        EXPECT_EQ(engine.substeps, c.substeps) << c.quality;
        EXPECT_EQ(engine.iteration_factor, c.factor) << c.quality;
        EXPECT_FLOAT_EQ(engine.time_step, 1.0f / 25.0f);
        EXPECT_FLOAT_EQ(engine.unit_scale, 0.01f);
        EXPECT_EQ(engine.gravity, (render::vec3{0.0f, -9.8f, 0.0f}));
    }
}

// One frame per quality: the world's internal tick runs `substeps` times.
TEST(PhysicsEngine, TheTickRunsSubstepsTimesPerFrame) {
    for (std::int32_t quality : {1, 2, 3, 4}) {
        frame_input in;
        in.info.render_data.simulation_quality = quality;
        europa_engine engine(in.info, "");
        engine.records.push_back(physics_test::sphere(0.0f, 2.0f, 0.0f));
        int ticks = 0;
        // The engine passes this pointer back untyped, so ticks has to stay alive while the engine
        // steps.
        engine.tick_user = &ticks;
        engine.tick_callback = [](void* user) { ++*static_cast<int*>(user); };
        engine.simulate_to_frame(0, false);
        EXPECT_EQ(ticks, particles::quality_steps(quality).substeps) << quality;
        ASSERT_EQ(engine.results.size(), 1u);
    }
}

// Builds a mesh in the reader's layout. face_starts holds running sums with a leading 0, so face i
// spans the triplets from face_starts[i] to face_starts[i + 1]: faces of 3 and 4 corners give 0,
// 3, 7. The other two indices of a triplet are set to -1, and one unnamed material covers the
// faces.
obj_reader::object mesh_of(std::vector<render::vec3> positions,
                           std::vector<std::vector<std::int32_t>> faces) {
    obj_reader::object o;
    o.positions = std::move(positions);
    o.face_starts.push_back(0);
    for (const auto& face : faces) {
        for (std::int32_t p : face)
            o.triplets.push_back({p, -1, -1});
        o.face_starts.push_back(static_cast<std::int32_t>(o.triplets.size()));
    }
    o.material_starts = {0, static_cast<std::int32_t>(faces.size())};
    o.materials = {""};
    return o;
}

// The corners of every triangle of the world's first triangle mesh.
std::vector<std::vector<render::vec3>> triangles_of(btTriangleMesh& mesh) {
    // Reads the vertices and indices back from Bullet's own buffers. The formats are checked first
    // because the copies below take 4-byte indices and three floats for granted; index and vertex
    // are then found by stride. The lock on the buffers is given back at the end.
    std::vector<std::vector<render::vec3>> out;
    const unsigned char* vertices = nullptr;
    const unsigned char* indices = nullptr;
    int vertex_count = 0, vertex_stride = 0, face_count = 0, index_stride = 0;
    PHY_ScalarType vertex_type, index_type;
    mesh.getLockedReadOnlyVertexIndexBase(&vertices, vertex_count, vertex_type, vertex_stride, &indices,
                                          index_stride, face_count, index_type, 0);
    EXPECT_EQ(vertex_type, PHY_FLOAT);
    EXPECT_EQ(vertex_stride, 3 * static_cast<int>(sizeof(float)));
    EXPECT_EQ(index_type, PHY_INTEGER);
    for (int f = 0; f < face_count; ++f) {
        std::vector<render::vec3> corners;
        for (int k = 0; k < 3; ++k) {
            std::uint32_t index = 0;
            std::memcpy(&index, indices + f * index_stride + k * 4, 4);
            float v[3];
            std::memcpy(v, vertices + index * vertex_stride, sizeof v);
            corners.push_back(render::vec3{v[0], v[1], v[2]});
        }
        out.push_back(corners);
    }
    mesh.unLockReadOnlyVertexBase(0);
    return out;
}

TEST(PhysicsEngine, FacesBecomeTrianglesInReverseCornerOrder) {
    const render::vec3 p[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}};
    struct Case {
        const char* name;
        std::vector<std::vector<std::int32_t>> faces;
        std::vector<std::vector<render::vec3>> triangles;
    };
    // The quad 0 1 2 3 becomes 2 1 0 and 0 3 2: two triangles along the diagonal 0 2, both with
    // the winding turned round. Corners past the fourth are left out, and a face of two corners
    // makes no triangle.
    const Case cases[] = {
        {"triangle", {{0, 1, 2}}, {{p[2], p[1], p[0]}}},
        {"quad", {{0, 1, 2, 3}}, {{p[2], p[1], p[0]}, {p[0], p[3], p[2]}}},
        {"five corners: the first four", {{0, 1, 2, 3, 4}}, {{p[2], p[1], p[0]}, {p[0], p[3], p[2]}}},
        {"two corners add nothing", {{0, 1}, {0, 1, 2}}, {{p[2], p[1], p[0]}}},
    };
    for (const Case& c : cases) {
        frame_input in;
        europa_engine engine(in.info, "");
        particle_info_physics record = physics_test::sphere(0, 0, 0);
        record.shape = 2;
        engine.register_mesh_shape(record, mesh_of({p[0], p[1], p[2], p[3], p[4]}, c.faces), false);
        ASSERT_EQ(record.mesh_object, 0) << c.name;
        // The world and the settings come before the body; add_body then builds the triangle mesh
        // from the registered object.
        engine.create_world();
        engine.configure();
        engine.add_body(record);
        ASSERT_EQ(engine.triangle_meshes.size(), 1u) << c.name;
        EXPECT_EQ(triangles_of(*engine.triangle_meshes[0]), c.triangles) << c.name;
        // GImpact lets a concave triangle mesh move, which Bullet's static triangle mesh shape
        // does not support.
        EXPECT_EQ(engine.bodies[0]->getCollisionShape()->getShapeType(), GIMPACT_SHAPE_PROXYTYPE) << c.name;
        // Ends the thread's block list as well, so bodies and meshes taken from the engine must
        // not be used past this point.
        engine.destroy_world();
        EXPECT_FALSE(particles::has_thread_block_list());
    }
}

TEST(PhysicsEngine, MeshRegistration) {
    // With a unit scale of 0.01 the corner at 100 is stored at 1 when scaling is asked for.
    const obj_reader::object triangle = mesh_of({{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, {{0, 1, 2}});
    obj_reader::object no_positions = triangle;
    no_positions.positions.clear();
    obj_reader::object not_finite = triangle;
    not_finite.positions[1].x = std::numeric_limits<float>::quiet_NaN();
    obj_reader::object no_faces = triangle;
    // A lone 0 means no faces, as a face needs both a start and an end.
    no_faces.face_starts = {0};
    struct Case {
        const char* name;
        std::int32_t shape;
        const obj_reader::object* mesh;
        bool scale;
        std::int32_t shape_after, mesh_object;
        render::vec3 size_after;
        float corner_x; // x of the stored mesh's second position
    };
    const render::vec3 size{2, 3, 4}, one{1, 1, 1};
    const Case cases[] = {
        {"mesh kept, scaled", 2, &triangle, true, 2, 0, one, 1.0f},
        {"mesh kept as it is", 2, &triangle, false, 2, 0, one, 100.0f},
        {"no positions: a box of the record's size", 2, &no_positions, true, 1, -1, size, 0},
        {"no mesh at all", 2, nullptr, true, 1, -1, size, 0},
        {"a position not finite", 2, &not_finite, true, 1, -1, size, 0},
        {"no face to collide with", 2, &no_faces, true, 1, -1, size, 0},
        {"a sphere has no mesh", 0, &triangle, true, 0, -1, size, 0},
        {"a box has no mesh", 1, &triangle, true, 1, -1, size, 0},
    };
    for (const Case& c : cases) {
        frame_input in;
        europa_engine engine(in.info, "");
        particle_info_physics record;
        record.shape = c.shape;
        record.size = size;
        record.mesh = c.mesh;
        engine.register_mesh_shape(record, c.scale);
        EXPECT_EQ(record.shape, c.shape_after) << c.name;
        EXPECT_EQ(record.mesh_object, c.mesh_object) << c.name;
        // A kept mesh carries its dimensions in its vertices, so the record's size turns into 1,
        // 1, 1 and does not scale it a second time. A record turned into a box needs its size and
        // keeps it.
        EXPECT_EQ(record.size, c.size_after) << c.name;
        // Cleared whether or not the mesh was kept, so the record holds no pointer to a mesh that
        // the caller may free.
        EXPECT_EQ(record.mesh, nullptr) << c.name;
        if (c.mesh_object >= 0) {
            ASSERT_EQ(engine.mesh_objects.size(), 1u) << c.name;
            EXPECT_FLOAT_EQ(engine.mesh_objects[0].positions[1].x, c.corner_x) << c.name;
        } else {
            EXPECT_TRUE(engine.mesh_objects.empty()) << c.name;
        }
    }
    // A model mesh: registered unscaled and listed under its model id.
    frame_input in;
    europa_engine engine(in.info, "");
    engine.cache_model_mesh(obj_reader::object(triangle), 7);
    engine.cache_model_mesh(obj_reader::object(no_positions), 9);
    ASSERT_EQ(engine.model_cache_ids.size(), 2u);
    EXPECT_EQ(engine.model_cache_ids[0].model_id, 7);
    EXPECT_EQ(engine.model_cache_ids[0].mesh_index, 0);
    EXPECT_EQ(engine.model_cache_ids[1].model_id, 9);
    // A mesh that cannot be used still gets its entry, with -1, so the id is known and the index
    // says that there is nothing to collide with.
    EXPECT_EQ(engine.model_cache_ids[1].mesh_index, -1);
    EXPECT_FLOAT_EQ(engine.mesh_objects[0].positions[1].x, 100.0f);
}

TEST(PhysicsEngine, ABadMeshIndexIsAnOutOfRangeErrorAndFreesTheWorld) {
    frame_input in;
    europa_engine engine(in.info, "");
    particle_info_physics record = physics_test::sphere(0, 0, 0);
    record.shape = 2;
    // No mesh is registered, so 3 is out of range. The exception passes through run(), and the
    // block list must be gone even then.
    record.mesh_object = 3;
    engine.records.push_back(record);
    std::vector<sim_result> out;
    EXPECT_THROW(engine.run(1, out), std::out_of_range);
    EXPECT_FALSE(particles::has_thread_block_list());
    engine.records[0].mesh_object = -1;
    // With mesh_object at -1 the mesh is looked up by cache_id instead, and the model list is
    // empty.
    engine.records[0].cache_id = 0; // no model mesh listed
    EXPECT_THROW(engine.simulate_to_frame(0, false), std::out_of_range);
    EXPECT_FALSE(particles::has_thread_block_list());
    EXPECT_EQ(engine.world, nullptr);
}

// A model mesh is triangulated once per frame and shared by bodies scaled by their size.
TEST(PhysicsEngine, AModelMeshIsSharedByScaledBodies) {
    frame_input in;
    europa_engine engine(in.info, "");
    // A square in the plane y = 0, registered once under model id 0, the cache_id of both records.
    engine.cache_model_mesh(mesh_of({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {{0, 1, 2, 3}}), 0);
    for (float s : {1.0f, 2.0f}) {
        particle_info_physics record = physics_test::sphere(0, s, 0);
        record.shape = 2;
        record.cache_id = 0;
        record.size = render::vec3{s, s, s};
        record.mass = 0.0f;
        engine.records.push_back(record);
    }
    // Seen from inside the step: one triangle mesh, two shapes over it with their own scaling.
    struct seen_t {
        europa_engine* engine;
        std::size_t meshes = 0;
        btVector3 scaling{0, 0, 0};
    } seen{&engine};
    // The values are copied out during a tick, while the bodies and triangle meshes are in use;
    // seen has to outlive the step.
    engine.tick_user = &seen;
    engine.tick_callback = [](void* user) {
        auto* s = static_cast<seen_t*>(user);
        s->meshes = s->engine->triangle_meshes.size();
        s->scaling = s->engine->bodies[1]->getCollisionShape()->getLocalScaling();
    };
    engine.simulate_to_frame(0, false);
    ASSERT_EQ(engine.results.size(), 2u);
    EXPECT_EQ(seen.meshes, 1u);
    EXPECT_EQ(seen.scaling, btVector3(2, 2, 2));
    EXPECT_EQ(engine.model_cache_ids[0].triangle_mesh_index, 0);
    EXPECT_EQ(engine.records[0].body_index, 0);
    EXPECT_EQ(engine.records[1].body_index, 1);
}

TEST(PhysicsEngine, AMasslessBodyIsStatic) {
    frame_input in;
    europa_engine engine(in.info, "");
    particle_info_physics record = physics_test::box(1.0f, 2.0f, 3.0f, render::vec3{1, 1, 1}, 0.0f);
    record.force = render::vec3{100, 100, 100};
    engine.create_world();
    engine.configure();
    engine.add_body(record);
    const btRigidBody* body = engine.bodies[0];
    EXPECT_TRUE(body->isStaticObject());
    EXPECT_EQ(body->getInvMass(), 0.0f);
    EXPECT_EQ(body->getLocalInertia(), btVector3(0, 0, 0));
    engine.destroy_world();

    engine.records.push_back(record);
    std::vector<sim_result> out;
    engine.run(10, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].world_position.y, 2.0f);
    EXPECT_FLOAT_EQ(out[0].position.y, 200.0f); // divided by the unit scale
    EXPECT_EQ(out[0].linear_velocity, (render::vec3{0, 0, 0}));
}

// Plane locks: the creation force and torque along every axis act only where the lock lets them.
TEST(PhysicsEngine, AxisLocksKeepTheBodyInItsPlane) {
    struct Case {
        std::int32_t axis;
        render::vec3 moves; // 1 where the body may move
        render::vec3 turns; // 1 where it may turn
    };
    // Axis 2 leaves the x-y plane free and turning about z, 3 the y-z plane and x, 4 the x-z plane
    // and y; 0 locks nothing.
    const Case cases[] = {
        {2, {1, 1, 0}, {0, 0, 1}},
        {3, {0, 1, 1}, {1, 0, 0}},
        {4, {1, 0, 1}, {0, 1, 0}},
        {0, {1, 1, 1}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        frame_input in;
        // Without gravity any movement comes from the force and torque, which push along the three
        // axes alike.
        in.info.render_data.physics_gravity = 0.0f;
        in.info.render_data.frame_rate = 60.0f;
        europa_engine engine(in.info, "");
        particle_info_physics record = physics_test::box(0, 0, 0, render::vec3{0.5f, 0.5f, 0.5f});
        record.axis = c.axis;
        record.force = render::vec3{60, 60, 60};
        record.torque = render::vec3{1, 1, 1};
        engine.records.push_back(record);
        std::vector<sim_result> out;
        engine.run(1, out);
        ASSERT_EQ(out.size(), 1u);
        const sim_result& r = out[0];
        const float moved[] = {r.world_position.x, r.world_position.y, r.world_position.z};
        const float turned[] = {r.angular_velocity.x, r.angular_velocity.y, r.angular_velocity.z};
        const float may_move[] = {c.moves.x, c.moves.y, c.moves.z};
        const float may_turn[] = {c.turns.x, c.turns.y, c.turns.z};
        for (int k = 0; k < 3; ++k) {
            // A locked axis is compared with exactly 0: Bullet's linear and angular factors
            // multiply the push there by 0, so no rounding rest is left.
            if (may_move[k] != 0.0f)
                EXPECT_GT(moved[k], 0.0f) << c.axis << " axis " << k;
            else
                EXPECT_EQ(moved[k], 0.0f) << c.axis << " axis " << k;
            if (may_turn[k] != 0.0f)
                EXPECT_GT(turned[k], 0.0f) << c.axis << " axis " << k;
            else
                EXPECT_EQ(turned[k], 0.0f) << c.axis << " axis " << k;
        }
    }
}

// Semi-implicit Euler from rest: v(k) = g h k, y(k) = y0 + g h^2 k (k + 1) / 2.
double euler_height(double y0, double g, double h, int steps) {
    // Velocity is updated before position, so step j moves the body by g h^2 j, and the sum over
    // the steps gives k (k + 1) / 2. Two steps fall 3 g h^2, where exact free fall gives 2 g h^2.
    return y0 + g * h * h * steps * (steps + 1) / 2.0;
}

TEST(PhysicsEngine, ARunStepsItsFramesAndCollectsAfterTheLast) {
    frame_input in;
    in.info.render_data.frame_rate = 60.0f; // one internal step of 1/60 s per frame
    europa_engine engine(in.info, "");
    engine.records.push_back(physics_test::sphere(0.0f, 2.0f, 0.0f));
    // Three stale entries, to show that a run of no frames empties the output.
    std::vector<sim_result> out(3);
    engine.run(0, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(engine.results.empty());

    engine.run(3, out);
    ASSERT_EQ(out.size(), 1u);
    // Six times 9.8 / 3600 is 0.01633, so the height is about 1.98367; the velocity after 3 / 60 s
    // is -0.49.
    EXPECT_NEAR(out[0].world_position.y, euler_height(2.0, -9.8, 1.0 / 60.0, 3), 1e-5);
    EXPECT_NEAR(out[0].linear_velocity.y, -9.8 * 3 / 60.0, 1e-5);
    EXPECT_NEAR(out[0].position.y * engine.unit_scale, out[0].world_position.y, 1e-5);
    // Reserved bytes are zero, the key is the settings'.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&out[0]);
    for (std::size_t offset : {20, 21, 22, 23, 25, 26, 27, 108, 109, 110, 111})
        EXPECT_EQ(bytes[offset], 0) << offset;
    EXPECT_EQ(out[0].settings_key, particles::physics_settings_key(in.info));
    // The engine's own list as the output.
    engine.run(1, engine.results);
    // Output and engine list are the same object here; one result shows that filling it neither
    // loses nor doubles entries.
    EXPECT_EQ(engine.results.size(), 1u);
}

// Gives each test a scratch folder for its frame files, through which one frame hands its bodies
// to the next.
class PhysicsFrames : public test_support::ScratchDirTest {};

// A sphere falling frame after frame, each frame continued from the cached one before it, matches
// N x substeps steps of semi-implicit Euler; its motion state is the stepped frame's.
TEST_F(PhysicsFrames, FreeFallMatchesSemiImplicitEuler) {
    for (std::int32_t quality : {1, 2, 3}) {
        frame_input in;
        in.info.render_data.simulation_quality = quality;
        const std::string folder = (dir_ / ("q" + std::to_string(quality))).string();
        europa_engine engine(in.info, folder);
        ASSERT_EQ(engine.cache_folder, folder);
        const int frames = 10;
        for (int f = 0; f < frames; ++f) {
            // Drops the records of the frame before. The new record names the starting height of 2
            // again, but from frame 1 on the body continues from the cached result.
            engine.reset();
            engine.records.push_back(physics_test::sphere(0.0f, 2.0f, 0.0f));
            // Caching must be on: frame f starts from what was stored for frame f - 1.
            engine.simulate_to_frame(f, true);
            ASSERT_FALSE(engine.abort_flag);
        }
        ASSERT_EQ(engine.results.size(), 1u);
        const sim_result& r = engine.results[0];
        const int n = particles::quality_steps(quality).substeps;
        const double h = 1.0 / (25.0 * n);
        // At quality 2 a step is 0.01 s, so ten frames are 40 steps: 2 - 9.8 * 0.0001 * 820 =
        // 1.1964, with a velocity of -3.92.
        EXPECT_NEAR(r.world_position.y, euler_height(2.0, -9.8, h, frames * n), 1e-4) << quality;
        EXPECT_NEAR(r.linear_velocity.y, -9.8 * h * frames * n, 1e-4) << quality;
        // simulate_to_frame() leaves position in world units, while run() divides it by the unit
        // scale.
        EXPECT_NEAR(r.position.y, r.world_position.y, 1e-6) << quality;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(r.orientation[k], r.world_orientation[k], 1e-6) << quality;
        EXPECT_FLOAT_EQ(r.world_position.x, 0.0f);
    }
}

// A sphere and a box dropped onto a static floor, a box or a mesh, come to rest on it.
TEST_F(PhysicsFrames, BodiesComeToRestOnAFloor) {
    for (bool mesh_floor : {false, true}) {
        frame_input in;
        europa_engine engine(in.info, (dir_ / (mesh_floor ? "mesh" : "box")).string());
        // 40 frames at 25 per second are 1.6 s. The fall from 1 to 0.25 takes about 0.4 s, which
        // leaves the rest for settling.
        for (int f = 0; f < 40; ++f) {
            engine.reset();
            particle_info_physics floor = physics_test::floor_box();
            if (mesh_floor) {
                floor.shape = 2;
                // The mesh's surface lies at its own origin, so the record goes to 0 and not to
                // the box's -0.5.
                floor.position = render::vec3{0, 0, 0};
                // Registered again for each frame because reset() drops the meshes, which is why
                // the index is 0 each time.
                engine.register_mesh_shape(
                    floor, mesh_of({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {{0, 1, 2, 3}}), false);
                ASSERT_EQ(floor.mesh_object, 0);
            }
            engine.records.push_back(floor);
            engine.records.push_back(physics_test::sphere(0.0f, 1.0f, 0.0f, 0.25f));
            engine.records.push_back(physics_test::box(2.0f, 1.0f, 0.0f, render::vec3{0.25f, 0.25f, 0.25f}));
            engine.simulate_to_frame(f, true);
        }
        ASSERT_EQ(engine.results.size(), 3u);
        EXPECT_FLOAT_EQ(engine.results[0].world_position.y, mesh_floor ? 0.0f : -0.5f);
        for (std::size_t i : {1u, 2u}) {
            // Both bodies reach 0.25 from centre to underside. On the mesh the accepted range is
            // 0.24 to 0.30, which takes in 0.25 + 0.04 = 0.29.
            const sim_result& r = engine.results[i];
            // The mesh's collision margin (0.04) may keep a body that far above its surface.
            EXPECT_NEAR(r.world_position.y, mesh_floor ? 0.27f : 0.25f, mesh_floor ? 0.03f : 0.02f)
                << mesh_floor << " " << i;
            EXPECT_LT(std::fabs(r.linear_velocity.y), 0.05f) << mesh_floor << " " << i;
        }
    }
}

// A kinematic body restored from the previous frame moves by its record's change of position.
TEST_F(PhysicsFrames, AKinematicBodyFollowsItsRecord) {
    frame_input in;
    in.info.render_data.physics_gravity = 0.0f;
    europa_engine engine(in.info, dir_.string());
    particle_info_physics record = physics_test::box(0, 0, 0, render::vec3{1, 1, 1});
    record.type = 1;
    engine.records.push_back(record);
    engine.simulate_to_frame(0, true);
    engine.reset();
    // The record goes from x = 0 to 0.5, so the restored body at 0 is moved by 0.5.
    record.position = render::vec3{0.5f, 0.0f, 0.0f};
    engine.records.push_back(record);
    engine.simulate_to_frame(1, true);
    ASSERT_EQ(engine.results.size(), 1u);
    EXPECT_FLOAT_EQ(engine.results[0].position.x, 0.5f);
}

// Two renders on two threads: each keeps its own world and block list.
TEST_F(PhysicsFrames, TwoEnginesOnTwoThreadsAgreeWithOne) {
    // The input and the engine are local to the call, so two threads running it share neither of
    // them.
    const auto fall = [&](const std::string& folder) {
        frame_input in;
        europa_engine engine(in.info, folder);
        for (int f = 0; f < 5; ++f) {
            engine.reset();
            engine.records.push_back(physics_test::floor_box());
            // Sphere centres lie 0.6 apart in x with a diameter of 0.5, so the spheres fall side
            // by side without touching.
            for (int i = 0; i < 4; ++i)
                engine.records.push_back(physics_test::sphere(0.6f * i, 1.0f + 0.3f * i, 0.0f, 0.25f));
            engine.simulate_to_frame(f, true);
        }
        return engine.results;
    };
    const std::vector<sim_result> alone = fall((dir_ / "alone").string());
    std::vector<sim_result> a, b;
    // Separate folders: in a shared one, a thread could continue from a frame file written by the
    // other.
    std::thread first([&] { a = fall((dir_ / "a").string()); });
    std::thread second([&] { b = fall((dir_ / "b").string()); });
    first.join();
    second.join();
    ASSERT_EQ(alone.size(), 5u);
    ASSERT_EQ(a.size(), alone.size());
    ASSERT_EQ(b.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
        // Compared byte for byte, which works because reserved bytes are zeroed and the same steps
        // in the same order give the same floats.
        EXPECT_EQ(std::memcmp(&a[i], &alone[i], sizeof(sim_result)), 0) << i;
        EXPECT_EQ(std::memcmp(&b[i], &alone[i], sizeof(sim_result)), 0) << i;
    }
}

// Outside an engine run Bullet's allocation falls back to the heap and frees at once.
TEST(PhysicsAllocator, OutsideARunBlocksComeFromTheHeap) {
    particles::install_physics_allocator();
    particles::install_physics_allocator();
    ASSERT_FALSE(particles::has_thread_block_list());
    void* block = btAlignedAlloc(100, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u);
    btAlignedFree(block);
    // Bullet's classes bring their own new and delete, which go through the same allocator, so
    // this pair takes the fallback too.
    btSphereShape* shape = new btSphereShape(1.0f);
    delete shape;
}

} // namespace
