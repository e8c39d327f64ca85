// Parameter table of the material stand-in: indices 7 to 33, after the shared header. The material
// node registers exactly these indices; the topics (8 to 31) group the settings of one map each.
#include "host/standins/material/MaterialControlsParams.h"

#include <iterator>

namespace {

using namespace controls_rows;

// Index, then the row; indices and ids are part of stored projects and are never renumbered. Amounts
// are percentages (the renderer divides them by 100); the transparency mix, the share of the
// particle's own opacity, is clamped by the renderer and so takes values beyond 0 to 100. A new
// material is a plain white, fully diffuse surface without maps. Type 1 is drawn with the deferred
// passes, 2 on its own after them. The texture time of the maps takes the particle texture's sampling
// modes. Material number 0 claims no mesh slot.
// clang-format off
constexpr ControlsParamRow kRows[] = {
    /*   7 */ Popup(100, "Material Type:", 2, 1, "Opaque|Transparent", S | T),
    /*   8 */ GroupStart(101, "Diffuse", 0),
    /*   9 */ FloatSlider(102, "Diffuse (Percent)", 0, 1000, 0, 200, 100, 1, S),
    /*  10 */ FloatSlider(103, "Ambient (Percent)", 0, 1000, 0, 200, 0, 1, S),
    /*  11 */ Color(104, "Diffuse Color", 255, 255, 255, 255, S),
    /*  12 */ FloatSlider(105, "Mix With Particle Color (Percent)", 0, 100, 0, 100, 0, 1, S),
    /*  13 */ Layer(106, "Diffuse Map"),
    /*  14 */ FloatSlider(107, "Diffuse Map Opacity (Percent)", 0, 100, 0, 100, 100, 1, S),
    /*  15 */ GroupEnd(108),
    /*  16 */ GroupStart(109, "Gloss", U),
    /*  17 */ FloatSlider(110, "Gloss (Percent)", 0, 100, 0, 100, 0, 1, S),
    /*  18 */ Layer(111, "Gloss Map"),
    /*  19 */ GroupEnd(112),
    /*  20 */ GroupStart(113, "Reflection", U),
    /*  21 */ FloatSlider(114, "Reflection (Percent)", 0, 100, 0, 100, 0, 1, S),
    /*  22 */ Layer(115, "Reflection Map"),
    /*  23 */ GroupEnd(116),
    /*  24 */ GroupStart(117, "Bump", U),
    /*  25 */ FloatSlider(118, "Bump (Percent)", 0, 1000, 0, 200, 100, 1, S),
    /*  26 */ Layer(119, "Bump Map"),
    /*  27 */ GroupEnd(120),
    /*  28 */ GroupStart(121, "Transparency", U),
    /*  29 */ FloatSlider(122, "Opacity (Percent)", 0, 100, 0, 100, 100, 1, S),
    /*  30 */ FloatSlider(123, "Transparency Mix", -50, 150, 0, 100, 0, 1, S),
    /*  31 */ GroupEnd(124),
    /*  32 */ Popup(125, "Map Time Sample:", 8, 1,
                    "Current Time|Play Once|Loop|Stretch|Random Still Frame|Random Once|Random Loop|Freeze Frame", S | T),
    /*  33 */ FloatSlider(126, "Material Number", 0, 1000, 0, 100, 0, 0, S | T),
};
// clang-format on

constexpr A_long kParamCount = 34;
static_assert(ControlsParamCountOf(std::size(kRows)) == kParamCount);

} // namespace

const ControlsBuild kMaterialControlsBuild{"material", "KM_Qorvle_cntrls_material_1", kRows, kParamCount};
