#include "simulation/emission/birth_finish.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/manipulators/manipulator.h"

namespace {

constexpr float kDeadLimit = 1e-7f;
constexpr float kMinBlur = 0.001f;
constexpr std::uint32_t kParkMillerModulus = 2147483647u;

// x rounded to the nearest integer, halves away from zero.
double nearest(double x) {
    return std::round(x);
}

// An integral double held inside the int32 range; NaN gives 0.
std::int32_t to_int(double v) {
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(v, lo, hi));
}

// v mod n in 0 .. n - 1 for an integral v and n >= 1; NaN and infinities give 0.
std::int32_t wrap(double v, std::int32_t n) {
    if (!std::isfinite(v))
        return 0;
    double r = std::fmod(v, static_cast<double>(n));
    if (r < 0.0)
        r += n;
    return std::clamp(static_cast<std::int32_t>(r), 0, n - 1);
}

// The frame of a layer of `n` frames for the particle's age, birth draw and the context's time mode.
std::int32_t texture_frame_for(const generation_context& context, const particle_info& p, std::int32_t n) {
    if (n < 1)
        return 0;
    const double count = n;
    const double fps = context.frame_rate;
    const double offset = context.texture_time_offset;
    const double first = std::min(nearest(p.random_value * count), count - 1.0);
    const std::int32_t r = wrap(first + static_cast<double>(p.texture_frame_offset), n);
    double e = 0.0;
    switch (context.texture_time_mode) {
    case kTexturePlayOnce:
        e = nearest(fps * offset);
        break;
    case kTextureLoop:
        return wrap(nearest(fps * p.age_with_offset), n);
    case kTextureStretch:
        // A particle without life has run through its layer.
        e = p.life > 0.0 ? nearest(count * p.age_with_offset / p.life) : count - 1.0;
        break;
    case kTextureRandomStill:
        return r;
    case kTextureRandomOnce:
        e = nearest(fps * offset) + r;
        break;
    case kTextureRandomLoop:
        return wrap(nearest(fps * offset + r), n);
    default: // "Current Time", "Freeze Frame" and unknown values
        e = nearest(fps * static_cast<double>(context.sim_time));
        break;
    }
    // Frames before the layer's start show its first frame.
    return std::clamp(to_int(std::trunc(e + 0.0001)), 0, n - 1);
}

render::vec3 normalised(const render::vec3& v) {
    const float length = std::sqrt(render::dot(v, v));
    return length > 0.0f ? v * (1.0f / length) : render::vec3{};
}

// The translation of a host matrix (row vectors, translation in the last row) over its weight.
render::vec3 matrix_position(const A_Matrix4& m) {
    double w = m.mat[3][3];
    if (w == 0.0)
        w = 1.0;
    return {static_cast<float>(m.mat[3][0] / w), static_cast<float>(m.mat[3][1] / w),
            static_cast<float>(m.mat[3][2] / w)};
}

void take_shadow_look(const generation_context& context, particle_info& p) {
    p.colour.red = context.shadow_colour.r;
    p.colour.green = context.shadow_colour.g;
    p.colour.blue = context.shadow_colour.b;
    p.softness = context.shadow_blur;
    p.size *= context.shadow_size;
    p.shadow_copy = 1;
    p.transfer_mode = context.preserve_transparency ? 6 : 1;
}

void add_cloud_circles(const generation_context& context, std::vector<particle_info>& list, std::size_t k) {
    const particle_info source = list[k];
    const float b = source.size;
    const render::vec3 centre = source.position;
    std::uint64_t x = source.random_state;
    for (std::int32_t i = 0; i < context.cloud_circles; ++i) {
        x = x * 16807u % kParkMillerModulus;
        particle_info circle = source;
        circle.random_state = x == 0 ? 1u : static_cast<std::uint32_t>(x);
        const float s = particles::particle_random(circle, context.signed_min, context.signed_max);
        circle.size = (s / 3.0f + 1.0f) * b;
        const float rho = std::sqrt(particles::particle_random(circle, context.unit_min, context.unit_max));
        const float theta =
            2.0f * 3.14159265f * particles::particle_random(circle, context.unit_min, context.unit_max);
        const float reach = b * context.cloud_density;
        circle.position = {centre.x + std::cos(theta) * rho * context.cloud_aspect * reach,
                           centre.y + std::sin(theta) * rho * reach, centre.z};
        list.push_back(circle);
    }
}

} // namespace

