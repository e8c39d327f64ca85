// A controls build for the association tests: the model type and the association at the model
// controls' indices.
#include <iterator>

#include "controls/entry/ControlsEntry.h"

namespace {

using namespace controls_rows;

constexpr ControlsParamRow kRows[] = {
    /* 7 */ Popup(100, "Model Type:", 3, 1, "OBJ File|Primitive|Layer", S | T),
    /* 8 */ Arb(101, "Material Association", ControlsArbKind::plain, T),
};
constexpr A_long kParamCount = 9;
static_assert(ControlsParamCountOf(std::size(kRows)) == kParamCount);

const ControlsBuild kBuild{"association test", "QRV Association Test Build", kRows, kParamCount};

} // namespace

QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                      PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    return ControlsEntry(kBuild, cmd, in_data, out_data, params, output, extra);
}
