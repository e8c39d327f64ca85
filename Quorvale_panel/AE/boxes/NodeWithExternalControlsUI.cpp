/*
 * Ties node boxes of the editor to their controls effects on the host's layer. A box finds its
 * effect by the node's UID, looked up afresh for each operation, and then takes over its name and
 * active flag, stores UI state in it, selects it, or hides and shows it; without an effect that
 * step is skipped. A click first records the current node in the global data, because the
 * visibility pass that follows compares against it, and then selects the effect in the host.
 * Selection boxes also fill their node's layer table from the composition and take those layers
 * out of other selection nodes. The free functions flip box switches across the selection and
 * notify the companion.
 */
#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "Quorvale_panel/AE/core/QuorvaleNodeBranches.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/LayerContolEffects.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/memory/GRFX_ScopedMem.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/uid/GR_UID.h"

namespace {

// The constructor of this namespace-scope object runs during static initialization, so the classes
// are registered without an explicit call. The order between source files is not fixed then, so
// the registration must not count on another file's statics being constructed already.
struct Registrar {
    Registrar() { RegisterExternalControlsUIClasses(); }
} gRegistrar;

// Parameters of every controls effect that MarkOnECW toggles: its first custom-UI area (4) and its
// "Dummy" parameter (6).
constexpr PF_ParamIndex kControlsFirstUIArea = 4;
constexpr PF_ParamIndex kControlsDummy = 6;

// The boxes of the editor's node container, or none.
template <class F> void ForEachBox(GR_UIGlobalData* globalData, F&& f) {
    // The callback runs while the child list is being walked, so it must not add, remove or
    // reorder boxes. Without an editor or container it is not called at all, and children that are
    // not node boxes are passed over.
    KM_GraphEditor* editor = KM_GetGraphEditor(globalData);
    DataContainer* holder = editor != nullptr ? editor->NodeContainer() : nullptr;
    if (holder == nullptr)
        return;
    for (BasicDataFacilities* child : holder->children)
        if (auto* box = dynamic_cast<BasicNodeUI*>(child))
            f(box);
}

// Sets or clears one dynamic-stream flag of a stream, not undoable.
A_Err SetStreamFlag(AEGP_SuiteHandler& suites, AEGP_StreamRefH stream, AEGP_DynStreamFlags flag, bool on) {
    return suites.DynamicStreamSuite2()->AEGP_SetDynamicStreamFlag(stream, flag, false, on ? 1 : 0);
}

// Makes the effect item {the instance's layer, index} the composition's selection: alone, or joining
// what is selected already.
A_Err SelectEffect(KM_GlobalData* data, AEGP_EffectIndex index, bool joinSelection) {
    // The error goes back to the caller, but a failure has no other effect here: the selection is
    // replaced only by the last call, once the collection holds the effect.
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    AEGP_CompH comp = nullptr;
    AEGP_Collection2H collection = nullptr;
    A_Err err = suites.LayerSuite5()->AEGP_GetLayerParentComp(data->host.layer, &comp);
    // Joining starts from a copy of the present selection, because AEGP_SetSelection replaces the
    // whole selection; starting from an empty collection therefore leaves the effect selected
    // alone.
    if (err == A_Err(0))
        err = joinSelection ? suites.CompSuite14()->AEGP_GetNewCollectionFromCompSelection(
                                  data->host.pluginID, comp, &collection)
                            : suites.CollectionSuite2()->AEGP_NewCollection(data->host.pluginID, &collection);
    if (err == A_Err(0)) {
        AEGP_CollectionItemV2 item{};
        item.type = AEGP_CollectionItemType_EFFECT;
        item.u.effect.layer.layerH = data->host.layer;
        item.u.effect.index = index;
        err = suites.CollectionSuite2()->AEGP_CollectionPushBack(collection, &item);
        if (err == A_Err(0))
            err = suites.CompSuite14()->AEGP_SetSelection(comp, collection);
    }
    // Both ways of getting the collection hand over a new one that must be disposed here, also
    // when adding the item or setting the selection failed. It is still null when none was
    // obtained.
    if (collection != nullptr)
        suites.CollectionSuite2()->AEGP_DisposeCollection(collection);
    return err;
}

// Switch toggles: the new value goes to every selected box, or to the clicked one alone.
template <class Get, class Set> void Toggle(BasicNodeUI* clicked, Get get, Set set) {
    if (clicked == nullptr)
        return;
    // The new value comes from the clicked box alone, so a mixed selection ends uniform: with the
    // clicked box off and two other selected boxes on, all three end on.
    const bool value = !get(clicked);
    // A click on an unselected box leaves the selected ones as they are.
    if (clicked->selected != 0)
        ForEachBox(clicked->globalData, [&](BasicNodeUI* box) {
            if (box->selected != 0)
                set(box, value);
        });
    else
        set(clicked, value);
}

// Needs a non-null box. Toggle accepts null quietly, so the callers test the pointer again before
// they come here.
void EndToggle(BasicNodeUI* clicked) {
    KM_GlobalData* data = clicked->GetKMGlobalData();
    if (data == nullptr)
        return;
    // Set before the suite pointer is tested, so a switch changed without a host connection still
    // marks the event.
    data->eventData.eventResult = 1;
    if (data->host.pica_basicP == nullptr)
        return;
    try {
        QuorvaleSuiteHandler companion(data->host.pica_basicP);
        companion->QRV_SwitchChanged();
    } catch (...) {
        // The companion is outside the system; its absence leaves the switch changed.
    }
}

} // namespace

