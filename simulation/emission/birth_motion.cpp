/*
 * Works out the starting state of a new particle: where it is born, which velocity it inherits and
 * is given, its colour and its rotation. Positions come from origin keys held in the
 * emitter_generator, which are blended at the exact birth time, so particles born within one frame
 * spread along the emitter's path. In the sampled modes sample_origin_keys has to run before
 * birth_position_and_inherit; the light variant samples its own keys. init_particle_rotation comes
 * after the position is known, because its target modes compare that position with lights, layers
 * or earlier positions. Random values are drawn per particle, so the order and number of draws are
 * part of the result.
 */
#include "simulation/emission/birth_motion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"
#include "simulation/manipulators/manipulator.h"

namespace {

constexpr float kTwoPi = 2.0f * 3.1415927f;

// Every draw goes through the particle, so adding, removing or reordering calls changes the values
// that later steps of the same particle receive.
float signed_draw(emitter_generator& g, particle_info& p) {
    return particles::particle_random(p, g.signed_min, g.signed_max);
}
float unit_draw(emitter_generator& g, particle_info& p) {
    return particles::particle_random(p, g.unit_min, g.unit_max);
}

float length(const render::vec3& v) {
    return std::sqrt(render::dot(v, v));
}

// The translation of a row-vector matrix (16 doubles, translation in the last row) divided by w.
render::vec3 matrix_position(const double* m) {
    return SimMatrixPosition(m);
}
render::vec3 matrix_position(const A_Matrix4& m) {
    // A weight of zero is replaced by 1, which leaves the translation undivided instead of
    // infinite.
    const double w = m.mat[3][3] != 0.0 ? m.mat[3][3] : 1.0;
    return {static_cast<float>(m.mat[3][0] / w), static_cast<float>(m.mat[3][1] / w),
            static_cast<float>(m.mat[3][2] / w)};
}

SimParamPos3D emitter_origin(const emitter_generator& g) {
    return SimParamPos3D{g.emitter->originXY, g.emitter->originZ};
}

// The light matrix parameter of light `index`, or null.
SimParamMatrix* light_matrix(SimEmitterData* emitter, std::int32_t index) {
    // The sign is checked before the cast to an unsigned size, so a negative index gives null like
    // one past the end.
    if (emitter == nullptr || index < 0 || static_cast<std::size_t>(index) >= emitter->lightMatrices.size())
        return nullptr;
    return &emitter->lightMatrices[static_cast<std::size_t>(index)];
}

// The two origin keys ("end" o1, "start" o0) of the sampled modes read by `read(time)`.
template <class Read>
void sample_keys(emitter_generator& g, double birth_time, double frame_rate, Read&& read) {
    // The end key lies at the birth time itself and the start key one frame earlier, so their
    // difference is the motion over the frame before birth.
    if (g.origin_sample == kOriginExact) {
        g.origin_t1 = read(static_cast<float>(birth_time), true);
        g.origin_t0 = read(static_cast<float>(birth_time - 1.0 / frame_rate), true);
    } else if (g.origin_sample == kOriginX10 && g.origin_samples_per_second > 0) {
        // Birth times are snapped to a fixed grid of c samples per second. With c = 100 and a
        // birth at 1.234 s, d is 123 and the keys are read at 1.23 and 1.24. Particles born in the
        // same cell therefore share both keys. In the remaining mode nothing is read and the
        // generator's keys stay as they are.
        const double c = g.origin_samples_per_second;
        const double d = static_cast<std::int64_t>(c * birth_time);
        g.origin_t1 = read(static_cast<float>((d + 1.0) / c), false);
        g.origin_t0 = read(static_cast<float>(d / c), false);
    }
}

// Birth position and inherited velocity from the generator's origin keys (o1, o0, o2).
void position_from_keys(const emitter_generator& g, double t, double r, render::vec3& position,
                        const render::vec3& offset, render::vec3& velocity, const render::vec3& o1,
                        const render::vec3& o0, const render::vec3& o2) {
    // The inherited velocity is the origin's motion per frame times this factor; an inertia of 0.1
    // passes that motion on unchanged.
    const float k = static_cast<float>(g.inertia * 10.0);
    const render::vec3 motion = o1 - o0;
    if (g.origin_sample == kOriginExact) {
        // The end key is already the origin at the birth time, so no blending is needed.
        position = o1 + offset;
        velocity = motion * k;
    } else if (g.origin_sample == kOriginX10 && g.origin_samples_per_second > 0) {
        const double c = g.origin_samples_per_second;
        // The part of the sample cell that has passed: at c = 100 and t = 1.234 it is 0.4, so the
        // particle starts 40 percent of the way from o0 to o1.
        const double phi = c * (t - static_cast<double>(static_cast<std::int64_t>(c * t)) / c);
        position = o0 + motion * static_cast<float>(phi) + offset;
        // The keys are one sample apart, not one frame. The factor c / r restores a per-frame
        // motion: with 100 samples and 25 frames per second it is 4.
        velocity = motion * static_cast<float>(c / r) * k;
    } else {
        // Here the keys are one frame apart and t0 is the time of the first. With t0 = 2.0 and 25
        // frames per second, a birth at 2.02 s gives phi = 0.5, halfway between o0 and o1.
        const double phi = (t - g.t0) * r;
        position = o0 + motion * static_cast<float>(phi) + offset;
        // With no inertia the velocity is not written at all, so it keeps what the caller put
        // there; the two sampled modes store a zero motion instead.
        if (k != 0.0f) {
            // The velocity fades from this frame's motion to the next frame's as the birth moves
            // through the frame, which avoids a jump at the frame boundary. At phi = 0.5 it is the
            // average of both. Only this weight is limited to 0 .. 1; the position above uses phi
            // as it is.
            const float psi = static_cast<float>(std::clamp(phi, 0.0, 1.0));
            velocity = motion * k * (1.0f - psi) + (o2 - o1) * k * psi;
        }
    }
}

render::vec3 rotate_by_matrix(const double* m, const render::vec3& v) {
    // Row vector (v, 1) times the matrix with its translation row taken out, divided by w.
    const double x = v.x * m[0] + v.y * m[4] + v.z * m[8];
    const double y = v.x * m[1] + v.y * m[5] + v.z * m[9];
    const double z = v.x * m[2] + v.y * m[6] + v.z * m[10];
    double w = v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15];
    // A zero weight is treated as 1 to keep the division finite.
    if (w == 0.0)
        w = 1.0;
    return {static_cast<float>(x / w), static_cast<float>(y / w), static_cast<float>(z / w)};
}

