// The manipulator, physics-parameters, material and splitter kinds: their registered controls
// parameters in order, the record member each one is stored in, copies of their records, the
// material's visibility and the material bundles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKinds.h"
#include "nodes/tables/NodeAppearanceTables.h"
#include "nodes/tables/NodeParamTables.h"
#include "nodes/tables/NodeRecordBindings.h"
#include "tests/support/node_graph.h"

namespace {

// Each kind's registrations in order as "index member" pairs: "-" for a registered-only index, a
// trailing "*" for a member bound through an out-pointer.
struct KindRegistrations {
    // Key for the registry in Make, for FindNodeParamList and, through the node's own class name,
    // for ForceRecordBindings, so it must match the registered spelling exactly.
    const char* className;
    // Parse splits this on whitespace. Adjacent literals are joined without a separator, so a
    // piece that ends in a member name needs its trailing space: "26 mapProjectionType" followed
    // directly by "27 mapProjectionApply" would read as the member "mapProjectionType27", and the
    // next index read would then fail on a word.
    const char* registrations;
};

// clang-format off
const KindRegistrations kRegistrations[] = {
    {"ForcesNode",
     "7 gravity 8 gravityRandomness 10 windX 11 windY 12 windZ 17 airDensity 13 spin 14 spinFrequency 9 "
     "windAndSpinOverLife 15 spinResistance "},
    {"FieldsNode",
     "66 - 78 - 31 - 44 - 45 - 52 - 53 - 60 - 7 type 8 originType 9 originNameFilter 11 positionXY 12 "
     "positionZ 41 invert 32 size 33 sizeY 34 sizeZ 13 amount 47 particleSizeAmount 46 "
     "particlePositionAmount 48 particleColourAmount 50 particleOpacityAmount 51 particleBlurAmount 49 "
     "particleColour 61 particleTwistAmount 62 particleTwistDistance 63 rotationAxisOrSpiralType 64 "
     "rotationAmountOrSpiralAmount 65 spiralAmountBySize 14 particleBendAmount 15 particleStretchAmount 16 "
     "particleTwisterAmount 38 axisChoice 40 randomize 42 amountOverLife 39 feather 57 scaleX 58 scaleY 59 "
     "scaleZ 54 rotateX 55 rotateY 56 rotateZ 35 orientationX 36 orientationY 37 orientationZ 43 "
     "projectionType 68 modelPositionXY* 69 modelPositionZ* 70 modelAngleX* 71 modelAngleY* 72 "
     "modelAngleZ* 73 modelSize* 77 modelFile* 76 modelNormalizeToSize* 75 modelSnapToCentre* 17 - 30 - 23 "
     "mapValueOverLength 24 mapColourOverLength* 20 mapSourceLayer* 21 mapTimeSample 26 mapProjectionType "
     "27 mapProjectionApply 18 mapType 25 mapUseSelection 19 mapSizeType 28 mapAffectType 22 "
     "mapSampleQuality 29 mapAffectOffset 10 affectArea "},
    {"ReplicatorEmitterNode",
     "29 noiseOrReplicaType 30 copiesOrIterations 31 replicaDensity 107 linkAgeToCopies 32 replicaOriginXY "
     "33 replicaOriginZ 36 replicaOffsetX 37 replicaOffsetY 38 replicaOffsetZ 42 replicaScaleX 43 "
     "replicaScaleY 44 replicaScaleZ 39 replicaRotateX 40 replicaRotateY 41 replicaRotateZ 52 "
     "offsetPosition 53 offsetAngle 55 offsetOpacity 54 offsetColour 60 sourceOpacity 56 innerRotateX 57 "
     "innerRotateY 58 innerRotateZ 65 sphereSegmentsX 66 sphereSegmentsY 62 sphereSizeX 63 sphereSizeY 64 "
     "sphereSizeZ 67 sphereOrientToCentre 68 sphereFull 74 gridX 75 gridY 76 gridZ 71 gridSizeX 72 "
     "gridSizeY 73 gridSizeZ 77 gridFull 79 - 87 - 70 - 78 - 61 - 69 - 35 - 50 - 51 - 59 - 80 "
     "pathOffsetPath 82 colourOverPath* 83 colourMixOverLife* 84 sizeOverPath* 85 opacityOverPath 112 - "
     "131 - 114 extraCopiesRandom 109 extraCopiesTrim 115 extraChance 46 extraOriginType 118 "
     "extraRandomScale 116 extraRandomRotation 117 extraRandomPosition 119 extraRandomOpacity 86 "
     "extraEmitterSizeOverPath 110 trimReplicatesOverLife 108 replicatesOverLife 127 extraDoNotRotate 130 "
     "extraReseed 129 extraSeed 126 extraFlip 88 - 92 - 89 cornersSubType 90 cornersMaximum 91 "
     "cornersRandom 93 - 105 - 94 curlAxis 96 curlScale 95 curlStep 97 curlLevels 98 curlAmplitude 99 "
     "curlFrequency 101 curlEvolution 100 curlEvolutionSpeed 102 curlOffsetX 103 curlOffsetY 104 "
     "curlOffsetZ 120 - 125 - 121 facesOn 122 renderParticles 124 facesSize 123 skipFaces 34 "
     "pathNameFilter 45 pathOffset 47 affectOrOffsetUsing 48 offsetTextureType 49 offsetTextureFrames 106 "
     "- 111 - 113 randomType 128 replicateLastOnly 81 applyToSource "},
    {"TransformNode",
     "16 anchorXY 17 anchorZ 18 transformX 19 transformY 20 transformZ 24 transformScaleX 25 "
     "transformScaleY 26 transformScaleZ 21 transformRotateX 22 transformRotateY 23 transformRotateZ 27 "
     "scaleParticles 28 opacityParticles "},
    {"ForcesNodeTurbulence",
     "19 turbulenceType 20 turbulenceAxisChoice 21 turbulenceAffect 22 turbulenceApplyType 23 "
     "turbulenceRandomize 24 turbulenceOriginXY 25 turbulenceOriginZ 26 turbulencePosition 32 "
     "turbulenceFractalScale 29 turbulenceOpacity 30 turbulenceRotation 33 turbulenceLevels 34 "
     "turbulenceAmplitude 35 turbulenceFrequency 37 turbulenceEvolution 27 turbulenceScale 28 "
     "turbulenceColour 38 turbulenceOffsetX 39 turbulenceOffsetY 40 turbulenceOffsetZ 36 "
     "turbulenceEvolutionSpeed 31 turbulenceOverLife* 41 turbulenceSphereSize 42 turbulenceSphereFeather "},
    {"LightsNode",
     "7 lightsOn 8 lightsNameFilter 9 ambient 10 diffuse 11 specular 12 specularShininess 13 "
     "reflectionLayer 14 reflectionOpacity "},
    {"MotionNode",
     "79 motionType 80 motionSetting80 85 motionOriginXY 86 motionOriginZ 87 motionOrientX 88 "
     "motionOrientY 89 motionOrientZ 94 pathSpeed 83 motionNameFilter 108 motionOverLife 96 "
     "motionAmplitude 98 motionFrequency 99 motionDecay 100 bounceTime 97 motionRandomness 95 "
     "pathSpeedRandom 101 maximumDelay 91 motionOffsetX 92 motionOffsetY 93 motionOffsetZ 82 "
     "motionSetting82 102 maximumDelayPercent 105 bounceSetPosition 106 bounceSetScale 81 motionSetting81 "
     "104 bounceRandomness 103 delayRandomness 107 pathOrientation "},
    {"ModelDeformNode",
     "21 - 31 - 7 type 9 positionXY 10 positionZ 30 invert 22 size 23 sizeY 24 sizeZ 11 amount 32 "
     "particlePositionAmount 12 particleBendAmount 28 axisChoice 29 feather 25 orientationX 26 "
     "orientationY 27 orientationZ 13 - 20 - 15 mapSourceLayer* 17 mapProjectionType 18 mapProjectionApply "
     "14 mapSizeType 16 mapSampleQuality 19 mapAffectOffset 8 affectArea 33 turbulenceType 34 "
     "turbulenceAxisChoice 35 turbulenceAffect 36 turbulenceOriginXY 37 turbulenceOriginZ 38 "
     "turbulencePosition 39 turbulenceFractalScale 40 turbulenceLevels 41 turbulenceAmplitude 42 "
     "turbulenceFrequency 44 turbulenceEvolution 45 turbulenceOffsetX 46 turbulenceOffsetY 47 "
     "turbulenceOffsetZ 43 turbulenceEvolutionSpeed 49 turbulenceSphereSize 50 turbulenceSphereFeather 48 "
     "copiesOrIterations 51 transformX 52 transformY 53 transformZ 57 transformScaleX 58 transformScaleY "
     "59 transformScaleZ 54 transformRotateX 55 transformRotateY 56 transformRotateZ "},
    {"PhysicsForcesNode",
     "7 type 19 windX 20 windY 21 windZ 22 rotateX 23 rotateY 24 rotateZ 13 randomize 10 positionXY 11 "
     "positionZ 14 amount 15 rotationAmountOrSpiralAmount 16 rotationAxisOrSpiralType 17 amountOverLife 18 "
     "sphereSize 9 affectOrOffsetUsing 12 originNameFilter 8 originType 25 noiseOrReplicaType 26 "
     "turbulenceType 27 turbulenceAxisChoice 28 turbulenceAffect 29 turbulenceOriginXY 30 "
     "turbulenceOriginZ 31 turbulencePosition 32 turbulenceFractalScale 33 turbulenceLevels 34 "
     "turbulenceAmplitude 35 turbulenceFrequency 37 turbulenceEvolution 38 turbulenceOffsetX 39 "
     "turbulenceOffsetY 40 turbulenceOffsetZ 36 turbulenceEvolutionSpeed 41 turbulenceSphereSize 42 "
     "turbulenceSphereFeather 43 pathSpeed 44 pathSpeedRandom 45 maximumDelayPercent 46 delayRandomness "},
    {"PhysicsParamsNode",
     "7 physicsType 8 simulatedObjectType 9 group 11 bounce 13 damping 15 randomize 12 massFactor 10 "
     "friction 17 axis 14 dampingOfForces 16 sleepUntilHit "},
    {"ReplicatorNode",
     "7 - 8 - 9 - 10 - 11 - 12 - 14 - 13 - 15 - "},
    {"MaterialNode",
     "7 materialType* 33 materialIdNumber* 8 - 15 - 11 diffuseColour* 9 diffuseAmount* 10 "
     "furtherSetting10* 14 diffuseMapOpacity* 12 diffuseMixAmount* 13 diffuseMapLayer* 26 bumpMapLayer* 16 "
     "- 19 - 17 furtherSetting17* 18 glossMapLayer* 20 - 23 - 21 furtherSetting21* 22 reflectionMapLayer* "
     "24 - 27 - 25 furtherSetting25* 32 textureTime* 28 - 31 - 29 transparentOpacity* 30 transparentMix* "},
    {"SplitterNode", "7 cloneTimeShift 8 cloneSeedShift"},
};
// clang-format on

struct Registration {
    // Number under which the kind registers the parameter. It is unique within a kind but not
    // across kinds: 7 is gravity for ForcesNode and type for FieldsNode.
    PF_ParamIndex index;
    std::string member; // empty: registered only
    // True when the parameter itself keeps the address of the record member, so that removing or
    // re-creating the parameter updates the member.
    bool outPointer;
};

// Turns a registration string into rows in the same order, which the tests compare position by
// position. "31 turbulenceOverLife*" gives {31, "turbulenceOverLife", true}, "66 -" gives {66, "",
// false} and "7 gravity" gives {7, "gravity", false}.
std::vector<Registration> Parse(const char* text) {
    std::vector<Registration> out;
    std::istringstream in(text);
    PF_ParamIndex index = 0;
    std::string member;
    // The loop ends at the first pair that cannot be read, whether at the end of the text or at a
    // malformed entry. A typing error therefore shortens the result without a message here, and
    // the tests notice it through their comparison of list sizes.
    while (in >> index >> member) {
        Registration r{index, member, false};
        if (r.member == "-")
            r.member.clear();
        // The dash case above may just have emptied the string, and back() on an empty string is
        // undefined, so the emptiness check has to come first.
        if (!r.member.empty() && r.member.back() == '*') {
            r.member.pop_back();
            r.outPointer = true;
        }
        out.push_back(r);
    }
    return out;
}

// Creates a node by class name through the registry, with no global data, and hands ownership to
// the caller. Registration runs on every call, so each test can use this on its own without a
// fixture. The result is empty when the created object is not a node with external controls, which
// is why callers assert on it.
std::unique_ptr<NodeWithExternalControls> Make(const char* className) {
    RegisterNodeKindClasses();
    GRFX_SerializingClass* object = GRFX_CreateClass(nullptr, className);
    // The registry returns the general serializing type. If the cast fails, the object still
    // belongs to this function and has to be deleted through the original pointer, because the
    // cast one is null.
    auto* node = dynamic_cast<NodeWithExternalControls*>(object);
    if (node == nullptr)
        delete object;
    return std::unique_ptr<NodeWithExternalControls>(node);
}

// The bound member of `node` for `index` as (name, slot), from the kind's table.
struct Bound {
    // Name from the binding table, used for comparison with the listed name and in failure
    // messages. It is null when no row matched.
    const char* member = nullptr;
    // Address of the member inside one particular node's record, not the parameter itself. It is
    // valid only while that node lives, and null means that the kind has no binding for the index.
    ExternalParam** slot = nullptr;
};

// Looks up an index in a kind's binding table. A row holds no address, only a way to reach its
// member in a given record, so applying slot to the record passed in gives the place in that very
// node. This works for any record type whose table uses NodeRecordBinding.
template <class Record>
Bound Find(std::span<const NodeRecordBinding<Record>> bindings, Record& record, PF_ParamIndex index) {
    // The first row with the index wins, so a second row with the same index in a table would go
    // unnoticed here.
    for (const NodeRecordBinding<Record>& b : bindings)
        if (b.index == index)
            return {b.member, b.slot(record)};
    // An empty Bound is the expected answer for an index listed with "-", and callers test slot
    // for null before they dereference it.
    return {};
}

// Chooses the record and the table that belong to the node's actual class, then delegates to Find.
// The slot that comes back points into the node passed in.
Bound BindingOf(NodeWithExternalControls* node, PF_ParamIndex index) {
    // PhysicsParamsNode carries a forceRecord as well as its physicsRecord, so it is tested ahead
    // of the manipulator case. Its bindings must be looked up in the second record, and matching
    // it as a plain manipulator would search the wrong table.
    if (auto* p = dynamic_cast<PhysicsParamsNode*>(node))
        return Find(PhysicsParamsRecordBindings(), p->physicsRecord, index);
    // The manipulator kinds share one record type but have different tables, hence the lookup by
    // class name. The same index can lead to different members: 9 is windAndSpinOverLife for
    // ForcesNode and ambient for LightsNode.
    if (auto* m = dynamic_cast<ManipulatorNodeData*>(node))
        return Find(ForceRecordBindings(node->GetClassName()), m->forceRecord, index);
    if (auto* m = dynamic_cast<MaterialNode*>(node))
        return Find(MaterialRecordBindings(), m->materialRecord, index);
    if (auto* s = dynamic_cast<SplitterNode*>(node))
        return Find(SplitterRecordBindings(), s->flowRecord, index);
    // Reached by a node whose class has none of these records; it is treated as binding nothing.
    return {};
}

// Every SimForceData member some kind binds (together the kinds bind them all), one row each.
std::vector<ForceRecordBinding> AllForceMembers() {
    // Collects rows kind by kind and skips a member whose name is already present. positionXY, for
    // example, is bound by FieldsNode at 11, ModelDeformNode at 9 and PhysicsForcesNode at 10, and
    // only the FieldsNode row is kept. The index in a row is therefore meaningful for the first
    // kind alone, and users of this list should rely on member and slot only.
    std::vector<ForceRecordBinding> all;
    for (const char* c :
         {"ForcesNode", "FieldsNode", "ReplicatorEmitterNode", "TransformNode", "ForcesNodeTurbulence",
          "LightsNode", "MotionNode", "ModelDeformNode", "PhysicsForcesNode"})
        for (const ForceRecordBinding& b : ForceRecordBindings(c))
            if (std::none_of(all.begin(), all.end(), [&](const ForceRecordBinding& a) {
                    // The names come from separate tables, so equal names may sit at different
                    // addresses and the text has to be compared rather than the pointers.
                    return std::strcmp(a.member, b.member) == 0;
                }))
                all.push_back(b);
    return all;
}

// ---- Registrations and bindings ----

// Each kind registers its indices in order and stores each bound one in the named member, through
// an out-pointer where marked; a member the kind does not bind stays empty.
TEST(ForceRecordBindings, EveryKindRegistersAndBindsAsListed) {
    // Built once for all kinds, because a row can be applied to the record of any manipulator node
    // regardless of which kind supplied it.
    const std::vector<ForceRecordBinding> allForce = AllForceMembers();
    // Adding a member to the record and binding it in a kind, or removing the last binding of one,
    // changes this count.
    EXPECT_EQ(allForce.size(), 227u); // every member of the manipulator record
    for (const KindRegistrations& k : kRegistrations) {
        SCOPED_TRACE(k.className);
        auto node = Make(k.className);
        ASSERT_NE(node, nullptr);
        const std::vector<Registration> expected = Parse(k.registrations);
        ExternalControls& controls = node->externalControls;
        // Sizes must agree before the loop, which uses the same position to index both the
        // expected rows and the registered parameters.
        ASSERT_EQ(controls.ParamCount(), expected.size());
        // Gathers the addresses bound in this node, so that the check after the loop can tell the
        // members that must be filled from those that must be empty.
        std::set<ExternalParam**> boundSlots;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Registration& r = expected[i];
            SCOPED_TRACE(r.index);
            ASSERT_EQ(controls.ParamIndex(i), r.index);
            ExternalParam* param = controls.Param(i);
            // Looks the index up independently of the registration, so the listed name, the
            // binding table and the parameter stored in the record are checked against each other.
            const Bound bound = BindingOf(node.get(), r.index);
            // A registered-only index must have no table row and no out-pointer, as either one
            // would mean that the parameter reaches a record after all.
            if (r.member.empty()) {
                EXPECT_EQ(bound.slot, nullptr) << bound.member;
                EXPECT_EQ(param->outPointer, nullptr);
                continue;
            }
            ASSERT_NE(bound.slot, nullptr);
            EXPECT_EQ(bound.member, r.member);
            // The record must hold the very parameter object registered at this position. Finding
            // the right member name is not enough, since the slot could still be empty or hold
            // another parameter.
            EXPECT_EQ(*bound.slot, param);
            // For a starred entry the out-pointer must be the address of the same slot the table
            // leads to. If it pointed elsewhere, a re-created parameter would update the wrong
            // member. Plain entries must leave it null.
            EXPECT_EQ(param->outPointer, r.outPointer ? bound.slot : nullptr);
            boundSlots.insert(bound.slot);
        }
        // Members of the manipulator record that the kind does not bind find no parameter.
        if (auto* m = dynamic_cast<ManipulatorNodeData*>(node.get())) {
            for (const ForceRecordBinding& b : allForce) {
                // Compares addresses rather than names or indices, because the rows in allForce
                // may come from another kind whose indices mean something different here.
                if (boundSlots.count(b.slot(m->forceRecord)) == 0) {
                    EXPECT_EQ(*b.slot(m->forceRecord), nullptr) << b.member;
                }
            }
        }
    }
}

