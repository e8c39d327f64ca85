// The Replica node's manipulator: construction from a Replica record, the passes that append a
// particle's copies to its working list, the finishing steps of a group, and the order of the random
// draws. Pass cases give the manipulator hand-made per-copy transforms, so that they check the pass
// and not the shape builders; draws are counted through a separate copy of the particle's stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_render/types/rotation.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/manipulators/manipulator_kinds.h"
#include "simulation/manipulators/replicate_emitter.h"
#include "simulation/stepping/generate_particles.h"
#include "tests/emission/plain_bundle.h"
#include "tests/emission/reference_stream.h"
#include "tests/support/sim_params.h"

namespace {

using namespace particles;

// Drives the replicate_emitter_manipulator over small particle lists and checks what it appends,
// alters and draws. A replica_node owns a record with its parameters, curves and emitter context.
// A case edits that record, and Build then turns it into a manipulator through make_manipulators.
// Most cases next replace the built transforms with use_steps, pass a source_particle through run
// and examine the returned list, where entering particles keep their places at the front and new
// ones follow. The source starts on kSeed, so advanced(kSeed, n) tells how many draws a pass took
// from it. The last test leaves these helpers and goes through generate_particles with a complete
// bundle.
constexpr std::uint32_t kSeed = 48271;

using Member = ExternalParam* SimForceData::*;

// With a single sample the curve has one value to give, so a case can state its expected result
// without knowing at which phase the pass reads the curve.
cached_curve constant_curve(float v) {
    cached_curve c;
    c.samples = {v};
    return c;
}

// A Replica record whose seven curves are constants (1 unless a case changes them). A parameter not
// set reads 0; the constructor sets the neutral values: one copy step of 100 % density, scale 100 %,
// offset growth and opacity 100 %, "Original Opacity" 100, "Average distances" on.
struct replica_node {
    explicit replica_node(int type) {
        // The last test clears this flag and expects a run without copies, so it has to be 1 for
        // any case that wants a manipulator from Build.
        record.active = 1;
        record.subKind = kSubKindReplicator;
        // Record and node share this one curve object, so a case that edits node.curves after
        // construction still changes what the record refers to.
        record.cachedParams = curves;
        Popup(&SimForceData::noiseOrReplicaType, type);
        // The source counts as a member of the group: 4 replicates at density 100 make a group of
        // 5, which is why many cases below expect five particles in the list.
        Set(&SimForceData::copiesOrIterations, 4);
        Set(&SimForceData::replicaDensity, 100);
        for (Member m :
             {&SimForceData::replicaScaleX, &SimForceData::replicaScaleY, &SimForceData::replicaScaleZ})
            Set(m, 100);
        Set(&SimForceData::offsetPosition, 100);
        Set(&SimForceData::offsetAngle, 100);
        Set(&SimForceData::offsetOpacity, 100);
        Set(&SimForceData::sourceOpacity, 100);
        Set(&SimForceData::sphereSegmentsX, 12);
        Set(&SimForceData::sphereSegmentsY, 12);
        // With this switch off the finishing step spaces the copies evenly again and moves them
        // off the positions that the pass gave them. It stays on here so that the pass cases can
        // check plain positions; the finishing tests turn it off themselves.
        Check(&SimForceData::extraFlip, true);
        curves->path_size = constant_curve(1.0f);
        curves->path_opacity = constant_curve(1.0f);
        curves->path_color.samples = {GR_ARGB{1.0f, 1.0f, 1.0f, 1.0f}};
        curves->color_mix_path_life = constant_curve(1.0f);
        curves->emitter_size_over_path = constant_curve(1.0f);
        curves->trim_replicates_over_life = constant_curve(1.0f);
        curves->replicates_over_life = constant_curve(1.0f);
        context.up = {0.0f, -1.0f, 0.0f};
    }

    // Points the record's member at a new parameter from the pool, so a later call for the same
    // member replaces the constructor's value. The record holds only a pointer, so the node with
    // its pool has to outlive whatever reads the record.
    void Set(Member member, float value) { record.*member = pool.Number(value); }
    void Popup(Member member, int value) { record.*member = pool.Popup(value); }
    void Check(Member member, bool value) { record.*member = pool.Checkbox(value); }
    void Offset(float x, float y, float z) {
        Set(&SimForceData::replicaOffsetX, x);
        Set(&SimForceData::replicaOffsetY, y);
        Set(&SimForceData::replicaOffsetZ, z);
    }

    // A composition light standing at (x, y, z), with its transform on the emitter record.
    void AddLight(const char* name, double intensity, float x, float y, float z) {
        // The light and its matrix are appended together, which gives both the same index in
        // render.lights and emitter.lightMatrices. One case clears only the matrices to see a path
        // mode without transforms.
        Quorvale_Light light;
        std::strncpy(light.name, name, sizeof light.name - 1);
        light.intensity = intensity;
        light.active = true;
        render.lights.push_back(light);
        // The coordinates are captured by value, because the callback belongs to the pool's
        // parameter and may be called after AddLight has returned.
        emitter.lightMatrices.push_back(SimParamMatrix{pool.Timed(
            [x, y, z](ExternalParam& p, float) {
                std::memset(p.matrix, 0, sizeof p.matrix);
                // Elements 0, 5, 10 and 15 are the diagonal, and the translation goes into 12 to
                // 14, the first three entries of the last group of four.
                p.matrix[0] = p.matrix[5] = p.matrix[10] = p.matrix[15] = 1.0;
                p.matrix[12] = x;
                p.matrix[13] = y;
                p.matrix[14] = z;
            },
            kExternalMatrix)});
    }

    // Gives null unless the record yields exactly one manipulator and that one is a replica.
    // Parameters have to be set before this call. The manipulator is handed the addresses of the
    // node's generator, emitter and context, so the node must stay alive and in place while the
    // manipulator is used.
    std::shared_ptr<replicate_emitter_manipulator> Build(float time = 0.0f) {
        manipulator_list list;
        make_manipulators(list, {&record}, render, &generator, &emitter, &context, time);
        return list.size() == 1 ? std::dynamic_pointer_cast<replicate_emitter_manipulator>(list[0]) : nullptr;
    }

