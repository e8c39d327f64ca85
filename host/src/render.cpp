// Frame rendering: each layer's source in the project depth at the render's downsample (a solid,
// footage, text, or a composition rendered in turn), its active effects through smart pre-render and
// smart render on a render thread, then the layers composited bottom to top.
#include "host/src/renderer.h"

#include "host/src/host.h"
#include "host/src/host_lock.h"
#include "host/src/row_bands.h"
#include "host/src/text_layer.h"
#include "host/src/world_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace host {
namespace {

PF_Err checkoutLayer(PF_ProgPtr ref, PF_ParamIndex index, A_long, const PF_RenderRequest*, A_long, A_long,
                     A_u_long, PF_CheckoutResult* result) {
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

PF_Err checkinPixels(PF_ProgPtr, A_long) {
    return PF_Err_NONE;
}

PF_Err checkoutOutput(PF_ProgPtr ref, PF_EffectWorld** out) {
    Renderer::RenderContext* ctx = Renderer::render_context;
    if (!ctx || !Host::instanceOf(ref) || !out)
        return PF_Err_BAD_CALLBACK_PARAM;
    *out = &ctx->out_world;
    return PF_Err_NONE;
}

PF_PreRenderCallbacks kPreCallbacks = {locked<checkoutLayer>, locked<guidMix>};
PF_SmartRenderCallbacks kSmartCallbacks = {locked<checkoutPixels>, locked<checkinPixels>,
                                           locked<checkoutOutput>};

// Sets the smart callbacks' context for the calling thread while it lives.
struct ContextScope {
    explicit ContextScope(Renderer::RenderContext* ctx) { Renderer::render_context = ctx; }
    ~ContextScope() { Renderer::render_context = nullptr; }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
};

// The effect's pre-render data, given back through its own function however the render ends.
struct PreRenderData {
    Host& host;
    const EffectInstance& effect;
    PF_PreRenderOutput& out;
    ~PreRenderData() noexcept(false) {
        if (!out.pre_render_data || !out.delete_pre_render_data_func)
            return;
        void* data = out.pre_render_data;
        out.pre_render_data = nullptr;
        try {
            HostLock::Release plugin_code;
            out.delete_pre_render_data_func(data);
        } catch (...) {
            host.recordError(effect.plugin->match_name +
                             ": an exception left its pre-render data's delete function");
            if (!std::uncaught_exceptions())
                throw;
        }
    }
};

// What an effect's error code means, for a render that fails without a message of the effect.
std::string errorText(PF_Err err) {
    switch (err) {
    case PF_Err_OUT_OF_MEMORY:
        return "out of memory (error 4)";
    case PF_Err_INTERNAL_STRUCT_DAMAGED:
        return "its data is damaged (error 512)";
    case PF_Err_INVALID_INDEX:
        return "an index out of range (error 513)";
    case PF_Err_UNRECOGNIZED_PARAM_TYPE:
        return "a parameter type it does not know (error 514)";
    case PF_Err_INVALID_CALLBACK:
        return "a host function it needs is missing (error 515)";
    case PF_Err_BAD_CALLBACK_PARAM:
        return "a host call was refused or a suite is missing (error 516)";
    default:
        return "error " + std::to_string(err);
    }
}

// A layer's placement in the frame, in whole pixels, kept far inside int.
int placement(double v) {
    return int(std::lround(std::clamp(v, -1e9, 1e9)));
}

// A pixel's channels as floats (A, R, G, B), white 1, as worldGet reads them.
template <int Depth> inline void loadPixel(const uint8_t* row, int64_t x, float out[4]) {
    if constexpr (Depth == 8) {
        const uint8_t* p = row + x * 4;
        for (int k = 0; k < 4; ++k)
            out[k] = unit8(p[k]);
    } else if constexpr (Depth == 16) {
        const auto* p = reinterpret_cast<const A_u_short*>(row) + x * 4;
        for (int k = 0; k < 4; ++k)
            out[k] = float(p[k]) * (1.f / 32768.f); // exact: a power of two
    } else {
        std::memcpy(out, row + x * 16, 16);
    }
}

// Channels back into a pixel, as worldSet writes them.
template <int Depth> inline void storePixel(uint8_t* row, int64_t x, const float in[4]) {
    if constexpr (Depth == 8) {
        uint8_t* p = row + x * 4;
        for (int k = 0; k < 4; ++k)
            p[k] = quantize8(in[k]);
    } else if constexpr (Depth == 16) {
        auto* p = reinterpret_cast<A_u_short*>(row) + x * 4;
        for (int k = 0; k < 4; ++k)
            p[k] = quantize16(in[k]);
    } else {
        std::memcpy(row + x * 16, in, 16);
    }
}

// Straight-alpha "over" of the image's rows [y0, y1) onto the frame at (ox, oy), the image's rows
// and columns already clipped to the frame: [x0, x1) of the image lands inside it.
template <int SrcDepth, int DstDepth>
void overRows(const Image& img, Image& frame, int64_t ox, int64_t oy, float opacity, int64_t x0, int64_t x1,
              int64_t y0, int64_t y1) {
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* src = img.bytes.data() + size_t(y) * img.rowbytes();
        uint8_t* dst = frame.bytes.data() + size_t(y + oy) * frame.rowbytes();
        for (int64_t x = x0; x < x1; ++x) {
            float s[4], d[4], o[4];
            loadPixel<SrcDepth>(src, x, s);
            loadPixel<DstDepth>(dst, x + ox, d);
            const float sa = std::clamp(s[0], 0.f, 1.f) * opacity;
            const float oa = sa + d[0] * (1 - sa);
            o[0] = oa;
            for (int k = 1; k < 4; ++k) {
                const float c = s[k] * sa + d[k] * d[0] * (1 - sa);
                o[k] = oa > 0 ? (oa == 1 ? c : c / oa) : 0; // c / 1 is c
            }
            storePixel<DstDepth>(dst, x + ox, o);
        }
    }
}

template <int SrcDepth>
void overRowsInto(const Image& img, Image& frame, int64_t ox, int64_t oy, float opacity, int64_t x0,
                  int64_t x1, int64_t y0, int64_t y1) {
    if (frame.depth == 8)
        overRows<SrcDepth, 8>(img, frame, ox, oy, opacity, x0, x1, y0, y1);
    else if (frame.depth == 16)
        overRows<SrcDepth, 16>(img, frame, ox, oy, opacity, x0, x1, y0, y1);
    else
        overRows<SrcDepth, 32>(img, frame, ox, oy, opacity, x0, x1, y0, y1);
}

} // namespace

