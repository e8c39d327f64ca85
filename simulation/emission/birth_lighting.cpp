/*
 * Turns the lights and the optional reflection image of one shared bundle record into colour
 * values stored on a single particle. Control enters at light_new_particle, which first fills the
 * particle's added_colour from the image and then passes the particle to light_particle_color.
 * That function loops over the selected lights, weighs each by cone, distance and facing, and
 * gathers diffuse light in a local sum and highlights in the particle's light_level. Only after
 * the loop are the sums limited and applied, in a way that depends on the shape kind. The
 * reflection has to be computed before the lights, because the last step reads added_colour.
 */
#include "simulation/emission/birth_lighting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "simulation/manipulators/bundle_lights.h"
#include "simulation/maths/quaternion.h"

namespace {

// Only these two types get special treatment; any other type value is handled as a light with a
// position and a falloff but no cone.
constexpr int kSpotLight = 1;
constexpr int kAmbientLight = 3;
constexpr double kPi = std::numbers::pi;

// a / |a|; the zero vector stays zero.
render::vec3 normalised(const render::vec3& a) {
    const float length = std::sqrt(render::dot(a, a));
    // Written as a negated test so that a NaN length also ends in the zero vector instead of
    // spreading through the lighting.
    if (!(length > 0.0f))
        return {};
    return {a.x / length, a.y / length, a.z / length};
}

// The eye: the camera's translation over its homogeneous weight.
render::vec3 eye_position(const particles::bundle_lights& lights) {
    // This matrix keeps its translation in the fourth element of each row, with the weight in the
    // last element, unlike the row-vector matrices used for birth positions.
    const float* m = lights.camera_matrix;
    return {m[3] / m[15], m[7] / m[15], m[11] / m[15]};
}

// The quad's facing: its stored normal when it carries its own corners, else the z axis turned by its
// spin and then by its orientation.
render::vec3 particle_normal(const particle_info& particle) {
    if (particle.face)
        return particle.normal;
    const render::vec3 spun = rotate(load_quaternion(particle.orientation), render::vec3{0.0f, 0.0f, 1.0f});
    return rotate(load_quaternion(particle.path_orientation), spun);
}

// The image counts as present only when the flag, the view list, the pixel pointer and both sizes
// all agree. The sampling functions rely on this before they take the front view or clamp to width
// - 1.
bool has_environment(const particles::bundle_lights& lights) {
    if (!lights.reflection_present || lights.reflection_texture.views.empty())
        return false;
    const PF_LayerDef& view = lights.reflection_texture.views.front();
    return view.data != nullptr && view.width > 0 && view.height > 0;
}

// A light index the record holds entries for.
bool known_light(const particles::bundle_lights& lights, std::int32_t i) {
    // The record keeps one array per light property, all read with the same index. An index is
    // accepted only if every array reaches it, so callers can read any of them without further
    // checks. The sign is tested before the cast, which would turn -1 into a huge index.
    return lights.lights != nullptr && i >= 0 && static_cast<std::size_t>(i) < lights.lights->size() &&
           static_cast<std::size_t>(i) < lights.light_positions.size() &&
           static_cast<std::size_t>(i) < lights.falloff_distances.size() &&
           static_cast<std::size_t>(i) < lights.light_colors.size() &&
           static_cast<std::size_t>(i) < lights.aim_points.size() &&
           static_cast<std::size_t>(i) < lights.diffuse.size() &&
           static_cast<std::size_t>(i) < lights.ambient.size() &&
           static_cast<std::size_t>(i) < lights.specular.size() &&
           static_cast<std::size_t>(i) < lights.shininess.size();
}

float at_most_one(float v) {
    return std::min(v, 1.0f);
}

float unit_range(float v) {
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f; // NaN reads as 0
}

} // namespace

void light_new_particle(particles::bundle_lights& lights, particle_info& particle) {
    // 1.
    particle.added_colour = render::rgba<float>{};
    // Ambient lights count here too, so a particle whose selected lights are all ambient still
    // goes through the full light path.
    const bool lit_by_lights = lights.enabled && !lights.selected_lights.empty();

    // 2. The reflection; with lights it is applied with them.
    if (has_environment(lights)) {
        particle.lit = 1;
        // Set on the shared record, not on the particle; light_particle_color reads it to decide
        // whether added_colour takes part in the result.
        lights.reflection_used = true;
        environment_reflection(lights, particle, particle.position);
        if (!lit_by_lights) {
            // Without lights the reflection is the only contribution, so it is added straight to
            // the colour. With a red of 0.5, a reflected red of 0.6 and an opacity of 0.5 the
            // result is 0.5 + 0.3 = 0.8. Each channel stops at 1.
            const float k = lights.reflection_opacity;
            render::rgba<float>* target = nullptr;
            if (particle.shape_kind == 3)
                target = &particle.colour;
            else if (particle.shape_kind == 1)
                target = particle.texture_colour_use == 1 ? &particle.colour : &particle.base_colour;
            // Other shape kinds have no target: their colour stays as it was, although
            // added_colour is filled and lit is set.
            if (target != nullptr) {
                target->red = at_most_one(target->red + particle.added_colour.red * k);
                target->green = at_most_one(target->green + particle.added_colour.green * k);
                target->blue = at_most_one(target->blue + particle.added_colour.blue * k);
            }
            return;
        }
    }

    // 3, 4.
    if (!lit_by_lights)
        return;
    particle.lit = 1;
    light_particle_color(lights, particle.position, particle.colour, particle.shape_kind, particle);
}

