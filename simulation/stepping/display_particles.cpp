/*
 * Builds an emitter's helper marks as ordinary particles in world space, then projects each batch
 * into the caller's list. make_emitter_display is the gate: it checks the emitter and its flag,
 * then picks the object or spline builder by kind. Both builders start from display_particle, fill
 * a local list and pass it to transform_display_particles, so existing entries in the output list
 * stay untouched.
 */
#include "simulation/stepping/display_particles.h"

#include <algorithm>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"
#include "simulation/emission/spline_points.h"
#include "simulation/maths/camera.h"

namespace particles {

namespace {

constexpr std::int32_t kDisplaySplineSamples = 100;

// Through `m`: x and y divided by w, depth kept; w in `w`.
render::vec3 project_with_w(const render::matrix& m, const render::vec3& p, float& w) {
    const render::vec4 h = m * render::vec4{p.x, p.y, p.z, 1.0f};
    w = h.w;
    return {h.x / h.w, h.y / h.w, h.z};
}

// Dereferences the emitter without a check, relying on make_emitter_display having rejected null.
// Model angles, size and origin are read once at the given time and shared by faces and vertices,
// so the two batches line up.
void object_display(emitter_generator& generator, const render::matrix& camera, double size_scale, float time,
                    std::vector<particle_info>& out) {
    SimEmitterData* emitter = generator.emitter;
    const simple_scene& scene = generator.scene;
    const render::vec3 angles{SimParamNumberAt(emitter->modelAngleX, time) * kDegreesToRadians,
                              SimParamNumberAt(emitter->modelAngleY, time) * kDegreesToRadians,
                              SimParamNumberAt(emitter->modelAngleZ, time) * kDegreesToRadians};
    // The size parameter is a percentage: 50 gives a scale of 0.5.
    const float scale = SimParamNumberAt(emitter->modelSize, time) / 100.0f;
    SimParamPos3D origin_param{emitter->modelOriginXY, emitter->modelOriginZ};
    const render::vec3 origin = origin_param.GetValueAtTime(time);
    // Rotates about the model's own origin, then scales, then moves. Adding the origin earlier
    // would rotate and scale the offset as well.
    const auto place = [&](const render::vec3& v) {
        const render::vec3 r = rotate_emitter(angles, v);
        return render::vec3{r.x * scale + origin.x, r.y * scale + origin.y, r.z * scale + origin.z};
    };
    const auto vertex = [&](std::int32_t index, render::vec3& at) {
        // Face indices count from 1, so index 1 reads vertices[0]. Zero, negative or too large an
        // index returns false, and the whole face is then dropped.
        if (index < 1 || static_cast<std::size_t>(index) > scene.vertices.size())
            return false;
        at = place(scene.vertices[static_cast<std::size_t>(index - 1)]);
        return true;
    };

    std::vector<particle_info> quads;
    std::int32_t f = 0;
    for (const simple_scene::face& face : scene.faces) {
        const std::size_t corners = face.vertices.size();
        if (corners == 3 || corners == 4) {
            particle_info q = display_particle();
            q.shape_kind = 3;
            q.colour = {display_face_opacity(f), 0.5f, 0.5f, 1.0f};
            bool valid = true;
            // A triangle repeats its last vertex to fill the quad: with corners = 3, c = 3 reads
            // index 2 again.
            for (std::size_t c = 0; c < 4 && valid; ++c)
                valid = vertex(face.vertices[std::min(c, corners - 1)], q.corners[c]);
            if (valid) {
                q.triangle = corners == 3 ? 1 : 0;
                render::vec3 centre;
                // Each corner weighs a quarter, so a triangle's centre leans towards its repeated
                // third vertex.
                for (const render::vec3& c : q.corners)
                    centre = {centre.x + c.x * 0.25f, centre.y + c.y * 0.25f, centre.z + c.z * 0.25f};
                q.position = centre;
                quads.push_back(q);
            }
        }
        // Counts skipped faces too, which ties a face's opacity to its place in the scene rather
        // than to the number of quads drawn.
        ++f;
    }
    transform_display_particles(kDisplayQuad, quads, out, camera, size_scale);

    std::vector<particle_info> discs;
    for (const render::vec3& v : scene.vertices) {
        particle_info d = display_particle();
        d.size = 2.5f;
        d.position = place(v);
        discs.push_back(d);
    }
    transform_display_particles(kDisplayPositionOnly, discs, out, camera, size_scale);
}

void spline_display(emitter_generator& generator, const render::matrix& camera, double size_scale, float time,
                    std::vector<particle_info>& out) {
    spline_record& spline = generator.spline;
    spline.emitter = generator.emitter;
    resample_spline(spline, time, kDisplaySplineSamples);

    std::vector<particle_info> discs;
    for (const render::vec3& p : spline.resampled) {
        particle_info d = display_particle();
        d.size = 3.0f;
        d.position = p;
        discs.push_back(d);
    }
    // An empty spline has no front sample to place the marker on, so it yields no particles.
    if (!spline.resampled.empty()) {
        render::matrix at = render::matrix::identity();
        at.m[0][3] = spline.resampled.front().x;
        at.m[1][3] = spline.resampled.front().y;
        at.m[2][3] = spline.resampled.front().z;
        // Each axis runs from -100 to 100 units around the first sample, 41 discs per axis and 123
        // in total.
        add_axis_marker_particles(discs, at, 20, 5.0f);
    }
    transform_display_particles(kDisplayPositionOnly, discs, out, camera, size_scale);
}

} // namespace

// Leaves position and size to the caller; the face quads also replace the shape kind and colour.
particle_info display_particle() {
    particle_info p;
    p.random_state = 1;
    p.age_with_offset = 0.5;
    p.life = 1.0;
    p.shape_kind = 0;
    p.colour = {0.7f, 0.5f, 0.5f, 1.0f};
    return p;
}

void add_axis_marker_particles(std::vector<particle_info>& list, const render::matrix& m, std::int32_t n,
                               float spacing) {
    for (int axis = 0; axis < 3; ++axis)
        for (std::int32_t k = -n; k <= n; ++k) {
            float v[3] = {0.0f, 0.0f, 0.0f};
            v[axis] = static_cast<float>(k) * spacing;
            particle_info p = display_particle();
            p.size = 2.5f;
            p.position = render::transform_point(m, {v[0], v[1], v[2]});
            list.push_back(p);
        }
}

void transform_display_particles(display_projection kind, const std::vector<particle_info>& source,
                                 std::vector<particle_info>& destination, const render::matrix& m,
                                 double size_scale) {
    // Works on a copy, leaving the source unchanged. The two lists must be different vectors,
    // since appending to the one being iterated could invalidate the loop.
    for (particle_info p : source) {
        // Must come before the projection, which overwrites position.
        p.world_position = p.position;
        if (kind == kDisplayQuad) {
            tranfrom_quad(p, m);
        } else {
            float w = 1.0f;
            p.position = project_with_w(m, p.position, w);
            // Size shrinks with distance: size 2.5 at w = 5 with a size scale of 2 becomes 1.
            if (kind == kDisplayDisc)
                p.size = static_cast<float>(p.size / w * size_scale);
        }
        destination.push_back(p);
    }
}

// Repeats every six faces: 0.048, 0.1, 0.08, 0.06, 0.08, 0.1. Consecutive faces therefore never
// share an opacity.
float display_face_opacity(std::int32_t f) {
    const bool even = f % 2 == 0;
    if (f % 3 == 0)
        return even ? 0.048f : 0.06f;
    return even ? 0.08f : 0.1f;
}

void make_emitter_display(emitter_generator& generator, const render::matrix& camera, double size_scale,
                          float time, std::vector<particle_info>& out) {
    if (generator.emitter == nullptr || !generator.emitter->showHelpers)
        return;
    // Emitters of other kinds append nothing here.
    if (generator.kind == kEmitterObject)
        object_display(generator, camera, size_scale, time, out);
    else if (generator.kind == kEmitterSpline)
        spline_display(generator, camera, size_scale, time, out);
}

} // namespace particles