void compositeOver(const Image& img, Image& frame, int ox, int oy, float opacity) {
    const int64_t x0 = std::max<int64_t>(0, -int64_t(ox)),
                  x1 = std::min<int64_t>(img.width, int64_t(frame.width) - ox);
    const int64_t y0 = std::max<int64_t>(0, -int64_t(oy)),
                  y1 = std::min<int64_t>(img.height, int64_t(frame.height) - oy);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int rows = int(y1 - y0);
    const int bands =
        rowBandCount(rows, size_t(x1 - x0) * (img.rowbytes() / size_t(img.width)), frameWorkers());
    forRowBands(rows, bands, [&](int, int first, int end) {
        const int64_t a = y0 + first, b = y0 + end;
        if (img.depth == 8)
            overRowsInto<8>(img, frame, ox, oy, opacity, x0, x1, a, b);
        else if (img.depth == 16)
            overRowsInto<16>(img, frame, ox, oy, opacity, x0, x1, a, b);
        else
            overRowsInto<32>(img, frame, ox, oy, opacity, x0, x1, a, b);
    });
}

namespace {

// Compositions nest at most this deep in one frame.
constexpr int kMaxCompNesting = 64;
// A frame renders at most this many layers, counted through every composition it shows.
constexpr size_t kMaxFrameLayers = 10000;

// One frame's rendering on the render thread, in one depth and at one downsample: layers' sources
// (solids, footage, text, compositions), their effects and the compositing. Keeps the compositions
// being rendered, so one that would contain itself is refused. A composition that several layers
// show is rendered once per time within the frame, and the layers a frame renders are counted, so
// compositions showing each other many times over end the frame with one refusal.
class FrameRender {
public:
    FrameRender(Host& h, int depth, Downsample ds) : h_(h), r_(h.renderer()), depth_(depth), ds_(ds) {
        for (auto& item : h.project().items)
            if (item->comp)
                for (auto& l : item->comp->layers)
                    if (l->source && l->source->comp)
                        ++shown_by_[l->source->comp.get()];
    }

