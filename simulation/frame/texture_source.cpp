/*
 * Turns one layer's frames into textures for a renderer. A source from the factory owns a frame
 * cache, filled at construction unless the layer ID is 0. frame_for_phase() writes the chosen time
 * into the cache's first entry, so it has to run before texture(), which checks entry 0 out and
 * wraps its pixels; release() then hands the frame back.
 */
#include "simulation/frame/texture_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Quorvale_render/renderer/texture_transfer.h"

namespace {

// x rounded to the nearest integer, halves away from zero, kept within int.
int Round(double x) {
    if (!std::isfinite(x))
        return 0;
    // Clamping comes before the cast, because converting a double outside int's range is
    // undefined.
    const double r = std::round(x);
    return static_cast<int>(std::clamp(r, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

gypsum::pixel_type PixelTypeOf(std::int32_t bits) {
    return bits == 32 ? gypsum::pixel_type::bits32
                      : (bits == 16 ? gypsum::pixel_type::bits16 : gypsum::pixel_type::bits8);
}

// With valid cleared, an entry that is never filled stays invalid, and texture() answers with the
// fallback pixel.
TextureCacheData StartingEntry(const TextureCacheData& templ, float frame_rate) {
    TextureCacheData entry = templ;
    entry.valid = false;
    entry.no_checkout = false;
    entry.layer_id = 0;
    entry.frame_rate = frame_rate;
    return entry;
}

} // namespace

// ---- Frame cache ----

AE_frame_cache_gypsum::AE_frame_cache_gypsum(const KeyInfo& key, const TextureCacheData& templ,
                                             std::int32_t layer_id, float time, float frame_rate)
    : cache(StartingEntry(templ, frame_rate)), key_(key), reader_(key, cache) {
    // Tests the argument, since StartingEntry has already zeroed the ID in the cache.
    if (layer_id != 0)
        FillTextureCacheData(key_, layer_id, cache, time, frame_rate);
}

AE_frame_cache_gypsum::~AE_frame_cache_gypsum() {
    try {
        release();
    } catch (...) {
        std::fprintf(stderr, "Quorvale: a layer frame could not be checked in\n");
    }
}

bool AE_frame_cache_gypsum::checkout(std::size_t index) {
    reader_.checkout(index);
    return !reader_.failed() && cache.valid;
}

void AE_frame_cache_gypsum::release() noexcept {
    reader_.release();
}

// ---- Texture source ----

Quorvale_texture_source::Quorvale_texture_source(std::int32_t bits, const KeyInfo& key, std::int32_t layer_id,
                                                 float time, float frame_rate)
    : bits_(bits) {
    TextureCacheData templ;
    templ.layer_id = layer_id;
    cache_ = std::make_shared<AE_frame_cache_gypsum>(key, templ, layer_id, time, frame_rate);
}

int Quorvale_texture_source::frame_for_phase(int mode, float phase) {
    if (mode != 2)
        return 0;
    TextureCacheData& cache = cache_->cache;
    const double rate = cache.frame_rate;
    const double scale = cache.duration.scale != 0 ? static_cast<double>(cache.duration.scale) : 1.0;
    // The frame of the phase among the layer's frames, the last one at phase 1.
    const int n = Round(static_cast<double>(cache.duration.value) / scale * rate);
    // Phase 1 would give n, one past the last frame, hence the cap. A duration of 3000 at scale
    // 600 and rate 25 is 5 s, so n = 125; phase 1 gives k = 124, t = 4.96 s and a return value of
    // 2976.
    const int k = std::min(Round(static_cast<double>(n) * phase), std::max(n - 1, 0));
    const double t = rate > 0.0 ? static_cast<double>(k) / rate : 0.0;
    // The entry keeps its own scale, which may differ from the duration's used for the return
    // value.
    if (!cache.times.empty())
        cache.times.front().value = Round(static_cast<double>(cache.times.front().scale) * t);
    return Round(t * static_cast<double>(cache.duration.scale));
}

std::shared_ptr<gypsum::texture> Quorvale_texture_source::texture() {
    TextureCacheData& cache = cache_->cache;
    if (!cache.valid)
        return gypsum::create_texture(gypsum::pixel_type::bits32, render::rectangle{0, 0, 0, 0}, 16,
                                      fallback_, 4);
    if (!cache_->checkout(0) || cache.views.empty() || cache.views.front().data == nullptr)
        return nullptr;
    const PF_LayerDef& view = cache.views.front();
    // Rectangle bounds are inclusive: a view 640 wide ends at 639. The pixel type follows the
    // output's bits, not the view.
    return gypsum::create_texture(PixelTypeOf(bits_),
                                  render::rectangle{0, 0, view.width - 1, view.height - 1},
                                  static_cast<int>(view.rowbytes), view.data, 4);
}

void Quorvale_texture_source::release() {
    if (cache_->cache.valid && !cache_->cache.no_checkout)
        cache_->release();
}

particles::texture_source_factory make_layer_texture_factory(std::int32_t bits, const KeyInfo& key,
                                                             float time, float frame_rate) {
    // `key` is captured by reference and kept so by each cache, so it must outlive the factory and
    // its sources.
    return
        [bits, &key, time, frame_rate](std::int32_t layer_id) -> std::shared_ptr<particles::texture_source> {
            return std::make_shared<Quorvale_texture_source>(bits, key, layer_id, time, frame_rate);
        };
}
