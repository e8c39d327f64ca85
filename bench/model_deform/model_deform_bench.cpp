// deform_all of the noise, twist and map deformers over a 100,000-point surface, each beside a plain
// loop doing the same per-point work inline (the three noise calls; the turn about the local axis;
// the texel fetch), and a model bundle's list of five deform nodes beside the same five deformers run
// alone. Every iteration starts from a fresh copy of the points in both.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_render/types/rotation.h"
#include "Quorvale_render/types/texel_reader.h"
#include "models/prepare/model_deformers.h"
#include "models/prepare/surface_deformers.h"
#include "models/prepare/surface_maps.h"
#include "models/prepare/surface_noise.h"
#include "simulation/SimInfo.h"
#include "simulation/models/model_deformers.h"
#include "simulation/noise/quorvale_noise.h"
#include "tests/support/sim_params.h"

namespace {

// Each deform_node holds a node record together with the parameters and pixels it refers to, and
// run_deformer picks the manipulator from the record's type and runs it on a surface in place. The
// surfaces come from fresh_surface, which loads them from one cached grid, so no deformation
// carries over between iterations. Loading is inside the timed region on both sides of a pair,
// which adds a similar cost to each and draws their ratio towards 1. The plain loops repeat
// deform_node's settings as literal numbers, so a change to one needs the same change in the
// other.
constexpr int kSide = 316; // 99,856 points
constexpr int kFrameWidth = 256, kFrameHeight = 128;

using bench_support::lcg;

// A wavy grid of quads, 300 units across.
obj_reader::object make_grid() {
    obj_reader::object o;
    lcg rng;
    // Points are stored row by row, with x and y from -158 to 157, so point (i, j) has index j *
    // kSide + i. The face loop below depends on that order.
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            o.positions.push_back(
                {float(i) - kSide / 2.0f, float(j) - kSide / 2.0f, rng.next() * 20.0f - 10.0f});
    // The list begins with 0 and gains one end offset per quad, so face f owns the triplets from
    // face_starts[f] up to face_starts[f + 1].
    o.face_starts = {0};
    // The last row and column start no quad because they have no further neighbour, which leaves
    // 315 * 315 = 99,225 faces.
    for (int j = 0; j + 1 < kSide; ++j)
        for (int i = 0; i + 1 < kSide; ++i) {
            const int a = j * kSide + i;
            // Corners go round the quad: the first one uses points 0, 1, 317 and 316. Swapping the
            // last two would make its edges cross.
            for (int c : {a, a + 1, a + kSide + 1, a + kSide})
                o.triplets.push_back({c, -1, -1});
            o.face_starts.push_back(static_cast<std::int32_t>(o.triplets.size()));
        }
    // One material range covers all faces. It must be set after the loop, because face_count() is
    // read here.
    o.material_starts = {0, o.face_count()};
    o.materials = {"grid"};
    return o;
}

// The grid is built on the first call and shared from then on. It is handed out as const, so code
// that deforms a mesh copies it first.
const obj_reader::object& grid() {
    static const obj_reader::object g = make_grid();
    return g;
}

particles::quorvale_surface fresh_surface() {
    particles::quorvale_surface s;
    s.load_points(grid());
    return s;
}

// A deform node record of the type over a pool: noise of three octaves displacing by 10, twist about
// Y by k = 0.005, a 200-unit map box on X, a sphere of 120, stretch 0.0001 and bend k = 0.002.
struct deform_node {
    // The record's parameters come from this pool, so the two must live together. Users also keep
    // the record's address, so a node must stay where it is while in use.
    test_support::SimParamPool pool;
    SimForceData record;
    std::vector<std::uint8_t> pixels;