// The registration tables the kinds register from hold the same lists.
TEST(ForceRecordBindings, RegistrationTablesHoldTheListedOrderAndForms) {
    for (const KindRegistrations& k : kRegistrations) {
        SCOPED_TRACE(k.className);
        const NodeParamList* list = FindNodeParamList(k.className);
        // Stops the test before the pointer is used, since the lookup gives null for a class name
        // without a table.
        ASSERT_NE(list, nullptr);
        const std::vector<Registration> expected = Parse(k.registrations);
        ASSERT_EQ(list->entries.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(list->entries[i].index, expected[i].index) << i;
            // A star corresponds to the destination form, and all else is plain. Registered-only
            // entries also count as plain, so this check does not separate "7 gravity" from "66
            // -"; the binding test above does that.
            EXPECT_EQ(list->entries[i].form,
                      expected[i].outPointer ? NodeParamForm::destination : NodeParamForm::plain)
                << expected[i].index;
        }
    }
}

// The physics-parameters node binds only its second record: every SimForceData member stays empty.
TEST(ForceRecordBindings, PhysicsParamsNodeLeavesItsForceRecordEmpty) {
    // Constructed directly rather than through the registry, which shows that the constructor
    // alone registers the parameters and fills physicsRecord.
    PhysicsParamsNode node;
    for (const ForceRecordBinding& b : AllForceMembers())
        EXPECT_EQ(*b.slot(node.forceRecord), nullptr) << b.member;
    // Index 16 is the sleepUntilHit entry in the list above. Checking one bound member shows that
    // the empty forceRecord is not simply the result of a node that bound nothing.
    EXPECT_EQ(node.physicsRecord.sleepUntilHit, node.externalControls.FindParam(16));
    EXPECT_EQ(node.forceRecord.subKind, 11);
}

