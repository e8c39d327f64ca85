// Frame rendering: each layer's source in the project depth, its active effects through smart
// pre-render and smart render on a render thread, then the layers composited bottom to top.
#include "host/src/renderer.h"

#include "host/src/host.h"
#include "host/src/world_ops.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace host {
namespace {

PF_Err checkoutLayer(PF_ProgPtr ref, PF_ParamIndex index, A_long, const PF_RenderRequest*, A_long, A_long, A_u_long,
                     PF_CheckoutResult* result) {
    Renderer::RenderContext* ctx = Renderer::render_context;
    if (!ctx || !Host::instanceOf(ref) || index != 0 || !result)
        return PF_Err_BAD_CALLBACK_PARAM;
    *result = PF_CheckoutResult{};
    if (ctx->input) {
        result->result_rect = PF_LRect{0, 0, ctx->input->width, ctx->input->height};
        result->max_result_rect = result->result_rect;
        result->ref_width = ctx->input->width;
        result->ref_height = ctx->input->height;
    }
    result->par = PF_RationalScale{1, 1};
    return PF_Err_NONE;
}

PF_Err guidMix(PF_ProgPtr ref, A_u_long size, const void* buf) {
    Renderer::RenderContext* ctx = Renderer::render_context;
    if (!ctx || !Host::instanceOf(ref) || (size && !buf))
        return PF_Err_BAD_CALLBACK_PARAM;
    const auto* p = static_cast<const uint8_t*>(buf);
    ctx->guid.insert(ctx->guid.end(), p, p + size);
    return PF_Err_NONE;
}

PF_Err checkoutPixels(PF_ProgPtr ref, A_long, PF_EffectWorld** pixels) {
    Renderer::RenderContext* ctx = Renderer::render_context;
    if (!ctx || !Host::instanceOf(ref) || !pixels)
        return PF_Err_BAD_CALLBACK_PARAM;
    *pixels = ctx->input ? &ctx->in_world : nullptr;
    return PF_Err_NONE;
}

PF_Err checkinPixels(PF_ProgPtr, A_long) { return PF_Err_NONE; }

PF_Err checkoutOutput(PF_ProgPtr ref, PF_EffectWorld** out) {
    Renderer::RenderContext* ctx = Renderer::render_context;
    if (!ctx || !Host::instanceOf(ref) || !out)
        return PF_Err_BAD_CALLBACK_PARAM;
    *out = &ctx->out_world;
    return PF_Err_NONE;
}

PF_PreRenderCallbacks kPreCallbacks = {checkoutLayer, guidMix};
PF_SmartRenderCallbacks kSmartCallbacks = {checkoutPixels, checkinPixels, checkoutOutput};

// The layer's source picture at its own size, in depth d.
void sourceImage(const Layer& layer, int depth, Image& out) {
    const Item* src = layer.source;
    if (!src || !src->footage) {
        out.allocate(0, 0, depth);
        return;
    }
    out.allocate(src->width, src->height, depth);
    const Footage& f = *src->footage;
    if (f.signature == AEGP_FOOTAGE_SIGNATURE_SOLID) {
        float c[4] = {float(f.colour[0]), float(f.colour[1]), float(f.colour[2]), float(f.colour[3])};
        PF_EffectWorld w = out.world();
        worldFill(&w, c, nullptr);
        return;
    }
    if (!f.decoded)
        return;
    for (int y = 0; y < out.height && y < f.height; ++y)
        for (int x = 0; x < out.width && x < f.width; ++x) {
            const uint8_t* p = &f.argb[(size_t(y) * size_t(f.width) + size_t(x)) * 4];
            float c[4] = {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
            out.set(x, y, c);
        }
}


// Source and effects of one layer; runs on the render thread.
PF_Err renderLayerImage(Host& h, Layer& layer, double time, int depth, Image& img) {
    sourceImage(layer, depth, img);
    if (img.width == 0)
        return PF_Err_NONE;
    // Each active effect in order; the output of one is the input of the next.
    for (auto& e : layer.effects) {
        if (!(e->flags & AEGP_EffectFlags_ACTIVE))
            continue;
        Image output;
        output.allocate(img.width, img.height, depth);
        Renderer::RenderContext ctx;
        ctx.input = &img;
        ctx.output = &output;
        ctx.in_world = img.world();
        ctx.out_world = output.world();
        ctx.time = time;
        Renderer::render_context = &ctx;
        PF_RenderRequest req{};
        req.rect = PF_LRect{0, 0, img.width, img.height};
        req.channel_mask = PF_ChannelMask_ARGB;
        PF_PreRenderInput pin{req, A_short(depth), 0, 0};
        PF_PreRenderOutput pout{};
        PF_PreRenderExtra pre{&pin, &pout, &kPreCallbacks};
        PF_Err err = h.dispatch().cmdSmartPreRender(*e, pre, time);
        if (!err) {
            PF_SmartRenderInput sin{req, A_short(depth), 0, pout.pre_render_data, 0};
            PF_SmartRenderExtra smart{&sin, &kSmartCallbacks};
            err = h.dispatch().cmdSmartRender(*e, smart, time);
        }
        if (pout.pre_render_data && pout.delete_pre_render_data_func)
            pout.delete_pre_render_data_func(pout.pre_render_data);
        Renderer::render_context = nullptr;
        if (err)
            return err;
        img = std::move(output);
    }
    return PF_Err_NONE;
}

bool layerVisible(const Layer& layer, double time) {
    return (layer.flags & AEGP_LayerFlag_VIDEO_ACTIVE) && !(layer.flags & AEGP_LayerFlag_NULL_LAYER) && layer.source &&
           time >= layer.in_point && time < layer.in_point + layer.duration;
}

// Renders started from inside a render (a plug-in asking for a frame) nest at most this deep.
constexpr int kMaxRenderNesting = 3;

// Smart rendering runs on a render thread, as in an interactive host: `work` there, its result back.
template <class Work> PF_Err onRenderThread(std::atomic<int>& nesting, Work&& work) {
    if (nesting >= kMaxRenderNesting)
        return PF_Err_BAD_CALLBACK_PARAM;
    ++nesting;
    PF_Err result = PF_Err_NONE;
    std::thread worker([&] { result = work(); });
    worker.join();
    --nesting;
    return result;
}

} // namespace

thread_local Renderer::RenderContext* Renderer::render_context = nullptr;

// ---- Image ----
void Image::allocate(int w, int h, int d) {
    width = w;
    height = h;
    depth = d;
    bytes.assign(rowbytes() * size_t(h), 0);
}

PF_EffectWorld Image::world() {
    PF_EffectWorld w{};
    w.world_flags = PF_WorldFlag_WRITEABLE | (depth == 16 ? PF_WorldFlag_DEEP : 0) | (depth == 32 ? PF_WorldFlag_FLOAT : 0);
    w.data = bytes.data();
    w.rowbytes = A_long(rowbytes());
    w.width = width;
    w.height = height;
    w.extent_hint = PF_LRect{0, 0, width, height};
    w.pix_aspect_ratio = PF_RationalScale{1, 1};
    return w;
}

void Image::get(int x, int y, float out[4]) const {
    PF_EffectWorld w = const_cast<Image*>(this)->world();
    worldGet(w, x, y, out);
}

void Image::set(int x, int y, const float in[4]) {
    PF_EffectWorld w = world();
    worldSet(w, x, y, in);
}

Renderer::Renderer(Host& host) : host_(host) {}

PF_Err Renderer::renderLayerFrame(Layer& layer, double time, Image& out, int depth) {
    if (!depth)
        depth = host_.project().bit_depth;
    return onRenderThread(render_nesting, [&] { return renderLayerImage(host_, layer, time, depth, out); });
}

PF_Err Renderer::renderFrame(Comp& comp, double time, Image& out, int depth) {
    if (!depth)
        depth = host_.project().bit_depth;
    return onRenderThread(render_nesting, [&]() -> PF_Err {
        Image frame;
        frame.allocate(comp.item->width, comp.item->height, 32);
        float bg[4] = {float(comp.bg[0]), float(comp.bg[1]), float(comp.bg[2]), float(comp.bg[3])};
        PF_EffectWorld fw = frame.world();
        worldFill(&fw, bg, nullptr);
        for (auto it = comp.layers.rbegin(); it != comp.layers.rend(); ++it) {
            Layer& layer = **it;
            if (!layerVisible(layer, time))
                continue;
            Image img;
            if (PF_Err err = renderLayerImage(host_, layer, time, depth, img))
                return err;
            if (img.width == 0)
                continue;
            // Composite: 2D placement by position minus anchor, opacity, straight alpha over.
            Value pos = interpolateNumbers(*layer.stream(AEGP_LayerStream_POSITION), time - layer.in_point);
            Value anchor = interpolateNumbers(*layer.stream(AEGP_LayerStream_ANCHORPOINT), time - layer.in_point);
            double opacity = interpolateNumbers(*layer.stream(AEGP_LayerStream_OPACITY), time - layer.in_point).v[0] / 100;
            int ox = int(std::lround(pos.v[0] - anchor.v[0])), oy = int(std::lround(pos.v[1] - anchor.v[1]));
            for (int y = 0; y < img.height; ++y) {
                int fy = y + oy;
                if (fy < 0 || fy >= frame.height)
                    continue;
                for (int x = 0; x < img.width; ++x) {
                    int fx = x + ox;
                    if (fx < 0 || fx >= frame.width)
                        continue;
                    float s[4], d[4], o[4];
                    img.get(x, y, s);
                    frame.get(fx, fy, d);
                    float sa = std::clamp(s[0], 0.f, 1.f) * float(opacity);
                    float oa = sa + d[0] * (1 - sa);
                    o[0] = oa;
                    for (int k = 1; k < 4; ++k)
                        o[k] = oa > 0 ? (s[k] * sa + d[k] * d[0] * (1 - sa)) / oa : 0;
                    frame.set(fx, fy, o);
                }
            }
        }
        // To the requested depth.
        out.allocate(frame.width, frame.height, depth);
        PF_EffectWorld src = frame.world(), dst = out.world();
        worldCopy(&src, &dst, nullptr, nullptr, false);
        return PF_Err_NONE;
    });
}

} // namespace host
