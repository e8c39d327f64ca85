#include "Quorvale_effect/AE/main/RespondtoAEGP.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "Quorvale_effect/AE/main/MainEffectTreeData.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataUndo.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"

namespace {

// Copies the record into the caller's buffer, at most as many bytes as the caller's size allows; the
// caller learns the record's whole length from the size field afterwards.
void CopyOut(QuorvaleTalkToEffect& m, const void* bytes, std::int32_t length) {
    const std::int32_t n = std::min(length, m.size);
    if (n > 0 && bytes != nullptr && m.data != nullptr) {
        std::memcpy(m.data, bytes, static_cast<std::size_t>(n));
    }
}

// The buffer of a set command: `size` bytes at `data`.
bool ValidInput(const QuorvaleTalkToEffect& m) {
    return m.size >= 0 && (m.size == 0 || m.data != nullptr);
}

// Get and set of one record (node data or UI data) with its undo entry.
void AnswerRun(PF_InData* in_data, QuorvaleTalkToEffect& m, MainEffectTreeRun& run, int step,
               void (*takeBack)(PF_InData*), void (*record)(PF_InData*)) {
    switch (step) {
    case 0:
        takeBack(in_data);
        m.value = run.state;
        break;
    case 1:
        m.size = run.length;
        break;
    case 2:
        m.value = run.state;
        CopyOut(m, run.bytes, run.length);
        m.size = run.length;
        break;
    case 3:
        if (ValidInput(m)) {
            run.Assign(m.data, m.size);
            run.state = m.value;
            record(in_data);
        }
        break;
    default:
        break;
    }
}

// The provisional known states are answered while they hold bytes and the general state they were
// stored under is still the committed one.
const MainEffectTreeRun& AnsweredKnownStates(const MainEffectTreeData& tree) {
    const bool provisional = tree.provisionalKnownStates.bytes != nullptr &&
                             tree.provisionalKnownStates.length > 0 &&
                             tree.generalState == tree.generalStateAtProvisional;
    return provisional ? tree.provisionalKnownStates : tree.knownStates;
}

} // namespace

PF_Err RespondtoAEGP(PF_InData* in_data, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, void* extra) {
    if (!IsQuorvaleTalkRecord(extra)) {
        return PF_Err_NONE;
    }
    QuorvaleTalkToEffect& m = *static_cast<QuorvaleTalkToEffect*>(extra);
    m.handled = 1;
    SequenceDataVars* session = CastSequenceData(in_data);
    if (session == nullptr || session->treeData == nullptr || m.command < 0 ||
        m.command >= kTalkCommandCount) {
        return PF_Err_NONE;
    }
    // Recursive: a record the instance sends to itself is answered on the thread that holds it.
    std::lock_guard<std::recursive_mutex> lock(session->instanceLock);
    MainEffectTreeData& tree = *session->treeData;

    switch (m.command) {
    case kTalkGetUID:
        if (m.data != nullptr && m.size >= 8) {
            std::memcpy(m.data, &tree.mainEffectUID, 8);
        }
        m.size = 8;
        break;
    case kTalkSetUID:
        // Stored without an undo entry; the temporary flag does not apply here.
        if (m.data != nullptr && m.size >= 8) {
            std::memcpy(&tree.mainEffectUID, m.data, 8);
        }
        break;
    case kTalkGetDataState:
    case kTalkGetDataSize:
    case kTalkGetData:
    case kTalkSetData:
        AnswerRun(in_data, m, tree.nodeData, m.command - kTalkGetDataState, &GetDataUndoEntry,
                  &SetDataUndoEntry);
        break;
    case kTalkGetUIDataState:
    case kTalkGetUIDataSize:
    case kTalkGetUIData:
    case kTalkSetUIData:
        AnswerRun(in_data, m, tree.uiData, m.command - kTalkGetUIDataState, &GetUIUndoEntry, &SetUIUndoEntry);
        break;
    case kTalkGetKnownStatesSize:
        GetKnownStatesUndoEntry(in_data);
        m.size = AnsweredKnownStates(tree).length;
        break;
    case kTalkGetKnownStates: {
        const MainEffectTreeRun& answered = AnsweredKnownStates(tree);
        CopyOut(m, answered.bytes, answered.length);
        m.size = answered.length;
        break;
    }
    case kTalkSetKnownStates:
        if (!ValidInput(m)) {
            break;
        }
        if (m.temporary != 0) {
            tree.provisionalKnownStates.Assign(m.data, m.size);
        } else {
            tree.knownStates.Assign(m.data, m.size);
            tree.knownStates.state = m.value;
            SetKnownStatesUndoEntry(in_data);
        }
        break;
    case kTalkGetGeneralState:
        GetGeneralStateUndoEntry(in_data);
        m.value = tree.provisionalFlag != 0 && tree.generalState == tree.generalStateAtProvisional
                      ? tree.provisionalGeneralState
                      : tree.generalState;
        break;
    case kTalkSetGeneralState:
        if (m.temporary != 0) {
            tree.generalStateAtProvisional = tree.generalState;
            tree.provisionalGeneralState = m.value;
            tree.provisionalFlag = 1;
        } else {
            tree.generalState = m.value;
            SetGeneralStateUndoEntry(in_data);
        }
        break;
    case kTalkCachedStates: {
        // Whole 16-byte states that lie within the caller's size; a trailing part is not read.
        std::vector<PF_State> states;
        if (m.data != nullptr && m.size > 0) {
            states.resize(static_cast<std::size_t>(m.size) / sizeof(PF_State));
            std::memcpy(states.data(), m.data, states.size() * sizeof(PF_State));
        }
        ChangeCachingParamValue(in_data, states);
        break;
    }
    case kTalkCachingRefValue:
        if (m.data != nullptr && m.size >= static_cast<std::int32_t>(sizeof(double))) {
            double value = 0;
            std::memcpy(&value, m.data, sizeof value);
            UpdateCachingRefValue(in_data, value);
        }
        break;
    case kTalkGetUISwitches:
        if (m.data != nullptr && m.size >= 1) {
            std::memcpy(m.data, &session->shySwitch, 1);
        }
        m.size = 1;
        break;
    case kTalkSetUISwitches:
        if (m.data != nullptr && m.size >= 1) {
            std::memcpy(&session->shySwitch, m.data, 1);
        }
        m.size = 1;
        break;
    default:
        break;
    }
    return PF_Err_NONE;
}
