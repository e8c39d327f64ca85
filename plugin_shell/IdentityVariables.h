#pragma once

#include <cstdint>

#include "Quorvale_panel/AE/link/QuorvaleIdentityTable.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"

// The table and its kinds live with the graph layer, which reads them from the instance data.
extern const char* const kQuorvaleControlsMatchNames[kIdentityControlsKinds];

// Fills the table from the host's installed effects; returns the first host error (the walk stops
// there and the found flag stays clear). A missing effect suite throws 516.
A_Err GetKey(AEGP_SuiteHandler& suites, IdentityVariables& ids);
A_Err GetKey(const SPBasicSuite* basic, IdentityVariables& ids);