// The replicator registers nine parameters and binds none.
TEST(ForceRecordBindings, ReplicatorRegistersWithoutBinding) {
    ReplicatorNode node;
    // Matches the nine "-" entries listed for ReplicatorNode, indices 7 to 15.
    EXPECT_EQ(node.externalControls.ParamCount(), 9u);
    EXPECT_TRUE(ForceRecordBindings("ReplicatorNode").empty());
    for (const ForceRecordBinding& b : AllForceMembers())
        EXPECT_EQ(*b.slot(node.forceRecord), nullptr) << b.member;
}

// An out-pointer member follows its parameter when it is re-created.
TEST(ForceRecordBindings, AnOutPointerMemberFollowsARecreatedParameter) {
    ForcesNodeTurbulence node;
    // The constructor has already stored the parameter here, through the out-pointer form that the
    // list marks with a star at index 31.
    ExternalParam* first = node.forceRecord.turbulenceOverLife.param;
    ASSERT_NE(first, nullptr);
    // Removal has to clear the member through the stored address. Otherwise the record would keep
    // a pointer to a parameter that is no longer registered.
    node.externalControls.RemoveParam(31);
    EXPECT_EQ(node.forceRecord.turbulenceOverLife.param, nullptr);
    // Passing the member's address again renews the link. The result is compared with the returned
    // pointer and not with the first one, because a new parameter may be allocated at the address
    // of the old one.
    ExternalParam* again = node.externalControls.AddParam(31, &node.forceRecord.turbulenceOverLife.param);
    EXPECT_EQ(node.forceRecord.turbulenceOverLife.param, again);
}

