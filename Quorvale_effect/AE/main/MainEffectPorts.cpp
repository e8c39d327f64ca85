#include "Quorvale_effect/AE/main/MainEffectPorts.h"

#include "Quorvale_effect/AE/main/HandleEvent.h"
#include "Quorvale_effect/AE/main/MasterSwitches.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"

QuorvaleEffectUIPort::QuorvaleEffectUIPort() {
    auto* data = new QuorvaleGlobalData();
    data->portExtra = new QuorvaleEffectPortExtraData();
    SetUIGlobalData(data);
}

QuorvaleGlobalData* QuorvaleEffectUIPort::GlobalData() const {
    return static_cast<QuorvaleGlobalData*>(GetUIGlobalData());
}

Quorvale_EffectCompUIPort::Quorvale_EffectCompUIPort(PF_InData* in_data) {
    CopyImageArray(in_data, images);
    GlobalData()->imageTable = images;
}

Quorvale_MasterSwitchesUIPort::Quorvale_MasterSwitchesUIPort(PF_InData* in_data) {
    QuorvaleGlobalData* data = GlobalData();
    CopyImageArray(in_data, images);
    data->imageTable = images;
    {
        QuorvaleSuiteHandler companion(in_data != nullptr ? in_data->pica_basicP : nullptr);
        companion->QRV_GetEditorImages(reinterpret_cast<void**>(&data->imageTable));
    }
    // Only the plug-in's own images are drawn: a slot the companion pointed elsewhere is taken back.
    data->imageTable = images;
    SetRootElement(new QuorvaleMasterSwitchesUI(data));
}