    explicit deform_node(int type) {
        record.active = 1;
        record.subKind = 9;
        record.type = pool.Popup(type);
        record.affectArea = pool.Popup(1);
        record.positionXY = pool.Point(0, 0);
        record.positionZ = pool.Number(0);
        record.amount = pool.Number(100);
        // One field serves several deformers: 100 for stretch, 20 for bend, and 50 for the rest,
        // which is the twist setting behind the plain loop's k of 0.005.
        record.particleBendAmount = pool.Number(type == 5 ? 100 : type == 4 ? 20 : 50);
        // Matches the factor of 20 in BM_MapsPlainLoop.
        record.particlePositionAmount = pool.Number(20);
        // Type 3, the sphere, takes 120; the map box takes 200, which the plain loop writes as its
        // reciprocal, 0.005.
        record.size = pool.Number(type == 3 ? 120 : 200);
        record.sizeY = pool.Number(200);
        record.sizeZ = pool.Number(200);
        record.axisChoice = pool.Popup(2);
        record.feather = pool.Number(0);
        record.invert = pool.Checkbox(false);
        record.turbulenceType = pool.Popup(1);
        record.turbulenceAffect = pool.Popup(1);
        // BM_NoisePlainLoop repeats this group as plain factors: displacement 10, coordinate scale
        // 0.1, three octaves, then 0.5 and 0.15 for the amplitude of 50 and the frequency of 15.
        record.turbulencePosition = pool.Number(10);
        record.turbulenceFractalScale = pool.Number(100);
        record.turbulenceLevels = pool.Number(3);
        record.turbulenceAmplitude = pool.Number(50);
        record.turbulenceFrequency = pool.Number(15);
        record.copiesOrIterations = pool.Number(1);
        record.mapSizeType = pool.Popup(2);
        record.mapSourceLayer = pool.Layer(7);
        record.mapProjectionType = pool.Popup(1);
        record.mapProjectionApply = pool.Popup(1);
        record.mapSampleQuality = pool.Popup(1);
        lcg rng;
        pixels.resize(std::size_t(kFrameWidth) * kFrameHeight * 4);
        for (std::uint8_t& b : pixels)
            b = static_cast<std::uint8_t>(rng.next() * 255.0f);
    }

