// Command dispatch: every call into a plug-in's entry point goes through here. It fills in_data and
// out_data, builds params[] from the streams at a time, keeps the per-thread record of which entry is
// running (and the arbitrary values held until it returns), and records commands and entry errors.
#pragma once

#include "host/src/model.h"
#include "host/src/plugin_registry.h"

#include <string>
#include <utility>
#include <vector>

namespace host {

class Host;

class CommandDispatch {
public:
    explicit CommandDispatch(Host& host);
    CommandDispatch(const CommandDispatch&) = delete;
    CommandDispatch& operator=(const CommandDispatch&) = delete;

    // Global setup then params setup, once per plug-in.
    PF_Err ensureSetup(Plugin& p);

    // ---- Commands: one typed method each ----
    PF_Err cmdAbout(Plugin& p, std::string* message);
    PF_Err cmdGlobalSetup(Plugin& p);
    PF_Err cmdGlobalSetdown(Plugin& p);
    PF_Err cmdParamsSetup(Plugin& p);
    PF_Err cmdSequenceSetup(EffectInstance& e);
    // Hands `flat` (owned by the effect from now on) in in_data, the live handle in out_data.
    PF_Err cmdSequenceResetup(EffectInstance& e, PF_Handle flat);
    PF_Err cmdSequenceFlatten(EffectInstance& e, PF_Handle* flat);
    PF_Err cmdSequenceSetdown(EffectInstance& e);
    PF_Err cmdGetFlattenedSequenceData(EffectInstance& e, PF_Handle* flat);
    PF_Err cmdUserChangedParam(EffectInstance& e, int index);
    PF_Err cmdUpdateParamsUI(EffectInstance& e);
    // Closes an undo group left open; acts on the effect's REFRESH_UI, FORCE_RERENDER and
    // SEND_UPDATE_PARAMS_UI answers.
    PF_Err cmdEvent(EffectInstance& e, PF_EventExtra& event);
    PF_Err cmdCompletelyGeneral(EffectInstance& e, void* extra);
    // One editor panel operation through the plug-in's editor entry, with the records of a command
    // (params[] at the comp's time). PF_Err_BAD_CALLBACK_PARAM when the plug-in has no such entry.
    PF_Err cmdEditorPanel(EffectInstance& e, QRV_EditorPanelOp& op);
    PF_Err cmdArbitrary(Plugin& p, int index, PF_ArbParamsExtra& extra);
    // With an error, `message` gets what the effect wrote of it in return_msg, else it is emptied.
    PF_Err cmdSmartPreRender(EffectInstance& e, PF_PreRenderExtra& extra, double time,
                             std::string* message = nullptr);
    PF_Err cmdSmartRender(EffectInstance& e, PF_SmartRenderExtra& extra, double time,
                          std::string* message = nullptr);

    // Flat sequence data as bytes (GET_FLATTENED, or FLATTEN then RESETUP).
    PF_Err flatSequenceData(EffectInstance& e, std::vector<uint8_t>* bytes);

    // Arbitrary data through the plug-in.
    PF_Err arbCopy(Plugin& p, int index, PF_Handle src, PF_Handle* dst);
    void arbDispose(Plugin& p, int index, PF_Handle h);
    PF_Err arbFlatten(Plugin& p, int index, PF_Handle h, std::vector<uint8_t>* bytes);
    PF_Err arbUnflatten(Plugin& p, int index, const std::vector<uint8_t>& bytes, PF_Handle* h);
    PF_Err arbCompare(Plugin& p, int index, PF_Handle a, PF_Handle b, bool* equal);
    // A new handle between `left` (t = 0) and `right` (t = 1), owned by the caller.
    PF_Err arbInterpolate(Plugin& p, int index, PF_Handle left, PF_Handle right, double t, PF_Handle* out);

    // Value of a stream at a layer time (see Host::streamValueAt).
    Value streamValueAt(EffectInstance& e, int index, double layer_time, bool* owned = nullptr);
    // An arbitrary value made by streamValueAt, held until the entry call running on this thread
    // returns; false (nothing held) when no entry is running here.
    bool holdForEntry(Plugin& p, int index, PF_Handle h);
    // PF_CHECKOUT_PARAM: the definition with the value at a layer time; an interpolated arbitrary
    // value is held until the calling entry returns (check-in gives nothing back).
    PF_Err checkoutParam(EffectInstance& e, int index, double layer_time, PF_ParamDef* param);

    // The instance whose entry is running on this thread (innermost), or null.
    static EffectInstance* callingInstance();
    // Whether the instance's entry is running on this thread (at any depth).
    static bool runningOnThisThread(const EffectInstance* e);

private:
    // The plug-in's entry, or its editor entry when `editor` is set (extra is then the operation).
    PF_Err callEntry(Plugin& p, EffectInstance* e, PF_Cmd cmd, PF_OutData& out, PF_ParamDef** params,
                     PF_LayerDef* output, void* extra, double time = 0, bool editor = false);
    void fillInData(PF_InData& in, Plugin& p, EffectInstance* e, double time);
    // out_data as the plug-in left it last, with the instance's live sequence data.
    static void initOut(PF_OutData& out, Plugin& p, EffectInstance* e);
    // Arbitrary values interpolated for params[] go into `temps` (index, handle); the caller
    // disposes them with disposeTemps after the command. Without `temps` they hold the left key.
    using ArbTemps = std::vector<std::pair<int, PF_Handle>>;
    std::vector<PF_ParamDef> paramsAt(EffectInstance& e, double time, ArbTemps* temps);
    void disposeTemps(Plugin& p, ArbTemps& temps);
    // The instance's entry with its parameters at `time` in params[] (temporaries given back after the
    // call); `entry_time` is the call's own time.
    PF_Err callWithParams(EffectInstance& e, PF_Cmd cmd, PF_OutData& out, void* extra, double time,
                          double entry_time = 0);
    // The time of the instance's comp (0 without one).
    static double compTime(const EffectInstance& e);
    // A stream value into a definition's value fields (i = parameter index; 0 is the input layer).
    static void setDefValue(PF_ParamDef& d, size_t i, const Value& v);
    void checkGlobalSetup(Plugin& p);

    Host& host_;
    PF_UtilCallbacks utils_{};
};

} // namespace host
