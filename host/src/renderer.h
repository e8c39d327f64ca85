// Rendering: images in a project depth and the frame renderer, which runs each layer's effects
// through smart pre-render and smart render on a render thread and composites the layers.
#pragma once

#include "host/include/AE_Effect.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace host {

class Host;
struct Comp;
struct Layer;

// An image in a project depth: 8-bit, 16-bit (white 32768) or float ARGB, rows packed.
struct Image {
    int width = 0, height = 0, depth = 8;
    std::vector<uint8_t> bytes;
    // The renderer's memory budget charge for `bytes` (Renderer::allocate), given back with them.
    std::shared_ptr<const void> charge;
    size_t rowbytes() const { return size_t(width) * 4 * size_t(depth == 8 ? 1 : depth == 16 ? 2 : 4); }
    // Unchecked: images the renderer makes go through Renderer::allocate.
    void allocate(int w, int h, int d);
    void release(); // empty, its bytes and charge given back
    PF_EffectWorld world();
    // Pixel as floats (A, R, G, B), white = 1.
    void get(int x, int y, float out[4]) const;
    void set(int x, int y, const float in[4]);
};

// An image refused by the renderer's memory budget; what() says what it needed.
class RenderMemoryError : public std::bad_alloc {
public:
    explicit RenderMemoryError(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// Bytes of a width x height image in a depth; 0 for an empty or impossible size.
uint64_t imageBytes(int64_t width, int64_t height, int depth);

// Half the physical memory (4 GiB when it cannot be found).
size_t defaultMemoryBudget();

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
    // Why the last failed render failed, in words (empty when it has only a code): out of memory,
    // or an exception that left the render thread.
    const std::string& lastError() const { return last_error_; }

    // ---- Memory budget ----
    // Every image a render, the render suite or the world suite makes is held against one budget
    // of bytes; it is checked before the pixels are allocated.
    // Allocates `img` (its old pixels given back first), charged to the budget until it is
    // released or destroyed. Throws RenderMemoryError when the budget has no room for it, or
    // std::bad_alloc when the system has none.
    void allocate(Image& img, int width, int height, int depth);
    // Whether `bytes` more would fit now (for memory the budget does not hold, such as PF worlds).
    bool fits(uint64_t bytes) const;
    size_t memoryBudget() const;
    void setMemoryBudget(size_t bytes);
    size_t memoryInUse() const;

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
    struct Budget {
        std::atomic<size_t> limit{0};
        std::atomic<size_t> in_use{0};
    };

    // Runs `work` on a render thread, as in an interactive host, and gives back its result.
    PF_Err onRenderThread(const std::function<PF_Err()>& work);

    Host& host_;
    std::shared_ptr<Budget> budget_; // shared with the charges, which may outlive the host
    std::string last_error_;
};

} // namespace host
