// A minimal controls-like effect for the graph message tests: it answers QuorvaleTalkToEffect
// records for its own UID, node record and box record with undo entries, and on request sends
// messages to another effect on its layer with the graph library's sender.
#include <cstring>
#include <new>

#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/ControlsEffectNodeDataHandler.h"
#include "Quorvale_panel/AE/link/QuorvaleStoredRecord.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "Quorvale_panel/AE/link/QuorvaleUndoEntry.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "tests/graph_core/probe_plugin/graph_probe.h"

namespace {

// The probe plays both sides of a message exchange. EntryPointFunc tells the two kinds of
// completely-general requests apart by their leading bytes: a talk record goes to
// GraphProbeRespond, which answers from the instance record, while a test's GraphDrive request
// goes to Drive, which sends a message and writes the answer back into the same request. The
// instance record lives in the sequence-data handle, so sequence setup has to run before a record
// can be answered. Global setup registers GraphProbeRespond with the library as well, which gives
// records the probe addresses to itself the same answers as those the host delivers.
constexpr PF_ParamIndex kUndoUID = 1, kUndoData = 2, kUndoUI = 3;

// The node kind the tests store in the probe.
class ProbeNode : public BasicNodeData {
public:
    explicit ProbeNode(GR_UIGlobalData* globalData = nullptr) : BasicNodeData(globalData) {}
    const char* GetClassName() const override { return "GraphTestNode"; }
};

struct ProbeRegistrar {
    // Runs when the module is loaded, ahead of any command, so the class is known by the time a
    // stored record names it. The string has to equal what GetClassName returns.
    ProbeRegistrar() { GRFX_RegisterClass("GraphTestNode", &GRFX_MakeClass<ProbeNode>); }
} gProbeRegistrar;

// The instance record stays locked only while one command uses it.
struct SeqLock {
    PF_InData* in;
    GraphProbeSeq* seq = nullptr;
    explicit SeqLock(PF_InData* in_data) : in(in_data) {
        if (in->sequence_data != nullptr)
            seq = static_cast<GraphProbeSeq*>(in->utils->host_lock_handle(in->sequence_data));
        // A record without the expected marker is treated as absent, so users of the lock must
        // test seq before reading it.
        if (seq != nullptr && seq->magic != GraphProbeSeq::kMagic)
            seq = nullptr;
    }
    ~SeqLock() {
        // Tests the handle and not seq, because a record rejected for its marker was locked all
        // the same.
        if (in->sequence_data != nullptr)
            in->utils->host_unlock_handle(in->sequence_data);
    }
};

PF_Err ParamsSetup(PF_InData* in, PF_OutData* out) {
    const char* names[] = {"uid", "undo data", "undo ui"};
    // Index 0 is the effect's input layer, so i = 0 becomes parameter 1. The order of the names
    // must therefore match kUndoUID, kUndoData and kUndoUI.
    for (int i = 0; i < 3; ++i) {
        PF_ParamDef d;
        std::memset(&d, 0, sizeof d);
        d.param_type = PF_Param_ARBITRARY_DATA;
        std::strcpy(d.name, names[i]);
        d.uu.id = i + 1;
        d.flags = PF_ParamFlag_CANNOT_TIME_VARY;
        d.u.arb_d.id = i + 1;
        if (PF_Err err = CreateDefaultArb(in, out, &d.u.arb_d.dephault))
            return err;
        if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &d))
            return err;
    }
    // Three undo parameters plus the input layer.
    out->num_params = 4;
    return PF_Err_NONE;
}

void Log(GraphProbeSeq& seq, std::int32_t command) {
    if (seq.commandCount < 64)
        seq.commands[seq.commandCount] = command;
    // Counts on past the array: the 65th command is not stored but raises the count to 65, so
    // readers must limit the count to 64 before using it as a length.
    ++seq.commandCount;
}

