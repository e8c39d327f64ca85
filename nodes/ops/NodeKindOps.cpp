/*
 * Carries what the per-class tables say over to a node, its box or its controls. Each operation
 * first looks up the row of the class name and then works from that row alone; a class without a
 * row changes nothing and gives false or 0. No state is kept between calls.
 */
#include "nodes/ops/NodeKindOps.h"

#include <cstdio>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "nodes/tables/ClassRows.h"
#include "nodes/tables/NodeAppearanceTables.h"
#include "nodes/tables/NodeKindTable.h"

namespace {

struct AppearanceOfClass {
    const char* className;
    const NodeAppearanceTable* table;
};

const AppearanceOfClass kAppearances[] = {
    {"EmitterNode", &kEmitterAppearance},         {"AuxilaryNode", &kAuxilaryAppearance},
    {"ParticleNode", &kParticleAppearance},       {"FieldsNode", &kFieldsAppearance},
    {"MotionNode", &kMotionAppearance},           {"PhysicsForcesNode", &kPhysicsForcesAppearance},
    {"ModelDeformNode", &kModelDeformAppearance}, {"ReplicatorEmitterNode", &kReplicatorEmitterAppearance},
};

} // namespace

bool NodeKindAddConnectors(BasicNodeData& node, const char* className) {
    const NodeKindEntry* kind = FindNodeKind(className);
    if (kind == nullptr)
        return false;
    // Connectors the node already has are not looked at, so a second call passes the whole list
    // again.
    for (KM_ConnectorType type : kind->connectors)
        node.AddConnector(new ConnectorData(type));
    return true;
}

bool NodeKindSetupBox(BasicNodeUI& box, const char* className) {
    const NodeKindEntry* kind = FindNodeKind(className);
    if (kind == nullptr)
        return false;
    box.iconImageIndex = kind->icon;
    box.backgroundImageIndex = kind->background;
    // The buffer size bounds the copy: a longer title is cut and still ends in a null character.
    std::snprintf(box.title, sizeof box.title, "%s", kind->title);
    std::snprintf(box.kindLabel, sizeof box.kindLabel, "%s", kind->kindLabel);
    return true;
}

bool NodeKindAppearence(const char* className, A_long index, A_long value, A_long* show, A_long* hide,
                        std::size_t room) {
    const AppearanceOfClass* a = FindClassRow(kAppearances, className);
    // The null test guards the dereference; for a class without a row, both lists stay as the
    // caller left them.
    return a != nullptr && NodeAppearanceFill(*a->table, index, value, show, hide, room);
}

std::size_t RegisterNodeParams(ExternalControls& controls, std::span<const NodeParamEntry> entries,
                               const NodeParamTargets& targets) {
    std::size_t taken = 0;
    for (const NodeParamEntry& e : entries) {
        ExternalParam* param = nullptr;
        ExternalParam** out = nullptr;
        ExternalParam** member = nullptr;
        void* link = nullptr;
        // An entry's form selects at most one of the three targets. When the function for that
        // form is not set or returns null, the entry is still registered, by its index alone.
        if (e.form == NodeParamForm::destination && targets.destination)
            out = targets.destination(e.index);
        if (e.form == NodeParamForm::linked && targets.linkTarget)
            link = targets.linkTarget(e.index);
        if (e.form == NodeParamForm::plain && targets.member)
            member = targets.member(e.index);
        if (out != nullptr)
            param = controls.AddParam(e.index, out);
        else if (link != nullptr)
            param = controls.AddAndLinkParam(link, nullptr, e.index);
        else
            param = controls.AddParam(e.index);
        // Only plain entries get here with a slot. It is written even when AddParam gave null, so
        // it cannot keep an older pointer.
        if (member != nullptr)
            *member = param;
        // Counts parameters, not entries: ten entries of which two come back null give 8.
        if (param != nullptr)
            ++taken;
    }
    return taken;
}

std::size_t RegisterNodeParams(ExternalControls& controls, const char* className,
                               const NodeParamTargets& targets) {
    const NodeParamList* list = FindNodeParamList(className);
    // A result of 0 can mean an unknown class as well as a list from which nothing was taken.
    return list != nullptr ? RegisterNodeParams(controls, list->entries, targets) : 0;
}
