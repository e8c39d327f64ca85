#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Offscreen OpenGL contexts on EGL (surfaceless Mesa platform): a context owns one EGL context of
// OpenGL 3.3 core or later, without config, surfaces or sharing. Make-current and restore pair like
// a stack on one thread. Every make-current through this file also selects the context in glbinding
// on the calling thread, so the GL entry points can be called afterwards.

namespace cgl {

// A failing context call. Text: "CGL Error: <decimal error code> - <call text>".
class exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The checked context calls, one call text each.
enum class call {
    get_display,
    initialize_display,
    bind_api,
    create_context,
    make_current_ctx,
    make_current_prev,
    make_current_scope_ctx,
    make_current_scope_prev,
};

// The call text of a checked call, as it is reported.
const char* call_text(call c);

// "CGL Error: <code> - <call text>".
std::string error_text(std::int32_t code, call c);

// Throws cgl::exception for any code but EGL_SUCCESS (0x3000).
void check(std::int32_t code, call c);

} // namespace cgl

namespace gl {

// The process-wide token a context is made from. It carries no OpenGL state and makes no platform
// call; the EGL display is made once per process by the first context and never terminated (the
// driver cannot be unloaded cleanly).
class global_context {
public:
    global_context();
    ~global_context();
    global_context(const global_context&) = delete;
    global_context& operator=(const global_context&) = delete;

private:
    struct record;
    record* _record;
};

// One OpenGL context. Current on the constructing thread after construction; release() makes the
// thread's previous context current again; reacquire() makes this one current on the calling thread
// (any thread); the destructor restores what reacquire() (or construction) replaced and destroys it.
class context {
public:
    explicit context(global_context& global);
    ~context();
    context(const context&) = delete;
    context& operator=(const context&) = delete;

    void release();
    void reacquire();

    // The EGL context handle.
    void* native() const;

private:
    friend class acquire_context;
    struct record;
    record* _record;
};

// Makes a context current on the calling thread for the scope and restores the thread's previous
// context at its end. Scopes must end on their own thread, the latest first.
class acquire_context {
public:
    explicit acquire_context(context& ctx);
    ~acquire_context();
    acquire_context(const acquire_context&) = delete;
    acquire_context& operator=(const acquire_context&) = delete;

private:
    struct record;
    record* _record;
};

// The EGL context current on the calling thread, null when none is.
void* current_native_context();

// Writes one line to the standard error stream; used where a destructor cannot pass a failure on.
void log_failure(const char* what) noexcept;

} // namespace gl