// Commands 2-5 (node record) or 6-9 (box record).
void AnswerRecord(PF_InData* in, QuorvaleStoredRecord& stored, PF_ParamIndex undoParam, int step,
                  QuorvaleTalkToEffect& m) {
    switch (step) {
    case 0: // state, after taking back an undone value
        // Only this step looks at the undo parameter. After a host undo, size and copy requests
        // keep answering from the old record until a state request has been made. The result can
        // be ignored, since a refused entry leaves the stored fields as they are.
        GetUndoEntry(in, undoParam, &stored.bytes, &stored.length, &stored.memory, &stored.state);
        m.value = AnsweredState(stored);
        break;
    case 1:
        m.size = AnsweredLength(stored);
        break;
    case 2: { // the caller's buffer holds m.size bytes
        const std::int32_t length = AnsweredLength(stored);
        // Copies the whole record or nothing. With 10 bytes stored and room for 3, the buffer
        // stays as it was and the caller learns the needed length from m.size.
        if (m.data != nullptr && length <= m.size && length > 0)
            std::memcpy(m.data, AnsweredBytes(stored), static_cast<std::size_t>(length));
        m.value = AnsweredState(stored);
        m.size = length;
        break;
    }
    case 3:
        // Size 0 is valid even without a buffer and stores an empty record; a negative size, or a
        // size without data, changes nothing.
        if (m.size < 0 || (m.size > 0 && m.data == nullptr))
            break;
        StoreRecordCopy(stored, m.data, m.size, m.value, m.temporary != 0);
        // The entry is made from the stored copy, so it has to follow StoreRecordCopy. A
        // provisional record skips it and leaves the undo stack alone.
        if (m.temporary == 0)
            SetUndoEntry(in, undoParam, stored.bytes, stored.length, stored.state);
        break;
    }
}

