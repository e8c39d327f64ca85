#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/gl_objects/screen_program.h"
#include "Quorvale_render/opengl_context/context.h"
#include "Quorvale_render/renderer/buffer_texture.h"
#include "Quorvale_render/renderer/mesh_program.h"
#include "Quorvale_render/renderer/records.h"
#include "Quorvale_render/renderer/render_context.h"
#include "Quorvale_render/renderer/renderer.h"
#include "Quorvale_render/renderer/texture_cache.h"
#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/rectangle.h"
#include "Quorvale_render/types/vec.h"

namespace obj_reader {
class mesh;
}

// The renderer behind gypsum::renderer: its per-frame state, the tile workspace, the passes
// (depth pre-pass, shadow maps, G-buffer, occlusion, lighting, forward, reduction, depth of field,
// normals and depth read-backs) and the context pool it borrows its render context from.

namespace gypsum {

class concrete_context;

// The G-buffer of one tile: four RGBA float targets and a float depth, all of `rect`.
struct gbuffer {
    explicit gbuffer(const render::rectangle& r);

    render::rectangle rect;
    gl::texture pos_accept_shadows;
    gl::texture normal;
    gl::texture albedo;
    gl::texture ambient_diffuse_roughness_metallic;
    gl::texture depth;
    gl::sampler sampler; // nearest, clamp to edge
};

// Attaches the G-buffer to the bound draw framebuffer: four colour attachments drawn, and depth.
void attach_gbuffer(const gbuffer& g);

// Where a tile lands: the viewport over the whole supersampled image shifted so that the tile and
// its border fall onto the targets (A), and the tile's own pixels inside the targets (B).
struct tile_placement {
    render::rectangle viewport; // A
    render::rectangle tile;     // B
};

// The matrix that maps the full-screen quad onto `sub` inside `reference` (normalised device
// coordinates of `reference`).
render::matrix rect_transform(const render::rectangle& sub, const render::rectangle& reference);

// Axis-aligned box.
struct box {
    render::vec3 min;
    render::vec3 max;
};

// The box, in the space `light_view` maps to, of the camera frustum of `projection`.
box shadow_frustrum(render::matrix light_view, const render::matrix& projection);

// The shadow maps of a frame: one depth layer per shadow-casting light.
struct shadow_info {
    gl::texture array;
};

// The render target of one shadow-map layer: depth only, cleared.
gl::framebuffer bind_shadow_layer(const render::rectangle& rect, const gl::texture& array, int layer,
                                  const render::vec4& clear);

class concrete_renderer final : public renderer {
public:
    // One light as the lighting programs read it: 56 32-bit fields uploaded unchanged into the light
    // buffer, 14 RGBA float texels per light (light i starts at texel 14 i).
    struct light_info {
        std::uint32_t type = 0;       // light_kind
        render::vec3 color;           // red, green, blue
        float alpha = 0.0f;           // carried, read by no shader
        render::vec3 position;        // world space in the renderer's list, view space in the frame's
        render::vec3 direction;       // where spot and parallel lights shine; (1, 0, 0) for point lights
        float angle = 0.0f;           // spot: full cone angle (radians); parallel: side of the shadow area
        float exponent = 0.0f;        // spot: penumbra share of the cone in percent
        float falloff_dist = 0.0f;    // distance of full strength
        float shadow_darkness = 0.0f; // 0 to 1; positive makes spot and parallel lights cast shadows
        float near = 0.0f;            // shadow projection, written by the shadow step
        float far = 0.0f;
        render::vec3 up;                    // the light's own up axis (shadow-map roll); read by no shader
        float view_to_map_matrix[16] = {};  // view space to shadow-map coordinates, column by column
        float map_to_light_matrix[16] = {}; // shadow-map coordinates to light space, column by column
        float size = 0.0f;                  // light size for the penumbra
        float slope_bias = 0.0f;            // shadow bias along the light direction
        float normal_bias = 0.0f;           // shadow bias along the surface normal
        float reserved = 0.0f;
    };

    // Everything one tile needs, reused from tile to tile, pass to pass and sample to sample.
    struct workspace {
        workspace(const render::rectangle& frame_rect, int samples, int border, gypsum::pixel_type pixel_type,
                  std::vector<light_info> lights);

        // The placement of tile column i, row j.
        tile_placement place(int i, int j) const;

