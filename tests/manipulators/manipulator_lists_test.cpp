// Manipulator lists: which manipulators the builders make from the node records, in which order,
// and the points of a sub-step at which the simulation calls them.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "simulation/SimInfo.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/manipulators/manipulator_kinds.h"
#include "tests/support/node_graph.h"

namespace {

using namespace particles;

// typeid on a reference yields the dynamic type, so the name is that of the exact class. A class
// derived from a listed one would not match its base's entry. The map is static and is built once,
// on the first call.
std::string KindName(const manipulator& m) {
    static const std::map<std::type_index, std::string> names = {
        {typeid(gravity_manipulator), "gravity"},
        {typeid(wind_manipulator), "wind"},
        {typeid(air_density_manipulator), "air"},
        {typeid(spin_manipulator), "spin"},
        {typeid(deformer_manipulator), "deformer"},
        {typeid(maps_deform_manipulator), "maps"},
        {typeid(replicate_emitter_manipulator), "replica"},
        {typeid(transform_manipulator), "transform"},
        {typeid(turbulence_manipulator), "turbulence"},
        {typeid(motion_manipulator), "motion"},
        {typeid(physics_directional_force_manipulator), "directional"},
        {typeid(physics_sphere_manipulator), "sphere"},
        {typeid(physics_turb_manipulator), "turb"},
        {typeid(phys_curl_manipulator), "curl"},
        {typeid(physics_path_manipulator), "path"},
    };
    auto it = names.find(typeid(m));
    // An unlisted kind becomes "?" instead of failing here, so it shows up as a mismatch in the
    // string the test compares.
    return it == names.end() ? "?" : it->second;
}

// "kind@record index" for every manipulator of the list.
std::string Describe(const manipulator_list& list, const std::vector<SimForceData*>& records) {
    // The expected strings in the tests depend on this format: entries in list order, one space
    // between them and none at the ends, so an empty list gives an empty string.
    std::string s;
    for (const auto& m : list) {
        // The record pointer is held by two separate base classes, one for the particle-side
        // manipulators and one for the physics ones, so both are tried. A manipulator of neither
        // leaves it null.
        const SimForceData* record = nullptr;
        if (auto* r = dynamic_cast<record_manipulator*>(m.get()))
            record = r->record;
        else if (auto* p = dynamic_cast<physics_manipulator*>(m.get()))
            record = p->record;
        // The index stays -1 when the manipulator's record is not in the list, so a manipulator
        // made from a foreign record reads as "kind@-1". The search runs to the end, so a pointer
        // listed twice reports its last position.
        int index = -1;
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i] == record)
                index = static_cast<int>(i);
        s += (s.empty() ? "" : " ") + KindName(*m) + "@" + std::to_string(index);
    }
    return s;
}

// The row is an aggregate whose last member has a default, so {10, true, 3} means no noise
// parameter and {10, true, 3, 1} adds one set to 1.
struct RecordRow {
    std::int32_t subKind;
    bool active;
    std::int32_t type;          // field type or physics force type
    std::int32_t noiseType = 0; // "Noise Type:" popup, 0 for no parameter
};

// Records made from rows; the noise-type parameters are held without a host, not animated.
struct Records {
    // Each row gives one record and one entry in pointers, inactive rows included, so the index
    // that Describe prints is the row number of the case.
    explicit Records(const std::vector<RecordRow>& rows) {
        for (const RecordRow& s : rows) {
            auto record = std::make_unique<SimForceData>();
            record->subKind = s.subKind;
            record->active = s.active ? 1 : 0;
            record->typeValue = s.type;
            // With 0 the record gets no parameter at all, which is a different input from a
            // parameter holding some value. The PhysicsForces case covers both.
            if (s.noiseType != 0) {
                auto param = std::make_unique<ExternalParam>(nullptr, 20);
                param->kind = kExternalPopup;
                param->cache.varies = 0;
                param->popup = s.noiseType;
                // The raw pointer has to be taken before the move on the next line, which empties
                // param. Growing the vector moves only the unique_ptr, so the address kept in the
                // record stays valid.
                record->noiseOrReplicaType = param.get();
                params.push_back(std::move(param));
            }
            pointers.push_back(record.get());
            owned.push_back(std::move(record));
        }
    }
    // owned and params hold the objects, while pointers and the records' parameter fields only
    // refer to them. The Records object must therefore outlive the manipulators that are described
    // against it.
    std::vector<std::unique_ptr<SimForceData>> owned;
    std::vector<std::unique_ptr<ExternalParam>> params;
    std::vector<SimForceData*> pointers;
};

