/*
 * Draws one quad through the mesh programs into small off-screen targets and compares the pixels
 * read back with values computed from the inputs. A test makes a program through the fixture,
 * constructs a target, which sets up and clears its framebuffer, and then calls draw(), which
 * sends mesh, material, instances and matrices; the target has to come first because draw()
 * renders into whatever is bound. Programs get their images through a lookup over the fixture's
 * texture cache and a renderer that counts requests. The last two tests draw nothing and inspect
 * the texture units that binding a material leaves behind.
 */
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_render/gl_objects/screen_program.h"
#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/mesh_program.h"
#include "Quorvale_render/shaders/catalogue.h"
#include "gl_test_support.h"
#include "models/obj/obj_model.h"
#include "shader_probes.h"

namespace {

using namespace gl33core;
using gl_test::context_test;
using gypsum::instance_id;
using gypsum::particle_info;
using gypsum::texture_source_id;
using render::vec4;

// Width and height of the targets in pixels. covered() and the probe at 4 * frame + 3 hold pixel
// positions that fit 8 only, so they must change with it.
constexpr int frame = 8;

// A texture lookup's renderer: a one-pixel 8-bit image per source, alpha 64 (below the albedo
// test once thresholded to 0) for source 1 and opaque otherwise; cache keys of instance values in
// tenths.
struct stand_in_renderer {
    gl_prog::pixel_transform four = gypsum::make_premultiply_threshold_and_flip_uv_transform();
    gl_prog::pixel_transform one = gypsum::make_flip_uv_transform();
    // Alpha comes first in these pixels. They are members so that the pointer given to
    // surface_over stays valid as long as the renderer lives.
    std::vector<render::uint_rgba<unsigned char>> transparent{{64, 255, 255, 255}};
    std::vector<render::uint_rgba<unsigned char>> opaque{{255, 200, 100, 50}};
    // Requests per source id, by which a test tells a texture served from the cache from one asked
    // for again.
    std::map<std::uint32_t, int> gets;

    std::shared_ptr<gypsum::texture> get_texture(texture_source_id id) {
        ++gets[id.value];
        auto& pixel = id.value == 1 ? transparent : opaque;
        return gypsum::create_texture(render::surface_over(pixel.data(), {0, 0, 0, 0}, 1));
    }
    void release_texture(texture_source_id) {}
    // The cast cuts towards zero, so 0.25 and 0.26 both give key 2 while 0.5 gives 5. The source
    // plays no part in the key.
    gypsum::instance_cache_key instance_cache_key(texture_source_id, instance_id instance) {
        return gypsum::instance_cache_key(static_cast<std::int32_t>(instance.value * 10.0f));
    }
    gypsum::upload_transforms upload_transforms() const { return {four, one}; }
};

// A quad x in [-1, 1], y in [0, 1] at z = 0 facing -z (the camera), as the OBJ reader lays it out.
obj_reader::mesh quad() {
    // Six separate vertices, two triangles sharing the diagonal from (-1, 0) to (1, 1), because
    // draw() uses no index buffer. Texture coordinates run from 0 to 1 both ways.
    obj_reader::mesh m;
    const render::vec3 n{0, 0, -1};
    auto v = [&](float x, float y) { return obj_reader::mesh::vertex{{x, y, 0}, n, {(x + 1) / 2, y}}; };
    m.vertices = {v(-1, 0), v(1, 0), v(1, 1), v(-1, 0), v(1, 1), v(-1, 1)};
    return m;
}

// One particle straight ahead at depth 5. The values differ from each other so that a swapped
// field or channel shows up in the results; accept_shadow, for one, is expected back as the fourth
// component of the position.
particle_info instance(float size = 2.0f) {
    particle_info p;
    p.accept_shadow = 0.75f;
    p.cast_shadow = 1.0f;
    p.pos = {0, 0, 5};
    p.size = size;
    p.color[0] = 0.2f;
    p.color[1] = 0.4f;
    p.color[2] = 0.6f;
    p.color[3] = 0.5f;
    return p;
}

// An untextured material. Its albedo adds the constant at weight 1 to the particle colour at
// weight 0.5, which makes a summed alpha of 1.5; the tests divide by that to get the straight
// colour.
gypsum::pbr_material_info material() {
    gypsum::pbr_material_info m;
    m.k_albedo.value = {1.0f, 0.5f, 0.3f, 0.1f}; // A, R, G, B
    m.k_albedo.mix_value = 1.0f;
    m.k_albedo.mix_external = 0.5f;
    m.k_ambient = 0.25f;
    m.k_diffuse = 0.8f;
    m.k_roughness.mix_value = 1.0f;
    m.k_roughness.value = 0.0f;
    m.k_metallic.mix_value = 1.0f;
    m.k_metallic.value = 1.0f;
    m.opacity.value = 1.0f;
    return m;
}

// Colour attachments (float RGBA) and a depth texture over the frame.
struct target {
    std::vector<gl::texture> colours;
    gl::texture depth;
    gl::framebuffer fbo;

