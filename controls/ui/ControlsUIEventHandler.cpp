/*
 * Serves the host's UI events for a controls effect. The handler object lives for one event only;
 * what must last, the parameter handler with its ports, hangs in a storage slot of the host's
 * context. The first event that asks for a port and finds node data builds the whole set, later
 * ones reuse it, and the close event destroys it. Around the work on a port, PrepareCall fills the
 * port's record with the current host data and FinishCall runs what the elements put off. The
 * entry function brings the stored records up to date before any of this.
 */
#include "controls/ui/ControlsUIEventHandler.h"

#include <memory>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/NodeWithExternalControls.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "Quorvale_panel/AE/params/ControlsParamHandlers.h"
#include "controls/entry/ControlsEffectGlobals.h"
#include "controls/entry/ControlsVisibility.h"
#include "controls/sequence/QorvaleControlsSeqDataHandler.h"
#include "controls/ui/ControlsPorts.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/ui/GRBaseUIElement.h"
#include "plugin_shell/EffectGlobalBlock.h"

namespace {

// The context's second storage slot holds the handler.
constexpr int kHandlerSlot = 1;

QuorvaleGlobalData* PortData(GRFX_UIPort* port) {
    // Null for a missing port as well as for a port whose record is of another type, so callers
    // test once.
    return port != nullptr ? dynamic_cast<QuorvaleGlobalData*>(port->GetUIGlobalData()) : nullptr;
}

// The port draws the plug-in's own images: its slot designates its copy of them, and stays so
// whatever the companion (function 9) does with it.
void GiveImages(GRFX_UIPort* made, const ControlsEffectGlobals* globals, QuorvaleSuiteHandler& companion) {
    // Ports of other classes have no image copy and are left alone.
    auto* port = dynamic_cast<Quorvale_ControlParamUIPort*>(made);
    if (port == nullptr)
        return;
    port->TakeImages(globals != nullptr ? globals->images : nullptr);
    companion->QRV_GetEditorImages(reinterpret_cast<void**>(port->ImageTableSlot()));
    *port->ImageTableSlot() = port->images;
}

void DestroyPorts(ExternalControlsParamHandler& handler) {
    // Ports are destroyed through the same handler call that makes them, told apart by the
    // selector. It runs for the full index range, also after a creation that stopped halfway.
    for (int i = 0; i < kControlsPortIndexCount; ++i)
        handler.ParamUIPorts(i, kParamUIPortsDestroy, &handler.uiPorts[i]);
}

} // namespace

ExternalControlsParamHandler* QuorvaleControlsUIEventHandler::StoredHandler() const {
    if (event == nullptr || event->contextH == nullptr)
        return nullptr;
    // Only looks the handler up; unlike EnsurePorts it builds nothing and may return null for a
    // context without ports.
    return static_cast<ExternalControlsParamHandler*>(event->contextH->storage[kHandlerSlot]);
}

ExternalControlsParamHandler* QuorvaleControlsUIEventHandler::EnsurePorts() {
    if (in_data == nullptr || event == nullptr || event->contextH == nullptr ||
        windowType != PF_Window_EFFECT)
        return nullptr;
    // A reference to the slot, so assignments below change the host's context itself.
    void*& field = event->contextH->storage[kHandlerSlot];
    // A new context has no handler yet, so whatever the slot holds must not be taken for a pointer
    // to one.
    if (eventType == PF_Event_NEW_CONTEXT)
        field = nullptr;
    auto* stored = static_cast<ExternalControlsParamHandler*>(field);

    // Closing: the handler goes with its ports, also when the node data went meanwhile (an undo).
    if (eventType == PF_Event_CLOSE_CONTEXT) {
        if (stored != nullptr) {
            // Emptied before the handler is destroyed, so the slot never holds a dangling pointer.
            field = nullptr;
            std::unique_ptr<ExternalControlsParamHandler> handler(stored);
            DestroyPorts(*handler);
        }
        return nullptr;
    }
    if (stored != nullptr)
        return stored;

    // A handler of the stored node's kind, with every port of indices 0 to 999.
    ControlsEffectSequenceData* session = CastControlsSequenceData(in_data);
    if (session == nullptr || !session->committed.HasData())
        return nullptr;
    // The record and the node serve only to make the handler and go when this function returns,
    // the node first because it is declared later. The handler outlives both and must not depend
    // on them.
    std::unique_ptr<QuorvaleGlobalData> globalData = TemporaryGlobalData(in_data);
    std::unique_ptr<NodeWithExternalControls> node(CreateNodeOfStoredClass(globalData.get(), *session));
    if (node == nullptr)
        return nullptr;
    std::unique_ptr<ExternalControlsParamHandler> handler(node->CreateParamHandler());
    if (handler == nullptr)
        return nullptr;
    handler->basic = in_data->pica_basicP;
    const ControlsEffectGlobals* globals = GlobalBlockOf<ControlsEffectGlobals>(in_data);
    try {
        QuorvaleSuiteHandler companion(in_data->pica_basicP);
        for (int i = 0; i < kControlsPortIndexCount; ++i) {
            PortPointerPair& pair = handler->uiPorts[i];
            handler->ParamUIPorts(i, kParamUIPortsCreate, &pair);
            if (pair.controlPort != nullptr)
                GiveImages(pair.controlPort, globals, companion);
            if (pair.titlePort != nullptr)
                GiveImages(pair.titlePort, globals, companion);
        }
    } catch (...) {
        // Freeing the handler alone is not what releases ports elsewhere in this code, so they are
        // destroyed explicitly first. The rethrow then lets the unique_ptr free the handler.
        DestroyPorts(*handler);
        throw;
    }
    // Ownership passes to the context only when all ports are made. After a failure the slot is
    // still null, and the next request starts over.
    field = handler.release();
    return static_cast<ExternalControlsParamHandler*>(field);
}

