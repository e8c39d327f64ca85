/*
 * Checks a render context from construction to destruction on real OpenGL objects. The first test
 * builds one context, makes it current to probe its fixed textures with small shaders and to read
 * the BRDF table back, then destroys it while a second thread holds it current. The other two swap
 * one fragment shader for a broken one and look at what the failed construction leaves: the
 * exception text, the context that is current, and the GL names still in use.
 */
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_render/gl_objects/screen_program.h"
#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/render_context.h"
#include "gl_test_support.h"

namespace {

using namespace gl33core;
using render::vec4;

// The one render context of this test: construction compiles every program and bakes the BRDF
// table, so everything about a built context is checked on one.
TEST(RenderContext, BuildsEveryProgramAndItsFixedTexturesAndRestoresTheCurrentContext) {
    gl::global_context global;
    gl::context outer(global);
    const void* const outer_native = gl::current_native_context();

    // Held by pointer so that the test chooses the moment of destruction: the reset() further down
    // has to happen while the other thread still has this context current.
    auto ctx = std::make_unique<gypsum::render_context>(global);
    EXPECT_EQ(gl::current_native_context(), outer_native) << "construction restores the previous context";

    {
        gl::acquire_context scope(*ctx);
        // Additive blend function, seamless cube maps.
        GLint src = 0;
        GLint dst = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &src);
        glGetIntegerv(GL_BLEND_DST_RGB, &dst);
        EXPECT_EQ(static_cast<GLenum>(src), GL_ONE);
        EXPECT_EQ(static_cast<GLenum>(dst), GL_ONE);
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS), GL_TRUE);

        // The 1 x 1 textures sample to their value anywhere.
        for (const auto& [tex, value] :
             {std::pair{ctx->black_texture.get(), 0.0f}, std::pair{ctx->white_texture.get(), 1.0f}}) {
            // The shader stretches the coordinates past [0, 1], for example 0.1 becomes -0.7 and
            // 0.9 becomes 1.7, so the check also covers what the sampler returns outside the
            // texture.
            const auto out =
                gl_test::probe(R"(#version 330 core
uniform sampler2D u_tex;
in vec2 f_uv;
out vec4 f_color;
void main() {
    f_color = texture(u_tex, f_uv * 3.0 - 1.0);
}
)",
                               3, 2, [&](const gl::program& p) {
                                   const gl::sampler s = gl::sampler::create(gl::sampler_linear);
                                   gl::bind_texture_unit(p, "u_tex", GL_TEXTURE0, GL_TEXTURE_2D, tex, s);
                               });
            for (const vec4& v : out)
                EXPECT_TRUE(gl_test::near(v, {value, value, value, value}));
        }

        // The black cube samples transparent black in every direction.
        const auto cube = gl_test::probe(
            R"(#version 330 core
uniform samplerCube u_cube;
in vec2 f_uv;
out vec4 f_color;
void main() {
    vec2 a = f_uv * 6.2831853;
    f_color = texture(u_cube, vec3(cos(a.x) * sin(a.y), sin(a.x) * sin(a.y), cos(a.y))) + vec4(0.5);
}
)",
            4, 4, [&](const gl::program& p) {
                gl::bind_texture_unit(p, "u_cube", GL_TEXTURE0, GL_TEXTURE_CUBE_MAP,
                                      ctx->pipeline.black_cube->get(), ctx->pipeline.blur.sampler_linear);
            });
        // The shader adds 0.5 to what it samples, so black with zero alpha reads as 0.5 in all
        // four channels. A probe that drew nothing and stayed at zero would fail here instead of
        // passing for black.
        for (const vec4& v : cube)
            EXPECT_TRUE(gl_test::near(v, {0.5f, 0.5f, 0.5f, 0.5f}));

        // The BRDF table: 512 x 512 RG32F, about (1, 0) at N.V = 1 and roughness near 0.
        gl::bind_texture(GL_TEXTURE_2D, ctx->pipeline.brdf_lut->get());
        GLint width = 0;
        GLint height = 0;
        GLint format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(width, 512);
        EXPECT_EQ(height, 512);
        EXPECT_EQ(static_cast<GLenum>(format), GL_RG32F);
        const auto lut = gl_test::read_texture(GL_TEXTURE_2D, ctx->pipeline.brdf_lut->get(), 512, 512);
        // With 512 texels to a row, index 511 is the last column of row 0, the end of the N.V axis
        // on the row of lowest roughness.
        const vec4 smooth_head_on = lut[511];
        EXPECT_NEAR(smooth_head_on.x, 1.0f, 0.02f);
        EXPECT_NEAR(smooth_head_on.y, 0.0f, 0.02f);
        // Scale and bias stay within [0, 1] over the table.
        for (std::size_t i = 0; i < lut.size(); i += 997) {
            // The step 997 is odd and so shares no factor with the row length 512: each step moves
            // the column by 485 modulo 512 instead of returning to the same one. The 262144 texels
            // give 263 samples.
            EXPECT_GE(lut[i].x, 0.0f);
            EXPECT_LE(lut[i].x + lut[i].y, 1.001f) << i;
        }
    }
    EXPECT_EQ(gl::current_native_context(), outer_native);

    // Destroyed while its context is current on another thread: logged, not thrown, nothing deleted
    // in this thread's context, which stays current.
    std::mutex m;
    std::condition_variable cv;
    // Handshake between the two threads, read and written under m: 1 means the holder has the
    // context current, 2 means this thread has finished the destruction and its checks.
    int stage = 0;
    std::thread holder([&] {
        auto scope = std::make_unique<gl::acquire_context>(*ctx);
        std::unique_lock lock(m);
        stage = 1;
        cv.notify_all();
        // Waiting releases m, which lets the main thread see stage 1 and later set stage 2. The
        // scope stays alive throughout, so the context is current on this thread during the reset.
        cv.wait(lock, [&] { return stage == 2; });
        scope.reset();
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return stage == 1; });
    }
    const gl::texture own = gl::texture::create(GL_TEXTURE_2D);
    EXPECT_NO_THROW(ctx.reset());
    EXPECT_EQ(gl::current_native_context(), outer_native);
    // glIsTexture is true only for a name that has been bound at least once and not deleted since.
    EXPECT_EQ(glIsTexture(own.get()), GL_TRUE);
    {
        std::lock_guard lock(m);
        stage = 2;
    }
    // Stage 2 must be set before the join, or the holder would wait for it forever and the join
    // with it.
    cv.notify_all();
    holder.join();
}

