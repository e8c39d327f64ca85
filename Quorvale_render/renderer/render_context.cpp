/*
 * Creates the GL objects that live as long as one render context: mesh programs, screen passes,
 * the texture pipeline with its BRDF table, and single-pixel textures. The shader texts arrive in
 * one program_sources record. The gl::context base is constructed first, the members then create
 * their objects in it, and the constructor ends by releasing it. On destruction the destructor
 * body makes the context current again, because the members delete their objects only after that
 * body. If this fails, set_aside_context keeps those deletes away from the thread's own context.
 */
#include "Quorvale_render/renderer/render_context.h"

#include <array>
#include <exception>
#include <vector>

#include <EGL/egl.h>

#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/table_cache.h"
#include "Quorvale_render/shaders/catalogue.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/surface.h"
#include "Quorvale_render/types/vec.h"

namespace gypsum {

using namespace gl33core;

// The list is positional and its entries are all shader texts, so two swapped lines would still
// compile and only show up as wrong or unlinkable programs. A new source needs the same place here
// as in the record.
program_sources program_sources::catalogue() {
    return {
        glsl::mesh::g_vertex,
        glsl::mesh::g_vertex_depth,
        glsl::mesh::g_vertex_shadow_map,
        glsl::mesh::g_fragment,
        glsl::mesh::g_fragment_forward,
        glsl::mesh::g_fragment_depth,
        glsl::mesh::g_fragment_shadow_map,
        gl_prog::glsl::programs::screenspace_v,
        gl_prog::glsl::programs::screenspace_window_v,
        glsl::d_dof_f_tolmey,
        glsl::deferred::d_pbr_f,
        glsl::deferred::d_downsample_f,
        glsl::deferred::d_ssao_pos_f,
        glsl::deferred::d_normals_f,
        glsl::deferred::d_depth_f,
        glsl::deferred::d_zbuf_f,
        glsl::deferred::d_final_f,
        gl_prog::glsl::programs::bilateral_blur_f,
        gl_prog::glsl::programs::mix_f,
        gl_prog::glsl::programs::irradiance,
        gl_prog::glsl::programs::specular,
        gl_prog::glsl::programs::specular_cubemap,
        glsl::programs::brdf,
    };
}

// Turns a cube direction into longitude and latitude, then into texture coordinates. Direction (0,
// 0, 1) gives angles (0, 0) and uv (0.5, 0.5); (1, 0, 0) has longitude PI/2 and gives u = 0.25 +
// 0.5 = 0.75. The minus on d.y puts +y at v = 0. Longitude jumps at -z, where u goes from 1 back
// to 0.
const char* const latlong_to_cube_fragment = R"glsl(#version 330 core
const float PI = 3.14159265358979;

uniform sampler2D u_tex;

in vec3 f_pos;
in vec2 f_uv;
out vec4 f_color;

vec2 ll_to_uv(vec2 ll) {
    return ll * vec2(0.5 / PI, 1.0 / PI) + 0.5;
}
vec2 d_to_ll(vec3 d) {
    return vec2(atan(d.x, d.z), atan(-d.y, length(d.xz)));
}
vec2 d_to_uv(vec3 d) {
    return ll_to_uv(d_to_ll(d));
}

void main() {
    f_color = texture(u_tex, d_to_uv(normalize(f_pos)));
}
)glsl";

