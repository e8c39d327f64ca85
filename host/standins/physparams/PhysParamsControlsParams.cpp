// Parameter table of the physics-parameters stand-in: indices 7 to 17, after the shared header. The
// physics-parameters node registers every one of them into its record; the particle spawn steps and
// the frame driver read them. Percentages are divided by 100 where they are read; the physics type 1
// is a dynamic body, any other a static one; the simulated object is the popup value minus 1.
#include "host/standins/physparams/PhysParamsControlsParams.h"

#include <iterator>

namespace {

using namespace controls_rows;

// Index, then the row; indices and ids are part of stored projects and are never renumbered.
// clang-format off
constexpr ControlsParamRow kRows[] = {
    /*   7 */ Popup(100, "Physics Type:", 2, 1, "Dynamic|Static", S | T),
    /*   8 */ Popup(101, "Simulated Object:", 3, 1, "Sphere|Box|Mesh", S | T),
    /*   9 */ Popup(102, "Group:", 8, 1, "1|2|3|4|5|6|7|8", S | T),
    /*  10 */ FloatSlider(103, "Friction (Percent)", 0, 100, 0, 100, 50, 1, S),
    /*  11 */ FloatSlider(104, "Bounce (Percent)", 0, 100, 0, 100, 20, 1, S),
    /*  12 */ FloatSlider(105, "Mass Factor (Percent)", 0, 10000, 0, 400, 100, 1, S),
    /*  13 */ FloatSlider(106, "Damping (Percent)", 0, 100, 0, 100, 0, 1, S),
    /*  14 */ FloatSlider(107, "Damping Of Forces (Percent)", 0, 100, 0, 100, 0, 1, S),
    /*  15 */ FloatSlider(108, "Randomize (Percent)", 0, 100, 0, 100, 0, 1, S),
    /*  16 */ Checkbox(109, "Sleep Until Hit", false, S | T),
    /*  17 */ Popup(110, "Axis:", 7, 1, "XYZ|X|Y|Z|XY|XZ|YZ", S | T),
};
// clang-format on

constexpr A_long kParamCount = 18;
static_assert(ControlsParamCountOf(std::size(kRows)) == kParamCount);

} // namespace

const ControlsBuild kPhysParamsControlsBuild{"physparams", "KM_Qorvle_cntrls_phys_params_1", kRows,
                                             kParamCount};