// ===================================================================================================
// DynamicsNodeUI

void DynamicsNodeUI::PresetsApplyPostOps() {
    auto* data = dynamic_cast<QuorvaleGlobalData*>(GetKMGlobalData());
    if (data == nullptr)
        return;
    // The parent group is still the preset's number for it: its unique number then, the new one when
    // the group came with the preset. A number the preset does not list names no group.
    const PresetsNodeUIDPair* stored =
        FindPresetNumber(data->persist.presetsUIDConversion, double(parentGroupUID));
    // Zero means no parent group, so a box whose group is unknown to the preset ends up outside
    // any group instead of keeping a number that could match a foreign one.
    if (stored == nullptr) {
        parentGroupUID = 0;
        return;
    }
    // The second table is searched by the stored UID, not by the preset's number. If number 3 is
    // listed with UID 700 and the conversion holds {700, 912}, the result is 912; without a pair
    // for 700 it stays 700.
    parentGroupUID = stored->uid;
    for (const auto& pair : data->persist.uidConversion)
        if (pair.first == parentGroupUID) {
            // The loop compares against the field being changed here, so it has to end at once: a
            // later pair starting with 912 would otherwise convert the new UID a second time.
            parentGroupUID = pair.second;
            return;
        }
}

// ===================================================================================================
// NodeWithExternalControlsUI

QuorvaleGlobalData* NodeWithExternalControlsUI::GetQuorvaleGlobalData() const {
    return dynamic_cast<QuorvaleGlobalData*>(GetKMGlobalData());
}

// Zero stands for "no node"; FindControlsEffect refuses it before searching.
std::uint64_t NodeWithExternalControlsUI::ControlsUID() const {
    return node != nullptr ? node->uid : 0;
}

// A true answer also guarantees that the global data, its layer and its suite pointer are set, so
// callers use them afterwards without another test. On false the index is not written.
bool NodeWithExternalControlsUI::FindControlsEffect(GR_AE_EffectObj& effect, AEGP_EffectIndex* index) const {
    KM_GlobalData* data = GetKMGlobalData();
    const std::uint64_t uid = ControlsUID();
    if (data == nullptr || data->host.layer == nullptr || data->host.pica_basicP == nullptr || uid == 0)
        return false;
    // The node's remembered index is tried first; the main effect itself is never one.
    const auto* controlled = dynamic_cast<const NodeWithExternalControls*>(node);
    const A_long hint = controlled != nullptr ? controlled->externalControls.effectIndex : -1;
    // Here, as in the hint, -1 says that no index is known, and index 0 remains a valid effect
    // position.
    const A_long mainIndex = data->host.effectIndexPresent != 0 ? data->host.effectIndex : -1;
    A_long found = -1;
    LayerContolEffects::FindByUID(data, data->host.layer, uid, hint, mainIndex, effect, &found);
    // The result starts at -1, so a search that finds nothing and leaves it alone counts as a
    // failure.
    if (found < 0)
        return false;
    if (index != nullptr)
        *index = static_cast<AEGP_EffectIndex>(found);
    return true;
}

