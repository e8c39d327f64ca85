// The controls effect with the preset tests' own table (tests/presets/preset_test_build.h).
#include <iterator>

#include "controls/entry/ControlsEntry.h"
#include "tests/presets/preset_test_build.h"

namespace {

using namespace controls_rows;

// Supplies the preset tests with a small effect of their own: the table lists its parameters, and
// the entry point passes it with each host command to the shared controls code. Row order matters,
// as the numbers in front run on from 7 to 21, group markers included, so moving a row shifts
// those after it.
constexpr ControlsParamRow kRows[] = {
    /*  7 */ FloatSlider(100, "Amount", -1000, 1000, -100, 100, 10, 2, S),
    /*  8 */ Color(101, "Tint", 255, 128, 0, 255, S),
    /*  9 */ Point(102, "Origin", 50, 50, S),
    /* 10 */ Popup(103, "Mode:", 5, 1, "A|B|C|D|E", S),
    /* 11 */ Arb(104, "Curve", ControlsArbKind::lineGraph, U),
    /* 12 */ Arb(105, "Gradient", ControlsArbKind::colorGraph, U),
    /* 13 */ Arb(106, "Name", ControlsArbKind::text, 0),
    /* 14 */ Layer(107, "Layer"),
    /* 15 */ GroupStart(108, "More", 0),
    /* 16 */ Checkbox(109, "Flag", false, T),
    /* 17 */ Angle(110, "Turn", S),
    /* 18 */ GroupEnd(111),
    /* 19 */ FloatSlider(112, "Fixed", 0, 100, 0, 100, 5, 1, S | T),
    /* 20 */ Arb(113, "File Name", ControlsArbKind::text, T),
    /* 21 */ Checkbox(114, "Load Sequence", false, T),
};
// Stops the build when a row is added or removed without updating the count in the shared test
// header.
static_assert(ControlsParamCountOf(std::size(kRows)) == kPresetTestParamCount);

const ControlsBuild kBuild{"preset test", kPresetTestMatch, kRows, kPresetTestParamCount};

} // namespace

// Keeps no state here; the result of ControlsEntry goes back to the host unchanged.
QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                      PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    return ControlsEntry(kBuild, cmd, in_data, out_data, params, output, extra);
}
