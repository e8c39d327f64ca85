// Parameter table of the UI group stand-in: indices 7 and 8, after the shared header. The UI group
// node registers exactly these indices; its parameter handler answers their changes.
#include "host/standins/uigroup/UIGroupControlsParams.h"

#include <iterator>

namespace {

using namespace controls_rows;

// Index, then the row; indices and ids are part of stored projects and are never renumbered.
// clang-format off
constexpr ControlsParamRow kRows[] = {
    /*   7 */ Checkbox(100, "Collapsed", true, T | S),
    /*   8 */ Button(101, "Membership", "Add / Remove Selected", T | S),
};
// clang-format on

constexpr A_long kParamCount = 9;
static_assert(ControlsParamCountOf(std::size(kRows)) == kParamCount);

} // namespace

const ControlsBuild kUIGroupControlsBuild{"uigroup", "KM_Qorvle_cntrls_uigroups_1", kRows, kParamCount};