// ---- Records ----

// A cache pointer for the records without the simulation's cache classes: it shares the count of
// a plain block and is never dereferenced.
std::shared_ptr<param_cache_base> FakeCache() {
    // Uses the aliasing form of shared_ptr: ownership and count belong to the int block, while the
    // stored pointer merely has the cache type. When the last holder goes, the int is released and
    // no param_cache_base destructor runs. The block must outlive this function, which the
    // returned pointer ensures.
    auto block = std::make_shared<int>(0);
    return std::shared_ptr<param_cache_base>(block, reinterpret_cast<param_cache_base*>(block.get()));
}

// A record's copy takes its flags, sub-kind, type value, references, extra entries and shares the
// cache; a copy onto itself changes nothing.
TEST(ForceRecords, CopyTakesEveryMemberAndSharesTheCache) {
    SimForceData a;
    a.active = 1;
    a.showHelpers = 1;
    a.selected = 1;
    a.subKind = 6;
    a.typeValue = 3;
    // An arbitrary non-null address that is only copied and compared. The test depends on the
    // record not owning its parameters: copying, assigning or destroying a record must not touch
    // what they point to.
    auto* fake = reinterpret_cast<ExternalParam*>(std::uintptr_t(0x1000));
    a.turbulenceOverLife.param = fake;
    a.AddExtraParam("particle_texture_layer_set", fake);
    a.cachedParams = FakeCache();
    SimForceData b;
    // The target gets a cache of its own first, so the assignment has something to release. The
    // weak pointer observes that cache without adding to its count.
    b.cachedParams = FakeCache();
    std::weak_ptr<param_cache_base> old = b.cachedParams;
    b = a;
    EXPECT_TRUE(old.expired()); // the overwritten cache lost its only holder
    // The two holders are a and b, so a count of 2 shows that the cache was shared and not cloned,
    // and that no temporary holder remained.
    EXPECT_EQ(a.cachedParams.use_count(), 2);
    EXPECT_EQ(b.active, 1);
    EXPECT_EQ(b.showHelpers, 1);
    EXPECT_EQ(b.selected, 1);
    EXPECT_EQ(b.subKind, 6);
    EXPECT_EQ(b.typeValue, 3);
    EXPECT_EQ(b.turbulenceOverLife.param, fake);
    ASSERT_EQ(b.extraParams.size(), 1u);
    EXPECT_EQ(b.FindExtraParam("particle_texture_layer_set")->param, fake);

    // With the same object on both sides, an assignment that cleared its lists or released its
    // cache before reading the source would lose them. The checks below would then see no extra
    // entry or a count of 1 instead of 2.
    SimForceData& self = b;
    b = self;
    EXPECT_EQ(b.extraParams.size(), 1u);
    EXPECT_EQ(b.cachedParams.use_count(), 2);
    EXPECT_EQ(b.turbulenceOverLife.param, fake);
}

