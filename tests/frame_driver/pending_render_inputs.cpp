// TEMPORARY stand-ins for the texture-cache operations of the graph layer (declared in
// RenderInputs.h) until they land: no layer can be found. Removed then.

#include "Quorvale_panel/AE/render/RenderInputs.h"

A_Err FillTextureCacheData(const KeyInfo&, std::int32_t, TextureCacheData& entry, float) {
    entry.valid = false;
    return PF_Err_BAD_CALLBACK_PARAM;
}
A_Err prepareRenderOptions(const KeyInfo&, AEGP_ItemH, AEGP_RenderOptionsH&) {
    return PF_Err_BAD_CALLBACK_PARAM;
}
A_Err getWorldForTime(const KeyInfo&, AEGP_ItemH, AEGP_RenderOptionsH, AEGP_FrameReceiptH&, const A_Time&, AEGP_WorldH&,
                      PF_LayerDef&) {
    return PF_Err_BAD_CALLBACK_PARAM;
}
A_Err clearRecieptOptions(const KeyInfo&, AEGP_RenderOptionsH&) {
    return PF_Err_NONE;
}
A_Err clearReciept(const KeyInfo&, AEGP_FrameReceiptH&) {
    return PF_Err_NONE;
}
