#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Quorvale_render/renderer/records.h"
#include "Quorvale_render/renderer/texture_transfer.h"
#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/rectangle.h"
#include "Quorvale_render/types/vec.h"

namespace obj_reader {
class model;
}

// The OpenGL renderer as its front sees it: a process-wide context that lends pooled render
// contexts to renderers, and the renderer through which one frame is drawn. A renderer is made,
// filled with the frame's settings, models, materials and lights, handed the instances of each
// motion-blur sample, draws each sample into its colour target with a weight, and reads colour
// and depth back into host pixels. It is used by one thread, on which its GL context stays current
// from construction to destruction. Every operation may throw (gl::exception, cgl::exception,
// std::runtime_error "gypsum: render cancelled", ...).

namespace gypsum {

// The camera of a sample. Matrices take points as column vectors; the camera looks along +z and
// the projection maps depth `near` to -1 and `far` to +1.
struct camera_info {
    render::matrix projection;
    render::matrix view; // world space to view space
    float near = 0.0f;
    float far = 0.0f;
    bool dof = false; // depth of field over the frame's accumulated image
    float focal_length = 0.0f;
    float fstop = 0.0f;
    float focal_depth = 0.0f;
};

// Screen-space ambient occlusion. A new renderer starts with everything 0 (occlusion off).
struct ssao_opts {
    bool enabled = false;
    std::int32_t kernel_size = 0;
    float radius = 0.0f;
    float bias = 0.0f;
    float exponent = 0.0f;
    float factor = 0.0f;              // 0 to 1
    std::int32_t blur_iterations = 0; // horizontal-plus-vertical blur passes
    float mix = 0.0f;                 // share of the blurred occlusion
};

// Shadow maps: one depth map of `rect` per shadow-casting light.
struct shadow_opts {
    render::rectangle rect{0, 0, 1023, 1023};
    float const_offset = 8.0f; // polygon offset units
    float slope_offset = 1.0f; // polygon offset factor
    float min_radius = 0.1f;
    float radius = 1.0f;
    std::int32_t samples = 32;
    float near = 50.0f; // near distance of every shadow projection
};

// Image-based lighting: a constant colour and/or a latitude-longitude picture.
struct environment_settings {
    render::rectangle specular_face{0, 0, 255, 255}; // face of the first specular level
    render::rgba<float> value;                       // environment colour (A, R, G, B)
    float mix_value = 0.0f;                          // weight of the colour
    texture_source environment_source;               // the picture; id 0: none
    float mix_tex = 0.0f;                            // weight of the picture
    float reserved = 0.0f;
    float light_intensity = 1.0f;
    float ibl_shading_factor = 0.0f; // image-based shading factor
    render::matrix environment_rotation = render::matrix::identity();
    std::int32_t irradiance_samples = 2048;
    std::int32_t specular_samples = 128;       // first specular level
    std::int32_t specular_samples_later = 128; // later specular levels
};

// A rotation quaternion (w, x, y, z).
using quaternion = std::array<float, 4>;

// The callbacks a renderer is made with.
// The cache key of a texture source's image for a particle's instance value.
using instance_cache_key_function = std::function<instance_cache_key(texture_source_id, instance_id)>;
// The pixels of a texture source; never an empty pointer.
using get_texture_function = std::function<std::shared_ptr<texture>(texture_source_id)>;
// The pixels of that source are no longer needed.
using release_texture_function = std::function<void(texture_source_id)>;
// True when the render is to stop.
using abort_function = std::function<bool()>;

class renderer {
public:
    // New output targets of that size and pixel type, cleared; the sampling factor (1 or more; a
    // factor whose supersampled image would exceed the GL viewport limit is lowered to the highest
    // that fits, with a note on the standard error stream); the tile workspace is dropped.
    virtual void set_target(const render::rectangle& rect, pixel_type type, int samples) = 0;
    virtual void set_camera(const camera_info& camera) = 0;
    virtual void set_ssao_opts(const ssao_opts& opts) = 0;
    virtual void set_environment(const environment_settings& settings) = 0;
    // Direct diffuse, direct specular, image-based diffuse, image-based specular.
    virtual void set_shading_factors(float direct_diffuse, float direct_specular, float ibl_diffuse,
                                     float ibl_specular) = 0;
    virtual void set_shadow_opts(const shadow_opts& opts) = 0;
    // Appends a material; returns its id (1-based).
    virtual std::uint32_t add_material(const pbr_material_info& material) = 0;
    // Appends the model's meshes; returns its model id (1-based).
    virtual std::uint32_t add_model(const obj_reader::model& model) = 0;
    // Colours below are A, R, G, B.
    virtual void add_ambient_light(const render::rgba<float>& colour) = 0;
    virtual void add_point_light(const render::rgba<float>& colour, const render::vec3& position,
                                 float falloff) = 0;
    virtual void add_parallel_light(const render::rgba<float>& colour, const render::vec3& position,
                                    const render::vec3& direction, const render::vec3& up, float falloff,
                                    float angle, float size, float shadow_darkness, float slope_bias,
                                    float normal_bias) = 0;
    virtual void add_spot_light(const render::rgba<float>& colour, const render::vec3& position,
                                const render::vec3& direction, const render::vec3& up, float angle,
                                float exponent, float falloff, float size, float shadow_darkness,
                                float slope_bias, float normal_bias) = 0;
    // One particle as an instance of each drawn mesh of model `model` (an id add_model returned;
    // any other id throws std::out_of_range). `materials` holds a material id per mesh (0: the
    // default material); a mesh whose bit of `material_mask` is clear is not drawn; meshes beyond
    // the lists take the default material.
    virtual void add_instances(std::uint32_t model, float accept_shadow, float cast_shadow,
                               const std::vector<std::uint32_t>& materials,
                               const std::vector<bool>& material_mask, instance_id instance,
                               const render::rgba<float>& colour, const render::vec3& position,
                               const quaternion& rotation, float size) = 0;
    virtual void clear_instances() = 0;
    // The tile workspace and the depth pre-pass of the current sample.
    virtual void prepare_frame() = 0;
    // Clears the colour target to (0, 0, 0, 0).
    virtual void clear_output() = 0;
    // The lit frame, added with the weight to the colour target.
    virtual void render_frame(float weight) = 0;
    // The occlusion of the frame, added with the weight.
    virtual void render_ao_view(float weight) = 0;
    // The view-space normals of the frame, added with the weight.
    virtual void render_normals_view(float weight) = 0;
    // The colour target into host pixels through the final transform (depth of field, when the
    // camera asks for it, is applied here once over the accumulated image).
    virtual void read_color(const std::shared_ptr<texture>& out) = 0;
    // The normalised depth of the frame, (z - near) / (far - near), into host pixels (host white at 1).
    virtual void read_depth(const std::shared_ptr<texture>& out) = 0;
    // The reciprocal view-space depth of the frame into host pixels.
    virtual void read_zbuffer(const std::shared_ptr<texture>& out) = 0;

protected:
    // Destroyed through the shared pointer that made it.
    ~renderer() = default;
};

// The process-wide renderer context: the pool of render contexts renderers borrow.
class context {
public:
    virtual std::shared_ptr<renderer> create_renderer(instance_cache_key_function instance_cache_key,
                                                      get_texture_function get_texture,
                                                      release_texture_function release_texture,
                                                      abort_function abort) = 0;

protected:
    ~context() = default;
};

// A new context with an empty pool; makes no GL context.
std::shared_ptr<context> create_context();

} // namespace gypsum