// Extra entries keep at most 63 characters of their name and are found by the whole name.
TEST(ForceRecords, ExtraEntriesHoldNamesOfAtMost63Characters) {
    SimParentData record;
    // Longer than the limit on purpose: 80 characters go in and 63 remain, with the entry still
    // stored and not rejected.
    const std::string longName(80, 'n');
    record.AddExtraParam(longName.c_str(), nullptr);
    record.AddExtraParam("particle_texture_layer_set", nullptr);
    // A null name is accepted and adds an entry with an empty name, so the list grows to three. A
    // null parameter is accepted as well, as in the two calls before.
    record.AddExtraParam(nullptr, nullptr);
    ASSERT_EQ(record.extraParams.size(), 3u);
    EXPECT_EQ(std::string(record.extraParams[0].name), std::string(63, 'n'));
    EXPECT_EQ(record.FindExtraParam(std::string(63, 'n').c_str()), &record.extraParams[0]);
    // The query is the first 22 characters of the stored name. A comparison limited to the query's
    // length would wrongly match it.
    EXPECT_EQ(record.FindExtraParam("particle_texture_layer"), nullptr);
    EXPECT_EQ(record.FindExtraParam("particle_texture_layer_set"), &record.extraParams[1]);
    EXPECT_EQ(record.extraParams[2].name[0], '\0');
    // A null query finds nothing, even though the third entry was added with a null name. It is
    // not treated as a search for the empty name.
    EXPECT_EQ(record.FindExtraParam(nullptr), nullptr);
}

// A node copied by the class registry keeps its own parameters in its records, never the source's;
// the source can go away without leaving the copy pointing at freed readers.
TEST(ForceRecords, ACopiedNodesRecordsPointAtItsOwnParameters) {
    for (const KindRegistrations& k : kRegistrations) {
        SCOPED_TRACE(k.className);
        auto from = Make(k.className);
        auto to = Make(k.className);
        ASSERT_TRUE(from && to);
        // The destination comes before the source. Both nodes are complete beforehand, so the copy
        // meets records that already point at the destination's parameters and must leave those
        // pointers referring to them.
        GetClassData(nullptr, k.className, 1, to.get(), from.get());
        for (const Registration& r : Parse(k.registrations)) {
            if (r.member.empty())
                continue;
            const Bound bound = BindingOf(to.get(), r.index);
            ASSERT_NE(bound.slot, nullptr) << r.index;
            // Compared with the parameter found in the copy itself. A plain memberwise copy of the
            // record would leave the source's pointer here and fail.
            EXPECT_EQ(*bound.slot, to->externalControls.FindParam(r.index)) << r.member;
        }
        // Destroys the source while the copy is still alive, so the copy's own destruction at the
        // end of the iteration runs without it.
        from.reset();
    }
}

// A node destroyed before any simulation drops its empty cache pointer without effect.
TEST(ForceRecords, NodesWithoutASimulationFreeCleanly) {
    for (const KindRegistrations& k : kRegistrations) {
        auto node = Make(k.className);
        ASSERT_NE(node, nullptr) << k.className;
        if (auto* m = dynamic_cast<ManipulatorNodeData*>(node.get())) {
            EXPECT_EQ(m->forceRecord.cachedParams, nullptr);
        }
    }
    SplitterNode splitter; // its bundling never ran: two empty lists
    EXPECT_TRUE(splitter.duplicates.empty());
    EXPECT_TRUE(splitter.branches.empty());
}

// ---- Visibility groups ----

