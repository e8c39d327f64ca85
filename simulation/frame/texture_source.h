#pragma once

// Layer frames as the OpenGL renderer's textures: a shared frame cache of one layer
// (AE_frame_cache_gypsum) that checks its frame out through the driver's layer_frame_reader, and the
// texture source over it (Quorvale_texture_source) that the driver's factory hands the renderer.
// Every host call here runs on the thread the host called.

#include <cstdint>
#include <memory>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "Quorvale_render/renderer/texture_source.h"
#include "simulation/textures/layer_frame_reader.h"

// The cached frames of one layer, shared by the texture sources made for it.
class AE_frame_cache_gypsum {
public:
    // Copies the template's lists and values, then clears valid, no_checkout and the layer ID, stores
    // the frame rate and, for a layer ID other than 0, fills the entry for `time` (seconds).
    AE_frame_cache_gypsum(const KeyInfo& key, const TextureCacheData& templ, std::int32_t layer_id,
                          float time, float frame_rate);
    AE_frame_cache_gypsum(const AE_frame_cache_gypsum&) = delete;
    AE_frame_cache_gypsum& operator=(const AE_frame_cache_gypsum&) = delete;
    // Checks a held frame in; a failure is logged, never thrown.
    ~AE_frame_cache_gypsum();

    // Checks out frame `index` of the cache; false (and the cache invalid) when that fails.
    bool checkout(std::size_t index);
    // Checks the held frame in, if any.
    void release() noexcept;

    TextureCacheData cache;

private:
    const KeyInfo& key_;
    layer_frame_reader reader_;
};

class Quorvale_texture_source : public particles::texture_source {
public:
    // `bits`: the output's bits per channel (8, 16 or 32). Makes the frame cache at once.
    Quorvale_texture_source(std::int32_t bits, const KeyInfo& key, std::int32_t layer_id, float time,
                            float frame_rate);

    // Mode 2 picks the frame of the phase of the layer's duration and makes it the cache's frame 0;
    // returns its time on the layer's scale. Other modes: 0, nothing changes.
    int frame_for_phase(int mode, float phase) override;
    // The cache's frame 0 over the checked-out pixels; a 1 x 1 opaque black float texture when the
    // cache is invalid; none when the check-out fails.
    std::shared_ptr<gypsum::texture> texture() override;
    void release() override;

    AE_frame_cache_gypsum& frame_cache() { return *cache_; }

private:
    std::int32_t bits_;
    std::shared_ptr<AE_frame_cache_gypsum> cache_;
    float fallback_[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // alpha, red, green, blue
};

// The driver's factory: a new source per layer ID with the frame's output bits, time and rate.
particles::texture_source_factory make_layer_texture_factory(std::int32_t bits, const KeyInfo& key,
                                                             float time, float frame_rate);
