// The "Object" samplers: vertices, face centres, volume and surface of the emitter's model.

#include <algorithm>
#include <cmath>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/emission/shape_samplers.h"
#include "simulation/manipulators/manipulator.h"
#include "simulation/maths/inside_scene.h"

namespace {

float signed_draw(const emitter_generator& g, particle_info& p) {
    return particles::particle_random(p, g.signed_min, g.signed_max);
}

// The "Size" of the object properties as a factor.
float model_scale(const emitter_generator& g) {
    return SimParamNumberAt(g.emitter != nullptr ? g.emitter->modelSize : nullptr, static_cast<float>(g.t1)) /
           100.0f;
}

// The element an emission picks among n: one signed draw for "Default" and "Randomize", else the
// point index of the birth event; -1 when that index is outside the list.
std::int32_t pick_element(emitter_generator& g, particle_info& p, std::int32_t index, std::int32_t n) {
    // The draw is made before n is checked, so an empty list uses as many random numbers as a full
    // one.
    if (g.emitting == kEmittingDefault || g.emitting == kEmittingRandomize) {
        const float s = signed_draw(g, p);
        return n > 0 ? fraction_index(half_unit(s), n) : -1;
    }
    return index >= 0 && index < n ? index : -1;
}

// Entry of a 1-based index; an index outside the list takes the first entry (the list is not empty).
const render::vec3& entry(const std::vector<render::vec3>& list, std::int32_t one_based) {
    // Index 0, which rebuild_triangles stores for a missing normal or texture coordinate, also
    // ends up at the first entry.
    if (one_based < 1 || static_cast<std::size_t>(one_based) > list.size())
        return list.front();
    return list[static_cast<std::size_t>(one_based - 1)];
}

render::vec3 normalised(const render::vec3& v) {
    const float length = std::sqrt(render::dot(v, v));
    // A zero vector has no direction and is returned unchanged, which avoids a division by zero;
    // the negated test sends a length that is not a number the same way.
    if (!(length > 0.0f))
        return v;
    return v * (1.0f / length);
}

} // namespace

render::vec3 sample_model_vertex(emitter_generator& generator, particle_info& particle, std::int32_t index) {
    const particles::simple_scene& scene = generator.scene;
    // The count includes points appended along the edges, so those can be picked like the model's
    // own vertices.
    const auto count = static_cast<std::int32_t>(scene.vertices.size());
    const std::int32_t i = pick_element(generator, particle, index, count);
    if (i < 0)
        return {};
    const float s = model_scale(generator);
    const render::vec3 offset =
        rotate_emitter(generator.angles, scene.vertices[static_cast<std::size_t>(i)]) * s;
    if (!scene.vertex_normals.empty()) {
        const auto n = static_cast<std::int32_t>(scene.vertex_normals.size());
        // Edge points are appended to the vertices without a normal, so there can be more vertices
        // than normals. The excess takes the last normal: with 8 normals, vertex 11 uses normal 7.
        particle.normal = rotate_emitter(generator.angles,
                                         scene.vertex_normals[static_cast<std::size_t>(std::min(i, n - 1))]);
    }
    return offset;
}

render::vec3 sample_model_face(emitter_generator& generator, particle_info& particle, std::int32_t index) {
    const particles::simple_scene& scene = generator.scene;
    const auto& centres = scene.sample_points;
    const std::int32_t i =
        pick_element(generator, particle, index, static_cast<std::int32_t>(centres.size()));
    if (i < 0)
        return {};
    // add_face_centres writes one centre per face, so the same index finds both the centre and the
    // face it came from.
    const auto ui = static_cast<std::size_t>(i);
    particle.layer_set_index = i;
    const render::vec3 offset = rotate_emitter(generator.angles, centres[ui]) * model_scale(generator);
    if (ui < scene.faces.size()) {
        const auto& face = scene.faces[ui];
        if (!scene.texcoords.empty() && !face.texcoords.empty()) {
            // The index is one-based; a missing one, stored as 0, is raised to the first entry. An
            // index past the end leaves the phase as it was.
            const auto t = static_cast<std::size_t>(std::max(face.texcoords.front() - 1, 0));
            if (t < scene.texcoords.size())
                particle.phase = {scene.texcoords[t].x, scene.texcoords[t].y};
        }
        // The face's first corner normal, turned like the vertex normals.
        if (!scene.normals.empty() && !face.normals.empty()) {
            const std::int32_t n = face.normals.front();
            // Unlike the texture coordinate, a normal index outside the list is not replaced; the
            // particle keeps the normal it had.
            if (n >= 1 && static_cast<std::size_t>(n) <= scene.normals.size())
                particle.normal =
                    rotate_emitter(generator.angles, scene.normals[static_cast<std::size_t>(n - 1)]);
        }
    }
    return offset;
}

