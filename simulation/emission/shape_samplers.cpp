/*
 * Chooses where on an emitter's shape a particle is born. sample_emitter_shape dispatches: an
 * auxiliary emitter takes its point from a source particle, and otherwise the emitter kind selects
 * a sampler. Draws come from the particle's own random state, so their number and order affect
 * what later draws return. In randomised emission a draw replaces the running index for grids,
 * splines and lights. Several samplers also write the normal, phase, discard flag or source index,
 * and a shape without a usable point yields a default vector.
 */
#include "simulation/emission/shape_samplers.h"

#include <algorithm>
#include <cmath>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/manipulators/manipulator.h"

namespace {

// The particle is not const because a draw advances its random state.
float signed_draw(const emitter_generator& g, particle_info& p) {
    return particles::particle_random(p, g.signed_min, g.signed_max);
}

float unit_draw(const emitter_generator& g, particle_info& p) {
    return particles::particle_random(p, g.unit_min, g.unit_max);
}

// A count parameter's value as an int: 0 below 1 (and for not a number), at most 1e9.
std::int32_t count_value(float v) {
    // NaN fails the test and counts as 0. The cap of 1e9 keeps the conversion inside int32, and
    // 2.9 becomes 2.
    if (!(v >= 1.0f))
        return 0;
    return static_cast<std::int32_t>(std::min(v, 1e9f));
}

// value mod n in [0, n) for n > 0, also for negative or very large values; not a number gives 0.
std::int32_t wrap_index(double value, std::int32_t n) {
    if (!std::isfinite(value) || n <= 0)
        return 0;
    // fmod keeps the sign of its first argument, so -1 with n = 10 gives -1 and then 9.
    double r = std::fmod(value, static_cast<double>(n));
    if (r < 0.0)
        r += static_cast<double>(n);
    const auto i = static_cast<std::int32_t>(r);
    // A tiny negative remainder plus n can round to n itself, which would be one past the end, so
    // it wraps to 0.
    return i >= n ? 0 : i;
}

// A vector of zero or NaN length comes back unchanged instead of being divided by its length.
render::vec3 normalised(const render::vec3& v) {
    const float length = std::sqrt(render::dot(v, v));
    if (!(length > 0.0f))
        return v;
    return v * (1.0f / length);
}

// The source particle an auxiliary emitter emits from (1-based index), or null.
const particle_info* source_particle(const std::vector<particle_info>& sources, std::int32_t source_index) {
    if (source_index < 1 || static_cast<std::size_t>(source_index) > sources.size())
        return nullptr;
    return &sources[static_cast<std::size_t>(source_index - 1)];
}

// Rejecting points outside the unit ball keeps the cube's corners from being favoured. Roughly
// half the triples pass, so the number of draws varies from particle to particle. The direction is
// then stretched by the size on each axis, and the emitter angles are not applied here.
render::vec3 sample_sphere_surface(emitter_generator& g, particle_info& p) {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float r2 = 0.0f;
    // The zero triple has no direction: it is drawn again like one outside the unit ball.
    do {
        a = signed_draw(g, p);
        b = signed_draw(g, p);
        c = signed_draw(g, p);
        r2 = a * a + b * b + c * c;
    } while (r2 > 1.0f || r2 == 0.0f);
    const float length = std::sqrt(r2);
    return {a / length * g.size.x, b / length * g.size.y, c / length * g.size.z};
}

// Delivers a light through source_index, not a position. The 0 written first remains when the list
// is empty, the index is out of range or the light is not selected.
void sample_light(emitter_generator& g, particle_info& p, std::int32_t index) {
    p.source_index = 0;
    // Drawn before the mode is known, so ordered and randomised emission consume the same amount
    // of randomness.
    const float s = signed_draw(g, p);
    const auto n = static_cast<std::int32_t>(g.light_indices.size());
    if (n == 0)
        return;
    const std::int32_t position =
        g.emitting == kEmittingRandomize ? std::min(n - 1, fraction_index(half_unit(s), n)) : index;
    if (position < 0 || position >= n)
        return;
    const std::int32_t light = g.light_indices[static_cast<std::size_t>(position)];
    if (g.selected_lights.test(light))
        p.source_index = light;
}

// A nonzero type already held by the generator wins; otherwise the parameter is read at time 0.
// The caller must have checked that the emitter exists.
std::int32_t text_mask_emit_type(const emitter_generator& g) {
    if (g.path_emit_type != 0)
        return g.path_emit_type;
    return SimParamPopupAt(g.emitter->layerPathEmittingType, 0.0f);
}

// Follows the same rule as text_mask_emit_type, including the need for an existing emitter.
std::int32_t model_emit_type(const emitter_generator& g) {
    if (g.model_emit_type != 0)
        return g.model_emit_type;
    return SimParamPopupAt(g.emitter->modelEmitType, 0.0f);
}

} // namespace

