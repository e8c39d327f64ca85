/*
 * Reaches the main effect from any effect of the system and reads or writes its parameters through
 * short-lived parameter objects. A re-render request runs from the calling effect's key table to
 * its layer, then to the main effect's index there, a new slider value and a report to the
 * companion suite. The UI switches travel as a message followed by a parameter write, while the
 * render switches are parameter writes alone. The rest stands apart from that path: the preset
 * folder choice, a recursive walk that collects mask outlines, and small plane geometry helpers.
 */
#include "plugin_shell/MainEffectAccess.h"

#include <cmath>
#include <filesystem>
#include <random>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "Quorvale_panel/AE/params/QuorvaleFilePaths.h"
#include "framework/host_objects/GR_AE_EffectIdentifier.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "plugin_shell/EffectGlobalBlock.h"

namespace {

// Reads one parameter of an effect as a number; false when it cannot be read.
bool ReadParam(const SPBasicSuite* basic, AEGP_EffectRefH effect, PF_ParamIndex index, double* value) {
    // The stream must be acquired and its value fetched before Value() is meaningful. On failure
    // the output is left untouched, so a default set by the caller survives.
    GR_AE_ParamObj param(basic, effect, index);
    if (param.Aquire() != A_Err(0) || param.GetValue() != A_Err(0)) {
        return false;
    }
    *value = param.Value().one_d;
    return true;
}

// The current value is fetched first and only its number replaced, so SetValue gets back a value
// that the host has filled in. The first error skips the remaining steps and is returned.
A_Err WriteParam(const SPBasicSuite* basic, AEGP_EffectRefH effect, PF_ParamIndex index, double value) {
    GR_AE_ParamObj param(basic, effect, index);
    A_Err err = param.Aquire();
    if (err == A_Err(0)) {
        err = param.GetValue();
    }
    if (err == A_Err(0)) {
        param.Value().one_d = value;
        err = param.SetValue();
    }
    return err;
}

// Pseudo-random integers 0 .. 2^31 - 1, one sequence per thread.
long NextRandom() {
    // The engine is seeded once per thread, on first use there, so threads need no lock and do not
    // share a sequence.
    thread_local std::minstd_rand engine(std::random_device{}());
    return static_cast<long>(engine() & 0x7FFFFFFF);
}

// The error_code form answers false for a missing or unreadable path where the other form would
// throw.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace

// This works in any effect of the system because each global block begins with the same head.
// Callers must test for null, which means there is no block yet.
const IdentityVariables* CallingEffectIdentity(PF_InData* in_data) {
    const QuorvaleGlobalsHead* head = GlobalBlockOf<const QuorvaleGlobalsHead>(in_data);
    return head != nullptr ? &head->identity : nullptr;
}

// A missing key table and a failed layer query both give -1, so a caller that needs the host error
// has to query the layer itself.
A_long FindQuorvale_effectEffectOnLayer(PF_InData* in_data) {
    const IdentityVariables* ids = CallingEffectIdentity(in_data);
    if (ids == nullptr) {
        return -1;
    }
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_LayerH layer = nullptr;
    if (suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer) != A_Err(0)) {
        return -1;
    }
    return FindQuorvale_effectEffectOnLayer(suites, *ids, layer);
}

// The value carries no meaning of its own; it only has to differ from the one already stored.
A_Err InvalidateMainEffectBufferActual(AEGP_SuiteHandler& suites, AEGP_EffectRefH mainEffect,
                                       double* written) {
    // A value equal to the current one would not make the host render again: draw until it differs.
    double current = -1;
    // The result can be ignored: after a failed read current stays -1, which no draw in [0, 1)
    // equals, so the loop ends after one draw.
    ReadParam(suites.Pica(), mainEffect, kMainParamInvalidate, &current);
    double v = current;
    while (v == current) {
        // Dividing by 10000 and dropping the whole part keeps the last four digits: 123456789
        // becomes 12345.6789 and then about 0.6789.
        const double r = static_cast<double>(NextRandom()) / 10000.0;
        v = r - std::floor(r);
    }
    // The value is handed out before the write, so it is set even when the write then fails; the
    // return value tells which happened.
    if (written != nullptr) {
        *written = v;
    }
    return WriteParam(suites.Pica(), mainEffect, kMainParamInvalidate, v);
}

