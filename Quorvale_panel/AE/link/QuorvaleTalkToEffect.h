#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/memory/GRFX_ScopedMem.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"

class GR_AE_EffectObj;
class KM_GlobalData;

// The one message record between the effects of the system, passed by address with the host's
// generic effect call (it arrives as the completely-general command) and answered in place. The
// caller owns the buffer at `data` before, during and after the call; "get" commands first ask for
// the size, then copy into the caller's buffer of that size.
//
// The signature "Quorvale01" is a format tag, not authentication: it only tells a receiver that the
// record has this layout. Any code in the host process can send such a record.
struct QuorvaleTalkToEffect {
    char signature[11];     // "Quorvale01" and its NUL
    std::uint8_t handled;   // 0 from the sender; 1 once a receiver accepted the signature
    std::uint8_t temporary; // set commands: 1 stores a provisional copy, 0 commits with an undo entry
    std::uint8_t pad0[3];
    std::int32_t command; // QuorvaleTalkCommand
    std::uint8_t pad1[4];
    std::uint64_t value; // a state number, or the general state
    std::int32_t size;   // bytes at data (in or out)
    std::uint8_t pad2[4];
    void* data;
};

static_assert(sizeof(QuorvaleTalkToEffect) == 48, "the message record is 48 bytes");
static_assert(offsetof(QuorvaleTalkToEffect, handled) == 11 &&
                  offsetof(QuorvaleTalkToEffect, temporary) == 12 &&
                  offsetof(QuorvaleTalkToEffect, command) == 16 &&
                  offsetof(QuorvaleTalkToEffect, value) == 24 && offsetof(QuorvaleTalkToEffect, size) == 32 &&
                  offsetof(QuorvaleTalkToEffect, data) == 40,
              "message record layout");

inline constexpr char kQuorvaleTalkSignature[11] = "Quorvale01";

// Commands. Both kinds of effect answer 0-9 about their own records; the controls effects answer
// 15-18, the main effect 10-14 and 19-22.
enum QuorvaleTalkCommand : std::int32_t {
    kTalkGetUID = 0,
    kTalkSetUID = 1,
    kTalkGetDataState = 2,
    kTalkGetDataSize = 3,
    kTalkGetData = 4,
    kTalkSetData = 5,
    kTalkGetUIDataState = 6,
    kTalkGetUIDataSize = 7,
    kTalkGetUIData = 8,
    kTalkSetUIData = 9,
    kTalkGetKnownStatesSize = 10,
    kTalkGetKnownStates = 11,
    kTalkSetKnownStates = 12,
    kTalkGetGeneralState = 13,
    kTalkSetGeneralState = 14,
    kTalkShowAppearanceGroup = 15,
    kTalkShowAppearanceGroupAlt = 16,
    kTalkGetPFState = 17,
    kTalkGetPFStateCached = 18,
    kTalkCachedStates = 19,
    kTalkCachingRefValue = 20,
    kTalkGetUISwitches = 21,
    kTalkSetUISwitches = 22,
};
inline constexpr std::int32_t kTalkCommandCount = 23;

// A record filled the way every sender fills it: signature, handled 0, value, size and data as given.
QuorvaleTalkToEffect MakeTalkRecord(std::int32_t command, void* data = nullptr, std::int32_t size = 0,
                                    std::uint64_t value = 0, bool temporary = false);
// True when `extra` is a record with the signature.
bool IsQuorvaleTalkRecord(const void* extra);

// A plug-in's own answer to a message record.
using QuorvaleResponder = PF_Err (*)(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                     PF_LayerDef* output, void* extra);
// The calling plug-in's responder: a record that an effect addresses to itself reaches it, since the
// host does not deliver it. Every plug-in that sends messages sets its own at global setup (each
// plug-in carries its own copy of this layer) and clears it at global setdown; without one such a
// record stays unanswered.
void SetQuorvaleResponder(QuorvaleResponder responder);

// Sends the record to the effect with the host's generic call. When the call returns no error and
// no receiver marked the record handled (an effect addressing itself), the record goes to the
// calling plug-in's own responder with the global data's in_data. A host error is not reported: the
// record stays unanswered.
void FetchControlsData(AEGP_EffectRefH effect, KM_GlobalData* globalData, QuorvaleTalkToEffect& record);
// Sends a record with the command, data and size, value 0 and temporary 0.
void TalkToControlsEffect(AEGP_EffectRefH effect, std::int32_t command, void* data, std::int32_t size,
                          KM_GlobalData* globalData);

// ---- Get and set wrappers. Unanswered messages give 0, an empty block or an all-zero state. ----
std::uint64_t GetControlsEffectUID(AEGP_EffectRefH effect, KM_GlobalData* globalData);
void SetControlsEffectUID(AEGP_EffectRefH effect, KM_GlobalData* globalData, std::uint64_t uid,
                          bool temporary);
std::uint64_t GetControlsEffectDataState(AEGP_EffectRefH effect, KM_GlobalData* globalData);
// The node-data record into `block` (left empty for an empty or unanswered record); returns its
// length. `state`, when given, receives the record's state number.
std::int32_t GetControlsEffectData(AEGP_EffectRefH effect, KM_GlobalData* globalData, GRFX_ScopedMem& block,
                                   std::uint64_t* state = nullptr);
void SetControlsEffectData(AEGP_EffectRefH effect, KM_GlobalData* globalData, const void* data,
                           std::int32_t size, std::uint64_t state, bool temporary);
std::uint64_t GetControlsEffectUIDataState(AEGP_EffectRefH effect, KM_GlobalData* globalData);
std::int32_t GetControlsEffectUIData(AEGP_EffectRefH effect, KM_GlobalData* globalData, GRFX_ScopedMem& block,
                                     std::uint64_t* state = nullptr);
void SetControlsEffectUIData(AEGP_EffectRefH effect, KM_GlobalData* globalData, const void* data,
                             std::int32_t size, std::uint64_t state, bool temporary);
std::int32_t GetControlsEffectKnownStates(AEGP_EffectRefH effect, KM_GlobalData* globalData,
                                          GRFX_ScopedMem& block);
void SetControlsEffectKnownStates(AEGP_EffectRefH effect, KM_GlobalData* globalData, const void* data,
                                  std::int32_t size, std::uint64_t state, bool temporary);
std::uint64_t GetControlsEffectGeneralState(AEGP_EffectRefH effect, KM_GlobalData* globalData);
void SetControlsEffectGeneralState(AEGP_EffectRefH effect, KM_GlobalData* globalData, std::uint64_t state,
                                   bool temporary);
PF_State GetControlsEffectPFState(AEGP_EffectRefH effect, KM_GlobalData* globalData);
PF_State GetControlsEffectPFStateCached(AEGP_EffectRefH effect, KM_GlobalData* globalData);

// Applies the installed effect with `installedKey` to the global data's layer and gives it its
// identity: the UID, a node record holding only the class name, the appearance-group command, and
// the node name as the effect's name. `effectObj`, when given, holds the new effect afterwards.
// Returns the host error of applying or renaming; a key of 0 (not installed) applies nothing.
A_Err AddControlsEffect(const char* className, const char* nodeName, std::uint64_t uid,
                        AEGP_InstalledEffectKey installedKey, KM_GlobalData* globalData,
                        GR_AE_EffectObj* effectObj);
