#pragma once

#include <cstddef>
#include <string>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/link/MainEffectOnLayer.h"
#include "framework/ui_drawing/GR_GfxGlobal.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"
#include "plugin_shell/IdentityVariables.h"

// Operations through which any effect of the system (the main effect and every controls build)
// finds the main effect on a layer and reads or writes the parts of it that other effects may touch.

// The main effect's UI switch ("Shy") and render switches ("Solo", "Draw Helpers").
struct QuorvaleMasterUISwitches {
    bool shy = false;
};
struct QuorvaleMasterRenderSwitches {
    bool solo = false;
    bool helpers = false;
};

// What every effect's global block starts with, in this order: the main effect's MainEffectGlobals
// and the controls builds' global block both do, so shared code reaches the calling effect's key
// table without knowing which effect it runs in.
struct QuorvaleGlobalsHead {
    AEGP_PluginID pluginID;
    UIGlobalSetupData uiSetup;
    IdentityVariables identity;
};

// True when `Globals` starts with the shared head's members at the head's offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
template <class Globals> constexpr bool StartsWithGlobalsHead() {
    return offsetof(Globals, pluginID) == offsetof(QuorvaleGlobalsHead, pluginID) &&
           offsetof(Globals, uiSetup) == offsetof(QuorvaleGlobalsHead, uiSetup) &&
           offsetof(Globals, identity) == offsetof(QuorvaleGlobalsHead, identity);
}
#pragma GCC diagnostic pop

// The key table of the calling effect's global block, or null without one.
const IdentityVariables* CallingEffectIdentity(PF_InData* in_data);

// FindQuorvale_effectEffectOnLayer (suites, key table, layer) comes with MainEffectOnLayer.h.
// The index of the main effect for the calling effect's layer with the calling effect's key table.
A_long FindQuorvale_effectEffectOnLayer(PF_InData* in_data);

// Writes a new value in [0, 1) (four decimals) into the main effect's first hidden slider so that the
// host renders it again. Returns the host error; *written receives the value.
A_Err InvalidateMainEffectBufferActual(AEGP_SuiteHandler& suites, AEGP_EffectRefH mainEffect,
                                       double* written);

// Re-renders the main effect on the calling effect's layer and reports the calling effect's deep
// identification and the value to the companion suite (function 24). Nothing happens when the layer
// has no main effect. Returns the host error; the flag is not used.
A_Err InvalidateMainEffectBuffer(PF_InData* in_data, bool flag);
A_Err ReportParamChange(PF_InData* in_data, PF_ParamIndex index);

// Switches of a main effect instance. Getters answer false for a value that cannot be read. The
// setters of the UI switches send the switches to the main effect (command 22) and write "Shy"; the
// in_data form addresses the calling effect itself.
QuorvaleMasterUISwitches GetMainEffectUISwitches(AEGP_SuiteHandler& suites, AEGP_EffectRefH mainEffect);
A_Err SetMainEffectUISwitches(AEGP_SuiteHandler& suites, AEGP_EffectRefH mainEffect,
                              const QuorvaleMasterUISwitches& switches);
A_Err SetMainEffectUISwitches(PF_InData* in_data, const QuorvaleMasterUISwitches& switches);
QuorvaleMasterRenderSwitches GetMainEffectRenderSwitches(AEGP_SuiteHandler& suites,
                                                         AEGP_EffectRefH mainEffect);
A_Err SetMainEffectRenderSwitches(AEGP_SuiteHandler& suites, AEGP_EffectRefH mainEffect,
                                  const QuorvaleMasterRenderSwitches& switches);

// The user preset folder (QuorvaleUserPresetsFolder) when it exists, else the system-wide one when
// that exists, standardised; otherwise `folder` is left as it is.
void get_start_preset_folder(std::string& folder);

class ControlsDataFunctions;
// Nothing to do in the main effect: a node of that type is made by the editor.
bool createNodeOfType(AEGP_SuiteHandler& suites, const IdentityVariables& ids, AEGP_LayerH layer,
                      ControlsDataFunctions* data, A_long a, A_long b, A_long c, A_long d);
void ResetQuorvale_effectData(ControlsDataFunctions* data);

class GR_AE_StreamListObj;
class KM_GlobalData;
// Walks the stream groups below `stream` (not disposed) depth first, children in order: every mask
// outline stream found is read at the global data's composition time and appended to the host object
// (which takes the stream and value over, the last one being its current stream). The walk uses the
// global data's basic suite and plug-in ID; the host object takes that basic suite when it has none.
// Returns the host error that ended the walk (streams appended before it stay in the host object).
A_Err recursiveReadLayerStreams(GR_AE_StreamListObj& hostObject, AEGP_StreamRefH stream,
                                KM_GlobalData* globalData);

// Plane geometry in single precision.
float DiffWithNegateFactor(float a, float b, float f);
float DiffWithFactor(float a, float b, float f);
// Unit vector from (x2, y2) towards (x1, y1); two equal points give no usable direction.
void RelativeAzimuth(float x1, float y1, float x2, float y2, float* dx, float* dy);
float Length(float x1, float y1, float x2, float y2);
