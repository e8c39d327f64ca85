#pragma once

#include <cstddef>
#include <span>

#include "controls/rows/ControlsParamRow.h"
#include "host/include/AE_Effect.h"

// Parameters that open every controls build: 1 "uid", 2 "undo data", 3 "undo ui", the topic areas
// 4 and 5, and 6 "Dummy".
inline constexpr std::size_t kControlsHeaderParamCount = 6;
static_assert(kControlsFirstRowIndex == 1 + kControlsHeaderParamCount);

// The host's parameter count of a build whose own table has `rows` rows: the input layer, the
// header and the rows.
constexpr A_long ControlsParamCountOf(std::size_t rows) {
    return static_cast<A_long>(1 + kControlsHeaderParamCount + rows);
}

// What one controls build hands the shared entry. The builds differ in nothing else: `params` holds
// the build's own parameters (indices 7 and up, after the header), and `paramCount` the host's
// parameter count, which also bounds every per-index walk (indices 1 to paramCount - 1).
struct ControlsBuild {
    const char* kind;
    const char* matchName;
    std::span<const ControlsParamRow> params;
    A_long paramCount;
};
