// Parameter table of the override ("Source") stand-in: indices 7 to 31, after the shared header. The
// override node registers every one of them; the source type (7) picks the group of the catalogue
// whose value parameters show, 8 keeps the groups' switches (edited through the groups window, 31),
// 29 the layer set.
#include "host/standins/override/OverrideControlsParams.h"

#include <iterator>

namespace {

using namespace controls_rows;

// Index, then the row; indices and ids are part of stored projects and are never renumbered. The OBJ
// values copy the emitter's rows they feed.
// clang-format off
constexpr ControlsParamRow kRows[] = {
    /*   7 */ Popup(100, "Source Type:", 6, 1, "Layer|Layer Name Filter|OBJ Import|Color Graph|Over Life Graph|Layer Set",
                    S | T),
    // Edited by the groups window; the plain handler keeps the block.
    /*   8 */ ListArb(101, "Affected Properties", T),
    /*   9 */ GroupStart(102, "Source Values", 0),
    /*  10 */ Arb(103, "File Name", ControlsArbKind::text, T),
    /*  11 */ Popup(104, "Emit Type:", 5, 1, "Face Outline|Vertices|Volume|Face|Surface", S | T),
    /*  12 */ Point(105, "Origin XY", 0, 0, S),
    /*  13 */ FloatSlider(106, "Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    /*  14 */ Angle(107, "Angle X", S),
    /*  15 */ Angle(108, "Angle Y", S),
    /*  16 */ Angle(109, "Angle Z", S),
    /*  17 */ FloatSlider(110, "Size", 0, 100000, 0, 1000, 100, 0, S),
    /*  18 */ Popup(111, "Subdivide By:", 2, 1, "Samples|Distance", S | T),
    /*  19 */ FloatSlider(112, "Edges Subdivide", 0, 10000, 0, 1000, 10, 0, S | T),
    /*  20 */ Checkbox(113, "Center", false, T),
    /*  21 */ Checkbox(114, "Normalize Scale", false, T),
    /*  22 */ Checkbox(115, "Load Sequence", false, T),
    /*  23 */ Arb(116, "Over Life Amount", ControlsArbKind::lineGraph, T | U),
    /*  24 */ Arb(117, "Color Graph", ControlsArbKind::colorGraph, T | U),
    // Registered by the node, never shown.
    /*  25 */ HiddenArb(118, "Reserved A", T),
    /*  26 */ HiddenArb(119, "Reserved B", T),
    /*  27 */ Layer(120, "Source Layer"),
    /*  28 */ Arb(121, "Starting With", ControlsArbKind::text, T),
    // The layer set: a list of layer IDs, taken from the composition's selection.
    /*  29 */ ListArb(122, "Layer Set", T),
    /*  30 */ GroupEnd(123),
    /*  31 */ Button(124, "Groups", "Edit Groups", S),
};
// clang-format on

constexpr A_long kParamCount = 32;
static_assert(ControlsParamCountOf(std::size(kRows)) == kParamCount);

} // namespace

const ControlsBuild kOverrideControlsBuild{"override", "KM_Qorvle_cntrls_override_1", kRows, kParamCount};
