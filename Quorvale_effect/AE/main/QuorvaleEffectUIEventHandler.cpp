#include "Quorvale_effect/AE/main/QuorvaleEffectUIEventHandler.h"

#include "Quorvale_effect/AE/main/MainEffectGlobals.h"
#include "Quorvale_effect/AE/main/MainEffectPorts.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/ui/GRBaseUIElement.h"

namespace {

QuorvaleGlobalData* PortData(GRFX_UIPort* port) {
    return port != nullptr ? dynamic_cast<QuorvaleGlobalData*>(port->GetUIGlobalData()) : nullptr;
}

} // namespace

GRFX_UIPort* QuorvaleEffectUIEventHandler::CreateLayerWindowPort() {
    return new Quorvale_EffectCompUIPort(in_data);
}

GRFX_UIPort* QuorvaleEffectUIEventHandler::CreateCompWindowPort() {
    return new Quorvale_EffectCompUIPort(in_data);
}

GRFX_UIPort* QuorvaleEffectUIEventHandler::CreateParamTitlePort(int32_t index) {
    switch (index) {
    case kSwitchesParam:
        return new Quorvale_MasterSwitchesUIPort(in_data);
    case kPanelParam:
        return new Quorvale_effectStateParamUIPort();
    default:
        return nullptr;
    }
}

GRFX_UIPort* QuorvaleEffectUIEventHandler::CreateParamControlPort(int32_t index) {
    switch (index) {
    case kCacheFolderParam:
        return new Quorvale_effectPhysicsCachePathParamUIPort();
    case kPresetsParam:
        return new Quorvale_effectPresetsParamUIPort(in_data);
    default:
        return nullptr;
    }
}

void QuorvaleEffectUIEventHandler::PrepareCall() {
    QuorvaleGlobalData* data = PortData(port);
    if (data == nullptr || in_data == nullptr)
        return;
    // 1.-3. Host access, the plug-in's key table and the event's effect.
    data->host.pluginID = 0;
    data->host.in_data = in_data;
    data->host.pica_basicP = in_data->pica_basicP;
    const MainEffectGlobals* globals = GlobalsOf(in_data);
    if (globals != nullptr)
        data->host.identity = globals->identity;
    if (data->editor.portExtra != nullptr)
        data->editor.portExtra->effect = effect;

    // 4.-6. The effect's layer, its composition and the main effect's index on it.
    AEGP_SuiteHandler hostSuites(in_data->pica_basicP);
    AEGP_LayerH layer = nullptr;
    const A_Err layerErr = hostSuites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
    data->host.layer = layerErr == A_Err(0) ? layer : nullptr;
    data->host.layerInfoPresent = 1;
    if (layerErr == A_Err(0) && layer != nullptr) {
        AEGP_CompH comp = nullptr;
        if (hostSuites.LayerSuite5()->AEGP_GetLayerParentComp(layer, &comp) == A_Err(0))
            data->host.comp = comp;
    }
    data->host.compInfoPresent = 1;
    data->host.effectIndexPresent = 0;
    data->host.effectIndex =
        globals != nullptr ? FindQuorvale_effectEffectOnLayer(hostSuites, globals->identity, data->host.layer)
                           : -1;
    if (data->host.effectIndex != -1)
        data->host.effectIndexPresent = 1;
}

void QuorvaleEffectUIEventHandler::FinishCall() {
    QuorvaleGlobalData* data = PortData(port);
    if (data == nullptr || data->editor.portExtra == nullptr)
        return;
    RunPendingElements(*data->editor.portExtra, in_data);
}