    // Leaves the new framebuffer ready for drawing, with viewport, cleared contents and depth test
    // set, so construct it right before the draw it should receive. A count of 0 gives a
    // depth-only target.
    explicit target(int colour_count) {
        // The upper bounds are inclusive: 0 to 7 is 8 pixels.
        const render::rectangle rect{0, 0, frame - 1, frame - 1};
        for (int i = 0; i < colour_count; ++i)
            colours.push_back(gl::make_render_target<vec4>(rect));
        depth = gl::make_render_target<gl::depth32_tag>(rect);
        fbo = gl::framebuffer::create(GL_DRAW_FRAMEBUFFER);
        std::vector<GLenum> buffers;
        for (int i = 0; i < colour_count; ++i) {
            const GLenum attachment = static_cast<GLenum>(static_cast<unsigned>(GL_COLOR_ATTACHMENT0) + i);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D,
                                   colours[static_cast<std::size_t>(i)].get(), 0);
            buffers.push_back(attachment);
        }
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth.get(), 0);
        // A framebuffer's draw buffer starts out as colour attachment 0, which a depth-only target
        // does not have, so it has to be switched off explicitly.
        if (buffers.empty())
            glDrawBuffer(GL_NONE);
        else
            glDrawBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
        gl::set_viewport(rect);
        // The tests recognise untouched pixels by these values: all zeros in colour, exactly 1 in
        // depth.
        glClearColor(0, 0, 0, 0);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // OpenGL writes no depth while the depth test is disabled, so the depth-only targets would
        // stay at 1 without this.
        glEnable(GL_DEPTH_TEST);
        gl::check("target");
    }
    // The depth test is context state and not part of the framebuffer, so it would otherwise
    // outlast the target.
    ~target() { glDisable(GL_DEPTH_TEST); }

    // Row 0 is the bottom of the frame; pixel (x, y) is at index y * frame + x.
    std::vector<vec4> colour(int i) const {
        return gl_test::read_texture(GL_TEXTURE_2D, colours[static_cast<std::size_t>(i)].get(), frame, frame);
    }
    std::vector<float> depths() const {
        std::vector<float> d(frame * frame);
        gl::bind_texture(GL_TEXTURE_2D, depth.get());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, d.data());
        gl::check("glGetTexImage depth");
        return d;
    }
};

