// Stand-ins for the host texture-cache operations of the graph layer, linked by the frame-dispatch
// tests and benchmark only while the graph layer does not define them yet
// (tests/support/pending_texture_ops.cmake decides). Every call fails and holds nothing.

#include "Quorvale_panel/AE/render/RenderInputs.h"

namespace {
constexpr A_Err kNotBuilt = PF_Err_INTERNAL_STRUCT_DAMAGED;
}

A_Err prepareRenderOptions(const KeyInfo&, AEGP_ItemH, AEGP_RenderOptionsH& options) {
    options = nullptr;
    return kNotBuilt;
}

A_Err getWorldForTime(const KeyInfo&, AEGP_ItemH, AEGP_RenderOptionsH, AEGP_FrameReceiptH& receipt, const A_Time&,
                      AEGP_WorldH& world, PF_LayerDef&) {
    receipt = nullptr;
    world = nullptr;
    return kNotBuilt;
}

A_Err clearRecieptOptions(const KeyInfo&, AEGP_RenderOptionsH& options) {
    options = nullptr;
    return PF_Err_NONE;
}

A_Err clearReciept(const KeyInfo&, AEGP_FrameReceiptH& receipt) {
    receipt = nullptr;
    return PF_Err_NONE;
}
