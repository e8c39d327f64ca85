// The "Text / Mask" samplers: points inside or along the measured outlines of a mask or text layer.

#include <algorithm>
#include <cmath>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "models/prepare/host_path_object.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"
#include "simulation/manipulators/manipulator.h"

namespace {

using particles::Quorvale_host_path_object;

float signed_draw(const emitter_generator& g, particle_info& p) {
    return particles::particle_random(p, g.signed_min, g.signed_max);
}

float unit_draw(const emitter_generator& g, particle_info& p) {
    return particles::particle_random(p, g.unit_min, g.unit_max);
}

// "Text / Mask Emit Type:" as the set-up stored it, else the emitter's value at time 0.
std::int32_t emit_type(const emitter_generator& g) {
    // A stored value of 0 counts as not set. Without an emitter there is nothing to fall back on,
    // and 0 is returned.
    if (g.path_emit_type != 0 || g.emitter == nullptr)
        return g.path_emit_type;
    return SimParamPopupAt(g.emitter->layerPathEmittingType, 0.0f);
}

float fraction(float v) {
    // Using floor instead of truncation wraps negative values upwards as well: -0.25 becomes 0.75.
    // That lets particles move backwards along an outline.
    return v - std::floor(v);
}

// Outlines with their measured segments: the shortest of the line, length and total lists.
std::size_t measured_outlines(const Quorvale_host_path_object& paths) {
    // The callers index all three lists with the same outline number, so only outlines present in
    // each of them may be used.
    return std::min({paths.lines.size(), paths.lengths.size(), paths.running_totals.size()});
}

std::int32_t sample_count(const Quorvale_host_path_object& paths, std::size_t outline) {
    return outline < paths.sample_counts.size() ? paths.sample_counts[outline] : 0;
}

// The point at `pos` (wrapped into [0, 1)) along one outline: writes the point, the unnormalised
// normal of its segment and the phase.
void point_on_outline(const Quorvale_host_path_object& paths, std::size_t outline, float pos,
                      render::vec2& point, render::vec3& normal, float& phase) {
    phase = fraction(pos);
    const auto& lines = paths.lines[outline];
    const auto& lengths = paths.lengths[outline];
    const std::size_t segments = std::min(lines.size(), lengths.size());
    if (segments == 0) {
        // An outline of a single point has no segment to walk.
        point = {0.0f, 0.0f};
        normal = {0.0f, 0.0f, 0.0f};
        return;
    }
    // The lengths are cumulative within the outline, so the last one is its full length. With
    // lengths 2, 5 and 10 and a phase of 0.3, the target is 3; the walk stops at segment 1, and t
    // = (3 - 2) / (5 - 2), a third of the way along it.
    const float target = phase * lengths[segments - 1];
    std::size_t s = 0;
    while (s + 1 < segments && lengths[s] < target)
        ++s;
    const float c0 = s == 0 ? 0.0f : lengths[s - 1];
    const float c1 = lengths[s];
    // A segment without length gives t = 0, its start, instead of a division by zero.
    const float t = c1 > c0 ? (target - c0) / (c1 - c0) : 0.0f;
    const auto& line = lines[s];
    const float dx = line.x1 - line.x0;
    const float dy = line.y1 - line.y0;
    point = {line.x0 + t * dx, line.y0 + t * dy};
    // The segment direction turned by a quarter: (3, 4) becomes (-4, 3).
    normal = {-dy, dx, 0.0f};
}

// The advance along the outline: (1 - d x speed randomness) x speed / 100 x age.
float path_advance(const emitter_generator& g, const particle_info& p, float d) {
    // The result is a fraction of the outline, not a distance. With d = 0.5, randomness 0.4 and
    // speed 50, the rate is 0.8 x 0.5 = 0.4, so at age 2 the particle has advanced 0.8 of the way
    // round.
    const float per_second = (1.0f - d * g.path_speed_random) * g.path_speed / 100.0f;
    return static_cast<float>(per_second * p.age);
}

// Places the walked point at height z through the emitter transform, turns its normal, sets the
// path phase and applies the trims.
render::vec3 finish_outline_point(emitter_generator& g, particle_info& p, const render::vec2& point,
                                  const render::vec3& normal, float phase, float z) {
    const render::vec3 offset = apply_emitter_transform(g, {point.x, point.y, z});
    const auto& m = g.transform;
    // Only the 3 x 3 part of the transform is used, since a normal must not be moved by the
    // translation.
    p.normal = {m[0][0] * normal.x + m[0][1] * normal.y + m[0][2] * normal.z,
                m[1][0] * normal.x + m[1][1] * normal.y + m[1][2] * normal.z,
                m[2][0] * normal.x + m[2][1] * normal.y + m[2][2] * normal.z};
    p.phase = {phase, 0.0f};
    const float q = fraction(std::fabs(phase - g.path_offset));
    // A trim of 0 switches that end off. A far trim of 0.2 discards q above 0.8. The particle is
    // only marked; its offset is still computed and returned.
    if ((g.trim_far > 0.0f && q > 1.0f - g.trim_far) || (g.trim_start > 0.0f && q < g.trim_start))
        p.discard = 1;
    return offset;
}

} // namespace

bool check_value2(const particles::Quorvale_host_path_object& paths, float x, float y) {
    // Even-odd rule: each crossing to the right of the point flips the state. All outlines share
    // it, so a point within an inner outline crosses two borders and counts as outside, which
    // makes holes work.
    bool inside = false;
    for (const auto& outline : paths.lines) {
        for (const auto& line : outline) {
            // A horizontal pair has no crossing with the horizontal through the point.
            if (line.y0 == line.y1)
                continue;
            if (y < std::min(line.y0, line.y1) || y > std::max(line.y0, line.y1))
                continue;
            const float crossing = line.x0 + (y - line.y0) * (line.x1 - line.x0) / (line.y1 - line.y0);
            if (!(crossing > x))
                continue;
            // At the height of a corner, both segments meeting there would count the same
            // crossing. The parity is then unreliable, so the whole point is rejected.
            if (std::fabs(y - line.y0) < 1e-6f || std::fabs(y - line.y1) < 1e-6f)
                return false;
            inside = !inside;
        }
    }
    return inside;
}

