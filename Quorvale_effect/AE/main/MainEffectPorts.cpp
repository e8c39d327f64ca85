/*
 * Builds the ports that receive the events of the parameter areas and the composition window. The
 * base constructor makes the instance record first, so a derived constructor can set the record's
 * image table and then hang a root element on it. The record holds only a pointer to the table, so
 * a port that shows images keeps the array as its own member.
 */
#include "Quorvale_effect/AE/main/MainEffectPorts.h"

#include <memory>

#include "Quorvale_effect/AE/main/HandleEvent.h"
#include "Quorvale_effect/AE/main/MainEffectParamUIs.h"
#include "Quorvale_effect/AE/main/MasterSwitches.h"
#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "editor/MainUiContainer.h"

static_assert(kMainParamCacheFolder == 75, "the cache folder's port serves parameter 75");

namespace {

// The port's table becomes the plug-in's own images; companion function 9 is handed its slot and
// finds it set. Only the plug-in's own images are drawn: a slot the companion pointed elsewhere is
// taken back.
void TakeEditorImages(PF_InData* in_data, QuorvaleGlobalData* data,
                      GRFX_ImageFile* images[kEditorImageCount]) {
    CopyImageArray(in_data, images);
    data->editor.imageTable = images;
    {
        QuorvaleSuiteHandler companion(in_data != nullptr ? in_data->pica_basicP : nullptr);
        companion->QRV_GetEditorImages(reinterpret_cast<void**>(&data->editor.imageTable));
    }
    data->editor.imageTable = images;
}

} // namespace

QuorvaleEffectUIPort::QuorvaleEffectUIPort() {
    auto* data = new QuorvaleGlobalData();
    data->editor.portExtra = std::make_unique<QuorvaleEffectPortExtraData>();
    SetUIGlobalData(data);
}

QuorvaleGlobalData* QuorvaleEffectUIPort::GlobalData() const {
    // The cast relies on the constructor having stored a QuorvaleGlobalData; a record of another
    // type must not be set later.
    return static_cast<QuorvaleGlobalData*>(GetUIGlobalData());
}

Quorvale_EffectCompUIPort::Quorvale_EffectCompUIPort(PF_InData* in_data) {
    QuorvaleGlobalData* data = GlobalData();
    container = new MainUiContainer(data);
    // The table is filled without companion function 9, unlike in the ports that use
    // TakeEditorImages.
    CopyImageArray(in_data, images);
    data->editor.imageTable = images;
    SetRootElement(new Quorvale_effectCompMainUI(data));
}

Quorvale_EffectCompUIPort::~Quorvale_EffectCompUIPort() {
    // This runs before the base destructor, so the container goes while the base part of the port
    // still stands.
    delete container;
    container = nullptr;
}

int32_t Quorvale_EffectCompUIPort::PortEventReceiver() {
    QuorvaleGlobalData* data = GlobalData();
    ResetReferencesToOldData(data);
    CloseUndoGroup(data);
    return 1;
}

Quorvale_MasterSwitchesUIPort::Quorvale_MasterSwitchesUIPort(PF_InData* in_data) {
    QuorvaleGlobalData* data = GlobalData();
    TakeEditorImages(in_data, data, images);
    SetRootElement(new QuorvaleMasterSwitchesUI(data));
}

Quorvale_effectStateParamUIPort::Quorvale_effectStateParamUIPort() {
    SetRootElement(new Quorvale_effectStateParamUI(GlobalData()));
}

Quorvale_effectPresetsParamUIPort::Quorvale_effectPresetsParamUIPort(PF_InData* in_data) {
    QuorvaleGlobalData* data = GlobalData();
    TakeEditorImages(in_data, data, images);
    SetRootElement(new Quorvale_effectPresetsParamMainUI(data));
}

Quorvale_effectPhysicsCachePathParamUIPort::Quorvale_effectPhysicsCachePathParamUIPort() {
    // The one index reaches the field and both buttons, so all three work on the same parameter.
    SetRootElement(new Quorvale_EffectPhysicsCachePathParamMainUI(GlobalData(), kMainParamCacheFolder));
}
