#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/gl_objects/program.h"
#include "Quorvale_render/opengl_context/context.h"
#include "Quorvale_render/types/vec.h"

namespace render {
inline std::ostream& operator<<(std::ostream& os, const vec4& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
} // namespace render

namespace gl_test {

// A test with its own OpenGL context, current on the test's thread from set-up to tear-down.
class context_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    gl::global_context global;
    std::unique_ptr<gl::context> context;
};

// The fragment source with its module imports expanded from the GLSL catalogue.
std::string expand(const std::string& source);

// Renders the fragment source (imports expanded; it writes `out vec4 f_color`) behind the
// full-screen vertex stage over `width` x `height` pixels of a float RGBA target and returns the
// pixels row by row from the bottom. `setup` runs with the program in use before the draw.
std::vector<render::vec4> probe(const std::string& fragment, int width, int height = 1,
                                const std::function<void(const gl::program&)>& setup = {});
// The same behind the given vertex source (taken as it is).
std::vector<render::vec4> probe_stages(const char* vertex, const std::string& fragment, int width, int height,
                                       const std::function<void(const gl::program&)>& setup);

// Level 0 of a 2D texture read as float RGBA, row by row from the bottom (swizzle applied by
// sampling, so it reads what a shader sees).
std::vector<render::vec4> sample_texture(gl::GLuint tex, int width, int height);

// Level 0 of the texture bound to `target` as float RGBA (stored channels, no swizzle).
std::vector<render::vec4> read_texture(gl::GLenum target, gl::GLuint tex, int width, int height);

// Equal within `tolerance` in every component.
::testing::AssertionResult near(const render::vec4& actual, const render::vec4& expected,
                                float tolerance = 1e-6f);

} // namespace gl_test
