/*
 * Reacts to changes of a controls effect's parameters, with one handler class per kind of node. In
 * the node kinds a change first asks for a new render of the main effect through one callback
 * shared by the handlers, and the return value then singles out parameters such as the type popup.
 * Some choices also put an expression on a main-effect parameter, which ties that effect to the
 * composition's layers. The UI group kind skips the render and talks to a companion suite instead.
 * Port requests take a separate path: the base's areas first, then the first matching row of the
 * kind's table.
 */
#include "Quorvale_panel/AE/params/ControlsParamHandlers.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/ControlsEffectNodeDataHandler.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/ui/GRBaseUIElement.h"
#include "framework/ui/GRFX_UIPort.h"

// Folds the composition's layers into one number, so that moving a layer gives the parameter
// another value. The "if" covers just the position sum, so layers without video still add their
// names. charCodeAt() without an argument reads the first character: a layer named "Arrow" adds 65
// to both x[0] and x[1]. The sums seed the random generator, which makes the result repeat for an
// unchanged composition.
const char kQuorvaleLayerLinkExpression[] =
    "x=[0,0,0]; n= thisComp.numLayers; for(i=0;i<n;i++) { \tl= thisComp.layer(i+1); \tif(l.hasVideo) "
    "\t\tx+=l.toWorld([123.34,824.24,920.32],time); \t\tx[0]+= l.name.charCodeAt(); \t\tx[1]+= "
    "l.name.charCodeAt(); \t\t} seedRandom(x[0]*x[1]+x[2] * x[0]);random(x[0]+x[1]+x[2]);";

namespace {

// Shared by all handlers and null until SetRenderAgain is called; until then a change asks for no
// render.
std::atomic<ExternalControlsParamHandler::RenderAgainFunc> gRenderAgain{nullptr};

// Emitter types that read other layers: "Layer", "Text / Mask", "Spline", "Layer Path".
bool EmitterTypeWatchesLayers(A_long type) {
    // Popup values count from 1, so the 0 that PopupValue gives for a missing parameter matches
    // none of these.
    return type == 4 || type == 5 || type == 10 || type == 11;
}

// Drops the install's error, so a failed install does not alter what the calling handler returns.
void InstallOnMain(PF_InData* in_data, const SPBasicSuite* basic, AEGP_EffectRefH mainEffect) {
    if (mainEffect != nullptr)
        EnableQuorvaleEffectExpression(in_data, basic, mainEffect);
}

// Names the one parameter that governs the visibility by storing its index in the first element.
// Without a list it returns false and nothing is written.
bool WriteUIUpdate(A_long* list, A_long index) {
    if (list == nullptr)
        return false;
    list[0] = index;
    return true;
}

} // namespace

// Puts the layer expression on the effect's link parameter and switches it on. A suite pointer
// passed in wins over the one in in_data. With no suite pointer or no effect it returns 0, the
// same as success, so the result does not prove that an expression was installed.
A_Err EnableQuorvaleEffectExpression(PF_InData* in_data, const SPBasicSuite* basic, AEGP_EffectRefH effect) {
    if (basic == nullptr && in_data != nullptr)
        basic = in_data->pica_basicP;
    if (basic == nullptr || effect == nullptr)
        return A_Err(0);
    AEGP_SuiteHandler suites(basic);
    AEGP_StreamRefH stream = nullptr;
    A_Err err = suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(
        0, effect, kMainParamLinkLayersExpression, &stream);
    // A null stream without an error also ends here and returns 0.
    if (err != A_Err(0) || stream == nullptr)
        return err;
    // The zero fill and the copy of at most 1999 characters keep the text terminated, but an
    // expression longer than that would be cut, so a longer one needs a larger buffer.
    char text[2000] = {};
    std::strncpy(text, kQuorvaleLayerLinkExpression, sizeof text - 1);
    err = suites.StreamSuite7()->AEGP_SetExpression(0, stream, text);
    // The expression is switched on once its text is accepted; a refused text leaves the state
    // untouched and its error is the one returned.
    if (err == A_Err(0))
        err = suites.StreamSuite7()->AEGP_SetExpressionState(0, stream, 1);
    suites.StreamSuite9()->AEGP_DisposeStream(stream);
    return err;
}

