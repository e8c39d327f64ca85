/*
 * Checks the GLSL library on a real context by running small fragment shaders and reading their
 * pixels back, and checks the catalogue and import expander as plain text. Formula tests list
 * inputs with expected outputs, and the helpers turn them into a constant array in a generated
 * shader, where the pixel's column picks the input. Tests that need loops, derivatives, buffers or
 * textures write their whole shader and may pass a callback that binds resources to the program
 * before it draws. The ShaderLibrary tests use the context fixture, while the ShaderCatalogue
 * tests need no GL.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_render/gl_objects/screen_program.h"
#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/concrete_renderer.h"
#include "Quorvale_render/shaders/build/glsl_expand.h"
#include "Quorvale_render/shaders/catalogue.h"
#include "gl_test_support.h"

namespace {

using namespace gl33core;
using gl_test::context_test;
using render::vec4;

// Exponent form makes even whole numbers float literals in GLSL: 1 becomes 1.000000000e+00. Its
// ten significant digits are enough for a float to come back unchanged. Infinity and NaN print as
// words, so inputs must be finite.
std::string number(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9e", static_cast<double>(f));
    return buf;
}

// A GLSL array constant `name` of the given vec4 values.
std::string vec4_array(const char* name, const std::vector<vec4>& values) {
    // The size appears in both the type and the constructor and must match the number of elements.
    // GLSL has no zero-length arrays, so `values` must not be empty.
    const std::string n = std::to_string(values.size());
    std::string s = "const vec4 " + std::string(name) + "[" + n + "] = vec4[" + n + "](";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const vec4& v = values[i];
        s += (i ? ", " : "") + std::string("vec4(") + number(v.x) + ", " + number(v.y) + ", " + number(v.z) +
             ", " + number(v.w) + ")";
    }
    return s + ");\n";
}

// Runs `expression` (of the vec4 `in_value`, the case's input) for each input, one pixel each.
std::vector<vec4> probe_cases(const char* imports, const char* expression, const std::vector<vec4>& inputs) {
    // The #version line must come first, so the imports follow it, and each import needs its own
    // newline. Pixel centres lie at 0.5, 1.5 and so on, so truncating gl_FragCoord.x gives array
    // index 0, 1 and so on.
    const std::string source =
        std::string("#version 330 core\n") + imports + vec4_array("inputs", inputs) +
        "out vec4 f_color;\nvoid main() {\n    vec4 in_value = inputs[int(gl_FragCoord.x)];\n"
        "    f_color = " +
        expression + ";\n}\n";
    return gl_test::probe(source, static_cast<int>(inputs.size()));
}

// One input and the value the expression must give for it. Unused components are set to zero on
// both sides, since the comparison covers the whole vec4.
struct probe_case {
    vec4 input;
    vec4 expected;
};

// Draws all cases with one program, then pairs pixel i with case i. The checks are non-fatal, so
// one run reports each failing case along with its input. The tolerance can be loosened for
// expressions that lose precision.
void expect_cases(const char* imports, const char* expression, const std::vector<probe_case>& cases,
                  float tolerance = 1e-6f) {
    std::vector<vec4> inputs;
    for (const probe_case& c : cases)
        inputs.push_back(c.input);
    const std::vector<vec4> out = probe_cases(imports, expression, inputs);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(gl_test::near(out[i], cases[i].expected, tolerance))
            << expression << " of " << cases[i].input;
}

using ShaderLibrary = context_test;

// The cut-off lies above 5e-7 and no higher than 1e-6. Dividing in the second case would give 1e-7
// / 5e-7 = 0.2, far outside the tolerance, so zeros there prove the cut. At alpha 1e-6 the
// division does happen: 2e-7 / 1e-6 = 0.2.
TEST_F(ShaderLibrary, UnpremultiplyGivesNothingBelowTheSmallestAlpha) {
    expect_cases("// @import core::alpha\n", "unpremultiply(in_value)",
                 {
                     {{0.2f, 0.4f, 0.6f, 0.0f}, {0, 0, 0, 0}},
                     {{1e-7f, 1e-7f, 0.0f, 5e-7f}, {0, 0, 0, 0}},
                     {{1e-7f, 2e-7f, 0.0f, 1e-6f}, {0.1f, 0.2f, 0.0f, 1e-6f}},
                     {{0.25f, 0.1f, 0.0f, 0.5f}, {0.5f, 0.2f, 0.0f, 0.5f}},
                 },
                 1e-5f);
    expect_cases("// @import core::alpha\n", "premultiply(in_value.rgb, in_value.a)",
                 {{{0.5f, 1.0f, 0.0f, 0.5f}, {0.25f, 0.5f, 0.0f, 0.5f}}});
}

// The expected up is the axis after the one with the largest magnitude, cyclically: x gives y, y
// gives z, z gives x. Ties go to the earlier axis, as (1, 1, 0) gives y, and the sign is ignored,
// as -3 outweighs 2. For look_at, (3, 0, 4) has length 5, hence (0.6, 0, 0.8), and straight down
// is included as a direction along a coordinate axis.
TEST_F(ShaderLibrary, MajorAxisUpIsNeverParallelToThePoint) {
    expect_cases("// @import core::math\n", "vec4(major_axis_up(in_value.xyz), 0.0)",
                 {
                     {{1, 1, 0, 0}, {0, 1, 0, 0}},
                     {{0, 1, 1, 0}, {0, 0, 1, 0}},
                     {{0, 0, 1, 0}, {1, 0, 0, 0}},
                     {{-3, 1, 2, 0}, {0, 1, 0, 0}},
                 });
    // look_at of a direction alone carries +z onto it, with orthonormal columns.
    expect_cases("// @import core::math\n",
                 "vec4(look_at(in_value.xyz) * vec3(0.0, 0.0, 1.0), abs(determinant(look_at(in_value.xyz))))",
                 {
                     {{0, 0, 2, 0}, {0, 0, 1, 1}},
                     {{3, 0, 4, 0}, {0.6f, 0, 0.8f, 1}},
                     {{0, -1, 0, 0}, {0, -1, 0, 1}},
                 },
                 1e-6f);
    // The first dot product is -2 and is raised to 0. The second is 3 and stays 3, so posdot
    // clamps from below only. The two calls cover the vec2 and vec3 overloads.
    expect_cases(
        "// @import core::math\n",
        "vec4(posdot(in_value.xy, vec2(1.0, 0.0)), posdot(in_value.xyz, vec3(0.0, 1.0, 0.0)), 0.0, 0.0)",
        {{{-2, 3, 0, 0}, {0, 3, 0, 0}}});
}

// The index's bits are mirrored about the binary point: 1 gives 0.1 = 0.5, 2 (10) gives 0.01 =
// 0.25, and 3 (11) gives 0.11 = 0.75. hammersley_2d pairs index / count, here i / 7, with that
// same value, so it appears in both the first and third components.
TEST_F(ShaderLibrary, VanDerCorputIsTheRadicalInverse) {
    expect_cases(
        "// @import core::sampling\n",
        "vec4(hammersley_van_der_corput(uint(in_value.x)), hammersley_2d(uint(in_value.x), 7u), 0.0)",
        {
            {{0, 0, 0, 0}, {0, 0, 0, 0}},
            {{1, 0, 0, 0}, {0.5f, 1.0f / 7.0f, 0.5f, 0}},
            {{2, 0, 0, 0}, {0.25f, 2.0f / 7.0f, 0.25f, 0}},
            {{3, 0, 0, 0}, {0.75f, 3.0f / 7.0f, 0.75f, 0}},
        });
}

// Each pixel runs one loop form and records a value per iteration in u. The -1 start value exposes
// a loop that ends early, since an unvisited slot keeps it. The macros declare the sample under
// the name given, and the disc form also provides an index with the suffix _i.
TEST_F(ShaderLibrary, IterationFormsVisitTheirIndexRanges) {
    // u of each point recovered from its mapping: |s|^2 on the disc, 1 - z^2 for GGX of
    // roughness 1, 1 - z for the uniform hemisphere.
    const auto out = gl_test::probe(R"(#version 330 core
// @import core::sampling
out vec4 f_color;
void main() {
    vec4 u = vec4(-1.0);
    int k = 0;
    int which = int(gl_FragCoord.x);
    if (which == 0) {
        FOREACH_DISC_UNIFORM(4, 0.0, s) { u[k] = dot(s, s); k++; }
    } else if (which == 1) {
        FOREACH_HEMISPHERE_GGX(4, 0.0, 1.0, s) { u[k] = 1.0 - s.z * s.z; k++; }
    } else if (which == 2) {
        FOREACH_HEMISPHERE_UNIFORM_SHIFT_SKIP(4, 0, 0.0, s) { u[k] = 1.0 - s.z; k++; }
    } else {
        FOREACH_DISC_UNIFORM(4, 0.0, s) { u[k] = float(s_i); k++; }
    }
    f_color = u;
}
)",
                                    4);
    // Indices 1 to 4 over 4, so the last point lies on the rim and the centre is left out.
    EXPECT_TRUE(gl_test::near(out[0], {0.25f, 0.5f, 0.75f, 1.0f}, 1e-6f)) << "disc";
    // Here the divisor is the count plus one: i / 5 for i from 1 to 4. u therefore never reaches
    // 1, where z would be 0 and the direction would lie in the surface plane.
    EXPECT_TRUE(gl_test::near(out[1], {0.2f, 0.4f, 0.6f, 0.8f}, 1e-6f)) << "GGX";
    // This form counts from 0, giving i / 4 for i from 0 to 3, so its first direction is the pole
    // itself.
    EXPECT_TRUE(gl_test::near(out[2], {0.0f, 0.25f, 0.5f, 0.75f}, 1e-6f)) << "uniform hemisphere";
    EXPECT_TRUE(gl_test::near(out[3], {1, 2, 3, 4})) << "indices";
}

// Alpha is passed last but comes out first: (0.2, 0.4, 0.6, 2.0) gives (1.0, 0.2, 0.4, 0.6).
// Clamping covers the colours as well as alpha, on both sides, as -1 becomes 0 and 3 becomes 1.
// The vec3 overload supplies an alpha of 1.
TEST_F(ShaderLibrary, RgbaPutsAlphaFirstAndClamps) {
    expect_cases("// @import core::rgba\n", "rgba(in_value.x, in_value.y, in_value.z, in_value.w)",
                 {
                     {{0.2f, 0.4f, 0.6f, 2.0f}, {1.0f, 0.2f, 0.4f, 0.6f}},
                     {{-1.0f, 0.5f, 3.0f, 0.25f}, {0.25f, 0.0f, 0.5f, 1.0f}},
                 });
    expect_cases("// @import core::rgba\n", "rgba(in_value.rgb)",
                 {{{0.1f, 0.2f, 0.3f, 0.0f}, {1.0f, 0.1f, 0.2f, 0.3f}}});
}

// +z maps to the centre of the image, +y to v = 0, -y to v = 1, and +x to a quarter of the width
// right of centre. At the two poles only v is checked, because longitude has no meaning there.
TEST_F(ShaderLibrary, DirectionsMapToLatitudeLongitude) {
    const auto out = probe_cases("// @import core::latlon\n", "vec4(d_to_uv(in_value.xyz), 0.0, 0.0)",
                                 {{0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, -1, 0, 0}});
    EXPECT_TRUE(gl_test::near(out[0], {0.5f, 0.5f, 0, 0}));
    EXPECT_NEAR(out[1].y, 0.0f, 1e-6f);
    EXPECT_NEAR(out[2].x, 0.75f, 1e-6f);
    EXPECT_NEAR(out[3].y, 1.0f, 1e-6f);
}

// For the transform, the last matrix column is (2, 4, 6, 2). The point (2, 0, 0) becomes (4, 4, 6)
// with w = 2, and dividing gives (2, 2, 3). A direction takes neither the translation nor the
// divide, so its x stays 2. The luminance 1.2 is the mean of 0.3, 0.6 and 2.7.
TEST_F(ShaderLibrary, SmallFunctionsComputeTheirFormulas) {
    // quaternion_rotate: a quarter turn about z (scalar first) carries x onto y.
    expect_cases("// @import core::quaternion\nconst vec4 q = vec4(0.70710678, 0.0, 0.0, 0.70710678);\n",
                 "vec4(quaternion_rotate(q, in_value.xyz), 0.0)",
                 {{{1, 0, 0, 0}, {0, 1, 0, 0}}, {{0, 0, 2, 0}, {0, 0, 2, 0}}}, 1e-6f);
    expect_cases("// @import core::transform\n"
                 "const mat4 m = mat4(1.0, 0.0, 0.0, 0.0,  0.0, 1.0, 0.0, 0.0,  0.0, 0.0, 1.0, 0.0,  2.0, "
                 "4.0, 6.0, 2.0);\n",
                 "vec4(transform(m, in_value.xyz), transform_direction(m, in_value.xyz).x)",
                 {{{2, 0, 0, 0}, {2, 2, 3, 2}}});
    expect_cases("// @import core::luminance\n// @import core::saturate\n",
                 "vec4(luminance_tolmey(in_value.rgb), saturate(in_value.x - 1.0), saturate(in_value.yz))",
                 {{{0.3f, 0.6f, 2.7f, 0}, {1.2f, 0.0f, 0.6f, 1.0f}}}, 1e-6f);
}

// The upper bound is excluded, so exactly 1 fails. NaN fails too, since both comparisons are then
// false.
TEST_F(ShaderLibrary, RandomValuesLieInTheUnitInterval) {
    const auto out = gl_test::probe(R"(#version 330 core
// @import core::random
out vec4 f_color;
void main() {
    f_color = vec4(random(gl_FragCoord.xy), random2(gl_FragCoord.xy), random(gl_FragCoord.yx * 7.0), 0.0);
}
)",
                                    64, 4);
    for (const vec4& v : out)
        for (float r : {v.x, v.y, v.z})
            EXPECT_TRUE(r >= 0.0f && r < 1.0f) << r;
}

// Across 4 by 8 pixels the coordinate runs from 0 to 1, so it steps by 1/4 in x and 1/8 in y.
// Unequal sides make swapped axes show up.
TEST_F(ShaderLibrary, PixelSizeIsTheStepOfTheCoordinatePerPixel) {
    const auto out = gl_test::probe(R"(#version 330 core
// @import core::pixel_size
in vec2 f_uv;
out vec4 f_color;
void main() {
    f_color = vec4(pixel_size(f_uv), 0.0, 0.0);
}
)",
                                    4, 8);
    EXPECT_TRUE(gl_test::near(out[5], {0.25f, 0.125f, 0, 0}));
}

// A buffer texture holding the records, bound on unit 0 as `lights`.
struct light_buffer {
    // The buffer owns the storage and the texture only views it, so both are kept in one object
    // for as long as shaders read the lights.
    gl::buffer buf = gl::buffer::create();
    gl::texture tex;

    explicit light_buffer(const std::vector<gypsum::concrete_renderer::light_info>& lights) {
        // The records go up as raw memory, so the struct's own layout is what the shader has to
        // decode.
        gl_prog::upload(buf, lights.data(), lights.size() * sizeof(lights[0]));
        gl::active_texture(GL_TEXTURE0);
        tex = gl::texture::create(GL_TEXTURE_BUFFER);
        // Acts on the texture bound to the active unit, so unit 0 is selected and the texture
        // created just before. With GL_RGBA32F each texel covers four floats, or 16 bytes, of a
        // record.
        glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, buf.get());
        gl::check("glTexBuffer");
    }
    // Meant to be called from a probe's setup callback, once the program exists. The value set for
    // `lights` is the texture unit, not the texture's name, so it must match the unit activated
    // here. `n` must not exceed the number of records uploaded.
    void bind(const gl::program& p, int n) const {
        gl::active_texture(GL_TEXTURE0);
        gl::bind_texture(GL_TEXTURE_BUFFER, tex.get());
        gl::set_uniform(p, "lights", 0);
        gl::set_uniform(p, "n_lights", n);
    }
};

TEST_F(ShaderLibrary, TheLightRecordIsReadFromItsTexels) {
    // Two records, with the second one filled and read, so that a wrong record stride in the
    // shader gives wrong values.
    std::vector<gypsum::concrete_renderer::light_info> lights(2);
    gypsum::concrete_renderer::light_info& l = lights[1];
    l.type = gypsum::PARALLEL_LIGHT_SHADOW;
    l.color = {0.1f, 0.2f, 0.3f};
    l.alpha = 0.4f;
    l.position = {1, 2, 3};
    l.direction = {0, 0, 1};
    l.angle = 0.5f;
    l.exponent = 20;
    l.falloff_dist = 100;
    l.shadow_darkness = 0.75f;
    l.near = 5;
    l.far = 500;
    l.up = {0, 1, 0};
    // Each element holds its own index, with 100 added in the second matrix, so a result shows
    // exactly where it was read. Column 2 of the first is 8 to 11, and column 3 of the second is
    // 112 to 115.
    for (int i = 0; i < 16; ++i) {
        l.view_to_map_matrix[i] = static_cast<float>(i);
        l.map_to_light_matrix[i] = static_cast<float>(100 + i);
    }
    l.size = 2;
    l.slope_bias = 0.01f;
    l.normal_bias = 0.02f;
    const light_buffer buffer(lights);
    // A pixel carries only four floats, so seven pixels each return a different group of fields.
    const auto out = gl_test::probe(R"(#version 330 core
// @import core::light_info
out vec4 f_color;
void main() {
    light_info l = get_light(n_lights - 1);
    shadow_info s = get_shadow(n_lights - 1);
    int which = int(gl_FragCoord.x);
    if (which == 0) f_color = vec4(float(l.type), l.color);
    else if (which == 1) f_color = vec4(l.position, l.angle);
    else if (which == 2) f_color = vec4(l.direction, l.exponent);
    else if (which == 3) f_color = vec4(l.falloff_dist, s.shadow_darkness, s.near, s.far);
    else if (which == 4) f_color = s.view_to_map_matrix[2];
    else if (which == 5) f_color = s.map_to_light_matrix[3];
    else f_color = vec4(s.size, s.slope_bias, s.normal_bias, float(s.layer));
}
)",
                                    7, 1, [&](const gl::program& p) { buffer.bind(p, 2); });
    // The leading 4 is the numeric value of PARALLEL_LIGHT_SHADOW, which the C++ and GLSL sides
    // must agree on.
    EXPECT_TRUE(gl_test::near(out[0], {4, 0.1f, 0.2f, 0.3f}));
    EXPECT_TRUE(gl_test::near(out[1], {1, 2, 3, 0.5f}));
    EXPECT_TRUE(gl_test::near(out[2], {0, 0, 1, 20}));
    EXPECT_TRUE(gl_test::near(out[3], {100, 0.75f, 5, 500}));
    EXPECT_TRUE(gl_test::near(out[4], {8, 9, 10, 11})) << "matrices are stored column by column";
    EXPECT_TRUE(gl_test::near(out[5], {112, 113, 114, 115}));
    // No layer is assigned above; the expected 1 equals the index of the light that was read.
    EXPECT_TRUE(gl_test::near(out[6], {2, 0.01f, 0.02f, 1}));
}

TEST_F(ShaderLibrary, LightKindsSurviveTheirFloatTexel) {
    // The shader compares the kind as an unsigned integer with its named constants, so the value
    // must be exact after the trip through the texture. Kind 4 must match only the parallel shadow
    // constant and kind 0 only the spot one.
    const std::uint32_t kinds[] = {0, 1, 2, 3, 4, 7};
    std::vector<gypsum::concrete_renderer::light_info> lights(6);
    for (std::size_t i = 0; i < 6; ++i)
        lights[i].type = kinds[i];
    const light_buffer buffer(lights);
    const auto out = gl_test::probe(R"(#version 330 core
// @import core::light_info
out vec4 f_color;
void main() {
    uint kind = get_light(int(gl_FragCoord.x)).type;
    f_color = vec4(float(kind), kind == PARALLEL_LIGHT_SHADOW ? 1.0 : 0.0, kind == SPOT_LIGHT_SHADOW ? 1.0 : 0.0, 0.0);
}
)",
                                    6, 1, [&](const gl::program& p) { buffer.bind(p, 6); });
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(gl_test::near(out[i], {static_cast<float>(kinds[i]), kinds[i] == 4 ? 1.0f : 0.0f,
                                           kinds[i] == 0 ? 1.0f : 0.0f, 0}));
}

TEST_F(ShaderLibrary, GBufferTexelsAreReadBackAndEmptyOnesDiscarded) {
    // Two texels: a written one, and one whose normal was never written.
    const render::rectangle rect{0, 0, 1, 0};
    // The rectangle's corners are inclusive, so (0, 0) to (1, 0) is 2 by 1 texels, the size
    // uploaded here. The upload goes to whichever texture is bound, so it has to follow the
    // creation directly.
    auto texture_of = [&](std::vector<vec4> texels) {
        gl::texture t = gl::make_render_target<render::vec4>(rect);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 1, GL_RGBA, GL_FLOAT, texels.data());
        gl::check("glTexSubImage2D");
        return t;
    };
    const gl::texture pos = texture_of({{1, 2, 3, 0.5f}, {1, 2, 3, 0.5f}});
    // The two texels differ only in the normal. The zero normal alone therefore marks the second
    // one as empty, even though its other channels hold valid data.
    const gl::texture normal = texture_of({{0, 0, 1, 0}, {0, 0, 0, 0}});
    const gl::texture albedo = texture_of({{0.5f, 0.25f, 1, 0}, {0.5f, 0.25f, 1, 0}});
    const gl::texture adrm = texture_of({{0.1f, 0.5f, 0.3f, 0.4f}, {0.1f, 0.5f, 0.3f, 0.4f}});
    const gl::texture ao = texture_of({{0.9f, 0, 0, 0}, {0.9f, 0, 0, 0}});
    const gl::sampler nearest = gl::sampler::create(gl::sampler_nearest);
    const char* const source = R"(#version 330 core
// @import pbr::gbuf_in
out vec4 f_color;
void main() {
    gbuf_entry g = gbuf_get_entry(gbuf_get_entry());
    f_color = vec4(g.diffuse, g.pos.z + g.normal.z + g.ambient + g.roughness + g.metallic + g.accept_shadow + pbr_ao());
}
)";
    const auto out = gl_test::probe(source, 2, 1, [&](const gl::program& p) {
        // The position in this table is also the texture unit, so each sampler name gets its own
        // unit. The entries refer to the textures above, which must outlive the draw.
        const struct {
            const char* name;
            const gl::texture& tex;
        } units[] = {{"d_pos_accept_shadows", pos},
                     {"d_normal", normal},
                     {"d_albedo", albedo},
                     {"d_ambient_diffuse_roughness_metallic", adrm},
                     {"d_ao", ao}};
        for (int i = 0; i < 5; ++i)
            gl::bind_texture_unit(p, units[i].name,
                                  static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE0) + i), GL_TEXTURE_2D,
                                  units[i].tex.get(), nearest);
    });
    // Diffuse is the albedo scaled by the diffuse factor 0.5: (0.5, 0.25, 1) gives (0.25, 0.125,
    // 0.5). The sum adds position z, normal z, ambient, roughness, metallic, the shadow flag from
    // the position's w, and occlusion, 6.2 in total. Each term differs from the others, so a
    // missing one changes the result.
    EXPECT_TRUE(
        gl_test::near(out[0], {0.25f, 0.125f, 0.5f, 3 + 1 + 0.1f + 0.3f + 0.4f + 0.5f + 0.9f}, 1e-5f));
    EXPECT_TRUE(gl_test::near(out[1], {0, 0, 0, 0})) << "discarded: the target keeps its clear";
}

// Every module compiles and links inside a probe program.
TEST_F(ShaderLibrary, EveryModuleCompilesInAProbeProgram) {
    int modules = 0;
    for (const gypsum::glsl::entry& e : gypsum::glsl::catalogue()) {
        // Complete stage sources are skipped because they cannot be pasted into another shader.
        if (!e.module)
            continue;
        ++modules;
        // The G-buffer output module declares its own outputs, so its body writes those instead of
        // declaring a colour. The bodies call no module functions; compiling the pasted text is
        // the check.
        const std::string body =
            e.path == "pbr::gbuf_out"
                ? "void main() {\n    d_pos_accept_shadows = vec4(0.0);\n    d_normal = vec3(0.0);\n"
                  "    d_albedo = vec3(0.0);\n    d_ambient_diffuse_roughness_metallic = vec4(0.0);\n}\n"
                : "out vec4 probe_color;\nvoid main() {\n    probe_color = vec4(0.0);\n}\n";
        // The specular prefilter is written against its stage's sampler definitions; the instanced
        // mesh input is a vertex stage.
        // pbr::pbr relies on core::math pasted before it.
        const std::string defines =
            e.path == "pbr::ibl_specular_base"
                ? "#define SAMPLER_TYPE samplerCube\n#define SAMPLE(env, L) texture(env, L)\n"
            : e.path == "pbr::pbr" ? "// @import core::math\n"
                                   : "";
        // The order matters: #version has to come first, and the defines must precede the import
        // so that the module's text sees them.
        const std::string source = gl_test::expand("#version 330 core\n" + defines + "// @import " +
                                                   std::string(e.path) + "\n" + body);
        if (e.path == "mesh::g_vertex_base") {
            // Goes in as the vertex shader, paired with a constant-colour fragment shader. Calling
            // get_vertex_info makes the stage actually use the module.
            const std::string vertex =
                gl_test::expand("#version 330\n// @import mesh::g_vertex_base\n"
                                "void main() {\n    gl_Position = get_vertex_info().view_pos;\n}\n");
            EXPECT_NO_THROW(gl::program(vertex.c_str(), nullptr,
                                        "#version 330 core\nout vec4 f_color;\nvoid main() {\n"
                                        "    f_color = vec4(0.0);\n}\n"))
                << e.path;
            continue;
        }
        // The check relies on the program constructor throwing when compiling or linking fails.
        // The shared full-screen vertex shader supplies the other stage.
        EXPECT_NO_THROW(gl::program(gl_prog::glsl::programs::screenspace_v, nullptr, source.c_str()))
            << e.path;
    }
    // Without this the test would pass on a catalogue that holds no modules.
    EXPECT_GT(modules, 0);
}

TEST(ShaderCatalogue, StageSourcesAreStoredExpandedAndSharedBetweenNamespaces) {
    for (const gypsum::glsl::entry& e : gypsum::glsl::catalogue()) {
        const std::string text = e.text;
        if (e.module) {
            EXPECT_FALSE(glsl_build::is_stage_source(text)) << e.path;
        } else {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(text.rfind("#version 330", 0), 0u) << e.path;
            EXPECT_EQ(text.find("@import"), std::string::npos) << e.path;
        }
    }
    // The casts make these comparisons of addresses rather than contents: both namespaces must
    // name the same stored text, not equal copies.
    EXPECT_EQ(static_cast<const char*>(gl_prog::glsl::programs::screenspace_v),
              static_cast<const char*>(gypsum::glsl::programs::screenspace_v));
    EXPECT_EQ(gypsum::glsl::quaternion, static_cast<const char*>(gypsum::glsl::core::quaternion));
    // Lookup by path returns the stored pointer itself, and an unknown path gives null rather than
    // an exception.
    EXPECT_EQ(gypsum::glsl::find("core::math"), static_cast<const char*>(gypsum::glsl::core::math));
    EXPECT_EQ(gypsum::glsl::find("no::such"), nullptr);
}

TEST(ShaderCatalogue, ModulesArePastedOnceDepthFirst) {
    // `a` reaches `c` both directly and through `b`, `d` has blanks around its import line, `c`
    // lacks a final newline, and `e` and `e2` import each other.
    const std::map<std::string, std::string> modules = {
        {"a", "// @import b\n// @import c\nA\n"}, {"b", "// @import c\nB\n"}, {"c", "C"},
        {"d", "  // @import a  \nD\n"},           {"e", "// @import e2\n"},   {"e2", "// @import e\n"},
    };
    const std::map<std::string, std::string> aliases = {{"see", "c"}};
    // Returns the resolved key along with the text, so the expander can recognise a module under
    // any alias: `see` and `c` both come back as `c`.
    const glsl_build::module_lookup lookup =
        [&](std::string_view name) -> std::optional<glsl_build::module_text> {
        std::string key(name);
        if (aliases.count(key))
            key = aliases.at(key);
        const auto it = modules.find(key);
        if (it == modules.end())
            return std::nullopt;
        return glsl_build::module_text{key, it->second};
    };
    // `d` leads to `a`, then `b`, then `c`, so C comes out first, followed by B, A and D on the
    // way back. The later imports of `c`, including the one through `see`, add nothing. C also
    // gains the newline it lacked.
    EXPECT_EQ(glsl_build::expand("#version 330 core\n// @import d\n// @import see\nmain\n", lookup),
              "#version 330 core\nC\nB\nA\nD\nmain\n");
    // Pasting `c` through its alias also counts for the import inside `b`. The root's missing
    // final newline is kept as it is.
    EXPECT_EQ(glsl_build::expand("#version 330 core\n// @import see\n// @import b\nmain", lookup),
              "#version 330 core\nC\nB\nmain");
    // An unknown module and an import cycle are both errors; the cycle must throw rather than
    // recurse without end.
    EXPECT_THROW(glsl_build::expand("// @import missing\n", lookup), std::runtime_error);
    EXPECT_THROW(glsl_build::expand("// @import e\n", lookup), std::runtime_error);

    // In the catalogue: three modules that all import the circle constants paste them once.
    const std::string expanded =
        gl_test::expand("// @import core::random\n// @import core::sampling\n// @import core::latlon\n");
    const std::string constants = gypsum::glsl::core::math_constants;
    const auto first = expanded.find(constants);
    // Fatal, because the next search starts at first + 1, which would wrap round to 0 if nothing
    // had been found.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(expanded.find(constants, first + 1), std::string::npos);
    // The constants must come before the code that was pasted after them, since GLSL needs a
    // declaration ahead of its use.
    EXPECT_LT(first, expanded.find("float random(vec2 co)"));
}

} // namespace
