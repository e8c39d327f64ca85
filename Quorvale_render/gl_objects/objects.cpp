/*
 * Creates, binds and configures OpenGL objects behind owning handles, checking for an error after
 * each step and throwing on one. Factories write the new name straight into a handle, which
 * deletes it if a later step throws. Passes typically hold a saved_state around their work, call
 * bind_render_target to draw into a texture, and let destructors undo things. Bindings are shared
 * context state, so create changes what is current, while texture::generate and sampler::create
 * leave the bindings alone.
 */
#include "Quorvale_render/gl_objects/objects.h"

#include <exception>

#include "Quorvale_render/opengl_context/context.h"

namespace gl {

void texture_kind::destroy(GLuint name) noexcept {
    glDeleteTextures(1, &name);
}
void framebuffer_kind::destroy(GLuint name) noexcept {
    glDeleteFramebuffers(1, &name);
}
void buffer_kind::destroy(GLuint name) noexcept {
    glDeleteBuffers(1, &name);
}
void vertex_array_kind::destroy(GLuint name) noexcept {
    glDeleteVertexArrays(1, &name);
}
void sampler_kind::destroy(GLuint name) noexcept {
    glDeleteSamplers(1, &name);
}

// Each factory generates into the new handle first, so a later failing step deletes the name.
texture texture::create(GLenum target) {
    texture t = generate();
    glBindTexture(target, t._name);
    check("glBindTexture(target, _tex)");
    return t;
}

texture texture::generate() {
    texture t;
    // The name lands directly in the handle. If generation fails it stays 0, and the destructor
    // then has nothing to delete.
    glGenTextures(1, &t._name);
    check("gen(1, h.ptr())");
    return t;
}

framebuffer framebuffer::create(GLenum target) {
    framebuffer f;
    glGenFramebuffers(1, &f._name);
    check("gen(1, h.ptr())");
    // A generated name becomes a framebuffer object when it is first bound, so attachments can be
    // made after this line and not before.
    glBindFramebuffer(target, f._name);
    check("glBindFramebuffer(target, _fbo)");
    return f;
}

buffer buffer::create() {
    buffer b;
    glGenBuffers(1, &b._name);
    check("gen(1, h.ptr())");
    glBindBuffer(GL_ARRAY_BUFFER, b._name);
    check("glBindBuffer(target, _buf)");
    return b;
}

vertex_array vertex_array::create() {
    vertex_array v;
    glGenVertexArrays(1, &v._name);
    check("gen(1, h.ptr())");
    glBindVertexArray(v._name);
    check("glBindVertexArray(_vao)");
    return v;
}

sampler sampler::create(int flags) {
    sampler s;
    glGenSamplers(1, &s._name);
    check("gen(1, h.ptr())");
    configure_sampler(s, flags);
    return s;
}

void sampler::bind(GLuint unit_index) const {
    // Takes a plain index such as 3, unlike active_texture, which takes the enum GL_TEXTURE3.
    glBindSampler(unit_index, _name);
    check("glBindSampler(textureunit, _samp)");
}

namespace {

// The caller supplies the call text because the exception should name the exact parameter and
// value that failed.
void sampler_parameter(GLuint s, GLenum pname, GLenum value, const char* call) {
    glSamplerParameteri(s, pname, static_cast<GLint>(value));
    check(call);
}

// The wrap and filter flags, each with its parameter settings in the order they are made.
struct sampler_setting {
    // A flag may have several rows: the filter flags use one for minification and one for
    // magnification.
    int flag;
    GLenum pname;
    GLenum value;
    const char* call;
};
// Row order is part of the behaviour, since a later row overwrites an earlier one for the same
// parameter. Flags 0x5, repeat and clamp in s, set GL_REPEAT first and end with GL_CLAMP_TO_EDGE.
const sampler_setting kSamplerSettings[] = {
    {sampler_repeat_s, GL_TEXTURE_WRAP_S, GL_REPEAT,
     "glSamplerParameteri(_samp, GL_TEXTURE_WRAP_S, GL_REPEAT)"},
    {sampler_repeat_t, GL_TEXTURE_WRAP_T, GL_REPEAT,
     "glSamplerParameteri(_samp, GL_TEXTURE_WRAP_T, GL_REPEAT)"},
    {sampler_clamp_s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE,
     "glSamplerParameteri(_samp, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE)"},
    {sampler_clamp_t, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE,
     "glSamplerParameteri(_samp, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE)"},
    {sampler_mirror_s, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT,
     "glSamplerParameteri(_samp, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT)"},
    {sampler_mirror_t, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT,
     "glSamplerParameteri(_samp, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT)"},
    {sampler_nearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST,
     "glSamplerParameteri(_samp, GL_TEXTURE_MIN_FILTER, GL_NEAREST)"},
    {sampler_nearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST,
     "glSamplerParameteri(_samp, GL_TEXTURE_MAG_FILTER, GL_NEAREST)"},
    {sampler_linear_mipmap_linear, GL_TEXTURE_MAG_FILTER, GL_LINEAR,
     "glSamplerParameteri(_samp, GL_TEXTURE_MAG_FILTER, GL_LINEAR)"},
    {sampler_linear_mipmap_linear, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR,
     "glSamplerParameteri(_samp, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR)"},
    {sampler_linear, GL_TEXTURE_MAG_FILTER, GL_LINEAR,
     "glSamplerParameteri(_samp, GL_TEXTURE_MAG_FILTER, GL_LINEAR)"},
    {sampler_linear, GL_TEXTURE_MIN_FILTER, GL_LINEAR,
     "glSamplerParameteri(_samp, GL_TEXTURE_MIN_FILTER, GL_LINEAR)"},
    {sampler_nearest_mipmap_nearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST,
     "glSamplerParameteri(_samp, GL_TEXTURE_MAG_FILTER, GL_NEAREST)"},
    {sampler_nearest_mipmap_nearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST,
     "glSamplerParameteri(_samp, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST)"},
    {sampler_linear_mipmap_nearest, GL_TEXTURE_MAG_FILTER, GL_LINEAR,
     "glSamplerParameteri(_samp, GL_TEXTURE_MAG_FILTER, GL_LINEAR)"},
    {sampler_linear_mipmap_nearest, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST,
     "glSamplerParameteri(_samp, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST)"},
    {sampler_nearest_mipmap_linear, GL_TEXTURE_MAG_FILTER, GL_NEAREST,
     "glSamplerParameteri(_samp, GL_TEXTURE_MAG_FILTER, GL_NEAREST)"},
    {sampler_nearest_mipmap_linear, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR,
     "glSamplerParameteri(_samp, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR)"},
};

} // namespace

void configure_sampler(const sampler& samp, int flags) {
    const GLuint s = samp.get();
    if (flags & sampler_compare) {
        sampler_parameter(s, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE,
                          "glSamplerParameteri(_samp, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE)");
        sampler_parameter(s, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL,
                          "glSamplerParameteri(_samp, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL)");
        // Outside the texture a comparison then meets the border value 1, and a reference up to 1
        // passes LEQUAL, so lookups beyond the edge count as passing.
        flags |= sampler_border;
    }
    // Handled before the table, so an explicit wrap flag overrides the border. sampler_compare
    // with sampler_clamp_s ends with edge clamping in s and the border in t.
    if (flags & sampler_border) {
        sampler_parameter(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER,
                          "glSamplerParameteri(_samp, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER)");
        sampler_parameter(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER,
                          "glSamplerParameteri(_samp, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER)");
        const GLfloat border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
        check("glSamplerParameterfv(_samp, GL_TEXTURE_BORDER_COLOR, border)");
    }
    // A parameter that no flag touches keeps the OpenGL default: repeat for wrapping, linear for
    // magnification and a mipmapped filter for minification.
    for (const sampler_setting& row : kSamplerSettings)
        if (flags & row.flag)
            sampler_parameter(s, row.pname, row.value, row.call);
}

scoped_enable::scoped_enable(GLenum cap) : _cap(cap) {
    glEnable(_cap);
    check("glEnable(_cap)");
    active = true;
}

scoped_enable::~scoped_enable() {
    // A moved-from object has active false, so the capability is switched off once, by the object
    // that took it over. It is switched off even if it was already on before the scope.
    if (active) {
        glDisable(_cap);
        discard_error();
    }
}

namespace {

GLint get_integer(GLenum flag) {
    GLint p = 0;
    glGetIntegerv(flag, &p);
    check("glGetIntegerv(flag, &p)");
    return p;
}

} // namespace

saved_state::saved_state() {
    program = get_integer(GL_CURRENT_PROGRAM);
    vertex_array = get_integer(GL_VERTEX_ARRAY_BINDING);
    draw_framebuffer = get_integer(GL_DRAW_FRAMEBUFFER_BINDING);
    GLint dims[4] = {};
    glGetIntegerv(GL_VIEWPORT, dims);
    check("glGetIntegerv(GL_VIEWPORT, dims)");
    // OpenGL reports origin and size, while the rectangle holds inclusive corners: 0, 0, 1920,
    // 1080 becomes 0, 0, 1919, 1079. set_viewport converts back through width() and height().
    viewport = {dims[0], dims[1], dims[0] + dims[2] - 1, dims[1] + dims[3] - 1};
}

saved_state::~saved_state() {
    try {
        restore();
    } catch (const std::exception& e) {
        log_failure(e.what());
    }
}

void saved_state::restore() {
    if (_restored)
        return;
    // Set before the work, so that after a throwing restore() the destructor does not try again.
    _restored = true;
    set_viewport(viewport);
    if (draw_framebuffer != 0) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw_framebuffer));
        // A throw here skips the vertex array and the program, which then stay as they are.
        check("glBindFramebuffer(GL_DRAW_FRAMEBUFFER, p)");
    }
    if (vertex_array != 0) {
        glBindVertexArray(static_cast<GLuint>(vertex_array));
        // The saved vertex array may have been deleted in the meantime. Dropping the error lets
        // the program below still be restored.
        discard_error();
    }
    if (program != 0) {
        glUseProgram(static_cast<GLuint>(program));
        discard_error();
    }
}

