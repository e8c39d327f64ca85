/*
 * Keeps the frame's state between calls and drives its passes: settings, materials, models, lights
 * and batched instances are stored first, then drawn into one accumulating colour target. A
 * renderer borrows a render context from a mutex-guarded pool for its whole life and hands it back
 * when destroyed. The order of calls matters: set_target drops the workspace, prepare_frame makes
 * it again and fills the depth target, and the render calls throw without it. Each motion-blur
 * sample replaces the instances and usually the camera, while materials and models stay, so their
 * ids remain valid. The read calls come last and convert the accumulated image or the depth into
 * host pixels.
 */
#include "Quorvale_render/renderer/renderer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/concrete_renderer.h"
#include "models/obj/obj_model.h"

namespace gypsum {

using namespace gl33core;

// The context and its pool.

std::shared_ptr<context> create_context() {
    return std::make_shared<concrete_context>();
}

// Render contexts are released one at a time in the destructor body, while the other members of
// this object still exist.
concrete_context::~concrete_context() {
    while (!pool.empty())
        pool.pop_back();
}

// The most recently returned render context is lent first. An empty pool is not an error: a new
// context is built, so there are as many as were ever lent at the same time.
std::shared_ptr<render_context> concrete_context::acquire() {
    {
        const std::lock_guard<std::mutex> lock(pool_mutex);
        if (!pool.empty()) {
            std::shared_ptr<render_context> ctx = std::move(pool.back());
            pool.pop_back();
            return ctx;
        }
    }
    // Built outside the lock, because compiling and linking every program is slow and would
    // otherwise hold up other threads that only want to take or return a context.
    return std::make_shared<render_context>(global);
}

// Called from the destructor of lent_context, so no exception may leave it: one thrown during
// stack unwinding would end the process.
void concrete_context::give_back(std::shared_ptr<render_context> ctx) noexcept {
    try {
        const std::lock_guard<std::mutex> lock(pool_mutex);
        pool.push_back(std::move(ctx));
    } catch (...) {
        // Not pooled: the render context is released with `ctx`.
    }
}

std::shared_ptr<renderer> concrete_context::create_renderer(instance_cache_key_function instance_cache_key,
                                                            get_texture_function get_texture,
                                                            release_texture_function release_texture,
                                                            abort_function abort) {
    // shared_from_this needs this object to be owned by a shared pointer already, which
    // create_context sees to. The renderer's share keeps the pool alive until its render context
    // has been returned.
    return std::make_shared<concrete_renderer>(shared_from_this(), std::move(instance_cache_key),
                                               std::move(get_texture), std::move(release_texture),
                                               std::move(abort));
}

// The renderer.

namespace {

// Sampler flag words of the six samplers, in member order.
constexpr int sampler_flags[6] = {0x1C, 0x2040, 0x40, 0x4C, 0x20, 0x4C};

// Used for material id 0 and for ids out of range: plain white with no texture weight, roughness
// 0.5 and not metallic. It has to stay a deferred material, since add_instances files such meshes
// under the deferred batches without looking at this flag.
pbr_material_info make_default_material() {
    pbr_material_info m;
    m.k_albedo.value = {1.0f, 1.0f, 1.0f, 1.0f};
    m.k_albedo.mix_value = 1.0f;
    m.k_albedo.mix_tex = 0.0f;
    m.k_albedo.mix_external = 1.0f;
    m.k_ambient = 1.0f;
    m.k_diffuse = 1.0f;
    m.k_roughness.value = 0.5f;
    m.k_roughness.mix_value = 1.0f;
    m.k_metallic.value = 0.0f;
    m.k_metallic.mix_value = 1.0f;
    m.bump.intensity = 1.0f;
    m.forward = false;
    m.opacity.value = 0.0f;
    m.opacity.mix_external = 0.0f;
    return m;
}

// The largest factor not above `samples` whose supersampled image of `rect` fits the viewport
// limit; at least 1. Lowered with a message rather than kept: a target past the limit renders only
// part of the frame.
int fitting_samples(const render::rectangle& rect, int samples) {
    // GL_MAX_VIEWPORT_DIMS yields two values, width then height, and needs a current GL context.
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    gl::check("glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims)");
    // The products are formed in 64 bits so that a large side times a large factor cannot
    // overflow, and an empty side counts as one pixel.
    const long long w = std::max(rect.width(), 1);
    const long long h = std::max(rect.height(), 1);
    // For example, 1920 x 1080 with factor 16 and a limit of 16384 x 16384: 1920 * 16 = 30720 is
    // too wide, and the factor falls until 1920 * 8 = 15360 and 1080 * 8 = 8640 both fit, giving
    // 8. Factor 1 is accepted even if the plain image is over the limit.
    int s = samples;
    while (s > 1 && (w * s > dims[0] || h * s > dims[1]))
        --s;
    if (s != samples)
        std::fprintf(
            stderr,
            "gypsum: sampling factor %d lowered to %d: %lld x %lld supersampled pixels exceed the viewport "
            "limit of %d x %d\n",
            samples, s, w * samples, h * samples, dims[0], dims[1]);
    return s;
}

} // namespace

concrete_renderer::lent_context::lent_context(std::shared_ptr<concrete_context> o)
    : owner(std::move(o)), ctx(owner->acquire()) {}

concrete_renderer::lent_context::~lent_context() {
    owner->give_back(std::move(ctx));
}

// The render context has to be lent and current before the samplers are created, because GL
// objects are made in whichever context is current on the thread.
concrete_renderer::concrete_renderer(std::shared_ptr<concrete_context> owner_context,
                                     instance_cache_key_function cache_key, get_texture_function get,
                                     release_texture_function release, abort_function abort_fn)
    : context(std::move(owner_context)), current(*context), samplers{gl::sampler::create(sampler_flags[0]),
                                                                     gl::sampler::create(sampler_flags[1]),
                                                                     gl::sampler::create(sampler_flags[2]),
                                                                     gl::sampler::create(sampler_flags[3]),
                                                                     gl::sampler::create(sampler_flags[4]),
                                                                     gl::sampler::create(sampler_flags[5])},
      abort(std::move(abort_fn)), instance_cache_key(std::move(cache_key)), get_texture(std::move(get)),
      release_texture(std::move(release)), default_material(make_default_material()) {
    // glBindSampler takes the bare unit index, not GL_TEXTURE0 plus the index. The binding belongs
    // to the context and overrides the filter and wrap settings of whatever texture is later bound
    // to units 10 and 11.
    for (GLuint unit : {10u, 11u}) {
        glBindSampler(unit, samplers[nearest_clamped].get());
        gl::check("glBindSampler(textureunit, _samp)");
    }
}

// This body runs before the members are destroyed, so the lookups are cleared while the render
// context is still lent to this renderer and no other can have taken it.
concrete_renderer::~concrete_renderer() {
    // The mesh programs belong to the render context, which outlives this renderer in the pool.
    for (base_mesh_program* p : std::initializer_list<base_mesh_program*>{
             &context->mesh_gbuffer, &context->mesh_forward, &context->mesh_depth, &context->mesh_shadow_map})
        p->texture_lookup = nullptr;
}

void concrete_renderer::set_target(const render::rectangle& rect, gypsum::pixel_type type, int s) {
    output_rect = rect;
    pixel_type = type;
    // Lowered before anything uses it, so the workspace is later built with the factor that fits.
    // Requests of zero or less count as 1.
    samples = fitting_samples(rect, std::max(s, 1));
    // The workspace was built for the old rectangle, factor and pixel type. prepare_frame compares
    // only the border, so it would not notice that these had changed.
    workspace_ptr.reset();
    dof_pending = false;
    depth_texture = gl::make_render_target<gl::depth32_tag>(rect);
    color_texture = make_render_target(type, 4, rect);
    clear_output();
}

void concrete_renderer::clear_output() {
    const gl::framebuffer fbo = gl::bind_render_target(output_rect, color_texture, GL_TEXTURE_2D, 0);
}

void concrete_renderer::set_camera(const camera_info& c) {
    camera = c;
}

void concrete_renderer::set_ssao_opts(const gypsum::ssao_opts& opts) {
    ssao_opts = opts;
}

void concrete_renderer::set_environment(const gypsum::environment_settings& settings) {
    environment_settings = settings;
}

void concrete_renderer::set_shading_factors(float direct_diffuse, float direct_specular, float ibl_diffuse,
                                            float ibl_specular) {
    shading_factors = {direct_diffuse, direct_specular, ibl_diffuse, ibl_specular};
}

void concrete_renderer::set_shadow_opts(const gypsum::shadow_opts& opts) {
    shadow_opts = opts;
}

// The per-instance flags run parallel to the materials, one entry for each, and add_instances
// indexes both with id - 1. The id is the size after the append, so the first material gets 1 and
// 0 stays free for the default.
std::uint32_t concrete_renderer::add_material(const pbr_material_info& m) {
    materials.push_back(m);
    const bool per_instance = m.k_albedo.tex.per_instance || m.k_roughness.tex.per_instance ||
                              m.k_metallic.tex.per_instance || m.bump.tex.per_instance;
    material_per_instance.push_back(per_instance ? 1 : 0);
    return static_cast<std::uint32_t>(materials.size());
}

std::uint32_t concrete_renderer::add_model(const obj_reader::model& model) {
    std::vector<mesh_id> ids;
    ids.reserve(model.meshes.size());
    for (const auto& mesh : model.meshes) {
        // A null mesh is replaced by a default-constructed one instead of being left out, so that
        // position k in the model still matches entry k of the material and mask lists in
        // add_instances. Mesh ids count across all models: after a first model of three meshes (1
        // to 3), a second of two gets 4 and 5.
        meshes.push_back(mesh ? mesh : std::make_shared<obj_reader::mesh>());
        ids.push_back(mesh_id(static_cast<std::uint32_t>(meshes.size())));
    }
    models.push_back(std::move(ids));
    return static_cast<std::uint32_t>(models.size());
}

// Ambient lights are summed channel by channel into one colour and take no entry in the light
// list.
void concrete_renderer::add_ambient_light(const render::rgba<float>& c) {
    ambient.alpha += c.alpha;
    ambient.red += c.red;
    ambient.green += c.green;
    ambient.blue += c.blue;
}

namespace {

concrete_renderer::light_info coloured_light(const render::rgba<float>& c, const render::vec3& position) {
    concrete_renderer::light_info l;
    l.color = {c.red, c.green, c.blue};
    l.alpha = c.alpha;
    l.position = position;
    return l;
}

} // namespace

// Point lights have no shadow variant. The direction is a fixed unit vector, as the caller
// supplies none.
void concrete_renderer::add_point_light(const render::rgba<float>& colour, const render::vec3& position,
                                        float falloff) {
    light_info l = coloured_light(colour, position);
    l.type = POINT_LIGHT;
    l.direction = {1.0f, 0.0f, 0.0f};
    l.falloff_dist = falloff;
    lights.push_back(l);
}

// A darkness above 0 selects the shadow-casting type; at 0 or below the light is stored as a plain
// one. Lights should be added before prepare_frame, which refreshes the workspace's lights only
// when it builds the workspace or the view matrix has changed.
void concrete_renderer::add_parallel_light(const render::rgba<float>& colour, const render::vec3& position,
                                           const render::vec3& direction, const render::vec3& up,
                                           float falloff, float angle, float size, float shadow_darkness,
                                           float slope_bias, float normal_bias) {
    light_info l = coloured_light(colour, position);
    l.type = shadow_darkness > 0.0f ? PARALLEL_LIGHT_SHADOW : PARALLEL_LIGHT;
    l.direction = direction;
    l.up = up;
    l.angle = angle;
    l.falloff_dist = falloff;
    l.size = size;
    l.shadow_darkness = shadow_darkness;
    l.slope_bias = slope_bias;
    l.normal_bias = normal_bias;
    lights.push_back(l);
}

// Chooses its type by the darkness as the parallel light does, and also carries the cone's
// exponent.
void concrete_renderer::add_spot_light(const render::rgba<float>& colour, const render::vec3& position,
                                       const render::vec3& direction, const render::vec3& up, float angle,
                                       float exponent, float falloff, float size, float shadow_darkness,
                                       float slope_bias, float normal_bias) {
    light_info l = coloured_light(colour, position);
    l.type = shadow_darkness > 0.0f ? SPOT_LIGHT_SHADOW : SPOT_LIGHT;
    l.direction = direction;
    l.up = up;
    l.angle = angle;
    l.exponent = exponent;
    l.falloff_dist = falloff;
    l.size = size;
    l.shadow_darkness = shadow_darkness;
    l.slope_bias = slope_bias;
    l.normal_bias = normal_bias;
    lights.push_back(l);
}

void concrete_renderer::add_instances(std::uint32_t model, float accept_shadow, float cast_shadow,
                                      const std::vector<std::uint32_t>& mats, const std::vector<bool>& mask,
                                      instance_id instance, const render::rgba<float>& c,
                                      const render::vec3& position, const quaternion& rotation, float size) {
    if (model == 0 || model > models.size())
        throw std::out_of_range("gypsum: model id " + std::to_string(model) + " out of range");
    // One record is built per particle and copied into the batch of each drawn mesh. The colour
    // changes order here from A, R, G, B to red, green, blue, alpha.
    const particle_info record{accept_shadow,
                               cast_shadow,
                               position,
                               size,
                               {rotation[0], rotation[1], rotation[2], rotation[3]},
                               {c.red, c.green, c.blue, c.alpha}};
    const std::vector<mesh_id>& ids = models[model - 1];
    // With three meshes, materials {2, 0} and mask {true, false}, mesh 0 is drawn with material 2,
    // mesh 1 is skipped and mesh 2 takes the default. The mask is read only for meshes that have
    // an entry in the material list.
    for (std::size_t k = 0; k < ids.size(); ++k) {
        std::uint32_t g = 0;
        if (k < mats.size()) {
            // Mask bits beyond the mask's end do not exist: such meshes are drawn.
            if (k < mask.size() && !mask[k])
                continue;
            g = mats[k];
        }
        if (g == 0 || g > materials.size()) {
            deferred_instances[{ids[k], material_id(0), instance_id(0.0f)}].push_back(record);
            continue;
        }
        // The instance value is part of the batch key, so it is kept only where a texture varies
        // with it. Otherwise 0 is used: a hundred particles with different values then share one
        // batch for the mesh and material instead of making a hundred.
        const instance_id u = material_per_instance[g - 1] ? instance : instance_id(0.0f);
        batch_map& target = materials[g - 1].forward ? forward_instances : deferred_instances;
        target[{ids[k], material_id(g), u}].push_back(record);
    }
}

void concrete_renderer::clear_instances() {
    deferred_instances.clear();
    forward_instances.clear();
}

void concrete_renderer::prepare_frame() {
    // The margin around a tile grows by 8 for each blur iteration, so three iterations give 24.
    // Without supersampling, occlusion or blur it is 0.
    const int border = samples >= 2 && ssao_opts.enabled && ssao_opts.blur_iterations > 0
                           ? 8 * ssao_opts.blur_iterations
                           : 0;
    // Samples with the same border reuse the workspace. When it must be rebuilt, the old one is
    // released first so that both are not held in memory together.
    if (!workspace_ptr || workspace_ptr->border != border) {
        workspace_ptr.reset();
        workspace_ptr =
            std::make_shared<workspace>(output_rect, samples, border, pixel_type, view_space_lights());
        workspace_ptr->lights_view = camera.view;
    } else if (!(workspace_ptr->lights_view == camera.view)) {
        // A sample with another camera lights its G-buffer with lights in its own view space; lights
        // kept from the first camera would shade every later sample from the wrong place.
        workspace_ptr->lights = view_space_lights();
        workspace_ptr->lights_view = camera.view;
    }

    const gl::framebuffer fbo = gl::framebuffer::create(GL_DRAW_FRAMEBUFFER);
    gl::set_viewport(output_rect);
    // Only a depth texture is attached, and in GL 3.3 a framebuffer whose draw buffer names a
    // missing colour attachment is incomplete.
    glDrawBuffer(GL_NONE);
    gl::check("glDrawBuffer(GL_NONE)");
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_texture.get(), 0);
    gl::check("glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, textarget, _tex, level)");
    // The depth texture is reused by every sample, so the depths of the previous one must go
    // before this one is drawn.
    glClear(GL_DEPTH_BUFFER_BIT);
    gl::check("glClear( GL_DEPTH_BUFFER_BIT)");
    // Rectangle bounds are inclusive: a 1920 x 1080 output becomes {0, 0, 1919, 1079}, moved to
    // the origin wherever the output rectangle itself lies.
    const render::rectangle target{0, 0, output_rect.width() - 1, output_rect.height() - 1};
    draw_geometry(context->mesh_depth, camera.projection, camera.view,
                  batches_reaching(camera.projection, camera.view, output_rect, target));
}

