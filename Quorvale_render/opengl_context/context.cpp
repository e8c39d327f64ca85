#include "Quorvale_render/opengl_context/context.h"

#include <cstdio>
#include <memory>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <glbinding/Binding.h>

namespace cgl {

const char* call_text(call c) {
    switch (c) {
    case call::get_display:
        return "eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)";
    case call::initialize_display:
        return "eglInitialize(display, &major, &minor)";
    case call::bind_api:
        return "eglBindAPI(EGL_OPENGL_API)";
    case call::create_context:
        return "eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes)";
    case call::make_current_ctx:
        return "eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, _ctx)";
    case call::make_current_prev:
        return "eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, _prev)";
    case call::make_current_scope_ctx:
        return "eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, _scope._ctx)";
    case call::make_current_scope_prev:
        return "eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, _scope._prev)";
    }
    return "";
}

std::string error_text(std::int32_t code, call c) {
    return "CGL Error: " + std::to_string(code) + " - " + call_text(c);
}

void check(std::int32_t code, call c) {
    if (code != EGL_SUCCESS)
        throw exception(error_text(code, c));
}

} // namespace cgl

namespace {

// A failed call is reported with the thread's EGL error, even in the odd case where the driver
// leaves that at EGL_SUCCESS: a failure is never passed over.
void check_result(bool ok, cgl::call c) {
    if (!ok)
        throw cgl::exception(cgl::error_text(eglGetError(), c));
}

EGLDisplay make_display() {
    auto get_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    check_result(get_display != nullptr, cgl::call::get_display);
    EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    check_result(display != EGL_NO_DISPLAY, cgl::call::get_display);
    EGLint major = 0;
    EGLint minor = 0;
    check_result(eglInitialize(display, &major, &minor) == EGL_TRUE, cgl::call::initialize_display);
    return display;
}

// Made once per process (a failed attempt is retried by the next context) and never terminated.
EGLDisplay display() {
    static const EGLDisplay d = make_display();
    return d;
}

// glbinding resolves entry points through the vendor-neutral dispatch, whose addresses are the same
// for every context, so all contexts share one glbinding slot, registered once. glbinding 2.1 cannot
// release a context's slot without damaging the slots of other live contexts, and registering a new
// slot resizes every function's state table while other threads may be calling through it.
glbinding::ContextHandle binding_handle() {
    static const glbinding::ContextHandle handle = [] {
        const auto h = static_cast<glbinding::ContextHandle>(reinterpret_cast<std::intptr_t>(display()));
        glbinding::Binding::initialize(h, false, false);
        return h;
    }();
    return handle;
}

// The binding-library step of construction and acquire: register (a known handle stays unchanged,
// entry points resolve on first use), then select on this thread.
void initialize_binding() {
    glbinding::Binding::initialize(binding_handle(), false, false);
    glbinding::Binding::useContext(binding_handle());
}

// The thread's current OpenGL context; the API is bound first so the query and the make-current
// calls below address OpenGL rather than the thread's default API.
EGLContext current_context() {
    check_result(eglBindAPI(EGL_OPENGL_API) == EGL_TRUE, cgl::call::bind_api);
    return eglGetCurrentContext();
}

void make_current(EGLContext ctx, cgl::call c) {
    check_result(eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, ctx) == EGL_TRUE, c);
}

} // namespace

namespace gl {

struct global_context::record {};

global_context::global_context() : _record(new record) {}

global_context::~global_context() {
    record* r = _record;
    _record = nullptr;
    delete r;
}

struct context::record {
    EGLContext ctx = EGL_NO_CONTEXT;
    struct {
        EGLContext ctx = EGL_NO_CONTEXT;
        EGLContext prev = EGL_NO_CONTEXT;
    } scope;
};

context::context(global_context&) : _record(nullptr) {
    auto r = std::make_unique<record>();
    const EGLDisplay d = display();
    binding_handle();
    check_result(eglBindAPI(EGL_OPENGL_API) == EGL_TRUE, cgl::call::bind_api);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    const EGLContext ctx = eglCreateContext(d, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    check_result(ctx != EGL_NO_CONTEXT, cgl::call::create_context);
    EGLContext prev = EGL_NO_CONTEXT;
    try {
        prev = current_context();
        make_current(ctx, cgl::call::make_current_ctx);
    } catch (...) {
        eglDestroyContext(d, ctx);
        throw;
    }
    try {
        initialize_binding();
    } catch (...) {
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, prev);
        eglDestroyContext(d, ctx);
        throw;
    }
    r->ctx = ctx;
    r->scope.ctx = ctx;
    r->scope.prev = prev;
    _record = r.release();
}

context::~context() {
    record* r = _record;
    if (!r)
        return;
    _record = nullptr;
    // A context re-acquired while it was already current would otherwise be restored onto itself.
    const EGLContext prev = r->scope.prev == r->ctx ? EGL_NO_CONTEXT : r->scope.prev;
    try {
        current_context();
        make_current(prev, cgl::call::make_current_prev);
    } catch (const std::exception& e) {
        log_failure(e.what());
    }
    eglDestroyContext(display(), r->ctx);
    delete r;
}

void context::release() {
    current_context();
    make_current(_record->scope.prev, cgl::call::make_current_scope_prev);
    _record->scope.prev = EGL_NO_CONTEXT;
}

void context::reacquire() {
    const EGLContext prev = current_context();
    make_current(_record->scope.ctx, cgl::call::make_current_scope_ctx);
    _record->scope.prev = prev;
    glbinding::Binding::useContext(binding_handle());
}

void* context::native() const {
    return _record ? _record->ctx : nullptr;
}

struct acquire_context::record {
    EGLContext ctx = EGL_NO_CONTEXT;
    EGLContext prev = EGL_NO_CONTEXT;
};

acquire_context::acquire_context(context& ctx) : _record(nullptr) {
    auto r = std::make_unique<record>();
    r->ctx = ctx._record->ctx;
    r->prev = current_context();
    make_current(r->ctx, cgl::call::make_current_ctx);
    try {
        initialize_binding();
    } catch (...) {
        eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, r->prev);
        throw;
    }
    _record = r.release();
}

acquire_context::~acquire_context() {
    record* r = _record;
    if (!r)
        return;
    _record = nullptr;
    try {
        current_context();
        make_current(r->prev, cgl::call::make_current_prev);
    } catch (const std::exception& e) {
        log_failure(e.what());
    }
    delete r;
}

void* current_native_context() {
    return current_context();
}

void log_failure(const char* what) noexcept {
    std::fprintf(stderr, "%s\n", what);
}

} // namespace gl