GRFX_UIPort* QuorvaleControlsUIEventHandler::CreateParamTitlePort(int32_t index) {
    // Runs before the index is checked, so a close event frees the handler whatever index is asked
    // for. The port returned stays in the handler's table; despite the name, nothing is made for
    // this index alone.
    ExternalControlsParamHandler* handler = EnsurePorts();
    if (handler == nullptr || index < 0 || index >= kControlsPortIndexCount)
        return nullptr;
    return handler->uiPorts[index].titlePort;
}

GRFX_UIPort* QuorvaleControlsUIEventHandler::CreateParamControlPort(int32_t index) {
    ExternalControlsParamHandler* handler = EnsurePorts();
    if (handler == nullptr || index < 0 || index >= kControlsPortIndexCount)
        return nullptr;
    return handler->uiPorts[index].controlPort;
}

void QuorvaleControlsUIEventHandler::PrepareCall() {
    // The record lasts across events but the host data does not, so it is filled in again here
    // each time.
    QuorvaleGlobalData* data = PortData(port);
    if (data == nullptr || in_data == nullptr)
        return;
    // 1. Host access, the plug-in's key table and this effect.
    data->host.pluginID = 0;
    data->host.in_data = in_data;
    data->host.pica_basicP = in_data->pica_basicP;
    const ControlsEffectGlobals* globals = GlobalBlockOf<ControlsEffectGlobals>(in_data);
    if (globals != nullptr)
        data->host.identity = globals->identity;
    if (data->editor.portExtra != nullptr)
        data->editor.portExtra->effect = effect;

    // 2. The effect's layer and its composition.
    AEGP_SuiteHandler hostSuites(in_data->pica_basicP);
    AEGP_LayerH layer = nullptr;
    const A_Err layerErr = hostSuites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
    // A failed lookup stores null, which keeps the layer of an earlier event from being used
    // again; the composition is reset below for the same reason.
    data->host.layer = layerErr == A_Err(0) ? layer : nullptr;
    data->host.comp = nullptr;
    // Set also when no layer was found, so it does not promise that host.layer is non-null. The
    // same holds for compInfoPresent and the composition.
    data->host.layerInfoPresent = 1;
    if (layerErr == A_Err(0) && layer != nullptr) {
        AEGP_CompH comp = nullptr;
        if (hostSuites.LayerSuite5()->AEGP_GetLayerParentComp(layer, &comp) == A_Err(0))
            data->host.comp = comp;
    }
    data->host.compInfoPresent = 1;

    // 3. The main effect on the layer.
    data->host.effectIndexPresent = 0;
    // The search needs both the global block and a layer; without either the index is -1, the
    // value for no main effect, and effectIndexPresent stays 0.
    data->host.effectIndex =
        globals != nullptr && data->host.layer != nullptr
            ? FindQuorvale_effectEffectOnLayer(hostSuites, globals->identity, data->host.layer)
            : -1;
    if (data->host.effectIndex != -1)
        data->host.effectIndexPresent = 1;
}

void QuorvaleControlsUIEventHandler::FinishCall() {
    QuorvaleGlobalData* data = PortData(port);
    if (data == nullptr || data->editor.portExtra == nullptr)
        return;
    // Work put off by the elements runs here, with the extra record in which PrepareCall noted the
    // effect.
    RunPendingElements(*data->editor.portExtra, in_data);
}

PF_Err ControlsHandleEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                           PF_LayerDef* output, PF_EventExtra* extra) {
    if (in_data == nullptr || extra == nullptr)
        return PF_Err_NONE;
    // A missing session only skips the updates; the event is still processed. The function reports
    // PF_Err_NONE on each of its return paths.
    if (ControlsEffectSequenceData* session = CastControlsSequenceData(in_data)) {
        if (extra->e_type == PF_Event_NEW_CONTEXT)
            session->newContext = 1;
        // An undo or redo since the last read reaches the records first: the elements read them by
        // messages that answer from the committed set as it stands.
        session->GetUIDEntry(in_data);
        // These reads must come before Process, which lets the elements draw and react.
        session->GetDataUndoEntry(in_data);
        session->GetUIUndoEntry(in_data);
    }
    ControlsEffectGlobals* globals = GlobalBlockOf<ControlsEffectGlobals>(in_data);
    QuorvaleControlsUIEventHandler handler;
    // The setup comes from the global block and is null when there is none.
    handler.Process(in_data, out_data, params, output, extra,
                    globals != nullptr ? &globals->uiSetup : nullptr, nullptr);
    return PF_Err_NONE;
}