// Returns null for a missing or empty curve and leaves `out` unset, so callers use the entry only
// after testing the result and otherwise fall back to a plain colour.
const GR_ARGB* gradient_entry(const cached_color_curve* curve, float phase, GR_ARGB& out) {
    if (curve == nullptr || curve->samples.empty())
        return nullptr;
    out = curve->at(phase);
    return &out;
}

} // namespace

// Reads the single texel under the particle's phase, without blending neighbours. On every false
// return `colour` is left untouched, so the caller's earlier value survives.
bool read_layer_texel(const generation_context& context, GR_ARGB& colour, const particle_info& particle) {
    if (context.layer_frame.views.empty())
        return false;
    const PF_LayerDef& view = context.layer_frame.views.front();
    if (view.data == nullptr || view.width <= 0 || view.height <= 0)
        return false;
    const float u = particle.phase.x;
    const float v = particle.phase.y;
    // No texture coordinates (phase -1) or NaN: nothing to read.
    if (!(u >= 0.0f) || !(v >= 0.0f))
        return false;
    // Truncation picks the column: with a width of 100, u = 0.257 reads column 25. At u = 1 the
    // product is 100 and the limit brings it back to 99, the last valid column; values above 1 end
    // there too.
    const std::int64_t x =
        std::min<std::int64_t>(static_cast<std::int64_t>(static_cast<float>(view.width) * u), view.width - 1);
    const std::int64_t y = std::min<std::int64_t>(
        static_cast<std::int64_t>(static_cast<float>(view.height) * v), view.height - 1);
    const auto* row =
        static_cast<const std::uint8_t*>(view.data) + y * static_cast<std::int64_t>(view.rowbytes);
    // The pixel format decides the step and the scale: floats are taken as they are, 16-bit values
    // are divided by 32768 and 8-bit values by 255, all in the order A, R, G, B.
    if (view.world_flags & PF_WorldFlag_FLOAT) {
        const float* px = reinterpret_cast<const float*>(row) + x * 4;
        colour = {px[0], px[1], px[2], px[3]};
    } else if (view.world_flags & PF_WorldFlag_DEEP) {
        const std::uint16_t* px = reinterpret_cast<const std::uint16_t*>(row) + x * 4;
        constexpr float k = 3.0517578e-05f;
        colour = {px[0] * k, px[1] * k, px[2] * k, px[3] * k};
    } else {
        const std::uint8_t* px = row + x * 4;
        constexpr float k = 0.003921569f;
        colour = {px[0] * k, px[1] * k, px[2] * k, px[3] * k};
    }
    return true;
}

