/*
 * Gives the OpenGL tests a context per test and a way to run a fragment shader and get its output
 * back as floats. A probe expands the source's imports, builds a program, draws one quad into a
 * float target and copies that target into a vector. Callers hook in between the binding of the
 * program and the draw to set uniforms and textures. The GL calls need a current context, so the
 * helpers belong between the fixture's set-up and tear-down.
 */
#include "gl_test_support.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "Quorvale_render/gl_objects/screen_program.h"
#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/shaders/build/glsl_expand.h"
#include "Quorvale_render/shaders/catalogue.h"

// The sanitizer runtime of this compiler misreads the dynamic thread-local storage that the
// software OpenGL driver leaves behind and crashes in the leak check at exit; leaks are still
// checked with its interception of __tls_get_addr off. Options given in ASAN_OPTIONS come after.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

namespace {

// The lighting tables the renderer keeps go to the build's test output, not the user's cache.
[[maybe_unused]] const bool table_cache_set =
    setenv("QUORVALE_CACHE_DIR", QUORVALE_TEST_OUTPUT_DIR "/table-cache", 0) == 0;

} // namespace

namespace gl_test {

using namespace gl33core;

void context_test::SetUp() {
    context = std::make_unique<gl::context>(global);
}

// Drops the context while the fixture's `global` still exists, at a fixed point rather than at the
// fixture's destruction.
void context_test::TearDown() {
    context.reset();
}

std::string expand(const std::string& source) {
    // A name the catalogue does not hold yields nullopt, which leaves the reaction to
    // glsl_build::expand.
    return glsl_build::expand(source, [](std::string_view name) -> std::optional<glsl_build::module_text> {
        const char* text = gypsum::glsl::find(name);
        if (!text)
            return std::nullopt;
        // Aliases share their target's text; the text identifies the module.
        std::ostringstream id;
        id << static_cast<const void*>(text);
        return glsl_build::module_text{id.str(), text};
    });
}

std::vector<render::vec4> probe(const std::string& fragment, int width, int height,
                                const std::function<void(const gl::program&)>& setup) {
    return probe_stages(gl_prog::glsl::programs::screenspace_v, fragment, width, height, setup);
}

std::vector<render::vec4> probe_stages(const char* vertex, const std::string& fragment, int width, int height,
                                       const std::function<void(const gl::program&)>& setup) {
    const std::string source = expand(fragment);
    const gl_prog::screen_program program(vertex, nullptr, source.c_str());
    // The corners are inclusive: 4 x 1 pixels become the rectangle from 0, 0 to 3, 0.
    const render::rectangle rect{0, 0, width - 1, height - 1};
    const gl::texture target = gl::make_render_target<render::vec4>(rect);
    program.bind();
    const gl::framebuffer fbo = gl::bind_render_target(rect, target, GL_TEXTURE_2D, 0);
    if (setup)
        setup(program.program);
    program.draw_quad();
    return read_texture(GL_TEXTURE_2D, target.get(), width, height);
}

std::vector<render::vec4> read_texture(GLenum target, GLuint tex, int width, int height) {
    std::vector<render::vec4> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // A single cube face is a valid target for glGetTexImage but not for binding, so a target
    // other than GL_TEXTURE_2D binds the whole cube map.
    gl::bind_texture(target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, tex);
    // Row length 0 packs the rows tightly. A larger value left over from other code would make the
    // read run past the end of `pixels`, which holds exactly width x height entries.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(target, 0, GL_RGBA, GL_FLOAT, pixels.data());
    gl::check("glGetTexImage");
    return pixels;
}

std::vector<render::vec4> sample_texture(GLuint tex, int width, int height) {
    const gl::sampler nearest = gl::sampler::create(gl::sampler_nearest);
    return probe(R"(#version 330 core
uniform sampler2D u_tex;
out vec4 f_color;
void main() {
    f_color = texelFetch(u_tex, ivec2(gl_FragCoord.xy), 0);
}
)",
                 width, height, [&](const gl::program& p) {
                     gl::bind_texture_unit(p, "u_tex", GL_TEXTURE0, GL_TEXTURE_2D, tex, nearest);
                 });
}

::testing::AssertionResult near(const render::vec4& actual, const render::vec4& expected, float tolerance) {
    const float a[4] = {actual.x, actual.y, actual.z, actual.w};
    const float e[4] = {expected.x, expected.y, expected.z, expected.w};
    // The negated comparison makes a NaN fail too, since it compares false with everything.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(a[i] - e[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << actual << " is not " << expected << " within " << tolerance;
    return ::testing::AssertionSuccess();
}

} // namespace gl_test