render::vec3 rotate_emitter(const render::vec3& angles, const render::vec3& v) {
    // The angles change once a step at most: the rows are kept for the last angles seen.
    struct rotation_rows {
        // NaN is unequal to itself, so the first call on a thread computes the rows.
        render::vec3 angles{NAN, NAN, NAN};
        float m[3][3] = {};
    };
    // One cache per thread, so no locking is needed. Emitters with different angles that alternate
    // on a thread recompute the rows at each change.
    thread_local rotation_rows r;
    if (!(r.angles == angles)) {
        const float cx = std::cos(angles.x);
        const float sx = std::sin(angles.x);
        const float cy = std::cos(angles.y);
        const float sy = std::sin(angles.y);
        const float cz = std::cos(angles.z);
        const float sz = std::sin(angles.z);
        // The product Rz Ry Rx: the x turn acts first and the z turn last. A z angle of a quarter
        // turn takes (1, 0, 0) to (0, 1, 0).
        const float rows[3][3] = {{cy * cz, sx * sy * cz - cx * sz, cx * sy * cz + sx * sz},
                                  {cy * sz, sx * sy * sz + cx * cz, cx * sy * sz - sx * cz},
                                  {-sy, sx * cy, cx * cy}};
        std::copy(&rows[0][0], &rows[0][0] + 9, &r.m[0][0]);
        r.angles = angles;
    }
    return {r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z,
            r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z,
            r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z};
}