void light_particle_color(particles::bundle_lights& lights, const render::vec3& position,
                          render::rgba<float>& colour, int& shape_kind, particle_info& particle) {
    // 1.
    particle.light_level = 0.0f;
    light_sums sums;

    // 2.
    for (const std::int32_t i : lights.selected_lights) {
        // An index the record cannot serve is skipped without affecting the other lights. An index
        // listed twice is counted twice.
        if (!known_light(lights, i))
            continue;
        const Quorvale_Light& light = (*lights.lights)[static_cast<std::size_t>(i)];
        const GR_ARGB& c = lights.light_colors[static_cast<std::size_t>(i)];
        float f = 1.0f;
        // A particle outside the cone drops this light entirely. Inside the inner cone the call
        // leaves f as it is, so the 1 set above is the full share.
        if (light.type == kSpotLight && !spot_cone_factor(lights, particle, position, i, f))
            continue;
        // Ambient light has no place or direction, so it skips distance, cone and facing and is
        // weighted by the light's ambient coefficient alone.
        if (light.type == kAmbientLight) {
            const float a = lights.ambient[static_cast<std::size_t>(i)];
            sums.r = static_cast<float>(sums.r + c.r * light.intensity * a);
            sums.g = static_cast<float>(sums.g + c.g * light.intensity * a);
            sums.b = static_cast<float>(sums.b + c.b * light.intensity * a);
            continue;
        }
        const float falloff = lights.falloff_distances[static_cast<std::size_t>(i)];
        const render::vec3 to_light = lights.light_positions[static_cast<std::size_t>(i)] - position;
        // Dividing by the falloff distance first makes q the squared distance in falloff units.
        // With a falloff of 100, a particle at 200 has q = 4 and gets a quarter of the light.
        // Anything within 100 has q at or below 1 and gets full light, so the inverse square never
        // brightens close particles.
        const render::vec3 scaled{to_light.x / falloff, to_light.y / falloff, to_light.z / falloff};
        const float q = render::dot(scaled, scaled);
        double attenuation = q > 1.0f ? q : 1.0;
        // These two kinds are quads with a facing side; the rest have no normal to compare with
        // the light and take its diffuse colour in full, without a highlight.
        if (shape_kind == 1 || shape_kind == 3) {
            diffuse_specular(lights, particle, position, sums, i, f, attenuation);
        } else {
            const float dk = lights.diffuse[static_cast<std::size_t>(i)];
            sums.r = static_cast<float>(sums.r + c.r / attenuation * light.intensity * f * dk);
            sums.g = static_cast<float>(sums.g + c.g / attenuation * light.intensity * f * dk);
            sums.b = static_cast<float>(sums.b + c.b / attenuation * light.intensity * f * dk);
        }
    }

    // 3.
    sums.r = unit_range(sums.r);
    sums.g = unit_range(sums.g);
    sums.b = unit_range(sums.b);

    // 4.
    const float strength = lights.reflection_opacity;
    const render::rgba<float>& reflection = particle.added_colour;
    if (shape_kind == 3) {
        // The highlight both lifts the quad's own colour and adds a tenth of itself as white, so
        // even a black quad shows it. With a light sum of 0.5, a highlight of 0.2 and a red of 0.6
        // the result is 0.7 * 0.6 + 0.02 = 0.44.
        const float s = particle.light_level;
        colour.red = at_most_one((sums.r + s) * colour.red + 0.1f * s);
        colour.green = at_most_one((sums.g + s) * colour.green + 0.1f * s);
        colour.blue = at_most_one((sums.b + s) * colour.blue + 0.1f * s);
        if (lights.reflection_used) {
            colour.red = at_most_one(colour.red + reflection.red * strength);
            colour.green = at_most_one(colour.green + reflection.green * strength);
            colour.blue = at_most_one(colour.blue + reflection.blue * strength);
        }
    } else if (shape_kind == 1) {
        // The light replaces the colour here instead of scaling it, so whatever the colour held
        // before is lost. The highlight is not mixed in and remains in light_level.
        colour.red = sums.r;
        colour.green = sums.g;
        colour.blue = sums.b;
        if (lights.reflection_used) {
            // The renderer adds the reflection over the texture.
            particle.added_colour.red *= strength;
            particle.added_colour.green *= strength;
            particle.added_colour.blue *= strength;
        }
    } else {
        // light_level is still 0 for these kinds, because diffuse_specular did not run, and the
        // reflection is not applied to them.
        colour.red *= sums.r;
        colour.green *= sums.g;
        colour.blue *= sums.b;
    }
}

