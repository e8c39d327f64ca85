#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/gl_objects/screen_program.h"
#include "Quorvale_render/opengl_context/context.h"
#include "Quorvale_render/renderer/mesh_program.h"
#include "Quorvale_render/renderer/texture_transfer.h"

// The unit of GPU state one renderer works in: an OpenGL context of its own with every program of
// the renderer compiled and linked once, the texture pipeline and the fixed textures. Render
// contexts share no GL objects; the context pool makes them on demand and lends each to one
// renderer at a time. Members are plain data that the passes bind and set uniforms on; nothing
// replaces a member after construction.

namespace gypsum {

// The catalogue stage sources the render context compiles (every program of the renderer but the
// fixed texts of texture transfer and the cube-face stages).
struct program_sources {
    const char* mesh_vertex;
    const char* mesh_vertex_depth;
    const char* mesh_vertex_shadow_map;
    const char* mesh_gbuffer_fragment;
    const char* mesh_forward_fragment;
    const char* mesh_depth_fragment;
    const char* mesh_shadow_map_fragment;
    const char* screenspace_vertex;
    const char* screenspace_window_vertex;
    const char* dof_fragment;
    const char* pbr_fragment;
    const char* downsample_fragment;
    const char* ssao_fragment;
    const char* normals_fragment;
    const char* depth_fragment;
    const char* zbuf_fragment;
    const char* final_fragment;
    const char* bilateral_blur_fragment;
    const char* mix_fragment;
    const char* irradiance_fragment;
    const char* specular_fragment;
    const char* specular_cubemap_fragment;
    const char* brdf_fragment;

    // The sources of the GLSL catalogue.
    static program_sources catalogue();
};

// The programs and fixed textures of texture transfer and image-based lighting.
struct texture_pipeline {
    // Builds everything in the context current on the calling thread and bakes the BRDF table (or
    // loads an earlier bake from the table cache). On failure what was built is deleted again.
    explicit texture_pipeline(const program_sources& sources = program_sources::catalogue());

    // The pair of upload transforms the texture cache reads.
    upload_transforms uploads() const { return {premultiply_threshold_flip, flip_uv}; }

    // The image-based lighting maps of one renderer.
    struct environment {
        std::shared_ptr<gl::texture> irradiance; // cube map
        std::shared_ptr<gl::texture> reflection; // cube map
        std::shared_ptr<gl::texture> specular;   // cube map with its mipmap levels
        std::shared_ptr<gl::texture> brdf;       // the pipeline's table
        std::int32_t specular_levels = 1;        // lookup steps the roughness is spread over
    };

    // The maps of a latitude-longitude picture (four channels): reflection faces of a quarter of
    // its width (at least 1), a 32 x 32 irradiance and a specular chain of five levels from
    // `specular_face` down. Baked once per machine: later calls with the same picture and settings
    // load the texels of the table cache. Program, vertex array, draw framebuffer and viewport are
    // restored; on failure what was made is deleted.
    static environment make_environment(texture_pipeline& pipeline, const texture& picture,
                                        const render::rectangle& specular_face, int irradiance_samples,
                                        int specular_samples, int specular_samples_later, gl::GLenum unit);
    // No picture: the black cube for all three maps, the BRDF table, one level.
    static environment default_environment(const texture_pipeline& pipeline);

    // The steps of the build.
    static std::shared_ptr<gl::texture>
    make_irradiance(texture_pipeline& pipeline, const gl::texture& picture, int samples, gl::GLenum unit);
    static std::shared_ptr<gl::texture> render_cube(const gl_prog::cube_face_transform& transform,
                                                    const gl::texture& source, const render::rectangle& face,
                                                    gl::GLenum unit);
    static std::shared_ptr<gl::texture> make_specular(texture_pipeline& pipeline, const gl::texture& picture,
                                                      const render::rectangle& face, int samples,
                                                      int samples_later, int levels, gl::GLenum unit);
    // The deepest mip level of the picture whose larger side is still at least 256 (level 0 when
    // none deeper is), with its rectangle.
    static std::pair<int, render::rectangle> pick_blur_level(const gl::texture& picture, gl::GLenum unit);
    static gl::texture blur_level(texture_pipeline& pipeline, const gl::texture& picture, int level,
                                  const render::rectangle& rect, gl::GLenum unit);
    static gl::texture make_mip_chain(const render::rectangle& face, int levels, gl::GLenum unit,
                                      const std::function<void(const gl::texture& chain, int level,
                                                               const render::rectangle& rect)>& render_level);
    static void render_specular_level(texture_pipeline& pipeline, const gl::texture& chain,
                                      const gl::texture& blurred, int level, int levels,
                                      const render::rectangle& rect, int samples, int samples_later,
                                      gl::GLenum unit);

    gl_prog::pixel_transform premultiply_threshold_flip; // four-channel host images
    gl_prog::pixel_transform flip_uv;                    // one-channel host images
    gl_prog::blur_program blur;                          // environment-map blur
    gl_prog::cube_face_transform latlong_to_cube;        // reflection cube map from the lat-long picture
    gl_prog::cube_face_transform irradiance;
    gl_prog::cube_face_transform specular;         // specular level 0, from the picture
    gl_prog::cube_face_transform specular_cubemap; // specular levels 1 to 4, from a cube map
    gl_prog::screen_program brdf_program;
    std::shared_ptr<gl::texture> brdf_lut;   // 512 x 512 RG32F: the split-sum scale and bias
    std::shared_ptr<gl::texture> black_cube; // 1 x 1 faces of (0, 0, 0, 0) with mipmaps: no environment
    std::uint64_t environment_sources = 0;   // hash of the sources the environment maps are baked with
};

// The lat-long fragment source of the reflection cube map: the environment picture's texel seen in
// each face texel's direction.
extern const char* const latlong_to_cube_fragment;

namespace detail {
// Where a render context is destroyed on a thread that cannot make its context current, the
// thread's own context is set aside so that nothing is deleted in it, and made current again here,
// after the OpenGL context is gone.
struct set_aside_context {
    void* saved_display = nullptr;
    void* saved_context = nullptr;
    bool set_aside = false;
    ~set_aside_context();
};
} // namespace detail

class render_context : private detail::set_aside_context, public gl::context {
public:
    // Builds every member in its own new context and makes the thread's previous context current
    // again. Throws (GL check, compile or link report, context failure) after deleting what was built.
    explicit render_context(gl::global_context& global,
                            const program_sources& sources = program_sources::catalogue());
    // Deletes everything in its own context; where that context cannot be made current the failure
    // is logged and the deletes are skipped. Never throws.
    ~render_context();

    gl::scoped_enable seamless_cubemap;
    mesh_program mesh_gbuffer;
    mesh_program mesh_forward;
    mesh_program_depth mesh_depth;
    mesh_program_shadow_map mesh_shadow_map;
    gl_prog::screen_program dof_program;
    gl_prog::screen_program pbr_program;
    gl_prog::screen_program downsample_program;
    gl_prog::screen_program ssao_program;
    gl_prog::screen_program normals_program;
    gl_prog::screen_program depth_program;
    gl_prog::screen_program zbuf_program;
    gl_prog::pixel_transform final_transform;
    gl_prog::pixel_transform bilateral_blur_transform;
    gl_prog::pixel_transform mix_transform;
    texture_pipeline pipeline;
    gl::texture black_texture; // 1 x 1 (0, 0, 0, 0): the shadow map of a frame without one
    gl::texture white_texture; // 1 x 1 (1, 1, 1, 1): the occlusion when occlusion is off
};

} // namespace gypsum
