/*
 * Renders a one-quad scene and inspects the cube maps that the renderer derives from a picture:
 * their sizes, their colour, how often the picture is fetched and given back, and what is there
 * when no picture can be used. scene() brings a renderer to the point where render_frame can run,
 * and the cases look at its environment after that call. One TEST runs the cases in turn.
 */
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_render/gl_objects/textures.h"
#include "gl_test_support.h"
#include "renderer_test_support.h"

// The image-based lighting environment a renderer builds once from its picture.

namespace {

using namespace gl33core;

// Binds the cube to the active texture unit and leaves it bound. One face is enough, as the faces
// of a usable cube map have equal sizes; a level without an image reports 0.
int face_width(const gl::texture& cube, int level) {
    gl::bind_texture(GL_TEXTURE_CUBE_MAP, cube.get());
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, level, GL_TEXTURE_WIDTH, &w);
    gl::check("glGetTexLevelParameteriv");
    return w;
}

// A renderer with a one-quad scene at factor 1, ready for render_frame.
std::shared_ptr<gypsum::concrete_renderer> scene(gl_test::picture_source* source, int irradiance = 16,
                                                 int specular = 4) {
    auto r = gl_test::make_renderer(source);
    // Rectangles include their last column and row, so {0, 0, 7, 7} is the 8 x 8 frame that the
    // camera is set for.
    r->set_target({0, 0, 7, 7}, gypsum::pixel_type::bits8, 1);
    r->set_camera(gl_test::camera(8, 8, 8, 50, 1000));
    gypsum::environment_settings env;
    // A null source goes with texture id 0, the case in which the black cube is expected; a real
    // source goes with id 1.
    env.environment_source = {false, gypsum::texture_source_id(source ? 1u : 0u)};
    env.mix_tex = 1;
    env.irradiance_samples = irradiance;
    env.specular_samples = specular;
    env.specular_samples_later = specular;
    r->set_environment(env);
    const std::uint32_t quad = r->add_model(gl_test::quad_model());
    gl_test::add(*r, quad, {0, 0, 200}, 100);
    r->prepare_frame();
    return r;
}

void a_picture_gives_reflection_irradiance_and_a_specular_chain() {
    gl_test::picture_source picture;
    // The colour is given alpha first: 40, 80 and 120 come back below as red, green and blue.
    picture.fill(2048, 1024, {255, 40, 80, 120});
    auto r = scene(&picture);
    r->render_frame(1.0f);
    // If the environment were rebuilt for each frame, this second call would raise the fetch count
    // to 2.
    r->render_frame(1.0f);
    EXPECT_EQ(picture.gets, 1) << "built once per renderer";
    EXPECT_EQ(picture.releases, 1);

    ASSERT_NE(r->environment, nullptr);
    const auto& env = *r->environment;
    EXPECT_EQ(env.specular_levels, 6);
    EXPECT_EQ(face_width(*env.reflection, 0), 512);
    EXPECT_EQ(face_width(*env.irradiance, 0), 32);
    // The widths halve from level to level: 256, 128, 64, 32, 16.
    for (int level = 0; level < 5; ++level)
        EXPECT_EQ(face_width(*env.specular, level), 256 >> level) << level;
    EXPECT_EQ(env.brdf, r->context->pipeline.brdf_lut);

    // The picture's colour reaches the reflection map.
    const auto texels =
        gl_test::read_texture(GL_TEXTURE_CUBE_MAP_POSITIVE_X, env.reflection->get(), 512, 512);
    // Row 256, column 256, beside the centre of the face. The picture has one colour, so filtering
    // cannot shift the expected value.
    EXPECT_TRUE(
        gl_test::near(texels[512 * 256 + 256], {40 / 255.0f, 80 / 255.0f, 120 / 255.0f, 1.0f}, 2e-3f));
}

