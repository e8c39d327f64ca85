// The map surface deformer. Arithmetic is single precision except the sphere projection's angles.

#include "models/prepare/surface_maps.h"

#include <algorithm>
#include <cmath>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_panel/AE/render/TextureFrameBitmap.h"
#include "Quorvale_render/types/map_projection.h"
#include "Quorvale_render/types/rotation.h"

namespace particles {

namespace {

constexpr std::int32_t kFromModel = 1;
// These are the values of the projection popup, compared directly with what the node stores, so
// they must keep matching the menu.
constexpr std::int32_t kProjectXY = 1, kProjectXZ = 2, kProjectYZ = 3, kProjectXYZ = 4, kProjectSphere = 5,
                       kProjectUV = 6;
// The apply popup's values 1 to 6 appear as plain case labels in deform_point.
constexpr std::int32_t kApplyXYZ = 7, kApplySphere = 8, kApplyNormal = 9;

// The texture-cache pixel kind of a render's bits per channel; 0 (no frame is read) for any other.
std::int32_t pixel_kind_of_bits(std::int32_t bits) {
    return bits == 8 ? 1 : bits == 16 ? 2 : bits == 32 ? 3 : 0;
}

// The projection a "Projection:" value names; the deformer's menu has no single-axis entries.
map_projection projection_of(std::int32_t value) {
    // Adding 3 steps over the single-axis entries: XY, 1 in the menu, becomes 4, and UV, 6 in the
    // menu, becomes 9. The range check keeps other values from being cast.
    return value >= kProjectXY && value <= kProjectUV ? static_cast<map_projection>(value + 3)
                                                      : map_projection::none;
}

float unit_clamp(float c) {
    return std::clamp(c, 0.0f, 1.0f);
}

float& component(render::vec3& v, std::int32_t i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

} // namespace

surface_maps_manipulator::surface_maps_manipulator(SimForceData* node_, const map_render_settings& settings_,
                                                   quorvale_surface& surface_, float time_)
    : surface_manipulator(surface_, node_), time(time_), settings(settings_) {
    if (node != nullptr) {
        SimForceData& r = *node;
        origin = deform_origin(r, time);
        // With From Model the size stays 1 on each axis, so the box is one unit wide.
        if (SimParamPopupAt(r.mapSizeType, time) != kFromModel)
            size = {SimParamNumberAt(r.size, time), SimParamNumberAt(r.sizeY, time),
                    SimParamNumberAt(r.sizeZ, time)};
        strength = SimParamNumberAt(r.particlePositionAmount, time) / 100.0f;
        angles = deform_orient(r, time);
        amount = SimParamNumberAt(r.amount, time) / 100.0f;
        projection = SimParamPopupAt(r.mapProjectionType, time);
        apply_axis = SimParamPopupAt(r.mapProjectionApply, time);
        sample_quality = SimParamPopupAt(r.mapSampleQuality, time);
        sample_offset = SimParamNumberAt(r.mapAffectOffset, time) / 100.0f;
        map.layer_id = SimParamLayerAt(r.mapSourceLayer, time);
    }
    // The negated angles turn positions the opposite way to the orient angles, still about X, then
    // Y, then Z.
    box_rotation = euler_rotation({-angles.x, -angles.y, -angles.z});
    // A size of 0 gives infinite coordinates off the origin's level and NaN on it; both leave points.
    inverse_size = {1.0f / size.x, 1.0f / size.y, 1.0f / size.z};

    // Loaded only for the modes that read them, and skipped when the surface already has them.
    // Without an object the points keep the texture coordinates and normals they hold.
    if (surface->object != nullptr) {
        if (projection == kProjectUV && !surface->has_uvs)
            surface->load_uvs(*surface->object);
        if (apply_axis == kApplyNormal && !surface->has_normals)
            surface->load_normals(*surface->object);
    }
}

surface_maps_manipulator::~surface_maps_manipulator() {
    try {
        release_frame();
    } catch (...) {
        // A host without the world suite cannot take the frame back; nothing else can.
    }
}

void surface_maps_manipulator::release_frame() {
    // Cleared first, so nothing is left to sample from even if the cleanup below throws.
    frame = {};
    if (map.worlds.empty() || map.worlds.front() == nullptr)
        return;
    (void)cleanup_cacheLayerIdTextureFrame(settings.key_info, map);
    // Marks the world as given back, so a later call, such as the destructor's, returns early. If
    // the cleanup throws, this line is not reached and the next call tries again.
    map.worlds.front() = nullptr;
}

void surface_maps_manipulator::deform_all() {
    try {
        // Fetch: host errors leave the entry without a frame (every texel 0); a missing suite throws.
        if (map.layer_id != 0) {
            (void)cacheLayerIdTextureFrame(settings.key_info, map.layer_id, map, time, settings.frame_rate);
            frame = TextureFrameBitmap(map, pixel_kind_of_bits(settings.bits));
        }
        for (surface_point& p : surface->points)
            deform_point(p);
    } catch (...) {
        try {
            release_frame();
        } catch (...) {
            // The first error is the one reported.
        }
        throw;
    }
    // Kept outside the try block, so an error here goes straight to the caller without a second
    // attempt in the handler above.
    release_frame();
}

bool surface_maps_manipulator::map_coordinates(const surface_point& point, render::vec3& uvw) const {
    switch (projection) {
    case kProjectUV:
        uvw = {unit_clamp(point.uv.x), unit_clamp(point.uv.y), unit_clamp(point.uv.y)};
        // Tests the raw values, because an infinite coordinate would look like an ordinary 0 or 1
        // once clamped.
        return std::isfinite(point.uv.x) && std::isfinite(point.uv.y);
    case kProjectSphere: {
        render::vec3 n;
        // A point on the origin has no direction.
        if (!unit_direction(point.position - origin, n))
            return false;
        // Only the direction from the origin counts here; the box size and the orient angles play
        // no part.
        const render::vec2 uv = sphere_map_uv(n);
        uvw = {uv.x, uv.y, 0.0f};
        return true;
    }
    default: {
        const render::vec3 l = rotate_vector(box_rotation, point.position - origin);
        // Adding 0.5 puts the origin in the middle of the map. With size 200, a local x of 50
        // gives 0.75, while 150 gives 1.25 and is clamped to 1, so points outside the box take the
        // map's edge.
        const render::vec3 raw{l.x * inverse_size.x + 0.5f, l.y * inverse_size.y + 0.5f,
                               l.z * inverse_size.z + 0.5f};
        const bool finite_u = std::isfinite(raw.x), finite_v = std::isfinite(raw.y),
                   finite_w = std::isfinite(raw.z);
        uvw = {unit_clamp(raw.x), unit_clamp(raw.y), unit_clamp(raw.z)};
        // Only the axes that are sampled must be finite, so a box with a Z size of 0 still works
        // for the XY projection.
        switch (projection) {
        case kProjectXZ:
            return finite_u && finite_w;
        case kProjectYZ:
            return finite_v && finite_w;
        case kProjectXYZ:
            return true;
        default:
            return finite_u && finite_v;
        }
    }
    }
}

void surface_maps_manipulator::deform_point(surface_point& point) {
    if (map.layer_id == 0 || projection == kProjectXYZ)
        return;
    render::vec3 uvw;
    if (!map_coordinates(point, uvw))
        return;
    // Box and UV coordinates are already clamped, so only the sphere's can be turned away here.
    if (uvw.x < 0.0f || uvw.x > 1.0f || uvw.y < 0.0f || uvw.y > 1.0f || uvw.z < 0.0f || uvw.z > 1.0f)
        return;

    render::vec3& p = point.position;
    if (projection == kProjectSphere) {
        const map_texel c = sample_map(frame, uvw.x, uvw.y, sample_quality);
        // Scales the distance from the origin and ignores the apply axis. With strength and amount
        // at 1 and no offset, a mean of 0.5 gives k = 1.5; an offset of -0.5 would bring k back to
        // 1 and leave the point still.
        const float k = amount * (((c.red + c.green + c.blue) / 3.0f + sample_offset) * strength) + 1.0f;
        p = origin + (p - origin) * k;
        return;
    }
    map_plane_sample on;
    if (!sample_on_plane(projection_of(projection), uvw, on))
        return;

    const map_texel c = sample_map(frame, on.s, on.t, sample_quality);
    // A distance added to the position, not a factor. With strength and amount at 1, a mean of 0.5
    // and an offset of -0.25 give 25 units; a mean below the negated offset would push the other
    // way.
    const float value = ((c.red + c.green + c.blue) / 3.0f + sample_offset) * strength * amount * 100.0f;
    switch (apply_axis) {
    case 1:
    case 2:
    case 3:
        // The menu counts axes from 1 and component() from 0.
        component(p, apply_axis - 1) += value;
        break;
    case 4:
        p.x += value;
        p.y += value;
        break;
    case 5:
        p.x += value;
        p.z += value;
        break;
    case 6:
        p.y += value;
        p.z += value;
        break;
    case kApplyXYZ:
        // Each channel drives its own axis in place of the mean: pure red with no offset and full
        // strength and amount moves the point 100 units along x only.
        p.x += (c.red + sample_offset) * strength * amount * 100.0f;
        p.y += (c.green + sample_offset) * strength * amount * 100.0f;
        p.z += (c.blue + sample_offset) * strength * amount * 100.0f;
        break;
    case kApplySphere:
        // The axis comes from the plane sample, so it can differ from point to point.
        component(p, on.component) += value;
        break;
    // The normal is brought to unit length so that `value` is the distance moved. Normals are not
    // updated as points move, so each point follows the one it had before the pass.
    case kApplyNormal: {
        render::vec3 n;
        // A point without a normal has no direction to move in.
        if (unit_direction(point.normal, n))
            p = p + n * value;
        break;
    }
    default:
        break;
    }
}

} // namespace particles
