// The field types of the Fields node's manipulator: what each does to one particle, in the order
// its effects and random draws happen. p is the particle's position, o the field's origin.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Quorvale_render/types/rotation.h"
#include "simulation/manipulators/field_deformer.h"
#include "simulation/maths/quaternion.h"

namespace particles {

namespace {

constexpr double kPi = 3.141592653589793;

// Blends red, green and blue toward the field colour by `amount`, then clamps all four channels.
void blend_toward(render::rgba<float>& c, const render::rgba<float>& field, float amount) {
    c.red = field.red * amount + c.red * (1.0f - amount);
    c.green = field.green * amount + c.green * (1.0f - amount);
    c.blue = field.blue * amount + c.blue * (1.0f - amount);
    clamp_colour(c);
}

} // namespace

// Sphere: particles inside the sphere (outside with "Enclose") go to its surface along the ray from
// the origin. One draw.
void deformer_manipulator::deform_sphere(particle_info& particle) {
    const float r = particle_random(particle, random_min, random_max);
    if (size == 0.0f)
        return;
    const field_saved_state saved = field_saved_state::of(particle);
    const render::vec3 d = particle.position - origin;
    const float v = field_length(d);
    if (v == 0.0f)
        return; // at the origin: no direction to push along
    if (enclose ? !(v > size) : !(v < size))
        return;
    const float k = (1.0f - randomize * r) * amount;
    const render::vec3 target = origin + d * (size / v);
    property_pass(saved, particle, k, target);
    apply_field_transform(particle);
    feather_blend(saved, particle, enclose ? size / v : v / size);
    over_life_blend(saved.position, particle);
}

// Box: half extents (size, size_y, size_z) about the origin, oriented by R(-orient). One draw.
void deformer_manipulator::deform_box(particle_info& particle) {
    const float r = particle_random(particle, random_min, random_max);
    const field_saved_state saved = field_saved_state::of(particle);
    if (box_degenerate_)
        return;
    const render::vec3 l = rotate_vector(box_to_local_, particle.position - origin);
    const float m = std::max({std::fabs(l.x), std::fabs(l.y), std::fabs(l.z)});
    if (m == 0.0f)
        return; // at the centre: no direction to push along
    if (enclose ? !(m > 1.0f) : !(m < 1.0f))
        return;
    const float k = (1.0f - randomize * r) * amount;
    const render::vec3 target = origin + rotate_vector(box_from_local_, l * (1.0f / m));
    property_pass(saved, particle, k, target);
    apply_field_transform(particle);
    const float ratio = field_length(saved.position - origin) / field_length(target - origin);
    feather_blend(saved, particle, enclose ? 1.0f / ratio : ratio);
    over_life_blend(saved.position, particle);
}

// Grad: fades opacity, colour and blur on the positive side of the local x-z plane. One draw,
// whose value is not used.
void deformer_manipulator::deform_gradient(particle_info& particle) {
    (void)particle_random(particle, random_min, random_max);
    if (size == 0.0f)
        return;
    const render::rgba<float> saved = particle.colour;
    const float height = rotate_vector(local_rotation_, particle.position - origin).y;
    if (height <= 0.0f)
        return;
    const float f = std::max(0.0f, 1.0f - height / size);
    render::rgba<float>& c = particle.colour;
    c.alpha = c.alpha * opacity_amount + (1.0f - opacity_amount) * f * c.alpha;
    if (f > 0.0f) {
        particle.blur_radius += blur * (1.0f - f);
        if (color_amount > 0.0f) {
            blend_toward(c, particle_color, color_amount);
            c.red = saved.red * f + c.red * (1.0f - f);
            c.green = saved.green * f + c.green * (1.0f - f);
            c.blue = saved.blue * f + c.blue * (1.0f - f);
        }
    } else {
        particle.blur_radius += blur;
        if (color_amount > 0.0f)
            blend_toward(c, particle_color, color_amount);
    }
}

// Radial Grad: fades opacity, colour and blur with the distance from the origin. No draw.
void deformer_manipulator::deform_radial_gradient(particle_info& particle) {
    if (size == 0.0f)
        return;
    const render::rgba<float> saved = particle.colour;
    const float h = std::max(0.0f, 1.0f - field_length(particle.position - origin) / size);
    render::rgba<float>& c = particle.colour;
    c.alpha = c.alpha * opacity_amount + (1.0f - opacity_amount) * (c.alpha * h);
    particle.blur_radius += blur * (1.0f - h);
    if (color_amount > 0.0f) {
        blend_toward(c, particle_color, color_amount);
        c.red = saved.red * (1.0f - h) + c.red * h;
        c.green = saved.green * (1.0f - h) + c.green * h;
        c.blue = saved.blue * (1.0f - h) + c.blue * h;
    }
}

// Black Hole: pulls every particle toward the origin (one of the listed origins, drawn) and
// swirls it about it. One draw, two with listed origins.
void deformer_manipulator::deform_black_hole(particle_info& particle) {
    const float r1 = particle_random(particle, random_min, random_max);
    if (!origins.empty()) {
        const float r2 = particle_random(particle, random_min, random_max);
        const auto n = static_cast<std::int64_t>(origins.size());
        const std::int64_t i = std::min(static_cast<std::int64_t>(r2 * static_cast<float>(n)), n - 1);
        origin = origins[static_cast<std::size_t>(i)];
    }
    const float w = over_life_at(particle);
    const float t = (1.0f - randomize * r1) * amount * w;
    particle.position = origin * t + particle.position * (1.0f - t);
    const float turn = t * 12.566371f;
    if (apply_angles.x == 0.0f && apply_angles.y == 0.0f && apply_angles.z == 0.0f)
        return; // R(0) leaves the point where it is
    const render::matrix swirl = euler_rotation_expanded(apply_angles * turn);
    particle.position = origin + rotate_vector(swirl, particle.position - origin);
}

// Object: particles inside the model (outside with "Enclose") go to its surface along the ray from
// the origin through them (toward the origin with "Enclose"). No draw.
void deformer_manipulator::deform_object(particle_info& particle) {
    field_saved_state saved = field_saved_state::of(particle);
    const render::vec3 p = particle.position;
    if (!enclose) {
        const render::vec3& lo = scene.bbox_min;
        const render::vec3& hi = scene.bbox_max;
        if (!(p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z))
            return;
    }
    const render::vec3 d = enclose ? origin - p : p - origin;
    const float dist = field_length(d);
    if (dist == 0.0f)
        return; // at the origin: no ray to cast
    const render::vec3 dir = d * (1.0f / dist);

    // Every triangle the ray p + t dir (t >= 0) crosses, with the nearest and the farthest crossing.
    std::int32_t hits = 0;
    float nearest = FLT_MAX;
    float farthest = FLT_MIN;
    const std::vector<render::vec3>& vertices = scene.vertices;
    for (const simple_scene::triangle& tri : scene.triangles) {
        const render::vec3& p1 = vertices[static_cast<std::size_t>(tri.vertices[0] - 1)];
        const render::vec3& p2 = vertices[static_cast<std::size_t>(tri.vertices[1] - 1)];
        const render::vec3& p3 = vertices[static_cast<std::size_t>(tri.vertices[2] - 1)];
        const render::vec3 e1 = p2 - p1;
        const render::vec3 e2 = p3 - p1;
        const render::vec3 pv = render::cross(dir, e2);
        const float det = render::dot(e1, pv);
        if (det > -1e-8f && det < 1e-8f)
            continue;
        const float inv = 1.0f / det;
        const render::vec3 tv = p - p1;
        const float u = render::dot(tv, pv) * inv;
        if (u < 0.0f || u > 1.0f)
            continue;
        const render::vec3 qv = render::cross(tv, e1);
        const float v = render::dot(dir, qv) * inv;
        if (v < 0.0f || u + v > 1.0f)
            continue;
        const float t = render::dot(e2, qv) * inv;
        if (t >= 0.0f) {
            ++hits;
            nearest = std::min(nearest, t);
            farthest = std::max(farthest, t);
        }
    }

    const bool inside = (hits & 1) != 0;
    if (enclose ? inside : !inside)
        return;
    float h = 0.0f;
    if (projection_type == 1) {
        h = farthest;
        if (hits == 0) {
            particle.size = 0.0f;
            saved.size = 0.0f;
        }
    } else {
        if (hits == 0)
            return; // Near without a crossing: nowhere to go
        h = nearest;
    }
    property_pass(saved, particle, amount, p + dir * h);
    apply_field_transform(particle);
    float ratio = dist / (dist + (enclose ? -h : h));
    if (enclose)
        ratio = 1.0f / ratio;
    feather_blend(saved, particle, ratio);
}

// The rotation tracking of Bend and Twist for quad and triangle shapes: the turn theta about the
// field's local z axis.
static void track_turn(particle_info& particle, const render::matrix& rotation, const render::vec3& orient,
                       float theta) {
    if (particle.shape_kind < 1 || particle.shape_kind > 3)
        return;
    const render::vec3 turn{0.0f, 0.0f, theta};
    particle.rotation = particle.rotation + rotate_vector(rotation, turn);
    const render::vec3 axis = rotate(quaternion_from_euler(orient), turn);
    store_quaternion(quaternion_from_euler(axis) * load_quaternion(particle.path_orientation),
                     particle.path_orientation);
}

// Bend: the local x axis is bent into a circle of radius 1/k about the line x = 0, y = 1/k. One draw.
void deformer_manipulator::deform_bend(particle_info& particle) {
    const float r = particle_random(particle, random_min, random_max);
    const float k = (1.0f - randomize * r) * amount * bend_amount;
    if (k == 0.0f)
        return;
    const render::vec3 saved = particle.position;
    const render::vec3 l = rotate_vector(rotation_inverse_, particle.position - origin);
    const float theta = k * l.x;
    const float radius = 1.0f / k;
    const render::vec3 bent{-std::sin(theta) * (l.y - radius), std::cos(theta) * (l.y - radius) + radius,
                            l.z};
    track_turn(particle, rotation_, orient, theta);
    particle.position = origin + rotate_vector(rotation_, bent);
    over_life_blend(saved, particle);
}

// Stretch: local x and z scale by 1 + a (y^2 - 1), y by 1 + a. No draw.
void deformer_manipulator::deform_stretch(particle_info& particle) {
    const float a = stretch_amount;
    if (a == 0.0f)
        return;
    const render::vec3 saved = particle.position;
    const render::vec3 l = rotate_vector(rotation_inverse_, particle.position - origin);
    const float h = 1.0f + a * (l.y * l.y - 1.0f);
    const render::vec3 stretched{h * l.x, (1.0f + a) * l.y, h * l.z};
    particle.position = origin + rotate_vector(rotation_, stretched);
    over_life_blend(saved, particle);
}

// Twist: a turn about the local y axis that grows linearly with the height y. One draw.
void deformer_manipulator::deform_twist(particle_info& particle) {
    const float r = particle_random(particle, random_min, random_max);
    const float k = (1.0f - randomize * r) * amount * twister_amount;
    if (k == 0.0f)
        return;
    const render::vec3 saved = particle.position;
    const render::vec3 l = rotate_vector(rotation_inverse_, particle.position - origin);
    const float theta = k * l.y;
    const render::vec3 twisted = turn_about_y(l, theta);
    track_turn(particle, rotation_, orient, theta);
    particle.position = origin + rotate_vector(rotation_, twisted);
    over_life_blend(saved, particle);
}

// Twist inside the sphere of radius `size`, faded out toward its surface. One draw.
void deformer_manipulator::deform_twist_in_sphere(particle_info& particle) {
    const render::vec3 saved = particle.position;
    const float v = field_length(particle.position - origin);
    if (v >= size) {
        (void)particle_random(particle, random_min, random_max);
        return;
    }
    deform_twist(particle);
    if (feather > 0.0f) {
        const float c = std::clamp(v / size, 0.0f, 1.0f);
        const float s = ((6.0f * c - 15.0f) * c + 10.0f) * c * c * c;
        if (s > 1.0f - feather && twister_amount != 0.0f) {
            const float b = (s - (1.0f - feather)) / feather;
            particle.position = saved * b + particle.position * (1.0f - b);
        }
    }
}

// Spiral: a half turn about the x axis across the field's width, then a turn about the y axis that
// grows with the distance from the origin; acts on every particle. No draw.
void deformer_manipulator::deform_spiral(particle_info& particle) {
    const field_saved_state saved = field_saved_state::of(particle);
    const render::vec3 o = origin;
    render::vec3& p = particle.position;

    if (twist_amount != 0.0f) {
        const float q = size * 0.5f * 0.5f;
        double e = 0.0;
        if (p.x <= o.x - q)
            e = 0.0;
        else if (p.x >= o.x + q)
            e = kPi;
        else
            e = static_cast<double>(p.x - (o.x - q)) / static_cast<double>((o.x + q) - (o.x - q)) * kPi;
        const float theta = static_cast<float>(static_cast<double>(twist_amount) * e);
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        const render::vec3 l = p - o;
        p = o + render::vec3{l.x, c * l.y - s * l.z, s * l.y + c * l.z};
    }

    const float d = field_length(p - o);
    if (spiral_amount != 0.0f) {
        float theta = spiral_amount;
        float b = d;
        if (spiral_type == 2) {
            theta = theta * d / 100.0f;
        } else if (spiral_type == 1) {
            b = std::sqrt((p.z - o.z) * (p.z - o.z) + (p.x - o.x) * (p.x - o.x));
            theta = theta * b / 100.0f;
        }
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        const render::vec3 l = p - o;
        p = o + render::vec3{c * l.x + s * l.z, l.y, -s * l.x + c * l.z};
        if (std::fabs(std::fabs(static_cast<double>(spiral_size_amount)) - 1.0) >= 0.000001)
            particle.size += (spiral_size_amount - 1.0f) * b / 100.0f;
    }

    // A field without extent, or a particle at the origin with "Enclose", has no feather ratio.
    const float ratio = enclose ? size / d : d / size;
    if (std::isfinite(ratio))
        feather_blend(saved, particle, ratio);
}

} // namespace particles
