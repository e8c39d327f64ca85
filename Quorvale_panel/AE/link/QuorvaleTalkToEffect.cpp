/*
 * Carries the controls link: a signed record goes to an effect through the host's generic effect
 * call, and the receiver writes its answer into that same record. The getters and setters build
 * the record with MakeTalkRecord and pass it to FetchControlsData, which tries the host first and
 * then the registered responder. Records of unknown length take two messages, one for the size and
 * one for the bytes. The getters report no errors: an unanswered message gives 0, a zeroed token
 * or an empty block. AddControlsEffect uses the setters to give a newly applied effect its
 * identity.
 */
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"

#include <atomic>
#include <cstring>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/files/GR_UTF16.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"

namespace {

// One responder serves the whole module. Being atomic, it can be set on one thread while others
// read it; while it is null, a record the host did not deliver stays unanswered.
std::atomic<QuorvaleResponder> ownResponder{nullptr};

// Size command, then copy command into a block of that size. The answer of the copy is trusted only
// when it fits the block (the record may have changed between the two messages).
std::int32_t GetBlock(AEGP_EffectRefH effect, KM_GlobalData* globalData, std::int32_t sizeCommand,
                      std::int32_t copyCommand, GRFX_ScopedMem& block, std::uint64_t* state) {
    block.Release();
    // Zeroed up front so that every early return leaves the caller a defined state.
    if (state != nullptr)
        *state = 0;
    QuorvaleTalkToEffect record = MakeTalkRecord(sizeCommand);
    FetchControlsData(effect, globalData, record);
    if (record.handled == 0 || record.size <= 0)
        return 0;

    const std::int32_t capacity = record.size;
    // The same record is sent a second time. FetchControlsData clears `handled` first, so the
    // answer to the size message cannot pass for an answer to the copy.
    record.command = copyCommand;
    record.data = block.Allocate(static_cast<std::size_t>(capacity));
    FetchControlsData(effect, globalData, record);
    // With a capacity of 120, an answer of 96 is accepted and 96 is returned, while 130 is
    // refused. ReadBlock in QuorvaleGraphIO.cpp is stricter and refuses the 96 as well. Callers
    // here must go by the returned length, not by the size of the block.
    if (record.handled == 0 || record.size <= 0 || record.size > capacity) {
        block.Release();
        return 0;
    }
    // Read after the copy message, so that the state goes with the bytes being returned.
    if (state != nullptr)
        *state = record.value;
    return record.size;
}

std::uint64_t GetValue(AEGP_EffectRefH effect, KM_GlobalData* globalData, std::int32_t command) {
    // The value starts at 0 and `handled` is not looked at, so a caller cannot tell an unanswered
    // message from a stored 0.
    QuorvaleTalkToEffect record = MakeTalkRecord(command);
    FetchControlsData(effect, globalData, record);
    return record.value;
}

void SetRecord(AEGP_EffectRefH effect, KM_GlobalData* globalData, std::int32_t command, const void* data,
               std::int32_t size, std::uint64_t state, bool temporary) {
    // Receivers only read the buffer of a set command.
    QuorvaleTalkToEffect record = MakeTalkRecord(command, const_cast<void*>(data), size, state, temporary);
    FetchControlsData(effect, globalData, record);
}

PF_State GetState(AEGP_EffectRefH effect, KM_GlobalData* globalData, std::int32_t command) {
    PF_State state{};
    // The receiver writes the token straight into the local `state`; without an answer it stays
    // zeroed.
    QuorvaleTalkToEffect record = MakeTalkRecord(command, &state, static_cast<std::int32_t>(sizeof state));
    FetchControlsData(effect, globalData, record);
    return state;
}

} // namespace

void SetQuorvaleResponder(QuorvaleResponder responder) {
    ownResponder.store(responder);
}

QuorvaleTalkToEffect MakeTalkRecord(std::int32_t command, void* data, std::int32_t size, std::uint64_t value,
                                    bool temporary) {
    QuorvaleTalkToEffect record;
    // Clearing the whole struct also covers its padding and the fields not set below, `handled`
    // among them, so nothing indeterminate reaches the receiver.
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.signature, kQuorvaleTalkSignature, sizeof record.signature);
    record.temporary = temporary ? 1 : 0;
    record.command = command;
    record.value = value;
    record.size = size;
    record.data = data;
    return record;
}