// A missing key table is an error here, but a layer without a main effect is a normal case and
// returns 0 with nothing written or reported.
A_Err InvalidateMainEffectBuffer(PF_InData* in_data, bool) {
    const IdentityVariables* ids = CallingEffectIdentity(in_data);
    if (ids == nullptr) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_LayerH layer = nullptr;
    A_Err err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &layer);
    if (err != A_Err(0)) {
        return err;
    }
    const A_long index = FindQuorvale_effectEffectOnLayer(suites, *ids, layer);
    if (index < 0) {
        return A_Err(0);
    }

    GR_AE_EffectObj mainEffect(in_data->pica_basicP);
    err = mainEffect.GetFromLayer(layer, index);
    if (err != A_Err(0)) {
        return err;
    }
    double value = 0;
    err = InvalidateMainEffectBufferActual(suites, mainEffect.Effect(), &value);
    if (err != A_Err(0)) {
        return err;
    }

    // The companion learns which effect asked and the value written.
    GR_AE_EffectObj self(in_data->pica_basicP);
    // The slider has already changed at this point, so the companion is told even when the
    // identification fails. That earlier error still takes precedence over the report's own in the
    // return value.
    GR_AE_EffectIdentifier caller;
    err = self.GetCurrent(in_data);
    if (err == A_Err(0)) {
        err = caller.GetDeepIdentification(self.Effect(), self.Identifier().layerH, in_data->pica_basicP);
    }
    QuorvaleSuiteHandler companion(in_data->pica_basicP);
    const A_Err reportErr = companion->QRV_CacheValueChanged(&caller, value);
    return err != A_Err(0) ? err : reportErr;
}

// The index plays no part: a change to any parameter leads to the same re-render request.
A_Err ReportParamChange(PF_InData* in_data, PF_ParamIndex) {
    return InvalidateMainEffectBuffer(in_data, false);
}

QuorvaleMasterUISwitches GetMainEffectUISwitches(AEGP_SuiteHandler& suites, AEGP_EffectRefH mainEffect) {
    QuorvaleMasterUISwitches switches;
    double shy = 0;
    switches.shy = ReadParam(suites.Pica(), mainEffect, kMainParamShy, &shy) && shy != 0;
    return switches;
}

namespace {

// Command 22 with the one-byte switches record to the main effect, then "Shy". A record that the
// calling effect addresses to itself is answered by its own responder with `in_data`.
A_Err SendUISwitches(const SPBasicSuite* basic, PF_InData* in_data, AEGP_EffectRefH mainEffect,
                     const QuorvaleMasterUISwitches& switches) {
    // A temporary global data acts as the sender and carries just the basic suite and in_data,
    // which is null when the caller has only suites.
    KM_GlobalData sender;
    sender.host.pica_basicP = basic;
    sender.host.in_data = in_data;
    uint8_t shy = switches.shy ? 1 : 0;
    // The message goes out before the parameter is written, and the returned error is that of the
    // write alone.
    TalkToControlsEffect(mainEffect, kTalkSetUISwitches, &shy, sizeof shy, &sender);
    return WriteParam(basic, mainEffect, kMainParamShy, shy);
}

} // namespace

A_Err SetMainEffectUISwitches(AEGP_SuiteHandler& suites, AEGP_EffectRefH mainEffect,
                              const QuorvaleMasterUISwitches& switches) {
    return SendUISwitches(suites.Pica(), nullptr, mainEffect, switches);
}

A_Err SetMainEffectUISwitches(PF_InData* in_data, const QuorvaleMasterUISwitches& switches) {
    // The calling effect is taken to be the main effect itself, so no search on the layer is made.
    GR_AE_EffectObj self(in_data->pica_basicP);
    A_Err err = self.GetCurrent(in_data);
    if (err != A_Err(0)) {
        return err;
    }
    return SendUISwitches(in_data->pica_basicP, in_data, self.Effect(), switches);
}

QuorvaleMasterRenderSwitches GetMainEffectRenderSwitches(AEGP_SuiteHandler& suites,
                                                         AEGP_EffectRefH mainEffect) {
    QuorvaleMasterRenderSwitches switches;
    double value = 0;
    switches.solo = ReadParam(suites.Pica(), mainEffect, kMainParamSolo, &value) && value != 0;
    value = 0;
    switches.helpers = ReadParam(suites.Pica(), mainEffect, kMainParamDrawHelpers, &value) && value != 0;
    return switches;
}

A_Err SetMainEffectRenderSwitches(AEGP_SuiteHandler& suites, AEGP_EffectRefH mainEffect,
                                  const QuorvaleMasterRenderSwitches& switches) {
    // Solo is written first. If that fails Draw Helpers is not touched; if the second write fails,
    // Solo keeps its new value.
    A_Err err = WriteParam(suites.Pica(), mainEffect, kMainParamSolo, switches.solo ? 1 : 0);
    if (err == A_Err(0)) {
        err = WriteParam(suites.Pica(), mainEffect, kMainParamDrawHelpers, switches.helpers ? 1 : 0);
    }
    return err;
}

