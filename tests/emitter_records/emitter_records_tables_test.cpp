// The emitter, auxiliary emitter and particle nodes: what they register, in which form, and which
// record member each registration feeds, against the kinds' published lists; the records' initial
// state and copies; the bindings a constructed node holds.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Quorvale_controls_emitter/AE/EmitterControlsParams.h"
#include "Quorvale_controls_particle/AE/ParticleControlsParams.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "nodes/tables/EmitterParticleBindings.h"
#include "nodes/tables/NodeParamTables.h"

namespace {

// One registration as the kind's list gives it: the index, the member it feeds (null: registered
// only) and whether the member is bound through an out-pointer.
struct Expected {
    // Position of the parameter in the controls effect. The controls builds store their rows from
    // index 7 on, so index 7 is params[0] and index 47 is params[40].
    PF_ParamIndex index;
    // Compared as text with the member name in the binding row, so a rename in the binding tables
    // has to be repeated here.
    const char* member;
    // Chooses between the destination and plain forms when the registrations are checked. It is
    // not consulted for the emitter's 7 and 8, which are expected to be linked.
    bool out;
};

// clang-format off
const Expected kParticle[] = {
    {10, nullptr, false},
    {25, nullptr, false},
    {26, nullptr, false},
    {29, nullptr, false},
    {30, nullptr, false},
    {45, nullptr, false},
    {46, nullptr, false},
    {51, nullptr, false},
    {52, nullptr, false},
    {58, nullptr, false},
    {59, nullptr, false},
    {70, nullptr, false},
    {71, nullptr, false},
    {75, nullptr, false},
    {7, "particle type", false},
    {8, "life", true},
    {9, "life random", false},
    {11, "size", false},
    {12, "size Y", false},
    {14, "size ratio from texture", false},
    {15, "ignore perspective", false},
    {13, "size random", false},
    {27, "size over life", true},
    {16, "opacity", false},
    {17, "opacity random", false},
    {28, "opacity over life", true},
    {19, "colour", false},
    {20, "colour over life", true},
    {18, "use colour gradient", false},
    {22, "feather", false},
    {23, "transfer mode", false},
    {31, "orientation type", false},
    {32, "orientation name filter", false},
    {33, "rotation X", false},
    {34, "rotation Y", false},
    {35, "rotation Z", false},
    {36, "rotation random", false},
    {37, "rotation speed X", false},
    {38, "rotation speed Y", false},
    {39, "rotation speed Z", false},
    {40, "rotation speed random", false},
    {41, "rotation over life", false},
    {44, "2D rotation", false},
    {42, "quad anchor X", false},
    {43, "quad anchor Y", false},
    {24, "up vector", false},
    {47, "texture layer", true},
    {48, "texture dark side layer", false},
    {49, "texture layer time", false},
    {50, "texture colour use", false},
    {68, "preserve opacity", false},
    {53, "spline offset", false},
    {54, "colour over path", true},
    {55, "colour mix over life", false},
    {56, "size over path", false},
    {57, "opacity over path", false},
    {60, "shadow on", false},
    {69, "shadow only", false},
    {61, "shadow name filter", false},
    {63, "shadow blur", false},
    {62, "shadow size", false},
    {64, "shadow distance", false},
    {65, "shadow opacity", false},
    {66, "shadow front opacity", false},
    {67, "shadow colour", false},
    {72, "cloud circle count", false},
    {73, "cloud size X", false},
    {74, "cloud size Y", false},
    {76, "seed shift", false},
    {77, "birth chance", false},
};

// Rows stand in registration order, not numeric order, and the tests compare position by position,
// so a new parameter must be inserted exactly where the node registers it. Unlike the particle's
// list, rows without a member also occur in the middle: 69, 89, 64 and 68.
const Expected kEmitter[] = {
    {41, nullptr, false},
    {48, nullptr, false},
    {49, nullptr, false},
    {63, nullptr, false},
    {7, "emitter type", false},
    {8, "emitting type", false},
    {9, "origin name filter", true},
    {10, "rate", true},
    {11, "origin XY", true},
    {12, "origin Z", true},
    {13, "origin time sample", false},
    {21, "angle X", false},
    {22, "angle Y", false},
    {23, "angle Z", false},
    {18, "size X", false},
    {19, "size Y", false},
    {20, "size Z", false},
    {28, "direction cone", false},
    {14, "velocity", false},
    {16, "velocity over life", true},
    {15, "velocity random", false},
    {17, "velocity from motion", false},
    {24, "direction", false},
    {90, "seed", false},
    {43, "grid X", false},
    {44, "grid Y", false},
    {45, "grid Z", false},
    {46, "grid shift X", false},
    {47, "grid shift Y", false},
    {42, "grid type", false},
    {40, "ring count", false},
    {50, "shape samples", false},
    {59, "shape out time", false},
    {60, "shape randomize", false},
    {61, "path speed", false},
    {62, "path speed random", false},
    {69, nullptr, false},
    {71, "model emit type", true},
    {72, "model origin XY", true},
    {73, "model origin Z", true},
    {74, "model angle X", true},
    {75, "model angle Y", true},
    {76, "model angle Z", true},
    {77, "model size", true},
    {79, "model subdivide", true},
    {78, "model subdivide type", true},
    {80, "model surface pick type", true},
    {81, "model snap to centre", true},
    {85, "model normalize to size", true},
    {70, "emitter file", true},
    {86, "model sequence", true},
    {89, nullptr, false},
    {64, nullptr, false},
    {65, "layer", true},
    {66, "layer time", false},
    {67, "layer use", false},
    {52, "layer link", false},
    {68, nullptr, false},
    {51, "layer path emitting type", false},
    {54, "layer path emitting offset", false},
    {55, "layer path trim", false},
    {56, "layer path trim end", false},
    {57, "layer path subdivide", false},
    {58, "move with layer over life", false},
    {25, "orientation X", false},
    {26, "orientation Y", false},
    {27, "orientation Z", false},
    {87, "model sequence loop", true},
    {88, "model sequence offset", true},
    {82, "model flip X", true},
    {83, "model flip Y", true},
    // The graph core's registration ends with the model's flip Z, read by the model emitter.
    {84, "model flip Z", true},
};

// Holds only what the auxiliary emitter adds to the emitter's 72 rows; a constructed auxiliary
// node has both lists, 83 parameters. The indices belong to the emitter's controls build and fill
// 29 to 39, a range the emitter's own list leaves out.
const Expected kAuxilary[] = {
    {29, nullptr, false},
    {39, nullptr, false},
    {33, nullptr, false},
    {38, nullptr, false},
    {30, "secondary percent", false},
    {31, "secondary start time", false},
    {32, "secondary end time", false},
    {37, "life from main", false},
    {34, "motion from main", false},
    {35, "colour from main", false},
    {36, "size from main", false},
};
// clang-format on

struct KindCase {
    // Passed to FindNodeParamList as the lookup key, and compared again to single out the
    // emitter's two linked parameters.
    const char* className;
    // A view that owns nothing; the arrays it points at have static storage and so outlive every
    // use.
    std::span<const Expected> expected;
};

// The auxiliary's entry is checked against its eleven additions alone, so its registered list must
// not repeat the emitter's parameters.
const KindCase kKinds[] = {
    {"EmitterNode", kEmitter},
    {"AuxilaryNode", kAuxilary},
    {"ParticleNode", kParticle},
};

// Record is deduced from the span's element type, which works only when the argument is already a
// span. The names are copied into strings so that comparing two lists compares their text and not
// the addresses of the literals.
template <class Record>
std::vector<std::string> MemberNames(std::span<const NodeRecordBinding<Record>> bindings) {
    std::vector<std::string> names;
    for (const NodeRecordBinding<Record>& b : bindings)
        names.emplace_back(b.member);
    return names;
}

// Rows with a null member are skipped, because a std::string cannot be built from a null pointer.
// Order is kept: the auxiliary's eleven rows give seven names, starting with "secondary percent".
std::vector<std::string> ExpectedMembers(std::span<const Expected> expected) {
    std::vector<std::string> names;
    for (const Expected& e : expected)
        if (e.member != nullptr)
            names.emplace_back(e.member);
    return names;
}

// Returns the first row with the index, as a pointer into the table itself, or null when there is
// none. The binding test relies on that null to show that a registration feeds no member.
template <class Record>
const NodeRecordBinding<Record>* RowOf(std::span<const NodeRecordBinding<Record>> bindings,
                                       PF_ParamIndex index) {
    for (const NodeRecordBinding<Record>& b : bindings)
        if (b.index == index)
            return &b;
    return nullptr;
}

// The registrations follow the lists in order, with the out-pointer form exactly where the lists
// bind through one (the emitter's type and emitting type are linked to its own fields).
TEST(EmitterParticleTables, RegistrationsFollowTheKindsLists) {
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.className);
        const NodeParamList* list = FindNodeParamList(k.className);
        // The assertions here are fatal because the next steps depend on them: the list is
        // dereferenced at once, and the loop uses one index for both lists, so unequal lengths
        // would read past the shorter one.
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->entries.size(), k.expected.size());
        for (std::size_t i = 0; i < k.expected.size(); ++i) {
            const Expected& e = k.expected[i];
            EXPECT_EQ(list->entries[i].index, e.index) << i;
            NodeParamForm form = e.out ? NodeParamForm::destination : NodeParamForm::plain;
            // The class name has to be part of the condition since the particle also registers 7
            // and 8: its 7 stays plain and its 8, the life, is a destination. For the emitter both
            // rows have out false, so without this override they would be expected as plain.
            if (std::strcmp(k.className, "EmitterNode") == 0 && (e.index == 7 || e.index == 8))
                form = NodeParamForm::linked;
            EXPECT_EQ(list->entries[i].form, form) << e.index;
        }
    }
}

