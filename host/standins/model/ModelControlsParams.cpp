// Parameter table of the model stand-in: indices 7 to 57, after the shared header. The model node
// registers every index but 25 and 38; the model preparation and the renderers read them through its
// record. A new model is the default box: a primitive, 5 segments a side, size 1.
#include "host/standins/model/ModelControlsParams.h"

#include <iterator>

namespace {

using namespace controls_rows;

// Index, then the row; indices and ids are part of stored projects and are never renumbered. The
// three source sections (9, 17, 29) are groups that the model type shows one at a time; 16, 28, 38
// and 57 close the groups.
// clang-format off
constexpr ControlsParamRow kRows[] = {
    /*   7 */ Popup(100, "Model Type:", 3, 2, "OBJ File|Primitive|Layer Extrusion", S | T),
    // Edited by the association editor, which the stand-in lacks; the plain handler keeps the block.
    /*   8 */ ListArb(101, "Material Association", T),
    /*   9 */ GroupStart(102, "OBJ File", 0),
    /*  10 */ Arb(103, "File Name", ControlsArbKind::text, T),
    /*  11 */ Checkbox(104, "Sequence", false, S | T),
    /*  12 */ Checkbox(105, "Sequence Loop", false, S | T),
    /*  13 */ FloatSlider(106, "Sequence Offset", -100000, 100000, -100, 100, 0, 0, S | T),
    /*  14 */ Popup(107, "UV Mapping:", 2, 1, "Model|Spherical", S),
    /*  15 */ Checkbox(108, "Invert Normals", false, S),
    /*  16 */ GroupEnd(109),
    /*  17 */ GroupStart(110, "Primitive", 0),
    /*  18 */ Popup(111, "Primitive:", 5, 1, "Box|Sphere|Plane|Torus|Cylinder", S | T),
    /*  19 */ FloatSlider(112, "Size X", 0, 100000, 0, 10, 1, 2, S),
    /*  20 */ FloatSlider(113, "Size Y", 0, 100000, 0, 10, 1, 2, S),
    /*  21 */ FloatSlider(114, "Size Z", 0, 100000, 0, 10, 1, 2, S),
    // Counts stop at 65534, the most the generators take.
    /*  22 */ FloatSlider(115, "Segments X", 1, 65534, 1, 100, 5, 0, S),
    /*  23 */ FloatSlider(116, "Segments Y", 1, 65534, 1, 100, 5, 0, S),
    /*  24 */ FloatSlider(117, "Segments Z", 1, 65534, 1, 100, 5, 0, S),
    /*  25 */ FloatSlider(118, "Icosphere Subdivisions", 0, 8, 0, 8, 2, 0, S | T),
    /*  26 */ FloatSlider(119, "Bevel Segments", 0, 64, 0, 16, 2, 0, S),
    /*  27 */ FloatSlider(120, "Bevel Size", 0, 100000, 0, 1, 0, 3, S),
    /*  28 */ GroupEnd(121),
    /*  29 */ GroupStart(122, "Layer Extrusion", 0),
    /*  30 */ Layer(123, "Layer"),
    /*  31 */ FloatSlider(124, "Subdivision", 1, 1000, 1, 50, 4, 0, S),
    /*  32 */ FloatSlider(125, "Path Offset", -10000, 10000, -100, 100, 0, 1, S),
    /*  33 */ FloatSlider(126, "Depth", 0, 100000, 0, 1000, 50, 1, S),
    /*  34 */ Arb(127, "Bevel Profile", ControlsArbKind::lineGraph, T | U),
    /*  35 */ FloatSlider(128, "Bevel Segments", 2, 64, 2, 16, 4, 0, S),
    /*  36 */ FloatSlider(129, "Bevel Depth", 0, 10000, 0, 100, 0, 1, S),
    /*  37 */ FloatSlider(130, "Bevel Distance", 0, 10000, 0, 100, 0, 1, S),
    /*  38 */ GroupEnd(131),
    /*  39 */ GroupStart(132, "Placement", 0),
    /*  40 */ Layer(133, "Inherit Motion From"),
    /*  41 */ Point(134, "Origin XY", 0, 0, S),
    /*  42 */ FloatSlider(135, "Origin Z", -50000, 50000, -1000, 1000, 0, 0, S),
    /*  43 */ Angle(136, "Angle X", S),
    /*  44 */ Angle(137, "Angle Y", S),
    /*  45 */ Angle(138, "Angle Z", S),
    /*  46 */ FloatSlider(139, "Size (Percent)", 0, 100000, 0, 400, 100, 1, S),
    /*  47 */ Checkbox(140, "Snap To Center", false, S | T),
    /*  48 */ Checkbox(141, "Flip X", false, S),
    /*  49 */ Checkbox(142, "Flip Y", false, S),
    /*  50 */ Checkbox(143, "Flip Z", false, S),
    /*  51 */ Checkbox(144, "Double Sided", false, S | T),
    /*  52 */ Checkbox(145, "Cast Shadow", true, S),
    /*  53 */ Checkbox(146, "Accept Shadow", true, S),
    /*  54 */ Checkbox(147, "Smooth Normals", false, S | T),
    /*  55 */ FloatSlider(148, "Smooth Threshold (Degrees)", 0, 180, 0, 180, 30, 1, S | T),
    /*  56 */ Button(149, "Control Null", "Create", S),
    /*  57 */ GroupEnd(150),
};
// clang-format on

constexpr A_long kParamCount = 58;
static_assert(ControlsParamCountOf(std::size(kRows)) == kParamCount);

} // namespace

const ControlsBuild kModelControlsBuild{"model", "KM_Qorvle_cntrls_model_1", kRows, kParamCount};