void get_start_preset_folder(std::string& folder) {
    // The order of the list is the order of preference, and the first folder that exists ends the
    // search.
    for (const std::string& candidate : {QuorvaleUserPresetsFolder(), QuorvaleSystemPresetsFolder()}) {
        if (IsFolder(candidate)) {
            std::error_code ec;
            // Resolves links and dot segments. When that fails the plain candidate is used, since
            // it is already known to be a folder.
            const std::filesystem::path canonical = std::filesystem::weakly_canonical(candidate, ec);
            folder = ec ? candidate : canonical.lexically_normal().string();
            return;
        }
    }
}

bool createNodeOfType(AEGP_SuiteHandler&, const IdentityVariables&, AEGP_LayerH, ControlsDataFunctions*,
                      A_long, A_long, A_long, A_long) {
    return true;
}

void ResetQuorvale_effectData(ControlsDataFunctions*) {}

namespace {

// Each child reference has one owner: a mask outline that was read goes to the host object with
// its value, and any other child is disposed here.
A_Err ReadLayerStreams(AEGP_DynamicStreamSuite5* groups, AEGP_StreamSuite9* streams,
                       GR_AE_StreamListObj& hostObject, AEGP_StreamRefH stream, const KM_GlobalData& global) {
    AEGP_StreamGroupingType grouping = AEGP_StreamGroupingType_NONE;
    A_Err err = groups->AEGP_GetStreamGroupingType(stream, &grouping);
    // Leaves and streams without a grouping have no children to count, which is what ends the
    // recursion.
    if (err || grouping <= AEGP_StreamGroupingType_LEAF) {
        return err;
    }
    A_long count = 0;
    err = groups->AEGP_GetNumStreamsInGroup(stream, &count);
    for (A_long index = 0; !err && index < count; ++index) {
        AEGP_StreamRefH child = nullptr;
        err = groups->AEGP_GetNewStreamRefByIndex(global.host.pluginID, stream, index, &child);
        if (err) {
            break;
        }
        bool kept = false;
        AEGP_StreamType type = AEGP_StreamType_NO_DATA;
        err = streams->AEGP_GetStreamType(child, &type);
        if (!err && type == AEGP_StreamType_MASK) {
            AEGP_StreamValue2 value{};
            // The false argument asks for the value with expressions applied, not the one before
            // them.
            err = streams->AEGP_GetNewStreamValue(global.host.pluginID, child, AEGP_LTimeMode_CompTime,
                                                  &global.host.compTime, false, &value);
            if (!err) {
                hostObject.Append(child, value);
                kept = true;
            }
        }
        // The child is walked before it can be disposed, because the deeper call uses it as its
        // parent stream. For a leaf the call returns at once.
        if (!err) {
            err = ReadLayerStreams(groups, streams, hostObject, child, global);
        }
        // This also runs after an error, so a child whose type or value could not be read is still
        // released.
        if (!kept) {
            streams->AEGP_DisposeStream(child);
        }
    }
    return err;
}

} // namespace

A_Err recursiveReadLayerStreams(GR_AE_StreamListObj& hostObject, AEGP_StreamRefH stream,
                                KM_GlobalData* globalData) {
    if (globalData == nullptr || globalData->host.pica_basicP == nullptr || stream == nullptr) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    // The host object is given a basic suite before anything can be appended; one it already has
    // is kept.
    if (hostObject.Facilities() == nullptr) {
        hostObject.SetFacilities(globalData->host.pica_basicP);
    }
    AEGP_SuiteHandler suites(globalData->host.pica_basicP);
    // Both suites first: a missing one ends the call before anything is held.
    AEGP_DynamicStreamSuite5* groups = suites.DynamicStreamSuite5();
    AEGP_StreamSuite9* streams = suites.StreamSuite9();
    return ReadLayerStreams(groups, streams, hostObject, stream, *globalData);
}

// The difference counts in full when it has the same sign as a, and is scaled by f otherwise. With
// f = 0.5, a = 5 and b = 3 give 2, while a = 3 and b = 5 give -1. When a is 0 the factor applies.
float DiffWithNegateFactor(float a, float b, float f) {
    const float d = a - b;
    const bool sameSign = (a > 0.0f && d > 0.0f) || (a < 0.0f && d < 0.0f);
    return d * (sameSign ? 1.0f : f);
}

float DiffWithFactor(float a, float b, float f) {
    return (a - b) * f;
}

float Length(float x1, float y1, float x2, float y2) {
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

// Dividing both differences by the distance gives length 1: from (0, 0) towards (3, 4) the
// distance is 5 and the result (0.6, 0.8). The two points must differ.
void RelativeAzimuth(float x1, float y1, float x2, float y2, float* dx, float* dy) {
    const float d = Length(x1, y1, x2, y2);
    *dx = (x1 - x2) / d;
    *dy = (y1 - y2) / d;
}
