// Per-copy geometry of the replica modes: the transforms of the chained and placed modes, the
// corner lists, and the grid and sphere points.
//
// A transform list holds one matrix per copy index 1 .. n - 1 (n = the integer part of `copies`),
// copy i using element i - 1, beside the Euler angles that the copy adds to its own rotation. The
// chained modes (Offset, Flow, Corners) build step transforms: each copy is the one before it moved
// once more, about a pivot that travels with the chain. The placed modes (Linear, Scatter, Path,
// Spline) build each copy's transform from the source alone.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Quorvale_render/types/rotation.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/birth_motion.h"
#include "simulation/manipulators/physics_noise.h"
#include "simulation/manipulators/replica_limits.h"
#include "simulation/manipulators/replicate_emitter.h"
#include "simulation/maths/quaternion.h"

namespace particles {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kQuarterPi = 0.78539819f;
constexpr double kPi = 3.141592653589793;

// The number of copy indices of a transform list: the integer part of `copies`, 0 for NaN or below 1.
std::int32_t group_size(float copies) {
    return replica_group_limit(copies);
}

// Growth of the angle and of the offset with the copy index.
float angle_growth(float offset_angle, std::int32_t i) {
    return (offset_angle - 1.0f) * static_cast<float>(i) + 1.0f;
}
float offset_growth(float offset_position, std::int32_t i) {
    return (offset_position - 1.0f) * static_cast<float>(i) + 1.0f;
}

// The phase of copy i in a group of n: min(i / n, 1).
float copy_phase(std::int32_t i, std::int32_t n) {
    return std::min(static_cast<float>(i) / static_cast<float>(n), 1.0f);
}

// A curve read at a phase; 1 without a curve.
float curve_at(const std::shared_ptr<const cached_curve>& curve, float phase) {
    return curve ? curve->at(phase) : 1.0f;
}

// The same with linear interpolation between the two samples around 1000 x phase.
float curve_between(const std::shared_ptr<const cached_curve>& curve, float phase) {
    if (!curve)
        return 1.0f;
    const std::vector<float>& samples = curve->samples;
    if (samples.empty())
        return 0.0f;
    if (!curve->varying || samples.size() == 1)
        return samples[0];
    const float x = phase > 0.0f ? std::min(phase, 1.0f) * 1000.0f : 0.0f;
    const float whole = std::floor(x);
    const float fraction = x - whole;
    const std::size_t last = std::min<std::size_t>(samples.size() - 1, kCachedCurveEntries - 1);
    const std::size_t below = std::min(static_cast<std::size_t>(whole), last);
    const std::size_t above = std::min(below + 1, last);
    return fraction * samples[above] + (1.0f - fraction) * samples[below];
}

// The per-axis scale of copy i: (scale - 1) i + scale, times e.
render::vec3 growing_scale(const render::vec3& scale, std::int32_t i, float e) {
    const float k = static_cast<float>(i);
    return {((scale.x - 1.0f) * k + scale.x) * e, ((scale.y - 1.0f) * k + scale.y) * e,
            ((scale.z - 1.0f) * k + scale.z) * e};
}

// One step of a chain: T(pivot) R(turn) T(step) S(scale) R(inner) T(-pivot).
render::matrix chain_step(const render::vec3& pivot, const render::vec3& turn, const render::vec3& step,
                          const render::vec3& scale, const render::vec3& inner) {
    return translation(pivot) * euler_rotation(turn) * translation(step) * scaling(scale) *
           euler_rotation(inner) * translation(-pivot);
}

// The rotation matrix of a unit quaternion.
render::matrix quaternion_rotation(const quaternion& q) {
    const render::vec3 columns[3] = {rotate(q, {1.0f, 0.0f, 0.0f}), rotate(q, {0.0f, 1.0f, 0.0f}),
                                     rotate(q, {0.0f, 0.0f, 1.0f})};
    render::matrix r = render::matrix::identity();
    for (int j = 0; j < 3; ++j) {
        r.m[0][j] = columns[j].x;
        r.m[1][j] = columns[j].y;
        r.m[2][j] = columns[j].z;
    }
    return r;
}

// The scatter stream's state: the seed's integer part as an unsigned 32-bit value, modulo 2^31 - 1
// (a state of 0 is taken as 1 by the draw).
std::uint32_t scatter_seed(float seed) {
    std::int64_t whole = 0;
    if (std::isfinite(seed))
        whole = static_cast<std::int64_t>(std::clamp(seed, -2147483648.0f, 4294967040.0f));
    return static_cast<std::uint32_t>(static_cast<std::uint32_t>(whole) % 2147483647u);
}

} // namespace

