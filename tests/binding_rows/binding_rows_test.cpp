// Every record binding of every node kind against the parameter table of the controls build the kind
// names: the bound index is one of the build's own rows, and the row holds what the bound member
// takes (a plain value for a reference, the block of its kind for a sampled member).
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>

#include "Quorvale_controls_airforce/AE/AirForceControlsParams.h"
#include "Quorvale_controls_emitter/AE/EmitterControlsParams.h"
#include "Quorvale_controls_model_deform/AE/ModelDeformControlsParams.h"
#include "Quorvale_controls_particle/AE/ParticleControlsParams.h"
#include "Quorvale_controls_phys_forces/AE/PhysForcesControlsParams.h"
#include "Quorvale_controls_spaceforce/AE/SpaceForceControlsParams.h"
#include "Quorvale_controls_transform/AE/TransformControlsParams.h"
#include "host/standins/lights/LightsControlsParams.h"
#include "host/standins/material/MaterialControlsParams.h"
#include "host/standins/model/ModelControlsParams.h"
#include "host/standins/physparams/PhysParamsControlsParams.h"
#include "host/standins/splitter/SplitterControlsParams.h"
#include "nodes/tables/EmitterParticleBindings.h"
#include "nodes/tables/NodeKindTable.h"
#include "nodes/tables/NodeRecordBindings.h"

namespace {

// A build that a kind with bindings names must be listed here, or BuildOfClass returns null and
// the test fails for that kind.
const ControlsBuild* const kBuilds[] = {
    &kAirForceControlsBuild,   &kEmitterControlsBuild,    &kModelDeformControlsBuild, &kParticleControlsBuild,
    &kPhysForcesControlsBuild, &kSpaceForceControlsBuild, &kTransformControlsBuild,   &kLightsControlsBuild,
    &kMaterialControlsBuild,   &kModelControlsBuild,      &kPhysParamsControlsBuild,  &kSplitterControlsBuild,
};

// The lookup takes two steps: the class name finds the node kind, whose matchName is then compared
// as text with each listed build. The result is null when either step finds nothing.
const ControlsBuild* BuildOfClass(const char* className) {
    const NodeKindEntry* kind = FindNodeKind(className);
    if (kind == nullptr)
        return nullptr;
    for (const ControlsBuild* build : kBuilds)
        if (std::strcmp(build->matchName, kind->matchName) == 0)
            return build;
    return nullptr;
}

// Whether a row holds what a member of this kind takes.
bool RowHolds(RecordParamKind reads, const ControlsParamRow& row) {
    // For the block kinds below, a matching arb value is not enough; the row's type must be
    // arbitrary data as well.
    const bool arb = row.type == PF_Param_ARBITRARY_DATA;
    switch (reads) {
    case RecordParamKind::value:
        return row.type == PF_Param_FLOAT_SLIDER || row.type == PF_Param_POPUP ||
               row.type == PF_Param_CHECKBOX || row.type == PF_Param_POINT || row.type == PF_Param_ANGLE ||
               row.type == PF_Param_COLOR || row.type == PF_Param_LAYER;
    case RecordParamKind::lineGraph:
        return arb && row.arb == ControlsArbKind::lineGraph;
    case RecordParamKind::colourGraph:
        return arb && row.arb == ControlsArbKind::colorGraph;
    // Plain text and file paths are both stored in a text block, so they share one check.
    case RecordParamKind::text:
    case RecordParamKind::filePath:
        return arb && row.arb == ControlsArbKind::text;
    }
    // Reached only by a kind that no case handles, which then counts as a mismatch.
    return false;
}

template <class Record>
void ExpectRowsHoldBindings(const char* className, std::span<const NodeRecordBinding<Record>> bindings) {
    // This comes before the lookup because the test passes every node kind through here, and a
    // kind without bindings need not name a listed build.
    if (bindings.empty())
        return;
    const ControlsBuild* build = BuildOfClass(className);
    // A failed ASSERT returns from this function only, so the test still goes on to the next
    // class.
    ASSERT_NE(build, nullptr) << className << " names no controls build of the tables";
    for (const NodeRecordBinding<Record>& b : bindings) {
        const std::string where = std::string(className) + " " + b.member + " at " + std::to_string(b.index);
        // The lower bound is checked before the subtraction, whose negative result would wrap to a
        // huge row number when cast. An index equal to kControlsFirstRowIndex is row 0.
        ASSERT_GE(b.index, kControlsFirstRowIndex) << where;
        const std::size_t row = static_cast<std::size_t>(b.index - kControlsFirstRowIndex);
        // This has to stop the function, since the next check reads params[row] and would run past
        // the end.
        ASSERT_LT(row, build->params.size()) << where;
        // EXPECT lets the loop carry on, so one run reports every mismatched row of the class.
        EXPECT_TRUE(RowHolds(b.reads, build->params[row]))
            << where << ": row \"" << build->params[row].name << "\" of type " << build->params[row].type;
    }
}

TEST(BindingRows, EveryBoundRowHoldsWhatItsMemberTakes) {
    ExpectRowsHoldBindings("EmitterNode", kEmitterBindings);
    ExpectRowsHoldBindings("AuxilaryNode", kAuxilaryBindings);
    ExpectRowsHoldBindings("ParticleNode", kParticleBindings);
    ExpectRowsHoldBindings("PhysicsParamsNode", PhysicsParamsRecordBindings());
    ExpectRowsHoldBindings("MaterialNode", MaterialRecordBindings());
    ExpectRowsHoldBindings("SplitterNode", SplitterRecordBindings());
    ExpectRowsHoldBindings("ModelNode", ModelRecordBindings());
    // The force bindings are looked up by class name for every entry of kNodeKinds, so a kind
    // added to that table is covered without a new line here. Kinds whose list comes back empty
    // pass at once.
    for (const NodeKindEntry& kind : kNodeKinds)
        ExpectRowsHoldBindings(kind.className, ForceRecordBindings(kind.className));
}

} // namespace