// Uploads the mesh unchanged and the instances, binds the material and draws, as the geometry
// drawing does.
void draw(gypsum::base_mesh_program& m, const obj_reader::mesh& mesh,
          const std::vector<particle_info>& instances, const gypsum::pbr_material_info& mat,
          instance_id id = instance_id(0.0f)) {
    // The program must be current and its vertex array bound before the material, uniforms and
    // draw call below, which act on the current state.
    m.program.use();
    glBindVertexArray(m.arrays.vao.get());
    gl_test::separate_sampler_units(m.program);
    // Uploads take a size in bytes, whereas the counts kept for the draw call are in vertices and
    // instances.
    gl_prog::upload(m.arrays.vertices, mesh.vertices.data(), mesh.vertices.size() * sizeof(mesh.vertices[0]));
    m.arrays.vertex_count = static_cast<std::int32_t>(mesh.vertices.size());
    m.bind_material(mat, id, instances);
    gl_prog::upload(m.arrays.instances, instances.data(), instances.size() * sizeof(particle_info));
    m.arrays.instance_count = static_cast<std::int32_t>(instances.size());
    // With an identity view, view space equals world space, so a position read back can be
    // compared with the particle's own.
    gl::set_uniform_matrix(m.program, "view_matrix", render::matrix::identity(), false);
    gl::set_uniform_matrix(m.program, "view_normal_matrix", render::matrix::identity(), false);
    // Near plane 1, far plane 10. At depth 5 the frame spans -5 to 5 both ways, which covered()
    // and the expected positions build on.
    gl::set_uniform_matrix(m.program, "projection_matrix", gl_test::perspective(1.0f, 10.0f), false);
    glDrawArraysInstanced(GL_TRIANGLES, 0, m.arrays.vertex_count, m.arrays.instance_count);
    gl::check("glDrawArraysInstanced");
}

// Pixels covered by the quad: columns 2 to 5, rows 4 and 5 (rows 2 and 3 when turned about x).
bool covered(int x, int y, bool turned) {
    // At size 2 the quad spans x from -2 to 2 and y from 0 to 2. Divided by 5 and mapped to 8
    // pixels, that is 2.4 to 5.6 across and 4 to 5.6 up, which holds the pixel centres 2.5 to 5.5
    // and 4.5 to 5.5. Turned, y runs from -2 to 0, or 2.4 to 4 in pixels.
    return x >= 2 && x <= 5 && (turned ? (y == 2 || y == 3) : (y == 4 || y == 5));
}

// Gives each test a context, a fresh renderer and an empty cache, so request counts start at zero.
// Programs are locals of the test body and are gone before TearDown runs.
class MeshPrograms : public context_test {
protected:
    void SetUp() override {
        context_test::SetUp();
        renderer = std::make_unique<stand_in_renderer>();
        cache = std::make_unique<gypsum::texture_cache>(gypsum::texture_cache_capacity);
    }
    void TearDown() override {
        // The reverse of SetUp: the cache goes before the renderer it was used with, and both
        // before the base class teardown.
        cache.reset();
        renderer.reset();
        context_test::TearDown();
    }
    // Builds a program of type P whose lookup works on the fixture's cache and renderer, so P must
    // have a texture_lookup member.
    template <class P> std::unique_ptr<P> make(const char* vertex, const char* fragment) {
        auto p = std::make_unique<P>(vertex, nullptr, fragment);
        p->texture_lookup = gypsum::make_texture_lookup(*cache, *renderer);
        return p;
    }
    std::unique_ptr<stand_in_renderer> renderer;
    std::unique_ptr<gypsum::texture_cache> cache;
};

