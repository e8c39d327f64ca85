#pragma once

#include <span>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"

// The main effect's parameter rows after the input layer, in host order (row n is parameter n + 1).
std::span<const QuorvaleParamRow> QuorvaleEffectParamRows();

// The same rows as complete definitions; arbitrary-data rows get their default at parameter setup.
std::span<const PF_ParamDef> QuorvaleEffectParams();

// A cleared definition filled from one row.
PF_ParamDef QuorvaleMakeParamDef(const QuorvaleParamRow& row);