bool outline_point_random(const particles::Quorvale_host_path_object& paths, float choice, float position,
                          float advance, float path_offset, bool continuous, render::vec2& point,
                          render::vec3& normal, float& phase) {
    const std::size_t outlines = measured_outlines(paths);
    if (outlines == 0) {
        point = {0.0f, 0.0f};
        return false;
    }
    // Outlines are chosen in proportion to their length. With running totals 10 and 40 and a
    // choice of 0.5, the wanted length is 20, which falls in the second outline.
    const float wanted = choice * paths.total_length;
    std::size_t i = 0;
    while (i + 1 < outlines && paths.running_totals[i] < wanted)
        ++i;

    float along = position;
    if (!continuous) {
        // Snapped to the outline's samples; an outline without samples snaps to its start.
        const std::int32_t n = sample_count(paths, i);
        // With n = 4, a position of 0.3 becomes round(1.2) / 4 = 0.25. Only the starting position
        // is snapped; offset and advance are added afterwards, so the movement stays smooth.
        along = n > 0 ? std::round(static_cast<float>(n) * position) / static_cast<float>(n) : 0.0f;
    }
    point_on_outline(paths, i, path_offset + advance + along, point, normal, phase);
    return true;
}

bool outline_point_by_index(const particles::Quorvale_host_path_object& paths, std::int32_t index,
                            float advance, float path_offset, render::vec2& point, render::vec3& normal,
                            float& phase) {
    const std::size_t outlines = measured_outlines(paths);
    if (outlines == 0) {
        point = {0.0f, 0.0f};
        return false;
    }
    // An index beyond all samples keeps these defaults and lands at the start of the last outline.
    std::size_t outline = outlines - 1;
    std::int64_t e = 0;
    std::int64_t before = 0;
    for (std::size_t i = 0; i < outlines; ++i) {
        // The index runs through the samples of all outlines in turn. With counts 4 and 3, index 5
        // is sample 1 of the second outline. The sum is 64-bit so that many large counts cannot
        // overflow it.
        const std::int64_t running = before + sample_count(paths, i);
        if (running > index) {
            outline = i;
            e = index - before;
            break;
        }
        before = running;
    }
    // Outlines without any length still give a point, at the origin and with a fixed normal. The
    // phase is left as the caller set it.
    if (paths.total_length == 0.0f) {
        point = {0.0f, 0.0f};
        normal = {1.0f, 1.0f, 1.0f};
        return true;
    }
    const std::int32_t n = sample_count(paths, outline);
    const float step = n > 0 ? static_cast<float>(e) / static_cast<float>(n) : 0.0f;
    point_on_outline(paths, outline, step + path_offset + advance, point, normal, phase);
    return true;
}

render::vec3 sample_outline_volume(emitter_generator& generator, particle_info& particle) {
    // The draws come before the path check, so the same number is taken whether or not there are
    // outlines.
    const float a = signed_draw(generator, particle);
    const float b = signed_draw(generator, particle);
    const float d = signed_draw(generator, particle);
    const particles::Quorvale_host_path_object* paths = generator.paths.get();
    if (paths == nullptr) {
        generator.skip = 1;
        return {};
    }
    const auto& box = paths->bounds;
    const float x = box[0] + (box[2] - box[0]) * half_unit(a);
    const float y = box[1] + (box[3] - box[1]) * half_unit(b);
    // There is a single try per call: a point of the box outside the outlines skips this emission.
    if (!check_value2(*paths, x, y)) {
        generator.skip = 1;
        return {};
    }
    const float z = half_unit(d) * generator.size.z;
    generator.skip = 0;
    return apply_emitter_transform(generator, {x, y, z});
}

render::vec3 sample_outline_edge(emitter_generator& generator, particle_info& particle) {
    const float a = signed_draw(generator, particle);
    const float b = signed_draw(generator, particle);
    const float e = signed_draw(generator, particle);
    const float d = unit_draw(generator, particle);
    if (!generator.paths)
        return {};
    const float advance = path_advance(generator, particle, d);
    render::vec2 point;
    render::vec3 normal;
    float phase = 0.0f;
    // The first fraction chooses the outline and the second the position along it. Emit type 2
    // keeps that position as drawn; other types snap it to the samples.
    if (!outline_point_random(*generator.paths, half_unit(a), half_unit(b), advance, generator.path_offset,
                              emit_type(generator) == 2, point, normal, phase))
        return {};
    return finish_outline_point(generator, particle, point, normal, phase, half_unit(e) * generator.size.z);
}

render::vec3 sample_outline_ordered(emitter_generator& generator, particle_info& particle,
                                    std::int32_t index) {
    // Only depth and speed are random here, because the index fixes the position along the
    // outlines.
    const float e = signed_draw(generator, particle);
    const float d = unit_draw(generator, particle);
    if (!generator.paths)
        return {};
    const float advance = path_advance(generator, particle, d);
    render::vec2 point;
    render::vec3 normal;
    float phase = 0.0f;
    if (!outline_point_by_index(*generator.paths, index, advance, generator.path_offset, point, normal,
                                phase))
        return {};
    return finish_outline_point(generator, particle, point, normal, phase, half_unit(e) * generator.size.z);
}