// Compares cosines first and calls acos only for particles in the feathered ring. factor is
// written only in that ring, so the caller has to set it to 1 beforehand.
bool spot_cone_factor(particles::bundle_lights& lights, particle_info&, const render::vec3& position,
                      int light, float& factor) {
    if (!known_light(lights, light))
        return false;
    const std::size_t k = static_cast<std::size_t>(light);
    const Quorvale_Light& record = (*lights.lights)[k];
    const render::vec3& from = lights.light_positions[k];

    // 1.
    const double angle = record.cone_angle;
    // The cone angle is the full opening in degrees, so half of it is the limit on each side of
    // the axis: 90 degrees gives 45, about 0.785 radians.
    const double outer = angle * 0.5 / 180.0 * kPi;
    const render::vec3 axis = normalised(lights.aim_points[k] - from);
    const render::vec3 towards = normalised(position - from);
    // A particle at the light itself lies on its axis.
    const float x = render::dot(towards, towards) > 0.0f ? render::dot(axis, towards) : 1.0f;

    // 2.
    if (std::cos(outer) >= x)
        return false;
    // 3.
    const double inner = angle * (1.0 - record.cone_feather / 100.0) * 0.5 / 180.0 * kPi;
    // A larger cosine means a smaller angle. With a 90 degree cone and a feather of 50 the inner
    // limit is 22.5 degrees, so a particle at 30 degrees gets 1 - 7.5 / 22.5, about 0.67. With a
    // feather of 0 both limits coincide and every particle that got this far returns here, so the
    // division below is not reached with a zero width.
    if (x > std::cos(inner))
        return true;
    // 4.
    factor = static_cast<float>(1.0 - (std::acos(static_cast<double>(x)) - inner) / (outer - inner));
    return true;
}

void diffuse_specular(particles::bundle_lights& lights, particle_info& particle, const render::vec3& position,
                      light_sums& sums, int light, float& factor, double& attenuation) {
    if (!known_light(lights, light))
        return;
    const std::size_t k = static_cast<std::size_t>(light);
    const Quorvale_Light& record = (*lights.lights)[k];

    // 1, 2.
    const render::vec3 n = particle_normal(particle);
    const render::vec3 l = normalised(lights.light_positions[k] - position);
    const float d = render::dot(n, l);

    // 3. Only the side of the quad the camera sees, when the light is on that side. The winding flag
    // comes from screen corners whose y runs down: a quad turned by its quaternions shows the camera
    // the side its turned z axis points to when the flag is set, the other side when it is clear. A
    // particle with its own corners keeps its stored normal's side when the flag is clear.
    const bool normal_side = particle.face ? particle.mirror == 0 : particle.mirror != 0;
    // A light exactly edge-on (d = 0) passes neither side and adds nothing, neither diffuse nor
    // highlight.
    if (!((normal_side && d > 0.0f) || (!normal_side && d < 0.0f)))
        return;

    // 4.
    const double w = lights.diffuse[k] * factor * record.intensity / attenuation;

    // 5. No highlight away from the mirror direction.
    const render::vec3 e = normalised(eye_position(lights) - position);
    // The light direction mirrored about the normal. Flipping the normal also flips d, so the
    // result is the same for both sides of the quad.
    const render::vec3 r = 2.0f * d * n - l;
    const float re = render::dot(r, e);
    // A shininess of 40 gives an exponent of 10, so an alignment of 0.9 leaves a highlight of
    // about 0.35.
    const float exponent = lights.shininess[k] * 0.25f;
    float highlight = re > 0.0f ? std::pow(re, exponent) : exponent == 0.0f ? 1.0f : 0.0f;
    if (!std::isfinite(highlight))
        highlight = 0.0f;
    // Added up over the lights after light_particle_color has reset it. Light colour, intensity
    // and distance do not enter, only the cone share and the specular coefficient.
    particle.light_level += std::max(highlight, 0.0f) * factor * lights.specular[k];

    // 6.
    const GR_ARGB& c = lights.light_colors[k];
    // On the back side d is negative; its size is what counts, as the side was settled above.
    const double side = std::fabs(d);
    sums.r = static_cast<float>(sums.r + c.r * w * side);
    sums.g = static_cast<float>(sums.g + c.g * w * side);
    sums.b = static_cast<float>(sums.b + c.b * w * side);
}

