// Rendering: images in a project depth and the frame renderer, which runs each layer's effects
// through smart pre-render and smart render on a render thread and composites the layers.
#pragma once

#include "host/include/AE_Effect.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace host {

class Host;
struct Comp;
struct Layer;

// Image memory from calloc: memory fresh from the system comes zeroed, so a new image's pages are not
// written before the image's own content, and are faulted in by what fills them. A vector of it grows
// elements without writing them: each buffer is made whole at its size (Image::allocate), never grown
// inside its capacity.
template <class T> struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U> ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        void* p = std::calloc(n, sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    template <class U> void construct(U*) noexcept {} // calloc zeroed it
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const ZeroedAllocator<U>&) const noexcept { return true; }
};

// An image in a project depth: 8-bit, 16-bit (white 32768) or float ARGB, rows packed.
struct Image {
    int width = 0, height = 0, depth = 8;
    std::vector<uint8_t, ZeroedAllocator<uint8_t>> bytes;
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

// A render the project's content cannot give (a composition that contains itself, no font for a
// text layer): `code` is the render's error and what() says why.
class RenderRefusal : public std::runtime_error {
public:
    explicit RenderRefusal(const std::string& why, PF_Err code = PF_Err_BAD_CALLBACK_PARAM)
        : std::runtime_error(why), code_(code) {}
    PF_Err code() const { return code_; }

private:
    PF_Err code_;
};

// Resolution of a render: one pixel of every layer and frame for x by y of the project's. Effects
// see it as in_data's downsample_x = 1/x and downsample_y = 1/y.
struct Downsample {
    int x = 1, y = 1;
    bool operator==(const Downsample&) const = default;
};
constexpr int kMaxDownsample = 256;

// A side at a downsample factor: ceil(side / factor), so nothing shrinks to nothing.
inline int downsampled(int side, int factor) {
    return side <= 0 ? 0 : (side - 1) / factor + 1;
}

// `img` composited over `frame` with its top-left pixel at (ox, oy): straight-alpha "over", the
// image's alpha clamped to 0..1 and scaled by `opacity`, each channel quantized in the frame's depth.
// Rows are done in bands on the frame workers (row_bands.h).
void compositeOver(const Image& img, Image& frame, int ox, int oy, float opacity);

// Bytes of a width x height image in a depth; 0 for an empty or impossible size.
uint64_t imageBytes(int64_t width, int64_t height, int depth);

// Bytes this process may still take: the smallest of the physical memory, what RLIMIT_AS and
// RLIMIT_DATA leave above the process's current use, and the memory.max of its cgroup and the
// cgroups above it, where each is set (memory_limits.cpp). UINT64_MAX when none can be found.
uint64_t availableMemory();
// Half of availableMemory() (4 GiB when it cannot be found).
size_t defaultMemoryBudget();

class Renderer {
public:
    explicit Renderer(Host& host);
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // A comp frame in a depth (0 = the project's) at the renderer's downsample: per layer, its
    // source (a composition's layers composited in turn), each active effect's smart pre-render and
    // smart render on a render thread, then the layers composited.
    PF_Err renderFrame(Comp& comp, double time, Image& out, int depth = 0);
    PF_Err renderFrame(Comp& comp, double time, Image& out, int depth, Downsample downsample);
    // One layer's source with its active effects, at its own size (at the renderer's downsample).
    // `time` is the time of the layer's composition.
    PF_Err renderLayerFrame(Layer& layer, double time, Image& out, int depth = 0);
    PF_Err renderLayerFrame(Layer& layer, double time, Image& out, int depth, Downsample downsample);
    // Why the last failed render failed, in words (empty when it has only a code): out of memory,
    // or an exception that left the render thread.
    std::string lastError() const;

    // ---- Resolution ----
    // The downsample of the renders the host starts (frames, layer frames); the render suite's
    // renders take their render options' own. False, and nothing changed, for a factor outside
    // 1 to kMaxDownsample. Set between renders.
    bool setDownsample(int x, int y);
    Downsample downsample() const { return downsample_; }

    // ---- Memory budget ----
    // Every image a render, the render suite or the world suite makes is held against one budget
    // of bytes; it is checked before the pixels are allocated.
    // Allocates `img` (its old pixels given back first), charged to the budget until it is
    // released or destroyed. Throws RenderMemoryError when the budget has no room for it, or
    // std::bad_alloc when the system has none.
    void allocate(Image& img, int width, int height, int depth);
    // `bytes` of other render memory held against the budget until the charge is let go; `what`
    // names it in the refusal ("a 64 x 32 text mask").
    std::shared_ptr<const void> charge(uint64_t bytes, const std::string& what);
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
        Downsample downsample;
    };
    static thread_local RenderContext* render_context;

    std::atomic<bool> abort_requested{false}; // answered by the interact abort and progress callbacks
    // Raises abort_requested at a chosen abort poll: the next `polls` polls (interact abort and
    // progress callbacks, on any thread) answer as before, and the one after them raises the
    // request and reports the cancel. A negative count takes a pending countdown back. The request
    // then stays raised until it is cleared.
    void abortAfterPolls(long polls);
    // Answers one abort poll: true when the abort is requested, the countdown's last poll included.
    bool pollAbort();
    std::atomic<int> render_nesting{0}; // renders running (on every thread, nested ones too)

private:
    struct Budget {
        std::atomic<size_t> limit{0};
        std::atomic<size_t> in_use{0};
    };

    // Runs `work` on a render thread, as in an interactive host, and gives back its result.
    PF_Err onRenderThread(const std::function<PF_Err()>& work);

    // How deep the calling thread's render is nested (0 = not a render thread).
    static thread_local int t_render_nesting;

    Host& host_;
    std::atomic<long> abort_countdown_{-1}; // polls left before the request is raised; -1 none
    std::shared_ptr<Budget> budget_;        // shared with the charges, which may outlive the host
    std::string last_error_;
    Downsample downsample_;
};

} // namespace host
