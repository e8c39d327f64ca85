/*
 * Draws the three read-only lists (override targets, layers, material association) and carries out
 * what follows a click on them. A draw begins with BeginDraw, which places the element and resets
 * shownLines and the port's pending element; the subclass then reads the effect's parameters
 * afresh, turns them into lines, and ends in DrawChildren even when the effect cannot be reached.
 * A release only stores the element as pending, and the action itself runs in NonEventCall, which
 * clears that request before doing anything else. The material list needs the most work: it
 * combines a temporary model node's reading, the stored set and the material effects found on the
 * layer.
 */
#include "controls/ui/ControlsListUIs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/ControlsEffectNodeDataHandler.h"
#include "Quorvale_panel/AE/link/LayerContolEffects.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "controls/sequence/ControlsEffectSequenceData.h"
#include "controls/sequence/QorvaleControlsSeqDataHandler.h"
#include "framework/host_objects/GR_AE_EffectIdentifier.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/ui/GR_PanelDrawing.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"
#include "nodes/NodeKindUIs.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/MaterialAssociationData.h"
#include "nodes/data_handlers/OverrideData.h"

namespace {

constexpr GR_RGBA kAreaFill{0.15f, 0.15f, 0.15f, 1.0f};
constexpr GR_RGBA kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr const char* kFont = "Helvetica";
constexpr int kFontSize = 12;
constexpr int kTextXOffset = 10;
constexpr const char* kMore = "...";
constexpr A_Time kTimeZero{0, 1};
// Lines drawn of a list of n entries: all of up to three, two of four or more.
constexpr std::size_t kMaxLines = 3;
// Two, so that the "..." of a longer list takes the third line. With a step of 16 and a line
// height of 12, the third line ends at 2 * 16 + 12 = 44, just inside the element's height of 45.
constexpr std::size_t kLinesOfLongList = 2;

// Gives null for a null pointer as well as for global data of another type, so callers test the
// result before they touch its host or editor members.
KM_GlobalData* PortData(GR_UIGlobalData* globalData) {
    return dynamic_cast<KM_GlobalData*>(globalData);
}

std::size_t LinesShown(std::size_t n) {
    return n <= kMaxLines ? n : kLinesOfLongList;
}

} // namespace

// ---- Base ----

Quorvale_controlGenericParamUI::Quorvale_controlGenericParamUI(GR_UIGlobalData* globalDataP)
    : SimpleBox(globalDataP) {
    // GR_Rect takes top, left, bottom, right, so the height comes before the width.
    rect = GR_Rect{0, 0, kHeight, kWidth};
    draggable = false;
}

void Quorvale_controlGenericParamUI::MouseDown() {
    MarkHandled();
}

void Quorvale_controlGenericParamUI::MouseDrag() {
    MarkHandled();
}

// Only records the request. The port holds a single pending element, so a later release replaces
// an earlier one.
void Quorvale_controlGenericParamUI::MouseUp() {
    MarkHandled();
    if (KM_GlobalData* data = PortData(globalData); data != nullptr && data->editor.portExtra != nullptr)
        data->editor.portExtra->pendingElement = this;
}

// Null both without port data and when no event record is set; the Draw methods test it before
// they use the suites.
PF_InData* Quorvale_controlGenericParamUI::EventInData() const {
    KM_GlobalData* data = PortData(globalData);
    return data != nullptr ? data->host.in_data : nullptr;
}

// Drops whatever element is pending, without checking that it is this one.
void Quorvale_controlGenericParamUI::ClearPending() {
    if (KM_GlobalData* data = PortData(globalData); data != nullptr && data->editor.portExtra != nullptr)
        data->editor.portExtra->pendingElement = nullptr;
}

// shownLines is emptied before the context is tested, so after a draw without a context it is
// empty rather than left over from the draw before.
bool Quorvale_controlGenericParamUI::BeginDraw() {
    shownLines.clear();
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return false;
    const GR_Rect area = event->currentBounds;
    // Has to come before any text: DrawLines and DrawWhole place their text by rect, not by the
    // event's bounds.
    MoveTo(area.left, area.top);
    GR_FillRect(event, &area, &kAreaFill);
    ClearPending();
    return true;
}

