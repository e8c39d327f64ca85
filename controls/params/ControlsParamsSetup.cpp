#include "controls/params/ControlsParamsSetup.h"

#include <cstring>

#include "controls/params/ControlsHeaderParams.h"
#include "plugin_shell/EffectParamsSetup.h"

namespace {

constexpr PF_FpShort kCurveTolerance = 0.05f;

void CopyName(PF_InData* in_data, const char* name, PF_ParamDef* def) {
    if (name == nullptr)
        return;
    const std::size_t length = std::strlen(name);
    if (length < sizeof def->name && in_data->utils != nullptr && in_data->utils->ansi.strcpy != nullptr) {
        in_data->utils->ansi.strcpy(def->name, name);
        return;
    }
    // Without the host's copy, or for a name the record cannot hold: cut to fit.
    const std::size_t kept = length < sizeof def->name ? length : sizeof def->name - 1;
    std::memcpy(def->name, name, kept);
    def->name[kept] = '\0';
}

} // namespace

GRFX_AE_Arb_Handler* ControlsArbHandlers::For(ControlsArbKind kind) const {
    switch (kind) {
    case ControlsArbKind::lineGraph:
        return lineGraph;
    case ControlsArbKind::colorGraph:
        return colorGraph;
    case ControlsArbKind::text:
        return text;
    case ControlsArbKind::mapTo:
        return mapTo;
    case ControlsArbKind::plain:
        break;
    }
    return nullptr;
}

void DescribeControlsParam(PF_InData* in_data, const ControlsParamRow& row,
                           const ControlsArbHandlers& handlers, PF_ParamDef* def) {
    std::memset(def, 0, sizeof *def);
    def->param_type = row.type;
    def->uu.id = row.id;
    def->flags = row.flags;
    def->ui_flags = row.uiFlags;
    def->ui_width = row.uiWidth;
    def->ui_height = row.uiHeight;
    CopyName(in_data, row.name, def);

    switch (row.type) {
    case PF_Param_FLOAT_SLIDER: {
        PF_FloatSliderDef& s = def->u.fs_d;
        s.valid_min = row.validMin;
        s.valid_max = row.validMax;
        s.slider_min = row.sliderMin;
        s.slider_max = row.sliderMax;
        s.dephault = row.sliderDefault;
        s.value = row.sliderDefault;
        s.precision = row.precision;
        s.curve_tolerance = kCurveTolerance;
        break;
    }
    case PF_Param_POPUP:
        def->u.pd.num_choices = row.choices;
        def->u.pd.dephault = row.choiceDefault;
        def->u.pd.value = row.choiceDefault;
        def->u.pd.u.namesptr = row.choiceNames;
        break;
    case PF_Param_CHECKBOX:
        def->u.bd.dephault = row.checked ? 1 : 0;
        def->u.bd.value = row.checked ? 1 : 0;
        def->u.bd.u.nameptr = "";
        break;
    case PF_Param_POINT:
        def->u.td.x_dephault = FLOAT2FIX(row.pointX);
        def->u.td.y_dephault = FLOAT2FIX(row.pointY);
        def->u.td.x_value = def->u.td.x_dephault;
        def->u.td.y_value = def->u.td.y_dephault;
        break;
    case PF_Param_ANGLE:
        def->u.ad.dephault = 0;
        def->u.ad.value = 0;
        break;
    case PF_Param_COLOR:
        def->u.cd.dephault = row.color;
        def->u.cd.value = row.color;
        break;
    case PF_Param_LAYER:
        def->u.ld.dephault = PF_LayerDefault_NONE;
        break;
    case PF_Param_ARBITRARY_DATA:
        def->u.arb_d.id = static_cast<A_short>(row.id);
        def->u.arb_d.refconPV = handlers.For(row.arb);
        break;
    default:
        break; // group starts and ends, topic areas
    }
}

PF_Err SetupControlsParams(PF_InData* in_data, PF_OutData* out_data, const ControlsBuild& build,
                           const ControlsArbHandlers& handlers) {
    PF_Err defaultErr = PF_Err_NONE;
    auto addRows = [&](std::span<const ControlsParamRow> rows) -> PF_Err {
        for (const ControlsParamRow& row : rows) {
            PF_ParamDef def;
            DescribeControlsParam(in_data, row, handlers, &def);
            const PF_Err err = AddEffectParam(in_data, def, defaultErr, [&](PF_ArbitraryH* slot) {
                return CreateDefaultArb(in_data, out_data, slot,
                                        static_cast<GRFX_AE_Arb_Handler*>(def.u.arb_d.refconPV));
            });
            if (err != PF_Err_NONE)
                return err;
        }
        return PF_Err_NONE;
    };
    if (const PF_Err err = addRows(ControlsHeaderParams()); err != PF_Err_NONE)
        return err;
    if (const PF_Err err = addRows(build.params); err != PF_Err_NONE)
        return err;
    return FinishEffectParams(in_data, out_data, defaultErr, build.paramCount);
}