// Each bound registration has one binding row naming its member, in registration order; group
// markers have none.
TEST(EmitterParticleTables, BindingsNameTheListsMembers) {
    // Comparing whole vectors checks names, order and count together; a missing, extra or moved
    // row fails here.
    EXPECT_EQ(MemberNames(kEmitterBindings), ExpectedMembers(kEmitter));
    EXPECT_EQ(MemberNames(kAuxilaryBindings), ExpectedMembers(kAuxilary));
    EXPECT_EQ(MemberNames(kParticleBindings), ExpectedMembers(kParticle));
    // The name lists carry no indices, so this pass checks index by index that a row exists
    // exactly when the list names a member: 71 must have one, 69 must not.
    for (const Expected& e : kEmitter)
        EXPECT_EQ(RowOf(kEmitterBindings, e.index) != nullptr, e.member != nullptr) << e.index;
    for (const Expected& e : kAuxilary)
        EXPECT_EQ(RowOf(kAuxilaryBindings, e.index) != nullptr, e.member != nullptr) << e.index;
    for (const Expected& e : kParticle)
        EXPECT_EQ(RowOf(kParticleBindings, e.index) != nullptr, e.member != nullptr) << e.index;
    // The particle's fourteen group markers come first.
    for (std::size_t i = 0; i < 14; ++i)
        EXPECT_EQ(kParticle[i].member, nullptr) << i;
}

