/*
 * Builds the custom-UI ports of the controls parameters. The base constructor first installs an
 * instance record on the port; the constructor of the concrete kind then makes the main element on
 * that record and hands it to the port. The maker picks the kind from a request and replaces null
 * strings by empty ones. After construction the event code hands the port its images, which are
 * copied into the port's own array, and the record's image table points at that array.
 */
#include "controls/ui/ControlsPorts.h"

#include <memory>

#include "controls/ui/ColorGraphUI.h"
#include "controls/ui/ControlsListUIs.h"
#include "controls/ui/ControlsMainUIParams.h"
#include "controls/ui/ControlsParamUIs.h"
#include "controls/ui/ControlsSwitches.h"
#include "controls/ui/FloatGraphMainUI.h"
#include "controls/ui/MapToGraphUI.h"
#include "controls/ui/UIGroupECWControls.h"

// ---- Base ----

Quorvale_ControlParamUIPort::Quorvale_ControlParamUIPort() {
    // The framework's plain record gives way to an empty instance record, so that the node, graph and
    // list elements, which expect the effect's global data, run on the port's own record.
    auto* data = new QuorvaleGlobalData();
    // The record must be installed here, before a derived constructor body runs: those bodies pass
    // GetUIGlobalData() to their elements, which would otherwise hold the plain record.
    SetUIGlobalData(data);
    data->editor.portExtra = std::make_unique<QuorvaleControlsPortExtraData>();
    // At this point the array holds only nulls; TakeImages fills it later. The table is a member,
    // so the pointer holds as long as the port lives.
    data->editor.imageTable = images;
}

QuorvaleGlobalData* Quorvale_ControlParamUIPort::GlobalData() const {
    // The unchecked cast relies on the constructor having installed a QuorvaleGlobalData. A record
    // of another type set on the port later would break it.
    return static_cast<QuorvaleGlobalData*>(GetUIGlobalData());
}

QuorvaleControlsPortExtraData* Quorvale_ControlParamUIPort::Extra() const {
    // Valid for the same reason: the constructor stores a QuorvaleControlsPortExtraData in
    // portExtra, and a replacement must keep that type.
    return static_cast<QuorvaleControlsPortExtraData*>(GlobalData()->editor.portExtra.get());
}

void Quorvale_ControlParamUIPort::TakeImages(GRFX_ImageFile* const* pluginImages) {
    // With a null table every entry becomes null, so images from an earlier call do not linger. A
    // table that is given must hold at least kEditorImageCount entries.
    for (int i = 0; i < kEditorImageCount; ++i)
        images[i] = pluginImages != nullptr ? pluginImages[i] : nullptr;
    GlobalData()->editor.imageTable = images;
}

GRFX_ImageFile*** Quorvale_ControlParamUIPort::ImageTableSlot() const {
    // Gives the address of the slot, not the table, so a caller can point the record at another
    // table and back again.
    return &GlobalData()->editor.imageTable;
}

// ---- Kinds ----

Quorvale_controlStateParamUIPort::Quorvale_controlStateParamUIPort() {
    SetMain(new Quorvale_controlStateParamUI(GetUIGlobalData()));
}

Quorvale_controlSwitchesUIPort::Quorvale_controlSwitchesUIPort() {
    SetMain(new QuorvaleControlsSwitchesUI(GetUIGlobalData()));
}

Quorvale_controlUIGroupControlsParamUIPort::Quorvale_controlUIGroupControlsParamUIPort() {
    SetMain(new UIGroupECWControls(GetUIGlobalData()));
}

Quorvale_controlFloatGraphUIPort::Quorvale_controlFloatGraphUIPort(int index, bool midLine) {
    SetMain(new Quorvale_controlFloatGraphMainUI(GetUIGlobalData(), index, midLine));
}

Quorvale_controlColorGraphUIPort::Quorvale_controlColorGraphUIPort(int index) {
    SetMain(new Quorvale_controlColorGraphMainUI(GetUIGlobalData(), index));
}

Quorvale_controlTextParamUIPort::Quorvale_controlTextParamUIPort(int index, const std::string& script,
                                                                 const std::string& scriptCall) {
    SetMain(new Quorvale_ControlsTextParamMainUI(GetUIGlobalData(), index, script, scriptCall));
}

Quorvale_controlFileParamUIPort::Quorvale_controlFileParamUIPort(int index, const std::string& script,
                                                                 const std::string& scriptCall) {
    SetMain(new Quorvale_ControlFilePathParamWithOptionsMainUI(GetUIGlobalData(), index, script, scriptCall));
}

Quorvale_controlMapToParamUIPort::Quorvale_controlMapToParamUIPort(int index, const std::string&,
                                                                   const std::string&) {
    // The main element is only the frame here: the parameter index goes to the graph, which is
    // added as its child. The port takes the main element first, and the two strings are ignored.
    auto* main = new Quorvale_controlMapToGraphMainUI(GetUIGlobalData());
    SetMain(main);
    main->AddChild(new Quorvale_controlMapToGraphUI(GetUIGlobalData(), index));
}

Quorvale_controlGenericParamUIPort::Quorvale_controlGenericParamUIPort(int index,
                                                                       const std::string& caption) {
    SetMain(new Quorvale_controlOverrideDataParamMainUI(GetUIGlobalData(), index, caption));
}

// ---- Maker ----

GRFX_UIPort* MakeControlsPort(const ControlsPortRequest& request) {
    // A std::string must not be built from a null pointer, so a null field of the request becomes
    // an empty string.
    const std::string script = request.script != nullptr ? request.script : "";
    const std::string scriptCall = request.scriptCall != nullptr ? request.scriptCall : "";
    const char* caption = request.caption != nullptr ? request.caption : "";
    switch (request.kind) {
    case ControlsPortKind::state:
        return new Quorvale_controlStateParamUIPort();
    case ControlsPortKind::switches:
        return new Quorvale_controlSwitchesUIPort();
    case ControlsPortKind::uiGroupControls:
        return new Quorvale_controlUIGroupControlsParamUIPort();
    case ControlsPortKind::floatGraph:
        return new Quorvale_controlFloatGraphUIPort(request.index, request.midLine);
    case ControlsPortKind::colorGraph:
        return new Quorvale_controlColorGraphUIPort(request.index);
    case ControlsPortKind::text:
        return new Quorvale_controlTextParamUIPort(request.index, script, scriptCall);
    case ControlsPortKind::file:
        return new Quorvale_controlFileParamUIPort(request.index, script, scriptCall);
    case ControlsPortKind::mapTo:
        return new Quorvale_controlMapToParamUIPort(request.index, script, scriptCall);
    case ControlsPortKind::generic:
        return new Quorvale_controlGenericParamUIPort(request.index, caption);
    case ControlsPortKind::layerList:
        return new Quorvale_controlGenericUIPortWithID<Quorvale_controlLayerIDArrayParamUI>(request.index);
    case ControlsPortKind::targetSelection:
        // With Data as void, the caption pointer itself goes to the element, untyped. A request
        // without a caption passes a pointer to an empty string, not null.
        return new Quorvale_controlGenericUIPortWithData<Quorvale_controlOverrideTargetSelectionParamUI,
                                                         void>(caption);
    case ControlsPortKind::materialAssociation:
        return new Quorvale_controlGenericUIPortWithData<Quorvale_controlMaterialAssociationParamUI, void>(
            caption);
    }
    // Reached only for a kind value that no case names; the caller then gets no port.
    return nullptr;
}
