#pragma once

// The two host checks of a simulation run: the host's abort callback and a small memory handle
// that proves the host can still give memory. Both answer 2 to stop and 0 to go on.

#include <cstddef>

struct SimInfo;
struct SimRenderData;

// 2 when the host's abort callback reports a cancel, else 0 (also without a host input record).
int Abort_Check(const SimRenderData& render);
int Abort_Check(SimInfo& info);

// Formats `format` with n and hands the text to the companion suite's status line. Best effort: a
// missing host input record, suite or status call shows nothing and reports nothing.
void Print_Status_Text(const SimRenderData& render, const char* format, int n);

// A run polls the abort callback each time its particles grow by kAbortPollInterval, and checks
// memory each time they grow by kMemoryCheckInterval.
inline constexpr std::size_t kAbortPollInterval = 100000;
inline constexpr std::size_t kMemoryCheckInterval = 500000;

// Size of the handle Memory_Check asks for.
inline constexpr unsigned kMemoryCheckBytes = 10000;

// Asks the host's handle suite for a handle of kMemoryCheckBytes and disposes of it at once: 2 when
// the host gives none (or the suite is missing), else 0. Without a host input record there is
// nothing to ask and the answer is 0.
int Memory_Check(const SimRenderData& render);
