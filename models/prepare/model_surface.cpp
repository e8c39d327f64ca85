#include "models/prepare/model_surface.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_render/types/rotation.h"

namespace particles {

namespace {

constexpr float kQuarterTurn = 1.5707964f;

bool names(std::int32_t index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// The face starts checked against the triplets before any corner is read.
void check_faces(const obj_reader::object& object) {
    const std::int32_t faces = object.face_count();
    for (std::int32_t f = 0; f < faces; ++f) {
        const std::int32_t start = object.face_starts[static_cast<std::size_t>(f)];
        const std::int32_t stop = object.face_starts[static_cast<std::size_t>(f) + 1];
        if (start < 0 || stop < start || static_cast<std::size_t>(stop) > object.triplets.size())
            throw std::out_of_range("model surface: face " + std::to_string(f) + " names triplets " +
                                    std::to_string(start) + " to " + std::to_string(stop) + " of " +
                                    std::to_string(object.triplets.size()));
    }
}

render::vec3 mix(const render::vec3& before, const render::vec3& now, float e) {
    return {e * before.x + (1.0f - e) * now.x, e * before.y + (1.0f - e) * now.y,
            e * before.z + (1.0f - e) * now.z};
}

// Flat face normals of an object whose faces were checked.
void rebuild_checked(obj_reader::object& object) {
    object.normals.clear();
    object.normals.reserve(static_cast<std::size_t>(object.face_count()));
    const std::int32_t faces = object.face_count();
    const std::size_t position_count = object.positions.size();
    for (std::int32_t f = 0; f < faces; ++f) {
        obj_reader::triplet* corners =
            object.triplets.data() + object.face_starts[static_cast<std::size_t>(f)];
        const std::int32_t k = object.face_starts[static_cast<std::size_t>(f) + 1] -
                               object.face_starts[static_cast<std::size_t>(f)];
        if (k < 3) {
            // The old normal indices name nothing any more.
            for (std::int32_t i = 0; i < k; ++i)
                corners[i].normal = -1;
            continue;
        }
        bool complete = true;
        for (std::int32_t i = 0; i < k; ++i)
            complete = complete && names(corners[i].position, position_count);

        render::vec3 sum;
        if (complete) {
            const auto at = [&](std::int32_t i) {
                return object.positions[static_cast<std::size_t>(corners[i].position)];
            };
            if (k == 3) {
                sum = render::cross(at(2) - at(0), at(1) - at(0));
            } else {
                // Every second corner, its neighbours taken modulo k.
                for (std::int32_t i = 0; i < k; i += 2) {
                    const render::vec3 c = at(i);
                    const std::int32_t previous = i == 0 ? k - 1 : i - 1;
                    const std::int32_t next = i + 1 == k ? 0 : i + 1;
                    const render::vec3 d = render::cross(at(previous) - c, at(next) - c);
                    sum = {sum.x + d.x, sum.y + d.y, sum.z + d.z};
                }
            }
        }
        render::vec3 n;
        unit_direction(sum, n);
        const auto index = static_cast<std::int32_t>(object.normals.size());
        object.normals.push_back(n);
        for (std::int32_t i = 0; i < k; ++i)
            corners[i].normal = index;
    }
}

} // namespace

void rebuild_flat_normals(obj_reader::object& object) {
    check_faces(object);
    rebuild_checked(object);
}

void quorvale_surface::attach(obj_reader::object& target) {
    object = &target;
    load_points(target);
}

void quorvale_surface::commit(obj_reader::object& target) {
    store_points(target);
}

void quorvale_surface::load_points(const obj_reader::object& target) {
    points.clear();
    points.reserve(target.positions.size());
    for (std::size_t i = 0; i < target.positions.size(); ++i) {
        surface_point p;
        p.index = static_cast<std::int32_t>(i);
        p.position = target.positions[i];
        points.push_back(p);
    }
}

void quorvale_surface::store_points(obj_reader::object& target) {
    // A damaged face list is refused before any position changes.
    check_faces(target);
    for (const surface_point& p : points)
        if (names(p.index, target.positions.size()))
            target.positions[static_cast<std::size_t>(p.index)] = p.position;
    rebuild_checked(target);
}

void quorvale_surface::load_normals(obj_reader::object& target) {
    if (target.normals.empty())
        rebuild_flat_normals(target);
    for (const obj_reader::triplet& t : target.triplets)
        if (names(t.normal, target.normals.size()) && names(t.position, points.size()))
            points[static_cast<std::size_t>(t.position)].normal =
                target.normals[static_cast<std::size_t>(t.normal)];
    has_normals = true;
}

void quorvale_surface::load_uvs(const obj_reader::object& target) {
    for (const obj_reader::triplet& t : target.triplets)
        if (names(t.texcoord, target.texcoords.size()) && names(t.position, points.size()))
            points[static_cast<std::size_t>(t.position)].uv =
                target.texcoords[static_cast<std::size_t>(t.texcoord)];
    has_uvs = true;
}

float surface_manipulator::smooth_falloff(float x) {
    x = x > 0.0f ? std::min(x, 1.0f) : 0.0f;
    return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}

void surface_manipulator::rotate_scale_about(surface_point& point, float scale, const render::vec3& angles,
                                             const render::vec3& pivot) {
    if (scale == 1.0f && angles.x == 0.0f && angles.y == 0.0f && angles.z == 0.0f)
        return;
    const render::vec3 r = rotate_vector(euler_rotation(angles), point.position - pivot);
    point.position = pivot + r * scale;
}

void surface_manipulator::feather_gated(const surface_point& before, surface_point& point, float t,
                                        float width, float gate) {
    if (gate != 0.0f)
        feather(before, point, t, width);
}

void surface_manipulator::feather(const surface_point& before, surface_point& point, float t, float width) {
    if (!(width > 0.0f) || !(t > 1.0f - width))
        return;
    const float e = (t - (1.0f - width)) / width;
    point.position = mix(before.position, point.position, e);
}

bool unit_direction(const render::vec3& v, render::vec3& out) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    out = {v.x / length, v.y / length, v.z / length};
    return true;
}

render::vec3 deform_origin(SimForceData& node, float time) {
    return SimParamPos3D{node.positionXY, node.positionZ}.GetValueAtTime(time);
}

render::vec3 deform_orient(SimForceData& node, float time) {
    return {degrees_to_radians(SimParamNumberAt(node.orientationX, time)),
            degrees_to_radians(SimParamNumberAt(node.orientationY, time)),
            degrees_to_radians(SimParamNumberAt(node.orientationZ, time))};
}

render::vec3 deform_axis_angles(SimForceData& node, float time) {
    switch (SimParamPopupAt(node.axisChoice, time)) {
    case 1:
        return {0.0f, 0.0f, kQuarterTurn};
    case 2:
        return {};
    case 3:
        return {kQuarterTurn, 0.0f, 0.0f};
    default:
        return deform_orient(node, time);
    }
}

} // namespace particles
