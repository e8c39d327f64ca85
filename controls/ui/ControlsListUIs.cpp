#include "controls/ui/ControlsListUIs.h"

#include <cstring>
#include <utility>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "controls/sequence/ControlsEffectSequenceData.h"
#include "controls/sequence/QorvaleControlsSeqDataHandler.h"
#include "framework/host_objects/GR_AE_EffectIdentifier.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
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
constexpr std::size_t kLinesOfLongList = 2;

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
    rect = GR_Rect{0, 0, kHeight, kWidth};
    draggable = false;
}

void Quorvale_controlGenericParamUI::MouseDown() {
    MarkHandled();
}

void Quorvale_controlGenericParamUI::MouseDrag() {
    MarkHandled();
}

void Quorvale_controlGenericParamUI::MouseUp() {
    MarkHandled();
    if (KM_GlobalData* data = PortData(globalData); data != nullptr && data->portExtra != nullptr)
        data->portExtra->pendingElement = this;
}

PF_InData* Quorvale_controlGenericParamUI::EventInData() const {
    KM_GlobalData* data = PortData(globalData);
    return data != nullptr ? data->in_data : nullptr;
}

void Quorvale_controlGenericParamUI::ClearPending() {
    if (KM_GlobalData* data = PortData(globalData); data != nullptr && data->portExtra != nullptr)
        data->portExtra->pendingElement = nullptr;
}

bool Quorvale_controlGenericParamUI::BeginDraw() {
    shownLines.clear();
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return false;
    const GR_Rect area = event->currentBounds;
    MoveTo(area.left, area.top);
    GR_FillRect(event, &area, &kAreaFill);
    ClearPending();
    return true;
}

void Quorvale_controlGenericParamUI::DrawLines(const std::vector<ControlsListLine>& lines) {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    GR_Rect line{rect.top, rect.left, rect.top + kLineHeight, rect.right};
    for (const ControlsListLine& l : lines) {
        GR_DrawText(event, l.text.c_str(), static_cast<int>(l.text.size()), line, &l.colour, kFont, kFontSize, 1, 3,
                    kTextXOffset, 0);
        shownLines.push_back(l);
        line.top += kLineStep;
        line.bottom += kLineStep;
    }
}

void Quorvale_controlGenericParamUI::DrawChildren() {
    ForEachChildElement([](GRBaseUIElement* child) {
        if (child->visible)
            child->Draw();
    });
}

namespace {

// A text in the element's whole rectangle (the "none" texts).
void DrawWhole(Quorvale_controlGenericParamUI& ui, UIeventData* event, const char* text) {
    if (event == nullptr)
        return;
    GR_DrawText(event, text, static_cast<int>(std::strlen(text)), ui.rect, &kWhite, kFont, kFontSize, 1, 3,
                kTextXOffset, 0);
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
    GR_AE_EffectObj self(in_data != nullptr ? in_data->pica_basicP : nullptr);
    if (in_data == nullptr || self.GetCurrent(in_data) != A_Err(0) || self.Effect() == nullptr) {
        DrawChildren();
        return;
    }
    OverrideDataValue value;
    const std::int32_t sourceType = ReadOverrideEffectValue(in_data->pica_basicP, self.Effect(), value);
    OverrideNode::FilterValue(value, sourceType);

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
        for (std::size_t j = 0; j < n && j < kMaxLines; ++j) {
            const std::int32_t place = group->targets[j];
            if (place < 0 || static_cast<std::size_t>(place) >= value.targets.size())
                continue;
            const OverrideTargetData& target = value.targets[static_cast<std::size_t>(place)];
            if (target.switchedOn != 0)
                lines.push_back({target.label, kWhite});
        }
        if (n >= kMaxLines)
            lines.push_back({kMore, kWhite});
        DrawLines(lines);
    }
    DrawChildren();
}

void Quorvale_controlOverrideTargetSelectionParamUI::NonEventCall(void* in_data) {
    ClearPending();
    RunOverrideGroupsWindow(static_cast<PF_InData*>(in_data), OverrideGroupsList::targets);
}