// No two rows of a record write the same member; the emitter's and the auxiliary's rows share one
// record and stay apart too.
TEST(EmitterParticleTables, EachRowHasItsOwnMember) {
    SimEmitterData emitter;
    // Holds the addresses of the members that the rows write. Inserting an address already present
    // returns false in second, which is how two rows sharing a member show up.
    std::set<ExternalParam**> slots;
    for (const EmitterBinding& b : kEmitterBindings)
        EXPECT_TRUE(slots.insert(b.slot(emitter)).second) << b.member;
    // The set is not cleared before this loop and the same record is passed, so an auxiliary row
    // that lands on an emitter member fails as well.
    for (const EmitterBinding& b : kAuxilaryBindings)
        EXPECT_TRUE(slots.insert(b.slot(emitter)).second) << b.member;
    SimParticleData particle;
    slots.clear();
    for (const ParticleBinding& b : kParticleBindings)
        EXPECT_TRUE(slots.insert(b.slot(particle)).second) << b.member;
    // Index 10 is registered without a member, so the lookup must give null; 47 must give the
    // address of the member inside this very record, not a copy of its value.
    EXPECT_EQ(FindBindingSlot(kParticleBindings, particle, 10), nullptr);
    EXPECT_EQ(FindBindingSlot(kParticleBindings, particle, 47), &particle.textureLayer);
}