// Fills origin_t1 and origin_t0 for the exact and the grid mode only. Without an emitter the keys
// keep their former values.
void sample_origin_keys(emitter_generator& generator, double birth_time, double frame_rate) {
    if (generator.emitter == nullptr)
        return;
    SimParamPos3D origin = emitter_origin(generator);
    sample_keys(generator, birth_time, frame_rate, [&](float time, bool exact) {
        return exact ? origin.GetExactValueAtTime(time) : origin.GetInterValueAtTime(time);
    });
}

void birth_position_and_inherit(emitter_generator& generator, double birth_time, double frame_rate,
                                render::vec3& position, const render::vec3& offset, render::vec3& velocity) {
    position_from_keys(generator, birth_time, frame_rate, position, offset, velocity, generator.origin_t1,
                       generator.origin_t0, generator.origin_next);
}

// Uses the same blending as the emitter version, with the light given by the particle's
// source_index standing in for the origin. In the sampled modes it overwrites the generator's
// origin_t1 and origin_t0, so an orientation that later follows the generator's motion follows
// this light.
void light_birth_position_and_inherit(emitter_generator& generator, render::vec3& position,
                                      const render::vec3& offset, particle_info& particle,
                                      render::vec3& velocity, double birth_time, double frame_rate) {
    const std::int32_t light = particle.source_index;
    if (generator.origin_sample == kOriginExact || generator.origin_sample == kOriginX10) {
        // The light's matrix takes the place of the emitter origin; its keys go into the generator.
        if (SimParamMatrix* matrix = light_matrix(generator.emitter, light)) {
            sample_keys(generator, birth_time, frame_rate, [&](float time, bool exact) {
                const double* m = exact ? matrix->GetExactValueAtTime(time) : matrix->GetValueAtTime(time);
                // A matrix that cannot be read at that time counts as the zero position.
                return m != nullptr ? matrix_position(m) : render::vec3{};
            });
        } else {
            // Without a matrix for this light both keys are zero, so in these modes the particle
            // starts at its bare offset and inherits no motion.
            generator.origin_t1 = generator.origin_t0 = render::vec3{};
        }
        position_from_keys(generator, birth_time, frame_rate, position, offset, velocity, generator.origin_t1,
                           generator.origin_t0, generator.origin_next);
        return;
    }
    // Normal: the per-light positions of the step.
    const auto at = [light](const std::vector<render::vec3>& list) {
        // The three per-light lists are checked separately, since nothing here guarantees that
        // they have equal lengths; a missing entry reads as zero.
        return light >= 0 && static_cast<std::size_t>(light) < list.size()
                   ? list[static_cast<std::size_t>(light)]
                   : render::vec3{};
    };
    position_from_keys(generator, birth_time, frame_rate, position, offset, velocity,
                       at(generator.light_positions_t1), at(generator.light_positions_t0),
                       at(generator.light_positions_next));
}

