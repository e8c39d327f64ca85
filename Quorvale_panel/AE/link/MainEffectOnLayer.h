#pragma once

#include "Quorvale_panel/AE/link/QuorvaleIdentityTable.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"

class AEGP_SuiteHandler;

// Index of the main effect among the layer's effects, found by the table's main-effect key, or -1
// (none, no effects, no layer, or a host error).
A_long FindQuorvale_effectEffectOnLayer(AEGP_SuiteHandler& suites, const IdentityVariables& ids,
                                        AEGP_LayerH layer);