// Every bound index is a parameter of the kind's controls build (no group marker).
TEST(EmitterParticleTables, BoundIndicesAreParametersOfTheBuild) {
    // A fatal assertion inside the lambda leaves only the lambda, so one bad row does not keep the
    // following rows from being checked.
    auto check = [](const ControlsBuild& build, PF_ParamIndex index, const char* member) {
        // Both bounds come before the subtraction below: an index under 7 would turn into a huge
        // unsigned position. The upper bound is compared with the index itself, so paramCount also
        // counts the seven positions before the first stored row.
        ASSERT_GE(index, 7) << member;
        ASSERT_LT(index, build.paramCount) << member;
        const PF_ParamType type = build.params[std::size_t(index - 7)].type;
        EXPECT_NE(type, PF_Param_GROUP_START) << member;
        EXPECT_NE(type, PF_Param_GROUP_END) << member;
    };
    for (const EmitterBinding& b : kEmitterBindings)
        check(kEmitterControlsBuild, b.index, b.member);
    // The auxiliary has no build of its own; its rows are looked up in the emitter's.
    for (const EmitterBinding& b : kAuxilaryBindings)
        check(kEmitterControlsBuild, b.index, b.member);
    for (const ParticleBinding& b : kParticleBindings)
        check(kParticleControlsBuild, b.index, b.member);
}

// Follows each binding both ways: the record's member must point at the node's parameter, and the
// parameter must remember the member's address only if it was registered as a destination. The
// entries have to come from the list that registered these bindings, because an index not found
// there counts as no destination.
template <class Record, class Node>
void ExpectBound(Node& node, Record& record, std::span<const NodeRecordBinding<Record>> bindings,
                 std::span<const NodeParamEntry> entries) {
    for (const NodeRecordBinding<Record>& b : bindings) {
        ExternalParam* param = node.externalControls.FindParam(b.index);
        ASSERT_NE(param, nullptr) << b.member;
        EXPECT_EQ(*b.slot(record), param) << b.member;
        // Linked entries leave this false too, so the emitter's 7 and 8 are expected to have a
        // null outPointer although they feed node fields through targets.
        bool destination = false;
        for (const NodeParamEntry& e : entries)
            if (e.index == b.index)
                destination = e.form == NodeParamForm::destination;
        // An out-pointer member is remembered by its parameter; others are not.
        EXPECT_EQ(param->outPointer, destination ? b.slot(record) : nullptr) << b.member;
    }
}

// A constructed node holds each registered parameter once, in its order, and each bound member
// holds its parameter; members the kind does not bind stay empty.
TEST(EmitterParticleNodes, ConstructedNodesHoldTheirBindings) {
    EmitterNode emitter;
    std::vector<PF_ParamIndex> order;
    for (std::size_t i = 0; i < emitter.externalControls.ParamCount(); ++i)
        order.push_back(emitter.externalControls.ParamIndex(i));
    std::vector<PF_ParamIndex> expected;
    for (const Expected& e : kEmitter)
        expected.push_back(e.index);
    EXPECT_EQ(order, expected);
    ExpectBound(emitter, emitter.emitterRecord, kEmitterBindings, FindNodeParamList("EmitterNode")->entries);
    // Both kinds use the same record type, so the auxiliary members exist in a plain emitter's
    // record and must be null there.
    for (const EmitterBinding& b : kAuxilaryBindings)
        EXPECT_EQ(*b.slot(emitter.emitterRecord), nullptr) << b.member;
    EXPECT_EQ(emitter.emitterRecord.auxiliary, 0);
    // The type and emitting type also feed the node's fields.
    EXPECT_EQ(emitter.externalControls.FindParam(7)->targets, std::vector<void*>{&emitter.emitterType});
    EXPECT_EQ(emitter.externalControls.FindParam(8)->targets, std::vector<void*>{&emitter.emittingType});

    // The expected list still holds the emitter's indices and is extended, not cleared: the
    // auxiliary registers all the emitter's parameters first and its own after them.
    AuxilaryNode auxiliary;
    for (const Expected& e : kAuxilary)
        expected.push_back(e.index);
    order.clear();
    for (std::size_t i = 0; i < auxiliary.externalControls.ParamCount(); ++i)
        order.push_back(auxiliary.externalControls.ParamIndex(i));
    EXPECT_EQ(order, expected);
    // The inherited bindings are checked against the emitter's entries. In the auxiliary's own
    // list an index such as 10 is absent, so the rate would wrongly be expected to have no
    // outPointer.
    ExpectBound(auxiliary, auxiliary.emitterRecord, kEmitterBindings,
                FindNodeParamList("EmitterNode")->entries);
    ExpectBound(auxiliary, auxiliary.emitterRecord, kAuxilaryBindings,
                FindNodeParamList("AuxilaryNode")->entries);
    EXPECT_EQ(auxiliary.emitterRecord.auxiliary, 1);

    ParticleNode particle;
    order.clear();
    for (std::size_t i = 0; i < particle.externalControls.ParamCount(); ++i)
        order.push_back(particle.externalControls.ParamIndex(i));
    // Cleared this time, since the particle's parameters do not build on the emitter's.
    expected.clear();
    for (const Expected& e : kParticle)
        expected.push_back(e.index);
    EXPECT_EQ(order, expected);
    ExpectBound(particle, particle.particleRecord, kParticleBindings,
                FindNodeParamList("ParticleNode")->entries);
    EXPECT_TRUE(particle.particleRecord.modelRenderBundles.empty());
    EXPECT_FALSE(particle.particleRecord.cachedParams);
}