// Width 2048 gives level 3, since 2048 >> 3 is 256 and level 4 would be 128 wide; its rectangle is
// 256 x 128 with inclusive corners. Width 300 stays at level 0, as level 1 would be only 150 wide.
void the_blur_level_is_the_deepest_mip_level_at_least256_wide() {
    // Kept alive for the whole function: the texture calls below need a current GL context, and
    // nothing else here provides one.
    auto r = gl_test::make_renderer();
    struct row {
        int width;
        int height;
        int level;
        render::rectangle rect;
    };
    for (const row& c : {row{2048, 1024, 3, {0, 0, 255, 127}}, row{300, 150, 0, {0, 0, 299, 149}}}) {
        std::vector<render::rgba<float>> pixels(static_cast<std::size_t>(c.width * c.height));
        const gl::texture t = gl::create_texture(
            render::surface_over(pixels.data(), {0, 0, c.width - 1, c.height - 1}, c.width), true);
        const auto [level, rect] = gypsum::texture_pipeline::pick_blur_level(t, GL_TEXTURE0);
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(rect, c.rect);
    }
}

void without_a_picture_the_black_cube_stands_in() {
    gl_test::picture_source picture;
    auto r = scene(nullptr);
    r->render_frame(1.0f);
    ASSERT_NE(r->environment, nullptr);
    EXPECT_EQ(r->environment->specular_levels, 1);
    // Equal holders mean the same cube object in all three places, the one owned by the render
    // context.
    EXPECT_EQ(r->environment->reflection, r->context->pipeline.black_cube);
    EXPECT_EQ(r->environment->irradiance, r->context->pipeline.black_cube);
    EXPECT_EQ(r->environment->specular, r->context->pipeline.black_cube);
}

void a_picture_narrower_than_four_pixels_renders_and_is_given_back() {
    gl_test::picture_source picture;
    picture.fill(3, 2, {255, 200, 100, 50});
    auto r = scene(&picture);
    r->render_frame(1.0f);
    // The 2048 wide picture above gives faces of 512, a quarter. A quarter of 3 rounds down to 0,
    // and the face must still be 1 wide.
    EXPECT_EQ(face_width(*r->environment->reflection, 0), 1);
    EXPECT_EQ(picture.releases, 1);
}

void a_picture_that_cannot_be_had_is_given_back_and_cancels_the_frame() {
    gl_test::picture_source picture;
    picture.fill(8, 4, {255, 1, 2, 3});
    picture.give_null = true;
    auto r = scene(&picture);
    try {
        r->render_frame(1.0f);
        // Records the failure without returning, so the checks on the release and the environment
        // still run.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "nullptr returned in get_texture()");
    }
    // The fetch is paired with a release even when it yields null, and no half-built environment
    // stays in the renderer.
    EXPECT_EQ(picture.releases, 1);
    EXPECT_EQ(r->environment, nullptr);
}

// The braces end each SCOPED_TRACE with its case. A failed ASSERT returns only from the case it is
// in, so the later ones still run.
TEST(RendererEnvironment, BuiltOnceFromThePictureOrStoodInFor) {
    {
        SCOPED_TRACE("a picture gives reflection irradiance and a specular chain");
        a_picture_gives_reflection_irradiance_and_a_specular_chain();
    }
    {
        SCOPED_TRACE("the blur level is the deepest mip level at least256 wide");
        the_blur_level_is_the_deepest_mip_level_at_least256_wide();
    }
    {
        SCOPED_TRACE("without a picture the black cube stands in");
        without_a_picture_the_black_cube_stands_in();
    }
    {
        SCOPED_TRACE("a picture narrower than four pixels renders and is given back");
        a_picture_narrower_than_four_pixels_renders_and_is_given_back();
    }
    {
        SCOPED_TRACE("a picture that cannot be had is given back and cancels the frame");
        a_picture_that_cannot_be_had_is_given_back_and_cancels_the_frame();
    }
}

} // namespace