// Checks the four attachments in order: position with accept_shadow, normal, straight albedo, and
// the factors ambient, diffuse, roughness and metallic. The second pass repeats this with the quad
// turned over.
TEST_F(MeshPrograms, TheGBufferProgramWritesTheSurfaceOfEachInstance) {
    auto program = make<gypsum::mesh_program>(gypsum::glsl::mesh::g_vertex, gypsum::glsl::mesh::g_fragment);
    for (const bool turned : {false, true}) {
        particle_info p = instance();
        if (turned) {
            // A half turn about x: the quad hangs below the centre and its normal points to +z,
            // while its depth stays 5.
            p.rot[0] = 0.0f;
            p.rot[1] = 1.0f;
        }
        const target t(4);
        draw(*program, quad(), {p}, material());
        const auto pos = t.colour(0);
        const auto normal = t.colour(1);
        const auto albedo = t.colour(2);
        const auto factors = t.colour(3);
        for (int y = 0; y < frame; ++y)
            for (int x = 0; x < frame; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * frame + x);
                // A drawn normal has length 1, so a zero normal shows that the pixel was left
                // alone.
                if (!covered(x, y, turned)) {
                    EXPECT_TRUE(gl_test::near(normal[i], {0, 0, 0, 0})) << x << ", " << y;
                    continue;
                }
                // Takes the pixel centre back to its position at depth 5. Column 2 gives (2.5 / 8
                // * 2 - 1) * 5 = -1.875, just inside the quad's edge at -2.
                const float px = ((static_cast<float>(x) + 0.5f) / frame * 2 - 1) * 5;
                const float py = ((static_cast<float>(y) + 0.5f) / frame * 2 - 1) * 5;
                EXPECT_TRUE(gl_test::near(pos[i], {px, py, 5, 0.75f}, 1e-4f)) << x << ", " << y;
                EXPECT_TRUE(gl_test::near(normal[i], {0, 0, turned ? 1.0f : -1.0f, 0}, 1e-6f))
                    << x << ", " << y;
                // Albedo: premultiplied constant plus half the particle colour (alpha 1), made
                // straight again.
                EXPECT_TRUE(gl_test::near(
                    albedo[i], {(0.5f + 0.1f) / 1.5f, (0.3f + 0.2f) / 1.5f, (0.1f + 0.3f) / 1.5f, 0}, 1e-6f));
                // Roughness 0 and metallic 1 are expected back as 0.001 and 0.999, held just off
                // the ends of their range.
                EXPECT_TRUE(gl_test::near(factors[i], {0.25f, 0.8f, 0.001f, 0.999f}, 1e-6f));
            }
    }
}

// With both weights at 0 the summed alpha is 0 too, and making the colour straight would divide
// zero by zero; black is expected instead.
TEST_F(MeshPrograms, AnAlbedoWithoutAlphaIsStoredBlack) {
    auto program = make<gypsum::mesh_program>(gypsum::glsl::mesh::g_vertex, gypsum::glsl::mesh::g_fragment);
    gypsum::pbr_material_info m = material();
    m.k_albedo.mix_value = 0.0f;
    m.k_albedo.mix_external = 0.0f;
    const target t(4);
    draw(*program, quad(), {instance()}, m);
    // Column 3, row 4, which the quad covers. The normal is checked first because a black albedo
    // alone would look the same as a cleared pixel.
    const std::size_t i = 4 * frame + 3;
    EXPECT_TRUE(gl_test::near(t.colour(1)[i], {0, 0, -1, 0})) << "drawn";
    EXPECT_TRUE(gl_test::near(t.colour(2)[i], {0, 0, 0, 0}));
}

// All vertices of the instance fall on one point, so its triangles have no area and no normal is
// written anywhere.
TEST_F(MeshPrograms, ASizeOfZeroCollapsesTheMesh) {
    auto program = make<gypsum::mesh_program>(gypsum::glsl::mesh::g_vertex, gypsum::glsl::mesh::g_fragment);
    const target t(4);
    draw(*program, quad(), {instance(0.0f)}, material());
    for (const vec4& n : t.colour(1))
        EXPECT_TRUE(gl_test::near(n, {0, 0, 0, 0}));
}