// Does not limit the number of lines; the callers do that. With the element's top at 100, the
// first line covers 100 to 112 and the second 116 to 128.
void Quorvale_controlGenericParamUI::DrawLines(const std::vector<ControlsListLine>& lines) {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    GR_Rect line{rect.top, rect.left, rect.top + kLineHeight, rect.right};
    for (const ControlsListLine& l : lines) {
        GR_DrawText(event, l.text.c_str(), static_cast<int>(l.text.size()), line, &l.colour, kFont, kFontSize,
                    1, 3, kTextXOffset, 0);
        shownLines.push_back(l);
        line.top += kLineStep;
        line.bottom += kLineStep;
    }
}

void Quorvale_controlGenericParamUI::DrawChildren() {
    GR_DrawVisibleChildren(this);
}

namespace {

// A text in the element's whole rectangle (the "none" texts).
void DrawWhole(Quorvale_controlGenericParamUI& ui, UIeventData* event, const char* text) {
    if (event == nullptr)
        return;
    GR_DrawText(event, text, static_cast<int>(std::strlen(text)), ui.rect, &kWhite, kFont, kFontSize, 1, 3,
                kTextXOffset, 0);
    // Recorded like a line of DrawLines, so shownLines also tells when a "none" text was drawn.
    ui.shownLines.push_back({text, kWhite});
}

} // namespace

// ---- Override targets ----

Quorvale_controlOverrideTargetSelectionParamUI::Quorvale_controlOverrideTargetSelectionParamUI(
    GR_UIGlobalData* globalDataP, const void* caption)
    : Quorvale_controlGenericParamUI(globalDataP),
      name(caption != nullptr ? static_cast<const char*>(caption) : "") {}

void Quorvale_controlOverrideTargetSelectionParamUI::Draw() {
    if (!BeginDraw())
        return;
    PF_InData* in_data = EventInData();
    // Built with a null suite pointer when there is no event record. The test below checks in_data
    // first, so GetCurrent is not called in that case.
    GR_AE_EffectObj self(in_data != nullptr ? in_data->pica_basicP : nullptr);
    if (in_data == nullptr || self.GetCurrent(in_data) != A_Err(0) || self.Effect() == nullptr) {
        DrawChildren();
        return;
    }
    OverrideDataValue value;
    const std::int32_t sourceType = ReadOverrideEffectValue(in_data->pica_basicP, self.Effect(), value);
    // Must run before the search below, which reads the groups and targets as this call leaves
    // them.
    OverrideNode::FilterValue(value, sourceType);

    // Points into value.groups, so value must not be changed while group is in use.
    const OverrideGroupData* group = nullptr;
    for (const OverrideGroupData& g : value.groups)
        if (g.switchedOn != 0) {
            group = &g;
            break;
        }
    if (group == nullptr || group->targets.empty()) {
        DrawWhole(*this, GetEventDataUIp(), "No targets");
    } else {
        // The first three places count, whether they name a switched-on target or not.
        const std::size_t n = group->targets.size();
        std::vector<ControlsListLine> lines;
        // j counts places, not drawn lines, so a skipped place is not made up for by a later one.
        // With places 5, 0, 2, 1 and five switched-on targets, 5 is out of range, targets 0 and 2
        // are drawn, and place 1 is not tried.
        for (std::size_t j = 0; j < n && j < kMaxLines; ++j) {
            const std::int32_t place = group->targets[j];
            if (place < 0 || static_cast<std::size_t>(place) >= value.targets.size())
                continue;
            const OverrideTargetData& target = value.targets[static_cast<std::size_t>(place)];
            if (target.switchedOn != 0)
                lines.push_back({target.label, kWhite});
        }
        // n also counts the skipped places: a group of three switched-off targets shows "..."
        // alone.
        if (n >= kMaxLines)
            lines.push_back({kMore, kWhite});
        DrawLines(lines);
    }
    DrawChildren();
}

// Uses the record passed to this call, not EventInData, which belongs to the event in hand.
void Quorvale_controlOverrideTargetSelectionParamUI::NonEventCall(void* in_data) {
    ClearPending();
    RunOverrideGroupsWindow(static_cast<PF_InData*>(in_data), OverrideGroupsList::targets);
}

// ---- Layer list ----

Quorvale_controlLayerIDArrayParamUI::Quorvale_controlLayerIDArrayParamUI(GR_UIGlobalData* globalDataP,
                                                                         int index)
    : Quorvale_controlGenericParamUI(globalDataP), paramIndex(index) {}

