// The replica's passes: each appends the copies of one particle to the end of its list. The general,
// path and corners passes share one copy loop; the grid and sphere placements are plain copies.
//
// Draw order is part of the result: the pass draws from the source's own stream before the copy loop
// (count, rotation and position reductions, corners), and the loop draws from private streams seeded
// from the source's state after those draws.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Quorvale_render/types/rotation.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/manipulators/replicate_emitter.h"
#include "simulation/maths/quaternion.h"

namespace particles {

namespace {

constexpr std::uint64_t kModulus = 2147483647u;
constexpr std::uint64_t kMultiplier = 16807u;

// The next Park-Miller state; a state that would never leave itself is taken as 1 first.
std::uint32_t next_state(std::uint32_t state) {
    std::uint64_t s = state;
    if (s % kModulus == 0)
        s = 1;
    return static_cast<std::uint32_t>(s * kMultiplier % kModulus);
}

// A private stream of draws in [0, 1); the first value comes from next(seed).
struct replica_stream {
    std::uint32_t state = 1;

    float draw() { return random_draw(state, 0.0f, 1.0f); }
    // The next state itself (the reseed stream gives copies their own states).
    std::uint32_t next() {
        (void)draw();
        return state;
    }
};

// Truncation towards zero that never overflows: NaN reads as 0, values beyond int are clamped.
std::int32_t to_int(double v) {
    if (!(v == v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

float distance(const render::vec3& a, const render::vec3& b) {
    const render::vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// v scaled to unit length in double precision; the zero vector for a vector without a length.
render::vec3 unit(const render::vec3& v) {
    const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                    static_cast<double>(v.z) * v.z);
    if (!(length > 0.0) || !std::isfinite(length))
        return {};
    return {static_cast<float>(v.x / length), static_cast<float>(v.y / length),
            static_cast<float>(v.z / length)};
}

bool is_quad(const particle_info& particle) {
    return particle.shape_kind >= 1 && particle.shape_kind <= 3;
}

// With "Replicate Last Only" a pass acts only on the last copy of a group, and takes its mark.
bool takes_part(bool last_only, particle_info& source) {
    if (!last_only)
        return true;
    if (!source.last_copy)
        return false;
    source.last_copy = 0;
    return true;
}

} // namespace

// What the general, path and corners passes share: the group's counts, the copy loop and the
// finishing steps.
struct replica_group {
    replica_group(replicate_emitter_manipulator& m_, std::vector<particle_info>& list_, int index_)
        : m(m_), list(list_), index(index_) {}

    replicate_emitter_manipulator& m;
    std::vector<particle_info>& list;
    int index; // the source
    std::int32_t count = 0;
    std::int32_t trim_count = 0;
    particle_info snapshot;

    particle_info& source() { return list[static_cast<std::size_t>(index)]; }

    // `count` and `trim_count` from the source's age; r is the pass's first draw, used only with a
    // random reduction of the number of copies.
    void count_copies(float r, bool particle_noise) {
        const particle_info& s = source();
        const double age_life = s.age / s.life;
        const float phase = static_cast<float>(std::min(age_life, 1.0));
        if (m.link_age)
            count = to_int(age_life * static_cast<double>(m.copies));
        else
            count = to_int(static_cast<double>(m.copies * m.copies_over_life->at(phase)));
        if (m.random_copies > 0.0f) {
            if (particle_noise) {
                const float n = replica_clamp01(s.noise_value);
                count = to_int(static_cast<double>(static_cast<float>(count) * (1.0f - m.random_copies * n)));
            } else {
                count = to_int(static_cast<double>((1.0f - r * m.random_copies) * static_cast<float>(count)));
            }
        }
        trim_count = 0;
        if (m.trim > 0.0f) {
            const std::int32_t trimmed = to_int(static_cast<double>(static_cast<float>(count) * m.trim));
            trim_count =
                to_int(static_cast<double>(static_cast<float>(trimmed) * m.trim_over_life->at(phase)));
        }
    }

    // The copies 1 .. count - 1 and the finishing steps. `chained`: each copy is transformed from the
    // one before it; otherwise every copy from the source's previous position.
    void run(bool chained, bool with_reseed) {
        const std::uint32_t s = source().random_state;
        replica_stream opacity_stream{next_state(next_state(s))};
        const std::uint32_t b = next_state(opacity_stream.state);
        replica_stream scale_stream{b};
        replica_stream chance_stream{b};
        replica_stream reseed_stream{b};
        if (with_reseed) {
            chance_stream.state = next_state(b);
            reseed_stream.state = chance_stream.state;
        }

        const int first = static_cast<int>(list.size());
        // The copies the loop appends: one per transform, at most.
        if (count > 1)
            m.claim(std::min<std::uint64_t>(static_cast<std::uint64_t>(count - 1), m.transforms.size()));
        float sum = 0.0f;
        particle_info working = snapshot;
        const float f_count = static_cast<float>(count);
        const bool unit_opacity = m.offset_opacity >= 0.999999f && m.offset_opacity <= 1.000001f;
        for (std::int32_t i = 1; i < count; ++i) {
            const auto k = static_cast<std::size_t>(i - 1);
            // A group larger than its transforms (a count curve above 1, an age past the life) ends
            // at the last transform.
            if (k >= m.transforms.size())
                break;
            const float phase = replica_clamp01(static_cast<float>(i) / f_count + m.path_offset);
            const float size_factor = m.size_over_path->at(phase);
            const float opacity_factor = m.opacity_over_path->at(phase);
            mix_towards(working.colour, m.color_over_path->at(phase), m.color_mix_over_path->at(phase));
            working.position = render::transform_point(m.transforms[k], working.previous_position);
            working.size = size_factor * snapshot.size;
            const float f = unit_opacity ? 1.0f : std::pow(m.offset_opacity, static_cast<float>(i));
            working.colour.alpha = replica_clamp01(opacity_factor * f * working.colour.alpha);
            if (is_quad(working) && k < m.copy_angles.size()) {
                const render::vec3& a = m.copy_angles[k];
                working.rotation = working.rotation + a;
                store_quaternion(quaternion_from_euler(a) * load_quaternion(working.path_orientation),
                                 working.path_orientation);
                if (m.offset_texture == replicate_emitter_manipulator::kTextureRandom)
                    working.texture_frame = to_int(static_cast<double>(working.texture_frame) +
                                                   static_cast<double>(i) * working.random_value * 111.0);
                else if (m.offset_texture == replicate_emitter_manipulator::kTextureSequence)
                    working.texture_frame += m.offset_frames * i;
            }
            const float c = chance_stream.draw();
            if (m.chance > 0.0f && c > 1.0f - m.chance)
                working.colour.alpha = 0.0f;
            const float v_opacity = opacity_stream.draw();
            if (m.random_opacity > 0.0f)
                working.colour.alpha = (1.0f - v_opacity * m.random_opacity) * working.colour.alpha;
            const float v_scale = scale_stream.draw();
            if (m.random_scale > 0.0f)
                working.size = (1.0f - v_scale * m.random_scale) * working.size;
            if (with_reseed)
                working.random_state = reseed_stream.next();
            if (i < trim_count)
                working.colour.alpha = 0.0f;
            // The step from the one before it in the group (the source for the first copy). The
            // particle before the group in the list may be the last copy of another particle's group
            // (a second replica works on a list of copies); measuring from it would pull this group's
            // spacing and first face across to that group.
            const render::vec3 before =
                list.size() > static_cast<std::size_t>(first) ? list.back().position : source().position;
            sum += distance(working.position, before);
            list.push_back(working);

            const render::vec3 placed = working.position;
            working = snapshot;
            if (chained)
                working.previous_position = placed;
        }

        if (m.apply_original)
            m.apply_path_curves_to_source(source());
        // The group's last particle: its last copy, or the source itself without copies.
        (list.size() > static_cast<std::size_t>(first) ? list.back() : source()).last_copy = 1;
        // Spacing first: the faces then join the spaced copies.
        if (!m.average_distances && sum > 0.0f)
            m.equalize_spacing(list, index, first, sum / f_count);
        if (m.faces_on)
            m.add_faces(list, index, first);
    }
};

void replicate_emitter_manipulator::replicate_general(int index, std::vector<particle_info>& particles) {
    replica_group group(*this, particles, index);
    {
        particle_info& source = group.source();
        if (!takes_part(replicate_last_only, source))
            return;
        bool moved = true;
        switch (anchor) {
        case kAnchorBirth:
            origin = source.birth_position;
            break;
        case kAnchorEmitter:
            if (generator != nullptr)
                origin = generator->origin_t1;
            break;
        case kAnchorPosition:
            origin = source.position;
            break;
        default:
            moved = false;
            break;
        }
        if (moved)
            rebuild_transforms();
    }
    particle_info& source = group.source();
    const float r = particle_random(source, random_min, random_max);
    group.snapshot = source;
    group.count_copies(r, random_type != kRandomDefault);
    const float m = particle_random(source, random_min, random_max);
    const float l = particle_random(source, random_min, random_max);
    if (skip_existing && source.face)
        return;
    if (random_rotation > 0.0f || random_position > 0.0f || offset_using == kOffsetNormal) {
        const render::vec3 saved_offset = offset;
        const render::vec3 saved_angle = angle;
        if (offset_using == kOffsetNormal)
            offset = unit(source.normal) * offset.x;
        if (random_rotation > 0.0f)
            angle = angle * (1.0f - random_rotation * m);
        if (random_position > 0.0f)
            offset = offset * (1.0f - random_position * l);
        rebuild_transforms();
        offset = saved_offset;
        angle = saved_angle;
    }
    group.run(type == kReplicaOffset || type == kReplicaFlow, reseed);
}

void replicate_emitter_manipulator::replicate_along_path(int index, std::vector<particle_info>& particles) {
    if (!has_light_transforms())
        return;
    replica_group group(*this, particles, index);
    {
        particle_info& source = group.source();
        if (!takes_part(replicate_last_only, source))
            return;
        if (anchor == kAnchorBirth) {
            origin = source.birth_position;
            build_path_transforms();
        } else if (anchor == kAnchorEmitter) {
            if (generator != nullptr)
                origin = generator->origin_t1;
            build_path_transforms();
        }
    }
    particle_info& source = group.source();
    const float r = particle_random(source, random_min, random_max);
    group.snapshot = source;
    group.count_copies(r, false);
    const float m = particle_random(source, random_min, random_max);
    const float l = particle_random(source, random_min, random_max);
    if (skip_existing && source.face)
        return;
    if (random_rotation > 0.0f || random_position > 0.0f) {
        const render::vec3 saved_offset = offset;
        const render::vec3 saved_angle = angle;
        if (random_rotation > 0.0f)
            angle = angle * (1.0f - random_rotation * m);
        if (random_position > 0.0f)
            offset = offset * (1.0f - random_position * l);
        build_path_transforms();
        offset = saved_offset;
        angle = saved_angle;
    }
    if (static_cast<std::int64_t>(transforms.size()) + 1 < group.count)
        return;
    group.run(false, false);
}

void replicate_emitter_manipulator::replicate_corners(int index, std::vector<particle_info>& particles) {
    replica_group group(*this, particles, index);
    particle_info& source = group.source();
    if (!takes_part(replicate_last_only, source))
        return;
    const float r1 = particle_random(source, random_min, random_max);
    const float r2 = particle_random(source, random_min, random_max);
    replica_corners corners;
    const float whole = static_cast<float>(to_int(static_cast<double>(max_corners)));
    const std::int32_t n = to_int(static_cast<double>(max_corners - whole * r2 * corners_random));
    if (n >= 1)
        make_corner_list(source, n, corners);
    group.snapshot = source;
    group.count_copies(r1, false);
    const float m = particle_random(source, random_min, random_max);
    const float l = particle_random(source, random_min, random_max);

    const render::vec3 saved_offset = offset;
    const render::vec3 saved_angle = angle;
    if (random_rotation > 0.0f)
        angle = angle * (1.0f - random_rotation * m);
    if (random_position > 0.0f)
        offset = offset * (1.0f - random_position * l);
    origin = source.position;
    build_corner_transforms(corners);
    offset = saved_offset;
    angle = saved_angle;
    group.run(true, false);
}

void replicate_emitter_manipulator::place_on_grid(int index, std::vector<particle_info>& particles) {
    const particle_info source = particles[static_cast<std::size_t>(index)];
    const std::int32_t n = to_int(static_cast<double>(copies));
    if (n > 0)
        claim(std::min<std::uint64_t>(static_cast<std::uint64_t>(n), shape_points.size()));
    for (std::int32_t k = 0; k < n && static_cast<std::size_t>(k) < shape_points.size(); ++k) {
        particle_info copy = source;
        copy.position = source.previous_position + shape_points[static_cast<std::size_t>(k)];
        copy.previous_position = source.position;
        particles.push_back(copy);
    }
}

void replicate_emitter_manipulator::place_on_sphere(int index, std::vector<particle_info>& particles) {
    const particle_info source = particles[static_cast<std::size_t>(index)];
    const std::int32_t n = to_int(static_cast<double>(copies));
    if (n > 1)
        claim(std::min<std::uint64_t>(static_cast<std::uint64_t>(n - 1), shape_points.size()));
    const render::vec3 v = source.previous_position - origin;
    for (std::int32_t k = 1; k < n && static_cast<std::size_t>(k) < shape_points.size(); ++k) {
        const render::vec3 s = shape_points[static_cast<std::size_t>(k)];
        const render::vec3 d = unit(-s);
        const render::vec3 u = render::vec3{0.0f, 0.0f, 1.0f} - s;
        // At a pole the frame has no first axis; the copy then sits on the point, moved along d only.
        const render::vec3 e1 = unit(cross(d, u));
        const render::vec3 e2 = cross(e1, d);
        particle_info copy = source;
        copy.position = render::vec3{sphere_size.x * s.x, sphere_size.y * s.y, sphere_size.z * s.z} +
                        e1 * v.x + e2 * v.y - d * v.z + origin;
        particles.push_back(copy);
    }
}

} // namespace particles