    // The layer's source with its active effects in order, at `time` of the layer's composition.
    PF_Err layer(Layer& layer, double time, Image& img) {
        if (++layers_rendered_ > kMaxFrameLayers)
            throw RenderRefusal("the frame shows more than " + std::to_string(kMaxFrameLayers) +
                                " layers through its compositions");
        if (PF_Err err = source(layer, time, img))
            return err;
        if (img.width == 0)
            return PF_Err_NONE;
        // Each active effect in order; the output of one is the input of the next. The list is taken
        // first: effects run without the host lock, and another thread may add to the layer's list.
        std::vector<EffectInstance*> effects;
        for (auto& e : layer.effects)
            if (e->flags & AEGP_EffectFlags_ACTIVE)
                effects.push_back(e.get());
        for (EffectInstance* e : effects) {
            Image output;
            r_.allocate(output, img.width, img.height, depth_);
            Renderer::RenderContext ctx;
            ctx.input = &img;
            ctx.output = &output;
            ctx.in_world = img.world();
            ctx.out_world = output.world();
            ctx.time = time;
            ctx.downsample = ds_;
            PF_Err err;
            std::string message;
            {
                ContextScope scope(&ctx);
                PF_RenderRequest req{};
                req.rect = PF_LRect{0, 0, img.width, img.height};
                req.channel_mask = PF_ChannelMask_ARGB;
                PF_PreRenderInput pin{req, A_short(depth_), 0, 0};
                PF_PreRenderOutput pout{};
                PreRenderData pre_data{h_, *e, pout};
                PF_PreRenderExtra pre{&pin, &pout, &kPreCallbacks};
                err = h_.dispatch().cmdSmartPreRender(*e, pre, time, &message);
                if (!err) {
                    PF_SmartRenderInput sin{req, A_short(depth_), 0, pout.pre_render_data, 0};
                    PF_SmartRenderExtra smart{&sin, &kSmartCallbacks};
                    err = h_.dispatch().cmdSmartRender(*e, smart, time, &message);
                }
            }
            // A failure is told in words: what the effect said, else what its error code means.
            if (err && err != PF_Interrupt_CANCEL)
                throw RenderRefusal("effect \"" + e->name + "\" on layer \"" + layer.name +
                                        "\" failed: " + (message.empty() ? errorText(err) : message),
                                    err);
            if (err)
                return err;
            img = std::move(output);
        }
        return PF_Err_NONE;
    }

    // The comp's visible layers composited bottom to top over its background, or over transparent
    // black when `background` is false (a composition inside another).
    PF_Err comp(Comp& comp, double time, bool background, Image& frame) {
        if (std::find(open_.begin(), open_.end(), &comp) != open_.end())
            throw RenderRefusal("composition \"" + comp.item->name + "\" contains itself");
        if (open_.size() >= size_t(kMaxCompNesting))
            throw RenderRefusal("compositions nest more than " + std::to_string(kMaxCompNesting) + " deep");
        open_.push_back(&comp);
        PF_Err err = composite(comp, time, background, frame);
        open_.pop_back();
        return err;
    }

private:
    static bool visible(const Layer& layer, double time) {
        return (layer.flags & AEGP_LayerFlag_VIDEO_ACTIVE) && !(layer.flags & AEGP_LayerFlag_NULL_LAYER) &&
               (layer.source || layer.object_type == AEGP_ObjectType_TEXT) && time >= layer.in_point &&
               time < layer.in_point + layer.duration;
    }

    PF_Err composite(Comp& comp, double time, bool background, Image& out) {
        Image frame;
        r_.allocate(frame, downsampled(comp.item->width, ds_.x), downsampled(comp.item->height, ds_.y),
                    depth_);
        if (background) {
            float bg[4] = {float(comp.bg[0]), float(comp.bg[1]), float(comp.bg[2]), float(comp.bg[3])};
            PF_EffectWorld fw = frame.world();
            worldFill(&fw, bg, nullptr);
        }
        // Taken first, as the effect lists are (see layer()).
        std::vector<Layer*> layers;
        for (auto it = comp.layers.rbegin(); it != comp.layers.rend(); ++it)
            layers.push_back(it->get());
        for (Layer* lp : layers) {
            Layer& layer = *lp;
            if (!visible(layer, time))
                continue;
            Image img;
            if (PF_Err err = this->layer(layer, time, img))
                return err;
            if (img.width == 0)
                continue;
            // Composite: 2D placement by position minus anchor, opacity, straight alpha over.
            Value pos = interpolateNumbers(*layer.stream(AEGP_LayerStream_POSITION), time - layer.in_point);
            Value anchor =
                interpolateNumbers(*layer.stream(AEGP_LayerStream_ANCHORPOINT), time - layer.in_point);
            double opacity =
                interpolateNumbers(*layer.stream(AEGP_LayerStream_OPACITY), time - layer.in_point).v[0] / 100;
            int ox = placement((pos.v[0] - anchor.v[0]) / ds_.x),
                oy = placement((pos.v[1] - anchor.v[1]) / ds_.y);
            compositeOver(img, frame, ox, oy, float(opacity));
        }
        out = std::move(frame);
        return PF_Err_NONE;
    }