// The show and hide lists of the deform and replica kinds for each popup value, as listed; the
// baseline writes the hide list only.
struct AppearanceCase {
    const char* className;
    // The parameter whose value changed, or kNodeAppearanceBaseline for the starting state that
    // belongs to no single parameter.
    A_long index;
    A_long value;
    // An empty vector differs from {-1}: it means that a list was written but holds only its
    // closing 0. Value 1 of index 29 in the replica kind is such a case, showing nothing while it
    // hides five groups.
    std::vector<A_long> show; // {-1}: left unchanged
    std::vector<A_long> hide;
};

// The tests prefill their buffers with -1, which does not occur among the listed indices, so
// finding it in front shows that the writer left the list alone.
const std::vector<A_long> kUnchanged = {-1};

// Order within a list matters, since whole vectors are compared. Values 4, 5 and 6 of the deform
// kind share one pair of lists, and its baseline reuses the hide list of value 1. Rows just
// outside the popup range, such as 0 and 8 for index 7 or 0 and 10 for index 29, expect both lists
// to stay unchanged, as do rows with an index that controls nothing.
std::vector<AppearanceCase> AppearanceCases() {
    const std::vector<A_long> deformHide1 = {9,  10, 22, 23, 24, 30, 11, 32, 12, 29, 21, 31,
                                             28, 13, 15, 17, 20, 14, 25, 26, 27, 18, 8,  16,
                                             19, 51, 52, 53, 54, 55, 56, 57, 58, 59};
    const std::vector<A_long> deformShow456 = {9, 10, 22, 23, 24, 11, 12, 29, 21, 31, 28, 25, 26, 27, 8};
    const std::vector<A_long> deformHide456 = {32, 30, 33, 36, 37, 38, 39, 42, 41, 40, 43, 44, 45,
                                               46, 47, 34, 35, 49, 50, 48, 13, 15, 17, 20, 14, 18,
                                               16, 19, 51, 52, 53, 54, 55, 56, 57, 58, 59};
    const char* d = "ModelDeformNode";
    const char* r = "ReplicatorEmitterNode";
    return {
        {d, 7, 1, {33, 36, 37, 38, 39, 42, 41, 40, 43, 44, 45, 46, 47, 34, 35, 49, 50, 48}, deformHide1},
        {d, 7, 2, {9, 10, 51, 52, 53, 54, 55, 56, 57, 58, 59}, {22, 23, 24, 30, 11, 32, 21, 31, 29, 12, 8,
                                                                25, 26, 27, 28, 33, 36, 37, 38, 39, 42, 41,
                                                                40, 43, 44, 45, 46, 47, 34, 35, 49, 50, 48,
                                                                13, 15, 17, 20, 14, 18, 16, 19}},
        {d, 7, 3, {9, 10, 22, 23, 24, 30, 11, 32, 29, 21, 31}, {12, 8,  25, 26, 27, 28, 33, 36, 37, 38, 39,
                                                                42, 41, 40, 43, 44, 45, 46, 47, 34, 35, 49,
                                                                50, 48, 13, 15, 17, 20, 14, 18, 16, 19, 51,
                                                                52, 53, 54, 55, 56, 57, 58, 59}},
        {d, 7, 4, deformShow456, deformHide456},
        {d, 7, 5, deformShow456, deformHide456},
        {d, 7, 6, deformShow456, deformHide456},
        {d,
         7,
         7,
         {9, 10, 11, 32, 13, 15, 17, 20, 14, 22, 23, 24, 25, 26, 27, 18, 16, 19, 21},
         {12, 29, 21, 28, 25, 26, 27, 8,  30, 33, 36, 37, 38, 39, 42, 41, 40, 43,
          44, 45, 46, 47, 34, 35, 49, 50, 48, 51, 52, 53, 54, 55, 56, 57, 58, 59}},
        {d, kNodeAppearanceBaseline, 0, kUnchanged, deformHide1},
        {d, 7, 0, kUnchanged, kUnchanged},
        {d, 7, 8, kUnchanged, kUnchanged},
        {d, 9, 1, kUnchanged, kUnchanged},
        {r, 29, 2, {70}, {93, 88, 61, 34}},
        {r, 29, 3, {61}, {93, 88, 70, 34}},
        {r, 29, 5, {88}, {93, 70, 61, 34}},
        {r, 29, 6, {34}, {93, 70, 61, 88}},
        {r, 29, 7, {34}, {93, 70, 61, 88}},
        {r, 29, 9, {93}, {70, 61, 88, 34}},
        {r, 29, 1, {}, {93, 88, 70, 61, 34}},
        {r, 29, 4, {}, {93, 88, 70, 61, 34}},
        {r, 29, 8, {}, {93, 88, 70, 61, 34}},
        {r, kNodeAppearanceBaseline, 0, kUnchanged, {93, 88, 70, 61, 34}},
        {r, 29, 0, kUnchanged, kUnchanged},
        {r, 29, 10, kUnchanged, kUnchanged},
        {r, 7, 2, kUnchanged, kUnchanged},
    };
}

// What a list holds up to its closing 0; {-1} when nothing was written into the prefilled list.
std::vector<A_long> Written(const std::vector<A_long>& list) {
    // Looking at the first entry is enough, because a writer that runs at all puts either an index
    // or the closing 0 there. So {-1, -1} gives {-1}, {0, -1} gives an empty vector and {9, 10, 0,
    // -1} gives {9, 10}.
    if (list[0] == -1)
        return kUnchanged;
    std::vector<A_long> out;
    for (std::size_t i = 0; i < list.size() && list[i] != 0; ++i)
        out.push_back(list[i]);
    return out;
}

