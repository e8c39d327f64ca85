#include "controls/messages/ControlsRespondtoAEGP.h"

#include <algorithm>
#include <cstring>

#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "controls/entry/ControlsEffectGlobals.h"
#include "controls/entry/ControlsVisibility.h"
#include "controls/sequence/QorvaleControlsSeqDataHandler.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "plugin_shell/EffectGlobalBlock.h"

namespace {

// The set that get commands answer from: the temporary one while it applies (for the UI too).
const ControlsDataSet& AnsweredSet(const ControlsEffectSequenceData& s) {
    return s.UseTempData() ? s.temporary : s.committed;
}

// Copies at most the caller's size and reports the stored length; the caller's buffer is never
// written past the size it passed.
void CopyOut(QuorvaleTalkToEffect& m, const GRFX_CrossMem& block, std::int32_t length) {
    if (m.data != nullptr && m.size > 0 && length > 0 && block.memP != nullptr)
        std::memcpy(m.data, block.memP, static_cast<std::size_t>(std::min(m.size, length)));
    m.size = length;
}

// Commands 5 and 9: the bytes of the record into the committed or the temporary set.
bool StoreRecord(QuorvaleTalkToEffect& m, GRFX_CrossMem& block, std::int32_t& length) {
    if (m.size < 0 || (m.size > 0 && m.data == nullptr))
        return false;
    ControlsEffectSequenceData::StoreBlock(block, length, m.data, m.size);
    return true;
}

void WriteState(QuorvaleTalkToEffect& m, const PF_State& state) {
    if (m.data != nullptr)
        std::memcpy(m.data, &state, sizeof state);
}

A_long ParamCountOf(PF_InData* in_data) {
    const auto* globals = GlobalBlockOf<const ControlsEffectGlobals>(in_data);
    return globals != nullptr && globals->build != nullptr ? globals->build->paramCount : 0;
}

void Answer(PF_InData* in_data, ControlsEffectSequenceData& s, QuorvaleTalkToEffect& m) {
    ControlsDataSet& c = s.committed;
    ControlsDataSet& t = s.temporary;
    switch (m.command) {
    case kTalkGetUID: {
        s.GetUIDEntry(in_data);
        const std::uint64_t uid = s.AnsweredUID();
        if (m.data != nullptr)
            std::memcpy(m.data, &uid, sizeof uid);
        m.size = sizeof uid;
        break;
    }
    case kTalkSetUID: {
        if (m.data == nullptr || m.size < static_cast<std::int32_t>(sizeof(std::uint64_t)))
            break;
        std::uint64_t uid = 0;
        std::memcpy(&uid, m.data, sizeof uid);
        if (m.temporary != 0) {
            t.uid = c.uid;
            t.newUid = uid;
        } else {
            c.uid = uid;
            s.SetUIDEntry(in_data);
        }
        break;
    }
    case kTalkGetDataState:
        s.GetDataUndoEntry(in_data);
        m.value = s.UseTempData() ? t.newDataState : c.dataState;
        break;
    case kTalkGetDataSize:
        m.size = AnsweredSet(s).dataLength;
        break;
    case kTalkGetData: {
        const bool temp = s.UseTempData();
        const ControlsDataSet& set = temp ? t : c;
        m.value = temp ? t.newDataState : c.dataState;
        CopyOut(m, set.data, set.dataLength);
        break;
    }
    case kTalkSetData:
        if (m.temporary != 0) {
            if (StoreRecord(m, t.data, t.dataLength)) {
                t.dataState = c.dataState;
                t.newDataState = m.value;
            }
        } else if (StoreRecord(m, c.data, c.dataLength)) {
            c.dataState = m.value;
            s.SetDataUndoEntry(in_data);
        }
        break;
    case kTalkGetUIDataState:
        s.GetUIUndoEntry(in_data);
        m.value = s.UseTempData() ? t.newUiState : c.uiState;
        break;
    case kTalkGetUIDataSize:
        m.size = AnsweredSet(s).uiLength;
        break;
    case kTalkGetUIData: {
        const bool temp = s.UseTempData();
        const ControlsDataSet& set = temp ? t : c;
        m.value = temp ? t.newUiState : c.uiState;
        CopyOut(m, set.ui, set.uiLength);
        break;
    }
    case kTalkSetUIData:
        if (m.temporary != 0) {
            if (StoreRecord(m, t.ui, t.uiLength)) {
                t.uiState = c.uiState;
                t.newUiState = m.value;
            }
        } else if (StoreRecord(m, c.ui, c.uiLength)) {
            c.uiState = m.value;
            s.SetUIUndoEntry(in_data);
        }
        break;
    case kTalkShowAppearanceGroup:
    case kTalkShowAppearanceGroupAlt:
        RefreshParamVisibility(in_data, ParamCountOf(in_data));
        break;
    case kTalkGetPFState: {
        PF_State state{};
        AEGP_SuiteHandler suites(in_data->pica_basicP);
        suites.ParamUtilsSuite3()->PF_GetCurrentState(
            in_data->effect_ref, PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE, nullptr, nullptr, &state);
        WriteState(m, state);
        break;
    }
    case kTalkGetPFStateCached:
        WriteState(m, s.cachedParamState);
        break;
    default:
        break; // 10 to 14 are the main effect's; nothing above 18
    }
}

} // namespace

PF_Err ControlsRespondtoAEGP(PF_InData* in_data, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, void* extra) {
    if (in_data == nullptr || !IsQuorvaleTalkRecord(extra))
        return PF_Err_NONE;
    auto& m = *static_cast<QuorvaleTalkToEffect*>(extra);
    m.handled = 1;

    ControlsEffectSequenceData* session = CastControlsSequenceData(in_data);
    if (session == nullptr) {
        // No live record (none, or still flattened): an empty answer, which senders take as none.
        m.value = 0;
        m.size = 0;
        if (m.command == kTalkGetUID && m.data != nullptr)
            std::memset(m.data, 0, sizeof(std::uint64_t));
        return PF_Err_NONE;
    }
    Answer(in_data, *session, m);
    return PF_Err_NONE;
}
