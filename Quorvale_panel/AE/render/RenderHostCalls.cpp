/*
 * Wraps the host's suites into small steps that make, render, copy and give back worlds, render
 * options and frame receipts, and that find the effect's composition, time and layer names. A
 * frame goes from NewOptions through RenderFrame to a receipt whose world is only borrowed;
 * RenderFrameCopy adds a copy that outlives the receipt. The steps chain on one error value, so
 * the first failure skips the calls after it. The release functions accept null and null the
 * handle they are given, so releasing the same variable twice does nothing the second time.
 */
#include "Quorvale_panel/AE/render/RenderHostCalls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace render_inputs {

namespace {

// Up to 31 bytes of the layer's name, else of its source name, never splitting a UTF-8 sequence.
void CopyName(char (&out)[32], const char* name, const char* source) {
    // The source name is used only when the layer's own name is empty. With 30 ASCII bytes and
    // then a two-byte character, n starts at 31, text[31] is a continuation byte, and n drops to
    // 30, so the whole character is left out. At most 31 bytes are copied, so the zero fill always
    // leaves a terminator.
    const char* text = name[0] != '\0' ? name : source;
    std::size_t n = std::min<std::size_t>(std::strlen(text), sizeof out - 1);
    if (n < std::strlen(text))
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n; // text[n] continues a sequence that would be cut
    std::memcpy(out, text, n);
    std::memset(out + n, 0, sizeof out - n);
}

} // namespace

// `key.in_data` is read when the key has no reference of its own, so UsableKey has to hold first.
PF_ProgPtr EffectOf(const KeyInfo& key) {
    return key.effect_ref != nullptr ? key.effect_ref : key.in_data->effect_ref;
}

bool UsableKey(const KeyInfo& key) {
    return key.in_data != nullptr;
}

bool ToHostTime(double seconds, A_u_long scale, A_Time& out) {
    // Half a second on a scale of 25 is 12.5 and rounds away from zero to 13, giving 13/25. The
    // range test comes before the cast because casting a double that does not fit an integer is
    // undefined.
    const double value = std::round(seconds * double(scale));
    if (scale == 0 || !std::isfinite(value) || value < double(std::numeric_limits<A_long>::min()) ||
        value > double(std::numeric_limits<A_long>::max()))
        return false;
    out = A_Time{static_cast<A_long>(value), scale};
    return true;
}

// ---- Worlds ----

A_Err NewWorld(AEGP_SuiteHandler& suites, std::int32_t type, std::int32_t width, std::int32_t height,
               AEGP_WorldH& world, PF_LayerDef& view) {
    world = nullptr;
    view = PF_LayerDef{};
    // The range test takes the three world types as consecutive values.
    if (type < kWorld8 || type > kWorld32 || width <= 0 || height <= 0)
        return kBadParam;
    AEGP_WorldSuite2* worlds = suites.AEGPWorldSuite2();
    AEGP_WorldH made = nullptr;
    A_Err err = worlds->AEGP_New(kPluginId, type, width, height, &made);
    if (err == PF_Err_NONE)
        err = worlds->AEGP_FillOutPFEffectWorld(made, &view);
    if (err != PF_Err_NONE) {
        // A world that was made but could not be described is given back here, as the caller's
        // handle is still null.
        if (made != nullptr)
            worlds->AEGP_Dispose(made);
        view = PF_LayerDef{};
        return err;
    }
    world = made;
    return PF_Err_NONE;
}

A_Err DisposeWorld(AEGP_SuiteHandler& suites, AEGP_WorldH& world) {
    if (world == nullptr)
        return PF_Err_NONE;
    const A_Err err = suites.AEGPWorldSuite2()->AEGP_Dispose(world);
    world = nullptr;
    return err;
}

// ---- Render options and frames ----

A_Err DisposeOptions(AEGP_SuiteHandler& suites, AEGP_RenderOptionsH& options) {
    if (options == nullptr)
        return PF_Err_NONE;
    const A_Err err = suites.RenderOptionsSuite4()->AEGP_Dispose(options);
    options = nullptr;
    return err;
}

A_Err CheckIn(AEGP_SuiteHandler& suites, AEGP_FrameReceiptH& receipt) {
    if (receipt == nullptr)
        return PF_Err_NONE;
    const A_Err err = suites.RenderSuite4()->AEGP_CheckinFrame(receipt);
    receipt = nullptr;
    return err;
}

A_Err NewOptions(AEGP_SuiteHandler& suites, const KeyInfo& key, AEGP_ItemH item,
                 AEGP_RenderOptionsH& options) {
    options = nullptr;
    AEGP_RenderOptionsSuite4* suite = suites.RenderOptionsSuite4();
    AEGP_RenderOptionsH made = nullptr;
    A_Err err = suite->AEGP_NewFromItem(kPluginId, item, &made);
    if (err == PF_Err_NONE)
        err = suite->AEGP_SetWorldType(made, key.pixel_kind);
    if (err == PF_Err_NONE) {
        // The host's downsampling: the denominators of its ratios.
        const auto factor = [](A_u_long den) {
            // A ratio of 1/2 gives factor 2. Denominator 0 is raised to 1, and values too large
            // for an A_short are capped so that the cast cannot wrap.
            return static_cast<A_short>(std::clamp<A_u_long>(den, 1, std::numeric_limits<A_short>::max()));
        };
        err = suite->AEGP_SetDownsampleFactor(made, factor(key.in_data->downsample_x.den),
                                              factor(key.in_data->downsample_y.den));
    }
    if (err != PF_Err_NONE) {
        if (made != nullptr)
            suite->AEGP_Dispose(made);
        return err;
    }
    options = made;
    return PF_Err_NONE;
}

