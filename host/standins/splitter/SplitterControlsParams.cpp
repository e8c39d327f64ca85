// Parameter table of the splitter (clone) stand-in: indices 7 and 8, after the shared header. The
// clone node registers exactly these indices; the frame driver and the bundle seed read them.
#include "host/standins/splitter/SplitterControlsParams.h"

#include <iterator>

namespace {

using namespace controls_rows;

// Index, then the row; indices and ids are part of stored projects and are never renumbered.
// clang-format off
constexpr ControlsParamRow kRows[] = {
    /*   7 */ FloatSlider(100, "Time Shift (Seconds)", -10000, 10000, -10, 10, 0, 2, S),
    /*   8 */ FloatSlider(101, "Seed Shift", -1000000, 1000000, 0, 1000, 0, 0, S),
};
// clang-format on

constexpr A_long kParamCount = 9;
static_assert(ControlsParamCountOf(std::size(kRows)) == kParamCount);

} // namespace

const ControlsBuild kSplitterControlsBuild{"splitter", "KM_Qorvle_cntrls_splitter_1", kRows, kParamCount};