// The handler owns both ports of each pair, so nothing else may delete them. A pair with just one
// port filled is fine, since deleting null does nothing.
ExternalControlsParamHandler::~ExternalControlsParamHandler() {
    for (PortPointerPair& pair : uiPorts) {
        delete pair.titlePort;
        delete pair.controlPort;
    }
}

// Serves the two areas common to the kinds: index 4 shows the state and index 5 the switches, both
// in the title area. Other indices leave the pair untouched for the kind's own table.
void ExternalControlsParamHandler::ParamUIPorts(int index, int call, PortPointerPair* pair) {
    ControlsPortRequest request;
    if (index == 4)
        request.kind = ControlsPortKind::state;
    else if (index == 5)
        request.kind = ControlsPortKind::switches;
    else
        return;
    request.index = index;
    ParamUIHandlerPort(call, kParamUIAreaTitle, pair, request);
}

void ExternalControlsParamHandler::ServePortRows(std::span<const ControlsPortRow> rows, int index, int call,
                                                 PortPointerPair* pair) {
    // The call is qualified on purpose: the kinds' ParamUIPorts call this method, so dispatching
    // back to them would recurse without end.
    ExternalControlsParamHandler::ParamUIPorts(index, call, pair);
    for (const ControlsPortRow& row : rows) {
        if (row.index != index)
            continue;
        ControlsPortRequest request;
        request.kind = row.kind;
        request.index = row.index;
        request.midLine = row.midLine;
        request.script = ControlsPortScriptText(row.script);
        request.scriptCall = ControlsPortScriptCall(row.script);
        request.caption = row.caption != nullptr ? row.caption : "";
        ParamUIHandlerPort(call, kParamUIAreaControl, pair, request);
        // The first row with the index wins; a second row for the same index in a table would have
        // no effect.
        return;
    }
}

// Replaces the callback for all handlers at once; passing null turns the render requests off.
void ExternalControlsParamHandler::SetRenderAgain(RenderAgainFunc func) {
    gRenderAgain.store(func);
}

void ExternalControlsParamHandler::RenderMainAgain(PF_InData* in_data) {
    // The pointer is loaded once into a local, so the test and the call use the same value even if
    // another thread replaces it in between.
    if (RenderAgainFunc renderAgain = gRenderAgain.load())
        renderAgain(in_data, true);
}

// Gives 0, which is no popup entry, when the array or the parameter is missing. The array's length
// is not known here, so the index must lie within the effect's parameters, and it must be a
// popup's, because the value is read from the popup member of the union.
A_long ExternalControlsParamHandler::PopupValue(PF_ParamDef* params[], PF_ParamIndex index) {
    if (params == nullptr || index < 0 || params[index] == nullptr)
        return 0;
    return params[index]->u.pd.value;
}

// The buffer must hold kMatchNameSize bytes whatever the length of the name, since strncpy pads
// the rest with zeros. Longer names are cut to leave room for the terminator.
void ExternalControlsParamHandler::CopyMatchName(char* buffer, const char* name) {
    if (buffer == nullptr)
        return;
    std::strncpy(buffer, name, kMatchNameSize - 1);
    buffer[kMatchNameSize - 1] = '\0';
}

// The default reaction: any parameter triggers a render, and none is singled out by the return
// value.
bool ExternalControlsParamHandler::HandleParamChange(PF_ParamIndex, PF_ParamDef*[], AEGP_EffectRefH,
                                                     AEGP_EffectRefH, const SPBasicSuite*,
                                                     PF_InData* in_data) {
    RenderMainAgain(in_data);
    return false;
}

bool ExternalControlsParamHandler::GetParamUIUpdate(A_long*) {
    return false;
}