// ---- Layer list ----

Quorvale_controlLayerIDArrayParamUI::Quorvale_controlLayerIDArrayParamUI(GR_UIGlobalData* globalDataP, int index)
    : Quorvale_controlGenericParamUI(globalDataP), paramIndex(index) {}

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
        GR_AE_ParamObj param(basic, self.Effect(), paramIndex);
        if (param.Aquire() == A_Err(0))
            list.GetParamValue(param.Stream(), kTimeZero, 0, basic);
    }

    // The layers of the effect's composition that the IDs still name, in list order.
    AEGP_SuiteHandler suites(basic);
    AEGP_LayerH effectLayer = nullptr;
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
            A_char layerName[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
            A_char sourceName[AEGP_MAX_LAYER_NAME_SIZE + 1] = {};
            suites.LayerSuite5()->AEGP_GetLayerName(kept[i], layerName, sourceName);
            layerName[AEGP_MAX_LAYER_NAME_SIZE] = '\0';
            sourceName[AEGP_MAX_LAYER_NAME_SIZE] = '\0';
            lines.push_back({layerName[0] != '\0' ? layerName : sourceName, kWhite});
        }
        if (kept.size() >= kMaxLines)
            lines.push_back({kMore, kWhite});
        DrawLines(lines);
    }
    DrawChildren();
}

void Quorvale_controlLayerIDArrayParamUI::NonEventCall(void*) {
    ClearPending();
}

// ---- Material association ----

Quorvale_controlMaterialAssociationParamUI::Quorvale_controlMaterialAssociationParamUI(
    GR_UIGlobalData* globalDataP, const void* caption)
    : Quorvale_controlGenericParamUI(globalDataP),
      name(caption != nullptr ? static_cast<const char*>(caption) : "") {}

void Quorvale_controlMaterialAssociationParamUI::Draw() {
    if (!BeginDraw())
        return;
    PF_InData* in_data = EventInData();
    KM_GlobalData* data = PortData(globalData);
    GR_AE_EffectObj self(in_data != nullptr ? in_data->pica_basicP : nullptr);
    if (in_data == nullptr || data == nullptr || self.GetCurrent(in_data) != A_Err(0) || self.Effect() == nullptr) {
        DrawChildren();
        return;
    }
    // A model node of its own reads the association of this effect.
    ModelNode model(globalData);
    model.externalControls.SetExternalRef(self.Effect(), data);
    model.GetMaterialAssociationData();
    const MaterialAssociationDataSet* set = model.associationState.currentSet;
    if (set != nullptr) {
        if (set->meshes.empty()) {
            DrawWhole(*this, GetEventDataUIp(), "No Model Meshes Available");
        } else {
            std::vector<ControlsListLine> lines;
            for (std::size_t i = 0; i < LinesShown(set->meshes.size()); ++i) {
                const MeshAssociationData& mesh = set->meshes[i];
                lines.push_back({"Mesh: " + mesh.meshName + "  Material: " + mesh.materialNodeName,
                                 mesh.switchedOn != 0 ? kWhite : kUnusedColour});
            }
            if (set->meshes.size() > kMaxLines)
                lines.push_back({kMore, kWhite});
            DrawLines(lines);
        }
    }
    model.externalControls.SetExternalRef(nullptr, data);
    DrawChildren();
}

void Quorvale_controlMaterialAssociationParamUI::NonEventCall(void* in) {
    ClearPending();
    auto* in_data = static_cast<PF_InData*>(in);
    ControlsEffectSequenceData* session = CastControlsSequenceData(in_data);
    if (session == nullptr)
        return;
    GR_AE_EffectIdentifier identification = GR_GetSelfIdentifier(in_data);
    QuorvaleSuiteHandler companion(in_data->pica_basicP);
    session->GetUIDEntry(in_data);
    const std::uint64_t uid = session->AnsweredUID();
    companion->QRV_OpenPresetsPanel();
    companion->QRV_MaterialAssociation(uid, &identification);
}