namespace {

// Sampler flag words of the pipeline and the render context.
constexpr int nearest = gl::sampler_nearest;                                                     // 0x10
constexpr int nearest_clamped = gl::sampler_nearest | gl::sampler_clamp_s | gl::sampler_clamp_t; // 0x1c
constexpr int trilinear = gl::sampler_linear_mipmap_linear;                                      // 0x20
// Longitude is periodic, so s repeats and filtering joins the left and right edges; latitude ends
// at the poles, so t is clamped.
constexpr int wrap_longitude = gl::sampler_linear | gl::sampler_repeat_s | gl::sampler_clamp_t;  // 0x49
constexpr int linear_clamped = gl::sampler_linear | gl::sampler_clamp_s | gl::sampler_clamp_t;   // 0x4c
constexpr int blur_flags = gl::sampler_repeat_s | gl::sampler_clamp_t;                           // 9
// Pins the combined flag values at compile time, so renumbering the sampler constants cannot
// silently change them.
static_assert(nearest_clamped == 0x1c && wrap_longitude == 0x49 && linear_clamped == 0x4c && blur_flags == 9);

constexpr int brdf_size = 512;

// The BRDF table: the program drawn once over 512 x 512 texels with its default uniforms, or the
// texels of an earlier bake of the same program on the same driver.
std::shared_ptr<gl::texture> bake_brdf(const gl_prog::screen_program& program,
                                       const program_sources& sources) {
    // Rectangle corners are inclusive, so 0 to 511 spans 512 texels.
    const render::rectangle rect{0, 0, brdf_size - 1, brdf_size - 1};
    gl::texture lut = gl::make_render_target<render::vec2>(rect);
    program.bind();
    // The key names what the stored texels depend on, so an edited shader or another driver misses
    // the old entry and leads to a new bake.
    table_cache::key key("brdf");
    key.add("size", brdf_size)
        .add("format", "RG32F")
        .add_hash("vertex", table_cache::hash_text(sources.screenspace_vertex))
        .add_hash("fragment", table_cache::hash_text(sources.brdf_fragment))
        .add("driver", table_cache::driver_identity());
    // Two floats a texel: 512 x 512 x 2 = 524288 floats, or 2097152 bytes.
    std::vector<float> texels(static_cast<std::size_t>(brdf_size) * brdf_size * 2);
    const std::size_t bytes = texels.size() * sizeof(float);
    if (table_cache::load(key, texels.data(), bytes)) {
        table_cache::write_texels(GL_TEXTURE_2D, 0, brdf_size, brdf_size, 2, texels.data());
        return make_texture_ptr(std::move(lut));
    }
    {
        // The inner scope destroys the framebuffer object as soon as the quad is drawn, before the
        // texture is read back.
        const gl::framebuffer fbo = gl::bind_render_target(rect, lut, GL_TEXTURE_2D, 0);
        program.draw_quad();
    }
    table_cache::count_bake();
    // Kept for the next context and the next process.
    texels.clear();
    // read_texels is given a target and not a texture name, so the table must be the one bound
    // there.
    gl::bind_texture(GL_TEXTURE_2D, lut.get());
    table_cache::read_texels(GL_TEXTURE_2D, 0, brdf_size, brdf_size, 2, texels);
    // The byte count was taken before the clear, so the read-back must have refilled the vector to
    // its full length by now.
    table_cache::store(key, texels.data(), bytes);
    return make_texture_ptr(std::move(lut));
}

// What the environment maps are baked with besides the C++ code of the bake.
std::uint64_t environment_source_hash(const program_sources& sources, const char* cube_face_vertex) {
    std::uint64_t h = table_cache::hash_text(cube_face_vertex);
    // Each hash is fed into the next, so one value covers all the texts and their order. A shader
    // the bake starts to use belongs in this list, or edits to it would leave the hash unchanged.
    for (const char* source :
         {sources.irradiance_fragment, sources.specular_fragment, sources.specular_cubemap_fragment,
          latlong_to_cube_fragment, gl_prog::glsl::programs::screenspace_v, gl_prog::glsl::programs::blur_13})
        h = table_cache::hash_text(source, h);
    return h;
}

// A cube map of 1 x 1 faces cut from a 4 x 3 cross of transparent black.
std::shared_ptr<gl::texture> make_black_cube() {
    // Value initialisation zeroes all 12 texels. The inclusive rectangle 0 to 3 by 0 to 2 makes
    // the 4 x 3 cross, with 4 texels a row.
    std::array<render::rgba<float>, 12> cross{};
    return make_texture_ptr(
        gl::create_cubemap_texture(render::surface_over(cross.data(), {0, 0, 3, 2}, 4), true));
}

// All four channels get the same value, alpha included, so the black texture is also fully
// transparent.
gl::texture make_pixel_texture(float value) {
    render::rgba<float> pixel{value, value, value, value};
    return gl::create_texture(render::surface_over(&pixel, {0, 0, 0, 0}, 1), false);
}

} // namespace