    // The layer's source picture at its own size (at the downsample); empty for a layer without one.
    PF_Err source(Layer& layer, double time, Image& out) {
        if (layer.object_type == AEGP_ObjectType_TEXT) {
            renderTextLayer(r_, layer, time - layer.in_point, depth_, ds_, out);
            return PF_Err_NONE;
        }
        const Item* src = layer.source;
        if (src && src->comp) // the composition at the layer's time: its time 0 is the layer's in point
            return shownComp(*src->comp, time - layer.in_point, out);
        if (!src || !src->footage) {
            out.release();
            out.depth = depth_;
            return PF_Err_NONE;
        }
        r_.allocate(out, downsampled(src->width, ds_.x), downsampled(src->height, ds_.y), depth_);
        const Footage& f = *src->footage;
        if (f.signature == AEGP_FOOTAGE_SIGNATURE_SOLID) {
            float c[4] = {float(f.colour[0]), float(f.colour[1]), float(f.colour[2]), float(f.colour[3])};
            PF_EffectWorld w = out.world();
            worldFill(&w, c, nullptr);
            return PF_Err_NONE;
        }
        if (f.decoded)
            footagePixels(f, out);
        return PF_Err_NONE;
    }

    // A composition shown by a layer, without its background. One that more than one layer shows is
    // kept for the rest of the frame and copied for each later use at the same time.
    PF_Err shownComp(Comp& c, double time, Image& out) {
        if (shown_by_[&c] < 2)
            return comp(c, time, false, out);
        const auto key = std::make_pair(&c, time);
        auto it = shown_.find(key);
        if (it == shown_.end()) {
            Image img;
            if (PF_Err err = comp(c, time, false, img))
                return err;
            it = shown_.emplace(key, std::move(img)).first;
        }
        const Image& kept = it->second;
        r_.allocate(out, kept.width, kept.height, kept.depth);
        std::copy(kept.bytes.begin(), kept.bytes.end(), out.bytes.begin());
        return PF_Err_NONE;
    }

    // Decoded footage into `out`: each pixel the mean of its block of ds_.x by ds_.y footage pixels
    // (colours weighted by their alpha).
    void footagePixels(const Footage& f, Image& out) const {
        const int bw = ds_.x, bh = ds_.y;
        for (int y = 0; y < out.height; ++y) {
            const int y0 = y * bh, y1 = std::min(y0 + bh, f.height);
            for (int x = 0; x < out.width; ++x) {
                const int x0 = x * bw, x1 = std::min(x0 + bw, f.width);
                float sum[4] = {0, 0, 0, 0};
                int n = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx, ++n) {
                        const uint8_t* p = &f.argb[(size_t(sy) * size_t(f.width) + size_t(sx)) * 4];
                        const float a = p[0] / 255.f;
                        sum[0] += a;
                        for (int k = 1; k < 4; ++k)
                            sum[k] += a * (p[k] / 255.f);
                    }
                if (n == 0)
                    continue;
                float c[4] = {sum[0] / float(n), 0, 0, 0};
                for (int k = 1; k < 4; ++k)
                    c[k] = sum[0] > 0 ? sum[k] / sum[0] : 0;
                out.set(x, y, c);
            }
        }
    }

    Host& h_;
    Renderer& r_;
    const int depth_;
    const Downsample ds_;
    std::vector<const Comp*> open_;       // the compositions being rendered, outermost first
    std::map<const Comp*, int> shown_by_; // layers showing each composition
    std::map<std::pair<const Comp*, double>, Image> shown_; // compositions rendered in this frame
    size_t layers_rendered_ = 0;
};

