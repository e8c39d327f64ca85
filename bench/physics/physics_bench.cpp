// One physics frame of the engine (world rebuilt, every body restored from the cached previous
// frame, one frame stepped, results collected) for 1,000 and 10,000 spheres or boxes resting on a
// static floor, at each simulation quality, against a bare Bullet world of the same bodies, states
// and steps built, stepped and read in the same iteration (the least work such a frame takes; the
// plain release of that world, which the engine does not need, is counted apart). The counters give
// the times per frame and the ratio engine / bare. The cache's file write and read of one frame are
// measured apart.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include <btBulletDynamicsCommon.h>

#include "nodes/records/SimPhysicsParamsData.h"
#include "simulation/SimInfo.h"
#include "simulation/physics/europa_engine.h"

namespace {

namespace fs = std::filesystem;
using clock_type = bench_support::thread_cpu_clock;

// A scratch cache folder for the process, removed at the end.
struct scratch_folder {
    fs::path path = fs::temp_directory_path() / ("quorvale_physics_bench_" + std::to_string(::getpid()));
    scratch_folder() { fs::create_directories(path); }
    ~scratch_folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

scratch_folder& scratch() {
    static scratch_folder folder;
    return folder;
}

struct frame_input {
    SimInfo info;
    SimPhysicsParamsData params;
    explicit frame_input(std::int32_t quality) {
        SimRenderData& r = info.render_data;
        r.frame_rate = 25.0f;
        r.simulation_mode = 2;
        r.physics_gravity = -9.8f;
        r.world_scale = 100.0f;
        r.simulation_quality = quality;
        r.margin_threshold = 40.0f;
        auto bundle = std::make_unique<SimBundle>();
        bundle->physics_params = &params;
        info.bundles.push_back(std::move(bundle));
    }
};

// The floor first, then `count` bodies of radius (half extent) 0.25 on a square grid just above it.
std::vector<particles::particle_info_physics> scene(int count, std::int32_t shape) {
    std::vector<particles::particle_info_physics> records;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const float spacing = 0.6f;
    particles::particle_info_physics floor;
    floor.shape = 1;
    floor.mass = 0.0f;
    floor.friction = 0.5f;
    floor.position = render::vec3{0.0f, -0.5f, 0.0f};
    floor.size = render::vec3{side * spacing, 0.5f, side * spacing};
    records.push_back(floor);
    for (int i = 0; i < count; ++i) {
        particles::particle_info_physics r;
        r.shape = shape;
        r.mass = 1.0f;
        r.friction = 0.5f;
        r.position =
            render::vec3{(i % side - side * 0.5f) * spacing, 0.3f, (i / side - side * 0.5f) * spacing};
        r.size = render::vec3{0.25f, 0.25f, 0.25f};
        records.push_back(r);
    }
    return records;
}

// The baseline: the same world, bodies, states and step with plain Bullet objects, released at the
// end.
void bare_frame(const std::vector<particles::particle_info_physics>& records,
                const std::vector<particles::sim_result>& previous, const particles::physics_quality& quality,
                float frame_rate, std::vector<btTransform>& out, clock_type::time_point& collected) {
    // Bullet's allocation goes through the process's hook (heap blocks outside an engine run).
    particles::install_physics_allocator();
    // The bodies outlive the world, whose destructor takes them out of the broadphase in one pass.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setLatencyMotionStateInterpolation(false);
    world.setGravity(btVector3(0.0f, -9.8f, 0.0f));
    world.getSolverInfo().m_numIterations *= quality.iteration_factor;
    shapes.reserve(records.size());
    motions.reserve(records.size());
    bodies.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const particles::particle_info_physics& r = records[i];
        const particles::sim_result& p = previous[i];
        const btVector3 size(r.size.x, r.size.y, r.size.z);
        if (r.shape == 0)
            shapes.push_back(std::make_unique<btSphereShape>(size.x()));
        else
            shapes.push_back(std::make_unique<btBoxShape>(size));
        btTransform t(btQuaternion(p.world_orientation[1], p.world_orientation[2], p.world_orientation[3],
                                   p.world_orientation[0]),
                      btVector3(p.world_position.x, p.world_position.y, p.world_position.z));
        motions.push_back(std::make_unique<btDefaultMotionState>(t));
        btVector3 inertia(0, 0, 0);
        if (r.mass != 0.0f)
            shapes.back()->calculateLocalInertia(r.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(r.mass, motions.back().get(), shapes.back().get(),
                                                      inertia);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody& body = *bodies.back();
        body.setFriction(r.friction);
        body.setRestitution(r.bounce);
        body.setDamping(r.damp, r.damp);
        body.setLinearVelocity(btVector3(p.linear_velocity.x, p.linear_velocity.y, p.linear_velocity.z));
        body.setAngularVelocity(btVector3(p.angular_velocity.x, p.angular_velocity.y, p.angular_velocity.z));
        world.addRigidBody(&body);
    }
    world.stepSimulation(1.0f / frame_rate, quality.substeps,
                         1.0f / (static_cast<float>(quality.substeps) * frame_rate));
    out.resize(bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i)
        motions[i]->getWorldTransform(out[i]);
    collected = clock_type::now();
}

// Arguments: body count, shape (0 spheres, 1 boxes), quality 1 to 4.
void BM_simulate_to_frame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::int32_t shape = static_cast<std::int32_t>(state.range(1));
    const std::int32_t quality = static_cast<std::int32_t>(state.range(2));
    frame_input in(quality);
    const std::string folder = (scratch().path / ("frames_" + std::to_string(count) + "_" +
                                                  std::to_string(shape) + "_" + std::to_string(quality)))
                                   .string();
    particles::europa_engine engine(in.info, folder);
    engine.records = scene(count, shape);
    engine.simulate_to_frame(0, true);
    const std::vector<particles::sim_result> previous = engine.results;
    std::vector<btTransform> bare;
    double engine_seconds = 0.0, bare_seconds = 0.0, release_seconds = 0.0;
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        engine.simulate_to_frame(1, false);
        const auto t1 = clock_type::now();
        clock_type::time_point collected;
        bare_frame(engine.records, previous, particles::quality_steps(quality),
                   in.info.render_data.frame_rate, bare, collected);
        const auto t2 = clock_type::now();
        benchmark::DoNotOptimize(engine.results.data());
        benchmark::DoNotOptimize(bare.data());
        const double e = std::chrono::duration<double>(t1 - t0).count();
        engine_seconds += e;
        bare_seconds += std::chrono::duration<double>(collected - t1).count();
        release_seconds += std::chrono::duration<double>(t2 - collected).count();
        state.SetIterationTime(e);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["engine_ms"] = engine_seconds / n * 1e3;
    state.counters["bare_ms"] = bare_seconds / n * 1e3;
    state.counters["bare_release_ms"] = release_seconds / n * 1e3;
    state.counters["ratio"] = bare_seconds > 0.0 ? engine_seconds / bare_seconds : 0.0;
    state.counters["bodies"] = static_cast<double>(engine.results.size());
}

void frame_args(benchmark::internal::Benchmark* b) {
    for (int count : {1000, 10000})
        for (int shape : {0, 1})
            for (int quality : {1, 2, 3, 4})
                b->Args({count, shape, quality});
}
BENCHMARK(BM_simulate_to_frame)
    ->Apply(frame_args)
    ->ArgNames({"bodies", "shape", "quality"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// A computed frame's results: `count` bodies and the floor.
particles::cached_frame frame_of(int count, particles::europa_engine& engine) {
    engine.records = scene(count, 0);
    engine.simulate_to_frame(0, false);
    return particles::cached_frame{engine.settings_key(), 0, engine.results};
}

void BM_cache_write(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    frame_input in(2);
    particles::europa_engine engine(in.info, (scratch().path / ("write_" + std::to_string(count))).string());
    const particles::cached_frame frame = frame_of(count, engine);
    const std::string path = engine.cache_file_path(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.write_cache_file(frame, path));
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(16 + frame.results.size() * sizeof(particles::sim_result)));
}

void BM_cache_read(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    frame_input in(2);
    particles::europa_engine engine(in.info, (scratch().path / ("read_" + std::to_string(count))).string());
    const particles::cached_frame frame = frame_of(count, engine);
    const std::string path = engine.cache_file_path(0);
    engine.write_cache_file(frame, path);
    particles::cached_frame out;
    for (auto _ : state) {
        if (!engine.read_cache_file(path, out))
            state.SkipWithError("the frame was not read");
        benchmark::DoNotOptimize(out.results.data());
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) *
        static_cast<std::int64_t>(16 + frame.results.size() * sizeof(particles::sim_result)));
}

BENCHMARK(BM_cache_write)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_cache_read)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