bool IsQuorvaleTalkRecord(const void* extra) {
    // Only the signature is compared, so `extra` must point to at least that many readable bytes.
    // Command, size and data are left for the receiver to check.
    return extra != nullptr && std::memcmp(static_cast<const QuorvaleTalkToEffect*>(extra)->signature,
                                           kQuorvaleTalkSignature, sizeof kQuorvaleTalkSignature) == 0;
}

void FetchControlsData(AEGP_EffectRefH effect, KM_GlobalData* globalData, QuorvaleTalkToEffect& record) {
    // Callers look at `handled` even when nothing could be sent, so it is cleared before the first
    // return.
    record.handled = 0;
    if (globalData == nullptr || globalData->host.pica_basicP == nullptr)
        return;
    A_Err err = A_Err(0);
    {
        // The inner scope ends the suite handler before the responder is called.
        AEGP_SuiteHandler suites(globalData->host.pica_basicP);
        const A_Time time{0, 1};
        err = suites.EffectSuite3()->AEGP_EffectCallGeneric(0, effect, &time, PF_Cmd_COMPLETELY_GENERAL,
                                                            &record);
    }
    // The host does not deliver a record that an effect addresses to itself.
    const QuorvaleResponder responder = ownResponder.load();
    // A host error rules out the fallback. Without one, `handled` still being 0 means that no
    // receiver took the record, and the responder then answers in the same record. The out_data it
    // gets is blank and is discarded afterwards.
    if (err == A_Err(0) && record.handled == 0 && responder != nullptr) {
        PF_OutData out_data;
        std::memset(&out_data, 0, sizeof out_data);
        responder(globalData->host.in_data, &out_data, nullptr, nullptr, &record);
    }
}

void TalkToControlsEffect(AEGP_EffectRefH effect, std::int32_t command, void* data, std::int32_t size,
                          KM_GlobalData* globalData) {
    // The record is local, so the caller learns nothing of whether it was answered; results can
    // come back only through `data`.
    QuorvaleTalkToEffect record = MakeTalkRecord(command, data, size);
    FetchControlsData(effect, globalData, record);
}

std::uint64_t GetControlsEffectUID(AEGP_EffectRefH effect, KM_GlobalData* globalData) {
    std::uint64_t uid = 0;
    // The UID arrives in the buffer, not in `value`. With no answer it stays 0, which
    // ReadEffectNode takes as having no UID to assign.
    QuorvaleTalkToEffect record = MakeTalkRecord(kTalkGetUID, &uid, sizeof uid);
    FetchControlsData(effect, globalData, record);
    return uid;
}

void SetControlsEffectUID(AEGP_EffectRefH effect, KM_GlobalData* globalData, std::uint64_t uid,
                          bool temporary) {
    // The UID travels as the data of the message, and the state number is sent as 0.
    SetRecord(effect, globalData, kTalkSetUID, &uid, sizeof uid, 0, temporary);
}

std::uint64_t GetControlsEffectDataState(AEGP_EffectRefH effect, KM_GlobalData* globalData) {
    return GetValue(effect, globalData, kTalkGetDataState);
}

std::int32_t GetControlsEffectData(AEGP_EffectRefH effect, KM_GlobalData* globalData, GRFX_ScopedMem& block,
                                   std::uint64_t* state) {
    return GetBlock(effect, globalData, kTalkGetDataSize, kTalkGetData, block, state);
}

void SetControlsEffectData(AEGP_EffectRefH effect, KM_GlobalData* globalData, const void* data,
                           std::int32_t size, std::uint64_t state, bool temporary) {
    SetRecord(effect, globalData, kTalkSetData, data, size, state, temporary);
}

std::uint64_t GetControlsEffectUIDataState(AEGP_EffectRefH effect, KM_GlobalData* globalData) {
    return GetValue(effect, globalData, kTalkGetUIDataState);
}

std::int32_t GetControlsEffectUIData(AEGP_EffectRefH effect, KM_GlobalData* globalData, GRFX_ScopedMem& block,
                                     std::uint64_t* state) {
    return GetBlock(effect, globalData, kTalkGetUIDataSize, kTalkGetUIData, block, state);
}

void SetControlsEffectUIData(AEGP_EffectRefH effect, KM_GlobalData* globalData, const void* data,
                             std::int32_t size, std::uint64_t state, bool temporary) {
    SetRecord(effect, globalData, kTalkSetUIData, data, size, state, temporary);
}

std::int32_t GetControlsEffectKnownStates(AEGP_EffectRefH effect, KM_GlobalData* globalData,
                                          GRFX_ScopedMem& block) {
    // The state number of the answer is dropped here, unlike for node and box data.
    return GetBlock(effect, globalData, kTalkGetKnownStatesSize, kTalkGetKnownStates, block, nullptr);
}

