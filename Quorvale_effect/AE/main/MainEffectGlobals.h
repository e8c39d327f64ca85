#pragma once

#include <cstddef>
#include <cstdint>

#include "Quorvale_effect/AE/main/QorvaleEffectSeqDataHandler.h"
#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "framework/ui_drawing/GR_GfxGlobal.h"
#include "host/include/AE_GeneralPlug.h"
#include "plugin_shell/IdentityVariables.h"
#include "plugin_shell/MainEffectAccess.h"

// The main effect's global block: one per loaded plug-in, in the host's global-data handle, made at
// global setup and destroyed at global setdown.
struct MainEffectGlobals {
    AEGP_PluginID pluginID = 0;
    UIGlobalSetupData uiSetup;
    IdentityVariables identity{};
    QorvaleEffectSeqDataHandler* seqHandler = nullptr;
    int16_t guidMixing = 0; // 1 when the host's effect API is 13.9 or later
    // The editor images, loaded at global setup from the companion's resource folder (function 7);
    // owned. All null when the companion could not be had.
    GRFX_ImageFile* images[kEditorImageCount] = {};
};

// Shared code reads the key table through the head that every effect's global block starts with.
static_assert(StartsWithGlobalsHead<MainEffectGlobals>(), "the global block starts with the shared head");