// Works in two stages: it reads the stored IDs, then keeps those that still name a layer. The line
// count and the "No layers" text go by the kept layers, so five IDs of which two are found give
// two names and no "...".
void Quorvale_controlLayerIDArrayParamUI::Draw() {
    if (!BeginDraw())
        return;
    PF_InData* in_data = EventInData();
    GR_AE_EffectObj self(in_data != nullptr ? in_data->pica_basicP : nullptr);
    if (in_data == nullptr || self.GetCurrent(in_data) != A_Err(0) || self.Effect() == nullptr) {
        DrawChildren();
        return;
    }
    const SPBasicSuite* basic = in_data->pica_basicP;
    LayerIDArrayDataHandler list;
    {
        // The block ends the parameter object's life once the IDs are in list. If the parameter
        // cannot be acquired, list stays as constructed.
        GR_AE_ParamObj param(basic, self.Effect(), paramIndex);
        if (param.Aquire() == A_Err(0))
            list.GetParamValue(param.Stream(), kTimeZero, 0, basic);
    }

    // The layers of the effect's composition that the IDs still name, in list order.
    AEGP_SuiteHandler suites(basic);
    AEGP_LayerH effectLayer = nullptr;
    // Stays null when the effect's layer or its composition cannot be found; each ID is then
    // skipped and "No layers" is drawn.
    AEGP_CompH comp = nullptr;
    if (suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &effectLayer) == A_Err(0) &&
        effectLayer != nullptr)
        suites.LayerSuite5()->AEGP_GetLayerParentComp(effectLayer, &comp);
    std::vector<AEGP_LayerH> kept;
    for (std::int32_t id : list.layerIDs) {
        AEGP_LayerH layer = nullptr;
        if (comp != nullptr && suites.LayerSuite5()->AEGP_GetLayerFromLayerID(comp, id, &layer) == A_Err(0) &&
            layer != nullptr)
            kept.push_back(layer);
    }

    if (kept.empty()) {
        DrawWhole(*this, GetEventDataUIp(), "No layers");
    } else {
        std::vector<ControlsListLine> lines;
        for (std::size_t i = 0; i < LinesShown(kept.size()); ++i) {
            // One element longer than the name size, so the terminator written below at index
            // AEGP_MAX_LAYER_NAME_SIZE stays inside the buffer.
            A_char layerName[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
            A_char sourceName[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
            suites.LayerSuite5()->AEGP_GetLayerName(kept[i], layerName, sourceName);
            layerName[AEGP_MAX_LAYER_NAME_SIZE] = '\0';
            sourceName[AEGP_MAX_LAYER_NAME_SIZE] = '\0';
            // The line's text is a std::string, so the name is copied before both buffers go out
            // of scope.
            lines.push_back({layerName[0] != '\0' ? layerName : sourceName, kWhite});
        }
        if (kept.size() >= kMaxLines)
            lines.push_back({kMore, kWhite});
        DrawLines(lines);
    }
    DrawChildren();
}

// The base class makes this element pending on release too, so the request must be withdrawn
// although no action follows.
void Quorvale_controlLayerIDArrayParamUI::NonEventCall(void*) {
    ClearPending();
}

// ---- Material association ----

namespace {

// The material node's "Material Number": the model mesh (1-based) it serves when no mesh names one.
constexpr PF_ParamIndex kMaterialNumberParam = 33;

// A material node linked to the model, as this effect's layer holds it.
struct LinkedMaterial {
    // The key that links and mesh entries are matched by. A number that cannot be read stays 0,
    // which fits no mesh, since 0 - 1 gives -1.
    std::uint64_t uid = 0;
    std::string name;
    double number = 0;
};

// The name the effect's group stream shows (the node's name).
std::string EffectStreamName(const SPBasicSuite* basic, AEGP_EffectRefH effect) {
    // The name belongs to the effect's group stream, which is reached as the parent of the stream
    // at index 1. Both references are owned here and disposed of whether or not the later steps
    // succeed; if a step fails, the name stays empty.
    AEGP_SuiteHandler suites(basic);
    AEGP_StreamRefH stream = nullptr;
    AEGP_StreamRefH parent = nullptr;
    char name[AEGP_MAX_STREAM_NAME_SIZE + 1] = {};
    if (suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, effect, 1, &stream) == A_Err(0) &&
        suites.DynamicStreamSuite2()->AEGP_GetNewParentStreamRef(0, stream, &parent) == A_Err(0))
        suites.StreamSuite9()->AEGP_GetStreamName(parent, false, name);
    if (parent != nullptr)
        suites.StreamSuite9()->AEGP_DisposeStream(parent);
    if (stream != nullptr)
        suites.StreamSuite9()->AEGP_DisposeStream(stream);
    name[AEGP_MAX_STREAM_NAME_SIZE] = '\0';
    return name;
}

// The material nodes the model's stored record links to, in link order, found among the controls
// effects of the layer by their UIDs.
std::vector<LinkedMaterial> LinkedMaterials(PF_InData* in_data, KM_GlobalData* data) {
    std::vector<LinkedMaterial> out;
    // Distinct UIDs in the order the connectors list them; a UID's position here is its sort key
    // at the end.
    std::vector<std::uint64_t> links;
    {
        // Only the UIDs are copied out, so the stored record can go at the end of this block.
        ControlsEffectNodeDataHandler stored(in_data);
        if (stored.NodeData() == nullptr)
            return out;
        for (const ConnectorData* connector : stored.NodeData()->connectors)
            for (const LinkData* link : connector->links)
                if (std::find(links.begin(), links.end(), link->storedNodeUID) == links.end())
                    links.push_back(link->storedNodeUID);
    }
    // A key of 0 counts as "no material effect known" and gives an empty result.
    const std::int32_t materialKey = data->host.identity.controls[kIdentityMaterial].installedKey;
    const SPBasicSuite* basic = in_data->pica_basicP;
    AEGP_SuiteHandler suites(basic);
    AEGP_LayerH layer = nullptr;
    if (links.empty() || materialKey == 0 ||
        suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer) != A_Err(0) ||
        layer == nullptr)
        return out;
    LayerContolEffects catalogue(layer, data);
    catalogue.GatherNodes();
    for (GR_AE_EffectObj* effect : catalogue.effects) {
        // The effect's kind is checked before its UID is asked for, so other controls effects on
        // the layer are passed over early.
        AEGP_InstalledEffectKey key = AEGP_InstalledEffectKey_NONE;
        if (suites.EffectSuite2()->AEGP_GetInstalledKeyFromLayerEffect(effect->Effect(), &key) != A_Err(0) ||
            static_cast<std::int32_t>(key) != materialKey)
            continue;
        LinkedMaterial material;
        material.uid = GetControlsEffectUID(effect->Effect(), data);
        if (std::find(links.begin(), links.end(), material.uid) == links.end())
            continue;
        material.name = EffectStreamName(basic, effect->Effect());
        // A failed read is no reason to drop the material: it can still serve a mesh that names it
        // by UID.
        GR_AE_ParamObj number(basic, effect->Effect(), kMaterialNumberParam);
        if (number.Aquire() == A_Err(0) && number.GetValue() == A_Err(0))
            material.number = number.Value().one_d;
        out.push_back(std::move(material));
    }
    // Effects come in the catalogue's order, but ServingMaterials takes the first match, so link
    // order has to be restored. With links 7, 3 and effects found as 3, 7, the result is 7, 3. The
    // sort is stable, so effects with the same UID keep the catalogue's order.
    std::stable_sort(out.begin(), out.end(), [&](const LinkedMaterial& a, const LinkedMaterial& b) {
        return std::find(links.begin(), links.end(), a.uid) < std::find(links.begin(), links.end(), b.uid);
    });
    return out;
}

