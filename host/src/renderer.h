// Rendering: images in a project depth and the frame renderer, which runs each layer's effects
// through smart pre-render and smart render on a render thread and composites the layers.
#pragma once

#include "host/include/AE_Effect.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace host {

class Host;
struct Comp;
struct Layer;

// An image in a project depth: 8-bit, 16-bit (white 32768) or float ARGB, rows packed.
struct Image {
    int width = 0, height = 0, depth = 8;
    std::vector<uint8_t> bytes;
    size_t rowbytes() const { return size_t(width) * 4 * size_t(depth == 8 ? 1 : depth == 16 ? 2 : 4); }
    void allocate(int w, int h, int d);
    PF_EffectWorld world();
    // Pixel as floats (A, R, G, B), white = 1.
    void get(int x, int y, float out[4]) const;
    void set(int x, int y, const float in[4]);
};

class Renderer {
public:
    explicit Renderer(Host& host);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A comp frame in a depth (0 = the project's): per layer, each active effect's smart pre-render
    // and smart render on a render thread, then the layers composited.
    PF_Err renderFrame(Comp& comp, double time, Image& out, int depth = 0);
    // One layer's source with its active effects, at its own size.
    PF_Err renderLayerFrame(Layer& layer, double time, Image& out, int depth = 0);

    // Per-render context for the smart callbacks.
    struct RenderContext {
        Image* input = nullptr;
        Image* output = nullptr;
        PF_EffectWorld in_world{}, out_world{};
        std::vector<uint8_t> guid;
        double time = 0;
    };
    static thread_local RenderContext* render_context;

    std::atomic<bool> abort_requested{false}; // answered by the interact abort and progress callbacks
    std::atomic<int> render_nesting{0};       // renders started from inside renders

private:
    Host& host_;
};

} // namespace host