void finish_particle_blur(generation_context& context, particle_info& particle) {
    const float a0 = particle.size;
    if (a0 <= kDeadLimit || particle.colour.alpha <= kDeadLimit) {
        particle.discard = 1;
        return;
    }
    switch (particle.shape_kind) {
    case 1:
    case 2:
        particle.blur_margin += particle.blur_radius;
        if (!context.single_layer_texture) {
            choose_layer_set_texture(context, particle);
        } else {
            choose_texture_frame(context, particle);
            particle.layer_set_texture = 0;
        }
        return;
    case 3:
        particle.blur_margin += particle.blur_radius;
        return;
    case 0:
        break;
    default:
        return;
    }

    float a = a0;
    const float m = particle.blur_margin;
    if (m >= kMinBlur) {
        const float h = m / 2.0f;
        const float e = a + h;
        if (particle.softness < 1.0f)
            particle.softness = a <= h ? 1.0f : std::min((particle.softness * a + 2.0f * h) / e, 1.0f);
        particle.size = e;
        if (h > a / 2.0f) {
            const float t = 1.0f - (h - a / 2.0f) / (4.0f * a - a / 2.0f);
            float g = std::clamp(t, 0.0f, 1.0f);
            g = ((6.0f * g - 15.0f) * g + 10.0f) * g * g * g * particle.colour.alpha;
            particle.colour.alpha = t <= 0.0f ? 0.0f : std::clamp(g, 0.0f, 1.0f);
        }
        a = e;
    }
    const float r = particle.blur_radius;
    if (r >= kMinBlur) {
        const float h = r / 2.0f;
        const float e = 2.0f * a / (h + a);
        particle.softness =
            a <= h ? e : std::min(std::min(2.0f * a, particle.softness * a + 2.0f * h) / (h + a), 1.0f);
        particle.size = h + a;
        if (a < h)
            particle.colour.alpha = std::clamp(e * e * particle.colour.alpha, 0.0f, 1.0f);
    }
}

void choose_texture_frame(generation_context& context, particle_info& particle) {
    std::int32_t n = context.texture_frames;
    if (particle.shape_kind == 2 && particle.mirror) {
        n = context.dark_side_frames;
        particle.texture_layer = context.dark_side_layer;
    }
    particle.texture_frame = texture_frame_for(context, particle, n);
}

void choose_layer_set_texture(generation_context& context, particle_info& particle) {
    const std::size_t n = context.particle != nullptr ? context.particle->textureLayerSet.size() : 0;
    if (n == 0) {
        choose_texture_frame(context, particle);
        return;
    }
    const float u = particles::particle_random(particle, context.unit_min, context.unit_max);
    const double count = static_cast<double>(n);
    const auto pick = static_cast<std::size_t>(std::min(count - 1.0, std::max(nearest(count * u), 0.0)));
    const std::int32_t layer = context.particle->textureLayerSet[pick];

    // The layer's length in frames, at least 1; a position outside the frame's caches has one frame.
    const TextureCacheData* entry = nullptr;
    if (context.render != nullptr && layer >= 0 &&
        static_cast<std::size_t>(layer) < context.render->particle_texture_caches.size())
        entry = &context.render->particle_texture_caches[static_cast<std::size_t>(layer)];
    std::int32_t frames = 1;
    if (entry != nullptr && entry->duration.scale != 0) {
        const double seconds =
            static_cast<double>(entry->duration.value) / static_cast<double>(entry->duration.scale);
        frames = std::max(to_int(nearest(seconds * static_cast<double>(entry->frame_rate))), 1);
    }

    particle.layer_set_index = texture_frame_for(context, particle, frames);
    particle.texture_layer = layer;
    particle.texture_frame = 0;
    particle.layer_set_texture = 1;
    if (context.texture_ratio && entry != nullptr && entry->width > 0)
        particle.aspect = static_cast<float>(entry->height) / static_cast<float>(entry->width);
}

