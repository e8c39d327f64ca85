/*
 * Passes the input layer through a smart render. PreRenderCheckoutInput checks out layer 0 under
 * checkout id 0, and CopyInputToOutput later fetches the pixels by that same id, so the two must
 * stay equal.
 */
#include "plugin_shell/SmartRenderCopy.h"

#include "framework/host_sdk/PF_RectUtils.h"

PF_Err PreRenderCheckoutInput(PF_InData* in_data, PF_PreRenderExtra* extra) {
    // A copy, so that widening the channel mask leaves the host's own request as it was.
    PF_RenderRequest request = extra->input->output_request;
    request.channel_mask = PF_ChannelMask_ARGB;
    PF_CheckoutResult checkout{};
    const PF_Err err = extra->cb->checkout_layer(in_data->effect_ref, 0, 0, &request, in_data->current_time,
                                                 in_data->time_step, in_data->time_scale, &checkout);
    if (err == PF_Err_NONE) {
        PF_PreRenderOutput* out = extra->output;
        if (IsEmptyRect(&checkout.result_rect) || IsEmptyRect(&checkout.max_result_rect)) {
            out->result_rect = request.rect;
            out->max_result_rect = request.rect;
        } else {
            // The output rectangles are read as well as written: 0 to 50 joined with 20 to 80
            // gives 0 to 80.
            UnionLRect(&checkout.result_rect, &out->result_rect);
            UnionLRect(&checkout.max_result_rect, &out->max_result_rect);
        }
    }
    return err;
}

PF_Err CopyInputToOutput(PF_InData* in_data, PF_SmartRenderExtra* extra) {
    PF_EffectWorld* input = nullptr;
    PF_EffectWorld* output = nullptr;
    PF_Err err = extra->cb->checkout_layer_pixels(in_data->effect_ref, 0, &input);
    if (err == PF_Err_NONE) {
        err = extra->cb->checkout_output(in_data->effect_ref, &output);
    }
    if (err == PF_Err_NONE && output != nullptr) {
        if (input != nullptr) {
            err = in_data->utils->copy(in_data->effect_ref, input, output, nullptr, nullptr);
        } else {
            // Null colour and null rectangle clear the whole world.
            err = in_data->utils->fill(in_data->effect_ref, nullptr, nullptr, output);
        }
    }
    return err;
}
