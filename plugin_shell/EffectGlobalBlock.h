#pragma once

// Access to, setup of and taking apart of an effect's global block, shared by the main effect and the
// controls builds. Every block has the shared head (QuorvaleGlobalsHead) and a sequence-data handler
// `seqHandler`; what an effect adds is made and taken apart by its own callbacks.

#include <new>

#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/ui_drawing/GR_GfxGlobal.h"
#include "host/include/AE_Effect.h"
#include "plugin_shell/IdentityVariables.h"

// The calling effect's global block as `Globals`, or null without one. The block is locked only to
// read its address: the host keeps a global-data handle in place while the plug-in is loaded.
template <class Globals> Globals* GlobalBlockOf(PF_InData* in_data) {
    if (in_data == nullptr || in_data->global_data == nullptr || in_data->utils == nullptr) {
        return nullptr;
    }
    void* block = in_data->utils->host_lock_handle(in_data->global_data);
    in_data->utils->host_unlock_handle(in_data->global_data);
    return static_cast<Globals*>(block);
}

// Takes a block apart: drawing set-up (when made), the handler, then `releaseOwn(globals)` for the
// effect's own members, the block itself and its handle.
template <class Globals, class ReleaseOwn>
void DestroyEffectGlobals(PF_InData* in_data, PF_HandleSuite1* handles, PF_Handle handle, Globals* globals,
                          bool drawingSetUp, ReleaseOwn releaseOwn) {
    if (drawingSetUp) {
        GR_GfxGlobalSetdown(in_data, globals->uiSetup);
    }
    delete globals->seqHandler;
    globals->seqHandler = nullptr;
    releaseOwn(*globals);
    globals->~Globals();
    handles->host_unlock_handle(handle);
    handles->host_dispose_handle(handle);
}

// Makes the block in a new host handle: the handler of type `Handler`, the key table (kinds that are
// not installed keep key 0), the registration with the host under `registrationName`, then
// `fillOwn(globals)` for the effect's own members, then the drawing set-up. A failed registration is
// returned and an exception rethrown, each after the block is taken apart (DestroyEffectGlobals with
// `releaseOwn`); on success the unlocked handle is in out_data->global_data.
template <class Globals, class Handler, class FillOwn, class ReleaseOwn>
PF_Err SetupEffectGlobalBlock(PF_InData* in_data, PF_OutData* out_data, const char* registrationName,
                              FillOwn fillOwn, ReleaseOwn releaseOwn) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    PF_HandleSuite1* handles = suites.HandleSuite1();
    PF_Handle handle = handles->host_new_handle(sizeof(Globals));
    if (handle == nullptr) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    void* block = handles->host_lock_handle(handle);
    if (block == nullptr) {
        // Every later command needs the block: report the failure instead of a plug-in without it.
        handles->host_dispose_handle(handle);
        return PF_Err_OUT_OF_MEMORY;
    }
    auto* globals = new (block) Globals();

    bool drawingSetUp = false;
    try {
        globals->uiSetup.Clear();
        globals->seqHandler = new Handler();
        // A failed walk leaves the found flag clear.
        GetKey(suites, globals->identity);

        const A_Err err =
            suites.UtilitySuite6()->AEGP_RegisterWithAEGP(nullptr, registrationName, &globals->pluginID);
        if (err != A_Err(0)) {
            DestroyEffectGlobals(in_data, handles, handle, globals, false, releaseOwn);
            return err;
        }
        out_data->global_data = handle;

        fillOwn(*globals);
        GR_GfxGlobalSetup(in_data, globals->uiSetup);
        drawingSetUp = true;
    } catch (...) {
        out_data->global_data = nullptr;
        DestroyEffectGlobals(in_data, handles, handle, globals, drawingSetUp, releaseOwn);
        throw;
    }
    handles->host_unlock_handle(handle);
    return PF_Err_NONE;
}
