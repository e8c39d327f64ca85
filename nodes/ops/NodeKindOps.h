// The kinds' factory and description operations, answered from the kind tables: the connectors of
// a new node, the box's images and texts, the preset handler, the appearance lists and the
// registered controls parameters. Each kind's own operation is a call of one of these with its
// class name.
#pragma once

#include <functional>
#include <span>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "host/include/AE_Effect.h"
#include "nodes/tables/NodeParamTables.h"

class BasicNodeData;
class BasicNodeUI;
class QuorvaleNodePresetHadler;

// Appends the kind's connectors in its order (each a new ConnectorData the node owns). False for a
// class that is no node kind.
bool NodeKindAddConnectors(BasicNodeData& node, const char* className);

// Gives a new box the kind's icon, background, title and kind label. False for a class that is no
// node kind.
bool NodeKindSetupBox(BasicNodeUI& box, const char* className);

// The kind's appearance lists for (`index`, `value`); false when the kind has no table or the query
// names no row of it (nothing is written then).
bool NodeKindAppearence(const char* className, A_long index, A_long value, A_long* show, A_long* hide,
                        std::size_t room);

// Where registered parameters go: the record member a parameter of the destination form is handed
// to (null: registered plainly), the node field a linked parameter writes its value into, and the
// record member a plainly registered parameter is stored in (null: none).
struct NodeParamTargets {
    std::function<ExternalParam**(PF_ParamIndex)> destination;
    std::function<void*(PF_ParamIndex)> linkTarget;
    std::function<ExternalParam**(PF_ParamIndex)> member;
};

// Registers the entries in order with the node's ExternalControls; returns how many readers the
// table took (its room is ExternalControls::kMaxParams).
std::size_t RegisterNodeParams(ExternalControls& controls, std::span<const NodeParamEntry> entries,
                               const NodeParamTargets& targets = {});
// The class's list (none registered for a class without one).
std::size_t RegisterNodeParams(ExternalControls& controls, const char* className,
                               const NodeParamTargets& targets = {});