void add_cloud_and_shadows(generation_context& context, std::vector<particle_info>& list,
                           SimRenderData& render, std::int32_t index,
                           const std::vector<Quorvale_Light>& lights, const render::matrix& camera) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return;
    const auto k = static_cast<std::size_t>(index);
    particle_info& p = list[k];
    // Sub-frame samples are summed: each carries its share of the samples actually drawn.
    if (render.motion_blur_on && render.motion_blur_mode == 2) {
        const float samples = static_cast<float>(std::max(render.motion_blur_samples, 1));
        p.colour.alpha = std::clamp(p.colour.alpha / samples * (render.motion_blur_gain + 1.0f), 0.0f, 1.0f);
    }
    if (context.ignore_perspective)
        p.size = p.base_size;
    if (context.shape == kShapeCloud)
        add_cloud_circles(context, list, k);
    if (context.shadows_on)
        add_light_shadows(context, list, render, index, lights, camera);
}

void add_light_shadows(generation_context& context, std::vector<particle_info>& list,
                       const SimRenderData& render, std::int32_t index,
                       const std::vector<Quorvale_Light>& lights, const render::matrix& camera) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return;
    const auto k = static_cast<std::size_t>(index);
    const float distance = context.shadow_distance;
    if (lights.empty()) {
        add_offset_shadow(context, list, index, {distance, distance, 0.001f});
        return;
    }
    const render::vec3 eye = matrix_position(render.camera_matrix);
    const std::int32_t bits =
        std::min(context.shadow_lights.count(), static_cast<std::int32_t>(lights.size()));
    for (std::int32_t i = 0; i < bits; ++i) {
        if (!context.shadow_lights.test(i))
            continue;
        const particle_info p = list[k];
        const render::vec3 w = p.world_position;
        const render::vec3 u = normalised(w - matrix_position(lights[static_cast<std::size_t>(i)].matrix));
        const render::vec3 v = normalised(eye - w);
        const float along = std::clamp(render::dot(u, v), -1.0f, 1.0f);
        const float share = std::min((0.3926991f - std::asin(along)) / 0.7853982f, 1.0f);

        particle_info shadow = p;
        const render::vec3 s = w + u * distance;
        const render::vec4 h = camera * render::vec4{s.x, s.y, s.z, 1.0f};
        // The shadow is a disc at the shadow point; a point behind the camera has no place on screen.
        shadow.shape_kind = 0;
        if (h.w > 0.0f)
            shadow.position = {h.x / h.w, h.y / h.w, p.position.z + 0.001f};
        else
            shadow.discard = 1;
        take_shadow_look(context, shadow);

        particle_info back = shadow;
        back.colour.alpha = share > 0.0f ? p.colour.alpha * context.shadow_opacity * share : 0.0f;
        if (share > 0.0f || !render.drop_clipped)
            list.push_back(back);

        particle_info front = shadow;
        const float front_share = 1.0f - share;
        if (front_share > 0.0f) {
            front.colour.alpha = front_share * context.shadow_front_opacity * p.colour.alpha;
            front.position.z -= 0.002f;
        } else {
            front.colour.alpha = 0.0f;
        }
        if (front_share > 0.0f || !render.drop_clipped)
            list.push_back(front);
    }
    if (context.shadows_only)
        list[k].colour.alpha = 0.0f;
}

void add_offset_shadow(generation_context& context, std::vector<particle_info>& list, std::int32_t index,
                       const render::vec3& offset) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return;
    const auto k = static_cast<std::size_t>(index);
    const particle_info particle = list[k];
    list.push_back(particle);
    particle_info& shadow = list[k];
    shadow.shape_kind = 0;
    shadow.position.x += offset.x;
    shadow.position.y += offset.y;
    shadow.position.z += offset.z;
    take_shadow_look(context, shadow);
    shadow.colour.alpha *= context.shadow_opacity;
    if (context.shadows_only)
        list.back().colour.alpha = 0.0f;
}