// A shared cache handle for tests: the cache classes belong to the simulation, so the handle shares
// ownership of a stand-in object and is never dereferenced.
template <class Cache> std::shared_ptr<Cache> StandInCache(const std::shared_ptr<int>& owner) {
    // The aliasing constructor shares the owner's control block while storing the cast pointer.
    // Each copy of the handle therefore raises owner's use count, and the last one to go deletes
    // the int, never a Cache.
    return std::shared_ptr<Cache>(owner, reinterpret_cast<Cache*>(owner.get()));
}

// Works for bindings the kind lacks as well: FindParam then gives null for the copy, so the member
// must be null, and the comparison with the source is skipped. That is how the auxiliary rows are
// checked on plain emitters.
template <class Record>
void ExpectOwnParams(const NodeWithExternalControls& copy, const NodeWithExternalControls& source,
                     Record& record, std::span<const NodeRecordBinding<Record>> bindings) {
    for (const NodeRecordBinding<Record>& b : bindings) {
        EXPECT_EQ(*b.slot(record), copy.externalControls.FindParam(b.index)) << b.member;
        // A plain member-by-member copy would leave the source's pointers in the new record, and
        // they would dangle once the source node is destroyed.
        if (ExternalParam* theirs = source.externalControls.FindParam(b.index)) {
            EXPECT_NE(*b.slot(record), theirs) << b.member;
        }
    }
}

// A copy made by the class registry takes the source's record values but its members refer to the
// copy's own parameters; an emitter copied onto an emitter keeps the auxiliary members empty.
TEST(EmitterParticleNodes, RegistryCopiesReferToTheirOwnParameters) {
    // Must run before the GetClassData calls below, which name the kinds by string.
    RegisterNodeKindClasses();
    auto owner = std::make_shared<int>(0);
    {
        EmitterNode from, to;
        from.emitterRecord.layerID = 7;
        from.emitterRecord.cachedParams = StandInCache<emitter_cached_params>(owner);
        // The destination comes before the source in this call. Both nodes were fully constructed
        // beforehand, so the copy overwrites a record already bound to its own parameters.
        GetClassData(nullptr, "EmitterNode", 1, &to, &from);
        EXPECT_EQ(to.emitterRecord.layerID, 7);
        EXPECT_EQ(to.emitterRecord.cachedParams, from.emitterRecord.cachedParams);
        ExpectOwnParams(to, from, to.emitterRecord, kEmitterBindings);
        ExpectOwnParams(to, from, to.emitterRecord, kAuxilaryBindings);
        EXPECT_EQ(to.emitterRecord.secondaryPercent, nullptr);
    }
    {
        AuxilaryNode from, to;
        GetClassData(nullptr, "AuxilaryNode", 1, &to, &from);
        EXPECT_EQ(to.emitterRecord.auxiliary, 1);
        ExpectOwnParams(to, from, to.emitterRecord, kEmitterBindings);
        ExpectOwnParams(to, from, to.emitterRecord, kAuxilaryBindings);
        EXPECT_NE(to.emitterRecord.secondaryPercent, nullptr);
    }
    {
        ParticleNode from, to;
        from.particleRecord.textureLayerSet = {4};
        GetClassData(nullptr, "ParticleNode", 1, &to, &from);
        EXPECT_EQ(to.particleRecord.textureLayerSet.size(), 1u);
        ExpectOwnParams(to, from, to.particleRecord, kParticleBindings);
    }
    // The emitter pair raised the count to 3, one for the owner and one for each record. Its block
    // has ended, so a count above 1 would mean that a node kept its handle after destruction.
    EXPECT_EQ(owner.use_count(), 1);
}