struct BuildCase {
    const char* name;
    std::vector<RecordRow> records;
    const char* manipulators; // make_manipulators
    const char* physics;      // make_physics_manipulators
};

// googletest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const BuildCase& c) {
    return os << c.name;
}

class ManipulatorBuilders : public testing::TestWithParam<BuildCase> {};

// Both builders run over the same records and into the same list. Records meant for the other
// builder must be skipped, so one row can prove a positive for one builder and a negative for the
// other.
TEST_P(ManipulatorBuilders, MakeTheKindsOfTheRecordsInRecordOrder) {
    const BuildCase& c = GetParam();
    Records records(c.records);
    SimRenderData render;
    manipulator_list out;
    out.push_back(std::make_shared<gravity_manipulator>(nullptr, render, 0.0f)); // cleared first
    make_manipulators(out, records.pointers, render, nullptr, nullptr, nullptr, 1.0f);
    EXPECT_EQ(Describe(out, records.pointers), c.manipulators);
    // The list still holds the first builder's result. Cases that expect an empty physics string,
    // such as the forces node, pass only if this builder replaces the contents and does not
    // append.
    make_physics_manipulators(out, records.pointers, render, 1.0f);
    EXPECT_EQ(Describe(out, records.pointers), c.physics);
}

// One record of kind 2 yields four entries with the same index. Kind 3 splits on its type: 1 gives
// the deformer and 11 the maps one. Among the physics rows, type 3 splits on the noise parameter:
// 1 gives turb, while 2 or no parameter gives curl. Rows 6, 7 and 8 give nothing, being type 0,
// type 5 and inactive. The case names become part of the test names, so they must be unique and
// use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ManipulatorBuilders,
    testing::Values(
        BuildCase{"NoRecords", {}, "", ""},
        BuildCase{"ForcesNodeGivesFourInOrder", {{2, true, 0}}, "gravity@0 wind@0 air@0 spin@0", ""},
        BuildCase{"EveryParticleSideKind",
                  {{5, true, 0}, {3, true, 1}, {3, true, 11}, {4, true, 0}, {6, true, 0}, {8, true, 0}},
                  "transform@0 deformer@1 maps@2 replica@3 turbulence@4 motion@5",
                  ""},
        BuildCase{"InactiveAndNonManipulatorKindsMakeNone",
                  {{2, false, 0}, {7, true, 0}, {9, true, 0}, {11, true, 0}, {10, true, 1}, {0, true, 0}},
                  "",
                  "directional@4"},
        BuildCase{"PhysicsForcesByTypeAndNoiseType",
                  {{10, true, 1},
                   {10, true, 2},
                   {10, true, 3, 1},
                   {10, true, 3, 2},
                   {10, true, 3},
                   {10, true, 4},
                   {10, true, 0},
                   {10, true, 5},
                   {10, false, 1},
                   {2, true, 1}},
                  "gravity@9 wind@9 air@9 spin@9",
                  "directional@0 sphere@1 turb@2 curl@3 curl@4 path@5"}),
    [](const testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

// ---- Calling order ----

// Records every call into a shared log under its name; draws from the particle's stream when asked.
class logging_manipulator : public manipulator {
public:
    // The log is held by reference, so it must outlive the manipulator. Sharing one log among
    // several manipulators is what makes the order of calls between them visible.
    logging_manipulator(std::string name, std::vector<std::string>& log, int draws = 0)
        : name_(std::move(name)), log_(log), draws_(draws) {}
    void set_step_time(float time) override {
        // The time is logged in whole tenths, cut off towards zero, so a step of 0.4 reads
        // "time(4)". Steps that differ by less than a tenth may look alike.
        log_.push_back(name_ + ".time(" + std::to_string(int(time * 10)) + ")");
    }
    void begin_step() override { log_.push_back(name_ + ".begin"); }
    void apply_all(std::vector<particle_info>& list) override {
        // The size is logged before the base class runs, so it is the length of the list on entry,
        // even if apply then adds to that list. The base call hands the particles to apply one by
        // one, which produces the ".apply" entries that follow.
        log_.push_back(name_ + ".all(" + std::to_string(list.size()) + ")");
        manipulator::apply_all(list);
    }
    void apply(particle_info& particle) override {
        log_.push_back(name_ + ".apply");
        // Each draw also advances the random state stored in the particle. Both the position and
        // the final state therefore tell how many draws were made.
        for (int i = 0; i < draws_; ++i)
            particle.position.x += particle_random(particle, -1.0f, 1.0f);
    }
    void apply_emitter_display(std::vector<particle_info>& display, const render::matrix&,
                               double factor) override {
        char text[32];
        std::snprintf(text, sizeof text, ".display(%g)", factor);
        log_.push_back(name_ + text);
        // One entry is added per call, so the length of the display list counts the calls
        // independently of the log.
        display.emplace_back();
    }

protected:
    std::string name_;
    std::vector<std::string>& log_;
    int draws_;
};

// A replica stand-in: appends a copy of each particle to the working list it was given.
class copying_manipulator : public logging_manipulator {
public:
    copying_manipulator(std::string name, std::vector<std::string>& log, std::vector<particle_info>& working)
        : logging_manipulator(std::move(name), log), working_(working) {}
    // The particle may itself be an element of the working list. The copy is taken first and the
    // particle is not touched after push_back, because growth can move the elements and leave the
    // reference dangling.
    void apply(particle_info& particle) override {
        logging_manipulator::apply(particle);
        particle_info copy = particle;
        working_.push_back(copy);
    }

private:
    std::vector<particle_info>& working_;
};

std::string Join(const std::vector<std::string>& log) {
    std::string s;
    for (const std::string& e : log)
        s += (s.empty() ? "" : " ") + e;
    return s;
}

// The expected log fixes the order within a sub-step: begin for life and then birth, the advance
// callback, the new time for both lists, the births callback, then begin again. The physics list
// is present only to show that it gets none of these calls.
TEST(ManipulatorCalls, SubStepCallsLifeThenBirthAroundTheBirths) {
    std::vector<std::string> log;
    manipulator_lists lists;
    lists.life = {std::make_shared<logging_manipulator>("L1", log),
                  std::make_shared<logging_manipulator>("L2", log)};
    lists.birth = {std::make_shared<logging_manipulator>("B", log)};
    lists.physics = {std::make_shared<logging_manipulator>("P", log)};
    lists.run_sub_step(
        0.4f, [&] { log.push_back("advance"); }, [&] { log.push_back("births"); });
    EXPECT_EQ(Join(log), "L1.begin L2.begin B.begin advance L1.time(4) L2.time(4) B.time(4) births "
                         "L1.begin L2.begin B.begin");
}

// The life list runs one manipulator at a time over the whole working list, not one particle at a
// time through the list. So L0 sees one particle, R adds a second, and L2 and the physics list
// both report all(2).
TEST(ManipulatorCalls, BirthThenLifeThenPhysicsOnTheWorkingList) {
    std::vector<std::string> log;
    std::vector<particle_info> working;
    manipulator_lists lists;
    lists.birth = {std::make_shared<logging_manipulator>("B1", log),
                   std::make_shared<logging_manipulator>("B2", log)};
    // A replica early in the life list: the manipulators after it also see its copy.
    lists.life = {std::make_shared<logging_manipulator>("L0", log),
                  std::make_shared<copying_manipulator>("R", log, working),
                  std::make_shared<logging_manipulator>("L2", log)};
    lists.physics = {std::make_shared<logging_manipulator>("P", log)};

    particle_info born;
    born.position = {1.0f, 2.0f, 3.0f};
    born.size = 4.0f;
    lists.apply_birth(born);
    // The first flag is the physics-birth condition that skips the life list, and the second asks
    // for collection for the rigid bodies. R appends to the very vector passed here, so its copy
    // reaches the later manipulators. R itself is applied once, although its list grows during the
    // pass.
    lists.apply_life(born, false, true, working);
    EXPECT_EQ(Join(log), "B1.apply B2.apply L0.all(1) L0.apply R.all(1) R.apply L2.all(2) L2.apply L2.apply "
                         "P.all(2) P.apply P.apply");
    // An ASSERT is needed because the next lines index the list; a shorter one must end the test
    // here.
    ASSERT_EQ(working.size(), 2u);
    EXPECT_EQ(working[0].previous_position.x, 1.0f);
    EXPECT_EQ(working[0].base_size, 4.0f);

    // Under the physics-birth condition the life list is not applied; without collection for the
    // rigid bodies the physics list is not either.
    log.clear();
    lists.apply_life(born, true, false, working);
    EXPECT_EQ(Join(log), "");
    // The list held two particles from the call before. One now shows that apply_life starts the
    // list afresh from the born particle even when no manipulator is applied.
    EXPECT_EQ(working.size(), 1u);
    log.clear();
    lists.apply_life(born, true, true, working);
    // With the life list skipped, R makes no copy, so the physics list gets one particle where the
    // earlier call gave it two.
    EXPECT_EQ(Join(log), "P.all(1) P.apply");
}

// The random state travels with the particle: the birth draw advances it in born, and apply_life
// carries it into the working copy, where the life draws go on from there. Four draws in total
// must equal four steps of one generator.
TEST(ManipulatorCalls, DrawsContinueTheParticleStreamAcrossManipulators) {
    std::vector<std::string> log;
    std::vector<particle_info> working;
    manipulator_lists lists;
    lists.birth = {std::make_shared<logging_manipulator>("B", log, 1)};
    lists.life = {std::make_shared<logging_manipulator>("L1", log, 2),
                  std::make_shared<logging_manipulator>("L2", log, 1)};
    particle_info born;
    born.random_state = 1;
    lists.apply_birth(born);
    // One step multiplies the state by 16807 modulo 2^31 - 1, so a state of 1 becomes 16807 after
    // the single birth draw.
    EXPECT_EQ(born.random_state, 16807u);
    lists.apply_life(born, false, false, working);
    // Two draws of the first life manipulator, one of the second, in order, on the working copy.
    EXPECT_EQ(working[0].random_state, 984943658u); // the fourth state of the stream
    // Each term is one draw: the new state less 1, divided by 2^31, then stretched from 0..1 to
    // -1..1. The first is 16806 / 2^31 * 2 - 1, about -0.99998, and the four add up to about
    // -1.308. The tolerance absorbs float rounding in the running sum.
    const float x = (16806.0f / 2147483648.0f * 2 - 1) + (282475248.0f / 2147483648.0f * 2 - 1) +
                    (1622650072.0f / 2147483648.0f * 2 - 1) + (984943657.0f / 2147483648.0f * 2 - 1);
    EXPECT_NEAR(working[0].position.x, x, 1e-5);
    (void)log;
}

// The first call must log nothing, as draw_helpers has not been set yet. The birth list is filled
// to show that it stays silent in both calls.
TEST(ManipulatorCalls, EmitterDisplayOfTheLifeListOnlyWhenAskedFor) {
    std::vector<std::string> log;
    manipulator_lists lists;
    lists.life = {std::make_shared<logging_manipulator>("L1", log),
                  std::make_shared<logging_manipulator>("L2", log)};
    lists.birth = {std::make_shared<logging_manipulator>("B", log)};
    std::vector<particle_info> display(1);
    SimRenderData render;
    lists.apply_emitter_display(render, display, render::matrix{});
    EXPECT_EQ(Join(log), "");
    render.draw_helpers = 1;
    render.out_height = 250;
    render.plane_height = 100.0f;
    lists.apply_emitter_display(render, display, render::matrix{});
    // The factor is the output height over the plane height, here 250 / 100 = 2.5. The display
    // list then holds its initial entry plus one from each life manipulator.
    EXPECT_EQ(Join(log), "L1.display(2.5) L2.display(2.5)");
    EXPECT_EQ(display.size(), 3u);
}

// ---- Light selection of the physics manipulators ----

std::vector<std::uint8_t> TextBlock(const std::string& text, std::uint64_t uid) {
    std::vector<unsigned char> payload(text.begin(), text.end());
    payload.push_back(0);
    std::vector<std::uint8_t> block(GRFX_ArbBlockSize(payload.size()));
    GRFX_WriteArbBlock(block.data(), 0, uid, payload.data(), payload.size());
    return block;
}

// The light's name must begin with the filter, not the other way round: "Key" takes "Key Light"
// and "Key", while "Fill light" does not take the shorter "Fill". Case counts, so "key" finds
// nothing. A filter that begins with "All" is special and takes every light, as "Allx" shows,
// although no name begins with that.
TEST(PhysicsManipulatorLights, StartingWithFilterSelectsByNamePrefix) {
    struct Case {
        const char* filter;
        std::vector<int> selected;
    };
    SimRenderData render;
    for (const char* name : {"Key Light", "Fill", "Key", "All lights"}) {
        Quorvale_Light light;
        std::snprintf(light.name, sizeof light.name, "%s", name);
        render.lights.push_back(light);
    }
    // The position is the fourth matrix row divided by its last element, so (2, 4, 6) over 2 must
    // come out as (1, 2, 3). A divisor other than 1 is what reveals a missing division.
    render.lights[0].matrix.mat[3][0] = 2.0;
    render.lights[0].matrix.mat[3][1] = 4.0;
    render.lights[0].matrix.mat[3][2] = 6.0;
    render.lights[0].matrix.mat[3][3] = 2.0;
    render.lights[0].intensity = 0.5;
    for (const Case& c : std::vector<Case>{{"", {0, 1, 2, 3}},
                                           {"All", {0, 1, 2, 3}},
                                           {"Allx", {0, 1, 2, 3}},
                                           {"Key", {0, 2}},
                                           {"Key L", {0}},
                                           {"key", {}},
                                           {"Fill light", {}}}) {
        SimForceData record;
        ExternalParam filter(nullptr, 12);
        filter.kind = kExternalArb;
        filter.cache.varies = 0;
        filter.arb = TextBlock(c.filter, 7);
        // The record only points to the parameter, which is local to this pass of the loop, so
        // record, filter and manipulator are all made anew for each case.
        record.originNameFilter.param = &filter;
        physics_directional_force_manipulator m(&record, render, 0.0f);
        std::vector<int> selected;
        m.select_lights(&record, render, selected);
        EXPECT_EQ(selected, c.selected) << '"' << c.filter << '"';
        std::vector<render::vec3> positions;
        std::vector<float> intensities;
        m.select_light_positions(&record, render, positions, intensities);
        ASSERT_EQ(positions.size(), c.selected.size());
        // Only light 0 was given a matrix and an intensity. The values are therefore checked just
        // when it heads the selection, which also keeps an empty result from being indexed.
        if (!c.selected.empty() && c.selected[0] == 0) {
            EXPECT_EQ(positions[0].x, 1.0f);
            EXPECT_EQ(positions[0].y, 2.0f);
            EXPECT_EQ(positions[0].z, 3.0f);
            EXPECT_EQ(intensities[0], 0.5f);
        }
    }
    // A record without the filter parameter selects every light.
    SimForceData bare;
    physics_sphere_manipulator m(&bare, render, 0.0f);
    std::vector<int> selected;
    m.select_lights(&bare, render, selected);
    EXPECT_EQ(selected.size(), 4u);
}

// ---- From a bundle of real node kinds ----

using Graph = test_support::NodeGraph;

// The place in the chain decides the list: nodes between emitter and particle go to
// emitter_manipulators, nodes after the particle to manipulators. The physics node is left
// unlinked on purpose and must still reach the bundle.
TEST(ManipulatorLists, BuiltFromABundlesNodeRecords) {
    // Emitter -> Field -> Turbulence -> Particle -> Motion -> Force, and a physics-forces node that
    // applies to every bundle.
    Graph g;
    auto* e = g.Add<EmitterNode>("EmitterNode");
    auto* field = g.Add<ManipulatorNodeData>("FieldsNode");
    auto* turbulence = g.Add<ManipulatorNodeData>("ForcesNodeTurbulence");
    auto* p = g.Add<ParticleNode>("ParticleNode");
    auto* motion = g.Add<ManipulatorNodeData>("MotionNode");
    auto* force = g.Add<ManipulatorNodeData>("ForcesNode");
    auto* physics = g.Add<ManipulatorNodeData>("PhysicsForcesNode");
    Graph::Link(e, field);
    Graph::Link(field, turbulence);
    Graph::Link(turbulence, p);
    Graph::Link(p, motion);
    Graph::Link(motion, force);
    BundlizeNodes(&g.tree, &g.data);
    ASSERT_EQ(g.data.nodeBundles.size(), 1u);

    // The bundle holds pointers to the records inside the graph's nodes, not copies. That is why
    // changes made to the node records further down take effect at the next build without
    // converting again.
    const std::unique_ptr<SimBundle> made = ConvertNodeBundleToRenderBundle(*g.data.nodeBundles[0], {}, {});
    const SimBundle& bundle = *made;
    EXPECT_EQ(bundle.emitter, &e->emitterRecord);
    EXPECT_EQ(bundle.particle, &p->particleRecord);
    ASSERT_EQ(bundle.manipulators, (std::vector<SimForceData*>{&motion->forceRecord, &force->forceRecord}));
    ASSERT_EQ(bundle.emitter_manipulators,
              (std::vector<SimForceData*>{&field->forceRecord, &turbulence->forceRecord}));
    ASSERT_EQ(bundle.physics_forces, (std::vector<SimForceData*>{&physics->forceRecord}));

    // The builders skip inactive records, so each one must be switched on before the first build
    // or its list would come out short.
    for (SimForceData* r : {&field->forceRecord, &turbulence->forceRecord, &motion->forceRecord,
                            &force->forceRecord, &physics->forceRecord})
        r->active = 1;
    physics->forceRecord.typeValue = 2;
    SimRenderData render;
    manipulator_lists lists;
    lists.build(bundle, render, nullptr, nullptr, 2.0f);
    // The indices are positions in the bundle's own list for that side, so motion and force are 0
    // and 1 here, and counting starts again at 0 for the birth and physics lists.
    EXPECT_EQ(Describe(lists.life, bundle.manipulators), "motion@0 gravity@1 wind@1 air@1 spin@1");
    EXPECT_EQ(Describe(lists.birth, bundle.emitter_manipulators), "deformer@0 turbulence@1");
    EXPECT_EQ(Describe(lists.physics, bundle.physics_forces), "sphere@0");

    // An inactive node leaves its manipulators out.
    motion->forceRecord.active = 0;
    // Building into the same lists must replace the earlier contents. The force record keeps index
    // 1, since the inactive motion record is still in the bundle and only its manipulator is left
    // out.
    lists.build(bundle, render, nullptr, nullptr, 2.0f);
    EXPECT_EQ(Describe(lists.life, bundle.manipulators), "gravity@1 wind@1 air@1 spin@1");
}

} // namespace
