// Parameter table of the lights (shading) stand-in: indices 7 to 14, after the shared header. The
// shading node registers exactly these indices; the bundle lighting reads them.
#include "host/standins/lights/LightsControlsParams.h"

#include <iterator>

namespace {

using namespace controls_rows;

// Index, then the row; indices and ids are part of stored projects and are never renumbered. The
// defaults are the factors a bundle gets without a shading node.
// clang-format off
constexpr ControlsParamRow kRows[] = {
    /*   7 */ Checkbox(100, "Lights On", true, T),
    /*   8 */ Arb(101, "Starting With", ControlsArbKind::text, T | U),
    /*   9 */ FloatSlider(102, "Ambient (Percent)", 0, 1000, 0, 100, 0, 1, S),
    /*  10 */ FloatSlider(103, "Diffuse (Percent)", 0, 1000, 0, 200, 100, 1, S),
    /*  11 */ FloatSlider(104, "Specular (Percent)", 0, 1000, 0, 200, 15, 1, S),
    /*  12 */ FloatSlider(105, "Specular Shininess", 0, 10000, 0, 1000, 100, 1, S),
    /*  13 */ Layer(106, "Reflection Layer"),
    // Read clamped to 0 … 100 %; the wider range keeps values set beyond it.
    /*  14 */ FloatSlider(107, "Reflection Opacity (Percent)", -1000, 1000, 0, 100, 100, 1, S),
};
// clang-format on

constexpr A_long kParamCount = 15;
static_assert(ControlsParamCountOf(std::size(kRows)) == kParamCount);

} // namespace

const ControlsBuild kLightsControlsBuild{"lights", "KM_Qorvle_cntrls_lights_1", kRows, kParamCount};
