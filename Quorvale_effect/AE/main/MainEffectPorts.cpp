#include "Quorvale_effect/AE/main/MainEffectPorts.h"

#include "Quorvale_effect/AE/main/HandleEvent.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"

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