// Runs source 1, the image with alpha 64, through four programs. The G-buffer, depth and shadow
// map programs must leave no trace; the forward program must still write depth over the quad, with
// a colour of zero.
TEST_F(MeshPrograms, TransparentAlbedoImagesAreDiscardedOrBlack) {
    gypsum::pbr_material_info m = material();
    m.k_albedo.tex.id = texture_source_id(1);
    {
        auto program =
            make<gypsum::mesh_program>(gypsum::glsl::mesh::g_vertex, gypsum::glsl::mesh::g_fragment);
        const target t(4);
        draw(*program, quad(), {instance()}, m);
        for (const vec4& n : t.colour(1))
            EXPECT_TRUE(gl_test::near(n, {0, 0, 0, 0})) << "G-buffer";
    }
    {
        auto program = make<gypsum::mesh_program_depth>(gypsum::glsl::mesh::g_vertex_depth,
                                                        gypsum::glsl::mesh::g_fragment_depth);
        const target t(0);
        draw(*program, quad(), {instance()}, m);
        for (float d : t.depths())
            EXPECT_EQ(d, 1.0f) << "depth";
    }
    {
        auto program = make<gypsum::mesh_program_shadow_map>(gypsum::glsl::mesh::g_vertex_shadow_map,
                                                             gypsum::glsl::mesh::g_fragment_shadow_map);
        const target t(0);
        draw(*program, quad(), {instance()}, m);
        for (float d : t.depths())
            EXPECT_EQ(d, 1.0f) << "shadow map";
    }
    {
        auto program =
            make<gypsum::mesh_program>(gypsum::glsl::mesh::g_vertex, gypsum::glsl::mesh::g_fragment_forward);
        const target t(1);
        draw(*program, quad(), {instance()}, m);
        const auto colour = t.colour(0);
        const auto depth = t.depths();
        // The colour is zero on and off the quad alike, so depth alone shows where it was drawn.
        for (int y = 0; y < frame; ++y)
            for (int x = 0; x < frame; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * frame + x);
                EXPECT_TRUE(gl_test::near(colour[i], {0, 0, 0, 0})) << "forward";
                EXPECT_EQ(depth[i] < 1.0f, covered(x, y, false)) << "the forward program keeps the depth";
            }
    }
}

TEST_F(MeshPrograms, OnlyShadowCastersReachTheShadowMap) {
    auto program = make<gypsum::mesh_program_shadow_map>(gypsum::glsl::mesh::g_vertex_shadow_map,
                                                         gypsum::glsl::mesh::g_fragment_shadow_map);
    // The values close in on the threshold: 0.49 casts nothing, and 0.5 itself already casts.
    for (const float cast : {0.0f, 0.49f, 0.5f}) {
        particle_info p = instance();
        p.cast_shadow = cast;
        const target t(0);
        draw(*program, quad(), {p}, material());
        const auto depth = t.depths();
        for (int y = 0; y < frame; ++y)
            for (int x = 0; x < frame; ++x)
                EXPECT_EQ(depth[static_cast<std::size_t>(y * frame + x)] < 1.0f,
                          cast >= 0.5f && covered(x, y, false))
                    << cast << " at " << x << ", " << y;
    }
}

TEST_F(MeshPrograms, ForwardOpacityScalesTheLitColourUnclamped) {
    auto program =
        make<gypsum::mesh_program>(gypsum::glsl::mesh::g_vertex, gypsum::glsl::mesh::g_fragment_forward);
    // Opacity 2 lies outside the usual range on purpose: alpha must come back as 2, which the
    // float target can hold.
    for (const float opacity : {0.0f, 0.5f, 2.0f}) {
        gypsum::pbr_material_info m = material();
        m.opacity.value = opacity;
        const target t(1);
        // The light is set ahead of draw(), which does not touch it; uniform values stay with the
        // program when it is made current again.
        program->program.use();
        gl_test::set_vec4(program->program, "light_ambient", {1, 1, 1, 1});
        draw(*program, quad(), {instance()}, m);
        // Lit by the ambient light alone: ambient factor times the straight albedo.
        const vec4 c = t.colour(0)[4 * frame + 3];
        // Ambient factor 0.25 over the summed alpha 1.5. The factors 0.6, 0.5 and 0.4 below are
        // the premultiplied sums, so red at opacity 2 is 0.6 * 0.25 / 1.5 * 2 = 0.2.
        const float k = 0.25f / 1.5f;
        EXPECT_TRUE(
            gl_test::near(c, {0.6f * k * opacity, 0.5f * k * opacity, 0.4f * k * opacity, opacity}, 1e-5f))
            << opacity;
    }
}

// The unit bindings and bump intensity a material leaves behind.
struct bound_units {
    // Indexed by texture unit, 0 meaning that nothing is bound. The tests find the albedo image on
    // unit 0 and the bump or flat normal map on unit 3.
    std::array<GLint, 4> textures{};
    float intensity = 0.0f;
};

