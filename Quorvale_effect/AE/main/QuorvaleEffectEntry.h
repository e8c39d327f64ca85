#pragma once

#include <span>

#include "Quorvale_effect/AE/main/QuorvaleEffectParamsSetup.h"
#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "host/include/AE_Effect.h"

using QuorvaleArbitraryHandler = PF_Err (*)(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                            PF_LayerDef* output, void* extra);

// What the main effect's entry folder hands the shared dispatch: its parameter table and the
// arbitrary-data hooks (both null while the table has no arbitrary-data parameter).
struct QuorvaleEffectDescription {
    std::span<const PF_ParamDef> params;
    QuorvaleDefaultArbMaker makeDefaultArb = nullptr;
    QuorvaleArbitraryHandler handleArbitrary = nullptr;
};

// The main effect's command dispatch; every command ends inside one catch-all.
PF_Err QuorvaleEffectEntry(const QuorvaleEffectDescription& effect, PF_Cmd cmd, PF_InData* in_data,
                           PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                           void* extra) noexcept;

// "Simulation:" popup values.
inline constexpr A_long kQuorvaleSimulationOff = 1;
inline constexpr A_long kQuorvaleSimulationOn = 2;
// The host command that follows a cache in/out request.
inline constexpr A_long kQuorvaleCacheCommand = 2285;