render::vec3 apply_emitter_transform(const emitter_generator& generator, const render::vec3& p) {
    const auto& m = generator.transform;
    render::vec3 out{m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                     m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                     m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    const float w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
    // A w of 1 needs no division, and a w of 0 leaves the point undivided.
    if (w != 0.0f && w != 1.0f)
        out = {out.x / w, out.y / w, out.z / w};
    return out;
}

render::vec3 sample_emitter_shape(emitter_generator& generator, particle_info& particle, std::int32_t index,
                                  const std::vector<particle_info>& sources, std::int32_t source_index,
                                  std::int32_t repetition, const render::vec3& motion) {
    emitter_generator& g = generator;
    const SimEmitterData* emitter = g.emitter;

    // Handled before the switch because an auxiliary emitter ignores its shape unless it is a
    // ring; it emits from the parent's position.
    if (emitter != nullptr && emitter->auxiliary) {
        const particle_info* parent = source_particle(sources, source_index);
        if (parent == nullptr)
            return {};
        if (g.kind != kEmitterRing)
            return parent->position;
        // The ring faces along the parent's last step, in place of the motion argument. For a
        // parent at rest this is zero and sample_ring_point picks another axis.
        const render::vec3 axis = parent->position - parent->previous_position;
        return sample_ring_point(g, particle, axis, repetition, {}) + parent->position;
    }

    // This also guarantees the emitter pointer that text_mask_emit_type dereferences.
    const bool has_layer = emitter != nullptr && emitter->layerID != 0;
    switch (g.kind) {
    case kEmitterBox:
        return sample_box_point(g, particle);
    case kEmitterSphere:
        return sample_sphere_surface(g, particle);
    case kEmitterLayer:
        return sample_layer_point(g, particle);
    case kEmitterTextMask:
        if (!has_layer)
            return {};
        switch (text_mask_emit_type(g)) {
        case 1:
            return sample_outline_volume(g, particle);
        case 2:
            return sample_outline_edge(g, particle);
        case 3:
            // These two modes pass the index on, so points follow the outline in order; the others
            // use the edge sampler without it.
            if (g.emitting == kEmittingOnce || g.emitting == kEmittingSequence)
                return sample_outline_ordered(g, particle, index);
            return sample_outline_edge(g, particle);
        default:
            return {};
        }
    case kEmitterGrid:
        if (g.grid_type == 1)
            return sample_grid_point(g, particle, index);
        if (g.grid_type == 2)
            return sample_sphere_grid_point(g, particle, index);
        return {};
    case kEmitterLight:
        // The outcome is the particle's source_index; the returned point stays at the default.
        if (emitter != nullptr && !emitter->lightMatrices.empty())
            sample_light(g, particle, index);
        return {};
    case kEmitterRing:
        return sample_ring_point(g, particle, motion, repetition, {});
    case kEmitterObject:
        // model_emit_type below dereferences the emitter, so the null test must come first.
        if (emitter == nullptr || !g.scene.loaded)
            return {};
        switch (model_emit_type(g)) {
        case 1:
        case 2:
            return sample_model_vertex(g, particle, index);
        case 3:
            return sample_model_volume(g, particle);
        case 4:
            return sample_model_face(g, particle, index);
        case 5:
            return sample_model_surface(g, particle);
        default:
            return {};
        }
    case kEmitterSpline:
        return sample_spline_point(g, particle, index);
    case kEmitterLayerPath:
        return sample_layer_path_point(g, particle, index);
    default: // Point and the kinds without a shape
        return {};
    }
}

render::vec3 sample_box_point(emitter_generator& generator, particle_info& particle) {
    // Separate statements fix the order of the draws as x, y, z. Size acts as a half extent: a
    // draw of -1 with size 50 gives -50.
    const float a = signed_draw(generator, particle);
    const float b = signed_draw(generator, particle);
    const float c = signed_draw(generator, particle);
    return rotate_emitter(generator.angles,
                          {a * generator.size.x, b * generator.size.y, c * generator.size.z});
}

render::vec3 sample_layer_point(emitter_generator& generator, particle_info& particle) {
    SimEmitterData* emitter = generator.emitter;
    if (emitter == nullptr || emitter->layerID == 0)
        return {};
    // Taken before the matrix is fetched, so a missing matrix still uses up three draws.
    const float a = signed_draw(generator, particle);
    const float b = signed_draw(generator, particle);
    const float c = signed_draw(generator, particle);
    const float u = half_unit(a);
    const float v = half_unit(b);
    const double* m = SimParamMatrix{emitter->layerMatrix}.GetValueAtTime(static_cast<float>(generator.t1));
    if (m == nullptr)
        return {};

    // The host's row-vector form: [x, y, z, 1] x M.
    const double x = u * emitter->layerSourceWidth;
    const double y = v * emitter->layerSourceHeight;
    // Depth is centred on the layer plane: size z = 100 reaches from -50 to 50, whereas x and y
    // run from the layer's corner.
    const double z = c * generator.size.z * 0.5f;
    double out[4];
    for (int j = 0; j < 4; ++j)
        out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
    // A zero w leaves the sums undivided.
    if (out[3] != 0.0)
        for (int j = 0; j < 3; ++j)
            out[j] /= out[3];
    // Keeps the normalised place on the layer, written once a point is certain.
    particle.phase = {u, v};
    return {static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2])};
}

render::vec3 sample_grid_point(emitter_generator& generator, particle_info& particle, std::int32_t index) {
    const emitter_generator& g = generator;
    std::int32_t k = index;
    if (g.emitting == kEmittingRandomize)
        k = fraction_index(half_unit(signed_draw(generator, particle)), g.count);

    const float gx = g.grid_x;
    const float gy = g.grid_y;
    const float gz = g.grid_z;
    const float cells = gx * gy;
    // A grid without cells (a set-up that left it empty) has no points.
    if (!(gx > 0.0f) || !(gy > 0.0f) || !(gz > 0.0f) || !(cells >= 1.0f) || !(cells < 2147483647.0f))
        return {};
    // Points per z layer, cut to a whole number: 2.5 by 3 gives 7.
    const auto e = static_cast<float>(static_cast<std::int32_t>(cells));
    const auto kf = static_cast<float>(k);
    // Splits k into z layer, row and column. In a 4 x 3 x 2 grid there are 12 points per layer, so
    // k = 17 gives layer 1 with 5 left over, then row 1 and column 1. The 0.5 below centres the
    // point in its cell: with size x = 400, column 1 lies at 1.5 * 100 - 200 = -50.
    const float f = std::floor(kf / e);
    const float row = std::floor((kf - e * f) / gx);
    const float column = std::floor(kf - e * f - gx * row);

    // The small nudge keeps a value just under a whole number from truncating to the one below.
    // Odd rows shift in x and odd layers in y, which staggers the grid.
    const auto odd = [](float v) {
        const float t = v + 1e-4f;
        return std::fabs(t) < 2147483647.0f && (static_cast<std::int32_t>(t) & 1) != 0;
    };
    const float shift_x = odd(row) ? g.grid_shift_x : 0.0f;
    const float shift_y = odd(f) ? g.grid_shift_y : 0.0f;
    const render::vec3 point{(column + 0.5f) * g.size.x / gx - g.size.x / 2.0f + shift_x,
                             (row + 0.5f) * g.size.y / gy - g.size.y / 2.0f + shift_y,
                             (f + 0.5f) * g.size.z / gz - g.size.z / 2.0f};
    return apply_emitter_transform(g, point);
}