void SetControlsEffectKnownStates(AEGP_EffectRefH effect, KM_GlobalData* globalData, const void* data,
                                  std::int32_t size, std::uint64_t state, bool temporary) {
    SetRecord(effect, globalData, kTalkSetKnownStates, data, size, state, temporary);
}

std::uint64_t GetControlsEffectGeneralState(AEGP_EffectRefH effect, KM_GlobalData* globalData) {
    return GetValue(effect, globalData, kTalkGetGeneralState);
}

void SetControlsEffectGeneralState(AEGP_EffectRefH effect, KM_GlobalData* globalData, std::uint64_t state,
                                   bool temporary) {
    // This state has no bytes behind it: the number travels in `value` alone, with a null buffer
    // and size 0.
    SetRecord(effect, globalData, kTalkSetGeneralState, nullptr, 0, state, temporary);
}

PF_State GetControlsEffectPFState(AEGP_EffectRefH effect, KM_GlobalData* globalData) {
    return GetState(effect, globalData, kTalkGetPFState);
}

PF_State GetControlsEffectPFStateCached(AEGP_EffectRefH effect, KM_GlobalData* globalData) {
    return GetState(effect, globalData, kTalkGetPFStateCached);
}

A_Err AddControlsEffect(const char* className, const char* nodeName, std::uint64_t uid,
                        AEGP_InstalledEffectKey installedKey, KM_GlobalData* globalData,
                        GR_AE_EffectObj* effectObj) {
    if (globalData == nullptr || className == nullptr || installedKey == AEGP_InstalledEffectKey_NONE)
        return GR_AE_ERR_NOT_FOUND;
    GR_AE_EffectObj local(globalData->host.pica_basicP);
    // A caller that passes effectObj finds the new effect in it; otherwise the local object holds
    // it for this call only.
    GR_AE_EffectObj& effect = effectObj != nullptr ? *effectObj : local;
    effect.SetFacilities(globalData->host.pica_basicP);

    // Apply the new controls effect to the instance's layer.
    A_Err err = effect.CreateNew(globalData->host.layer, installedKey);
    if (err != A_Err(0) || effect.Effect() == nullptr)
        return err != A_Err(0) ? err : GR_AE_ERR_NOT_FOUND;

    // Its identity: UID, a node record of the class name alone, and the parameters of its group.
    SetControlsEffectUID(effect.Effect(), globalData, uid, false);
    // It went last on the layer: noted for the lookups by UID when the layer's effects are noted.
    if (globalData->host.controlsEffectIndexLayer == globalData->host.layer) {
        // Indices start at 0, so if the layer now counts five effects, the new one is at index 4.
        // A failed count merely leaves the UID unnoted and does not stop the set-up.
        A_long count = 0;
        AEGP_SuiteHandler suites(globalData->host.pica_basicP);
        if (suites.EffectSuite3()->AEGP_GetLayerNumEffects(globalData->host.layer, &count) == A_Err(0) &&
            count > 0)
            globalData->host.controlsEffectIndex.emplace(uid, static_cast<std::int32_t>(count - 1));
    }
    // The length includes the terminating zero, so a name of 7 letters is sent as 8 bytes.
    // LoadNodeRecord needs that zero: as the last byte it marks a node without saved fields, and a
    // record with no zero at all is ignored.
    SetControlsEffectData(effect.Effect(), globalData, className,
                          static_cast<std::int32_t>(std::strlen(className) + 1), 0, false);
    TalkToControlsEffect(effect.Effect(), kTalkShowAppearanceGroup, nullptr, 0, globalData);

    // Rename the effect after the node: the text as it stands, at most 255 characters.
    char name[256] = {};
    // The array is zero-filled and its last byte is never written, so the text stays terminated; a
    // null node name gives an empty one.
    if (nodeName != nullptr)
        std::strncpy(name, nodeName, sizeof name - 1);
    A_UTF16Char name16[256] = {};
    GR_UTF8To16(name16, name);
    GR_AE_ParamObj group(globalData->host.pica_basicP, effect.Effect(), 0);
    err = group.AquireEffectParent();
    if (err == A_Err(0) && group.Stream() != nullptr) {
        AEGP_SuiteHandler suites(globalData->host.pica_basicP);
        err = suites.DynamicStreamSuite2()->AEGP_SetStreamName(group.Stream(), name16);
    }
    // The effect is on the layer with its UID and record by now, so an error returned here
    // concerns the renaming alone.
    return err;
}
