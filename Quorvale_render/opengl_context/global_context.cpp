/*
 * Keeps one shared renderer context in a function-local static that starts empty and is filled on
 * demand. get_global_gypsum_context takes no lock itself, so ensure_context and
 * destroy_global_gypsum_context hold the mutex before they call it.
 */
#include "Quorvale_render/opengl_context/global_context.h"

#include <mutex>

#include "Quorvale_render/renderer/renderer.h"

namespace particles {
namespace {

std::mutex& global_mutex() {
    static std::mutex m;
    return m;
}

} // namespace

std::shared_ptr<gypsum::context>& get_global_gypsum_context() {
    static std::shared_ptr<gypsum::context> global;
    return global;
}

std::shared_ptr<gypsum::context> ensure_context() {
    const std::lock_guard<std::mutex> lock(global_mutex());
    std::shared_ptr<gypsum::context>& global = get_global_gypsum_context();
    if (!global)
        global = gypsum::create_context();
    // The returned copy is made before the guard unlocks, so a destroy on another thread cannot
    // empty the pointer in between.
    return global;
}

void create_global_gypsum_context() {}

void destroy_global_gypsum_context() {
    std::shared_ptr<gypsum::context> released;
    {
        const std::lock_guard<std::mutex> lock(global_mutex());
        std::shared_ptr<gypsum::context>& global = get_global_gypsum_context();
        if (!global)
            global = gypsum::create_context();
        released = std::move(global);
    }
    // Destroyed outside the lock: its pooled render contexts go with it.
}

} // namespace particles