// Nothing is written to the caller's buffer and the pointer comes back unmoved: the record goes
// into the node's controls effect instead.
char* NodeWithExternalControlsUI::SerializeDistributed(char* out) {
    KM_GlobalData* data = GetKMGlobalData();
    if (node != nullptr)
        node->GeneralSetup();
    // The new number must be set before Serialize, because the box's record contains it. The same
    // number is passed along with the block, so the two agree.
    uiStateNumber = GR_GenerateUID64();
    // Measured after GeneralSetup and used as the exact size of the block, so Serialize must not
    // write more than SerializeGetSize announces.
    const std::size_t size = SerializeGetSize();
    GR_AE_EffectObj effect(data != nullptr ? data->host.pica_basicP : nullptr);
    if (size != 0 && data != nullptr && FindControlsEffect(effect)) {
        GRFX_ScopedMem block(size);
        char* at = static_cast<char*>(block.GetMem());
        const char* written = Serialize(at);
        SetControlsEffectUIData(effect.Effect(), data, at, static_cast<std::int32_t>(written - at),
                                uiStateNumber, false);
    }
    // Pairs with GeneralSetup above and has to be reached whether or not an effect was found, so
    // no early return belongs between the two.
    if (node != nullptr)
        node->GeneralSetdown();
    return out;
}

void NodeWithExternalControlsUI::Draw() {
    // The name is fetched before the base class draws, so an effect renamed in the host shows its
    // new title in this very draw.
    UpdateEffectName();
    DynamicsNodeUI::Draw();
}

void NodeWithExternalControlsUI::MouseUp() {
    KM_GlobalData* data = GetKMGlobalData();
    if (data == nullptr || data->host.pica_basicP == nullptr)
        return;
    // 1-2. The node becomes current; the companion hears of the click.
    data->editor.currentNodeUID = ControlsUID();
    // A missing companion must not stop the click: whatever it throws ends here, and the steps
    // below still run.
    try {
        QuorvaleSuiteHandler companion(data->host.pica_basicP);
        companion->QRV_NodeClicked(ControlsUID());
    } catch (...) {
    }
    auto* controlled = dynamic_cast<NodeWithExternalControls*>(node);
    // A node whose creation is pending has become current and been reported by now, but the steps
    // that work on its effect are left out.
    if (controlled == nullptr || controlled->pendingCreation != 0)
        return;

    // 4. With the main effect's shy switch on, every box shows or hides its controls effect.
    GR_AE_EffectObj mainEffect(data->host.pica_basicP);
    if (data->host.layer != nullptr &&
        mainEffect.GetFromLayer(data->host.layer, data->host.effectIndex) == A_Err(0)) {
        // Starts at zero because the result of the fetch is not tested: if nothing is delivered,
        // the switch reads as off and no effect is hidden or shown. Only the lowest bit counts.
        std::uint8_t shySwitch = 0;
        QuorvaleTalkToEffect record = MakeTalkRecord(kTalkGetUISwitches, &shySwitch, 1);
        FetchControlsData(mainEffect.Effect(), data, record);
        if ((shySwitch & 1) != 0)
            ForEachBox(data, [](BasicNodeUI* box) {
                // This box's node is already the current one, so its own effect is shown, while
                // the effect of the previously current node is hidden if that box is shy and not
                // selected.
                if (auto* external = dynamic_cast<NodeWithExternalControlsUI*>(box))
                    external->UpdateEffectVisibleStatus();
            });
    }

    // 5. Only this controls effect is selected in the host.
    GR_AE_EffectObj effect(data->host.pica_basicP);
    AEGP_EffectIndex index = 0;
    if (FindControlsEffect(effect, &index))
        SelectEffect(data, index, false);
    // 6.
    MarkOnECW();
}