void environment_reflection(particles::bundle_lights& lights, particle_info& particle,
                            const render::vec3& position) {
    // 1.
    const render::vec3 n = normalised(particle_normal(particle));
    const render::vec3 v = normalised(eye_position(lights) - position);
    const render::vec3 r = normalised(2.0f * render::dot(n, v) * n - v);

    // 2.
    const double around = std::atan2(-static_cast<double>(r.z), static_cast<double>(r.x));
    // The angle divided by a full turn lies in -0.5 .. 0.5; the shift makes it 0.25 .. 1.25 and
    // fmod wraps it back. A ray along +x gives 0.75, one along +z gives 0.5, the middle column.
    const float u = static_cast<float>(std::fmod(around / (2.0 * kPi) + 0.5 + 0.25, 1.0));
    // Rounding can push a unit vector's y slightly past 1, where asin would return NaN. A level
    // ray, y = 0, reads the middle row.
    const double up = std::clamp(static_cast<double>(r.y), -1.0, 1.0);
    const float vv = static_cast<float>(std::fmod(std::asin(up) / kPi + 0.5, 1.0));

    // 3.
    GR_ARGB colour;
    sample_environment(lights, colour, u, vv);
    particle.added_colour = {colour.a, colour.r, colour.g, colour.b};
}

void sample_environment(particles::bundle_lights& lights, GR_ARGB& out, float u, float v) {
    if (!has_environment(lights)) {
        out = GR_ARGB{};
        return;
    }
    const PF_LayerDef& view = lights.reflection_texture.views.front();
    // Outside 0 .. 1 (or NaN, from a degenerate direction) reads the nearest edge.
    const float x = static_cast<float>(view.width) * (u > 0.0f ? std::min(u, 1.0f) : 0.0f);
    const float y = static_cast<float>(view.height) * (v > 0.0f ? std::min(v, 1.0f) : 0.0f);
    // Texel i sits at i / width, without a half-texel shift. With a width of 4, u = 0.625 gives x
    // = 2.5, an even mix of columns 2 and 3. At u = 1 x0 equals the width, and environment_texel
    // brings both columns back to the last one.
    const int x0 = static_cast<int>(x);
    const int y0 = static_cast<int>(y);
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    GR_ARGB t00, t10, t01, t11;
    environment_texel(lights, t00, x0, y0);
    environment_texel(lights, t10, x0 + 1, y0);
    environment_texel(lights, t01, x0, y0 + 1);
    environment_texel(lights, t11, x0 + 1, y0 + 1);
    const auto mix = [fx, fy](float a, float b, float c, float d) {
        return (a * (1.0f - fx) + b * fx) * (1.0f - fy) + (c * (1.0f - fx) + d * fx) * fy;
    };
    out = {mix(t00.a, t10.a, t01.a, t11.a), mix(t00.r, t10.r, t01.r, t11.r), mix(t00.g, t10.g, t01.g, t11.g),
           mix(t00.b, t10.b, t01.b, t11.b)};
}

void environment_texel(particles::bundle_lights& lights, GR_ARGB& out, int x, int y) {
    if (!has_environment(lights)) {
        out = GR_ARGB{};
        return;
    }
    const PF_LayerDef& view = lights.reflection_texture.views.front();
    x = std::clamp(x, 0, view.width - 1);
    y = std::clamp(y, 0, view.height - 1);
    // Rows are stepped in bytes, because a row may be longer than its pixels.
    const auto* row =
        static_cast<const std::uint8_t*>(view.data) + static_cast<std::ptrdiff_t>(y) * view.rowbytes;
    // The float flag is tested first, then the 16-bit one; pixels with neither are read as 8-bit.
    // Float values pass through unscaled and may exceed 1.
    if (view.world_flags & PF_WorldFlag_FLOAT) {
        const float* px = reinterpret_cast<const float*>(row) + std::ptrdiff_t(x) * 4;
        out = {px[0], px[1], px[2], px[3]};
    } else if (view.world_flags & PF_WorldFlag_DEEP) {
        const std::uint16_t* px = reinterpret_cast<const std::uint16_t*>(row) + std::ptrdiff_t(x) * 4;
        // Full scale of the 16-bit format is 32768, not 65535, so 16384 reads as 0.5.
        constexpr float k = 0x1p-15f;
        out = {px[0] * k, px[1] * k, px[2] * k, px[3] * k};
    } else {
        const std::uint8_t* px = row + std::ptrdiff_t(x) * 4;
        constexpr float k = 0.003921569f;
        out = {px[0] * k, px[1] * k, px[2] * k, px[3] * k};
    }
}
