#include "Quorvale_effect/params/QuorvaleEffectParams.h"

#include <array>
#include <cstring>

namespace {

using quorvale_params::kRows;

std::array<PF_ParamDef, kRows.size()> MakeDefs() {
    std::array<PF_ParamDef, kRows.size()> defs;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        defs[i] = QuorvaleMakeParamDef(kRows[i]);
    }
    return defs;
}

} // namespace

PF_ParamDef QuorvaleMakeParamDef(const QuorvaleParamRow& row) {
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    def.param_type = row.type;
    def.uu.id = row.id;
    std::strncpy(def.name, row.name, PF_MAX_EFFECT_PARAM_NAME_LEN);
    def.flags = row.flags;
    def.ui_flags = row.ui;
    def.ui_width = row.uiWidth;
    def.ui_height = row.uiHeight;
    switch (row.type) {
    case PF_Param_ARBITRARY_DATA:
        def.u.arb_d.id = static_cast<A_short>(row.id);
        break;
    case PF_Param_CHECKBOX:
        def.u.bd.value = row.dflt != 0 ? 1 : 0;
        def.u.bd.dephault = row.dflt != 0 ? 1 : 0;
        def.u.bd.u.nameptr = "";
        break;
    case PF_Param_FLOAT_SLIDER:
        def.u.fs_d.value = row.dflt;
        def.u.fs_d.dephault = row.dflt;
        def.u.fs_d.valid_min = row.validMin;
        def.u.fs_d.valid_max = row.validMax;
        def.u.fs_d.slider_min = row.sliderMin;
        def.u.fs_d.slider_max = row.sliderMax;
        def.u.fs_d.precision = row.precision;
        def.u.fs_d.display_flags = row.displayFlags;
        def.u.fs_d.curve_tolerance = 0.05f;
        break;
    case PF_Param_POPUP:
        def.u.pd.value = static_cast<A_long>(row.dflt);
        def.u.pd.dephault = static_cast<A_short>(row.dflt);
        def.u.pd.num_choices = row.choices;
        def.u.pd.u.namesptr = row.text;
        break;
    case PF_Param_LAYER:
        def.u.ld.dephault = PF_LayerDefault_NONE;
        break;
    case PF_Param_COLOR:
        def.u.cd.value = PF_Pixel{255, 0, 0, 0};
        def.u.cd.dephault = PF_Pixel{255, 0, 0, 0};
        break;
    case PF_Param_BUTTON:
        def.u.button_d.u.namesptr = row.text;
        break;
    default:
        break;
    }
    return def;
}

std::span<const QuorvaleParamRow> QuorvaleEffectParamRows() {
    return kRows;
}

std::span<const PF_ParamDef> QuorvaleEffectParams() {
    static const std::array<PF_ParamDef, kRows.size()> defs = MakeDefs();
    return defs;
}