// Renders started from inside a render (a plug-in asking for a frame) nest at most this deep.
constexpr int kMaxRenderNesting = 3;

std::string byteText(uint64_t bytes) {
    char buf[32];
    if (bytes >= (uint64_t(1) << 30))
        std::snprintf(buf, sizeof buf, "%.1f GiB", double(bytes) / double(uint64_t(1) << 30));
    else if (bytes >= (uint64_t(1) << 20))
        std::snprintf(buf, sizeof buf, "%.1f MiB", double(bytes) / double(uint64_t(1) << 20));
    else
        std::snprintf(buf, sizeof buf, "%llu bytes", static_cast<unsigned long long>(bytes));
    return buf;
}

} // namespace

thread_local Renderer::RenderContext* Renderer::render_context = nullptr;
thread_local int Renderer::t_render_nesting = 0;

// ---- Image ----
// Asks for 2 MiB pages behind the whole 2 MiB pages of a new image buffer: a frame's images are
// touched once each, and a fault per 4 KiB page costs more than their filling. (The plug-in side's
// framework/memory/huge_pages does the same; the host does not link it.)
static void adviseHugePages(void* begin, size_t size) {
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t kPage = uintptr_t(2) << 20;
    const auto start = reinterpret_cast<uintptr_t>(begin);
    if (!begin || size < kPage || start > UINTPTR_MAX - size)
        return;
    const uintptr_t first = (start + kPage - 1) & ~(kPage - 1), last = (start + size) & ~(kPage - 1);
    if (last > first)
        (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)size;
#endif
}

void Image::allocate(int w, int h, int d) {
    width = w;
    height = h;
    depth = d;
    // A new zeroed buffer: the old one is given back first, so the two never add up.
    const size_t size = rowbytes() * size_t(h);
    bytes = decltype(bytes)();
    bytes = decltype(bytes)(size);
    adviseHugePages(bytes.data(), size);
}

void Image::release() {
    bytes = decltype(bytes)();
    charge.reset();
    width = height = 0;
}

