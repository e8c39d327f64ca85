// The main effect with a test hook. A completely-general command that carries a SeqProbeRecord runs
// the main effect's undo-entry and cache-busting operations on the instance and reads or writes its
// tree data; every other command goes to the main effect's own entry, with its parameter table.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "Quorvale_effect/AE/main/MainEffectTreeData.h"
#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataUndo.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_effect/params/QuorvaleEffectParams.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "tests/sequence/probe_plugin/seq_probe.h"

namespace {

PF_Err MakeDefaultArb(PF_InData* in_data, PF_OutData* out_data, PF_ArbitraryH* slot) {
    return CreateDefaultArb(in_data, out_data, slot, nullptr);
}

MainEffectTreeRun* RunOf(MainEffectTreeData& tree, int32_t which) {
    switch (which) {
    case SeqProbeRecord::kNodeData:
        return &tree.nodeData;
    case SeqProbeRecord::kUIData:
        return &tree.uiData;
    case SeqProbeRecord::kKnownStates:
        return &tree.knownStates;
    default:
        return nullptr;
    }
}

void Answer(SequenceDataVars& s, SeqProbeRecord& r) {
    MainEffectTreeData& tree = *s.treeData;
    if (const MainEffectTreeRun* run = RunOf(tree, r.which)) {
        r.state = run->state;
        r.length = std::min<int32_t>(run->length, sizeof r.bytes);
        if (run->bytes != nullptr && r.length > 0) {
            std::memcpy(r.bytes, run->bytes, std::size_t(r.length));
        }
    } else {
        r.state = tree.generalState;
        r.length = 0;
    }
}

void Probe(PF_InData* in_data, SeqProbeRecord& r) {
    SequenceDataVars* s = CastSequenceData(in_data);
    if (s == nullptr || s->treeData == nullptr) {
        return;
    }
    using Set = void (*)(PF_InData*);
    const Set setters[] = {SetGeneralStateUndoEntry, SetDataUndoEntry, SetUIUndoEntry,
                           SetKnownStatesUndoEntry};
    const Set getters[] = {GetGeneralStateUndoEntry, GetDataUndoEntry, GetUIUndoEntry,
                           GetKnownStatesUndoEntry};
    const bool record = r.which >= 0 && r.which < 4;
    switch (r.op) {
    case SeqProbeRecord::kSetRecord:
        if (!record) {
            return;
        }
        {
            std::lock_guard<std::recursive_mutex> lock(s->instanceLock);
            if (MainEffectTreeRun* run = RunOf(*s->treeData, r.which)) {
                run->Assign(r.bytes, std::clamp<int32_t>(r.length, 0, sizeof r.bytes));
                run->state = r.state;
            } else {
                s->treeData->generalState = r.state;
            }
        }
        setters[r.which](in_data);
        break;
    case SeqProbeRecord::kGetRecord:
        if (!record) {
            return;
        }
        getters[r.which](in_data);
        Answer(*s, r);
        break;
    case SeqProbeRecord::kPeekRecord:
        Answer(*s, r);
        break;
    case SeqProbeRecord::kChangeCaching:
        ChangeCachingParamValue(in_data,
                                std::vector<PF_State>(r.states, r.states + std::clamp(r.stateCount, 0, 4)));
        break;
    case SeqProbeRecord::kUpdateCachingRef:
        UpdateCachingRefValue(in_data, r.value);
        break;
    case SeqProbeRecord::kPeekCaching:
        break;
    default:
        return;
    }
    r.cachingCounter = s->cachingCounter;
    r.value = s->cachingRefValue;
    r.cachingValid = s->cachingValuesValid;
    r.stateCount = int32_t(s->rememberedStates.size());
    r.answered = 1;
}

} // namespace

QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                      PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    static const QuorvaleEffectDescription effect{QuorvaleEffectParams(), MakeDefaultArb, HandleArbitrary};
    auto* record = static_cast<SeqProbeRecord*>(extra);
    if (cmd == PF_Cmd_COMPLETELY_GENERAL && record != nullptr &&
        std::memcmp(record->signature, SeqProbeRecord::kSignature, sizeof record->signature) == 0) {
        Probe(in_data, *record);
        return PF_Err_NONE;
    }
    return QuorvaleEffectEntry(effect, cmd, in_data, out_data, params, output, extra);
}