        render::rectangle frame_rect;
        int samples;
        int border;
        gypsum::pixel_type pixel_type;
        render::rectangle tile_rect;
        render::rectangle target_rect;
        render::rectangle supersampled_rect;
        gypsum::gbuffer gbuffer;
        gl::texture color;
        gl::texture ao;
        gl::texture ao_temp;
        gl::texture ao_blurred;
        std::vector<light_info> lights; // view space; casters first after the shadow step
        render::matrix lights_view;     // the camera view the light list was made with
    };

    // (mesh id, material id, instance value) to the instances of one instanced draw.
    using batch_key = std::tuple<mesh_id, material_id, instance_id>;
    using batch_map = std::map<batch_key, std::vector<particle_info>>;

    concrete_renderer(std::shared_ptr<concrete_context> owner_context,
                      instance_cache_key_function instance_cache_key, get_texture_function get_texture,
                      release_texture_function release_texture, abort_function abort);
    ~concrete_renderer();
    concrete_renderer(const concrete_renderer&) = delete;
    concrete_renderer& operator=(const concrete_renderer&) = delete;

    // gypsum::renderer
    void set_target(const render::rectangle& rect, gypsum::pixel_type type, int samples) override;
    void set_camera(const camera_info& camera) override;
    void set_ssao_opts(const gypsum::ssao_opts& opts) override;
    void set_environment(const gypsum::environment_settings& settings) override;
    void set_shading_factors(float direct_diffuse, float direct_specular, float ibl_diffuse,
                             float ibl_specular) override;
    void set_shadow_opts(const gypsum::shadow_opts& opts) override;
    std::uint32_t add_material(const pbr_material_info& material) override;
    std::uint32_t add_model(const obj_reader::model& model) override;
    void add_ambient_light(const render::rgba<float>& colour) override;
    void add_point_light(const render::rgba<float>& colour, const render::vec3& position,
                         float falloff) override;
    void add_parallel_light(const render::rgba<float>& colour, const render::vec3& position,
                            const render::vec3& direction, const render::vec3& up, float falloff, float angle,
                            float size, float shadow_darkness, float slope_bias, float normal_bias) override;
    void add_spot_light(const render::rgba<float>& colour, const render::vec3& position,
                        const render::vec3& direction, const render::vec3& up, float angle, float exponent,
                        float falloff, float size, float shadow_darkness, float slope_bias,
                        float normal_bias) override;
    void add_instances(std::uint32_t model, float accept_shadow, float cast_shadow,
                       const std::vector<std::uint32_t>& materials, const std::vector<bool>& material_mask,
                       instance_id instance, const render::rgba<float>& colour, const render::vec3& position,
                       const quaternion& rotation, float size) override;
    void clear_instances() override;
    void prepare_frame() override;
    void clear_output() override;
    void render_frame(float weight) override;
    void render_ao_view(float weight) override;
    void render_normals_view(float weight) override;
    void read_color(const std::shared_ptr<texture>& out) override;
    void read_depth(const std::shared_ptr<texture>& out) override;
    void read_zbuffer(const std::shared_ptr<texture>& out) override;

    // What the texture cache reads.
    gypsum::upload_transforms upload_transforms() const { return context->pipeline.uploads(); }

    // Lights and shadow maps.
    std::vector<light_info> view_space_lights() const;
    std::shared_ptr<shadow_info> render_shadow_maps();
    gl::buffer_texture bind_lights(const gl::program& program, const shadow_info* shadow);

    // Geometry.
    void draw_geometry(base_mesh_program& program, const render::matrix& projection,
                       const render::matrix& view, const batch_map& batches);
    // The deferred batches as a pass drawing them with `projection` and `view` over `viewport` into a
    // framebuffer of `target` (its pixels from (0, 0)) sees them: in `culled_instances`, the
    // instances that may touch a pixel of the target inside the viewport, in their order; the others
    // draw nothing there and are left out. All of them when `instance_culling` is off.
    const batch_map& batches_reaching(const render::matrix& projection, const render::matrix& view,
                                      const render::rectangle& viewport, const render::rectangle& target);
    void render_normals(workspace& ws, float weight);
    void check_cancel();
    void read_back_depth(const gl_prog::screen_program& program, const std::shared_ptr<texture>& target,
                         float near, float far, float scale);

    // Environment.
    void prepare_environment();
    void set_ibl_uniforms(const gl::program& program, texture_pipeline::environment env);

