// The steps that finish a replica group: the over-path curves on the source, equal spacing of the
// copies along their polyline, and quad faces joining consecutive copies into a ribbon.

#include <cmath>

#include "simulation/caches/param_cache.h"
#include "simulation/manipulators/replicate_emitter.h"
#include "simulation/maths/quaternion.h"

namespace particles {

namespace {

// Half the face's width across the particle: (0, size x faces_size, 0) turned by the path
// orientation after the particle's own orientation.
render::vec3 face_edge(const particle_info& p, float faces_size) {
    const render::vec3 e{0.0f, p.size * faces_size, 0.0f};
    return rotate(load_quaternion(p.path_orientation), rotate(load_quaternion(p.orientation), e));
}

} // namespace

void replicate_emitter_manipulator::apply_path_curves_to_source(particle_info& source) const {
    // Phase 0: the first sample, whether or not the curve varies.
    mix_towards(source.colour, color_over_path->at(0.0f), color_mix_over_path->at(0.0f));
    source.size *= size_over_path->at(0.0f);
    source.colour.alpha = replica_clamp01(opacity_over_path->at(0.0f) * source.colour.alpha);
}

void replicate_emitter_manipulator::add_faces(std::vector<particle_info>& particles, int source,
                                              int first) const {
    const auto n = particles.size();
    if (first < 0 || static_cast<std::size_t>(first) >= n || source < 0 ||
        static_cast<std::size_t>(source) >= n)
        return;
    const particle_info& start = particles[static_cast<std::size_t>(source)];
    const render::vec3 e0 = face_edge(start, faces_size);
    render::vec3 a = start.position + e0;
    render::vec3 b = start.position - e0;
    claim(n - static_cast<std::size_t>(first));
    particles.reserve(n + (n - static_cast<std::size_t>(first)));
    for (auto k = static_cast<std::size_t>(first); k < n; ++k) {
        particle_info& copy = particles[k];
        particle_info face = copy;
        if (faces_only)
            copy.colour.alpha = 0.0f;
        const render::vec3 e = face_edge(copy, faces_size);
        const render::vec3 d = copy.position + e;
        const render::vec3 f = copy.position - e;
        const render::vec3 centre = (a + b + d + f) * 0.25f;
        face.corners[0] = d - centre;
        face.corners[1] = a - centre;
        face.corners[2] = b - centre;
        face.corners[3] = f - centre;
        face.position = centre;
        face.shape_kind = 3;
        face.rotation = {};
        store_quaternion(quaternion{}, face.orientation);
        store_quaternion(quaternion{}, face.path_orientation);
        face.face = 1;
        particles.push_back(face); // room reserved above: `copy` stays valid
        a = d;
        b = f;
    }
}

void replicate_emitter_manipulator::equalize_spacing(std::vector<particle_info>& particles, int source,
                                                     int first, float mean_step) const {
    const float step = sphere_size.x >= 0.01f ? mean_step * sphere_size.x / 100.0f : mean_step;
    const auto n = particles.size();
    if (first < 0 || static_cast<std::size_t>(first) >= n || source < 0 ||
        static_cast<std::size_t>(source) >= n)
        return;
    // A step that is not a positive finite length places nothing.
    if (!(step > 0.0f) || !std::isfinite(step))
        return;
    const std::size_t wanted = n - static_cast<std::size_t>(first);
    std::vector<render::vec3> points;
    points.reserve(wanted);
    float a = 0.0f; // travelled since the last point
    render::vec3 p = particles[static_cast<std::size_t>(source)].position;
    for (auto i = static_cast<std::size_t>(first); i < n && points.size() < wanted; ++i) {
        const render::vec3 q = particles[i].position;
        const render::vec3 delta = q - p;
        const float o = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
        if (step > a + o || !(o > 0.0f)) {
            a += o;
        } else {
            const render::vec3 u = delta * (1.0f / o);
            float t = step - a;
            float last = t;
            while (t <= o && points.size() < wanted) {
                points.push_back(p + u * t);
                last = t;
                t += step;
            }
            a = o - last;
        }
        p = q;
    }
    for (std::size_t k = 0; k < points.size(); ++k)
        particles[static_cast<std::size_t>(first) + k].position = points[k];
}

} // namespace particles