// The world belongs to the receipt: it must not be disposed, and the view must not be used after
// CheckIn.
A_Err RenderFrame(AEGP_SuiteHandler& suites, AEGP_RenderOptionsH options, AEGP_FrameReceiptH& receipt,
                  const A_Time& time, AEGP_WorldH& world, PF_LayerDef& view) {
    receipt = nullptr;
    world = nullptr;
    A_Err err = suites.RenderOptionsSuite4()->AEGP_SetTime(options, time);
    AEGP_RenderSuite4* render = suites.RenderSuite4();
    if (err == PF_Err_NONE)
        err = render->AEGP_RenderAndCheckoutFrame(options, nullptr, nullptr, &receipt);
    if (err == PF_Err_NONE)
        err = render->AEGP_GetReceiptWorld(receipt, &world);
    if (err == PF_Err_NONE)
        err = suites.AEGPWorldSuite2()->AEGP_FillOutPFEffectWorld(world, &view);
    return err;
}

// Renders the frame at `time` and copies it into a new world of the key's pixel kind, which is the
// caller's on success; the receipt is always checked in.
A_Err RenderFrameCopy(AEGP_SuiteHandler& suites, const KeyInfo& key, AEGP_RenderOptionsH options,
                      const A_Time& time, AEGP_WorldH& world, PF_LayerDef& view) {
    world = nullptr;
    view = PF_LayerDef{};
    AEGP_FrameReceiptH receipt = nullptr;
    AEGP_WorldH rendered = nullptr;
    PF_LayerDef renderedView{};
    A_Err err = RenderFrame(suites, options, receipt, time, rendered, renderedView);
    AEGP_WorldH copy = nullptr;
    PF_LayerDef copyView{};
    if (err == PF_Err_NONE)
        err = NewWorld(suites, key.pixel_kind, renderedView.width, renderedView.height, copy, copyView);
    if (err == PF_Err_NONE)
        err = key.in_data->utils != nullptr && key.in_data->utils->copy != nullptr
                  ? key.in_data->utils->copy(EffectOf(key), &renderedView, &copyView, nullptr, nullptr)
                  : kBadParam;
    // The check-in waits until the copy is done, because the rendered pixels belong to the
    // receipt. Its own failure also fails the call, and the copy is then disposed.
    Note(err, CheckIn(suites, receipt));
    if (err != PF_Err_NONE) {
        DisposeWorld(suites, copy);
        return err;
    }
    world = copy;
    view = copyView;
    return PF_Err_NONE;
}

A_Err EffectComp(AEGP_SuiteHandler& suites, PF_InData* in_data, AEGP_CompH& comp, A_long& count) {
    AEGP_LayerH own = nullptr;
    A_Err err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &own);
    if (err == PF_Err_NONE)
        err = suites.LayerSuite5()->AEGP_GetLayerParentComp(own, &comp);
    if (err == PF_Err_NONE)
        err = suites.LayerSuite5()->AEGP_GetCompNumLayers(comp, &count);
    return err;
}

// The given composition time, or the effect's current time in composition time when its scale is 0.
A_Err CompTime(AEGP_SuiteHandler& suites, PF_InData* in_data, const A_Time& given, A_Time& out) {
    if (given.scale != 0) {
        out = given;
        return PF_Err_NONE;
    }
    return suites.PFInterfaceSuite1()->AEGP_ConvertEffectToCompTime(
        in_data->effect_ref, in_data->current_time, in_data->time_scale, &out);
}

A_Err LayerName(AEGP_SuiteHandler& suites, AEGP_LayerH layer, char (&out)[32]) {
    std::array<A_char, AEGP_MAX_LAYER_NAME_SIZE> name{};
    std::array<A_char, AEGP_MAX_LAYER_NAME_SIZE> source{};
    const A_Err err = suites.LayerSuite5()->AEGP_GetLayerName(layer, name.data(), source.data());
    if (err == PF_Err_NONE) {
        // CopyName measures both buffers with strlen, so each is given a terminator in its last
        // byte whatever the host wrote.
        name.back() = source.back() = '\0';
        CopyName(out, name.data(), source.data());
    }
    return err;
}

A_Err EffectCompAt(AEGP_SuiteHandler& suites, PF_InData* in_data, const A_Time& given, AEGP_CompH& comp,
                   A_long& count, A_Time& comp_time) {
    A_Err err = EffectComp(suites, in_data, comp, count);
    if (err == PF_Err_NONE)
        err = CompTime(suites, in_data, given, comp_time);
    return err;
}

} // namespace render_inputs