    // Tiled passes.
    void render_tiles(workspace& ws, const shadow_info* shadow, float weight);
    void render_tile(workspace& ws, const tile_placement& place, const shadow_info* shadow, float weight);
    void render_ao(workspace& ws, float weight);
    void geometry_pass(workspace& ws, const render::rectangle& viewport);
    void ambient_occlusion(workspace& ws, const render::rectangle& viewport);
    void lighting_pass(workspace& ws, const gl::texture& ao, const shadow_info* shadow);
    void forward_pass(const render::rectangle& viewport, const gypsum::gbuffer& g, const gl::texture& color,
                      const shadow_info* shadow);
    void reduce_tile(workspace& ws, const tile_placement& place, const gl::texture& source, float weight);
    void depth_of_field();

    // The render context borrowed from the pool, given back when the renderer ends; the pool is
    // held shared so that it outlives that return.
    struct lent_context {
        lent_context(std::shared_ptr<concrete_context> owner);
        ~lent_context();
        lent_context(const lent_context&) = delete;
        lent_context& operator=(const lent_context&) = delete;
        render_context* operator->() const { return ctx.get(); }
        render_context& operator*() const { return *ctx; }

        std::shared_ptr<concrete_context> owner;
        std::shared_ptr<render_context> ctx;
    };

    lent_context context;
    gl::acquire_context current;
    render::rectangle output_rect{0, 0, -1, -1};
    gypsum::pixel_type pixel_type = gypsum::pixel_type::bits8;
    int samples = 0;
    gl::texture depth_texture;
    gl::texture color_texture;
    std::shared_ptr<workspace> workspace_ptr;
    std::array<gl::sampler, 6> samplers;
    camera_info camera;
    gypsum::ssao_opts ssao_opts;
    gypsum::environment_settings environment_settings;
    std::array<float, 4> shading_factors{1.0f, 1.0f, 1.0f, 1.0f};
    gypsum::shadow_opts shadow_opts;
    abort_function abort;
    std::vector<pbr_material_info> materials;
    std::vector<char> material_per_instance;
    std::vector<std::shared_ptr<obj_reader::mesh>> meshes;
    std::vector<std::vector<mesh_id>> models;
    batch_map deferred_instances;
    batch_map forward_instances;
    batch_map culled_instances;   // the deferred instances the current pass draws
    bool instance_culling = true; // false: every pass draws every instance (for comparisons)
    instance_cache_key_function instance_cache_key;
    get_texture_function get_texture;
    release_texture_function release_texture;
    gypsum::texture_cache texture_cache{texture_cache_capacity};
    std::shared_ptr<texture_pipeline::environment> environment;
    render::rgba<float> ambient;
    std::vector<light_info> lights;
    pbr_material_info default_material;
    bool dof_pending = false; // a lit frame waits for its depth of field at the read-back

    // Sampler roles (member order).
    static constexpr std::size_t nearest_clamped = 0;
    static constexpr std::size_t shadow_sampler = 1;
    static constexpr std::size_t linear_sampler = 2;
    static constexpr std::size_t linear_clamped = 3;
    static constexpr std::size_t trilinear = 4;
    static constexpr std::size_t dof_color_sampler = 5;
};

static_assert(sizeof(concrete_renderer::light_info) == 224);
static_assert(offsetof(concrete_renderer::light_info, color) == 4);
static_assert(offsetof(concrete_renderer::light_info, position) == 20);
static_assert(offsetof(concrete_renderer::light_info, direction) == 32);
static_assert(offsetof(concrete_renderer::light_info, exponent) == 48);
static_assert(offsetof(concrete_renderer::light_info, far) == 64);
static_assert(offsetof(concrete_renderer::light_info, view_to_map_matrix) == 80);
static_assert(offsetof(concrete_renderer::light_info, map_to_light_matrix) == 144);
static_assert(offsetof(concrete_renderer::light_info, size) == 208);

// The process-wide context: the token render contexts are made from and the pool of idle ones.
class concrete_context final : public context, public std::enable_shared_from_this<concrete_context> {
public:
    concrete_context() = default;
    ~concrete_context();
    concrete_context(const concrete_context&) = delete;
    concrete_context& operator=(const concrete_context&) = delete;

    std::shared_ptr<renderer> create_renderer(instance_cache_key_function instance_cache_key,
                                              get_texture_function get_texture,
                                              release_texture_function release_texture,
                                              abort_function abort) override;

    // The last idle render context, or a new one (compiled outside the lock).
    std::shared_ptr<render_context> acquire();
    // Pools a render context again; never throws (a render context that cannot be pooled is released).
    void give_back(std::shared_ptr<render_context> ctx) noexcept;

    gl::global_context global;
    std::mutex pool_mutex;
    std::vector<std::shared_ptr<render_context>> pool;
};

} // namespace gypsum