void NodeWithExternalControlsUI::MouseRightClick() {
    // With no current element, no box answers IsHot while the menu is being handled.
    if (globalData != nullptr)
        globalData->currentElement = nullptr;
    std::unique_ptr<ContextMenu> menu = BuildContextMenu();
    menu->LaunchMenu(globalData);
}

// Each call builds a new menu that belongs to the caller; this one has a title but no items.
std::unique_ptr<ContextMenu> NodeWithExternalControlsUI::BuildContextMenu() const {
    return std::make_unique<GeneralNodeContextMenu>("Switches");
}

void NodeWithExternalControlsUI::SetSelected() {
    // The flag is set before any host test, so selecting a box works without a host connection or
    // a controls effect.
    selected = 1;
    KM_GlobalData* data = GetKMGlobalData();
    if (data == nullptr || data->host.pica_basicP == nullptr)
        return;
    // When several boxes are selected one after another, the last one selected ends as the current
    // node.
    data->editor.currentNodeUID = ControlsUID();
    GR_AE_EffectObj effect(data->host.pica_basicP);
    AEGP_EffectIndex index = 0;
    if (data->host.layer == nullptr || !FindControlsEffect(effect, &index))
        return;
    // The controls effect joins the composition's current selection.
    SelectEffect(data, index, true);
}

void NodeWithExternalControlsUI::UpdateEffectName() {
    KM_GlobalData* data = GetKMGlobalData();
    auto* controlled = dynamic_cast<NodeWithExternalControls*>(node);
    GR_AE_EffectObj effect(data != nullptr ? data->host.pica_basicP : nullptr);
    // Also covers missing global data, for which FindControlsEffect answers false; that is why the
    // pointer can be used below without a test of its own.
    if (controlled == nullptr || !FindControlsEffect(effect))
        return;
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    AEGP_StreamRefH stream = nullptr;
    AEGP_StreamRefH parent = nullptr;
    // An effect's displayed name is that of its stream group, which is reached as the parent of
    // one of its parameters, here parameter 1.
    A_Err err = suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(data->host.pluginID, effect.Effect(), 1,
                                                                      &stream);
    if (err == A_Err(0))
        err = suites.DynamicStreamSuite2()->AEGP_GetNewParentStreamRef(data->host.pluginID, stream, &parent);
    char name[AEGP_MAX_STREAM_NAME_SIZE + 1] = {};
    if (err == A_Err(0))
        err = suites.StreamSuite9()->AEGP_GetStreamName(parent, false, name);
    if (err == A_Err(0)) {
        controlled->SetNodeName(name);
        // Compared with the name the node has stored rather than the host's text, so title and
        // node agree on what SetNodeName kept.
        if (std::strncmp(title, controlled->nodeName, kTextSize) != 0) {
            std::snprintf(title, sizeof title, "%.*s", static_cast<int>(sizeof title - 1),
                          controlled->nodeName);
            // Set only on a real change: Draw calls this method, so setting it unconditionally
            // would ask for another redraw after every draw.
            redrawNeeded = 1;
        }
    }
    // Each stream reference obtained is owned here and disposed also after an error; one that was
    // never obtained is still null.
    if (parent != nullptr)
        suites.StreamSuite9()->AEGP_DisposeStream(parent);
    if (stream != nullptr)
        suites.StreamSuite9()->AEGP_DisposeStream(stream);
}

void NodeWithExternalControlsUI::UpdateEffectActiveStatus() {
    KM_GlobalData* data = GetKMGlobalData();
    GR_AE_EffectObj effect(data != nullptr ? data->host.pica_basicP : nullptr);
    if (!FindControlsEffect(effect))
        return;
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    AEGP_EffectFlags flags = 0;
    // When the flags cannot be read, the last known state stays.
    if (suites.EffectSuite3()->AEGP_GetEffectFlags(effect.Effect(), &flags) != A_Err(0))
        return;
    // Reduced to 0 or 1 because it is compared directly with the stored byte; the raw flag bit
    // would differ from it every time.
    const std::uint8_t active = (flags & AEGP_EffectFlags_ACTIVE) != 0 ? 1 : 0;
    if (active != effectActive) {
        effectActive = active;
        redrawNeeded = 1;
    }
}

