#pragma once

#include <utility>

#include <glbinding/gl33core/gl.h>

#include "Quorvale_render/gl_objects/error.h"
#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/rectangle.h"

// Owning handles of OpenGL objects and the small state helpers every pass uses. All of it works in
// the context current on the calling thread; a handle is valid only while its own context is.

namespace gl {

// One OpenGL object name, 0 for none; movable, not copyable. The destructor deletes the object and
// drops the error a failing delete may leave behind.
template <class Kind> class object {
public:
    object() = default;
    object(object&& other) noexcept : _name(std::exchange(other._name, 0)) {}
    object& operator=(object&& other) noexcept {
        if (this != &other) {
            reset();
            _name = std::exchange(other._name, 0);
        }
        return *this;
    }
    object(const object&) = delete;
    object& operator=(const object&) = delete;
    ~object() { reset(); }

    GLuint get() const { return _name; }
    explicit operator bool() const { return _name != 0; }

protected:
    explicit object(GLuint name) : _name(name) {}

    void reset() noexcept {
        if (_name != 0) {
            Kind::destroy(_name);
            discard_error();
            _name = 0;
        }
    }

    GLuint _name = 0;
};

struct texture_kind {
    static void destroy(GLuint name) noexcept;
};
struct framebuffer_kind {
    static void destroy(GLuint name) noexcept;
};
struct buffer_kind {
    static void destroy(GLuint name) noexcept;
};
struct vertex_array_kind {
    static void destroy(GLuint name) noexcept;
};
struct sampler_kind {
    static void destroy(GLuint name) noexcept;
};

class texture : public object<texture_kind> {
public:
    texture() = default;
    // A new texture bound to `target` on the active unit.
    static texture create(GLenum target);
    // A new texture name, neither bound nor given storage.
    static texture generate();
};

class framebuffer : public object<framebuffer_kind> {
public:
    framebuffer() = default;
    // A new framebuffer bound to `target` (every caller passes GL_DRAW_FRAMEBUFFER). Deleting it
    // leaves the default framebuffer bound to that target.
    static framebuffer create(GLenum target);
};

class buffer : public object<buffer_kind> {
public:
    buffer() = default;
    // A new buffer bound to GL_ARRAY_BUFFER.
    static buffer create();
};

class vertex_array : public object<vertex_array_kind> {
public:
    vertex_array() = default;
    // A new vertex array, bound.
    static vertex_array create();
};

// Sampler flag word; several bits that set the same parameter: the one applied last wins. Bits are
// applied in the order of this list.
enum sampler_flags : int {
    sampler_compare = 0x1000, // compare mode ref-to-texture, LEQUAL; implies sampler_border
    sampler_border = 0x2000,  // clamp to border in s and t, white border
    sampler_repeat_s = 0x1,
    sampler_repeat_t = 0x2,
    sampler_clamp_s = 0x4,
    sampler_clamp_t = 0x8,
    sampler_mirror_s = 0x400,
    sampler_mirror_t = 0x800,
    sampler_nearest = 0x10,                // min and mag nearest
    sampler_linear_mipmap_linear = 0x20,   // mag linear, min linear-mipmap-linear
    sampler_linear = 0x40,                 // min and mag linear
    sampler_nearest_mipmap_nearest = 0x80, // mag nearest, min nearest-mipmap-nearest
    sampler_linear_mipmap_nearest = 0x100, // mag linear, min linear-mipmap-nearest
    sampler_nearest_mipmap_linear = 0x200, // mag nearest, min nearest-mipmap-linear
};

class sampler : public object<sampler_kind> {
public:
    sampler() = default;
    // A new sampler configured from the flag word.
    static sampler create(int flags);
    // glBindSampler(unit index, this).
    void bind(GLuint unit_index) const;
};

// Applies a flag word to a sampler that has just been generated.
void configure_sampler(const sampler& s, int flags);

// A capability switched on for a scope.
class scoped_enable {
public:
    explicit scoped_enable(GLenum cap);
    ~scoped_enable();
    scoped_enable(scoped_enable&& other) noexcept
        : active(std::exchange(other.active, false)), _cap(other._cap) {}
    scoped_enable(const scoped_enable&) = delete;
    scoped_enable& operator=(const scoped_enable&) = delete;
    scoped_enable& operator=(scoped_enable&&) = delete;

private:
    bool active = false;
    GLenum _cap;
};

// The current program, vertex array, draw framebuffer and viewport; restored at the end of the
// scope (or by restore()). A saved name 0 is not restored.
class saved_state {
public:
    saved_state();
    ~saved_state();
    saved_state(const saved_state&) = delete;
    saved_state& operator=(const saved_state&) = delete;

    // Restores now; throws on a failed viewport or framebuffer restore. Later calls do nothing.
    void restore();

    GLint program = 0;
    GLint vertex_array = 0;
    GLint draw_framebuffer = 0;
    render::rectangle viewport;

private:
    bool _restored = false;
};

// glViewport over an inclusive rectangle (left, bottom, right, top).
void set_viewport(const render::rectangle& rect);

// A new draw framebuffer rendering into `level` of `tex` (attached at GL_COLOR_ATTACHMENT0 through
// `textarget`) with the viewport set to `rect` and the colour cleared to transparent black.
framebuffer bind_render_target(const render::rectangle& rect, GLuint tex, GLenum textarget, GLint level);
framebuffer bind_render_target(const render::rectangle& rect, const texture& tex, GLenum textarget,
                               GLint level);

// glActiveTexture(unit), checked.
void active_texture(GLenum unit);
// glBindTexture(target, tex) on the active unit, checked.
void bind_texture(GLenum target, GLuint tex);

} // namespace gl
