/*
 * Turns host answers into stop or go-on codes for a simulation run and passes status text to the
 * host. Everything is reached through the input record in the render data's key info. No state is
 * kept between calls, so each check asks the host afresh.
 */
#include "simulation/stepping/host_checks.h"

#include <cstdio>

#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "host/include/AE_EffectSuites.h"
#include "host/include/SPBasic.h"
#include "simulation/SimInfo.h"

int Abort_Check(const SimRenderData& render) {
    const KeyInfo& key = render.key_info;
    PF_InData* in = key.in_data;
    if (!in || !in->inter.abort)
        return 0;
    // Any result other than PF_Err_NONE counts as a cancel; the key's own effect_ref wins over the
    // record's.
    return in->inter.abort(key.effect_ref ? key.effect_ref : in->effect_ref) != PF_Err_NONE ? 2 : 0;
}

int Abort_Check(SimInfo& info) {
    return Abort_Check(info.render_data);
}

int Memory_Check(const SimRenderData& render) {
    const PF_InData* in = render.key_info.in_data;
    if (!in)
        return 0;
    const SPBasicSuite* basic = in->pica_basicP;
    if (!basic || !basic->AcquireSuite || !basic->ReleaseSuite)
        return 2;
    const void* suite = nullptr;
    if (basic->AcquireSuite(kPFHandleSuite, kPFHandleSuiteVersion2, &suite) != kSPNoError || !suite)
        return 2;
    const auto* handles = static_cast<const PF_HandleSuite2*>(suite);
    // Starts as stop, so only a handle really obtained and disposed of turns it to 0.
    int result = 2;
    if (handles->host_new_handle && handles->host_dispose_handle) {
        if (PF_Handle probe = handles->host_new_handle(kMemoryCheckBytes)) {
            handles->host_dispose_handle(probe);
            result = 0;
        }
    }
    // Balances the successful acquire above, whatever the probe's outcome.
    basic->ReleaseSuite(kPFHandleSuite, kPFHandleSuiteVersion2);
    return result;
}

void Print_Status_Text(const SimRenderData& render, const char* format, int n) {
    const PF_InData* in = render.key_info.in_data;
    if (!in || !format)
        return;
    char text[1024];
    // n is the only argument, so the format may consume at most one int; longer text is cut to
    // 1023 characters.
    std::snprintf(text, sizeof text, format, n);
    try {
        QuorvaleSuiteHandler companion(in->pica_basicP);
        if (companion->QRV_StatusText)
            companion->QRV_StatusText(text);
    } catch (...) {
        // The status line is best effort.
    }
}
