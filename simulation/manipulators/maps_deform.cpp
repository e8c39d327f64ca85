// The Maps field: graph and layer maps over the field's box, the per-sub-step layer frame and the
// map box guides. Arithmetic is single precision except where a step says double.

#include "simulation/manipulators/maps_deform.h"

#include <algorithm>
#include <cmath>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_panel/AE/render/TextureFrameBitmap.h"
#include "Quorvale_render/types/map_projection.h"
#include "Quorvale_render/types/rotation.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/maths/quaternion.h"
#include "simulation/stepping/display_particles.h"

namespace particles {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr float kSmallestSize = 0.00001f;

constexpr std::int32_t kProjectX = 1, kProjectY = 2, kProjectZ = 3, kProjectXY = 4, kProjectXZ = 5,
                       kProjectYZ = 6, kProjectSphere = 8, kProjectUV = 9;
constexpr std::int32_t kAxisXYZ = 7, kAxisNormal = 9;
constexpr std::int32_t kAffectOpacity = 1, kAffectSize = 2, kAffectColor = 3, kAffectPosition = 4,
                       kAffectRotation = 5, kAffectTexture = 6;
constexpr std::int32_t kTypeGraph = 1, kTypeColor = 2, kTypeLayer = 3;
constexpr std::int32_t kFromEmitter = 1;
constexpr std::int32_t kCurrentTime = 1;
constexpr std::int32_t kByNoise = 2;
constexpr std::int32_t kLayerEmitterKind = 4;

// The projection a "Projection:" value names; none for a value off the menu.
map_projection projection_of(std::int32_t value) {
    return value >= kProjectX && value <= kProjectUV ? static_cast<map_projection>(value)
                                                     : map_projection::none;
}

// Position components as indices 0 x, 1 y, 2 z; -1 for none.
struct component_choice {
    std::int32_t first = -1;
    std::int32_t second = -1;
    std::int32_t third = -1;
};

// The components a map moves for "Apply Axis:"; Sphere, Normal and other values move the
// projection's default component.
component_choice chosen_components(std::int32_t apply_axis, std::int32_t fallback) {
    switch (apply_axis) {
    case 1:
        return {0, -1, -1};
    case 2:
        return {1, -1, -1};
    case 3:
        return {2, -1, -1};
    case 4:
        return {0, 1, -1};
    case 5:
        return {0, 2, -1};
    case 6:
        return {1, 2, -1};
    case 7:
        return {0, 1, 2};
    default:
        return {fallback, -1, -1};
    }
}

// The rotation axis for "Apply Axis:": X turns about y, Y about x, the planes and XYZ about z.
std::int32_t chosen_rotation_axis(std::int32_t apply_axis, std::int32_t fallback) {
    switch (apply_axis) {
    case 1:
        return 1;
    case 2:
        return 0;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return 2;
    default:
        return fallback;
    }
}

float& component(render::vec3& v, std::int32_t i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

// A coordinate limited to [0, 1]; NaN reads as 0 so that no pixel index is made from it.
float unit_clamp(float c) {
    if (!(c > 0.0f))
        return 0.0f;
    return c < 1.0f ? c : 1.0f;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// pi/2 in single precision.
constexpr float kQuarterTurn = 1.5707964f;

// Adds the angles to the particle's rotation and turns its orientation by them: q = Q(angles) q.
void turn_particle(particle_info& particle, const render::vec3& angles) {
    particle.rotation.x += angles.x;
    particle.rotation.y += angles.y;
    particle.rotation.z += angles.z;
    const quaternion q = quaternion_from_euler(angles) * load_quaternion(particle.orientation);
    store_quaternion(q, particle.orientation);
}

bool turning_shape(const particle_info& particle) {
    return particle.shape_kind >= 1 && particle.shape_kind <= 3;
}

float curve_at(const cached_curve* curve, float c) {
    return curve != nullptr ? sample_field_curve(*curve, c) : 0.0f;
}

// The node's curve cache: the record's own, made here when the record has none, or a cache of this
// manipulator's own when the record holds one of another kind.
std::shared_ptr<const deform_cached_params> deform_curves(SimForceData* record) {
    std::shared_ptr<const deform_cached_params> cache;
    if (record != nullptr) {
        cache = std::dynamic_pointer_cast<const deform_cached_params>(record->cachedParams);
        if (!cache) {
            cache_over_life_params({record});
            cache = std::dynamic_pointer_cast<const deform_cached_params>(record->cachedParams);
        }
        if (!cache)
            cache = std::make_shared<const deform_cached_params>(record);
    } else {
        cache = std::make_shared<const deform_cached_params>();
    }
    return cache;
}

} // namespace

maps_deform_manipulator::maps_deform_manipulator(SimForceData* record_, const SimRenderData& render_data_,
                                                 emitter_generator* generator_, float time_)
    : deformer_manipulator(record_, render_data_, generator_, time_), curves(deform_curves(record_)) {
    over_length = &curves->over_length;
    color_over_length = &curves->color_over_length;

    SimForceData* r = record;
    map_type = r != nullptr ? SimParamPopupAt(r->mapType, 0.0f) : 0;
    affect_by = r != nullptr ? SimParamPopupAt(r->mapAffectType, 0.0f) : 0;
    size_type = r != nullptr ? SimParamPopupAt(r->mapSizeType, 0.0f) : 0;

    if (size_type == kFromEmitter) {
        if (generator != nullptr && generator->emitter != nullptr) {
            SimEmitterData& e = *generator->emitter;
            if (generator->kind == kLayerEmitterKind && e.layerID != 0) {
                size = e.layerSourceWidth;
                size_y = e.layerSourceHeight;
                size_z = 100.0f;
            } else {
                const render::vec3 s = SimParamGen3D{e.sizeX, e.sizeY, e.sizeZ}.GetValueAtTime(time);
                size = s.x;
                size_y = s.y;
                size_z = s.z;
            }
        }
        // NaN reads as the smallest size too.
        for (float* s : {&size, &size_y, &size_z})
            *s = *s > kSmallestSize ? *s : kSmallestSize;
    }

    if (r != nullptr) {
        project = SimParamPopupAt(r->mapProjectionType, 0.0f);
        apply_axis = SimParamPopupAt(r->mapProjectionApply, 0.0f);
        affect = SimParamPopupAt(r->mapUseSelection, 0.0f);
        layer_id = SimParamLayerAt(r->mapSourceLayer, 0.0f);
        time_sample = SimParamPopupAt(r->mapTimeSample, 0.0f);
        sample_quality = SimParamPopupAt(r->mapSampleQuality, 0.0f);
        offset = SimParamNumberAt(r->mapAffectOffset, time) / 100.0f;
    }
    texture_cache.layer_id = layer_id;

    box_matrix = make_box_matrix(origin);
    origin_box_matrices.reserve(origins.size());
    for (const render::vec3& o : origins)
        origin_box_matrices.push_back(make_box_matrix(o));
}

maps_deform_manipulator::~maps_deform_manipulator() {
    try {
        begin_step();
    } catch (...) {
        // A host without the world suite cannot take the frame back; nothing else can.
    }
}

render::matrix maps_deform_manipulator::make_box_matrix(const render::vec3& at) const {
    render::matrix inverse_scale = render::matrix::identity();
    inverse_scale.m[0][0] = 1.0f / size;
    inverse_scale.m[1][1] = 1.0f / size_y;
    inverse_scale.m[2][2] = 1.0f / size_z;
    return inverse_scale * euler_rotation_expanded(-orient) * translation({-at.x, -at.y, -at.z});
}

void maps_deform_manipulator::set_step_time(float t) {
    if (layer_id == 0 || render_data == nullptr)
        return;
    // A frame still held would be lost by the fetch.
    begin_step();
    // Host errors leave the cache without a frame; only a missing host suite throws.
    (void)cacheLayerIdTextureFrame(render_data->key_info, layer_id, texture_cache,
                                   time_sample == kCurrentTime ? time : t, render_data->frame_rate);
    take_frame();
}

void maps_deform_manipulator::take_frame() {
    // The pixels are read in the render's depth.
    frame = TextureFrameBitmap(texture_cache,
                               render_data != nullptr ? render_data->key_info.pixel_kind : kAnyPixelKind);
}

void maps_deform_manipulator::begin_step() {
    frame = {};
    if (texture_cache.worlds.empty() || texture_cache.worlds.front() == nullptr || render_data == nullptr)
        return;
    (void)cleanup_cacheLayerIdTextureFrame(render_data->key_info, texture_cache);
    texture_cache.worlds.front() = nullptr;
}

void maps_deform_manipulator::apply(particle_info& particle) {
    if (origins.empty()) {
        current_box = &box_matrix;
        map_once(particle);
        return;
    }
    for (std::size_t i = 0; i < origins.size(); ++i) {
        origin = origins[i];
        current_box = &origin_box_matrices[i];
        map_once(particle);
    }
}

void maps_deform_manipulator::map_once(particle_info& particle) {
    if (map_type == kTypeLayer)
        map_layer_deform(particle);
    else if (map_type == kTypeGraph || map_type == kTypeColor)
        map_graph_deform(particle);
}

render::vec3 maps_deform_manipulator::map_box_coordinates(const render::vec3& p) const {
    const render::vec3 l = render::transform_point(*current_box, p);
    return {unit_clamp(l.x + 0.5f), unit_clamp(l.y + 0.5f), unit_clamp(l.z + 0.5f)};
}

void maps_deform_manipulator::map_graph_deform(particle_info& particle) {
    const float r = particle_random(particle, random_min, random_max);
    const render::vec3 uvw = map_box_coordinates(particle.position);
    const float k = (1.0f - randomize * r) * amount;

    float c = 0.0f;
    std::int32_t fallback_component = 0;
    std::int32_t fallback_axis = 0;
    switch (project) {
    case kProjectX:
        c = uvw.x;
        fallback_component = 1;
        fallback_axis = 1;
        break;
    case kProjectY:
        c = uvw.y;
        fallback_component = 2;
        fallback_axis = 2;
        break;
    case kProjectZ:
        c = uvw.z;
        fallback_component = 0;
        fallback_axis = 0;
        break;
    default:
        return;
    }

    float w1 = 1.0f, w2 = 1.0f, w3 = 1.0f;
    if (affect_by == kByNoise) {
        w1 = particle.noise[0];
        w2 = particle.noise[1];
        w3 = particle.noise[2];
    }

    const float g = curve_at(over_length, c);
    switch (affect) {
    case kAffectOpacity: {
        const float t = clamp01((1.0f - k) * particle.colour.alpha);
        particle.colour.alpha = w1 * particle.colour.alpha * g * k + t;
        break;
    }
    case kAffectSize: {
        const float s = std::max(0.0f, g + offset);
        particle.size = w1 * s * particle.size * k * size_amount + (1.0f - k) * particle.size;
        break;
    }
    case kAffectColor: {
        const GR_ARGB e = color_over_length != nullptr ? color_over_length->at(c) : GR_ARGB{};
        particle.colour.red = e.r * k * w1 + particle.colour.red * (1.0f - k);
        particle.colour.green = e.g * k * w1 + particle.colour.green * (1.0f - k);
        particle.colour.blue = e.b * k * w1 + particle.colour.blue * (1.0f - k);
        break;
    }
    case kAffectPosition: {
        const float move = (g + offset) * position_amount * 100.0f;
        const component_choice m = chosen_components(apply_axis, fallback_component);
        component(particle.position, m.first) += w1 * k * move;
        if (m.second >= 0)
            component(particle.position, m.second) += w2 * k * move;
        if (m.third >= 0)
            component(particle.position, m.third) += w3 * k * move;
        break;
    }
    case kAffectRotation:
        map_graph_rotate(particle, chosen_rotation_axis(apply_axis, fallback_axis), g);
        break;
    case kAffectTexture: {
        const float x = std::min(k * g, 1.0f);
        particle.random_value = x > 0.0f ? static_cast<double>(x) : 0.0;
        break;
    }
    default:
        break;
    }
}

void maps_deform_manipulator::map_graph_rotate(particle_info& particle, std::int32_t axis, float g) {
    if (!turning_shape(particle))
        return;
    render::vec3 angles;
    component(angles, axis) =
        static_cast<float>(static_cast<double>(position_amount) * static_cast<double>(g + offset) * kPi);
    turn_particle(particle, angles);
}

void maps_deform_manipulator::map_layer_deform(particle_info& particle) {
    const float r = particle_random(particle, random_min, random_max);
    if (layer_id == 0)
        return;
    const float k =
        static_cast<float>(static_cast<double>(1.0f - randomize * r) * static_cast<double>(amount));

    render::vec3 uvw;
    render::vec3 radial; // p - origin
    if (project == kProjectUV) {
        uvw.x = unit_clamp(particle.phase.x);
        uvw.y = unit_clamp(particle.phase.y);
        uvw.z = uvw.y;
    } else if (project == kProjectSphere) {
        radial = {particle.position.x - origin.x, particle.position.y - origin.y,
                  particle.position.z - origin.z};
        const float length = std::sqrt(radial.x * radial.x + radial.y * radial.y + radial.z * radial.z);
        // A particle on the origin has no direction: it stays as it is.
        if (!(length > 0.0f))
            return;
        const render::vec2 uv = sphere_map_uv({radial.x / length, radial.y / length, radial.z / length});
        uvw.x = unit_clamp(uv.x);
        uvw.y = unit_clamp(uv.y);
    } else {
        uvw = map_box_coordinates(particle.position);
    }

    map_plane_sample on;
    if (!sample_on_plane(projection_of(project), uvw, on))
        return;
    const float c1 = on.s, c2 = on.t;
    const std::int32_t fallback_component = on.component;

    const map_texel texel = sample_map_layer(c1, c2);
    const float m = (texel.red + texel.green + texel.blue) / 3.0f;

    if (project == kProjectSphere && affect == kAffectPosition) {
        const float f = k * (m + offset) * position_amount + 1.0f;
        particle.position = {origin.x + radial.x * f, origin.y + radial.y * f, origin.z + radial.z * f};
        return;
    }

    constexpr std::int32_t fallback_axis = 1;
    float w1 = 1.0f, w2 = 1.0f, w3 = 1.0f;
    if (affect_by == kByNoise) {
        w1 = particle.noise[0];
        w2 = particle.noise[1];
        w3 = particle.noise[2];
    }

    switch (affect) {
    case kAffectOpacity:
        particle.colour.alpha =
            m * particle.colour.alpha * k * w1 + clamp01((1.0f - k) * particle.colour.alpha);
        break;
    case kAffectSize: {
        const float s = std::max(0.0f, m + offset);
        particle.size = s * particle.size * k * w1 * size_amount + (1.0f - k) * particle.size;
        break;
    }
    case kAffectColor:
        particle.colour.alpha = (1.0f - k) * particle.colour.alpha + k * texel.alpha;
        particle.colour.red = (1.0f - k) * particle.colour.red + k * texel.red;
        particle.colour.green = (1.0f - k) * particle.colour.green + k * texel.green;
        particle.colour.blue = (1.0f - k) * particle.colour.blue + k * texel.blue;
        break;
    case kAffectPosition:
        if (apply_axis == kAxisNormal) {
            const render::vec3 n = particle.normal;
            const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // A particle without a normal has no direction to move in.
            if (!(length > 0.0f))
                break;
            const float move = k * (m + offset) * position_amount * 100.0f;
            particle.position.x += n.x / length * move;
            particle.position.y += n.y / length * move;
            particle.position.z += n.z / length * move;
        } else if (apply_axis == kAxisXYZ && affect_by != kByNoise) {
            particle.position.x += (texel.red + offset) * position_amount * k * 100.0f;
            particle.position.y += (texel.green + offset) * position_amount * k * 100.0f;
            particle.position.z += (texel.blue + offset) * position_amount * k * 100.0f;
        } else if (apply_axis == kAxisXYZ) {
            const float move = (m + offset) * position_amount * 100.0f;
            particle.position.x += w1 * k * move;
            particle.position.y += w2 * k * move;
            particle.position.z += w3 * k * move;
        } else {
            const component_choice c = chosen_components(apply_axis, fallback_component);
            const float move = (m + offset) * position_amount;
            component(particle.position, c.first) += move * w1 * k * 100.0f;
            if (c.second >= 0)
                component(particle.position, c.second) += move * w2 * k * 100.0f;
        }
        break;
    case kAffectRotation:
        if (apply_axis == kAxisXYZ)
            map_layer_rotate_xyz(particle, c1, c2, k);
        else
            map_layer_rotate_axis(particle, c1, c2, chosen_rotation_axis(apply_axis, fallback_axis), k);
        break;
    case kAffectTexture: {
        const float x = std::min(k * m, 1.0f);
        particle.random_value = x > 0.0f ? static_cast<double>(x) : 0.0;
        break;
    }
    default:
        break;
    }
}

void maps_deform_manipulator::map_layer_rotate_xyz(particle_info& particle, float c1, float c2, float k) {
    const map_texel texel = sample_map_layer(c1, c2);
    if (!turning_shape(particle))
        return;
    const double g = curve_at(over_length, c1);
    const double o = offset;
    const double kk = k;
    const render::vec3 angles{static_cast<float>((texel.red + o) * g * kPi * kk),
                              static_cast<float>((texel.green + o) * g * kPi * kk),
                              static_cast<float>((texel.blue + o) * g * kPi * kk)};
    turn_particle(particle, angles);
}

void maps_deform_manipulator::map_layer_rotate_axis(particle_info& particle, float c1, float c2,
                                                    std::int32_t axis, float k) {
    const map_texel texel = sample_map_layer(c1, c2);
    if (!turning_shape(particle))
        return;
    const double g = curve_at(over_length, c1);
    const double m = (texel.red + texel.green + texel.blue) / 3.0f;
    render::vec3 angles;
    component(angles, axis) = static_cast<float>(static_cast<double>(k) * ((m + offset) * g * kPi));
    turn_particle(particle, angles);
}

// Guides.

void maps_deform_manipulator::apply_emitter_display(std::vector<particle_info>& display,
                                                    const render::matrix& camera, double size_factor) {
    if (record == nullptr || !record->showHelpers)
        return;
    std::vector<particle_info> work;
    display_map_box(work);
    transform_display_particles(kDisplayPositionOnly, work, display, camera, size_factor);
}

void maps_deform_manipulator::display_map_box(std::vector<particle_info>& list) const {
    constexpr std::int32_t n = 200;
    list.reserve(list.size() + 4 * 4 * (2 * n + 1));
    const render::matrix xy = translation(origin);
    const render::matrix xz = xy * rotation_x(kQuarterTurn);
    const render::matrix yz = xy * rotation_y(kQuarterTurn);
    add_rectangle_outline(size, size_y, list, xy, n);
    add_rectangle_outline(size, size_z, list, xz, n);
    add_rectangle_outline(size_z, size_y, list, yz, n);
    switch (project) {
    case kProjectX:
        add_rectangle_outline(0.8f * size, size_y, list, xy, n);
        break;
    case kProjectY:
        add_rectangle_outline(size, 0.8f * size_y, list, xy, n);
        break;
    case kProjectXY:
        add_rectangle_outline(0.8f * size, 0.8f * size_y, list, xy, n);
        break;
    case kProjectZ:
        add_rectangle_outline(size, 0.8f * size_z, list, xz, n);
        break;
    case kProjectXZ:
        add_rectangle_outline(0.8f * size, 0.8f * size_z, list, xz, n);
        break;
    case kProjectYZ:
        add_rectangle_outline(0.8f * size_z, 0.8f * size_y, list, yz, n);
        break;
    default:
        break;
    }
}

void maps_deform_manipulator::add_rectangle_outline(float width, float height,
                                                    std::vector<particle_info>& list, const render::matrix& m,
                                                    std::int32_t n) {
    const auto add = [&list, &m](float x, float y) {
        particle_info p = display_particle();
        p.age = 0.5;
        p.transfer_mode = 1;
        p.position = render::transform_point(m, {x, y, 0.0f});
        p.size = 2.5f;
        p.colour = {0.7f, 0.5f, 0.5f, 1.0f};
        p.shape_kind = 0;
        list.push_back(p);
    };
    const float half_w = width / 2.0f;
    const float half_h = height / 2.0f;
    // With n = 0 only the four edge midpoints are added.
    const float steps = n > 0 ? static_cast<float>(n) : 1.0f;
    for (std::int32_t k = -n; k <= n; ++k) {
        const float x = static_cast<float>(k) * half_w / steps;
        add(x, -half_h);
        add(x, half_h);
    }
    for (std::int32_t k = -n; k <= n; ++k) {
        const float y = static_cast<float>(k) * half_h / steps;
        add(-half_w, y);
        add(half_w, y);
    }
}

} // namespace particles