    // The frame the map deformer samples: held in memory, so the fetch (no host here) leaves it.
    PF_LayerDef view() {
        PF_LayerDef v{};
        v.data = pixels.data();
        v.width = kFrameWidth;
        v.height = kFrameHeight;
        v.rowbytes = kFrameWidth * 4;
        return v;
    }
    // Describes the same bytes as view(), in the form sample_map_nearest takes. Both point into
    // pixels and are valid only while the node lives.
    particles::bitmap_info frame() { return {kFrameWidth, kFrameHeight, pixels.data(), kFrameWidth * 4, 8}; }
};

// The depth has to agree with the one byte per channel in deform_node's pixels.
particles::map_render_settings eight_bits() {
    particles::map_render_settings s;
    s.bits = 8;
    return s;
}

void run_deformer(deform_node& node, particles::quorvale_surface& s) {
    // The type is read back from the record, so the node alone decides what runs. Each manipulator
    // is built for a single call, so its construction is part of the measured time. A type without
    // a case leaves the surface unchanged.
    switch (static_cast<int>(node.record.type->popup)) {
    case 1:
        particles::surface_turb_manipulator(&node.record, s, 0.0f).deform_all();
        break;
    case 3:
        particles::surface_sphere_manipulator(&node.record, s, 0.0f).deform_all();
        break;
    case 4:
        particles::surface_bend_manipulator(&node.record, s, 0.0f).deform_all();
        break;
    case 5:
        particles::surface_stretch_manipulator(&node.record, s, 0.0f).deform_all();
        break;
    case 6:
        particles::surface_twist_manipulator(&node.record, s, 0.0f).deform_all();
        break;
    case 7: {
        particles::surface_maps_manipulator maps(&node.record, eight_bits(), s, 0.0f);
        // The map is marked valid and given its view before deform_all, which then has a frame to
        // sample although no host exists.
        maps.map.valid = true;
        maps.map.views = {node.view()};
        maps.deform_all();
        break;
    }
    default:
        break;
    }
}

void BM_NoiseDeformAll(benchmark::State& state) {
    deform_node node(1);
    for (auto _ : state) {
        particles::quorvale_surface s = fresh_surface();
        run_deformer(node, s);
        benchmark::DoNotOptimize(s.points.data());
    }
}

void BM_NoisePlainLoop(benchmark::State& state) {
    for (auto _ : state) {
        particles::quorvale_surface s = fresh_surface();
        for (particles::surface_point& p : s.points) {
            const float x = p.position.x * 0.1f, y = p.position.y * 0.1f, z = p.position.z * 0.1f;
            const float n1 = particles::quorvale_noise_xyzt(3, 0.5f, 0.15f, x, y, z, 0.0f);
            const float n2 =
                particles::quorvale_noise_xyzt(3, 0.5f, 0.15f, x + 1.242f, y + 1.242f, z + 1.242f, 0.0f);
            const float n3 =
                particles::quorvale_noise_xyzt(3, 0.5f, 0.15f, x + 2.983f, y + 2.983f, z + 2.983f, 0.0f);
            // The new position is built in full from the old one before it is assigned, so no axis
            // uses another's moved value.
            p.position = {p.position.x + 10.0f * n1, p.position.y + 10.0f * n2, p.position.z + 10.0f * n3};
        }
        benchmark::DoNotOptimize(s.points.data());
    }
}

void BM_TwistDeformAll(benchmark::State& state) {
    deform_node node(6);
    for (auto _ : state) {
        particles::quorvale_surface s = fresh_surface();
        run_deformer(node, s);
        benchmark::DoNotOptimize(s.points.data());
    }
}

void BM_TwistPlainLoop(benchmark::State& state) {
    // With zero angles the local and world axes coincide, but each point is still taken into the
    // local frame and back, so the loop pays for both conversions.
    const render::matrix r = particles::euler_rotation({});
    const render::matrix inverse = render::inverse(r);
    const float k = 0.005f;
    for (auto _ : state) {
        particles::quorvale_surface s = fresh_surface();
        for (particles::surface_point& p : s.points) {
            const render::vec3 l = particles::rotate_vector(inverse, p.position);
            // The angle grows with height along the axis: a point at y = 100 turns by 0.5 radians,
            // and one at y = 0 stays put. The rotation below leaves l.y and the distance from the
            // axis unchanged.
            const float theta = k * l.y;
            const float c = std::cos(theta), sn = std::sin(theta);
            p.position = particles::rotate_vector(r, {l.x * c - l.z * sn, l.y, l.z * c + l.x * sn});
        }
        benchmark::DoNotOptimize(s.points.data());
    }
}

void BM_MapsDeformAll(benchmark::State& state) {
    deform_node node(7);
    for (auto _ : state) {
        particles::quorvale_surface s = fresh_surface();
        run_deformer(node, s);
        benchmark::DoNotOptimize(s.points.data());
    }
}

void BM_MapsPlainLoop(benchmark::State& state) {
    deform_node node(7);
    const particles::bitmap_info frame = node.frame();
    for (auto _ : state) {
        particles::quorvale_surface s = fresh_surface();
        for (particles::surface_point& p : s.points) {
            // The 200-unit box maps to 0 to 1: x = -100 gives 0, x = 0 gives 0.5 and x = 100 gives
            // 1. The grid reaches beyond the box, and the clamp makes those points read the edge
            // texels.
            const float u = std::fmin(std::fmax(p.position.x * 0.005f + 0.5f, 0.0f), 1.0f);
            const float v = std::fmin(std::fmax(p.position.y * 0.005f + 0.5f, 0.0f), 1.0f);
            const particles::map_texel c = particles::sample_map_nearest(frame, u, v);
            // The mean of the three colour channels, times 20, moves the point along x only.
            p.position.x += (c.red + c.green + c.blue) / 3.0f * 20.0f;
        }
        benchmark::DoNotOptimize(s.points.data());
    }
}

// Noise, twist, sphere, stretch and bend: through the bundle, and each alone on a surface.
std::vector<int> five_types() {
    // Type 7, the map deformer, is not in the list: run_deformer installs its frame by hand, and
    // the bundle run has no such step.
    return {1, 6, 3, 5, 4};
}

void BM_ApplyFiveDeformNodes(benchmark::State& state) {
    // Nodes are held by pointer because the bundle stores the addresses of their records; growing
    // a vector of plain nodes would move them and leave those addresses dangling.
    std::vector<std::unique_ptr<deform_node>> nodes;
    SimModelBundleData bundle;
    for (int type : five_types()) {
        nodes.push_back(std::make_unique<deform_node>(type));
        bundle.deform_nodes.push_back(&nodes.back()->record);
    }
    SimInfo info;
    info.render_data.out_bits = 8;
    for (auto _ : state) {
        // The deformers change the object they are given, so each iteration works on its own copy
        // of the shared grid.
        obj_reader::object o = grid();
        particles::apply_model_deformers(info, bundle, o, 0.0f);
        benchmark::DoNotOptimize(o.positions.data());
    }
}

void BM_FiveDeformersAlone(benchmark::State& state) {
    std::vector<std::unique_ptr<deform_node>> nodes;
    for (int type : five_types())
        nodes.push_back(std::make_unique<deform_node>(type));
    for (auto _ : state) {
        // The same fresh copy of the mesh the bundle's run starts from.
        obj_reader::object o = grid();
        // Nothing else reads this copy, so without this call the compiler could remove it and the
        // comparison would lose that cost.
        benchmark::DoNotOptimize(o.positions.data());
        for (auto& node : nodes) {
            // Every deformer gets a newly loaded surface, so this side pays for five loads per
            // iteration and no deformer sees another's result.
            particles::quorvale_surface s = fresh_surface();
            run_deformer(*node, s);
            benchmark::DoNotOptimize(s.points.data());
        }
    }
}

// Registration order sets the order of the results, with the plain or stand-alone run ahead of its
// counterpart.
BENCHMARK(BM_NoisePlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoiseDeformAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwistPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwistDeformAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapsPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapsDeformAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiveDeformersAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFiveDeformNodes)->Unit(benchmark::kMillisecond);

} // namespace
