#include "simulation/SimInfo.h"

#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "nodes/NodeSimRecords.h"

namespace {

template <class Record> Record* RecordOf(QuorvaleBasicNode* node) {
    auto* withControls = dynamic_cast<NodeWithExternalControls*>(node);
    return withControls != nullptr ? dynamic_cast<Record*>(withControls->SimulationRecord()) : nullptr;
}

void AppendForceRecords(const BundleNodeList& nodes, std::vector<SimForceData*>& out) {
    for (QuorvaleBasicNode* node : nodes)
        if (SimForceData* record = RecordOf<SimForceData>(node))
            out.push_back(record);
}

} // namespace

SimBundle MakeSimBundle(const NodeBundle& bundle) {
    SimBundle out;
    out.emitter = RecordOf<SimEmitterData>(bundle.emitter);
    out.particle = RecordOf<SimParticleData>(bundle.particle);
    AppendForceRecords(bundle.upwardManipulators, out.manipulators);
    AppendForceRecords(bundle.downwardManipulators, out.emitter_manipulators);
    AppendForceRecords(bundle.nodeArray, out.physics_forces);
    return out;
}