// Returns the direction already multiplied by the speed. A negative speed therefore reverses it,
// and every case without a usable direction yields a zero velocity.
render::vec3 birth_direction(emitter_generator& generator, double speed, const render::vec3& offset,
                             particle_info& particle, double birth_time, double frame_rate) {
    const float v = static_cast<float>(speed);
    switch (generator.direction) {
    case kDirectionUniform: {
        render::vec3 d;
        // Points outside the unit sphere are thrown away, because normalising points from the
        // whole cube would favour its corners. About 52 percent of tries succeed for draws in -1
        // .. 1, so the number of draws differs from particle to particle.
        do {
            d.x = signed_draw(generator, particle);
            d.y = signed_draw(generator, particle);
            d.z = signed_draw(generator, particle);
        } while (render::dot(d, d) > 1.0f);
        const float len = length(d);
        // The centre of the sphere has no direction and would divide by zero.
        if (len == 0.0f)
            return {};
        return {d.x * v / len, d.y * v / len, d.z * v / len};
    }
    case kDirectionDirectional:
    case kDirectionBiDirectional: {
        // All three values are drawn in both modes although the third matters only for the
        // two-sided one. Switching between the modes thus leaves the particle's later draws
        // unchanged.
        const float f = unit_draw(generator, particle);
        const float g = unit_draw(generator, particle);
        const float h = unit_draw(generator, particle);
        // The square root spreads the directions evenly across the cone instead of crowding them
        // at the axis: a draw of 0.25 lands at half the cone's half angle, so a quarter of the
        // particles fall inside that.
        const float theta = std::sqrt(g) * generator.half_cone;
        const float phi = kTwoPi * f;
        // The cone opens along x, the emitter's forward axis before rotate_emitter turns it.
        render::vec3 local{v * std::cos(theta), v * std::sin(theta) * std::cos(phi),
                           v * std::sin(theta) * std::sin(phi)};
        // Mirroring x alone sends half of the particles into the opposite cone.
        if (generator.direction == kDirectionBiDirectional && h <= 0.5f)
            local.x = -local.x;
        // Blends the emitter's angles to the birth time within the frame, limited to the two known
        // orientations. A birth halfway through the frame uses the mean of both angle sets.
        const float lambda =
            static_cast<float>(std::clamp((birth_time - generator.t0) * frame_rate, 0.0, 1.0));
        const render::vec3 angles = generator.orient_t0 * (1.0f - lambda) + generator.orient_t1 * lambda;
        return rotate_emitter(angles, local);
    }
    case kDirectionOutwards: {
        // These two emitter kinds push particles along the surface normal stored on the particle;
        // the others push them away from the emitter's centre along the birth offset.
        const bool has_normal = generator.kind == kEmitterTextMask || generator.kind == kEmitterObject;
        const render::vec3 reference = has_normal ? particle.normal : offset;
        const float len = length(reference);
        // A reference without length has no outward direction.
        if (!(len > 0.0f))
            return {};
        return {reference.x / len * v, reference.y / len * v, reference.z / len * v};
    }
    default:
        return {};
    }
}

// Gives a direction inside a light's cone, scaled by the speed. It takes three unit draws like the
// cone branch of birth_direction and discards the last, so both use up the same number.
render::vec3 light_cone_direction(emitter_generator& generator, SimEmitterData* emitter,
                                  particle_info& particle, double birth_time, double speed) {
    const float f = unit_draw(generator, particle);
    const float g = unit_draw(generator, particle);
    (void)unit_draw(generator, particle);
    const std::int32_t light = particle.source_index;
    // A light without a cone entry keeps the angle 0, which sends every particle straight along
    // the axis.
    float cone = 0.0f;
    if (emitter != nullptr && light >= 0 && static_cast<std::size_t>(light) < emitter->lightConeAngles.size())
        cone = SimParamNumberAt(emitter->lightConeAngles[static_cast<std::size_t>(light)],
                                static_cast<float>(birth_time));
    // The stored angle is the full opening in degrees, hence the half. With a cone of 60 and g =
    // 0.25 theta is 15 degrees.
    const float theta = std::sqrt(g) * cone * kDegreesToRadians * 0.5f;
    const float phi = kTwoPi * f;
    const float v = static_cast<float>(speed);
    // The light's cone opens along z, whereas the emitter's opens along x.
    const render::vec3 local{v * -std::sin(theta) * std::sin(phi), v * std::sin(theta) * std::cos(phi),
                             v * std::cos(theta)};
    SimParamMatrix* matrix = light_matrix(emitter, light);
    const double* m = matrix != nullptr ? matrix->GetValueAtTime(static_cast<float>(birth_time)) : nullptr;
    // Without a matrix the direction stays in the light's own axes.
    return m != nullptr ? rotate_by_matrix(m, local) : local;
}

