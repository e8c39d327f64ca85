#pragma once

#include <cstdint>

#include "framework/host_sdk/AEGP_SuiteHandler.h"

// The memory probe of heavy commands: returns when the host can give a block of `bytes` (a quiet
// memory handle that is freed at once), else throws GR_EXCEPTION 1. Zero bytes does nothing.
// A refused host allocation is the failure; no fault handler is involved.
void AeRamCheckThrower(uint32_t bytes, AEGP_SuiteHandler& suites, int32_t pluginID);
// The same with a suite handler of its own; any failure inside, a missing suite included, is
// GR_EXCEPTION 1.
void AeRamCheckThrower(uint32_t bytes, const SPBasicSuite* basic, int32_t pluginID);

inline constexpr uint32_t kAeRamCheckEventBytes = 1048576;    // before a custom-UI event
inline constexpr uint32_t kAeRamCheckRenderBytes = 104857600; // before smart pre-render and render