void NodeWithExternalControlsUI::MarkOnECW() {
    KM_GlobalData* data = GetKMGlobalData();
    GR_AE_EffectObj effect(data != nullptr ? data->host.pica_basicP : nullptr);
    if (!FindControlsEffect(effect))
        return;
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    AEGP_StreamRefH group = nullptr;
    AEGP_StreamRefH dummy = nullptr;
    AEGP_StreamRefH area = nullptr;
    // The streams of the effect's group, of its parameter 6 and of its parameter 4.
    A_Err err = suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(data->host.pluginID, effect.Effect(),
                                                                      kControlsDummy, &dummy);
    if (err == A_Err(0))
        err = suites.DynamicStreamSuite2()->AEGP_GetNewParentStreamRef(data->host.pluginID, dummy, &group);
    if (err == A_Err(0))
        err = suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(data->host.pluginID, effect.Effect(),
                                                                    kControlsFirstUIArea, &area);
    // Toggling makes the host bring the effect into view; it ends shown, with parameter 6 hidden and
    // parameter 4 shown.
    const struct {
        AEGP_StreamRefH stream;
        bool hidden;
    } steps[] = {{group, true}, {group, false}, {dummy, true}, {dummy, false}, {dummy, true}, {area, false}};
    // Steps run in table order, and the last entry for a stream decides how it ends: the group
    // goes hidden, then shown; parameter 6 goes hidden, shown, hidden. If fetching a stream
    // failed, no step runs, so a null stream never reaches SetStreamFlag.
    for (const auto& step : steps) {
        if (err != A_Err(0))
            break;
        err = SetStreamFlag(suites, step.stream, AEGP_DynStreamFlag_HIDDEN, step.hidden);
    }
    for (AEGP_StreamRefH stream : {area, dummy, group})
        if (stream != nullptr)
            suites.StreamSuite9()->AEGP_DisposeStream(stream);
}

void NodeWithExternalControlsUI::UpdateEffectVisibleStatus() {
    KM_GlobalData* data = GetKMGlobalData();
    GR_AE_EffectObj effect(data != nullptr ? data->host.pica_basicP : nullptr);
    if (!FindControlsEffect(effect))
        return;
    // Being current or selected outweighs shy. A shy box that is neither gets its effect hidden;
    // selecting it brings the effect back at the next update, and a box that is not shy always
    // wants its effect shown.
    const bool current = data->editor.currentNodeUID == ControlsUID() || selected != 0;
    const bool wantHidden = !current && shy != 0;
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    AEGP_StreamRefH dummy = nullptr;
    AEGP_StreamRefH group = nullptr;
    A_Err err = suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(data->host.pluginID, effect.Effect(),
                                                                      kControlsDummy, &dummy);
    if (err == A_Err(0))
        err = suites.DynamicStreamSuite2()->AEGP_GetNewParentStreamRef(data->host.pluginID, dummy, &group);
    AEGP_DynStreamFlags flags = 0;
    if (err == A_Err(0))
        err = suites.DynamicStreamSuite2()->AEGP_GetDynamicStreamFlags(group, &flags);
    // The host is touched only when the state differs, since this can run for a whole graph of
    // boxes on one click.
    if (err == A_Err(0) && ((flags & AEGP_DynStreamFlag_HIDDEN) != 0) != wantHidden)
        SetStreamFlag(suites, group, AEGP_DynStreamFlag_HIDDEN, wantHidden);
    for (AEGP_StreamRefH stream : {group, dummy})
        if (stream != nullptr)
            suites.StreamSuite9()->AEGP_DisposeStream(stream);
}

// ===================================================================================================
// SelectionNodeUI

void SelectionNodeUI::clearLayerSelection() {
    auto* selection = dynamic_cast<SelectionNode*>(node);
    if (selection == nullptr)
        return;
    // Only a selected box gives up its layers. The zero count is what lets getLayerSelection fill
    // the table again, so an unselected box keeps a filled table, while an empty one is filled
    // either way. If reading the host's selection fails, the table stays empty.
    if (selected != 0)
        selection->layerCount = 0;
    getLayerSelection();
}

