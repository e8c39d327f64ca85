#include "Quorvale_effect/AE/main/EditorPanelEntry.h"

#include <cstdio>
#include <string>

#include "Quorvale_effect/AE/main/MainEffectGlobals.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "editor/MainUiContainer.h"
#include "editor/presets/GeneralPresets.h"
#include "framework/host_sdk/GR_ErrorMapping.h"
#include "framework/ui/GRBaseUIElement.h"
#include "framework/ui_drawing/GR_UIEvent.h"
#include "plugin_shell/GraphStore.h"

namespace {

// The editor draws from the images the plug-in loaded at global setup.
void EnsureEditorImages(MainEffectGlobals& globals, QuorvaleGlobalData* data) {
    if (data->editor.imageTable == nullptr)
        data->editor.imageTable = globals.images;
}

// The host event that carries a drawing or pointer operation into the editor's event record.
PF_EventExtra EventFor(const QRV_EditorPanelOp& op) {
    PF_EventExtra e{};
    e.contextH = op.context;
    e.effect_win.current_frame = PF_Rect{0, 0, op.width, op.height};
    const PF_Point at{op.x, op.y};
    switch (op.op) {
    case QRV_EditorOp_DRAW:
        e.e_type = PF_Event_DRAW;
        e.u.draw.update_rect = PF_Rect{0, 0, op.width, op.height};
        break;
    case QRV_EditorOp_PRESS:
        e.e_type = PF_Event_DO_CLICK;
        e.u.do_click.screen_point = at;
        e.u.do_click.modifiers = op.modifiers;
        e.u.do_click.num_clicks = op.clicks > 0 ? op.clicks : 1;
        break;
    case QRV_EditorOp_DRAG:
    case QRV_EditorOp_RELEASE:
        e.e_type = PF_Event_DRAG;
        e.u.drag.screen_point = at;
        e.u.drag.modifiers = op.modifiers;
        e.u.drag.send_drag = 1;
        e.u.drag.last_time = op.op == QRV_EditorOp_RELEASE ? 1 : 0;
        break;
    default:
        // A pointer position without a button: the cursor event carries it.
        e.e_type = PF_Event_ADJUST_CURSOR;
        e.u.adjust_cursor.screen_point = at;
        e.u.adjust_cursor.modifiers = op.modifiers;
        break;
    }
    return e;
}

void CopyStatus(QRV_EditorPanelOp& op, GRBaseUIElement* element) {
    const char* text = element != nullptr ? element->myStatusMsg() : "";
    std::snprintf(op.status, sizeof op.status, "%s", text != nullptr ? text : "");
}

// Drawing and pointer operations run as a UI port runs its events: the press hit-tests the editor
// and the element hit takes the drags and the release.
void RunEventOperation(PF_InData* in_data, PF_OutData* out_data, MainEffectGlobals& globals,
                       QuorvaleGlobalData* data, MainUiContainer* editor, QRV_EditorPanelOp& op) {
    PF_EventExtra event = EventFor(op);
    UIeventData& record = data->eventData;
    GR_AeEffectInitUIdata(in_data, out_data, &event, &globals.uiSetup, &record);
    struct EndEvent {
        PF_InData* in;
        PF_OutData* out;
        PF_EventExtra* event;
        QuorvaleGlobalData* data;
        ~EndEvent() {
            GR_AeEffectEndUIdata(in, out, event, &data->eventData);
            data->CloseOpenUndoGroup();
        }
    } end{in_data, out_data, &event, data};

    const int x = op.x;
    const int y = op.y;
    switch (op.op) {
    case QRV_EditorOp_DRAW: {
        if (record.eventKind != kUIEvent_Draw)
            break; // no drawing reference for the context
        // Without a pressed element the one under the pointer shows itself as current.
        const bool pressed = data->currentElement != nullptr;
        if (!pressed)
            data->currentElement = editor->DetectHit(record.currentPosition.x, record.currentPosition.y);
        try {
            editor->Draw();
        } catch (...) {
            if (!pressed)
                data->currentElement = nullptr;
            throw;
        }
        if (!pressed)
            data->currentElement = nullptr;
        break;
    }
    case QRV_EditorOp_PRESS:
        data->currentElement = editor->DetectHit(x, y);
        if (GRBaseUIElement* e = data->currentElement) {
            if (record.pointerButton == QRV_Button_SECONDARY)
                e->MouseRightClick();
            else
                e->MouseDown();
        }
        record.refreshUIRequest = 1;
        break;
    case QRV_EditorOp_DRAG:
        if (GRBaseUIElement* e = data->currentElement)
            e->MouseDrag();
        record.refreshUIRequest = 1;
        break;
    case QRV_EditorOp_RELEASE:
        if (GRBaseUIElement* e = data->currentElement)
            e->MouseUp();
        data->currentElement = nullptr;
        record.refreshUIRequest = 1;
        break;
    case QRV_EditorOp_MOVE: {
        record.eventKind = kUIEvent_MouseMove;
        GRBaseUIElement* e = editor->DetectHit(x, y);
        if (e != nullptr) {
            e->MouseMove();
            record.refreshUIRequest = 1;
        }
        CopyStatus(op, e);
        data->currentElement = nullptr;
        break;
    }
    default:
        break;
    }
    op.refresh = record.refreshUIRequest != 0 ? 1 : 0;
    op.send_drag = record.eventResult == 1 && op.op != QRV_EditorOp_RELEASE ? 1 : 0;
}

PF_Err RunOperation(PF_InData* in_data, PF_OutData* out_data, QRV_EditorPanelOp* op) {
    if (in_data == nullptr || op == nullptr)
        return PF_Err_BAD_CALLBACK_PARAM;
    op->handled = 0;
    op->saved = 0;
    op->send_drag = 0;
    op->refresh = 0;
    op->status[0] = '\0';
    op->fits = 0;
    MainEffectGlobals* globals = GlobalsOf(in_data);
    if (globals == nullptr || globals->seqHandler == nullptr)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // The instance is linked to its session as for an event.
    if (PF_Err err = globals->seqHandler->AECall(PF_Cmd_EVENT, in_data, out_data, nullptr))
        return err;

    QuorvaleDataAccess access;
    QuorvaleGlobalData* data = GetQuorvaleData(in_data, access);
    SequenceDataVars* session = access.Session();
    MainUiContainer* editor = session != nullptr ? session->uiContainer : nullptr;
    if (data == nullptr || editor == nullptr)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    EnsureEditorImages(*globals, data);

    PF_Err err = PF_Err_NONE;
    switch (op->op) {
    case QRV_EditorOp_CALL_START:
        editor->HandleCallStart();
        data->editor.graphChanged = 0;
        break;
    case QRV_EditorOp_CALL_END: {
        const bool changed = editor->structureChanged != 0 || data->editor.graphChanged != 0;
        op->structure_changed = editor->structureChanged;
        editor->HandleCallEnd();
        if (changed) {
            data->editor.graphChanged = 0;
            err = SerializeData(data, &session->loadedGeneralState);
            op->saved = err == PF_Err_NONE && data->persist.canSave ? 1 : 0;
            CloseUndoGroup(data);
        }
        break;
    }
    case QRV_EditorOp_DRAW:
    case QRV_EditorOp_PRESS:
    case QRV_EditorOp_DRAG:
    case QRV_EditorOp_RELEASE:
    case QRV_EditorOp_MOVE:
        RunEventOperation(in_data, out_data, *globals, data, editor, *op);
        break;
    case QRV_EditorOp_STATUS:
        CopyStatus(*op, editor->DetectHit(op->x, op->y));
        break;
    case QRV_EditorOp_GROUP_ASSIGN:
        editor->HandleGroupAssign(op->uid);
        break;
    case QRV_EditorOp_GROUP_COLLAPSE:
        editor->HandleGroupCollapse(op->uid, op->open != 0);
        break;
    case QRV_EditorOp_EXPOSE_NODE:
        editor->HandleExposeNode(op->uid);
        break;
    case QRV_EditorOp_POST_CLICK_IDLE:
        editor->NodePostClickIdleOp(op->uid);
        break;
    case QRV_EditorOp_REMOVE_NODE:
        if (BasicNodeUI* box = editor->FindNodeByIdentifier(op->uid))
            editor->RemoveNode(box);
        break;
    case QRV_EditorOp_FIND_BOTTOM_RIGHT: {
        const GR_PointFloat p = editor->findBottomRight();
        op->point_x = p.x;
        op->point_y = p.y;
        break;
    }
    case QRV_EditorOp_FRAME_GRAPH:
        op->fits = editor->FrameGraph(GR_Rect{0, 0, op->height, op->width}) ? 1 : 0;
        break;
    case QRV_EditorOp_GENERAL_PRESETS:
        editor->HandleGeneralPresets();
        break;
    case QRV_EditorOp_GENERAL_PRESETS_SAVE:
        editor->HandleGeneralPresetsSave();
        break;
    default:
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    op->handled = 1;
    op->graph_changed = data->editor.graphChanged;
    if (op->op != QRV_EditorOp_CALL_END)
        op->structure_changed = editor->structureChanged;

    // A preset save's frame renders this instance: it is rendered after the instance is let go.
    AEGP_ItemH frameItem = nullptr;
    std::string framePath;
    if (editor->TakePendingPresetFrame(&frameItem, &framePath)) {
        const SPBasicSuite* basic = in_data->pica_basicP;
        access.Release();
        save_preset_image(basic, frameItem, framePath);
    }
    return err;
}

} // namespace

PF_Err QuorvaleEditorPanelEntry(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[],
                                QRV_EditorPanelOp* op) noexcept {
    return GR_RunGuarded([&] { return RunOperation(in_data, out_data, op); });
}