    test_support::SimParamPool pool;
    SimForceData record;
    SimRenderData render;
    SimEmitterData emitter;
    emitter_generator generator;
    generation_context context;
    // The default initializer runs before the constructor body, so the pointer is already set when
    // the body stores it in the record and fills the curves.
    std::shared_ptr<repeater_cached_params> curves = std::make_shared<repeater_cached_params>();
};

// A newborn disc half way through its life, still (previous position = position).
particle_info source_particle() {
    particle_info p;
    p.random_state = kSeed;
    // Three different coordinates make a mix-up of axes visible in the expected positions.
    p.position = {1.0f, 2.0f, 3.0f};
    // Copies are placed from previous_position, so it must equal position for the first copy to
    // lie one step from where the source is seen.
    p.previous_position = p.position;
    p.birth_position = p.position;
    p.size = 2.0f;
    p.colour = {0.8f, 0.5f, 0.5f, 0.5f};
    p.age = 0.5;
    p.life = 1.0;
    // Feeds the random texture offset: copy 2 moves on by 2 x 0.25 x 111 frames in the texture
    // cases.
    p.random_value = 0.25;
    return p;
}

// Every copy step the same translation, no rotation: the pass alone decides where copies go.
void use_steps(replicate_emitter_manipulator& m, const render::vec3& step, std::size_t n) {
    // Replaces whatever Build computed. Both lists get the same length, since entry k of each
    // belongs to copy k + 1, and n limits the copies: a general pass stops at the last transform,
    // while a path pass makes none when there are too few.
    m.transforms.assign(n, translation(step));
    m.copy_angles.assign(n, render::vec3{});
}

// The list is taken by value, so the caller's particles stay as they entered and can be compared
// with the result, in which apply_all has appended the new ones.
std::vector<particle_info> run(replicate_emitter_manipulator& m, std::vector<particle_info> list) {
    m.apply_all(list);
    return list;
}

// Gives the state after the stated number of draws; 0 draws give the seed back unchanged. Expected
// states are worked out this way so that the test does not lean on the stream it is checking.
std::uint32_t advanced(std::uint32_t seed, int draws) {
    reference_stream s{seed};
    for (int i = 0; i < draws; ++i)
        s.u();
    return static_cast<std::uint32_t>(s.state);
}

// One step of the multiplicative generator modulo 2^31 - 1. The product needs 64 bits, since a
// state near the modulus times 16807 is far beyond 32 bits. From kSeed, 48271 x 16807 = 811290697
// is below the modulus and is therefore the next state. A state of 0 would stay 0.
std::uint32_t next_of(std::uint32_t state) {
    return static_cast<std::uint32_t>(std::uint64_t{state} * 16807u % 2147483647u);
}

bool same_vec(const render::vec3& a, const render::vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The fields that the passes read or write.
bool same_particle(const particle_info& a, const particle_info& b) {
    // The comparison is exact, without a tolerance, because equal input has to give equal output
    // to the last bit. The orientation is compared byte by byte, so there 0 and -0 differ, while
    // they count as equal in the other fields. The birth position, normal, corners and random
    // value are not compared.
    return a.random_state == b.random_state && same_vec(a.position, b.position) &&
           same_vec(a.previous_position, b.previous_position) && a.size == b.size &&
           a.colour.alpha == b.colour.alpha && a.colour.red == b.colour.red &&
           a.colour.green == b.colour.green && a.colour.blue == b.colour.blue &&
           same_vec(a.rotation, b.rotation) &&
           std::memcmp(a.path_orientation, b.path_orientation, sizeof a.path_orientation) == 0 &&
           a.texture_frame == b.texture_frame && a.face == b.face && a.last_copy == b.last_copy &&
           a.shape_kind == b.shape_kind && a.age == b.age && a.life == b.life;
}

// ---------------------------------------------------------------------------------------------------
// Construction

TEST(ReplicaConstruction, GroupSizeDensityAndFlowParameters) {
    struct Case {
        const char* name;
        int type;
        float replicates, density;
        // The group size is (replicates + 1) x density / 100, kept as a fraction and with its
        // sign: 4 replicates at density 50 give 5 x 0.5 = 2.5, and at density -100 they give -5.
        float copies;
        bool flow_read;
    };
    const Case cases[] = {
        {"one replicate at density 100: the source and one copy", kReplicaOffset, 1, 100, 2.0f, true},
        {"density 50 halves the group", kReplicaLinear, 4, 50, 2.5f, false},
        {"density 0 leaves no copy", kReplicaScatter, 4, 0, 0.0f, false},
        {"a negative density leaves no copy", kReplicaCorners, 4, -100, -5.0f, false},
        {"flow reads its parameters", kReplicaFlow, 2, 100, 3.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replica_node node(c.type);
        node.Set(&SimForceData::copiesOrIterations, c.replicates);
        node.Set(&SimForceData::replicaDensity, c.density);
        // The curl values are set for every mode, so the zeros expected further down show that a
        // mode did not read them, not that they were missing.
        node.Set(&SimForceData::curlStep, 50);
        node.Set(&SimForceData::curlScale, 2);
        node.Set(&SimForceData::curlLevels, 3);
        node.Set(&SimForceData::curlOffsetX, 7);
        node.Popup(&SimForceData::curlAxis, 1);
        const auto m = node.Build();
        ASSERT_NE(m, nullptr);
        EXPECT_FLOAT_EQ(m->copies, c.copies);
        if (c.flow_read) {
            EXPECT_EQ(m->flow_axis, 1);
            EXPECT_FLOAT_EQ(m->flow_scale, 400.0f);
            EXPECT_FLOAT_EQ(m->flow_levels, 3.0f);
            EXPECT_FLOAT_EQ(m->flow_offset.x, 7.0f);
            // A "curlStep" of 50 is a step of 0.05 at density 100, and a higher density divides it
            // like the other steps.
            EXPECT_FLOAT_EQ(m->flow_step, 0.05f / (c.density / 100.0f));
        } else {
            EXPECT_EQ(m->flow_axis, 0);
            EXPECT_EQ(m->flow_scale, 0.0f);
            EXPECT_EQ(m->flow_levels, 0.0f);
            EXPECT_EQ(m->flow_offset.x, 0.0f);
            EXPECT_EQ(m->flow_step, 0.0f);
        }
    }
}

// Density packs the copies closer: offsets and angles shrink with it, the path steps too.
TEST(ReplicaConstruction, DensityScalesTheSteps) {
    replica_node node(kReplicaOffset);
    node.Set(&SimForceData::replicaDensity, 200);
    node.Offset(10, 0, -4);
    node.Set(&SimForceData::replicaRotateZ, 90);
    node.Set(&SimForceData::pathOffset, 100);
    node.Set(&SimForceData::offsetPosition, 300);
    const auto m = node.Build();
    // Density 200 is a factor of 2: the offsets 10 and -4 become 5 and -2, the 90 degrees become
    // 45, and the path step falls from 1 to 0.5. The group grows by the same factor, from 5 to 10,
    // so the copies cover about the same distance.
    EXPECT_FLOAT_EQ(m->offset.x, 5.0f);
    EXPECT_FLOAT_EQ(m->offset.z, -2.0f);
    EXPECT_NEAR(m->angle.z, 3.14159265 / 4.0, 1e-6);
    EXPECT_FLOAT_EQ(m->path_time_step, 0.5f);
    EXPECT_FLOAT_EQ(m->offset_position, 2.0f);
    EXPECT_FLOAT_EQ(m->copies, 10.0f);
}

// Modes without copies still apply "Original Opacity" to every particle that passes, copies of an
// earlier replica included; Grid and Sphere with their "Full" switches make copies at any density.
TEST(ReplicaConstruction, ModesWithoutCopiesStillApplyTheOriginalOpacity) {
    struct Case {
        const char* name;
        int type;
        float density;
        // The number of new particles for each one that enters. With three entering, the full grid
        // ends with 3 + 3 x 3 = 12 particles and the full sphere with 3 + 3 x 11 = 36.
        std::size_t appended_per_particle;
    };
    const Case cases[] = {
        {"type 10 (object)", kReplicaObject, 100, 0},
        {"type 0", 0, 100, 0},
        {"type 11", 11, 100, 0},
        {"offset at density 0", kReplicaOffset, 0, 0},
        {"offset at density -50", kReplicaOffset, -50, 0},
        {"full grid of 3 x 1 x 1 at density 0", kReplicaGrid, 0, 3},
        {"full sphere of 2 x 4 segments at density 0 (12 points, the first skipped)", kReplicaSphere, 0, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replica_node node(c.type);
        node.Set(&SimForceData::replicaDensity, c.density);
        node.Set(&SimForceData::sourceOpacity, 50);
        node.Set(&SimForceData::gridX, 3);
        node.Set(&SimForceData::gridY, 1);
        node.Set(&SimForceData::gridZ, 1);
        node.Set(&SimForceData::gridSizeX, 30);
        // Both "Full" switches are set for every case, and the modes other than Grid and Sphere
        // are expected to append nothing all the same.
        node.Check(&SimForceData::gridFull, true);
        node.Set(&SimForceData::sphereSegmentsX, 2);
        node.Set(&SimForceData::sphereSegmentsY, 4);
        node.Check(&SimForceData::sphereFull, true);
        const auto m = node.Build();
        ASSERT_NE(m, nullptr);
        if (c.density <= 0 && c.type == kReplicaOffset)
            use_steps(*m, {1.0f, 0.0f, 0.0f}, 8); // steps there to use: the count alone stops the copies
        // Three particles enter, as the source and two copies of an earlier replica do.
        std::vector<particle_info> in(3, source_particle());
        // Three different opacities show that each particle is scaled from its own value: 0.8, 0.4
        // and 1 become 0.4, 0.2 and 0.5.
        in[1].colour.alpha = 0.4f;
        in[2].colour.alpha = 1.0f;
        const std::vector<particle_info> out = run(*m, in);
        ASSERT_EQ(out.size(), 3 + 3 * c.appended_per_particle);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(out[i].colour.alpha, in[i].colour.alpha * 0.5f) << "particle " << i;
    }
}

TEST(ReplicaConstruction, EmitterDisplay) {
    struct Case {
        const char* name;
        int type;
        bool display;
        std::size_t shown;
    };
    const Case cases[] = {
        {"display switch off", kReplicaSpline, false, 0},
        {"offset: axis markers", kReplicaOffset, true, 123},
        {"spline: axis markers and the path points", kReplicaSpline, true, 123 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replica_node node(c.type);
        node.record.showHelpers = c.display ? 1 : 0;
        node.record.replicaOriginXY = node.pool.Point(100.0f, 50.0f);
        const auto m = node.Build();
        // The points are put in by hand after Build, since this node has no light to trace a path
        // from. The case with the display off has them too and must still show nothing.
        m->path_points = {{10.0f, 10.0f, 0.0f}, {20.0f, 10.0f, 0.0f}, {20.0f, 30.0f, 5.0f}};
        std::vector<particle_info> display;
        m->apply_emitter_display(display, render::matrix::identity(), 1.0);
        ASSERT_EQ(display.size(), c.shown);
        if (c.type == kReplicaSpline && c.display) {
            // The spline is drawn through the origin.
            const particle_info& last = display.back();
            // The path is shifted so that its first point lies on the origin: x is 100 + (20 - 10)
            // = 110, y is 50 + (30 - 10) = 70, and z stays at 5.
            EXPECT_FLOAT_EQ(last.position.x, 110.0f);
            EXPECT_FLOAT_EQ(last.position.y, 70.0f);
            EXPECT_FLOAT_EQ(last.position.z, 5.0f);
            EXPECT_FLOAT_EQ(last.size, 2.5f);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Passes

struct pass_case {
    // The callbacks run in the order of the fields: set before Build, adjust once the hand-made
    // steps are in place, source on the particle before it enters, check on the finished list. The
    // first three may be null; check is called without a test and must be given.
    const char* name;
    int type;
    std::function<void(replica_node&)> set;                     // the record
    std::function<void(replicate_emitter_manipulator&)> adjust; // the built manipulator
    std::function<void(particle_info&)> source;                 // the entering particle
    std::function<void(const std::vector<particle_info>& out)> check;
};

// The group of one particle entering alone, with 4 steps of (10, 0, 0) unless a case says otherwise.
void run_pass_case(const pass_case& c) {
    SCOPED_TRACE(c.name);
    replica_node node(c.type);
    // Path modes need a light transform to do anything. The light is added before the case's own
    // set, so that a case can take the transform away again.
    if (c.type == kReplicaPath || c.type == kReplicaSpline)
        node.AddLight("Light", 1.0, 0.0f, 0.0f, 0.0f);
    if (c.set)
        c.set(node);
    const auto m = node.Build();
    // A fatal assertion returns from this function only, or from the check lambda it stands in, so
    // the caller's loop still goes on to its next case.
    ASSERT_NE(m, nullptr);
    // Twenty steps are more than the largest group here needs (15 copies), so the transforms end a
    // group only where a case shortens them. They go in before adjust, which may then replace
    // them.
    use_steps(*m, {10.0f, 0.0f, 0.0f}, 20);
    if (c.adjust)
        c.adjust(*m);
    particle_info p = source_particle();
    if (c.source)
        c.source(p);
    c.check(run(*m, {p}));
}

TEST(ReplicaPasses, GroupRules) {
    const pass_case cases[] = {
        {"a group of 1 makes no copies, marks its particle and applies the curves at phase 0", kReplicaOffset,
         [](replica_node& n) {
             // No replicates leave (0 + 1) x 1 = 1, a group that consists of its source alone.
             n.Set(&SimForceData::copiesOrIterations, 0);
             // Without this switch the curves would touch only copies, and this group has none.
             // With it the source goes from size 2 to 1 and from opacity 0.8 to 0.4.
             n.Check(&SimForceData::applyToSource, true);
             n.curves->path_size = constant_curve(0.5f);
             n.curves->path_opacity = constant_curve(0.5f);
         },
         nullptr, nullptr,
         [](const std::vector<particle_info>& out) {
             ASSERT_EQ(out.size(), 1u);
             EXPECT_EQ(out[0].last_copy, 1);
             EXPECT_FLOAT_EQ(out[0].size, 1.0f);
             EXPECT_FLOAT_EQ(out[0].colour.alpha, 0.4f);
         }},
        {"a group of 0 (no replicates over life) marks its particle too", kReplicaLinear,
         [](replica_node& n) { n.curves->replicates_over_life = constant_curve(0.0f); }, nullptr, nullptr,
         [](const std::vector<particle_info>& out) {
             ASSERT_EQ(out.size(), 1u);
             EXPECT_EQ(out[0].last_copy, 1);
         }},
        {"replicate last only leaves an unmarked particle untouched", kReplicaOffset,
         [](replica_node& n) { n.Check(&SimForceData::replicateLastOnly, true); }, nullptr, nullptr,
         [](const std::vector<particle_info>& out) {
             ASSERT_EQ(out.size(), 1u);
             // The comparison includes the random state, so the particle was passed over before a
             // single draw was made for it.
             EXPECT_TRUE(same_particle(out[0], source_particle()));
         }},
        {"replicate last only moves the mark from the source to its last copy", kReplicaOffset,
         [](replica_node& n) { n.Check(&SimForceData::replicateLastOnly, true); }, nullptr,
         [](particle_info& p) { p.last_copy = 1; },
         [](const std::vector<particle_info>& out) {
             // Exactly one member of the group carries the mark afterwards. A later replica with
             // the same switch therefore continues from the end of the chain and not from its
             // start.
             ASSERT_EQ(out.size(), 5u);
             EXPECT_EQ(out[0].last_copy, 0);
             for (std::size_t i = 1; i < 4; ++i)
                 EXPECT_EQ(out[i].last_copy, 0) << i;
             EXPECT_EQ(out[4].last_copy, 1);
         }},
        {"skip existing: a face makes no copies after its three draws (general pass)", kReplicaScatter,
         [](replica_node& n) { n.Check(&SimForceData::skipFaces, true); }, nullptr,
         [](particle_info& p) { p.face = 1; },
         [](const std::vector<particle_info>& out) {
             ASSERT_EQ(out.size(), 1u);
             // The face is turned away after the draws and not before them, so its stream ends
             // three states on, just where the stream of a replicated source ends.
             EXPECT_EQ(out[0].random_state, advanced(kSeed, 3));
             // Unlike the source of a group of 1, a skipped face does not become the last copy.
             EXPECT_EQ(out[0].last_copy, 0);
         }},
        {"skip existing: a face makes no copies after its three draws (path pass)", kReplicaPath,
         [](replica_node& n) { n.Check(&SimForceData::skipFaces, true); }, nullptr,
         [](particle_info& p) { p.face = 1; },
         [](const std::vector<particle_info>& out) {
             ASSERT_EQ(out.size(), 1u);
             EXPECT_EQ(out[0].random_state, advanced(kSeed, 3));
         }},
        {"chance 100 hides every copy whose draw is above 0", kReplicaOffset,
         [](replica_node& n) {
             n.Set(&SimForceData::copiesOrIterations, 15);
             // A copy is hidden when its draw is above 1 - chance / 100, which is 0 at a chance of
             // 100.
             n.Set(&SimForceData::extraChance, 100);
         },
         nullptr, nullptr,
         [](const std::vector<particle_info>& out) {
             // Hidden copies stay in the list at opacity 0, so the count is still the source plus
             // 15.
             ASSERT_EQ(out.size(), 16u);
             EXPECT_FLOAT_EQ(out[0].colour.alpha, 0.8f);
             for (std::size_t i = 1; i < out.size(); ++i)
                 EXPECT_EQ(out[i].colour.alpha, 0.0f) << i;
         }},
        {"trim 50 of a group of 11 hides copies 1 to 4", kReplicaLinear,
         [](replica_node& n) {
             n.Set(&SimForceData::copiesOrIterations, 10);
             n.Set(&SimForceData::extraCopiesTrim, 50);
         },
         nullptr, nullptr,
         [](const std::vector<particle_info>& out) {
             ASSERT_EQ(out.size(), 11u);
             // The comparison works in both directions: copies 1 to 4 must be hidden, and copies 5
             // to 10 must not be.
             for (std::size_t i = 1; i < out.size(); ++i)
                 EXPECT_EQ(out[i].colour.alpha == 0.0f, i < 5) << i;
         }},
        {"offset opacity 50: copy i at 0.5^i", kReplicaOffset,
         [](replica_node& n) { n.Set(&SimForceData::offsetOpacity, 50); }, nullptr, nullptr,
         [](const std::vector<particle_info>& out) {
             ASSERT_EQ(out.size(), 5u);
             // Each copy takes its opacity from the one before it, so the factor builds up: 0.4,
             // 0.2, 0.1 and 0.05 from a source at 0.8.
             for (std::size_t i = 1; i < out.size(); ++i)
                 EXPECT_FLOAT_EQ(out[i].colour.alpha, 0.8f * std::pow(0.5f, float(i))) << i;
         }},
        {"offset opacity 100 keeps the opacity exactly", kReplicaOffset, nullptr, nullptr,
         [](particle_info& p) { p.colour.alpha = 0.7f; },
         [](const std::vector<particle_info>& out) {
             ASSERT_EQ(out.size(), 5u);
             // Compared exactly, because at 100 % the value has to come through without picking up
             // a rounding error on the way along the chain.
             for (std::size_t i = 1; i < out.size(); ++i)
                 EXPECT_EQ(out[i].colour.alpha, 0.7f) << i;
         }},
        {"a group larger than its transforms ends at the last one", kReplicaOffset, nullptr,
         [](replicate_emitter_manipulator& m) {
             // Two transforms for a group of 5: the general pass makes the two copies it has steps
             // for and marks the second one as the last.
             use_steps(m, {1.0f, 0.0f, 0.0f}, 2);
         },
         nullptr,
         [](const std::vector<particle_info>& out) {
             ASSERT_EQ(out.size(), 3u);
             EXPECT_EQ(out[2].last_copy, 1);
         }},
        {"a path shorter than the group makes no copies", kReplicaPath, nullptr,
         [](replicate_emitter_manipulator& m) {
             // The group needs four steps, one per copy, and has three. The path pass then makes
             // nothing at all, where the general pass would make the copies it can.
             use_steps(m, {1.0f, 0.0f, 0.0f}, 3);
         },
         nullptr, [](const std::vector<particle_info>& out) { EXPECT_EQ(out.size(), 1u); }},
        {"a path as long as the group makes its copies", kReplicaPath, nullptr,
         [](replicate_emitter_manipulator& m) {
             use_steps(m, {1.0f, 0.0f, 0.0f}, 4);
         },
         nullptr, [](const std::vector<particle_info>& out) { EXPECT_EQ(out.size(), 5u); }},
        {"a path mode without light transforms does nothing (no draws)", kReplicaSpline,
         [](replica_node& n) { n.emitter.lightMatrices.clear(); }, nullptr, nullptr,
         [](const std::vector<particle_info>& out) {
             ASSERT_EQ(out.size(), 1u);
             // The pass gives up before its first draw here, in contrast to a skipped face, which
             // has already used up three.
             EXPECT_EQ(out[0].random_state, kSeed);
         }},
        {"the curves over the path: size, opacity and colour mixed towards the graph", kReplicaLinear,
         [](replica_node& n) {
             n.curves->path_size = constant_curve(0.5f);
             n.curves->path_opacity = constant_curve(0.25f);
             n.curves->color_mix_path_life = constant_curve(0.5f);
             n.curves->path_color.samples = {GR_ARGB{1.0f, 1.0f, 0.0f, 0.0f}};
         },
         nullptr, nullptr,
         [](const std::vector<particle_info>& out) {
             ASSERT_EQ(out.size(), 5u);
             EXPECT_FLOAT_EQ(out[0].size, 2.0f); // "Apply Original" off
             // Every copy is worked out from the source, so nothing builds up: size 2 x 0.5 = 1
             // and opacity 0.8 x 0.25 = 0.2. The colour is half source and half graph: red 0.5 x
             // 0.5 + 0.5 x 1 = 0.75, green 0.5 x 0.5 + 0.5 x 0 = 0.25.
             for (std::size_t i = 1; i < out.size(); ++i) {
                 EXPECT_FLOAT_EQ(out[i].size, 1.0f);
                 EXPECT_FLOAT_EQ(out[i].colour.alpha, 0.2f);
                 EXPECT_FLOAT_EQ(out[i].colour.red, 0.75f);
                 EXPECT_FLOAT_EQ(out[i].colour.green, 0.25f);
             }
         }},
    };
    for (const pass_case& c : cases)
        run_pass_case(c);
}

// Offset and Flow chain each copy onto the one before it; Linear and Scatter place every copy from
// the source.
TEST(ReplicaPasses, ChainedAndPlacedModes) {
    struct Case {
        int type;
        bool chained;
    };
    for (const Case c : {Case{kReplicaOffset, true}, Case{kReplicaFlow, true}, Case{kReplicaLinear, false},
                         Case{kReplicaScatter, false}}) {
        SCOPED_TRACE(c.type);
        run_pass_case({"", c.type, nullptr, nullptr, nullptr, [&](const std::vector<particle_info>& out) {
                           ASSERT_EQ(out.size(), 5u);
                           for (std::size_t i = 1; i < out.size(); ++i) {
                               // All the steps are the same 10, so a chain reaches 11, 21, 31 and
                               // 41, while placed copies all land on 11.
                               const float x = 1.0f + 10.0f * (c.chained ? float(i) : 1.0f);
                               EXPECT_FLOAT_EQ(out[i].position.x, x) << i;
                               EXPECT_FLOAT_EQ(out[i].position.y, 2.0f) << i;
                               // A chained copy was made from the one before it.
                               EXPECT_FLOAT_EQ(out[i].previous_position.x,
                                               c.chained ? 1.0f + 10.0f * float(i - 1) : 1.0f)
                                   << i;
                           }
                       }});
    }
}

// Only quads turn per copy and step their texture frames; discs keep both.
TEST(ReplicaPasses, OnlyQuadsTurnAndStepTheirTexture) {
    struct Case {
        int shape;
        int texture; // "Offset Texture:"
        bool turned;
        // Copy 2 is used because it tells the multiplier apart from a single step: a sequence of 3
        // frames gives 5 + 2 x 3 = 11, and the random 60.5 is cut down to 60.
        std::int32_t frame2; // copy 2's texture frame
    };
    const Case cases[] = {
        {0, replicate_emitter_manipulator::kTextureSequence, false, 5},
        {1, replicate_emitter_manipulator::kTextureSequence, true, 5 + 2 * 3},
        {3, replicate_emitter_manipulator::kTextureNone, true, 5},
        // 5 + 2 x 0.25 x 111 = 60.5
        {2, replicate_emitter_manipulator::kTextureRandom, true, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        run_pass_case({"", kReplicaLinear,
                       [&](replica_node& n) {
                           n.Popup(&SimForceData::offsetTextureType, c.texture);
                           n.Set(&SimForceData::offsetTextureFrames, 3);
                       },
                       [](replicate_emitter_manipulator& m) {
                           for (std::size_t k = 0; k < m.copy_angles.size(); ++k)
                               m.copy_angles[k] = {0.0f, 0.0f, 0.5f * float(k + 1)};
                       },
                       [&](particle_info& p) {
                           p.shape_kind = c.shape;
                           p.texture_frame = 5;
                           p.rotation = {0.0f, 0.0f, 0.25f};
                       },
                       [&](const std::vector<particle_info>& out) {
                           ASSERT_EQ(out.size(), 5u);
                           const particle_info& copy = out[2];
                           EXPECT_FLOAT_EQ(copy.rotation.z, c.turned ? 1.25f : 0.25f);
                           // The orientation is a quaternion with its scalar part first, which
                           // holds half the angle: a turn of 1 radian about z gives cos 0.5 at
                           // index 0 and sin 0.5 at index 3. A disc keeps the identity, 1 and 0.
                           EXPECT_NEAR(copy.path_orientation[0], c.turned ? std::cos(0.5) : 1.0, 1e-6);
                           EXPECT_NEAR(copy.path_orientation[3], c.turned ? std::sin(0.5) : 0.0, 1e-6);
                           EXPECT_EQ(copy.texture_frame, c.frame2);
                       }});
    }
}

// The grid places its first copy at point 0, the sphere starts at point 1; both copy the source
// whole and draw nothing.
TEST(ReplicaPasses, GridAndSpherePlacements) {
    struct Case {
        int type;
        std::vector<render::vec3> expected;
    };
    const Case cases[] = {
        {kReplicaGrid, {{2.0f, 2.0f, 3.0f}, {1.0f, 3.0f, 3.0f}, {0.0f, 2.0f, 3.0f}}},
        // The source's offset from the origin (1, 2, 3) laid on each point's frame: for (0, 1, 0)
        // e1 = (-1, 0, 0), e2 = (0, 0, 1), -d = (0, 1, 0); for (-1, 0, 0) e1 = (0, -1, 0),
        // e2 = (0, 0, 1), -d = (-1, 0, 0).
        {kReplicaSphere, {{-1.0f, 4.0f, 2.0f}, {-4.0f, -1.0f, 2.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Two replicates make a group of 3. The grid fills points 0, 1 and 2 and so makes three
        // copies, while the sphere leaves out point 0 and makes two.
        run_pass_case({"", c.type, [](replica_node& n) { n.Set(&SimForceData::copiesOrIterations, 2); },
                       [](replicate_emitter_manipulator& m) {
                           // The points go in after Build, in place of those the shape builder
                           // made, so that the expected positions can be worked out by hand.
                           m.shape_points = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}};
                           m.sphere_size = {1.0f, 1.0f, 1.0f};
                           m.origin = {};
                       },
                       nullptr,
                       [&](const std::vector<particle_info>& out) {
                           ASSERT_EQ(out.size(), 1 + c.expected.size());
                           EXPECT_EQ(out[0].random_state, kSeed);
                           for (std::size_t k = 0; k < c.expected.size(); ++k) {
                               SCOPED_TRACE(k);
                               // A grid copy is the source plus the point: (1, 2, 3) + (1, 0, 0) =
                               // (2, 2, 3). A sphere copy is the point plus 1 x e1 + 2 x e2 + 3 x
                               // -d: for (0, 1, 0) that is (-1, 0, 0) + (0, 0, 2) + (0, 3, 0) +
                               // (0, 1, 0) = (-1, 4, 2).
                               EXPECT_NEAR(out[k + 1].position.x, c.expected[k].x, 1e-5);
                               EXPECT_NEAR(out[k + 1].position.y, c.expected[k].y, 1e-5);
                               EXPECT_NEAR(out[k + 1].position.z, c.expected[k].z, 1e-5);
                               EXPECT_EQ(out[k + 1].random_state, kSeed);
                               // These placements mark no last copy, whereas the stepping passes
                               // mark the end of their group.
                               EXPECT_EQ(out[k + 1].last_copy, 0);
                           }
                       }});
    }
}

// "Anchor Use:" moves the pivot of the copies' turn for the general pass, and the pivot stays for the
// particles after: a copy turned 90 degrees about z lands on its source only when the pivot is there.
TEST(ReplicaPasses, AnchorMovesThePivot) {
    struct Case {
        const char* name;
        int anchor;
        // The turn takes an offset (x, y) from the pivot to (-y, x). About the origin (1, 2)
        // becomes (-2, 1). About the emitter at (1, 0) the offset (0, 2) becomes (-2, 0), which
        // puts the copy at (-1, 0). Birth and position give the same result because the source has
        // not moved since its birth.
        render::vec3 pivot;
        render::vec3 copy;
    };
    const Case cases[] = {
        {"origin", replicate_emitter_manipulator::kAnchorOrigin, {0.0f, 0.0f, 0.0f}, {-2.0f, 1.0f, 3.0f}},
        {"particle birth",
         replicate_emitter_manipulator::kAnchorBirth,
         {1.0f, 2.0f, 3.0f},
         {1.0f, 2.0f, 3.0f}},
        {"emitter", replicate_emitter_manipulator::kAnchorEmitter, {1.0f, 0.0f, 3.0f}, {-1.0f, 0.0f, 3.0f}},
        {"particle position",
         replicate_emitter_manipulator::kAnchorPosition,
         {1.0f, 2.0f, 3.0f},
         {1.0f, 2.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // use_steps is left out on purpose: the rotation and the pivot are part of the transforms
        // under test, so these have to come from the node's own parameters.
        replica_node node(kReplicaLinear);
        node.Set(&SimForceData::copiesOrIterations, 1);
        node.Set(&SimForceData::replicaRotateZ, 90);
        node.Popup(&SimForceData::extraOriginType, c.anchor);
        node.generator.origin_t1 = {1.0f, 0.0f, 3.0f};
        const auto m = node.Build();
        const std::vector<particle_info> out = run(*m, {source_particle()});
        ASSERT_EQ(out.size(), 2u);
        EXPECT_NEAR(out[1].position.x, c.copy.x, 1e-5);
        EXPECT_NEAR(out[1].position.y, c.copy.y, 1e-5);
        EXPECT_NEAR(out[1].position.z, c.copy.z, 1e-5);
        EXPECT_TRUE(same_vec(m->origin, c.pivot));
    }
}

// "Offset Using:" "Normal" steps along the particle's normal by "Offset X".
TEST(ReplicaPasses, OffsetAlongTheNormal) {
    replica_node node(kReplicaLinear);
    node.Offset(5, 7, 9);
    node.Popup(&SimForceData::affectOrOffsetUsing, replicate_emitter_manipulator::kOffsetNormal);
    const auto m = node.Build();
    particle_info p = source_particle();
    // The length of 2 must not count. The copies are expected 5 apart along z, not 10, so the
    // normal gives the direction only, and the offsets of 7 and 9 play no part.
    p.normal = {0.0f, 0.0f, 2.0f};
    const std::vector<particle_info> out = run(*m, {p});
    ASSERT_EQ(out.size(), 5u);
    for (std::size_t i = 1; i < out.size(); ++i) {
        EXPECT_NEAR(out[i].position.x, 1.0f, 1e-5) << i;
        EXPECT_NEAR(out[i].position.y, 2.0f, 1e-5) << i;
        EXPECT_NEAR(out[i].position.z, 3.0f + 5.0f * float(i), 1e-4) << i;
    }
    // The node's own offset is back for the next particle.
    EXPECT_FLOAT_EQ(m->offset.y, 7.0f);
}

// The copies join the working list: a second replica after the first replicates them again.
TEST(ReplicaPasses, ALaterReplicaReplicatesTheCopies) {
    replica_node first(kReplicaOffset);
    first.Set(&SimForceData::copiesOrIterations, 2);
    replica_node second(kReplicaOffset);
    second.Set(&SimForceData::copiesOrIterations, 1);
    second.Set(&SimForceData::sourceOpacity, 50);
    manipulator_list list;
    // Both manipulators use the first node's render data, generator, emitter and context; the
    // second node supplies only its record and the parameters behind it. The list follows the
    // order of the records, which is the order in which they are applied.
    make_manipulators(list, {&first.record, &second.record}, first.render, &first.generator, &first.emitter,
                      &first.context, 0.0f);
    ASSERT_EQ(list.size(), 2u);
    // The cast to a reference throws when the entry is of another kind, so a wrong manipulator
    // cannot be mistaken for a replica.
    use_steps(dynamic_cast<replicate_emitter_manipulator&>(*list[0]), {10.0f, 0.0f, 0.0f}, 4);
    use_steps(dynamic_cast<replicate_emitter_manipulator&>(*list[1]), {0.0f, 1.0f, 0.0f}, 4);
    std::vector<particle_info> working{source_particle()};
    for (const auto& m : list)
        m->apply_all(working);
    ASSERT_EQ(working.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(working[i].position.x, 1.0f + 10.0f * float(i)) << i;
        EXPECT_FLOAT_EQ(working[i].colour.alpha, 0.4f) << i; // halved by the second replica
        // Each of them got its copy, one step along y from where it was transformed from.
        const particle_info& copy = working[3 + i];
        // A chained copy keeps the place of the one before it as its previous position, and the
        // second replica steps from there. The particle at x = 21 therefore gets its copy at x =
        // 11, not at 21.
        EXPECT_FLOAT_EQ(copy.position.x, working[i].previous_position.x) << i;
        EXPECT_FLOAT_EQ(copy.position.y, working[i].previous_position.y + 1.0f) << i;
        // "Original Opacity" reaches only the particles that entered the second replica, so their
        // new copies still have the full 0.8.
        EXPECT_FLOAT_EQ(copy.colour.alpha, 0.8f) << i;
    }
}

// The replicas of a frame share one budget of particles. A chain of nodes that doubles the list at
// each, and one node whose "Density" multiplies a group, end with the budget's refusal as soon as
// they would pass it, naming the count and the node that would make it; nothing past the budget is
// made.
TEST(ReplicaPasses, ReplicasStopAtTheFramesBudget) {
    struct Case {
        const char* name;
        int nodes;
        float replicates, density;
        // The cap counts copies, not the source. Nine doubling nodes leave 512 particles, 511 of
        // them copies, and the node at index 9 can add 489 more before copy 1001 is refused, which
        // leaves 1 + 1000 in the list. The dense group of 1001 x 20 = 20020 asks for 20019 copies
        // at once and is refused before the first.
        std::size_t list_at_refusal;
        int refused_by;
        const char* what;
    } cases[] = {
        {"40 chained nodes of one copy", 40, 1, 100, 1001, 9,
         "would make 1001 replicated particles in this frame (1 at once), more than the 1000 the render "
         "memory "
         "budget of 1 MiB allows"},
        {"density multiplies the group", 1, 1000, 2000, 1, 0,
         "would make 20019 replicated particles in this frame (20019 at once), more than the 1000 the render "
         "memory budget of 1 MiB allows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each node is allocated on its own, so the addresses kept in records stay valid while
        // this vector grows.
        std::vector<std::unique_ptr<replica_node>> nodes;
        std::vector<SimForceData*> records;
        for (int i = 0; i < c.nodes; ++i) {
            nodes.push_back(std::make_unique<replica_node>(kReplicaOffset));
            nodes.back()->Set(&SimForceData::copiesOrIterations, c.replicates);
            nodes.back()->Set(&SimForceData::replicaDensity, c.density);
            records.push_back(&nodes.back()->record);
        }
        replica_node& first = *nodes.front();
        // One budget on the render data passed to make_manipulators serves every node of the
        // chain. Each case makes a new one, since the count adds up over the nodes and must start
        // at zero.
        first.render.replica_budget = std::make_shared<replica_budget>();
        first.render.replica_budget->cap = 1000;
        first.render.replica_budget->memory = 1048576;
        manipulator_list list;
        make_manipulators(list, records, first.render, &first.generator, &first.emitter, &first.context,
                          0.0f);
        ASSERT_EQ(list.size(), size_t(c.nodes));
        std::vector<particle_info> working{source_particle()};
        try {
            for (const auto& m : list)
                m->apply_all(working);
            ADD_FAILURE() << "no refusal";
        } catch (const replica_budget_exceeded& e) {
            // The text is compared in full, so a change to its wording has to be made here as
            // well.
            EXPECT_STREQ(e.what(), c.what);
            EXPECT_EQ(e.record, records[size_t(c.refused_by)]);
        }
        // The exception leaves the list as it was at the refusal, so the particles appended before
        // it can still be counted.
        EXPECT_EQ(working.size(), c.list_at_refusal);
    }
}

// ---------------------------------------------------------------------------------------------------
// Finishing steps

// Four copies 10 apart along x from a source at the origin, sizes 2 and identity orientations.
struct finish_case {
    const char* name;
    bool faces;
    bool faces_only;
    float faces_size;
    bool average;
    // With average distances off, this percentage scales the even step. The four steps of 10 add
    // up to 40, and over the group of 5 that is 8; at 50 % it is 4. Below 0.01 the percentage is
    // ignored and the step stays 8.
    float sphere_size_x;
    std::vector<float> copy_x; // the copies' x after the group
};

TEST(ReplicaFinish, EqualSpacingAndFaces) {
    const finish_case cases[] = {
        {"average distances on: copies stay", false, false, 0, true, 100, {10, 20, 30, 40}},
        {"equal spacing by the summed distances over the group size",
         false,
         false,
         0,
         false,
         100,
         {8, 16, 24, 32}},
        {"sphere size 50 halves the step", false, false, 0, false, 50, {4, 8, 12, 16}},
        {"sphere size below 0.01 leaves the step", false, false, 0, false, 0.005f, {8, 16, 24, 32}},
        {"faces without spacing", true, false, 50, true, 100, {10, 20, 30, 40}},
        {"faces only", true, true, 50, true, 100, {10, 20, 30, 40}},
        {"faces join the spaced copies", true, false, 50, false, 100, {8, 16, 24, 32}},
    };
    for (const finish_case& c : cases) {
        SCOPED_TRACE(c.name);
        run_pass_case({"", kReplicaOffset,
                       [&](replica_node& n) {
                           n.Check(&SimForceData::facesOn, c.faces);
                           n.Check(&SimForceData::renderParticles, c.faces_only);
                           n.Set(&SimForceData::facesSize, c.faces_size);
                           n.Check(&SimForceData::extraFlip, c.average);
                           n.Set(&SimForceData::sphereSizeX, c.sphere_size_x);
                       },
                       nullptr,
                       [](particle_info& p) {
                           // Both positions are moved, because the chain starts from
                           // previous_position and would otherwise still begin at the source's
                           // usual place.
                           p.position = p.previous_position = {};
                           p.colour.alpha = 0.6f;
                       },
                       [&](const std::vector<particle_info>& out) {
                           const std::size_t faces = c.faces ? 4 : 0;
                           ASSERT_EQ(out.size(), 5 + faces);
                           EXPECT_EQ(out[0].face, 0);
                           for (std::size_t i = 0; i < 4; ++i) {
                               const particle_info& copy = out[1 + i];
                               EXPECT_NEAR(copy.position.x, c.copy_x[i], 1e-4) << i;
                               EXPECT_EQ(copy.face, 0);
                               // With "faces only" the copies remain in the list but invisible, so
                               // that indices and counts do not change. Their faces must still
                               // show the 0.6 that the copies had before they were hidden.
                               EXPECT_FLOAT_EQ(copy.colour.alpha, c.faces_only ? 0.0f : 0.6f) << i;
                           }
                           for (std::size_t i = 0; i < faces; ++i) {
                               SCOPED_TRACE(i);
                               const particle_info& face = out[5 + i];
                               // The first face reaches back to the source at x = 0, which is why
                               // four copies give four faces and not three. When the copies have
                               // been spaced evenly, the faces follow the new positions.
                               const float left = i == 0 ? 0.0f : c.copy_x[i - 1];
                               const float right = c.copy_x[i];
                               const float half = (right - left) / 2.0f;
                               EXPECT_EQ(face.face, 1);
                               EXPECT_EQ(face.shape_kind, 3);
                               EXPECT_FLOAT_EQ(face.colour.alpha, 0.6f); // the copy's own opacity
                               EXPECT_NEAR(face.position.x, (left + right) / 2.0f, 1e-4);
                               EXPECT_NEAR(face.position.y, 0.0f, 1e-6);
                               // Corners: the copy's edge (D, E) and the one before it (A, B), 1 across.
                               const render::vec3 expected[4] = {{half, 1.0f, 0.0f},
                                                                 {-half, 1.0f, 0.0f},
                                                                 {-half, -1.0f, 0.0f},
                                                                 {half, -1.0f, 0.0f}};
                               for (int k = 0; k < 4; ++k) {
                                   EXPECT_NEAR(face.corners[k].x, expected[k].x, 1e-4) << k;
                                   EXPECT_NEAR(face.corners[k].y, expected[k].y, 1e-6) << k;
                               }
                           }
                           // The mark sits on the very last particle of the group, which is a face
                           // when faces are made and a copy otherwise.
                           EXPECT_EQ(out.back().last_copy, 1);
                       }});
    }
}

TEST(ReplicaFinish, FacesOfAGroupWithoutCopiesAppendNothing) {
    run_pass_case({"", kReplicaOffset,
                   [](replica_node& n) {
                       // A face joins a copy to the particle before it, so a group that is only
                       // its source has nothing to join.
                       n.Set(&SimForceData::copiesOrIterations, 0);
                       n.Check(&SimForceData::facesOn, true);
                       n.Set(&SimForceData::facesSize, 100);
                   },
                   nullptr, nullptr,
                   [](const std::vector<particle_info>& out) { EXPECT_EQ(out.size(), 1u); }});
}

// Copies of one group never join the group of another particle of the same list: the second group's
// faces and spacing start at its own source.
TEST(ReplicaFinish, GroupsOfAListStayApart) {
    replica_node node(kReplicaOffset);
    node.Set(&SimForceData::copiesOrIterations, 2);
    node.Check(&SimForceData::facesOn, true);
    node.Set(&SimForceData::facesSize, 50);
    node.Check(&SimForceData::extraFlip, false);
    node.Set(&SimForceData::sphereSizeX, 100);
    const auto m = node.Build();
    use_steps(*m, {10.0f, 0.0f, 0.0f}, 4);
    std::vector<particle_info> list(2, source_particle());
    list[0].position = list[0].previous_position = {0.0f, 0.0f, 0.0f};
    // The second source is 100 away along y, so a face or a step sum that reached back into the
    // first group would show in the y checks at once.
    list[1].position = list[1].previous_position = {0.0f, 100.0f, 0.0f};
    // Only the two particles that entered are replicated. Those appended on the way are not
    // visited again by the same replica; otherwise the list would be longer than 10.
    m->apply_all(list);
    // Each source: 2 copies and 2 faces, in list order.
    ASSERT_EQ(list.size(), 10u);
    for (int g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        const float y = 100.0f * float(g);
        // The two sources come first, then four particles per group: group 0 fills indices 2 to 5
        // and group 1 fills 6 to 9.
        const std::size_t at = 2 + 4 * std::size_t(g);
        // Steps of 10 summed over a group of 3: spaced at 20 / 3.
        EXPECT_NEAR(list[at].position.x, 20.0f / 3.0f, 1e-4);
        EXPECT_NEAR(list[at + 1].position.x, 40.0f / 3.0f, 1e-4);
        EXPECT_FLOAT_EQ(list[at].position.y, y);
        const particle_info& first_face = list[at + 2];
        EXPECT_EQ(first_face.face, 1);
        EXPECT_NEAR(first_face.position.y, y, 1e-4);
        // The first face lies half way between the source at 0 and the first copy at 20 / 3.
        EXPECT_NEAR(first_face.position.x, 10.0f / 3.0f, 1e-4);
    }
}

// A second replica on a list that already holds the first one's copies: the particle before each
// group in the list is another group's last copy, yet every group's step sum, spacing and first face
// start at the group's own source.
TEST(ReplicaFinish, ASecondReplicaStartsEachGroupAtItsOwnSource) {
    replica_node first(kReplicaOffset);
    first.Set(&SimForceData::copiesOrIterations, 2);
    replica_node second(kReplicaOffset);
    second.Set(&SimForceData::copiesOrIterations, 2);
    second.Check(&SimForceData::facesOn, true);
    second.Set(&SimForceData::facesSize, 50);
    second.Check(&SimForceData::extraFlip, false);
    second.Set(&SimForceData::sphereSizeX, 100);
    manipulator_list list;
    make_manipulators(list, {&first.record, &second.record}, first.render, &first.generator, &first.emitter,
                      &first.context, 0.0f);
    ASSERT_EQ(list.size(), 2u);
    use_steps(dynamic_cast<replicate_emitter_manipulator&>(*list[0]), {10.0f, 0.0f, 0.0f}, 4);
    // This replica steps along y and the first along x, so a group that started at its neighbour
    // in the list would be off in x.
    use_steps(dynamic_cast<replicate_emitter_manipulator&>(*list[1]), {0.0f, 5.0f, 0.0f}, 4);
    std::vector<particle_info> working{source_particle()};
    list[0]->apply_all(working);
    ASSERT_EQ(working.size(), 3u);
    // The copies as a later step finds them: where they are is where they move on from.
    for (particle_info& p : working)
        p.previous_position = p.position;
    list[1]->apply_all(working);

    // Each of the three sources: 2 copies, then 2 faces, in list order.
    ASSERT_EQ(working.size(), 3u + 3u * 4u);
    for (std::size_t g = 0; g < 3; ++g) {
        SCOPED_TRACE(g);
        const render::vec3 source = working[g].position;
        EXPECT_FLOAT_EQ(source.x, 1.0f + 10.0f * float(g));
        // Three sources come first, then two copies and two faces for each: group 1 has its copies
        // at 7 and 8 and its faces at 9 and 10.
        const std::size_t at = 3 + 4 * g;
        // Steps of 5 summed over a group of 3: spaced at 10 / 3 from the source, straight above it.
        for (std::size_t k = 0; k < 2; ++k) {
            EXPECT_NEAR(working[at + k].position.x, source.x, 1e-4) << k;
            EXPECT_NEAR(working[at + k].position.y, source.y + 10.0f / 3.0f * float(k + 1), 1e-4) << k;
        }
        const particle_info& first_face = working[at + 2];
        EXPECT_EQ(first_face.face, 1);
        EXPECT_NEAR(first_face.position.x, source.x, 1e-4);
        EXPECT_NEAR(first_face.position.y, source.y + 5.0f / 3.0f, 1e-4);
    }
}

// ---------------------------------------------------------------------------------------------------
// Random draws

// The source's state after each pass and the states its copies carry, for one seed: the draw order
// of the passes is part of their result.
TEST(ReplicaDraws, RandomStatePinnedAfterEachPass) {
    struct Case {
        const char* name;
        int type;
        std::function<void(replica_node&)> set;
        int source_draws;   // draws from the source during the pass
        // Copies take over the state the source had at this point, so a draw moved across the
        // copying changes this number even when the source's total stays the same.
        int snapshot_draws; // draws before the copies were taken
    };
    const Case cases[] = {
        {"general pass", kReplicaOffset, nullptr, 3, 1},
        {"general pass with random reductions", kReplicaScatter,
         [](replica_node& n) {
             // Random amounts leave both counts as they are: the reductions draw from streams of
             // their own and not from the source.
             n.Set(&SimForceData::extraCopiesRandom, 10);
             n.Set(&SimForceData::extraRandomRotation, 10);
             n.Set(&SimForceData::extraRandomPosition, 10);
         },
         3, 1},
        {"path pass", kReplicaPath, nullptr, 3, 1},
        // Two draws, then per "Default" corner one index and three turns, then two more.
        {"corners pass, two corners", kReplicaCorners,
         [](replica_node& n) {
             // Two corners need 2 + 2 x 4 = 10 draws before the copies are taken, and the source
             // ends two later, at 12.
             n.Set(&SimForceData::cornersMaximum, 2);
             n.Popup(&SimForceData::cornersSubType, 1);
         },
         2 + 2 * 4 + 2, 2 + 2 * 4},
        {"grid placement", kReplicaGrid,
         [](replica_node& n) {
             n.Set(&SimForceData::gridX, 4);
             n.Set(&SimForceData::gridY, 1);
             n.Set(&SimForceData::gridZ, 1);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replica_node node(c.type);
        if (c.type == kReplicaPath)
            node.AddLight("Light", 1.0, 0.0f, 0.0f, 0.0f);
        if (c.set)
            c.set(node);
        const auto m = node.Build();
        ASSERT_NE(m, nullptr);
        if (c.type == kReplicaPath)
            use_steps(*m, {1.0f, 0.0f, 0.0f}, 4);
        std::vector<particle_info> out = run(*m, {source_particle()});
        // Makes sure that there are at least three copies, since the loop below would pass on a
        // list that holds the source alone.
        ASSERT_GE(out.size(), 4u);
        EXPECT_EQ(out[0].random_state, advanced(kSeed, c.source_draws));
        for (std::size_t i = 1; i < out.size(); ++i)
            EXPECT_EQ(out[i].random_state, advanced(kSeed, c.snapshot_draws)) << i;
    }
    // The same pass with "Reseed" on: copy i carries the i-th state of a stream seeded past the
    // opacity and scale streams' seeds.
    replica_node node(kReplicaOffset);
    node.Check(&SimForceData::extraReseed, true);
    const auto m = node.Build();
    use_steps(*m, {1.0f, 0.0f, 0.0f}, 4);
    const std::vector<particle_info> out = run(*m, {source_particle()});
    ASSERT_EQ(out.size(), 5u);
    const std::uint32_t s = advanced(kSeed, 3);
    EXPECT_EQ(out[0].random_state, s);
    // Four states past the source's final one: the opacity stream starts at two and the scale
    // stream at three, so the reseeding stream takes the next.
    const std::uint32_t reseed_seed = next_of(next_of(next_of(next_of(s))));
    for (std::size_t i = 1; i < out.size(); ++i)
        EXPECT_EQ(out[i].random_state, advanced(reseed_seed, int(i))) << i;
}

// The copy streams: the opacity stream starts two states past the source's, the scale stream one
// further; without "Reseed" the chance stream is the scale stream, so exactly the copies drawn
// small are hidden. With it the chance has a stream of its own.
TEST(ReplicaDraws, CopyStreams) {
    for (const bool reseed : {false, true}) {
        SCOPED_TRACE(reseed);
        replica_node node(kReplicaLinear);
        node.Set(&SimForceData::copiesOrIterations, 30);
        // An amount of 100 makes the factor exactly 1 - draw, so size and opacity give the draws
        // back directly. Thirty copies give both outcomes of the chance room to occur.
        node.Set(&SimForceData::extraRandomOpacity, 100);
        node.Set(&SimForceData::extraRandomScale, 100);
        node.Set(&SimForceData::extraChance, 50);
        node.Check(&SimForceData::extraReseed, reseed);
        const auto m = node.Build();
        use_steps(*m, {1.0f, 0.0f, 0.0f}, 40);
        const std::vector<particle_info> out = run(*m, {source_particle()});
        ASSERT_EQ(out.size(), 31u);
        const std::uint32_t s = advanced(kSeed, 3);
        reference_stream opacity{next_of(next_of(s))};
        reference_stream scale{next_of(next_of(next_of(s)))};
        int differing = 0;
        for (std::size_t i = 1; i < out.size(); ++i) {
            SCOPED_TRACE(i);
            // Both reference streams move on once for every copy, hidden or not. Drawing only for
            // visible copies would put them out of step with the pass after the first hidden one.
            const float v_opacity = opacity.u();
            const float v_scale = scale.u();
            EXPECT_FLOAT_EQ(out[i].size, (1.0f - v_scale) * 2.0f);
            const bool hidden = out[i].colour.alpha == 0.0f;
            if (!hidden) {
                EXPECT_FLOAT_EQ(out[i].colour.alpha, (1.0f - v_opacity) * 0.8f);
            }
            if (!reseed) {
                EXPECT_EQ(hidden, v_scale > 0.5f);
            }
            // Counts the copies whose visibility does not follow the scale draw. With "Reseed" at
            // least one must differ, which shows that the chance no longer reads the scale stream.
            differing += hidden != (v_scale > 0.5f);
        }
        if (reseed) {
            EXPECT_GT(differing, 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Whole runs

// A still Point emitter feeding Circle particles through a replica of four Offset copies 5 apart,
// seen along z from 1000 units away: the same seed, time and graph give the same particles on every
// run, and every born particle comes with its copies.
TEST(ReplicaRun, SameSeedTimeAndGraphGiveTheSameParticles) {
    test_support::SimParamPool pool;
    SimEmitterData emitter;
    SimParticleData particle;
    SimBundle bundle;
    SimRenderData render;
    emission_test::plain_emitter(pool, emitter);
    emission_test::plain_particle(pool, particle);
    emitter.seed = pool.Number(7);
    particle.sizeRandom = pool.Number(50);
    bundle.emitter = &emitter;
    bundle.particle = &particle;
    emission_test::plain_render(render);
    render::matrix camera = render::matrix::identity();
    camera.m[2][3] = 1000.0f;

    replica_node node(kReplicaOffset);
    node.Offset(5, 0, 0);
    // Random scale brings the copy streams into the run, so the comparison covers the replica's
    // own draws as well as those of the emitter.
    node.Set(&SimForceData::extraRandomScale, 40);
    bundle.manipulators = {&node.record};

    const auto run_at = [&](double time) {
        // The caches are filled again and the list and thread data are new for each run, so
        // nothing is carried over from an earlier run that could make two results agree or differ.
        cache_emitter_params(&emitter);
        cache_particle_params(&particle);
        std::vector<particle_info> out;
        particles::genrate_thread_data thread;
        generate_particles(time, camera, out, bundle, false, render, thread);
        return out;
    };
    const std::vector<particle_info> first = run_at(0.5);
    const std::vector<particle_info> second = run_at(0.5);
    // Without a particle both runs would be equal and the loop would check nothing.
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_TRUE(same_particle(first[i], second[i])) << "particle " << i;

    // The bundle still lists the record, but inactive, so this run gives the bare particles. Each
    // of them appears five times with the replica on: once itself and four times as a copy.
    node.record.active = 0;
    const std::vector<particle_info> alone = run_at(0.5);
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(first.size(), 5 * alone.size());
}

} // namespace