// What serves each mesh entry of the set, as the render assigns it: a switched-on entry that names a
// linked material gets that one; when no entry does, mesh i gets the first linked material whose
// number is i + 1. `stored` is the set as stored (its material UIDs unchecked). Empty where none.
std::vector<std::string> ServingMaterials(const MaterialAssociationDataSet& set,
                                          const MaterialAssociationDataSet* stored,
                                          const std::vector<LinkedMaterial>& linked) {
    // One entry per mesh of the set, so the caller can index it with the mesh's own index.
    std::vector<std::string> out(set.meshes.size());
    // Set only when an entry's UID matches a linked material. One such match turns the numbering
    // off for the whole set, and meshes without a match stay empty; a UID that matches no linked
    // material leaves the numbering in force.
    bool named = false;
    // Bounded by both sizes, because the two sets are read separately and may differ in length.
    // Without a stored set the loop does not run.
    for (std::size_t i = 0; stored != nullptr && i < out.size() && i < stored->meshes.size(); ++i) {
        const MeshAssociationData& mesh = stored->meshes[i];
        if (mesh.materialUID == 0 || mesh.switchedOn == 0)
            continue;
        for (const LinkedMaterial& m : linked)
            if (m.uid == mesh.materialUID) {
                out[i] = m.name;
                named = true;
                break;
            }
    }
    if (named)
        return out;
    // The fraction is cut off, so numbers 2 and 2.7 both give index 1, the second mesh. If two
    // materials have the same number, the one linked first wins.
    for (std::size_t i = 0; i < out.size(); ++i)
        for (const LinkedMaterial& m : linked)
            if (std::trunc(m.number - 1.0) == static_cast<double>(i)) {
                out[i] = m.name;
                break;
            }
    return out;
}

} // namespace