void ExternalControlsParamHandler::HandleUpdateParamUI(PF_InData*, PF_ParamDef*[]) {}

// The default is the emitter's match name, so a new kind has to override this or it will be taken
// for an emitter.
void ExternalControlsParamHandler::GetControlsMatchName(char* buffer) {
    CopyMatchName(buffer, "KM_Qorvle_cntrls_emitter_1");
}

// ---- Ports: the base's areas, then the kind's table ----

#define QUORVALE_PORTS(Name)                                                                                 \
    void Name::ParamUIPorts(int index, int call, PortPointerPair* pair) {                                    \
        ServePortRows(ControlsPortRowsOf(#Name), index, call, pair);                                         \
    }

// The macro turns the class name into the text that looks up the port table, so renaming a handler
// class means renaming its table entry as well.
QUORVALE_PORTS(TransformNodeParamHandler)
QUORVALE_PORTS(ReplicatorEmitterNodeParamHandler)
QUORVALE_PORTS(MaterialNodeParamHandler)
QUORVALE_PORTS(ModelNodeParamHandler)
QUORVALE_PORTS(LightsNodeParamHandler)
QUORVALE_PORTS(AirNodeParamHandler)
QUORVALE_PORTS(SplitterNodeParamHandler)
QUORVALE_PORTS(EmitterNodeParamHandler)
QUORVALE_PORTS(ParticleNodeParamHandler)
QUORVALE_PORTS(FieldsNodeParamHandler)
QUORVALE_PORTS(MotionNodeParamHandler)
QUORVALE_PORTS(ModelDeformNodeParamHandler)
QUORVALE_PORTS(PhysicsForcesNodeParamHandler)
QUORVALE_PORTS(PhysicsParamsNodeParamHandler)
QUORVALE_PORTS(OverrideNodeParamHandler)

#undef QUORVALE_PORTS

// ---- Handlers that only make the main effect render again ----

#define QUORVALE_PLAIN_HANDLER(Name, matchName)                                                              \
    bool Name::HandleParamChange(PF_ParamIndex index, PF_ParamDef* params[], AEGP_EffectRefH mainEffect,     \
                                 AEGP_EffectRefH controlsEffect, const SPBasicSuite* suiteBasic,             \
                                 PF_InData* in_data) {                                                       \
        return ExternalControlsParamHandler::HandleParamChange(index, params, mainEffect, controlsEffect,    \
                                                               suiteBasic, in_data);                         \
    }                                                                                                        \
    bool Name::GetParamUIUpdate(A_long* list) {                                                              \
        return ExternalControlsParamHandler::GetParamUIUpdate(list);                                         \
    }                                                                                                        \
    void Name::GetControlsMatchName(char* buffer) {                                                          \
        CopyMatchName(buffer, matchName);                                                                    \
    }

QUORVALE_PLAIN_HANDLER(TransformNodeParamHandler, "KM_Qorvle_cntrls_transform_1")
QUORVALE_PLAIN_HANDLER(MaterialNodeParamHandler, "KM_Qorvle_cntrls_material_1")
QUORVALE_PLAIN_HANDLER(LightsNodeParamHandler, "KM_Qorvle_cntrls_lights_1")
QUORVALE_PLAIN_HANDLER(AirNodeParamHandler, "KM_Qorvle_cntrls_air_1")
QUORVALE_PLAIN_HANDLER(SplitterNodeParamHandler, "KM_Qorvle_cntrls_splitter_1")
QUORVALE_PLAIN_HANDLER(PhysicsParamsNodeParamHandler, "KM_Qorvle_cntrls_phys_params_1")

#undef QUORVALE_PLAIN_HANDLER

// ---- Handlers whose one popup changes the visibility ----

#define QUORVALE_POPUP_HANDLER(Name, popup, matchName)                                                       \
    bool Name::HandleParamChange(PF_ParamIndex index, PF_ParamDef*[], AEGP_EffectRefH, AEGP_EffectRefH,      \
                                 const SPBasicSuite*, PF_InData* in_data) {                                  \
        RenderMainAgain(in_data);                                                                            \
        return index == (popup);                                                                             \
    }                                                                                                        \
    bool Name::GetParamUIUpdate(A_long* list) {                                                              \
        return WriteUIUpdate(list, popup);                                                                   \
    }                                                                                                        \
    void Name::GetControlsMatchName(char* buffer) {                                                          \
        CopyMatchName(buffer, matchName);                                                                    \
    }

QUORVALE_POPUP_HANDLER(ModelDeformNodeParamHandler, 7, "KM_Qorvle_cntrls_modeldeform_1")
QUORVALE_POPUP_HANDLER(ReplicatorEmitterNodeParamHandler, 29, "KM_Qorvle_cntrls_transform_1")
QUORVALE_POPUP_HANDLER(MotionNodeParamHandler, 79, "KM_Qorvle_cntrls_space_1")
QUORVALE_POPUP_HANDLER(PhysicsForcesNodeParamHandler, 7, "KM_Qorvle_cntrls_phys_forces_1")

#undef QUORVALE_POPUP_HANDLER

// ---- Handlers that also watch the composition's layers ----

bool EmitterNodeParamHandler::HandleParamChange(PF_ParamIndex index, PF_ParamDef* params[],
                                                AEGP_EffectRefH mainEffect, AEGP_EffectRefH,
                                                const SPBasicSuite* basicSuite, PF_InData* in_data) {
    // The render request comes before the index test because a change of any emitter parameter
    // affects the picture, not just the type popup.
    RenderMainAgain(in_data);
    if (index != 7)
        return false;
    // Type 4 on parameter 7 installs the expression and returns true; type 1 returns true without
    // installing. Switching back to such a type does not remove an expression installed earlier.
    if (EmitterTypeWatchesLayers(PopupValue(params, index)))
        InstallOnMain(in_data, basicSuite, mainEffect);
    return true;
}
bool EmitterNodeParamHandler::GetParamUIUpdate(A_long* list) {
    return WriteUIUpdate(list, 7);
}
void EmitterNodeParamHandler::GetControlsMatchName(char* buffer) {
    CopyMatchName(buffer, "KM_Qorvle_cntrls_emitter_1");
}

bool ParticleNodeParamHandler::HandleParamChange(PF_ParamIndex index, PF_ParamDef* params[],
                                                 AEGP_EffectRefH mainEffect, AEGP_EffectRefH,
                                                 const SPBasicSuite* basicSuite, PF_InData* in_data) {
    RenderMainAgain(in_data);
    if (index == 7) {
        // Entry 6 alone needs the expression, but each change of this popup returns true.
        if (PopupValue(params, index) == 6)
            InstallOnMain(in_data, basicSuite, mainEffect);
        return true;
    }
    // Entries 3 and 4 of this second popup install the expression too, yet the method goes on to
    // return false, because parameter 31 is not the one reported by GetParamUIUpdate.
    if (index == 31) {
        const A_long value = PopupValue(params, index);
        if (value == 3 || value == 4)
            InstallOnMain(in_data, basicSuite, mainEffect);
    }
    return false;
}
bool ParticleNodeParamHandler::GetParamUIUpdate(A_long* list) {
    return WriteUIUpdate(list, 7);
}
void ParticleNodeParamHandler::GetControlsMatchName(char* buffer) {
    CopyMatchName(buffer, "KM_Qorvle_cntrls_particle_1");
}

bool FieldsNodeParamHandler::HandleParamChange(PF_ParamIndex index, PF_ParamDef* params[],
                                               AEGP_EffectRefH mainEffect, AEGP_EffectRefH,
                                               const SPBasicSuite* basicSuite, PF_InData* in_data) {
    RenderMainAgain(in_data);
    // The two popups have separate jobs: entry 2 of parameter 8 installs the expression and
    // returns false, while parameter 7 returns true and installs nothing.
    if (index == 8 && PopupValue(params, index) == 2)
        InstallOnMain(in_data, basicSuite, mainEffect);
    return index == 7;
}
bool FieldsNodeParamHandler::GetParamUIUpdate(A_long* list) {
    return WriteUIUpdate(list, 7);
}
void FieldsNodeParamHandler::GetControlsMatchName(char* buffer) {
    // The motion handler gives the same match name, so the name alone does not tell these two
    // kinds apart.
    CopyMatchName(buffer, "KM_Qorvle_cntrls_space_1");
}

// The model kind's own reaction: the control null's button (56) makes the null through a temporary
// model box (its kind registers the box class) and makes the node depend on a layer, and the model
// type (7, read by 18) changes the visibility.
bool ModelNodeParamHandler::HandleParamChange(PF_ParamIndex index, PF_ParamDef*[], AEGP_EffectRefH mainEffect,
                                              AEGP_EffectRefH controlsEffect, const SPBasicSuite* basicSuite,
                                              PF_InData* in_data) {
    RenderMainAgain(in_data);
    if (index == 56) {
        // The box is found by its class name and lives until the end of this block. If no such
        // class can be made, the cast yields null and the call is skipped.
        std::unique_ptr<GRFX_SerializingClass> box(GRFX_CreateClass(nullptr, "ModelNodeUI"));
        if (auto* element = dynamic_cast<GRBaseUIElement*>(box.get());
            element != nullptr && in_data != nullptr)
            element->NonEventCall(in_data);
        // This runs whether or not the box could be made, and so does the true result.
        InstallOnMain(in_data, basicSuite, mainEffect);
        return true;
    }
    // Parameter 18 matters for one model type only, so the answer depends on the current value of
    // popup 7. With 7 at entry 2 a change of 18 returns true; with 7 at entry 1 it returns false.
    if (index == 18) {
        const SPBasicSuite* b =
            basicSuite != nullptr ? basicSuite : (in_data != nullptr ? in_data->pica_basicP : nullptr);
        if (b == nullptr || controlsEffect == nullptr)
            return false;
        AEGP_SuiteHandler suites(b);
        PF_ParamType type = PF_Param_RESERVED;
        PF_ParamDefUnion value;
        std::memset(&value, 0, sizeof value);
        // The value is asked of the controls effect through the host, as this method does not use
        // the params array. A failed read counts as no visibility change.
        if (suites.EffectSuite3()->AEGP_GetEffectParamUnionByIndex(0, controlsEffect, 7, &type, &value) !=
            A_Err(0))
            return false;
        // The type is tested first because the popup member of the union is meaningful for a popup
        // parameter alone.
        return type == PF_Param_POPUP && value.pd.value == 2;
    }
    return index == 7;
}
bool ModelNodeParamHandler::GetParamUIUpdate(A_long* list) {
    return ExternalControlsParamHandler::GetParamUIUpdate(list);
}
void ModelNodeParamHandler::GetControlsMatchName(char* buffer) {
    CopyMatchName(buffer, "KM_Qorvle_cntrls_model_1");
}

// The override kind's own reaction: its groups button (31) runs the groups window through a temporary
// override box (its kind registers the box class); the source type (7) changes the visibility.
bool OverrideNodeParamHandler::HandleParamChange(PF_ParamIndex index, PF_ParamDef*[], AEGP_EffectRefH,
                                                 AEGP_EffectRefH, const SPBasicSuite*, PF_InData* in_data) {
    RenderMainAgain(in_data);
    if (index == 31) {
        // The box exists just for this call and is destroyed on return. Without in_data the window
        // is not run, but the result is still true.
        std::unique_ptr<GRFX_SerializingClass> box(GRFX_CreateClass(nullptr, "OverrideNodeUI"));
        if (auto* element = dynamic_cast<GRBaseUIElement*>(box.get());
            element != nullptr && in_data != nullptr)
            element->NonEventCall(in_data);
        return true;
    }
    return index == 7;
}
bool OverrideNodeParamHandler::GetParamUIUpdate(A_long* list) {
    return WriteUIUpdate(list, 7);
}
void OverrideNodeParamHandler::GetControlsMatchName(char* buffer) {
    CopyMatchName(buffer, "KM_Qorvle_cntrls_override_1");
}

// ---- UI group ----

bool UIGroupNodeParamHandler::HandleParamChange(PF_ParamIndex index, PF_ParamDef* params[], AEGP_EffectRefH,
                                                AEGP_EffectRefH controlsEffect,
                                                const SPBasicSuite* suiteBasic, PF_InData* in_data) {
    // Unlike the node kinds, this one asks for no render, and parameters other than these two are
    // ignored. Each path returns false.
    if (index != kCollapseParam && index != kMembershipParam)
        return false;
    if (suiteBasic == nullptr && in_data != nullptr)
        suiteBasic = in_data->pica_basicP;
    if (suiteBasic == nullptr || controlsEffect == nullptr)
        return false;
    // The message to the controls effect goes with a temporary instance record of its own.
    QuorvaleGlobalData globalData;
    // in_data has to be set before the UID is asked for: if the controls effect addresses itself,
    // the record is answered by the plug-in's own responder, which is called with this in_data.
    globalData.host.in_data = in_data;
    globalData.host.pica_basicP = suiteBasic;
    // The tree house receives the address of the record, so the record must stay in place while
    // the message is sent; both end with this call.
    globalData.graph.treeHouse = std::make_unique<TreeHouse>(&globalData);
    const std::uint64_t uid = GetControlsEffectUID(controlsEffect, &globalData);
    QuorvaleSuiteHandler companion(suiteBasic);
    if (index == kCollapseParam) {
        // A missing parameter counts as an unticked box, that is, as an open group.
        const bool on =
            params != nullptr && params[kCollapseParam] != nullptr && params[kCollapseParam]->u.bd.value != 0;
        // The checkbox means collapsed and the suite expects open, so the value is inverted: a
        // ticked box sends 0, an unticked one sends 1.
        companion->QRV_GroupOpen(uid, on ? 0 : 1);
    } else {
        companion->QRV_GroupMembership(uid);
    }
    return false;
}

// Works in the opposite direction to HandleParamChange: the collapsed flag in the stored node data
// is copied to the checkbox, so the stored data wins when the two differ.
void UIGroupNodeParamHandler::HandleUpdateParamUI(PF_InData* in_data, PF_ParamDef*[]) {
    if (in_data == nullptr || in_data->pica_basicP == nullptr)
        return;
    ControlsEffectNodeDataHandler stored(in_data);
    // The cast gives null when there is no stored box or it is of another class, and the checkbox
    // then keeps its value.
    const auto* box = dynamic_cast<const BasicNodeUI*>(stored.NodeUI());
    if (box == nullptr || stored.Effect().Effect() == nullptr)
        return;
    GR_AE_ParamObj collapse(in_data->pica_basicP, stored.Effect().Effect(), kCollapseParam);
    // The stream has to be acquired before its value can be read; if either step fails, nothing is
    // written.
    if (collapse.Aquire() != A_Err(0) || collapse.GetValue() != A_Err(0))
        return;
    // Written only when it differs: a refresh adds no change of its own to the undo history.
    const double wanted = box->collapsed != 0 ? 1.0 : 0.0;
    // The host gives a checkbox as a one-dimensional stream of 0 or 1, both exact as doubles, so a
    // plain comparison needs no tolerance.
    if (collapse.Value().one_d != wanted) {
        collapse.Value().one_d = wanted;
        collapse.SetValue();
    }
}

void UIGroupNodeParamHandler::GetControlsMatchName(char* buffer) {
    CopyMatchName(buffer, "KM_Qorvle_cntrls_uigroups_1");
}