namespace {

concrete_renderer::workspace& prepared(const std::shared_ptr<concrete_renderer::workspace>& ws) {
    if (!ws)
        throw std::logic_error("gypsum: a frame is rendered before prepare_frame");
    return *ws;
}

} // namespace

void concrete_renderer::render_frame(float weight) {
    // Called only for its check, so that a missing prepare_frame is reported before the
    // environment and the shadow maps are worked out.
    prepared(workspace_ptr);
    prepare_environment();
    // This local owner keeps the shadow maps alive while the tiles read them through the raw
    // pointer.
    const std::shared_ptr<shadow_info> shadow = render_shadow_maps();
    render_tiles(*workspace_ptr, shadow.get(), weight);
    // One sample that asks for depth of field is enough; a later sample without it does not cancel
    // the request.
    dof_pending = dof_pending || camera.dof;
}

void concrete_renderer::render_ao_view(float weight) {
    render_ao(prepared(workspace_ptr), weight);
}

void concrete_renderer::render_normals_view(float weight) {
    render_normals(prepared(workspace_ptr), weight);
}

// A null output returns before depth of field is applied, leaving it pending for the next read.
// Once applied, the flag is cleared, so reading the colour again does not blur the image a second
// time.
void concrete_renderer::read_color(const std::shared_ptr<texture>& out) {
    if (!out)
        return;
    if (dof_pending) {
        // Once per frame, over the image accumulated from every sample.
        depth_of_field();
        dof_pending = false;
    }
    const gl_prog::pixel_transform& t = context->final_transform;
    switch (kind_of(*out)) {
    case texture_kind::rgba32f:
    case texture_kind::gray32f:
    case texture_kind::rgba16:
    case texture_kind::gray16:
    case texture_kind::rgba8:
    case texture_kind::gray8:
        finalize(t, color_texture, out);
        break;
    case texture_kind::unsupported:
        break;
    }
}

// The camera set last supplies near and far, so depth should be read before another camera is set.
// On a 16-bit picture a depth of 0.5 becomes 0.5 * 32768 = 16384.
void concrete_renderer::read_depth(const std::shared_ptr<texture>& out) {
    // A 16-bit picture gets the host's white, 32768, at 1.0, as the colour read-back does.
    const float scale = out && out->pixel_type == gypsum::pixel_type::bits16 ? 32768.0f / 65535.0f : 1.0f;
    read_back_depth(context->depth_program, out, camera.near, camera.far, scale);
}

// The scale stays 1 for every pixel type, because a reciprocal depth is not a value between 0 and
// a white point.
void concrete_renderer::read_zbuffer(const std::shared_ptr<texture>& out) {
    read_back_depth(context->zbuf_program, out, camera.near, camera.far, 1.0f);
}

} // namespace gypsum