std::int32_t replicate_emitter_manipulator::start_transforms() {
    transforms.clear();
    copy_angles.clear();
    const std::int32_t n = group_size(copies);
    if (n >= 2) {
        transforms.reserve(static_cast<std::size_t>(n - 1));
        copy_angles.reserve(static_cast<std::size_t>(n - 1));
    }
    return n;
}

void replicate_emitter_manipulator::build_offset_transforms() {
    const std::int32_t n = start_transforms();
    if (n < 2)
        return;
    render::vec3 pivot = origin;
    for (std::int32_t i = 1; i < n; ++i) {
        const float a = angle_growth(offset_angle, i);
        const float f = offset_growth(offset_position, i);
        const render::matrix m = chain_step(pivot, angle * a, offset * f, scale, inner_angle);
        transforms.push_back(m);
        copy_angles.push_back(angle * a * static_cast<float>(i));
        // The next copy turns about the point this copy's pivot moved to.
        pivot = render::transform_point(m, pivot);
    }
}

void replicate_emitter_manipulator::build_linear_transforms() {
    const std::int32_t n = start_transforms();
    if (n < 2)
        return;
    for (std::int32_t i = 1; i < n; ++i) {
        const float k = static_cast<float>(i);
        const float a = angle_growth(offset_angle, i);
        const float f = offset_growth(offset_position, i);
        const float e = curve_at(emitter_size_over_path, copy_phase(i, n));
        const render::vec3 turn = angle * k * a;
        const render::vec3 step = offset * k * f;
        transforms.push_back(translation(origin) * euler_rotation(turn) * translation(step) *
                             scaling(growing_scale(scale, i, e)) * euler_rotation(inner_angle * k) *
                             translation(-origin));
        copy_angles.push_back(angle * a * k);
    }
}

void replicate_emitter_manipulator::build_scatter_transforms() {
    const std::int32_t n = start_transforms();
    if (n < 2)
        return;
    // A stream of its own, restarted at every build: every particle gets the same pattern.
    std::uint32_t stream = scatter_seed(random_seed);
    const auto draw = [&] { return random_draw(stream, random_min, random_max) - 0.5f; };
    for (std::int32_t i = 1; i < n; ++i) {
        const float k = static_cast<float>(i);
        const float a = angle_growth(offset_angle, i);
        const float f = offset_growth(offset_position, i);
        const float r1 = draw(), r2 = draw(), r3 = draw(), r4 = draw(), r5 = draw(), r6 = draw();
        const render::vec3 step{r1 * offset.x * f, r2 * offset.y * f, r3 * offset.z * f};
        const render::vec3 turn{r4 * angle.x * a, r5 * angle.y * a, r6 * angle.z * a};
        const float e = curve_at(emitter_size_over_path, copy_phase(i, n));
        // The offset is not turned: it moves the pivot itself.
        transforms.push_back(translation(origin + step) * euler_rotation(turn) *
                             scaling(growing_scale(scale, i, e)) * euler_rotation(inner_angle * k) *
                             translation(-origin));
        copy_angles.push_back(turn);
    }
}

void replicate_emitter_manipulator::build_flow_transforms() {
    const std::int32_t n = start_transforms();
    if (n < 2)
        return;
    // The physics flow force's field, in the mode of the node's "Axis:".
    curl_noise_field field;
    field.axis = flow_axis == kFlowXY ? curl_noise_field::kAxisXY : curl_noise_field::kAxisXYZ;
    field.octave_count = curl_noise_field::octaves_from(flow_levels);
    field.weight0 = flow_amplitude;
    field.period0 = flow_frequency;
    field.flow_scale = flow_scale;
    field.flow_time = flow_speed * time + flow_evolution;
    render::vec3 pivot = origin + flow_offset;
    for (std::int32_t i = 1; i < n; ++i) {
        const float a = angle_growth(offset_angle, i);
        // One flow step from the pivot, plus the offset without growth.
        const render::vec3 step = field.flow_at(pivot) * flow_step + offset;
        const render::matrix m = chain_step(pivot, angle * a, step, scale, inner_angle);
        transforms.push_back(m);
        copy_angles.push_back(angle * a * static_cast<float>(i));
        pivot = render::transform_point(m, pivot);
    }
}