PF_EffectWorld Image::world() {
    PF_EffectWorld w{};
    w.world_flags = PF_WorldFlag_WRITEABLE | (depth == 16 ? PF_WorldFlag_DEEP : 0) |
                    (depth == 32 ? PF_WorldFlag_FLOAT : 0);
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

uint64_t imageBytes(int64_t width, int64_t height, int depth) {
    // With sides below 2^31 the pixel count stays below 2^62; the byte count saturates.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return 0;
    const uint64_t per_pixel = 4 * uint64_t(depth == 8 ? 1 : depth == 16 ? 2 : 4);
    uint64_t pixels = uint64_t(width) * uint64_t(height); // below 2^62
    if (pixels > UINT64_MAX / per_pixel)
        return UINT64_MAX;
    return pixels * per_pixel;
}

// ---- Renderer ----
Renderer::Renderer(Host& host) : host_(host), budget_(std::make_shared<Budget>()) {
    size_t limit = host.options().render_memory_budget;
    budget_->limit = limit ? limit : defaultMemoryBudget();
}

void Renderer::abortAfterPolls(long polls) {
    abort_countdown_.store(polls < 0 ? -1 : polls);
}

bool Renderer::pollAbort() {
    long left = abort_countdown_.load();
    while (left >= 0) {
        // Each poll takes one from the countdown; the one that finds it at 0 raises the request.
        if (abort_countdown_.compare_exchange_weak(left, left - 1)) {
            if (left == 0)
                abort_requested.store(true);
            break;
        }
    }
    return abort_requested.load();
}

size_t Renderer::memoryBudget() const {
    return budget_->limit;
}
void Renderer::setMemoryBudget(size_t bytes) {
    budget_->limit = bytes;
}
size_t Renderer::memoryInUse() const {
    return budget_->in_use;
}

bool Renderer::fits(uint64_t bytes) const {
    size_t used = budget_->in_use, limit = budget_->limit;
    return used <= limit && bytes <= limit - used;
}

std::shared_ptr<const void> Renderer::charge(uint64_t bytes, const std::string& what) {
    // Reserved first, so two renders cannot both take the last room.
    std::shared_ptr<Budget> budget = budget_;
    size_t used = budget->in_use;
    for (;;) {
        const size_t limit = budget->limit;
        if (used > limit || bytes > limit - used)
            throw RenderMemoryError(what + " needs " + byteText(bytes) + ", the memory budget is " +
                                    byteText(limit) + " (" + byteText(used) + " in use)");
        if (budget->in_use.compare_exchange_weak(used, used + size_t(bytes)))
            break;
    }
    const size_t held = size_t(bytes);
    return std::shared_ptr<const void>(nullptr, [budget, held](const void*) { budget->in_use -= held; });
}

void Renderer::allocate(Image& img, int width, int height, int depth) {
    img.release();
    img.depth = depth;
    const uint64_t bytes = imageBytes(width, height, depth);
    if (width < 0 || height < 0)
        throw RenderMemoryError("a " + std::to_string(width) + " x " + std::to_string(height) +
                                " image is impossible");
    std::shared_ptr<const void> held =
        charge(bytes, "a " + std::to_string(width) + " x " + std::to_string(height) + " image at " +
                          std::to_string(depth) + " bits");
    img.allocate(width, height, depth); // a system refusal gives the charge back as it unwinds
    img.charge = std::move(held);
}

std::string Renderer::lastError() const {
    HostLock::Scope lock;
    return last_error_;
}

bool Renderer::setDownsample(int x, int y) {
    if (x < 1 || y < 1 || x > kMaxDownsample || y > kMaxDownsample)
        return false;
    downsample_ = Downsample{x, y};
    return true;
}

PF_Err Renderer::onRenderThread(const std::function<PF_Err()>& work) {
    HostLock::Scope host_lock;
    // Nesting follows the chain of render threads: a render started from inside a render is one
    // deeper than the render that started it, whatever other thread renders meanwhile.
    const int nesting = t_render_nesting;
    if (nesting >= kMaxRenderNesting)
        return PF_Err_BAD_CALLBACK_PARAM;
    const bool outermost = nesting == 0;
    ++render_nesting;
    if (outermost)
        last_error_.clear();
    PF_Err result = PF_Err_NONE;
    // Whatever leaves the work is the render's error; nothing may end the process. The render
    // thread's own host work holds the host lock; the effects it calls run without it.
    auto guarded = [&] {
        t_render_nesting = nesting + 1;
        HostLock::Scope render_lock;
        try {
            result = work();
        } catch (const RenderRefusal& e) {
            result = e.code();
            last_error_ = e.what();
        } catch (const std::bad_alloc& e) {
            result = PF_Err_OUT_OF_MEMORY;
            last_error_ = dynamic_cast<const RenderMemoryError*>(&e)
                              ? std::string("out of memory: ") + e.what()
                              : "out of memory";
        } catch (const std::exception& e) {
            result = PF_Err_INTERNAL_STRUCT_DAMAGED;
            last_error_ = std::string("an exception left the render: ") + e.what();
            host_.recordError(last_error_);
        } catch (...) {
            result = PF_Err_INTERNAL_STRUCT_DAMAGED;
            last_error_ = "an exception left the render";
            host_.recordError(last_error_);
        }
    };
    try {
        // The caller waits without the lock, so the render thread and other threads can take it.
        HostLock::Release waiting;
        std::thread worker(guarded);
        worker.join();
    } catch (const std::system_error& e) {
        result = PF_Err_OUT_OF_MEMORY;
        last_error_ = std::string("cannot start the render thread: ") + e.what();
    }
    --render_nesting;
    if (outermost && !result)
        last_error_.clear();
    return result;
}

PF_Err Renderer::renderLayerFrame(Layer& layer, double time, Image& out, int depth) {
    return renderLayerFrame(layer, time, out, depth, downsample_);
}

PF_Err Renderer::renderLayerFrame(Layer& layer, double time, Image& out, int depth, Downsample ds) {
    if (!depth)
        depth = host_.project().bit_depth;
    out.release();
    return onRenderThread([&] { return FrameRender(host_, depth, ds).layer(layer, time, out); });
}

PF_Err Renderer::renderFrame(Comp& comp, double time, Image& out, int depth) {
    return renderFrame(comp, time, out, depth, downsample_);
}

PF_Err Renderer::renderFrame(Comp& comp, double time, Image& out, int depth, Downsample ds) {
    if (!depth)
        depth = host_.project().bit_depth;
    out.release(); // before the new frame is charged
    return onRenderThread([&] { return FrameRender(host_, depth, ds).comp(comp, time, true, out); });
}

} // namespace host