void SelectionNodeUI::getLayerSelection() {
    auto* selection = dynamic_cast<SelectionNode*>(node);
    KM_GlobalData* data = GetKMGlobalData();
    // A table that already holds layers is never overwritten; clearLayerSelection has to empty it
    // first.
    if (selection == nullptr || selection->layerCount != 0 || data == nullptr ||
        data->host.pica_basicP == nullptr)
        return;
    AEGP_SuiteHandler suites(data->host.pica_basicP);
    AEGP_ItemH item = nullptr;
    AEGP_CompH comp = nullptr;
    AEGP_Collection2H collection = nullptr;
    A_u_long count = 0;
    // The layers come from the composition that is the host's active item, which need not be the
    // one holding the main effect's layer.
    A_Err err = suites.ItemSuite7()->AEGP_GetActiveItem(&item);
    if (err == A_Err(0))
        err = suites.CompSuite14()->AEGP_GetCompFromItem(item, &comp);
    if (err == A_Err(0))
        err = suites.CompSuite14()->AEGP_GetNewCollectionFromCompSelection(data->host.pluginID, comp,
                                                                           &collection);
    if (err == A_Err(0))
        err = suites.CollectionSuite2()->AEGP_GetCollectionNumItems(collection, &count);
    if (err != A_Err(0)) {
        if (collection != nullptr)
            suites.CollectionSuite2()->AEGP_DisposeCollection(collection);
        return;
    }

    // Video, text and shape layers of the selection, as long as the table has room.
    selection->layerCount = 0;
    for (A_u_long i = 0; i < count && selection->layerCount < SelectionNode::kMaxLayers; ++i) {
        AEGP_CollectionItemV2 entry{};
        if (suites.CollectionSuite2()->AEGP_GetCollectionItemByIndex(collection, i, &entry) != A_Err(0) ||
            entry.type != AEGP_CollectionItemType_LAYER)
            continue;
        AEGP_ObjectType type = AEGP_ObjectType_NONE;
        if (suites.LayerSuite5()->AEGP_GetLayerObjectType(entry.u.layer.layerH, &type) != A_Err(0))
            continue;
        if (type != AEGP_ObjectType_AV && type != AEGP_ObjectType_TEXT && type != AEGP_ObjectType_VECTOR)
            continue;
        AEGP_LayerIDVal id = 0;
        // The count grows only once an ID has been read, so skipped items leave no gaps and the
        // table is filled from the front.
        if (suites.LayerSuite5()->AEGP_GetLayerID(entry.u.layer.layerH, &id) == A_Err(0))
            selection->layers[selection->layerCount++].layerID = id;
    }

    // The layers leave every other selection node.
    if (selection->layerCount > 0) {
        // Marks this node as busy during the pass. Selection nodes carrying the mark are passed
        // over below, so a node in the middle of its own update does not lose layers.
        selection->updating = 1;
        ForEachBox(data, [&](BasicNodeUI* box) {
            auto* other = dynamic_cast<SelectionNodeUI*>(box);
            auto* otherNode = other != nullptr ? dynamic_cast<SelectionNode*>(other->node) : nullptr;
            if (otherNode != nullptr && otherNode != selection &&
                otherNode->typeCode == SelectionNode::kTypeCode && otherNode->updating == 0)
                other->updateOtherNodesLayerSelection(selection);
        });
        selection->updating = 0;
    }
    // Disposed only now, after the last use of the layer handles read from it.
    suites.CollectionSuite2()->AEGP_DisposeCollection(collection);
}

// Called on the box that loses layers; the argument is the node that keeps them. With 5, 8, 9 here
// and 8, 4 there, the table becomes 5, -1, 9 and is then closed up to 5, 9.
void SelectionNodeUI::updateOtherNodesLayerSelection(BasicNodeData* other) {
    auto* mine = dynamic_cast<SelectionNode*>(node);
    auto* theirs = dynamic_cast<SelectionNode*>(other);
    if (mine == nullptr || theirs == nullptr)
        return;
    // Matches are only marked in this loop, so the indices stay steady while both tables are being
    // compared.
    for (int i = 0; i < mine->layerCount; ++i)
        for (int j = 0; j < theirs->layerCount; ++j)
            if (mine->layers[i].layerID == theirs->layers[j].layerID)
                mine->layers[i].layerID = -1;
    removeEmptyLayerIDs();
}

