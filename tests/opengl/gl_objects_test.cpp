/*
 * Runs the GL wrappers against a live context supplied by the fixture and checks results by
 * querying GL or reading pixels back. Drawing tests create a target, bind a program, call
 * bind_render_target, which attaches the texture, sets the viewport and clears, then draw a quad
 * and read the texture. Rectangles include both end coordinates, so {0, 0, 3, 3} is 4 by 4.
 * Handles delete their names on destruction, so block scopes decide when a framebuffer or saved
 * state ends. Failures arrive as gl::exception, whose text begins with the failing call for GL
 * errors.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glbinding/gl/gl.h>

#include "Quorvale_render/gl_objects/error.h"
#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/gl_objects/program.h"
#include "Quorvale_render/gl_objects/screen_program.h"
#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/shaders/catalogue.h"
#include "gl_test_support.h"

namespace {

using namespace gl33core;
using gl_test::context_test;

const char* const red_f = R"(#version 330 core
out vec4 f_color;
void main() {
    f_color = vec4(1.0, 0.0, 0.0, 1.0);
}
)";

// The message of the gl::exception `f` throws; empty when it throws none.
std::string gl_error_of(const std::function<void()>& f) {
    // An exception of another type is not caught and still fails the test. An empty result never
    // equals an expected message, so a call that failed to throw is noticed too.
    try {
        f();
    } catch (const gl::exception& e) {
        return e.what();
    }
    return {};
}

using GLObjects = context_test;

TEST_F(GLObjects, TheFiveNamedErrorsComeFromRealFailingCalls) {
    const struct {
        const char* what;
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {"an unknown capability", [] { gl::scoped_enable e(static_cast<GLenum>(0x1234)); },
         "glEnable(_cap):GL_INVALID_ENUM"},
        {"a negative viewport",
         [] {
             const gl::texture t = gl::make_render_target<render::vec4>({0, 0, 3, 3});
             // The width is -3 - 0 + 1 = -2, which glViewport rejects. The texture itself has
             // valid storage, so nothing else fails first.
             gl::bind_render_target({0, 0, -3, 3}, t, GL_TEXTURE_2D, 0);
         },
         "glViewport(rect.left, rect.bottom, rect.width(), rect.height()):GL_INVALID_VALUE"},
        {"a program whose last link failed",
         [] {
             gl_prog::screen_program p(gl_prog::glsl::programs::screenspace_v, nullptr, red_f);
             gl::shader second(GL_FRAGMENT_SHADER, red_f); // a second main
             // The program has linked once already. A second main makes the new link fail, which
             // sets the link status but raises no GL error, so the error appears when the program
             // is used.
             glAttachShader(p.program.get(), second.get());
             glLinkProgram(p.program.get());
             p.program.use();
         },
         "glUseProgram(_p):GL_INVALID_OPERATION"},
        {"an 8 GiB buffer",
         [] {
             const gl::buffer b = gl::buffer::create();
             // 1 << 33 bytes are 8 GiB. The data pointer is null, so no host memory of that size
             // is needed or read.
             gl_prog::upload(b, nullptr, std::size_t(1) << 33);
         },
         "glBufferData(target, size, pdata, GL_STATIC_DRAW):GL_OUT_OF_MEMORY"},
        {"a target without storage",
         [] {
             // The texture has been bound but given no image, so a framebuffer with it attached is
             // incomplete. The clear is the first call that reports this.
             const gl::texture t = gl::texture::create(GL_TEXTURE_2D);
             gl::bind_render_target({0, 0, 3, 3}, t, GL_TEXTURE_2D, 0);
         },
         "glClear(GL_COLOR_BUFFER_BIT):GL_INVALID_FRAMEBUFFER_OPERATION"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gl_error_of(c.call), c.message) << c.what;
        // Reading an error removes it from GL. Each case therefore leaves none pending that the
        // next one could mistake for its own.
        EXPECT_EQ(glGetError(), GL_NO_ERROR) << c.what;
    }
}

TEST_F(GLObjects, OtherErrorsAreNamedFromTheEnumTable) {
    int pushed = 0;
    const std::string message = gl_error_of([&] {
        // The depth of the debug group stack depends on the driver, so groups are pushed until one
        // overflows. The limit of 1000 ends the loop if no error comes.
        for (; pushed < 1000; ++pushed) {
            gl::glPushDebugGroup(gl::GL_DEBUG_SOURCE_APPLICATION, 1, -1, "probe");
            gl::check("glPushDebugGroup");
        }
    });
    // The throwing push skips ++pushed, so the counter equals the groups that were really opened,
    // and the pops balance them.
    for (int i = 0; i < pushed; ++i)
        gl::glPopDebugGroup();
    EXPECT_EQ(message, "glPushDebugGroup:Other OpenGL Error (GL_STACK_OVERFLOW)");
    EXPECT_EQ(gl::error_text("call", static_cast<GLenum>(0x0504)),
              "call:Other OpenGL Error (GL_STACK_UNDERFLOW)");
    // A value missing from the table gives empty parentheses instead of a failure.
    EXPECT_EQ(gl::error_text("call", static_cast<GLenum>(0x7fff0001)), "call:Other OpenGL Error ()");
}

// Builds the text from strings alone, so no context is needed. Lines are numbered from 1, a final
// line break does not add an empty line, and an empty line in the middle keeps its number. An
// empty log still contributes its line break.
TEST(ShaderFailureText, ListsEveryLineAndTheLog) {
    const struct {
        const char* source;
        const char* log;
        const char* text;
    } cases[] = {
        {"a\nb\nc", "log", "Shader compilation failed.\n1\t: a\n2\t: b\n3\t: c\nlog\n"},
        {"a\nb\n", "", "Shader compilation failed.\n1\t: a\n2\t: b\n\n"},
        {"a\n\nb\n", "x", "Shader compilation failed.\n1\t: a\n2\t: \n3\t: b\nx\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gl::shader_failure_text(c.source, c.log), c.text) << c.source;
    EXPECT_EQ(gl::link_failure_text(""), "Program link failed.\n\n");
}

TEST_F(GLObjects, AFailedCompilationListsTheSourceAndTheDriverLog) {
    const std::string source = "#version 330 core\nout vec4 c;\nvoid main() { c = undefined_name; }";
    const std::string message = gl_error_of([&] { gl::shader s(GL_FRAGMENT_SHADER, source); });
    const std::string listing = "Shader compilation failed.\n1\t: #version 330 core\n2\t: out vec4 c;\n"
                                "3\t: void main() { c = undefined_name; }\n";
    // This one is an ASSERT because the searches below start at the end of the listing, which
    // makes sense if the message really begins with it.
    ASSERT_EQ(message.substr(0, listing.size()), listing) << message;
    EXPECT_EQ(message.find("4\t: "), std::string::npos);
    // The name also occurs in the listed source, so the search starts after the listing to find it
    // in the driver's log.
    EXPECT_NE(message.find("undefined_name", listing.size()), std::string::npos)
        << "the driver's log follows";
    EXPECT_EQ(message.back(), '\n');
}

TEST_F(GLObjects, AFailedLinkReportsTheLog) {
    const std::string message = gl_error_of([] {
        // The fragment stage compiles but has no main, so the failure is left to the link step.
        gl::program p(gl_prog::glsl::programs::screenspace_v, nullptr, "#version 330 core\nout vec4 c;\n");
    });
    EXPECT_EQ(message.rfind("Program link failed.\n", 0), 0u) << message;
    // The compared text is what an empty log would give; anything longer means the driver's log is
    // included.
    EXPECT_GT(message.size(), std::string("Program link failed.\n\n").size());
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(GLObjects, AVertexStageWithoutTexCoordsStillBuilds) {
    const char* const no_uv_v = R"(#version 330 core
in vec3 v_pos;
void main() {
    gl_Position = vec4(v_pos, 1.0);
}
)";
    const gl_prog::screen_program p(no_uv_v, nullptr, red_f);
    // The location -1 means the stage has no such input. Building the program has to tolerate
    // that, although the quad's vertices carry texture coordinates.
    EXPECT_EQ(glGetAttribLocation(p.program.get(), "v_uv"), -1);
    EXPECT_EQ(p.vab.count, 4);
    const gl::texture target = gl::make_render_target<render::vec4>({0, 0, 1, 1});
    p.bind();
    {
        const gl::framebuffer f = gl::bind_render_target({0, 0, 1, 1}, target, GL_TEXTURE_2D, 0);
        p.draw_quad();
    }
    // The quad covers the whole viewport, so all four pixels are red and none keeps the clear
    // colour.
    for (const render::vec4& px : gl_test::read_texture(GL_TEXTURE_2D, target.get(), 2, 2))
        EXPECT_TRUE(gl_test::near(px, {1, 0, 0, 1}));
}

TEST_F(GLObjects, MatrixUniformsArriveAsTheSameMatrixOrAreSkipped) {
    // `used` affects the output and stays active. `unused` is declared but never read, so the
    // linker drops it and it has no location.
    const gl::program p(gl_prog::glsl::programs::screenspace_v, nullptr, R"(#version 330 core
uniform mat4 used;
uniform mat4 unused;
out vec4 f_color;
void main() {
    f_color = used[1];
}
)");
    // Each element gets its own value, 10 * row + column, so a transposed upload would show: m(2,
    // 3) is 23 and m(3, 2) is 32. GL returns columns one after another, which puts m(2, 3) at
    // seen[3 * 4 + 2], index 14.
    render::matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m(r, c) = static_cast<float>(10 * r + c);
    gl::set_uniform_matrix(p, "used", m, true);
    float seen[16] = {};
    glGetUniformfv(p.get(), glGetUniformLocation(p.get(), "used"), seen);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(seen[c * 4 + r], m(r, c)) << "row " << r << " column " << c; // GLSL column order

    // The last argument says whether the uniform is required. With false a missing one is skipped,
    // with true it throws.
    EXPECT_NO_THROW(gl::set_uniform_matrix(p, "unused", m, false));
    EXPECT_EQ(gl_error_of([&] { gl::set_uniform_matrix(p, "unused", m, true); }),
              "Could not bind attribute unused");
}

TEST_F(GLObjects, AnEmptyVertexListLeavesAFourByteBufferAndNoVertices) {
    const auto layout = gl_prog::screen_layout(0, 1);
    gl_prog::vertex_array_buffer vab(layout.data(), 2, sizeof(gl_prog::screen_vertex));
    // Filled with four vertices first, so the empty upload has to replace both the contents and
    // the count.
    vab.upload(gl_prog::full_screen_quad(0.0f));
    EXPECT_EQ(vab.count, 4);
    vab.upload(std::vector<gl_prog::screen_vertex>{});
    GLint size = 0;
    // The query goes to whatever buffer is bound to GL_ARRAY_BUFFER, so it relies on upload
    // leaving its own buffer bound.
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    // The buffer keeps a size of four bytes instead of zero, while the count of 0 keeps a draw
    // from using them.
    EXPECT_EQ(size, 4);
    EXPECT_EQ(vab.count, 0);
}

TEST_F(GLObjects, SamplerFlagWordsConfigureTheSampler) {
    const GLenum edge = GL_CLAMP_TO_EDGE;
    const GLenum border = GL_CLAMP_TO_BORDER;
    const GLenum repeat = GL_REPEAT;
    const GLenum mirror = GL_MIRRORED_REPEAT;
    const GLenum nearest = GL_NEAREST;
    const GLenum linear = GL_LINEAR;
    // The words combine filter and wrap bits. 0x49 is 0x40 + 0x08 + 0x01: 0x40 gives linear
    // filtering, 0x08 clamps T, and S repeats. 0x4c has 0x04 in place of 0x01, which clamps S as
    // well. Without a wrap bit both directions repeat, as for 0x10.
    const struct {
        int flags;
        GLenum wrap_s, wrap_t, min, mag, compare;
    } cases[] = {
        {0x10, repeat, repeat, nearest, nearest, GL_NONE},
        {0x1c, edge, edge, nearest, nearest, GL_NONE},
        {0x20, repeat, repeat, GL_LINEAR_MIPMAP_LINEAR, linear, GL_NONE},
        {0x49, repeat, edge, linear, linear, GL_NONE},
        {0x4c, edge, edge, linear, linear, GL_NONE},
        {0x80, repeat, repeat, GL_NEAREST_MIPMAP_NEAREST, nearest, GL_NONE},
        {0x109, repeat, edge, GL_LINEAR_MIPMAP_NEAREST, linear, GL_NONE},
        {0x200 | 0xc00, mirror, mirror, GL_NEAREST_MIPMAP_LINEAR, nearest, GL_NONE},
        {0x2040, border, border, linear, linear, GL_NONE},
        {0x1000, border, border, GL_NEAREST_MIPMAP_LINEAR, linear, GL_COMPARE_REF_TO_TEXTURE},
        {0x10 | 0x40, repeat, repeat, linear, linear, GL_NONE}, // the later bit wins
    };
    for (const auto& c : cases) {
        const gl::sampler s = gl::sampler::create(c.flags);
        auto param = [&](GLenum pname) {
            GLint v = 0;
            glGetSamplerParameteriv(s.get(), pname, &v);
            return static_cast<GLenum>(v);
        };
        EXPECT_EQ(param(GL_TEXTURE_WRAP_S), c.wrap_s) << std::hex << c.flags;
        EXPECT_EQ(param(GL_TEXTURE_WRAP_T), c.wrap_t) << std::hex << c.flags;
        EXPECT_EQ(param(GL_TEXTURE_MIN_FILTER), c.min) << std::hex << c.flags;
        EXPECT_EQ(param(GL_TEXTURE_MAG_FILTER), c.mag) << std::hex << c.flags;
        EXPECT_EQ(param(GL_TEXTURE_COMPARE_MODE), c.compare) << std::hex << c.flags;
        if (c.compare == GL_COMPARE_REF_TO_TEXTURE) {
            EXPECT_EQ(param(GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);
        }
        if (c.wrap_s == border) {
            float colour[4] = {};
            glGetSamplerParameterfv(s.get(), GL_TEXTURE_BORDER_COLOR, colour);
            // GL starts with a border of four zeros, so a sum of 4 shows that white was set.
            EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f) << "white border";
        }
    }
}

TEST_F(GLObjects, SavedStateRestoresWhatItSaved) {
    const gl_prog::screen_program first(gl_prog::glsl::programs::screenspace_v, nullptr, red_f);
    // Built from the same sources as the first but with its own names, so the queries below can
    // tell which of the two is bound.
    const gl_prog::screen_program second(gl_prog::glsl::programs::screenspace_v, nullptr, red_f);
    const gl::texture target = gl::make_render_target<render::vec4>({0, 0, 7, 7});
    auto current = [](GLenum flag) {
        GLint v = 0;
        glGetIntegerv(flag, &v);
        return v;
    };
    first.bind();
    const gl::framebuffer f = gl::bind_render_target({1, 2, 4, 6}, target, GL_TEXTURE_2D, 0);
    {
        gl::saved_state saved;
        EXPECT_TRUE(saved.viewport == (render::rectangle{1, 2, 4, 6}));
        second.bind();
        // `other` is declared after `saved` and so destroyed before it. Deleting the bound
        // framebuffer drops the binding to 0, and then `saved` puts f back. In the opposite order
        // the restored binding would depend on the deletion.
        const gl::framebuffer other = gl::bind_render_target({0, 0, 7, 7}, target, GL_TEXTURE_2D, 0);
    }
    EXPECT_EQ(current(GL_CURRENT_PROGRAM), static_cast<GLint>(first.program.get()));
    EXPECT_EQ(current(GL_VERTEX_ARRAY_BINDING), static_cast<GLint>(first.vab.vao.get()));
    EXPECT_EQ(current(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(f.get()));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The rectangle {1, 2, 4, 6} includes its ends, so it is 4 - 1 + 1 = 4 wide and 6 - 2 + 1 = 5
    // high.
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[1], 2);
    EXPECT_EQ(viewport[2], 4);
    EXPECT_EQ(viewport[3], 5);

    // Names that were 0 when the state was saved are left as the scope left them.
    glUseProgram(0);
    glBindVertexArray(0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    {
        gl::saved_state saved;
        second.bind();
    }
    // The saved program was 0, so it is not restored and the second program stays in use after the
    // scope.
    EXPECT_EQ(current(GL_CURRENT_PROGRAM), static_cast<GLint>(second.program.get()));
}

TEST_F(GLObjects, HandlesOwnTheirNameAndMoveIt) {
    gl::texture a = gl::texture::create(GL_TEXTURE_2D);
    const GLuint name = a.get();
    gl::texture b = std::move(a);
    // The moved-from handle holds 0, so a single owner remains to delete the name.
    EXPECT_EQ(a.get(), 0u);
    EXPECT_EQ(b.get(), name);
    EXPECT_EQ(glIsTexture(name), GL_TRUE);
    // Assigning an empty handle deletes the name held before.
    b = gl::texture();
    EXPECT_EQ(glIsTexture(name), GL_FALSE);

    // generate reserves a name without binding it, in contrast to create, after which the object
    // exists.
    gl::texture generated = gl::texture::generate();
    EXPECT_NE(generated.get(), 0u);
    EXPECT_EQ(glIsTexture(generated.get()), GL_FALSE) << "a name never bound has no object yet";
}

TEST_F(GLObjects, ScopedEnableSwitchesForTheScope) {
    {
        gl::scoped_enable blend(GL_BLEND);
        EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
    }
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
}

TEST_F(GLObjects, ARenderTargetIsClearedAndDrawnIntoOverItsRectangle) {
    const gl::texture target = gl::make_render_target<render::vec4>({0, 0, 3, 0});
    const gl_prog::screen_program p(gl_prog::glsl::programs::screenspace_v, nullptr, R"(#version 330 core
in vec2 f_uv;
out vec4 f_color;
void main() {
    f_color = vec4(f_uv, 0.0, 1.0);
}
)");
    p.bind();
    {
        // Columns 1 and 2 of the four are covered, a viewport of 2 by 1 pixels.
        const gl::framebuffer f = gl::bind_render_target({1, 0, 2, 0}, target, GL_TEXTURE_2D, 0);
        p.draw_quad();
    }
    GLint bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "deleting the framebuffer falls back to 0";
    const auto px = gl_test::read_texture(GL_TEXTURE_2D, target.get(), 4, 1);
    // The clear ignores the viewport and reaches the whole texture, so the columns outside the
    // rectangle are zero rather than undefined.
    EXPECT_TRUE(gl_test::near(px[0], {0, 0, 0, 0}));
    // Texture coordinates are taken at pixel centres within the viewport: 0.5 / 2 = 0.25 and 1.5 /
    // 2 = 0.75 across, 0.5 / 1 = 0.5 up.
    EXPECT_TRUE(gl_test::near(px[1], {0.25f, 0.5f, 0, 1}));
    EXPECT_TRUE(gl_test::near(px[2], {0.75f, 0.5f, 0, 1}));
    EXPECT_TRUE(gl_test::near(px[3], {0, 0, 0, 0}));
}

TEST_F(GLObjects, ACubeFaceProgramHandsOnTheFacePositionOfItsMatrix) {
    const gl_prog::cube_face_transform t(R"(#version 330 core
in vec3 f_pos;
in vec2 f_uv;
out vec4 f_color;
void main() {
    f_color = vec4(f_pos, f_uv.x);
}
)",
                                         GL_TEXTURE_CUBE_MAP,
                                         gl::sampler_linear | gl::sampler_clamp_s | gl::sampler_clamp_t);
    EXPECT_EQ(t.target, GL_TEXTURE_CUBE_MAP);
    GLint min_filter = 0;
    // Two samplers are involved. The one inside the program has mipmapped linear filtering, while
    // the transform's own sampler follows the flags passed in, as the clamp check on it shows.
    glGetSamplerParameteriv(t.program.sampler.get(), GL_TEXTURE_MIN_FILTER, &min_filter);
    EXPECT_EQ(static_cast<GLenum>(min_filter), GL_LINEAR_MIPMAP_LINEAR);
    GLint wrap = 0;
    glGetSamplerParameteriv(t.sampler.get(), GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(static_cast<GLenum>(wrap), GL_CLAMP_TO_EDGE);

    const gl::texture target = gl::make_render_target<render::vec4>({0, 0, 1, 1});
    t.program.bind();
    render::matrix shift = render::matrix::identity();
    // Row 0, column 3 is the x translation for column vectors. A transposed upload would leave x
    // where it was, and the pixels below would differ.
    shift(0, 3) = 1.0f;
    gl::set_uniform_matrix(t.program.program, "u_mat", shift, true);
    {
        const gl::framebuffer f = gl::bind_render_target({0, 0, 1, 1}, target, GL_TEXTURE_2D, 0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, t.program.vab.count);
    }
    const auto px = gl_test::read_texture(GL_TEXTURE_2D, target.get(), 2, 2);
    // Lower left pixel centre: quad position (-0.5, -0.5, 1), moved by the matrix, y negated.
    EXPECT_TRUE(gl_test::near(px[0], {0.5f, 0.5f, 1.0f, 0.25f}));
    // The upper right centre is (0.5, 0.5, 1). Moving x by 1 and negating y gives (1.5, -0.5, 1),
    // and u there is 0.75.
    EXPECT_TRUE(gl_test::near(px[3], {1.5f, -0.5f, 1.0f, 0.75f}));
}

} // namespace