TEST(ForceVisibility, DeformAndReplicaListsAsListed) {
    for (const AppearanceCase& c : AppearanceCases()) {
        SCOPED_TRACE(std::string(c.className) + " " + std::to_string(c.index) + "=" +
                     std::to_string(c.value));
        auto node = Make(c.className);
        ASSERT_NE(node, nullptr);
        // AppearenceGroup takes bare pointers without a size, so each buffer needs the full
        // kNodeAppearanceListRoom. The one entry beyond it is a guard that must still be -1
        // afterwards.
        std::vector<A_long> show(kNodeAppearanceListRoom + 1, -1), hide(kNodeAppearanceListRoom + 1, -1);
        node->AppearenceGroup(c.index, c.value, show.data(), hide.data());
        EXPECT_EQ(Written(show), c.show);
        EXPECT_EQ(Written(hide), c.hide);
        EXPECT_EQ(show[kNodeAppearanceListRoom], -1);
        EXPECT_EQ(hide[kNodeAppearanceListRoom], -1);
    }
}

// The kinds without lists of their own change neither list.
TEST(ForceVisibility, KindsWithoutListsLeaveBothUnchanged) {
    for (const char* c : {"ForcesNode", "TransformNode", "ForcesNodeTurbulence", "LightsNode",
                          "PhysicsParamsNode", "ReplicatorNode", "SplitterNode"}) {
        SCOPED_TRACE(c);
        auto node = Make(c);
        ASSERT_NE(node, nullptr);
        // The baseline and an ordinary index are both tried, since a kind could react to one and
        // not the other. The cast gives both elements the same type, which the braced list needs.
        for (A_long index : {kNodeAppearanceBaseline, A_long(7)}) {
            // Eight entries are enough only because these kinds write nothing. A kind that gains
            // lists of its own has to move to the test above, with its full-sized buffers.
            std::vector<A_long> show(8, -1), hide(8, -1);
            node->AppearenceGroup(index, 1, show.data(), hide.data());
            EXPECT_EQ(show, std::vector<A_long>(8, -1));
            EXPECT_EQ(hide, std::vector<A_long>(8, -1));
        }
    }
}

// A writer never passes the end of the list it is given, however long its row.
TEST(ForceVisibility, WritersStopAtTheListRoom) {
    std::vector<A_long> show(6, -1), hide(6, -1);
    // A room of 5 leaves four indices and the closing 0. The full show row for this value has
    // eleven entries, starting 9, 10, 51, 52, 53, so it is cut after 52, and the sixth entry keeps
    // its -1. The hide row is cut after 30 in the same way.
    ASSERT_TRUE(NodeAppearanceFill(kModelDeformAppearance, 7, 2, show.data(), hide.data(), 5));
    EXPECT_EQ(show, (std::vector<A_long>{9, 10, 51, 52, 0, -1}));
    EXPECT_EQ(hide, (std::vector<A_long>{22, 23, 24, 30, 0, -1}));
}

// ---- Material and splitter ----

TEST(MaterialNode, BaselineShowsEveryParameterAndNothingElseChanges) {
    MaterialNode node;
    // Prefilled with 5 rather than -1, so that untouched entries cannot be mistaken for the zeros
    // that the baseline writes.
    std::vector<A_long> show(kNodeAppearanceListRoom + 1, 5), hide(kNodeAppearanceListRoom + 1, 5);
    node.AppearenceGroup(7, 2, show.data(), hide.data());
    EXPECT_EQ(show, std::vector<A_long>(kNodeAppearanceListRoom + 1, 5));
    EXPECT_EQ(hide, std::vector<A_long>(kNodeAppearanceListRoom + 1, 5));
    // Runs after the call that must change nothing, because it overwrites the hide list. An
    // all-zero hide list means that nothing is hidden, and the show list is left as it was.
    node.AppearenceGroup(kNodeAppearanceBaseline, 0, show.data(), hide.data());
    EXPECT_EQ(show, std::vector<A_long>(kNodeAppearanceListRoom + 1, 5));
    // Checks the whole room and not just the first 0, so the baseline must clear the complete list
    // rather than only close it.
    for (std::size_t i = 0; i < kNodeAppearanceListRoom; ++i)
        ASSERT_EQ(hide[i], 0) << i;
    EXPECT_EQ(hide[kNodeAppearanceListRoom], 5); // nothing written past the list
    // Ties the room the table writers assume to the list size the node class declares. If they
    // drifted apart, a writer could run past a caller's buffer or stop too early.
    EXPECT_EQ(kNodeAppearanceListRoom, NodeWithExternalControls::kAppearenceListSize);
}

TEST(MaterialNode, IdentityAndRecord) {
    MaterialNode node;
    EXPECT_EQ(node.typeCode, 7);
    EXPECT_STREQ(node.NodeName(), "Material");
    EXPECT_EQ(node.SimulationRecord(), &node.materialRecord);
    EXPECT_EQ(node.flowRecord.flowKind, 0);
    EXPECT_EQ(node.materialRecord.materialType, node.externalControls.FindParam(7));
    EXPECT_EQ(node.materialRecord.furtherSetting25, node.externalControls.FindParam(25));
    SplitterNode splitter;
    // The splitter offers no simulation record of its own, unlike the material. Its shifts are
    // reached through the node carried in a bundle, as the last test shows.
    EXPECT_EQ(splitter.SimulationRecord(), nullptr);
    EXPECT_EQ(splitter.flowRecord.flowKind, 1);
    EXPECT_EQ(splitter.typeCode, 9);
    EXPECT_EQ(splitter.flowRecord.cloneTimeShift, splitter.externalControls.FindParam(7));
    EXPECT_EQ(splitter.flowRecord.cloneSeedShift, splitter.externalControls.FindParam(8));
}

// ---- Material bundles ----

using Graph = test_support::NodeGraph;