PF_Err Drive(PF_InData* in, GraphProbeDrive& d) {
    QuorvaleGlobalData globals;
    globals.host.in_data = in;
    globals.host.pica_basicP = in->pica_basicP;
    GR_AE_EffectObj self(in->pica_basicP);
    // Failures are reported in d.error while the command itself succeeds; done then stays 0, which
    // tells the test that no message was sent.
    if ((d.error = self.GetCurrent(in)) != 0)
        return PF_Err_NONE;
    globals.host.layer = self.Identifier().layerH;
    GR_AE_EffectObj target(in->pica_basicP);
    // For kProbeAddControls the target is an installed effect key, not an index on the layer, so
    // it must not be looked up here.
    if (d.op != kProbeAddControls && (d.error = target.GetFromLayer(globals.host.layer, d.target)) != 0)
        return PF_Err_NONE;
    AEGP_EffectRefH to = target.Effect();

    GRFX_ScopedMem block;
    switch (d.op) {
    case kProbeGetUID:
        d.resultValue = GetControlsEffectUID(to, &globals);
        break;
    case kProbeSetUID:
        SetControlsEffectUID(to, &globals, d.value, d.temporary != 0);
        break;
    case kProbeGetDataState:
        d.resultValue = GetControlsEffectDataState(to, &globals);
        break;
    case kProbeGetUIDataState:
        d.resultValue = GetControlsEffectUIDataState(to, &globals);
        break;
    case kProbeGetData:
    case kProbeGetUIData:
        d.resultLength = d.op == kProbeGetData ? GetControlsEffectData(to, &globals, block, &d.resultValue)
                                               : GetControlsEffectUIData(to, &globals, block, &d.resultValue);
        // An answer longer than the 256 bytes of d.result reports its length without its bytes.
        if (d.resultLength > 0 && d.resultLength <= static_cast<std::int32_t>(sizeof d.result))
            std::memcpy(d.result, block.GetMem(), static_cast<std::size_t>(d.resultLength));
        break;
    case kProbeSetData:
        SetControlsEffectData(to, &globals, d.data, d.length, d.value, d.temporary != 0);
        break;
    case kProbeSetUIData:
        SetControlsEffectUIData(to, &globals, d.data, d.length, d.value, d.temporary != 0);
        break;
    case kProbeGetPFState: {
        PF_State state = GetControlsEffectPFState(to, &globals);
        std::memcpy(d.result, &state, sizeof state);
        d.resultLength = sizeof state;
        break;
    }
    case kProbeAddControls: {
        GR_AE_EffectObj added(in->pica_basicP);
        d.error = AddControlsEffect(d.data, d.name, d.value, d.target, &globals, &added);
        break;
    }
    case kProbeGetKnownStates:
        d.resultLength = GetControlsEffectKnownStates(to, &globals, block);
        if (d.resultLength > 0 && d.resultLength <= static_cast<std::int32_t>(sizeof d.result))
            std::memcpy(d.result, block.GetMem(), static_cast<std::size_t>(d.resultLength));
        break;
    case kProbeSetKnownStates:
        SetControlsEffectKnownStates(to, &globals, d.data, d.length, d.value, d.temporary != 0);
        break;
    case kProbeGetGeneralState:
        d.resultValue = GetControlsEffectGeneralState(to, &globals);
        break;
    case kProbeSetGeneralState:
        SetControlsEffectGeneralState(to, &globals, d.value, d.temporary != 0);
        break;
    case kProbeRawRecord: {
        // The record's buffer serves both directions: a set reads it and a get overwrites it.
        // Working on d.result keeps d.data intact and returns whatever the receiver wrote. All 256
        // bytes are copied, so bytes beyond d.length can be checked too.
        std::memcpy(d.result, d.data, sizeof d.result);
        QuorvaleTalkToEffect m =
            MakeTalkRecord(static_cast<std::int32_t>(d.value), d.result, d.length, 0, d.temporary != 0);
        FetchControlsData(to, &globals, m);
        d.resultValue = m.value;
        d.resultLength = m.size;
        d.handled = m.handled;
        break;
    }
    case kProbeNodeRoundTrip: {
        ControlsEffectNodeDataHandler loaded(in);
        // Without a node, resultLength keeps the 0 the request came with.
        if (BasicNodeData* node = loaded.NodeData()) {
            node->enabled = !node->enabled;
            d.resultValue = node->uid;
            d.resultLength = loaded.SetNodeData() ? 1 : 0;
        }
        break;
    }
    case kProbeForeignRecord: {
        // The answer buffer is resultValue itself, so a receiver that wrongly answered would show
        // up there.
        QuorvaleTalkToEffect m = MakeTalkRecord(kTalkGetUID, &d.resultValue, 8);
        // Eleven bytes cover the ten characters and the terminator.
        std::memcpy(m.signature, "Quorvale02", 11);
        FetchControlsData(to, &globals, m);
        d.resultLength = m.handled;
        break;
    }
    default:
        break;
    }
    d.done = 1;
    return PF_Err_NONE;
}

} // namespace