TEST(RenderContext, ABrokenSourceThrowsTheCompileReportAndRestoresTheCurrentContext) {
    gl::global_context global;
    gl::context outer(global);
    const void* const outer_native = gl::current_native_context();
    gypsum::program_sources sources = gypsum::program_sources::catalogue();
    sources.mix_fragment =
        "#version 330 core\nout vec4 f_color;\nvoid main() {\n    f_color = no_such_value;\n}\n";
    try {
        gypsum::render_context ctx(global, sources);
        FAIL() << "built with a broken source";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(what.rfind("Shader compilation failed.\n", 0), 0u) << what;
        EXPECT_NE(what.find("4\t:     f_color = no_such_value;"), std::string::npos) << what;
    }
    EXPECT_EQ(gl::current_native_context(), outer_native);
}

class TexturePipeline : public gl_test::context_test {};

// A pipeline that fails part-way leaves no GL object behind in the current context.
TEST_F(TexturePipeline, AFailedConstructionDeletesWhatItBuilt) {
    gypsum::program_sources sources = gypsum::program_sources::catalogue();
    sources.brdf_fragment = "#version 330 core\nout vec2 f_color;\nvoid main() {\n    f_color = broken;\n}\n";
    EXPECT_THROW(gypsum::texture_pipeline pipeline(sources), std::runtime_error);
    // A deleted program lives on while it is current.
    glUseProgram(0);
    // The pipeline was never completed, so it cannot be asked for its names. The loop sweeps the
    // low names instead, since drivers commonly hand them out from 1 upwards; the glIs calls
    // answer GL_FALSE for an unused name without raising an error.
    for (GLuint name = 1; name < 64; ++name) {
        EXPECT_EQ(glIsProgram(name), GL_FALSE) << name;
        EXPECT_EQ(glIsTexture(name), GL_FALSE) << name;
        EXPECT_EQ(glIsBuffer(name), GL_FALSE) << name;
        EXPECT_EQ(glIsSampler(name), GL_FALSE) << name;
    }
}

} // namespace