// Copies take every reference, value and list and share the cache; a copy onto itself changes
// nothing; destroying a record that never held a cache is harmless.
TEST(EmitterParticleRecords, CopiesShareTheCacheAndKeepTheLists) {
    auto owner = std::make_shared<int>(0);
    {
        SimParticleData a;
        a.active = 1;
        a.textureIndices = {3, 4};
        a.textureLayerSet = {9};
        a.modelRenderBundles.push_back(&a);
        // The record's own address serves as a recognisable pointer value; the test only compares
        // it and never reads through it.
        a.life = reinterpret_cast<ExternalParam*>(&a);
        a.sizeOverLife.table.assign(kSimGraphTableSize, 0.5f);
        a.sizeOverLife.valid = 1;
        a.shadowNameFilter.text = "Shadow";
        a.cachedParams = StandInCache<particle_cached_params>(owner);
        a.AddExtraParam("particle_texture_layer_set", nullptr);
        EXPECT_EQ(owner.use_count(), 2);
        // Default-constructed first, so that the next statement runs copy assignment; the emitter
        // record further down covers the copy constructor.
        SimParticleData b;
        b = a;
        EXPECT_EQ(owner.use_count(), 3);
        EXPECT_EQ(b.active, 1);
        EXPECT_EQ(b.life, a.life);
        // Both sides are brought to the same vector type, so the comparison covers the elements
        // and their order whatever container the record uses.
        EXPECT_EQ(std::vector<std::int32_t>(b.textureIndices.begin(), b.textureIndices.end()),
                  (std::vector<std::int32_t>{3, 4}));
        EXPECT_EQ(b.textureLayerSet.size(), 1u);
        EXPECT_EQ(b.sizeOverLife.table, a.sizeOverLife.table);
        EXPECT_EQ(b.sizeOverLife.valid, 1);
        EXPECT_EQ(b.shadowNameFilter.text, "Shadow");
        EXPECT_EQ(b.modelRenderBundles.size(), 1u);
        ASSERT_EQ(b.extraParams.size(), 1u);
        EXPECT_STREQ(b.extraParams[0].name, "particle_texture_layer_set");
        // Overwriting drops the old target's reference.
        b = SimParticleData();
        // Three references before the assignment: owner, a and b. The temporary holds no cache, so
        // b gives up its handle and two remain.
        EXPECT_EQ(owner.use_count(), 2);
        // Going through a reference still assigns the record to itself but avoids the
        // self-assignment warning that some compilers give for a plain a = a. An assignment that
        // cleared its target before copying would lose the two texture indices and the table here.
        SimParticleData& self = a;
        a = self;
        EXPECT_EQ(a.textureIndices.size(), 2u);
        EXPECT_EQ(a.sizeOverLife.table.size(), std::size_t(kSimGraphTableSize));
        EXPECT_EQ(owner.use_count(), 2);
    }
    EXPECT_EQ(owner.use_count(), 1);
    {
        SimEmitterData a;
        a.auxiliary = 1;
        a.layerID = 12;
        a.layerInPoint = 0.5f;
        a.lightIntensities.push_back(nullptr);
        a.cachedParams = StandInCache<emitter_cached_params>(owner);
        // Copy construction, so there is no earlier state in b to release; the count goes straight
        // from 2 to 3.
        SimEmitterData b(a);
        EXPECT_EQ(owner.use_count(), 3);
        EXPECT_EQ(b.auxiliary, 1);
        EXPECT_EQ(b.layerID, 12);
        EXPECT_EQ(b.layerInPoint, 0.5f);
        EXPECT_EQ(b.lightIntensities.size(), 1u);
    }
    EXPECT_EQ(owner.use_count(), 1);
    // A default model record starts with null references and a bevel profile marked as varying but
    // not yet valid. Copying it must work in this empty state too.
    SimModelData model;
    EXPECT_EQ(model.modelFile.param, nullptr);
    EXPECT_EQ(model.extrudeBevelProfile.varying, 1);
    EXPECT_FALSE(model.extrudeBevelProfile.valid);
    EXPECT_EQ(model.acceptShadow, nullptr);
    SimModelData copy(model);
    EXPECT_EQ(copy.active, 0);
}

} // namespace