// The probe's answer, as a controls effect gives it for commands 0-9. Registered as the plug-in's
// responder, so that a record the probe addresses to itself reaches it.
static PF_Err GraphProbeRespond(PF_InData* in, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, void* extra) {
    if (!IsQuorvaleTalkRecord(extra))
        return PF_Err_NONE;
    auto& m = *static_cast<QuorvaleTalkToEffect*>(extra);
    // Set before the record is locked and the command is known, so unknown commands count as
    // handled too.
    m.handled = 1;
    SeqLock lock(in);
    if (lock.seq == nullptr)
        return PF_Err_NONE;
    GraphProbeSeq& seq = *lock.seq;
    Log(seq, m.command);
    switch (m.command) {
    case kTalkGetUID: {
        // A provisional UID counts only while the committed one is still the one it was based on.
        // With uid 10 and a provisional 20 based on 10, the answer is 20; once 30 is committed,
        // the bases differ and the answer is 30.
        const std::uint64_t uid = seq.hasTempUID && seq.tempUIDBase == seq.uid ? seq.tempUID : seq.uid;
        if (m.data != nullptr && m.size >= 8)
            std::memcpy(m.data, &uid, 8);
        m.size = 8;
        break;
    }
    case kTalkSetUID: {
        if (m.data == nullptr || m.size < 8)
            break;
        std::uint64_t uid;
        std::memcpy(&uid, m.data, 8);
        if (m.temporary) {
            seq.tempUID = uid;
            seq.tempUIDBase = seq.uid;
            seq.hasTempUID = 1;
        } else {
            seq.uid = uid;
            // The UID travels as the entry's state number, so no payload is needed.
            SetUndoEntry(in, kUndoUID, nullptr, 0, uid);
        }
        break;
    }
    case kTalkGetDataState:
    case kTalkGetDataSize:
    case kTalkGetData:
    case kTalkSetData:
        // The difference gives the step within the group: kTalkSetData is 5 and the group starts
        // at 2, so step 3 stores.
        AnswerRecord(in, seq.data, kUndoData, m.command - kTalkGetDataState, m);
        break;
    case kTalkGetUIDataState:
    case kTalkGetUIDataSize:
    case kTalkGetUIData:
    case kTalkSetUIData:
        AnswerRecord(in, seq.ui, kUndoUI, m.command - kTalkGetUIDataState, m);
        break;
    case kTalkGetPFState:
        // A fixed pattern that the test can recognise after the trip.
        if (m.data != nullptr && m.size >= 16)
            std::memset(m.data, 0x5A, 16);
        break;
    default:
        break;
    }
    return PF_Err_NONE;
}

QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[],
                                      PF_LayerDef* output, void* extra) {
    try {
        switch (cmd) {
        case PF_Cmd_GLOBAL_SETUP:
            out->my_version = PF_VERSION(1, 0, 0, PF_Stage_DEVELOP, 1);
            out->out_flags2 = PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE;
            SetQuorvaleResponder(&GraphProbeRespond);
            return PF_Err_NONE;
        case PF_Cmd_GLOBAL_SETDOWN:
            SetQuorvaleResponder(nullptr);
            return PF_Err_NONE;
        case PF_Cmd_PARAMS_SETUP:
            return ParamsSetup(in, out);
        case PF_Cmd_SEQUENCE_SETUP: {
            PF_Handle h = in->utils->host_new_handle(sizeof(GraphProbeSeq));
            if (h == nullptr)
                return PF_Err_OUT_OF_MEMORY;
            // Constructing in place gives the raw handle memory its initial values, including the
            // marker SeqLock checks.
            new (in->utils->host_lock_handle(h)) GraphProbeSeq();
            in->utils->host_unlock_handle(h);
            out->sequence_data = h;
            return PF_Err_NONE;
        }
        case PF_Cmd_SEQUENCE_SETDOWN:
            if (in->sequence_data != nullptr) {
                {
                    // The inner block ends the lock before the handle is disposed of below.
                    SeqLock lock(in);
                    if (lock.seq != nullptr) {
                        // The record bytes are separate allocations that disposing of the handle
                        // would not release.
                        FreeStoredRecord(lock.seq->data);
                        FreeStoredRecord(lock.seq->ui);
                    }
                }
                in->utils->host_dispose_handle(in->sequence_data);
            }
            out->sequence_data = nullptr;
            return PF_Err_NONE;
        case PF_Cmd_ARBITRARY_CALLBACK:
            return HandleArbitrary(in, out, params, output, extra);
        case PF_Cmd_COMPLETELY_GENERAL:
            if (IsQuorvaleTalkRecord(extra))
                return GraphProbeRespond(in, out, params, output, extra);
            // Compares 11 bytes, terminator included, so a longer word with the same beginning
            // does not match.
            if (extra != nullptr && std::memcmp(extra, "GraphDrive", 11) == 0)
                return Drive(in, *static_cast<GraphProbeDrive*>(extra));
            return PF_Err_NONE;
        default:
            return PF_Err_NONE;
        }
    } catch (...) {
        // No exception may cross the plug-in boundary into the host, so it becomes an error code.
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
}
