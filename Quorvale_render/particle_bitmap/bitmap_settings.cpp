/*
 * Translates the simulation's frame settings into plain values for the renderer.
 * quality_preset_for has to run first, because the light, shadow, occlusion and environment
 * functions take the preset it returns and rely on its shadow fields being scaled already.
 * camera_for needs only the simulation and a sample index. Nothing here keeps state between calls.
 */
#include "Quorvale_render/particle_bitmap/bitmap_settings.h"

#include <algorithm>
#include <cmath>

#include "simulation/SimInfo.h"
#include "simulation/maths/camera.h"

namespace particles {
namespace {

// The second factor is 1/180, so 90 degrees becomes about 1.5708.
constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;

// The image of a point under a host matrix (row vectors), each element rounded to float first.
render::vec3 host_image(const A_Matrix4& m, float x, float y, float z) {
    float out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = x * static_cast<float>(m.mat[0][c]) + y * static_cast<float>(m.mat[1][c]) +
                 z * static_cast<float>(m.mat[2][c]) + static_cast<float>(m.mat[3][c]);
    // An affine matrix gives w = 1 and the division changes nothing; a zero w is replaced by 1 to
    // avoid dividing by it.
    const float w = out[3] != 0.0f ? out[3] : 1.0f;
    return {out[0] / w, out[1] / w, out[2] / w};
}

} // namespace

quality_preset quality_preset_for(int sampling, const SimRenderData& frame) {
    quality_preset q;
    // Each case overrides only some fields and the rest keep the struct's defaults: sampling 4,
    // for instance, still has 3 blur passes and 2048 irradiance samples.
    switch (sampling) {
    case 8:
        q.supersampling = 4, q.ao_kernel_size = 512, q.specular_samples = 512, q.shadow_map_size = 8192,
        q.shadow_samples = 64;
        break;
    case 4:
        q.supersampling = 3, q.ao_kernel_size = 128, q.specular_samples = 256, q.shadow_map_size = 4096,
        q.shadow_samples = 64;
        break;
    case 1:
        q.supersampling = 1, q.ao_kernel_size = 8, q.ao_blur_passes = 1, q.irradiance_samples = 512,
        q.specular_samples = 64, q.shadow_map_size = 1024, q.shadow_samples = 16;
        break;
    default:
        break;
    }
    // A threshold of 50 gives 0.5, which turns the offsets 128, 0.5, 1, 2 into 64, 0.25, 0.5, 1.
    // The radius follows softness alone, and the near distance and minimum radius stay unscaled.
    q.shadow_scale = frame.shadow_threshold / 100.0f;
    q.shadow_radius = 25.0f * frame.shadow_softness / 100.0f;
    for (float& offset : q.shadow_offsets)
        offset *= q.shadow_scale;
    return q;
}

gypsum::camera_info camera_for(const SimInfo& sim, int sample) {
    const SimRenderData& frame = sim.render_data;
    gypsum::camera_info camera;
    // Without matrices the default camera is returned, before the clamp below could get an upper
    // bound of -1.
    if (frame.camera_matrices.empty())
        return camera;
    const int last = static_cast<int>(frame.camera_matrices.size()) - 1;
    const A_Matrix4& host = frame.camera_matrices[static_cast<std::size_t>(std::clamp(sample, 0, last))];
    camera.view = render::inverse(from_a_matrix(host));

    // As the software rasteriser's projection: s scales the image plane to the output's height.
    const float W = static_cast<float>(frame.out_width);
    const float H = static_cast<float>(frame.out_height);
    const float s = static_cast<float>(frame.size_scale());
    const float z = frame.camera_distance;
    const float n = frame.min_distance;
    const float f = frame.max_distance;
    render::matrix p{};
    // Type 1 is the orthographic camera. Both branches divide by f - n, so the two distances must
    // differ.
    if (frame.camera.type != 1) {
        // k scales the whole matrix and cancels in the perspective divide; it makes w equal 1 at
        // the camera distance. With W = 1920, s = 1 and z = 1000, x = 960 lands on the right edge
        // (1) at depth 1000 and on 0.5 at depth 2000.
        const float k = 1.0f / z;
        p.m[0][0] = 2.0f * s * z / W * k;
        p.m[1][1] = 2.0f * s * z / H * k;
        p.m[2][2] = (f + n) / (f - n) * k;
        p.m[2][3] = -2.0f * f * n / (f - n) * k;
        p.m[3][2] = 1.0f * k;
    } else {
        // No depth term enters x or y, so everything is sized as the perspective branch sizes it
        // at the camera distance.
        p.m[0][0] = 2.0f * s / W;
        p.m[1][1] = 2.0f * s / H;
        p.m[2][2] = 2.0f / (f - n);
        p.m[2][3] = -(f + n) / (f - n);
        p.m[3][3] = 1.0f;
    }
    camera.projection = p;
    camera.near = n;
    camera.far = f;
    camera.dof = frame.depth_of_field != 0;
    camera.focal_length = static_cast<float>(frame.focal_length);
    camera.fstop = frame.aperture;
    camera.focal_depth = frame.focus_distance;
    return camera;
}

std::optional<light_call> light_call_for(const Quorvale_Light& light, const SimRenderData& frame,
                                         const quality_preset& quality) {
    // The range test keeps the cast below within the four enumerators.
    if (light.type < 0 || light.type > 3)
        return std::nullopt;
    light_call call;
    call.kind = static_cast<light_call::kind_t>(light.type);
    if (light.casts_shadows && frame.shadows_on != 0)
        call.darkness = std::clamp(static_cast<float>(light.shadow_darkness), 0.0f, 1.0f);
    // Parallel lights take their size from the frame's softness, the others from their own
    // diffusion.
    const float d = call.kind == light_call::parallel ? 0.25f * quality.shadow_radius
                                                      : static_cast<float>(light.shadow_diffusion);
    // e never drops below 1, so sizes up to 10 share the base biases. The slope bias starts to
    // grow only above 40: d = 60 gives e = 6, a slope factor of 1.5 and a normal factor of 6.
    const float e = std::max(d / 10.0f, 1.0f);
    call.slope_bias = std::max(e * 0.25f, 1.0f) * quality.shadow_offsets[2];
    call.normal_bias = e * quality.shadow_offsets[3];
    call.size = d;
    const float intensity = static_cast<float>(light.intensity);
    call.colour = {light.colour.a * intensity, light.colour.r * intensity, light.colour.g * intensity,
                   light.colour.b * intensity};
    call.position = host_image(light.matrix, 0.0f, 0.0f, 0.0f);
    // Subtracting the position removes the translation and leaves a direction. It is not
    // normalised, so any scale in the matrix stays in its length.
    call.direction = host_image(light.matrix, 0.0f, 0.0f, 1.0f) - call.position;
    call.up = host_image(light.matrix, 0.0f, -1.0f, 0.0f) - call.position;
    call.falloff = static_cast<float>(light.falloff_distance);
    // The angle depends on the kind: twice the falloff radius for parallel, the cone in radians
    // for spot, and 0 for point and ambient.
    if (call.kind == light_call::parallel)
        call.angle = 2.0f * static_cast<float>(light.falloff_radius);
    else if (call.kind == light_call::spot)
        call.angle = static_cast<float>(light.cone_angle * M_PI / 180.0);
    call.exponent = static_cast<float>(light.cone_feather);
    return call;
}

gypsum::shadow_opts shadow_opts_for(const quality_preset& q) {
    gypsum::shadow_opts opts;
    // The corners are pixel indices, so a 2048 map runs from 0 to 2047.
    opts.rect = {0, 0, q.shadow_map_size - 1, q.shadow_map_size - 1};
    opts.const_offset = q.shadow_offsets[0];
    opts.slope_offset = q.shadow_offsets[1];
    opts.min_radius = q.shadow_min_radius;
    opts.radius = q.shadow_radius;
    opts.samples = q.shadow_samples;
    opts.near = q.shadow_near;
    return opts;
}

gypsum::ssao_opts ssao_opts_for(const SimRenderData& frame, const quality_preset& q) {
    gypsum::ssao_opts opts;
    // Zero intensity turns occlusion off even when its switch is on.
    opts.enabled = frame.ao_on != 0 && frame.ao_intensity > 0.0f;
    opts.kernel_size = q.ao_kernel_size;
    opts.radius = frame.ao_radius;
    opts.bias = 0.033f;
    opts.exponent = frame.ao_gamma;
    opts.factor = std::clamp(frame.ao_intensity / 100.0f, 0.0f, 1.0f);
    opts.blur_iterations = frame.ao_blur != 0 ? q.ao_blur_passes : 0;
    opts.mix = 0.7f;
    return opts;
}

gypsum::environment_settings environment_settings_for(const SimRenderData& frame, const quality_preset& q) {
    gypsum::environment_settings env;
    env.specular_face = {0, 0, 255, 255};
    const GR_ARGB& c = frame.environment_colour;
    env.value = {c.a, c.r, c.g, c.b};
    // l is either 0 or 1, so the two mix weights pick the plain colour or the layer's picture and
    // never blend them.
    const float l = frame.environment_layer != 0 ? 1.0f : 0.0f;
    env.mix_value = 1.0f - l;
    env.mix_tex = l;
    env.reserved = 0.0f;
    env.light_intensity = frame.environment_intensity / 100.0f;
    env.ibl_shading_factor = frame.lights_mix / 100.0f;
    env.environment_rotation = environment_rotation(frame.environment_orient[0], frame.environment_orient[1],
                                                    frame.environment_orient[2]);
    env.irradiance_samples = q.irradiance_samples;
    env.specular_samples = q.specular_samples;
    env.specular_samples_later = q.specular_samples;
    return env;
}

render::matrix environment_rotation(float x_degrees, float y_degrees, float z_degrees) {
    const float a = x_degrees * kDegreesToRadians, b = y_degrees * kDegreesToRadians,
                g = z_degrees * kDegreesToRadians;
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cg = std::cos(g),
                sg = std::sin(g);
    // Only the upper 3x3 part is overwritten; the identity supplies the rest.
    render::matrix m = render::matrix::identity();
    // The x turn acts first on a column vector and the z turn last. Angles of (0, 0, 90) give
    // m[0][1] = -1 and m[1][0] = 1, which takes +x to +y.
    m.m[0][0] = cb * cg, m.m[0][1] = sa * sb * cg - ca * sg, m.m[0][2] = ca * sb * cg + sa * sg;
    m.m[1][0] = cb * sg, m.m[1][1] = sa * sb * sg + ca * cg, m.m[1][2] = ca * sb * sg - sa * cg;
    m.m[2][0] = -sb, m.m[2][1] = sa * cb, m.m[2][2] = ca * cb;
    return m;
}

std::shared_ptr<gypsum::texture> create_gypsum_texture(const bitmap_info& b) {
    // Any depth other than 8 or 16 is treated as 32 bits.
    const gypsum::pixel_type type = b.bits == 8    ? gypsum::pixel_type::bits8
                                    : b.bits == 16 ? gypsum::pixel_type::bits16
                                                   : gypsum::pixel_type::bits32;
    return gypsum::create_texture(type, render::rectangle{0, 0, b.width - 1, b.height - 1}, b.rowbytes,
                                  b.data, 4);
}

float angle_signed(render::vec3& v) {
    return static_cast<float>(std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)));
}

// Has the signature qsort expects. The angles are compared, not subtracted, because a difference
// such as 0.4 would truncate to 0 as an int and look equal.
int compare_vec(const void* a, const void* b) {
    // Copied because angle_signed takes a non-const reference.
    render::vec3 va = *static_cast<const render::vec3*>(a);
    render::vec3 vb = *static_cast<const render::vec3*>(b);
    const float x = angle_signed(va), y = angle_signed(vb);
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace particles