render::vec3 sample_model_volume(emitter_generator& generator, particle_info& particle) {
    const particles::simple_scene& scene = generator.scene;
    const render::vec3& lo = scene.bbox_min;
    const render::vec3& hi = scene.bbox_max;
    // The emission counts as skipped until a candidate hits the inside. After three misses the
    // flag stays set, and the returned origin is only a placeholder.
    generator.skip = 1;
    // Random points in the box are tested and rejected when outside the model. Three tries bound
    // the cost for thin models that fill little of their box.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const float a = signed_draw(generator, particle);
        const float b = signed_draw(generator, particle);
        const float d = signed_draw(generator, particle);
        // Each fraction is stretched over one side of the box: from 10 to 30, a fraction of 0.25
        // gives 15.
        const render::vec3 p{lo.x + half_unit(a) * (hi.x - lo.x), lo.y + half_unit(b) * (hi.y - lo.y),
                             lo.z + half_unit(d) * (hi.z - lo.z)};
        // The test runs before the emitter's rotation and scaling because the scene itself is
        // stored without them.
        if (is_inside_scene(p, scene)) {
            generator.skip = 0;
            return rotate_emitter(generator.angles, p) * model_scale(generator);
        }
    }
    return {};
}

render::vec3 sample_model_surface(emitter_generator& generator, particle_info& particle) {
    const particles::simple_scene& scene = generator.scene;
    // Both lists must have entries: a triangle is picked from one, and entry() falls back to the
    // front of the other.
    if (scene.triangles.empty() || scene.vertices.empty())
        return {};
    const auto count = static_cast<std::int32_t>(scene.triangles.size());
    const float u = half_unit(signed_draw(generator, particle));
    std::int32_t index = fraction_index(u, count);
    if (generator.surface_density == 2 && !scene.area_table.empty()) {
        // The first cumulative share above u names the triangle, so large ones are hit more often.
        // With shares 0.25 and 1, u = 0.1 picks triangle 0 and u = 0.6 picks triangle 1. A
        // triangle without area repeats the previous share and is passed over.
        const auto above = std::upper_bound(scene.area_table.begin(), scene.area_table.end(), u);
        // The limit is needed when u reaches the last share, and when the table comes from the
        // first member of a sequence and is longer than this triangle list.
        index = std::min(static_cast<std::int32_t>(above - scene.area_table.begin()), count - 1);
    }
    // The triangle index stays as the phase unless the model has both normals and texture
    // coordinates, in which case the blended coordinates replace it below.
    particle.phase.x = static_cast<float>(index);

    float a = half_unit(signed_draw(generator, particle));
    float b = half_unit(signed_draw(generator, particle));
    // Two free fractions cover a parallelogram. Folding its far half back keeps the points evenly
    // spread over the triangle: 0.7 and 0.6 become 0.3 and 0.4.
    if (a + b > 1.0f) {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    const auto& tri = scene.triangles[static_cast<std::size_t>(index)];
    const render::vec3& p0 = entry(scene.vertices, tri.vertices[0]);
    const render::vec3& p1 = entry(scene.vertices, tri.vertices[1]);
    const render::vec3& p2 = entry(scene.vertices, tri.vertices[2]);
    const render::vec3 e1 = p1 - p0;
    const render::vec3 e2 = p2 - p0;
    const render::vec3 point = p0 + e1 * a + e2 * b;
    const render::vec3 offset = rotate_emitter(generator.angles, point) * model_scale(generator);

    if (!scene.normals.empty()) {
        // Barycentric weights of the point by projection; a degenerate triangle gives its first corner.
        const render::vec3 d = point - p0;
        const float e11 = render::dot(e1, e1);
        const float e22 = render::dot(e2, e2);
        const float e12 = render::dot(e1, e2);
        // This is the determinant of the two equations for w1 and w2. It is zero when the edges
        // are parallel or one has no length, and dividing by it would then fail.
        const float den = e11 * e22 - e12 * e12;
        float w1 = 0.0f;
        float w2 = 0.0f;
        if (den != 0.0f) {
            w2 = (e11 * render::dot(d, e2) - render::dot(d, e1) * e12) / den;
            w1 = (e22 * render::dot(d, e1) - render::dot(d, e2) * e12) / den;
        }
        const float w0 = 1.0f - w1 - w2;
        const render::vec3 blended = entry(scene.normals, tri.normals[0]) * w0 +
                                     entry(scene.normals, tri.normals[1]) * w1 +
                                     entry(scene.normals, tri.normals[2]) * w2;
        // Blending unit vectors shortens them and the placement scales them, so the length is
        // restored here.
        particle.normal = normalised(rotate_emitter(generator.angles, blended));
        if (!scene.texcoords.empty()) {
            const render::vec3 uv = entry(scene.texcoords, tri.texcoords[0]) * w0 +
                                    entry(scene.texcoords, tri.texcoords[1]) * w1 +
                                    entry(scene.texcoords, tri.texcoords[2]) * w2;
            particle.phase = {uv.x, uv.y};
        }
    }
    return offset;
}