// Some members are built from earlier ones: brdf_lut draws with brdf_program, and
// environment_sources reads the vertex text of latlong_to_cube. The declaration order in the class
// decides this, not the order written here, so moving those members can use one before it exists.
texture_pipeline::texture_pipeline(const program_sources& sources)
    : premultiply_threshold_flip(make_premultiply_threshold_and_flip_uv_transform()),
      flip_uv(make_flip_uv_transform()), blur(blur_flags),
      latlong_to_cube(latlong_to_cube_fragment, GL_TEXTURE_2D, trilinear),
      irradiance(sources.irradiance_fragment, GL_TEXTURE_2D, wrap_longitude),
      specular(sources.specular_fragment, GL_TEXTURE_2D, wrap_longitude),
      specular_cubemap(sources.specular_cubemap_fragment, GL_TEXTURE_CUBE_MAP, linear_clamped),
      brdf_program(sources.screenspace_vertex, nullptr, sources.brdf_fragment),
      brdf_lut(bake_brdf(brdf_program, sources)), black_cube(make_black_cube()),
      environment_sources(environment_source_hash(sources, latlong_to_cube.program.vertex_source)) {}

// Runs after the members of render_context are gone, so their deletes have already happened with
// no context current, and only then gives the thread its own context back.
detail::set_aside_context::~set_aside_context() {
    if (set_aside)
        eglMakeCurrent(static_cast<EGLDisplay>(saved_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                       static_cast<EGLContext>(saved_context));
}

render_context::render_context(gl::global_context& global, const program_sources& sources)
    : gl::context(global), seamless_cubemap(GL_TEXTURE_CUBE_MAP_SEAMLESS),
      mesh_gbuffer(sources.mesh_vertex, nullptr, sources.mesh_gbuffer_fragment),
      mesh_forward(sources.mesh_vertex, nullptr, sources.mesh_forward_fragment),
      mesh_depth(sources.mesh_vertex_depth, nullptr, sources.mesh_depth_fragment),
      mesh_shadow_map(sources.mesh_vertex_shadow_map, nullptr, sources.mesh_shadow_map_fragment),
      dof_program(sources.screenspace_vertex, nullptr, sources.dof_fragment),
      pbr_program(sources.screenspace_vertex, nullptr, sources.pbr_fragment),
      downsample_program(sources.screenspace_window_vertex, nullptr, sources.downsample_fragment),
      ssao_program(sources.screenspace_window_vertex, nullptr, sources.ssao_fragment),
      normals_program(sources.screenspace_vertex, nullptr, sources.normals_fragment),
      depth_program(sources.screenspace_vertex, nullptr, sources.depth_fragment),
      zbuf_program(sources.screenspace_vertex, nullptr, sources.zbuf_fragment),
      final_transform(sources.final_fragment, nearest),
      bilateral_blur_transform(sources.bilateral_blur_fragment, nearest_clamped),
      mix_transform(sources.mix_fragment, nearest), pipeline(sources),
      black_texture(make_pixel_texture(0.0f)), white_texture(make_pixel_texture(1.0f)) {
    // Every pass that switches blending on adds its output to the target.
    glBlendFunc(GL_ONE, GL_ONE);
    gl::check("gl::glBlendFunc(gl::GL_ONE, gl::GL_ONE)");
    // Comes last because everything above needs the context; once released, it can be made current
    // on another thread.
    release();
}

render_context::~render_context() {
    // Stays false if reacquire throws. Both handlers swallow the exception, since one leaving a
    // destructor would end the process.
    bool current = false;
    try {
        reacquire();
        current = true;
    } catch (const std::exception& e) {
        gl::log_failure(e.what());
    } catch (...) {
    }
    if (current)
        return;
    // The context is current elsewhere (or gone): its objects cannot be deleted, and must not be
    // deleted by name in this thread's own context either, so that context is set aside until the
    // base is destroyed (the deletes then reach no context).
    gl::log_failure(
        "gypsum::render_context: its context cannot be made current; its objects are not deleted");
    // EGL tracks the current context per client API, so OpenGL is selected before asking;
    // otherwise the query could answer for another API.
    eglBindAPI(EGL_OPENGL_API);
    const EGLContext own = eglGetCurrentContext();
    if (own != EGL_NO_CONTEXT) {
        saved_display = eglGetCurrentDisplay();
        saved_context = own;
        // Only a successful switch sets the flag, so the base restores nothing when the thread's
        // context was never detached.
        set_aside = eglMakeCurrent(static_cast<EGLDisplay>(saved_display), EGL_NO_SURFACE, EGL_NO_SURFACE,
                                   EGL_NO_CONTEXT) == EGL_TRUE;
    }
}

} // namespace gypsum