Quorvale_controlMaterialAssociationParamUI::Quorvale_controlMaterialAssociationParamUI(
    GR_UIGlobalData* globalDataP, const void* caption)
    : Quorvale_controlGenericParamUI(globalDataP),
      name(caption != nullptr ? static_cast<const char*>(caption) : "") {}

// The temporary model node supplies the meshes and their switches, while the materials come from
// ServingMaterials. Without a current set the box is left dark, with no text.
void Quorvale_controlMaterialAssociationParamUI::Draw() {
    if (!BeginDraw())
        return;
    PF_InData* in_data = EventInData();
    KM_GlobalData* data = PortData(globalData);
    GR_AE_EffectObj self(in_data != nullptr ? in_data->pica_basicP : nullptr);
    if (in_data == nullptr || data == nullptr || self.GetCurrent(in_data) != A_Err(0) ||
        self.Effect() == nullptr) {
        DrawChildren();
        return;
    }
    // A model node of its own reads the association of this effect.
    ModelNode model(globalData);
    // Has to come before the association is read, since the node has no parameters of its own and
    // reads them through this reference.
    model.externalControls.SetExternalRef(self.Effect(), data);
    model.GetMaterialAssociationData();
    const MaterialAssociationDataSet* set = model.associationState.currentSet;
    if (set != nullptr) {
        if (set->meshes.empty()) {
            DrawWhole(*this, GetEventDataUIp(), "No Model Meshes Available");
        } else {
            // The model node of its own has no links, so its reading cleared the entries' materials:
            // the stored set and the layer's linked materials say what serves each mesh.
            MaterialAssociationDataHandler storedAssociation;
            // Borrowed from storedAssociation, which must outlive its use. It stays null when the
            // parameter is not found, no set is current or the block cannot be read; the materials
            // then go by their numbers alone.
            const MaterialAssociationDataSet* storedSet = nullptr;
            if (const ExternalParam* param = model.externalControls.FindParam(ModelNode::kAssociationParam);
                param != nullptr && model.associationState.currentSetIndex >= 0 &&
                storedAssociation.ReadStoredBlock(param->ArbData(), param->ArbLength()))
                storedSet = storedAssociation.setList[model.associationState.currentSetIndex];
            const std::vector<std::string> serving =
                ServingMaterials(*set, storedSet, LinkedMaterials(in_data, data));
            std::vector<ControlsListLine> lines;
            for (std::size_t i = 0; i < LinesShown(set->meshes.size()); ++i) {
                const MeshAssociationData& mesh = set->meshes[i];
                // A mesh that nothing serves falls back to the name in its own entry, which may be
                // empty.
                const std::string& material = !serving[i].empty() ? serving[i] : mesh.materialNodeName;
                lines.push_back({"Mesh: " + mesh.meshName + "  Material: " + material,
                                 mesh.switchedOn != 0 ? kWhite : kUnusedColour});
            }
            // Three meshes are all shown without a mark; with four, LinesShown gives two and the
            // mark takes the third line.
            if (set->meshes.size() > kMaxLines)
                lines.push_back({kMore, kWhite});
            DrawLines(lines);
        }
    }
    // The reference is withdrawn while both the node and the effect object are still alive.
    model.externalControls.SetExternalRef(nullptr, data);
    DrawChildren();
}

// Changes nothing in the effect itself. Without session data it stops after clearing the request,
// so the click is dropped and not tried again.
void Quorvale_controlMaterialAssociationParamUI::NonEventCall(void* in) {
    ClearPending();
    auto* in_data = static_cast<PF_InData*>(in);
    ControlsEffectSequenceData* session = CastControlsSequenceData(in_data);
    if (session == nullptr)
        return;
    GR_AE_EffectIdentifier identification = GR_GetSelfIdentifier(in_data);
    QuorvaleSuiteHandler companion(in_data->pica_basicP);
    // The entry has to be fetched before AnsweredUID is read; keep the two calls in this order.
    session->GetUIDEntry(in_data);
    const std::uint64_t uid = session->AnsweredUID();
    companion->QRV_OpenPresetsPanel();
    companion->QRV_MaterialAssociation(uid, &identification);
}