// A material alone makes one bundle of kind 2 holding only itself, its record's parameters bound.
TEST(MaterialBundles, AMaterialAloneMakesOneBundle) {
    Graph g;
    auto* material = g.Add<MaterialNode>("MaterialNode");
    g.Build();
    // A fatal check, because the next line takes the first element.
    ASSERT_EQ(g.data.materialBundles.size(), 1u);
    const MaterialBundle* bundle = g.data.materialBundles[0];
    EXPECT_EQ(bundle->kind, KM_MaterialBundleKind);
    EXPECT_EQ(bundle->materialNode, material);
    EXPECT_TRUE(bundle->nodes.empty());
    // The link runs both ways: the bundle names its material, and the material lists the bundle it
    // made.
    ASSERT_EQ(material->materialBundles.size(), 1u);
    EXPECT_EQ(material->materialBundles[0], bundle);
    auto* node = dynamic_cast<MaterialNode*>(bundle->materialNode);
    ASSERT_NE(node, nullptr);
    for (const MaterialRecordBinding& b : MaterialRecordBindings())
        EXPECT_EQ(*b.slot(node->materialRecord), node->externalControls.FindParam(b.index)) << b.member;
}

// Only manipulators above a material (the nodes its output feeds) join its bundle; the walk stops at
// any other node.
TEST(MaterialBundles, OnlyManipulatorsAboveJoin) {
    struct Case {
        const char* above;
        bool joins;
    };
    // Both outcomes are covered: the first two kinds join, the others do not. The bundle must
    // exist with its material in either case, so a node that does not join has no influence on the
    // making of the bundle.
    const Case cases[] = {
        {"ForcesNode", true},
        {"ModelDeformNode", true},
        {"EmitterNode", false},
        {"ParticleNode", false},
        {"SplitterNode", false},
        {"ModelNode", false},
        {"UIGroupNode", false},
        // A physics-forces node passes the check but joins node and model bundles only.
        {"PhysicsForcesNode", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.above);
        Graph g;
        auto* material = g.Add("MaterialNode");
        auto* above = g.Add(c.above);
        // The output of the first argument feeds the second, so the walk from the material goes
        // towards the node under test.
        Graph::Link(material, above);
        g.Build();
        ASSERT_EQ(g.data.materialBundles.size(), 1u);
        const MaterialBundle* bundle = g.data.materialBundles[0];
        EXPECT_EQ(bundle->materialNode, material);
        ASSERT_EQ(bundle->nodes.size(), c.joins ? 1u : 0u);
        if (c.joins) {
            EXPECT_EQ(bundle->nodes[0], above);
        }
    }
}

// A chain of manipulators joins in walk order; a particle above them ends the walk.
TEST(MaterialBundles, AManipulatorChainJoinsUpToTheFirstOtherNode) {
    Graph g;
    auto* material = g.Add("MaterialNode");
    auto* near = g.Add("ForcesNode");
    auto* far = g.Add("FieldsNode");
    auto* particle = g.Add("ParticleNode");
    // A manipulator that would join if it were reached. Its absence from the bundle shows that the
    // particle ends the walk and is not merely skipped.
    auto* beyond = g.Add("TransformNode");
    Graph::Link(material, near);
    Graph::Link(near, far);
    Graph::Link(far, particle);
    Graph::Link(particle, beyond);
    g.Build();
    ASSERT_EQ(g.data.materialBundles.size(), 1u);
    const MaterialBundle* bundle = g.data.materialBundles[0];
    ASSERT_EQ(bundle->nodes.size(), 2u);
    // The nearest manipulator comes first, as the walk starts at the material and moves along its
    // output.
    EXPECT_EQ(bundle->nodes[0], near);
    EXPECT_EQ(bundle->nodes[1], far);
}

// A material reached twice in one pass makes one bundle; the next pass makes a fresh one.
TEST(MaterialBundles, ReachedTwiceInOnePassMakesOneBundle) {
    Graph g;
    auto* material = g.Add<MaterialNode>("MaterialNode");
    g.Build();
    ASSERT_EQ(g.data.materialBundles.size(), 1u);
    // Calls the bundling again without starting a new build, as happens when a second path leads
    // to the same material. Neither the global list nor the node's own list may grow.
    material->Bundlize(nullptr, &g.data, false);
    EXPECT_EQ(g.data.materialBundles.size(), 1u);
    EXPECT_EQ(material->materialBundles.size(), 1u);
    // BundlizeAddSelf keeps one entry per bundle.
    material->BundlizeAddSelf(g.data.materialBundles[0], false);
    EXPECT_EQ(material->materialBundles.size(), 1u);
}

// The copies a splitter makes carry it among their data nodes, and through it its time and seed
// shifts for the simulation.
TEST(SplitterBundles, CopiesCarryTheSplitterWithItsShifts) {
    Graph g;
    auto* e = g.Add("EmitterNode");
    auto* p = g.Add("ParticleNode");
    auto* s = g.Add<SplitterNode>("SplitterNode");
    auto* m = g.Add("ForcesNode");
    Graph::Link(e, p);
    Graph::Link(p, s);
    Graph::Link(s, m);
    g.Build();
    // One emitter and particle pair gives two bundles here: the first is the original and the
    // second is the copy made by the splitter. The tests below rely on that order.
    ASSERT_EQ(g.data.nodeBundles.size(), 2u);
    const NodeBundle* copy = g.data.nodeBundles[1];
    ASSERT_EQ(copy->dataNodes.size(), 1u);
    // The data nodes are held by a more general type, so the simulation side has to cast before it
    // can read the shifts, just as this line does.
    auto* carried = dynamic_cast<SplitterNode*>(copy->dataNodes[0]);
    ASSERT_EQ(carried, s);
    EXPECT_EQ(carried->flowRecord.flowKind, SplitterNode::kFlowKind);
    EXPECT_EQ(carried->flowRecord.cloneTimeShift, s->externalControls.FindParam(7));
    EXPECT_EQ(carried->flowRecord.cloneSeedShift, s->externalControls.FindParam(8));
    // Without this check the comparison above could pass with null on both sides, if neither the
    // record nor the lookup had a parameter.
    EXPECT_NE(carried->flowRecord.cloneTimeShift, nullptr);
    // The original bundle carries no splitter, so the shifts apply to the copy alone.
    EXPECT_TRUE(g.data.nodeBundles[0]->dataNodes.empty());
}

} // namespace