// Reads the bindings back from the context, so call it right after bind_material. It leaves unit 3
// active.
bound_units units_of(const gypsum::base_mesh_program& m) {
    bound_units b;
    for (unsigned u = 0; u < 4; ++u) {
        gl::active_texture(static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE0) + u));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &b.textures[u]);
    }
    // The location is -1 when the program has no such active uniform; intensity then stays 0.
    if (const GLint location = glGetUniformLocation(m.program.get(), "material_bump.intensity");
        location >= 0)
        glGetUniformfv(m.program.get(), location, &b.intensity);
    return b;
}

// Walks one program through successive bindings, each relying on the material and lookup left by
// the step before.
TEST_F(MeshPrograms, MaterialsWithoutImagesBindNothingButTheFlatNormalMap) {
    auto program = make<gypsum::mesh_program>(gypsum::glsl::mesh::g_vertex, gypsum::glsl::mesh::g_fragment);
    program->texture_lookup = {}; // no lookup may be asked
    gypsum::pbr_material_info m = material();
    program->program.use();
    program->bind_material(m, instance_id(0.0f), {});
    bound_units b = units_of(*program);
    EXPECT_EQ(b.textures[0], 0);
    EXPECT_EQ(b.textures[1], 0);
    EXPECT_EQ(b.textures[2], 0);
    EXPECT_EQ(static_cast<GLuint>(b.textures[3]), program->flat_normal.get());
    // The flat map goes with intensity 1, and the next step shows that the material's own 0 is not
    // passed on.
    EXPECT_EQ(b.intensity, 1.0f);

    // A bump image of intensity 0 is not bound either.
    m.bump.tex.id = texture_source_id(5);
    m.bump.intensity = 0.0f;
    program->bind_material(m, instance_id(0.0f), {});
    b = units_of(*program);
    EXPECT_EQ(static_cast<GLuint>(b.textures[3]), program->flat_normal.get());
    EXPECT_EQ(b.intensity, 1.0f);

    // With an intensity it is, through the lookup.
    program->texture_lookup = gypsum::make_texture_lookup(*cache, *renderer);
    m.bump.intensity = 2.0f;
    program->bind_material(m, instance_id(0.0f), {});
    b = units_of(*program);
    EXPECT_NE(b.textures[3], 0);
    EXPECT_NE(static_cast<GLuint>(b.textures[3]), program->flat_normal.get());
    EXPECT_EQ(b.intensity, 2.0f);
    EXPECT_EQ(renderer->gets[5], 1);

    // An image without a lookup function.
    program->texture_lookup = {};
    // The bump image and its intensity of 2 are still set, so the binding has to call the empty
    // function, which throws.
    EXPECT_THROW(program->bind_material(m, instance_id(0.0f), {}), std::bad_function_call);
}

TEST_F(MeshPrograms, PerInstanceImagesWithEqualCacheKeysShareATexture) {
    auto program = make<gypsum::mesh_program_depth>(gypsum::glsl::mesh::g_vertex_depth,
                                                    gypsum::glsl::mesh::g_fragment_depth);
    gypsum::pbr_material_info m = material();
    // The flag makes the image per instance, which brings the instance value into the cache key.
    m.k_albedo.tex = {true, texture_source_id(2)};
    program->program.use();
    auto bound = [&](float instance_value) {
        program->bind_material(m, instance_id(instance_value), {});
        return units_of(*program).textures[0];
    };
    // 0.25 and 0.26 share key 2, so the second binding is served from the cache and the count
    // stays at 1.
    const GLint a = bound(0.25f);
    const GLint b = bound(0.26f);
    EXPECT_EQ(a, b);
    EXPECT_EQ(renderer->gets[2], 1);
    // Key 5 is new and causes a second request. Comparing names works only while the first texture
    // is alive, as OpenGL may reuse the name of a deleted one.
    const GLint c = bound(0.5f);
    EXPECT_NE(a, c);
    EXPECT_EQ(renderer->gets[2], 2);
}

} // namespace