void replicate_emitter_manipulator::build_corner_transforms(const replica_corners& corners) {
    const std::int32_t n = start_transforms();
    if (n < 2)
        return;
    const std::size_t corner_count = std::min(corners.indices.size(), corners.turns.size());
    render::vec3 pivot = origin;
    render::vec3 turned;
    std::size_t j = 0;
    for (std::int32_t i = 1; i < n; ++i) {
        // The chain turns after the copy of the current corner's index. The cursor stays on the last
        // corner; an index that repeats an earlier one is never reached, nor any corner after it.
        if (corner_count > 0 &&
            static_cast<std::int64_t>(i) == static_cast<std::int64_t>(corners.indices[j]) + 1) {
            turned = turned + corners.turns[j];
            if (j + 1 < corner_count)
                ++j;
        }
        const float a = angle_growth(offset_angle, i);
        const float f = offset_growth(offset_position, i);
        const render::matrix m = chain_step(pivot, angle * a + turned, offset * f, scale, inner_angle);
        transforms.push_back(m);
        // The corner turns move the chain, not the copies' own rotation.
        copy_angles.push_back(angle * a * static_cast<float>(i));
        pivot = render::transform_point(m, pivot);
    }
}

void replicate_emitter_manipulator::make_corner_list(particle_info& particle, std::int32_t n,
                                                     replica_corners& corners) const {
    corners.indices.clear();
    corners.turns.clear();
    n = std::min(n, kMaxReplicaCorners);
    if (n < 1)
        return;
    corners.indices.reserve(static_cast<std::size_t>(n));
    corners.turns.reserve(static_cast<std::size_t>(n));
    const auto draw = [&] { return particle_random(particle, random_min, random_max); };
    // The direction states of the directional types.
    std::int32_t A = 0;
    std::int32_t B = 0;
    for (std::int32_t c = 0; c < n; ++c) {
        // After which copy the chain turns.
        const float r = draw();
        corners.indices.push_back(replica_index(copies * r));

        // The turn, by type.
        render::vec3 turn;
        switch (corners_type) {
        case 1: { // Default: a quarter turn 0 to 3 times about each axis
            const float u1 = draw(), u2 = draw(), u3 = draw();
            turn =
                render::vec3{std::floor(4.0f * u1), std::floor(4.0f * u2), std::floor(4.0f * u3)} * kHalfPi;
            break;
        }
        case 2: { // Directional: a new heading of -1, 0 or 1 on two axes, turned by the change
            const float u1 = draw(), u2 = draw();
            (void)draw();
            const auto a_next = static_cast<std::int32_t>(std::floor(3.0f * u1)) - 1;
            const auto b_next = static_cast<std::int32_t>(std::floor(3.0f * u2)) - 1;
            turn = {0.0f, static_cast<float>(b_next - B) * kHalfPi, static_cast<float>(a_next - A) * kHalfPi};
            A = a_next;
            B = b_next;
            break;
        }
        case 3: { // Diagonal: an eighth turn one way or the other
            const float u1 = draw(), u2 = draw();
            A = static_cast<std::int32_t>(std::floor(2.0f * u1));
            B = static_cast<std::int32_t>(std::floor(2.0f * u2));
            turn = {0.0f, 0.0f, A == 0 ? kQuarterPi : -kQuarterPi};
            break;
        }
        case 4: { // Diagonal Directional: eighth turns, the heading kept within two steps of the start
            const float u1 = draw(), u2 = draw();
            const std::int32_t h = 2 * static_cast<std::int32_t>(std::floor(2.0f * u1)) - 1;
            B = static_cast<std::int32_t>(std::floor(2.0f * u2));
            std::int32_t step = 0;
            if (h == -1)
                step = A < -1 ? 1 : -1;
            else
                step = A > 1 ? -1 : 1;
            turn = {0.0f, 0.0f, static_cast<float>(step) * kQuarterPi};
            A += step;
            break;
        }
        default:
            break;
        }
        corners.turns.push_back(turn);
    }
    // The directional types start a quarter turn back.
    if (corners_type == 2 || corners_type == 4)
        corners.turns.front().z -= kHalfPi;
    std::sort(corners.indices.begin(), corners.indices.end());
}