void birth_color(generation_context& context, GR_ARGB& colour, particle_info& particle, float phase) {
    // Drawn before the mode is looked at, so changing the colour mode does not shift the
    // particle's later random values, even though only mode 3 uses it.
    const float u = particles::particle_random(particle, context.unit_min, context.unit_max);
    GR_ARGB entry;
    switch (context.colour_mode) {
    case 3:
        colour = gradient_entry(context.colour_gradient, u, entry) ? entry : context.colour;
        return;
    case 2:
    case 4:
        // Both modes look up the gradient at the given phase and fall back to the plain colour
        // when there is no gradient.
        colour = gradient_entry(context.colour_gradient, phase, entry) ? entry : context.colour;
        return;
    case 5: {
        // A negative phase.x means the particle has no place on a path; it then takes the gradient
        // colour like modes 2 and 4.
        const float p = particle.phase.x;
        if (p >= 0.0f) {
            const float x = p + context.spline_offset;
            // Subtracting the floor wraps the shifted position into 0 .. 1 in both directions: 0.9
            // + 0.3 gives 0.2, and 0.1 - 0.3 gives 0.8.
            if (gradient_entry(context.colour_over_path, x - std::floor(x), entry)) {
                colour = entry;
                return;
            }
        }
        colour = gradient_entry(context.colour_gradient, phase, entry) ? entry : context.colour;
        return;
    }
    case 6: {
        // The life colour is stored first, so it is complete if the path colour is not available.
        // It also supplies the alpha, which the blend below leaves alone.
        const GR_ARGB life = gradient_entry(context.colour_gradient, phase, entry) ? entry : context.colour;
        colour = life;
        const float p = particle.phase.x;
        GR_ARGB path;
        if (p >= 0.0f && gradient_entry(context.colour_over_path, p, path)) {
            // The weight is the share of the life colour, and without a mix curve the path colour
            // wins entirely. With w = 0.25, a path red of 0.8 and a life red of 0.4 the result is
            // 0.6 + 0.1 = 0.7.
            const float w = context.colour_mix != nullptr ? context.colour_mix->at(phase) : 0.0f;
            colour.r = path.r * (1.0f - w) + life.r * w;
            colour.g = path.g * (1.0f - w) + life.g * w;
            colour.b = path.b * (1.0f - w) + life.b * w;
        }
        return;
    }
    case 7: {
        // Each particle takes the colour of the source it came from; an index outside the list
        // falls back to the plain colour.
        const std::int32_t i = particle.source_index;
        if (!context.source_colours.empty() && i >= 0 &&
            static_cast<std::size_t>(i) < context.source_colours.size()) {
            colour = context.source_colours[static_cast<std::size_t>(i)];
            return;
        }
        colour = context.colour;
        return;
    }
    default:
        colour = context.colour;
        return;
    }
}

void sample_layer_texel(generation_context& context, GR_ARGB& colour, const particle_info& particle) {
    // The result is ignored on purpose of the fallback: when nothing can be read, the colour
    // chosen earlier stays.
    read_layer_texel(context, colour, particle);
}