void set_viewport(const render::rectangle& rect) {
    glViewport(rect.x0, rect.y0, rect.width(), rect.height());
    check("glViewport(rect.left, rect.bottom, rect.width(), rect.height())");
}

framebuffer bind_render_target(const render::rectangle& rect, GLuint tex, GLenum textarget, GLint level) {
    framebuffer f = framebuffer::create(GL_DRAW_FRAMEBUFFER);
    set_viewport(rect);
    // GL_FRAMEBUFFER means the draw target in this call, which is where create has just bound the
    // new framebuffer.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, textarget, tex, level);
    check("glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, textarget, _tex, level)");
    const GLenum attachment = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &attachment);
    check("glDrawBuffers(1, &attachment)");
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    check("glClearColor(0, 0, 0, 0)");
    // Clearing is not limited by the viewport, so the attached level is cleared beyond rect as
    // well, within the scissor and colour mask in force.
    glClear(GL_COLOR_BUFFER_BIT);
    check("glClear(GL_COLOR_BUFFER_BIT)");
    // The framebuffer stays bound while the caller keeps the handle. Dropping the result would
    // delete it at once and send drawing to the default framebuffer.
    return f;
}

framebuffer bind_render_target(const render::rectangle& rect, const texture& tex, GLenum textarget,
                               GLint level) {
    return bind_render_target(rect, tex.get(), textarget, level);
}

void active_texture(GLenum unit) {
    // Later texture binds go to this unit until it is changed, so bind_texture depends on the last
    // call made here.
    glActiveTexture(unit);
    check("glActiveTexture(textureunit)");
}

void bind_texture(GLenum target, GLuint tex) {
    glBindTexture(target, tex);
    check("glBindTexture(target, _tex)");
}

} // namespace gl