render::vec3 sample_sphere_grid_point(emitter_generator& generator, particle_info& particle,
                                      std::int32_t index) {
    const emitter_generator& g = generator;
    std::int32_t k = index;
    if (g.emitting == kEmittingRandomize)
        k = fraction_index(half_unit(signed_draw(generator, particle)), g.count);
    // Checked against the table itself, since the count that bounds a random k is held separately.
    if (k < 0 || static_cast<std::size_t>(k) >= g.sphere_grid.size())
        return {};
    const render::vec3& entry = g.sphere_grid[static_cast<std::size_t>(k)];
    const render::vec3 point =
        apply_emitter_transform(g, {entry.x * g.size.x, entry.y * g.size.y, entry.z * g.size.z});
    // Taken from the transformed point, so it includes the emitter's rotation and points away from
    // the origin of that space.
    particle.normal = normalised(point);
    return point;
}

render::vec3 sample_ring_point(emitter_generator& generator, particle_info& particle,
                               const render::vec3& axis, std::int32_t k, const render::vec3& offset) {
    const emitter_generator& g = generator;
    const std::int32_t n = count_value(
        SimParamNumberAt(g.emitter != nullptr ? g.emitter->ringCount : nullptr, static_cast<float>(g.t1)));
    // A ring of no particles has no points.
    if (n <= 0)
        return {};

    render::vec3 d = axis;
    // An axis shorter than 0.001 has no dependable direction. The emitter origin's first change
    // stands in for it, and failing that, negative z.
    if (render::dot(d, d) < 1e-6f) {
        d = g.origin_first_change;
        if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f)
            d = {0.0f, 0.0f, -1.0f};
    }
    d = normalised(d);

    // These two angles carry the local +z axis onto d, so the ring lies across the direction of
    // travel.
    const float pitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    const float yaw = std::atan2(d.x, d.z);
    // k = 3 of 12 gives 90 degrees, converted to radians. A k beyond n runs round the circle
    // again.
    const float alpha = static_cast<float>(k) * (360.0f / static_cast<float>(n)) * kDegreesToRadians;

    // Rz(alpha), then the emitter rotation, then A = Ry(yaw) Rx(-pitch).
    const render::vec3 base{g.size.x + offset.x, offset.y, offset.z};
    const float ca = std::cos(alpha);
    const float sa = std::sin(alpha);
    // The emitter rotation acts in the ring's own frame, before the ring is turned towards d.
    const render::vec3 turned =
        rotate_emitter(g.angles, {ca * base.x - sa * base.y, sa * base.x + ca * base.y, base.z});
    const float cp = std::cos(-pitch);
    const float sp = std::sin(-pitch);
    const render::vec3 tilted{turned.x, cp * turned.y - sp * turned.z, sp * turned.y + cp * turned.z};
    const float cy = std::cos(yaw);
    const float sy = std::sin(yaw);
    const render::vec3 point{cy * tilted.x + sy * tilted.z, tilted.y, -sy * tilted.x + cy * tilted.z};

    particle.normal = normalised(point);
    particle.phase = {static_cast<float>(k) / static_cast<float>(n), 0.0f};
    return point;
}