void init_particle_rotation(generation_context& context, particle_info& particle,
                            const std::vector<Quorvale_Light>& lights,
                            const std::vector<Quorvale_Layer_generic>& layers) {
    // Only these shapes show a rotation. The others just record their position and make no draws.
    const bool turns = context.shape == kShapeRectangle || context.shape == kShapeTexture ||
                       context.shape == kShapeFace || context.shape == kShapeModel;
    if (!turns) {
        particle.previous_position = particle.position;
        return;
    }
    // The target is read while the earlier position of the advance is still there ("Motion (Particle)").
    render::vec3 orient;
    quaternion look;
    // The target's turn is kept in path_orientation, apart from the particle's own spin. Without a
    // target that field is not written, and the zero angles below add nothing.
    if (orientation_from_target(context, particle, lights, layers, orient, look))
        store_quaternion(look, particle.path_orientation);
    else
        orient = render::vec3{};
    particle.previous_position = particle.position;

    const auto draw = [&] {
        return particles::particle_random(particle, context.signed_min, context.signed_max);
    };
    const float a = draw();
    const float b = draw();
    const float c = draw();
    // The spread is a fraction of a full turn: with rotation_random at 0.5, a draw of 0.5 starts
    // the axis a quarter turn away.
    const float spread = kTwoPi * context.rotation_random;
    const render::vec3 random_start{a * spread, b * spread, c * spread};

    const float d = draw();
    const float e = draw();
    const float f = draw();
    const float sr = context.rotation_speed_random;
    // Stored in the context, so it holds the speed of the particle set up last and is replaced by
    // the next one.
    context.spin_speed =
        render::vec3{(context.rotation_speed.x + d * sr) * 0.1f, (context.rotation_speed.y + e * sr) * 0.1f,
                     (context.rotation_speed.z + f * sr) * 0.1f};

    // Without a curve the particle has simply turned for its whole age, which is not zero when it
    // was born before the current time.
    double tau = particle.age;
    const cached_curve* over_life = context.rotation_over_life;
    if (over_life != nullptr && over_life->varying && over_life->sums.size() >= kCachedCurveEntries) {
        // The running sums make tau the curve's integral over the age.
        const double life = particle.life;
        // A life of zero maps to the start of the curve instead of dividing by zero.
        double phase = life > 0.0 ? particle.age / life : 0.0;
        phase = std::clamp(phase, 0.0, 1.0);
        const double x = 1000.0 * phase;
        const int i = static_cast<int>(x);
        const double frac = x - i;
        const int next = std::min(i + 1, kCachedCurveEntries - 1);
        // Interpolates the running sum between two entries and scales it to the life. With a life
        // of 4 and an age of 1 the position is entry 250; a sum of 200.2 there gives 4 * 0.2 =
        // 0.8, so the particle has turned as if for 0.8 instead of 1.
        tau = life * (over_life->sums[static_cast<std::size_t>(i)] / 1001.0 * (1.0 - frac) +
                      over_life->sums[static_cast<std::size_t>(next)] / 1001.0 * frac);
    }
    const render::vec3 turned = context.spin_speed * static_cast<float>(tau) + random_start;
    // These plain angles include the target's, while the quaternion stored next covers only the
    // start rotation and the spin. Quaternion products depend on their order, so the two factors
    // cannot be swapped.
    particle.rotation = turned + context.start_rotation + orient;
    store_quaternion(quaternion_from_euler(context.start_rotation) * quaternion_from_euler(turned),
                     particle.orientation);
}

