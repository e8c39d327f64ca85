/*
 * Checks how GL contexts become current, step aside and come back, on one thread and across
 * several. A context is current from construction until release, which brings back whatever was
 * current before; reacquire and the scoped acquire_context repeat that pattern, so nested uses
 * must unwind in reverse. EGL lets a context be current on one thread at a time, so the tests
 * release before handing over and use latches to force the conflicts they want. Failures surface
 * as exceptions naming the call, except in destructors, which log.
 */
#include <future>
#include <latch>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <glbinding/gl/gl.h>

#include "Quorvale_render/gl_objects/error.h"
#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/opengl_context/context.h"

namespace {

using namespace gl33core;

constexpr std::int32_t bad_access = 0x3002; // EGL_BAD_ACCESS: the context is current on another thread

// A GL call that needs a selected, working binding: a texture made and deleted.
bool gl_works() {
    gl::texture t = gl::texture::create(GL_TEXTURE_2D);
    // A texture name counts as a texture after its first bind, so this is true when create has
    // bound it in a current context.
    return glIsTexture(t.get()) == GL_TRUE;
}

// 12290 is 0x3002 in decimal, the code of bad_access below the same name in EGL. 0x3000 is
// EGL_SUCCESS and passes the check; the next code up is an error and throws.
TEST(OpenGLContext, ErrorTextGivesTheDecimalCodeAndTheCall) {
    EXPECT_EQ(cgl::error_text(12290, cgl::call::make_current_ctx),
              "CGL Error: 12290 - eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, _ctx)");
    EXPECT_NO_THROW(cgl::check(0x3000, cgl::call::bind_api));
    EXPECT_THROW(cgl::check(0x3001, cgl::call::get_display), cgl::exception);
}

TEST(OpenGLContext, ANewContextIsCurrentCoreProfileOfAtLeast33) {
    gl::global_context global;
    gl::context ctx(global);
    EXPECT_EQ(gl::current_native_context(), ctx.native());
    GLint major = 0;
    GLint minor = 0;
    GLint profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Joins the two numbers for one comparison: 3.3 gives 33 and 4.6 gives 46.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(static_cast<unsigned>(profile) & static_cast<unsigned>(GL_CONTEXT_CORE_PROFILE_BIT));
    ctx.release();
}

TEST(OpenGLContext, ReleaseRestoresTheContextCurrentBeforeConstruction) {
    gl::global_context global;
    gl::context outer(global);
    {
        gl::context inner(global);
        EXPECT_EQ(gl::current_native_context(), inner.native());
        inner.release();
        EXPECT_EQ(gl::current_native_context(), outer.native());
        EXPECT_TRUE(gl_works());
        // Destroyed without reacquire: the restore sets the null context released into.
    }
    EXPECT_EQ(gl::current_native_context(), nullptr);
    // The destruction of inner left nothing current, although outer was never released itself, so
    // outer has to be made current again.
    outer.reacquire();
    EXPECT_EQ(gl::current_native_context(), outer.native());
    outer.release();
    EXPECT_EQ(gl::current_native_context(), nullptr);
}

TEST(OpenGLContext, NestedAcquireScopesRestoreInReverseOrder) {
    gl::global_context global;
    gl::context a(global);
    a.release();
    gl::context b(global);
    b.release();
    gl::context c(global);
    {
        // The first scope remembers c and the second remembers a. Leaving them therefore gives a,
        // then c.
        gl::acquire_context first(a);
        EXPECT_EQ(gl::current_native_context(), a.native());
        {
            gl::acquire_context second(b);
            EXPECT_EQ(gl::current_native_context(), b.native());
        }
        EXPECT_EQ(gl::current_native_context(), a.native());
        EXPECT_TRUE(gl_works());
    }
    EXPECT_EQ(gl::current_native_context(), c.native());
    c.release();
}

TEST(OpenGLContext, ObjectsOfOneContextAreNotSeenInAnother) {
    gl::global_context global;
    gl::context a(global);
    a.release();
    gl::context b(global);
    b.release();
    GLuint name = 0;
    gl::texture t;
    {
        gl::acquire_context in_a(a);
        t = gl::texture::create(GL_TEXTURE_2D);
        name = t.get();
        EXPECT_EQ(glIsTexture(name), GL_TRUE);
        {
            gl::acquire_context in_b(b);
            // The contexts share no objects, so a name made in one means nothing in the other.
            EXPECT_EQ(glIsTexture(name), GL_FALSE);
        }
        // The texture is dropped while its own context is current, because deletion acts on the
        // current context. Left to the end of the test, it would run with none.
        t = gl::texture();
    }
}

TEST(OpenGLContext, DestroyingOneContextLeavesTheOthersWorking) {
    gl::global_context global;
    gl::context first(global);
    {
        gl::context second(global);
        EXPECT_TRUE(gl_works());
        second.release();
    }
    first.reacquire();
    EXPECT_TRUE(gl_works());
    // A context made and destroyed on another thread while this one stays in use.
    std::thread([&global] {
        gl::context other(global);
        // This context is not released explicitly, so its destructor alone has to end its use on
        // the thread.
        EXPECT_TRUE(gl_works());
    }).join();
    EXPECT_TRUE(gl_works());
    first.release();
}

TEST(OpenGLContext, ReleasedOnOneThreadAndUsedOnAnotherAfterReacquire) {
    gl::global_context global;
    gl::context ctx(global);
    gl::texture made_here = gl::texture::create(GL_TEXTURE_2D);
    const GLuint name = made_here.get();
    // Without this release the other thread could not make the context current.
    ctx.release();
    std::thread([&] {
        ctx.reacquire();
        EXPECT_EQ(gl::current_native_context(), ctx.native());
        EXPECT_EQ(glIsTexture(name), GL_TRUE);
        EXPECT_TRUE(gl_works());
        // Deletes the texture while its context is current here. The handle is empty afterwards,
        // so its destructor on the first thread has nothing left to delete.
        made_here = gl::texture();
        ctx.release();
        EXPECT_EQ(gl::current_native_context(), nullptr);
    }).join();
    EXPECT_EQ(gl::current_native_context(), nullptr);
}

TEST(OpenGLContext, TheWholeLifeOfAContextOnASecondThread) {
    gl::global_context global;
    std::thread([&global] {
        gl::context ctx(global);
        EXPECT_TRUE(gl_works());
        ctx.release();
        ctx.reacquire();
        {
            // The context is already current, so the scope remembers the same context it acquires,
            // and leaving it must not make GL unusable.
            gl::acquire_context again(ctx);
            EXPECT_TRUE(gl_works());
        }
        EXPECT_TRUE(gl_works());
    }).join();
}

TEST(OpenGLContext, CurrentOnTwoThreadsAtOnceIsReportedWithTheCall) {
    gl::global_context global;
    gl::context ctx(global);
    ctx.release();
    // `held` tells this thread that the holder has the context current. `checked` keeps it there
    // until both attempts have failed. Without the two, the conflict would depend on timing.
    std::latch held(1);
    std::latch checked(1);
    std::thread holder([&] {
        gl::acquire_context scope(ctx);
        held.count_down();
        checked.wait();
    });
    held.wait();
    try {
        gl::acquire_context second(ctx);
        ADD_FAILURE() << "made current on two threads";
    } catch (const cgl::exception& e) {
        EXPECT_EQ(std::string(e.what()), cgl::error_text(bad_access, cgl::call::make_current_ctx));
    }
    try {
        ctx.reacquire();
        ADD_FAILURE() << "re-acquired while current on another thread";
    } catch (const cgl::exception& e) {
        // The error code is the same as above but the call differs, so the message tells a failed
        // reacquire from a failed scope.
        EXPECT_EQ(std::string(e.what()), cgl::error_text(bad_access, cgl::call::make_current_scope_ctx));
    }
    EXPECT_EQ(gl::current_native_context(), nullptr);
    // Lets the holder go; joining before this would wait forever.
    checked.count_down();
    holder.join();
}

TEST(OpenGLContext, AFailedRestoreInADestructorIsLoggedNotThrown) {
    gl::global_context global;
    gl::context a(global);
    a.release();
    gl::context b(global);
    b.release();
    std::latch taken(1);
    std::latch restored(1);
    std::thread other;
    testing::internal::CaptureStderr();
    {
        gl::acquire_context outer(a);
        {
            gl::acquire_context inner(b);
            // `a`, the context inner restores, becomes current on another thread meanwhile.
            other = std::thread([&] {
                gl::acquire_context elsewhere(a);
                taken.count_down();
                restored.wait();
            });
            // Waits until the other thread really owns `a`, so the restore at the closing brace is
            // certain to fail. An exception leaving a destructor would end the program, hence the
            // log.
            taken.wait();
        }
        // A failed switch leaves the old context in place, so `b` is still current here.
        EXPECT_EQ(gl::current_native_context(), b.native());
        restored.count_down();
        other.join();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    // Searches instead of comparing, as the captured output may contain other lines. The newline
    // is part of the search, so the message has to end its line.
    EXPECT_NE(log.find(cgl::error_text(bad_access, cgl::call::make_current_prev) + "\n"), std::string::npos)
        << log;
}

} // namespace