void replicate_emitter_manipulator::build_grid_points() {
    shape_points.clear();
    const float gx = grid_counts.x, gy = grid_counts.y, gz = grid_counts.z;
    const float total = gx * gy * gz;
    // Cells per layer; a layer of no whole cell would divide by zero.
    const float per_layer = static_cast<float>(replica_index(gx * gy));
    if (!(total > 0.0f) || !(per_layer > 0.0f))
        return;
    const std::int32_t count = group_size(std::ceil(total));
    shape_points.reserve(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) {
        const float g = static_cast<float>(k);
        const float layer = std::floor(g / per_layer);
        const float rem = g - per_layer * layer;
        const float row = std::floor(rem / gx);
        const float col = std::floor(rem - gx * row);
        shape_points.push_back({(col + 0.5f) * grid_size.x / gx - grid_size.x / 2.0f,
                                (row + 0.5f) * grid_size.y / gy - grid_size.y / 2.0f,
                                (layer + 0.5f) * grid_size.z / gz - grid_size.z / 2.0f});
    }
}

void replicate_emitter_manipulator::make_sphere_points(float lat_step, float lon_step) {
    shape_points.clear();
    // The construction raises both steps to at least 0.01; a step of no size would never end.
    if (!(lat_step > 0.0f) || !(lon_step > 0.0f))
        return;
    const double lat_end = kPi / 2.0 + 0.0001;
    const double lon_end = 2.0 * kPi - static_cast<double>(lon_step) + 0.0001;
    for (float lat = -kHalfPi; static_cast<double>(lat) <= lat_end; lat += lat_step) {
        const double c = std::cos(static_cast<double>(lat));
        const double s = std::sin(static_cast<double>(lat));
        for (float lon = 0.0f; static_cast<double>(lon) <= lon_end; lon += lon_step) {
            const render::vec3 p{static_cast<float>(std::cos(static_cast<double>(lon)) * c),
                                 static_cast<float>(std::sin(static_cast<double>(lon)) * c),
                                 static_cast<float>(s)};
            // Only an exact repeat of the point before is left out (the pole points differ by rounding).
            if (!shape_points.empty() && shape_points.back() == p)
                continue;
            shape_points.push_back(p);
        }
    }
}

void replicate_emitter_manipulator::build_path_transforms() {
    if (!has_light_transforms() || path_points.empty())
        return;
    transforms.clear();
    copy_angles.clear();
    const std::int32_t n = group_size(copies);
    if (n < 2)
        return;
    const std::int32_t last =
        static_cast<std::int32_t>(std::min<std::size_t>(path_points.size(), static_cast<std::size_t>(n)));
    transforms.reserve(static_cast<std::size_t>(std::max(last - 1, 0)));
    copy_angles.reserve(static_cast<std::size_t>(std::max(last - 1, 0)));
    const render::vec3 start = path_points.front();
    for (std::int32_t i = 1; i < last; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const float e = curve_between(emitter_size_over_path, copy_phase(i, n));
        // Where the path has moved from its first point, facing back along it.
        const render::vec3 moved = path_points[k] - start;
        const render::vec3 turn = angle * angle_growth(offset_angle, i) * static_cast<float>(i);
        const render::matrix look =
            quaternion_rotation(quaternion_look_rotation(path_points[k - 1] - path_points[k], up_vector));
        transforms.push_back(translation(origin + moved) * scaling(growing_scale(scale, i, e)) *
                             euler_rotation(inner_angle) * look * euler_rotation(turn) *
                             translation(-origin));
        copy_angles.push_back(turn);
    }
}

} // namespace particles
