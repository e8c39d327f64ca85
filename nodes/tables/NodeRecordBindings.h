// Which simulation-record member each registered controls parameter of a kind is stored in, kept as
// data: the manipulator kinds' SimForceData, the physics-parameters node's SimPhysicsParamsData, the
// material's SimMaterialData, the splitter's SimFlowData and the model's SimModelData. Registered-only
// indices have no row.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

#include "host/include/AE_Effect.h"
#include "nodes/NodeSimRecords.h"

class NodeWithExternalControls;

// What a record member takes from its parameter, known from the member's type: a plain value
// (number, popup, checkbox, point, angle, colour or layer), or the block a sampled member samples.
enum class RecordParamKind : std::uint8_t { value, lineGraph, colourGraph, text, filePath };

template <class Member> constexpr RecordParamKind RecordParamKindOf() {
    if constexpr (std::is_same_v<Member, SimParamLineGraph>)
        return RecordParamKind::lineGraph;
    else if constexpr (std::is_same_v<Member, SimParamColorGraph>)
        return RecordParamKind::colourGraph;
    else if constexpr (std::is_same_v<Member, SimParamTextBox>)
        return RecordParamKind::text;
    else if constexpr (std::is_same_v<Member, SimParamFilePath>)
        return RecordParamKind::filePath;
    else {
        static_assert(std::is_same_v<Member, ExternalParam*>,
                      "a record member is a reference or a sampled member");
        return RecordParamKind::value;
    }
}

template <class Record> struct NodeRecordBinding {
    PF_ParamIndex index;
    const char* member;               // the member's name, for lookups and messages
    RecordParamKind reads;            // what the member takes from the parameter
    ExternalParam** (*slot)(Record&); // where the member keeps its parameter
};

// The parameter reference of a record member: a plain reference, or the one a sampled member holds.
inline ExternalParam** RecordParamSlot(ExternalParam*& param) {
    return &param;
}
template <class Sampled> ExternalParam** RecordParamSlot(Sampled& sampled) {
    return &sampled.param;
}

// A binding row of `Record`: `index` to the member `member` (a reference or a sampled member), listed
// under `name`.
#define QV_RECORD_BINDING(Record, index, name, member)                                                       \
    NodeRecordBinding<Record> {                                                                              \
        index, name, RecordParamKindOf<decltype(Record::member)>(),                                          \
            [](Record& r) -> ExternalParam** { return RecordParamSlot(r.member); }                           \
    }

// The slot of the member bound to `index`; null when no row names the index.
template <class Record>
ExternalParam** FindBindingSlot(std::span<const NodeRecordBinding<Record>> bindings, Record& record,
                                PF_ParamIndex index) {
    for (const NodeRecordBinding<Record>& b : bindings)
        if (b.index == index)
            return b.slot(record);
    return nullptr;
}

// Points every bound member of `record` at the reader of its index in `controls` (null when none).
template <class Record, class Controls>
void RebindRecord(std::span<const NodeRecordBinding<Record>> bindings, Record& record,
                  const Controls& controls) {
    for (const NodeRecordBinding<Record>& b : bindings)
        *b.slot(record) = controls.FindParam(b.index);
}

using ForceRecordBinding = NodeRecordBinding<SimForceData>;
using PhysicsParamsRecordBinding = NodeRecordBinding<SimPhysicsParamsData>;
using MaterialRecordBinding = NodeRecordBinding<SimMaterialData>;
using FlowRecordBinding = NodeRecordBinding<SimFlowData>;
using ModelRecordBinding = NodeRecordBinding<SimModelData>;

// A manipulator kind's bindings into its SimForceData in registration order; empty for a class that
// binds none (the replicator, the physics-parameters node) or is no manipulator kind.
std::span<const ForceRecordBinding> ForceRecordBindings(const char* className);
std::span<const PhysicsParamsRecordBinding> PhysicsParamsRecordBindings();
std::span<const MaterialRecordBinding> MaterialRecordBindings();
std::span<const FlowRecordBinding> SplitterRecordBindings();
std::span<const ModelRecordBinding> ModelRecordBindings();

// The member of the node's own record that the kind binds to `index`; null when it binds none.
ExternalParam** NodeRecordSlot(NodeWithExternalControls* node, PF_ParamIndex index);
// Whether the node's kind binds parameters through this table.
bool NodeRecordHasBindings(const NodeWithExternalControls* node);
// Points every bound member of the node's records at the node's own reader of its index (null when
// the node has none); a record copied from another node keeps no reference into that node.
void RebindRecordParams(NodeWithExternalControls* node);
