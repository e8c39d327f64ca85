#pragma once

// Where a point falls on a map: the two box coordinates a plane projection samples, and the texture
// coordinates of a direction on a sphere. The maps field and the model map deformer project here.

#include <cstdint>

#include "Quorvale_render/types/vec.h"

namespace particles {

// The projections a map offers, in the order of the maps field's "Projection:" menu after `none`.
enum class map_projection : std::int32_t { none, x, y, z, xy, xz, yz, xyz, sphere, uv };

// What a plane projection samples: coordinates (s, t) of the box coordinates and the position
// component a map moves when "Apply Axis:" names none of its own (0 x, 1 y, 2 z).
struct map_plane_sample {
    float s = 0.0f;
    float t = 0.0f;
    std::int32_t component = 0;
};

// The plane sample of box coordinates `uvw`: XY and UV sample (u, v) and move z, XZ samples (u, w)
// and moves y, YZ samples (v, w) and moves x, the sphere samples (u, v) and moves x. False for the
// projections that sample no plane (none, one axis, XYZ).
constexpr bool sample_on_plane(map_projection projection, const render::vec3& uvw, map_plane_sample& out) {
    switch (projection) {
    case map_projection::xy:
    case map_projection::uv:
        out = {uvw.x, uvw.y, 2};
        return true;
    case map_projection::xz:
        out = {uvw.x, uvw.z, 1};
        return true;
    case map_projection::yz:
        out = {uvw.y, uvw.z, 0};
        return true;
    case map_projection::sphere:
        out = {uvw.x, uvw.y, 0};
        return true;
    default:
        return false;
    }
}

// The texture coordinates of the unit direction n, in double precision then rounded:
// u = atan2(n.z, n.x) / 2 pi + 0.5, v = asin(n.y limited to [-1, 1]) / pi + 0.5.
render::vec2 sphere_map_uv(const render::vec3& n);

} // namespace particles
