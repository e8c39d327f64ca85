#pragma once

#include <cstdint>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "controls/entry/ControlsBuild.h"
#include "controls/params/ControlsParamsSetup.h"
#include "controls/sequence/QorvaleControlsSeqDataHandler.h"
#include "framework/ui_drawing/GR_GfxGlobal.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/Quorvale_Suite.h"
#include "plugin_shell/IdentityVariables.h"
#include "plugin_shell/MainEffectAccess.h"

// A controls build's global block: one per loaded plug-in, in the host's global-data handle. It opens
// with the members every effect's block starts with (QuorvaleGlobalsHead), so shared code finds the
// key table.
struct ControlsEffectGlobals {
    AEGP_PluginID pluginID = 0;
    UIGlobalSetupData uiSetup;
    IdentityVariables identity{};
    QorvaleControlsSeqDataHandler* seqHandler = nullptr;
    ControlsArbHandlers arbHandlers; // owned; made after the host registration
    int16_t hostApiFlag = 0;         // 1 when the host's effect API is 13.9 or later
    const ControlsBuild* build = nullptr;
    char keptFolder[QRV_FOLDER_TEXT_SIZE] = {};     // what the companion's functions 7 and 8 reported
    GRFX_ImageFile* images[kEditorImageCount] = {}; // the editor images, owned
};

static_assert(StartsWithGlobalsHead<ControlsEffectGlobals>(), "the global block starts with the shared head");

inline constexpr A_u_long kControlsVersion = PF_VERSION(1, 2, 0, PF_Stage_BETA, 1);
inline constexpr PF_OutFlags kControlsOutFlags = PF_OutFlag_WIDE_TIME_INPUT | PF_OutFlag_CUSTOM_UI |
                                                 PF_OutFlag_I_AM_OBSOLETE | PF_OutFlag_DEEP_COLOR_AWARE |
                                                 PF_OutFlag_SEND_UPDATE_PARAMS_UI;
inline constexpr PF_OutFlags2 kControlsOutFlags2 =
    PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG | PF_OutFlag2_SUPPORTS_SMART_RENDER |
    PF_OutFlag2_FLOAT_COLOR_AWARE | PF_OutFlag2_I_MIX_GUID_DEPENDENCIES | PF_OutFlag2_AE13_5_THREADSAFE |
    PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA;
static_assert(kControlsVersion == 590849);
static_assert(kControlsOutFlags == 0x6208002);
static_assert(kControlsOutFlags2 == 0xE01408);