void SelectionNodeUI::removeEmptyLayerIDs() {
    auto* selection = dynamic_cast<SelectionNode*>(node);
    if (selection == nullptr)
        return;
    int kept = 0;
    // The count is capped at the table's size, so a count that is too large cannot lead to reads
    // past its end.
    const int count = std::min(selection->layerCount, SelectionNode::kMaxLayers);
    // Closes the gaps in place and keeps the order. The write position never passes the read
    // position, so no ID is overwritten before it has been read: 5, -1, 9 moves 9 to index 1 and
    // leaves a count of 2.
    for (int i = 0; i < count; ++i)
        if (selection->layers[i].layerID != -1)
            selection->layers[kept++].layerID = selection->layers[i].layerID;
    selection->layerCount = kept;
}

// ===================================================================================================
// Free functions

void GeneralNodeCallFromContextMenuSolo(BasicNodeUI* clicked) {
    // A box without a node reads as not soloed, so clicking it turns solo on for the selected
    // boxes that do have nodes.
    Toggle(
        clicked, [](BasicNodeUI* box) { return box->node != nullptr && box->node->solo; },
        [](BasicNodeUI* box, bool value) {
            if (box->node != nullptr)
                box->node->solo = value;
        });
    if (clicked == nullptr)
        return;
    // The editor's wide refresh: group visibility, the graph's active states after the new solo
    // flags, every box redrawn. Without an editor the graph's active states still follow.
    if (KM_GraphEditor* editor = KM_GetGraphEditor(clicked->globalData))
        editor->HandleWideChange();
    else if (KM_GlobalData* data = clicked->GetKMGlobalData();
             data != nullptr && data->graph.treeHouse != nullptr)
        data->graph.treeHouse->CheckNodesActiveState();
    // Comes after the refresh, so the companion is told once the active states match the new solo
    // flags.
    EndToggle(clicked);
}

// Changes only the flag of the boxes. Their effects are hidden or shown when
// UpdateEffectVisibleStatus next runs, for instance on a click while the main effect's shy switch
// is on.
void GeneralNodeCallFromContextMenuShy(BasicNodeUI* clicked) {
    Toggle(
        clicked, [](BasicNodeUI* box) { return box->shy != 0; },
        [](BasicNodeUI* box, bool value) { box->shy = value ? 1 : 0; });
    if (clicked != nullptr)
        EndToggle(clicked);
}

// Boxes start with helpers on, so the first toggle of a new box turns them off.
void GeneralNodeCallFromContextMenuHelpers(BasicNodeUI* clicked) {
    Toggle(
        clicked, [](BasicNodeUI* box) { return box->helpers != 0; },
        [](BasicNodeUI* box, bool value) { box->helpers = value ? 1 : 0; });
    if (clicked != nullptr)
        EndToggle(clicked);
}

// The same test that Toggle applies: true means a switch used on this box reaches the whole
// selection, false means the box alone.
bool TellGroupOp(const BasicNodeUI* box) {
    return box != nullptr && box->selected != 0;
}

void ResetCurrentNodeSelection(KM_GlobalData* globalData) {
    if (globalData == nullptr)
        return;
    // The current element may be any element (a connector, a link, another box): only a selection
    // node's box takes the call.
    if (auto* box = dynamic_cast<SelectionNodeUI*>(globalData->currentElement))
        box->clearLayerSelection();
}

void RegisterExternalControlsUIClasses() {
    // All three classes share one copier, which handles the element fields and box state of
    // BasicNodeUI. A field added to one of them would not be copied unless that class gets a
    // copier of its own.
    GRFX_RegisterClass("DynamicsNodeUI", &GRFX_MakeClass<DynamicsNodeUI>, &CopyNodeUI);
    GRFX_RegisterClass("NodeWithExternalControlsUI", &GRFX_MakeClass<NodeWithExternalControlsUI>,
                       &CopyNodeUI);
    GRFX_RegisterClass("SelectionNodeUI", &GRFX_MakeClass<SelectionNodeUI>, &CopyNodeUI);
}