// Finds a facing vector d for the chosen orient type and turns it into both angles and a
// quaternion. When it returns false, neither output has been written, and the caller has to supply
// its own neutral values.
bool orientation_from_target(generation_context& context, particle_info& particle,
                             const std::vector<Quorvale_Light>& lights,
                             const std::vector<Quorvale_Layer_generic>& layers, render::vec3& angles,
                             quaternion& look) {
    render::vec3 d;
    switch (context.orient_type) {
    case 2:
        if (context.generator == nullptr)
            return false;
        // The direction in which the origin moved between its two keys, the same for all particles
        // that share them.
        d = context.generator->origin_t1 - context.generator->origin_t0;
        break;
    case 3:
        if (context.orient_target < 0 || static_cast<std::size_t>(context.orient_target) >= lights.size())
            return false;
        // Points from the light to the particle; the layer case below does the same with a layer's
        // position.
        d = particle.position -
            matrix_position(lights[static_cast<std::size_t>(context.orient_target)].matrix);
        break;
    case 4:
        if (context.orient_target < 0 || static_cast<std::size_t>(context.orient_target) >= layers.size())
            return false;
        d = particle.position -
            matrix_position(layers[static_cast<std::size_t>(context.orient_target)].matrix);
        break;
    case 5:
        // The previous position is the position itself once the rotation is set up.
        d = particle.position - particle.birth_position;
        break;
    case 6:
        d = particle.position - particle.previous_position;
        break;
    case 7: {
        const float sq = render::dot(particle.normal, particle.normal);
        // Squared length, so normals shorter than about 0.001 are refused rather than scaled up
        // from rounding noise.
        if (!(sq > 1e-6f))
            return false;
        d = particle.normal * (1.0f / std::sqrt(sq));
        break;
    }
    default:
        return false;
    }
    // Pitch and yaw that bring the z axis onto d, with no roll. For d = (1, 0, 0) the yaw is a
    // quarter turn and the pitch 0; for d = (0, 1, 0) the pitch is minus a quarter turn and the
    // yaw 0.
    angles = render::vec3{-std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)), std::atan2(d.x, d.z), 0.0f};
    // The look rotation points its z axis against the direction it is given, so d is negated to
    // make z follow d.
    look = quaternion_look_rotation(-d, context.up);
    return true;
}

quaternion quaternion_look_rotation(const render::vec3& direction, const render::vec3& up) {
    const float dl = length(direction);
    const float ul = length(up);
    // No direction or no up axis: no rotation.
    if (!(dl > 0.0f) || !(ul > 0.0f))
        return {};
    const render::vec3 p = direction * (1.0f / dl);
    const render::vec3 u = up * (1.0f / ul);
    render::vec3 r = render::cross(p, u);
    const float rr = render::dot(r, r);
    // The squared length of this cross product is the squared sine of the angle between direction
    // and up. Below about 0.02 degrees the side axis is undefined, and no rotation is returned.
    if (rr < 1e-7f)
        return {};
    r = r * (1.0f / std::sqrt(rr));
    // Both inputs are unit vectors at right angles, so this corrected up axis needs no scaling.
    const render::vec3 s = render::cross(r, p);
    // The columns are the side axis, the corrected up axis and the reversed direction, which
    // together form a right-handed rotation.
    const float m[3][3] = {{r.x, s.x, -p.x}, {r.y, s.y, -p.y}, {r.z, s.z, -p.z}};
    return quaternion_from_rotation_matrix(m);
}

// Expects a pure rotation matrix indexed by row, then column. It solves for one large component
// first and gets the others by dividing by it, which is why there are four branches.
quaternion quaternion_from_rotation_matrix(const float (&m)[3][3]) {
    quaternion q;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // A positive trace means w is large enough to divide by. The identity has trace 3, so s is
    // 0.25 and w becomes 1.
    if (trace > 0.0f) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        q.w = 0.25f / s;
        q.x = (m[2][1] - m[1][2]) * s;
        q.y = (m[0][2] - m[2][0]) * s;
        q.z = (m[1][0] - m[0][1]) * s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        // Taken when x is the largest component. A half turn about x has the diagonal 1, -1, -1
        // and a trace of -1; s is then 4, x is 1 and w is 0, where the first branch would have
        // divided by zero.
        const float s = 2.0f * std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]);
        q.w = (m[2][1] - m[1][2]) / s;
        q.x = 0.25f * s;
        q.y = (m[0][1] + m[1][0]) / s;
        q.z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const float s = 2.0f * std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]);
        q.w = (m[0][2] - m[2][0]) / s;
        q.x = (m[0][1] + m[1][0]) / s;
        q.y = 0.25f * s;
        q.z = (m[1][2] + m[2][1]) / s;
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]);
        q.w = (m[1][0] - m[0][1]) / s;
        q.x = (m[0][2] + m[2][0]) / s;
        q.y = (m[1][2] + m[2][1]) / s;
        q.z = 0.25f * s;
    }
    // Removes the small length error left by rounding in the matrix. The negated test also catches
    // NaN, which then ends as the default quaternion.
    const float len = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(len > 0.0f))
        return {};
    return {q.w / len, q.x / len, q.y / len, q.z / len};
}
