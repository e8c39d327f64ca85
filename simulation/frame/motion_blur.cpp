/*
 * Turns the host's camera matrices into render matrices and spreads each moving particle into a
 * trail of fainter copies. The trail code pairs every particle with its state at the end of the
 * shutter, counts the survivors, grows the list once and then appends the copies behind the
 * originals. The originals keep their indices throughout, because the pairing goes by index alone.
 */
#include "simulation/frame/motion_blur.h"

#include <cstddef>
#include <limits>
#include <new>

#include "simulation/SimInfo.h"
#include "simulation/maths/camera.h"
#include "simulation/maths/quaternion.h"

void CreateMotionBlurMatrices(const SimInfo& /*info*/, std::vector<render::matrix>& out,
                              const SimRenderData& render_data) {
    const int width = render_data.out_width;
    const int height = render_data.out_height;
    const double zoom = render_data.camera_distance;
    const double plane_height = render_data.plane_height;
    out.reserve(out.size() + render_data.camera_matrices.size());
    for (const A_Matrix4& camera : render_data.camera_matrices) {
        if (render_data.stretched)
            out.push_back(
                build_matrix_par(width, height, camera, zoom, plane_height, render_data.stretch_factor));
        else if (render_data.camera.type == 1)
            out.push_back(build_matrix_ortho(width, height, camera, 0.0, plane_height));
        else
            out.push_back(build_matrix(width, height, camera, zoom, plane_height));
    }
}

namespace {

// The end state's own discard flag is not consulted; there only clipping counts.
bool dropped(const particle_info& start, const particle_info& end) {
    return start.discard != 0 || start.clipped != 0 || end.clipped != 0;
}

render::vec3 mix(const render::vec3& s, const render::vec3& e, float keep, float take) {
    return {s.x * keep + e.x * take, s.y * keep + e.y * take, s.z * keep + e.z * take};
}

// A quad copy's rotation, orientation, world position, size and corners at d between the states.
// The world size before projection (base_size) is the quad's width; its aspect stays the start's.
void interpolate_quad(particle_info& copy, const particle_info& s, const particle_info& e, float d,
                      float keep, const render::matrix& camera) {
    copy.rotation = mix(s.rotation, e.rotation, keep, d);
    // Only the share d of the angle change is turned, on top of the start orientation: a change of
    // 90 at d = 0.5 turns by 45.
    const quaternion turn = quaternion_from_euler((e.rotation - s.rotation) * d);
    const quaternion orientation = turn * load_quaternion(s.path_orientation);
    store_quaternion(orientation, copy.path_orientation);
    copy.world_position = mix(s.world_position, e.world_position, keep, d);
    copy.base_size = s.base_size * keep + e.base_size * d;

    const render::vec3 p = copy.world_position;
    const float hw = copy.base_size * 0.5f;
    // The aspect is height over width: a base size of 10 with aspect 0.5 gives half extents of 5
    // and 2.5.
    const float hh = copy.base_size * s.aspect * 0.5f;
    const render::vec3 offsets[4] = {{-hw, -hh, 0.0f}, {hw, -hh, 0.0f}, {hw, hh, 0.0f}, {-hw, hh, 0.0f}};
    // This orientation is still the start's, as only the path orientation is interpolated. It
    // turns the flat offsets first; the path orientation then turns the result before it is moved
    // to the world position and projected.
    const quaternion spin = load_quaternion(copy.orientation);
    for (int k = 0; k < 4; ++k)
        copy.corners[k] = project_point(camera, p + rotate(orientation, rotate(spin, offsets[k])));
    // Taken again from the projected corners, since their winding can flip between the two states.
    copy.mirror = quad_winding(copy.corners) ? 1 : 0;
}

} // namespace

void add_linear_motion_particles(std::vector<particle_info>& particles,
                                 const std::vector<particle_info>& motion_end_particles, int n,
                                 const render::matrix& camera, const SimRenderData& render_data) {
    if (n < 1 || particles.empty() || particles.size() != motion_end_particles.size())
        return;
    const std::size_t count = particles.size();

    // Grow the list once, before anything changes.
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < count; ++i)
        drawn += dropped(particles[i], motion_end_particles[i]) ? 0 : 1;
    const auto copies = static_cast<std::size_t>(n);
    // Dividing instead of multiplying keeps the test itself from overflowing; copies is at least 1
    // because smaller n returned above.
    if (drawn > (std::numeric_limits<std::size_t>::max() - count) / copies ||
        count + drawn * copies > particles.max_size())
        throw std::bad_alloc();
    // With the full size reserved, no push_back below reallocates, so a failed allocation surfaces
    // while the particles are still unchanged.
    particles.reserve(count + drawn * copies);

    const float inverse_n = static_cast<float>(1.0 / n);
    const float gain = render_data.motion_blur_gain / 100.0f;
    const auto opacity = [&](float alpha) {
        // With alpha 0.8, n = 4 and a gain setting of 10 this is 0.8 * 0.25 + 0.1 = 0.3. A NaN
        // fails the first comparison and gives 0.
        const float a = alpha * inverse_n + gain;
        return a > 0.0f ? (a < 1.0f ? a : 1.0f) : 0.0f;
    };

    for (std::size_t i = 0; i < count; ++i) {
        const particle_info& end = motion_end_particles[i];
        if (dropped(particles[i], end)) {
            // Flagged rather than erased, which would shift later particles away from their end
            // states.
            particles[i].discard = 1;
            continue;
        }
        const particle_info start = particles[i];
        const bool quad = start.shape_kind >= 1 && start.shape_kind <= 3;
        // One record is reused for the whole trail, so whatever the loop does not overwrite keeps
        // its start value.
        particle_info copy = start;
        copy.colour.alpha = opacity(start.colour.alpha);
        for (int j = 1; j <= n; ++j) {
            // Starts at j = 1 because the original already stands at d = 0; n = 4 gives 0.25, 0.5,
            // 0.75 and 1.
            const float d = static_cast<float>(j) / static_cast<float>(n);
            const float keep = 1.0f - d;
            copy.position = mix(start.position, end.position, keep, d);
            copy.size = start.size * keep + end.size * d;
            if (quad)
                interpolate_quad(copy, start, end, d, keep, camera);
            particles.push_back(copy);
        }
        particles[i].colour.alpha = opacity(start.colour.alpha);
    }
}