render::vec3 sample_spline_point(emitter_generator& generator, particle_info& particle, std::int32_t index) {
    const emitter_generator& g = generator;
    const auto n = static_cast<std::int32_t>(g.spline_points.size());
    if (n <= 0)
        return {};

    // An ordered index beyond the spline stays on its last point instead of wrapping.
    std::int32_t b = std::clamp(index, 0, n - 1);
    if (g.emitting == kEmittingRandomize)
        b = fraction_index(half_unit(signed_draw(generator, particle)), n);

    const auto nf = static_cast<float>(n);
    // Trimming looks at the place before speed and offset move it. With 100 points, a far trim of
    // 0.25 discards b above 75 and a start trim of 0.25 discards b below 25. The particle is
    // flagged and still gets a position.
    if ((g.trim_far > 0.0f && static_cast<float>(b) > nf * (1.0f - g.trim_far)) ||
        (g.trim_start > 0.0f && static_cast<float>(b) < g.trim_start * nf))
        particle.discard = 1;

    // Drawn even when the speed is 0, so turning the speed on does not shift the later draws.
    const float d = unit_draw(generator, particle);
    if (g.path_speed != 0.0f) {
        // Speed is a percentage of the spline per second, reduced by a random share. Speed 50
        // without randomness moves 50 of 100 points in one second.
        const float per_second = g.path_speed * (1.0f - d * g.path_speed_random) / 100.0f;
        const double moved = static_cast<double>(b) + per_second * particle.age * n;
        // Continues from the other end after the last point. Truncation plus 1 takes b = 10 moved
        // by 50 to 61.
        b = wrap_index(std::trunc(moved) + 1.0, n);
    }
    if (g.path_offset != 0.0f) {
        const float moved = static_cast<float>(b) + g.path_offset * nf;
        b = wrap_index(std::trunc(static_cast<double>(moved)) + 1.0, n);
    }

    particle.phase = {static_cast<float>(b) / nf, 0.0f};

    // Blend weight between the two point sets: 0 keeps spline_points and 1 takes the target set.
    // It is read from the curve at the particle's relative age, with a life of zero or less
    // counting as its end.
    float m = 0.0f;
    if (g.move_with_emitter != nullptr) {
        const float phase = particle.life > 0.0
                                ? static_cast<float>(std::clamp(particle.age / particle.life, 0.0, 1.0))
                                : 1.0f;
        m = g.move_with_emitter->at(phase);
    }

    const auto& P = g.spline_points;
    const auto ub = static_cast<std::size_t>(b);
    render::vec3 tangent;
    // The first point has no predecessor and borrows the step to the second. The other points use
    // the step that leads to them.
    if (b > 0)
        tangent = P[ub] - P[ub - 1];
    else if (n > 1)
        tangent = P[1] - P[0];
    particle.normal = render::cross(tangent, g.up);

    // The target set can be shorter than the source set; a point without a partner is returned
    // unblended.
    if (ub >= g.spline_points_target.size())
        return P[ub];
    return g.spline_points_target[ub] * m + P[ub] * (1.0f - m);
}

render::vec3 sample_layer_path_point(emitter_generator& generator, particle_info& particle,
                                     std::int32_t index) {
    SimEmitterData* emitter = generator.emitter;
    if (emitter == nullptr || emitter->layerID == 0)
        return {};
    const auto t1 = static_cast<float>(generator.t1);
    const float out_time = SimParamNumberAt(emitter->shapeOutTime, t1);
    const float samples = SimParamNumberAt(emitter->shapeSamples, t1);

    float time = 0.0f;
    // The path is sampled by time, not by distance. With an out time of 4 and 8 samples, index 10
    // wraps to 2 and reads time 1; the last sample reads 3.5, short of the out time.
    if (generator.random_point) {
        time = out_time * half_unit(signed_draw(generator, particle));
    } else {
        // No samples, no points: never a modulo by zero.
        const std::int32_t n = count_value(samples);
        if (n <= 0)
            return {};
        time = out_time * static_cast<float>(wrap_index(index, n)) / static_cast<float>(n);
    }

    const double* m = SimParamMatrix{emitter->layerMatrix}.GetValueAtTime(time);
    if (m == nullptr)
        return {};
    // The translation part of the matrix is where the layer's origin lies at that time, so no
    // other elements are needed apart from the divisor m[15].
    double x = m[12];
    double y = m[13];
    double z = m[14];
    if (m[15] != 0.0) {
        x /= m[15];
        y /= m[15];
        z /= m[15];
    }
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}
