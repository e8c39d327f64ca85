// The geometric surface deformers. Arithmetic is single precision.

#include "models/prepare/surface_deformers.h"

#include <cmath>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_render/types/rotation.h"

namespace particles {

namespace {

float length_of(const render::vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

// Transform.

void surface_transform_manipulator::deform_all() {
    // Built here and not in the constructor because the caller sets the angles afterwards. A
    // deform_point call made before this uses the identity, or the rotation of the previous pass.
    rotation = euler_rotation(angles);
    for (surface_point& p : surface->points)
        deform_point(p);
}

// The scale comes after the rotation, so it stretches along the fixed axes and not the turned
// ones. With no rotation, origin x 1, scale 2 and offset 0, a point at x = 3 goes to 2 * 2 + 1 =
// 5.
void surface_transform_manipulator::deform_point(surface_point& point) {
    const render::vec3 r = rotate_vector(rotation, point.position - origin);
    point.position = {scale.x * r.x + origin.x + offset.x, scale.y * r.y + origin.y + offset.y,
                      scale.z * r.z + origin.z + offset.z};
}

// Sphere.

surface_sphere_manipulator::surface_sphere_manipulator(SimForceData* node_, quorvale_surface& surface_,
                                                       float time)
    : point_deformer(surface_, node_) {
    // Without a node the radius stays 0, which makes deform_point leave every point alone.
    if (node == nullptr)
        return;
    radius = SimParamNumberAt(node->size, time);
    enclose = SimParamCheckboxAt(node->invert, time);
    origin = deform_origin(*node, time);
    feather_width = SimParamNumberAt(node->feather, time) / 100.0f;
    strength = SimParamNumberAt(node->particlePositionAmount, time) / 100.0f;
    amount = SimParamNumberAt(node->amount, time) / 100.0f;
}

void surface_sphere_manipulator::deform_point(surface_point& point) {
    if (radius == 0.0f)
        return;
    const surface_point before = point;
    const render::vec3 D = point.position - origin;
    const float d = length_of(D);
    // Only one side of the sphere changes; the centre itself has no direction.
    if (enclose ? !(d > radius) : !(d < radius))
        return;
    // Must come before the divisions by d below.
    if (d == 0.0f)
        return;
    if (amount != 0.0f) {
        const float a = amount * strength;
        if (a != 0.0f) {
            // Stretches D to the length of the radius. With radius 10 and d = 5 the target lies at
            // distance 10, and a = 0.5 leaves the point halfway, at 7.5.
            const render::vec3 on_sphere = origin + D * (radius / d);
            point.position = point.position * (1.0f - a) + on_sphere * a;
        }
    }
    // For a positive radius t rises to 1 at the sphere from either side. With radius 10, d = 9 and
    // a feather width of 0.2, t = 0.9 and e = (0.9 - 0.8) / 0.2 = 0.5, so half of the move is
    // undone.
    const float t = enclose ? radius / d : d / radius;
    feather_gated(before, point, t, feather_width, strength);
}

// Stretch.

surface_stretch_manipulator::surface_stretch_manipulator(SimForceData* node_, quorvale_surface& surface_,
                                                         float time)
    : point_deformer(surface_, node_) {
    if (node != nullptr) {
        origin = deform_origin(*node, time);
        angles = deform_axis_angles(*node, time);
        stretch = SimParamNumberAt(node->particleBendAmount, time) / 1000000.0f;
    }
    // Has to follow the read of the angles. Both matrices are made once here, so changing `angles`
    // later does not change the mapping.
    rotation = euler_rotation(angles);
    inverse_rotation = render::inverse(rotation);
}

void surface_stretch_manipulator::deform_point(surface_point& point) {
    if (stretch == 0.0f)
        return;
    render::vec3 L = rotate_vector(inverse_rotation, point.position - origin);
    // Uses the height before it is stretched. With stretch 0.1 the cross-section factor is 0.9 at
    // y = 0, 1 at y = 1 or -1, and 1.3 at y = 2, while y = 2 itself becomes 2.2.
    const float s = 1.0f + stretch * (L.y * L.y - 1.0f);
    L = {L.x * s, L.y * (1.0f + stretch), L.z * s};
    point.position = rotate_vector(rotation, L) + origin;
}

// Twist and bend.

surface_bending_base::surface_bending_base(SimForceData* node, float time) {
    // Without a node `affect` stays 0, a value bend_point answers by leaving the point where it
    // is.
    if (node != nullptr) {
        origin = deform_origin(*node, time);
        amount = SimParamNumberAt(node->amount, time) / 100.0f;
        distort = SimParamNumberAt(node->particleBendAmount, time) / 10000.0f;
        angles = deform_axis_angles(*node, time);
        radius = SimParamNumberAt(node->size, time);
        feather_width = SimParamNumberAt(node->feather, time) / 100.0f;
        affect = SimParamPopupAt(node->affectArea, time);
    }
    rotation = euler_rotation(angles);
    inverse_rotation = render::inverse(rotation);
}

// Shared path of twist and bend: takes the point into the local frame, lets `core` map it there
// with k, and brings it back. An `affect` other than 1 or 2 changes nothing.
template <class Core> void surface_bending_base::bend_point(surface_point& point, Core core) const {
    const float k = amount * distort;
    const auto run_core = [&] {
        // The bend core divides by k, so it must not run with 0.
        if (k == 0.0f)
            return;
        const render::vec3 L = core(rotate_vector(inverse_rotation, point.position - origin), k);
        point.position = rotate_vector(rotation, L) + origin;
    };
    if (affect == 1) {
        run_core();
    } else if (affect == 2) {
        // Faded out toward the sphere's surface over the feather width, undone beyond it.
        const surface_point before = point;
        // Measured before the core runs, so the falloff depends on where the point started and not
        // on where the bend put it.
        const float d = length_of(point.position - origin);
        run_core();
        // The ratio is clamped, so t is 1 at or beyond a positive radius; at half the radius it is
        // 0.125 * (0.5 * (3 - 15) + 10) = 0.5.
        const float t = surface_manipulator::smooth_falloff(d / radius);
        if (distort != 0.0f)
            surface_manipulator::feather(before, point, t, feather_width);
    }
}

surface_twist_manipulator::surface_twist_manipulator(SimForceData* node_, quorvale_surface& surface_,
                                                     float time)
    : point_deformer(surface_, node_), surface_bending_base(node_, time) {}

void surface_twist_manipulator::deform_point(surface_point& point) {
    // The angle grows with local height, so the plane y = 0 stays still. With k = 0.01, a point at
    // y = 100 turns by 1 radian.
    bend_point(point, [](const render::vec3& L, float k) { return turn_about_y(L, k * L.y); });
}

surface_bend_manipulator::surface_bend_manipulator(SimForceData* node_, quorvale_surface& surface_,
                                                   float time)
    : point_deformer(surface_, node_), surface_bending_base(node_, time) {}

void surface_bend_manipulator::deform_point(surface_point& point) {
    bend_point(point, [](const render::vec3& L, float k) {
        // The distance along x becomes an angle around the centre (0, r), and u is the signed
        // offset from that centre. With k = 0.01, r is 100 and the point (157.08, 0, 0) gets theta
        // of about pi/2 and u = -100, which puts it at about (100, 100, 0). The local origin stays
        // in place.
        const float theta = k * L.x;
        const float r = 1.0f / k;
        const float u = L.y - r;
        return render::vec3{-u * std::sin(theta), u * std::cos(theta) + r, L.z};
    });
}

} // namespace particles
