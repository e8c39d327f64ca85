/*
 * Gives a particle its four screen corners from stored corners, a model face, a screen-aligned
 * rectangle or a rectangle turned in space. The face and the turned rectangle build world corners,
 * pass them through one pivot transform and then the camera. The flat rectangle projects its
 * centre alone and lays out the corners around it in screen units. Both rectangles share one
 * aspect rule and derive the winding from the finished corners, so that step has to come last.
 */
#include "simulation/emission/quad_corners.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/manipulators/manipulator.h"
#include "simulation/maths/camera.h"

namespace {

// The offset sits in the last column, for column vectors, so in a product the rightmost matrix
// acts first.
render::matrix translation(float x, float y, float z) {
    render::matrix t = render::matrix::identity();
    t.m[0][3] = x;
    t.m[1][3] = y;
    t.m[2][3] = z;
    return t;
}

// The rotation matrix of the unit quaternion (w, x, y, z), for column vectors.
render::matrix rotation(const float (&q)[4]) {
    // The scalar part comes first. Nothing normalises q, so another length would distort the
    // corners. (0.7071, 0, 0, 0.7071) gives r[1][0] = 1 and r[0][1] = -1, a quarter turn from x to
    // y.
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    render::matrix r = render::matrix::identity();
    r.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    r.m[0][1] = 2.0f * (x * y - w * z);
    r.m[0][2] = 2.0f * (x * z + w * y);
    r.m[1][0] = 2.0f * (x * y + w * z);
    r.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    r.m[1][2] = 2.0f * (y * z - w * x);
    r.m[2][0] = 2.0f * (x * z - w * y);
    r.m[2][1] = 2.0f * (y * z + w * x);
    r.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return r;
}

// T(p) O S T(shift) T(-p): the corners turned about the pivot p by the orientation O and the spin S,
// after the anchor shift.
render::matrix pivot_transform(const particle_info& particle, const render::vec3& p,
                               const render::vec3& shift) {
    // Read from the right: make the corner relative to the pivot, shift it, spin it, orient it,
    // move it back. With a zero shift the pivot itself stays where it is.
    return translation(p.x, p.y, p.z) * rotation(particle.path_orientation) * rotation(particle.orientation) *
           translation(shift.x, shift.y, shift.z) * translation(-p.x, -p.y, -p.z);
}

// Each world corner through the transform (divided by its w), then onto the screen.
void place_corners(particle_info& particle, const render::vec3 (&world)[4], const render::matrix& transform,
                   const render::matrix& camera) {
    // The world corners come in a separate array because particle.corners is overwritten here and
    // may have been their source.
    for (int i = 0; i < 4; ++i)
        particle.corners[i] = project_point(camera, render::transform_point(transform, world[i]));
}

// The shift of a quad along one of its axes that puts the anchor (0..1 of the extent) on the pivot.
float anchor_shift(float anchor, double extent) {
    // Anchor 0.5 gives no shift; with extent 100, anchor 0 gives +50 and anchor 1 gives -50.
    return static_cast<float>(-(static_cast<double>(anchor) - 0.5) * extent);
}

// Height / width of a texture cache entry, or 0 when it cannot be formed.
double layer_ratio(const std::vector<TextureCacheData>& caches, std::int32_t index) {
    // The sign is tested before the cast, which would turn a negative index into a huge one. The 0
    // returned here fails the a > 0 test in quad_aspect and so selects the size ratio.
    if (index < 0 || static_cast<std::size_t>(index) >= caches.size())
        return 0.0;
    const TextureCacheData& entry = caches[static_cast<std::size_t>(index)];
    if (entry.width <= 0 || entry.height <= 0)
        return 0.0;
    return static_cast<double>(entry.height) / static_cast<double>(entry.width);
}

// A layer set takes precedence over the context's single texture layer, and the two index
// different cache lists.
double texture_ratio(const generation_context& context) {
    if (context.render == nullptr)
        return 0.0;
    const SimRenderData& render = *context.render;
    if (context.particle != nullptr && !context.particle->textureLayerSet.empty())
        return layer_ratio(render.particle_texture_caches, context.particle->textureLayerSet[0]);
    return layer_ratio(render.layer_texture_caches, context.texture_layer);
}

} // namespace

float quad_aspect(const generation_context& context, const particle_info& particle) {
    if ((particle.shape_kind == 1 || particle.shape_kind == 2) && context.texture_ratio) {
        const double a = texture_ratio(context);
        if (a > 0.0 && std::isfinite(a))
            return static_cast<float>(a);
    }
    // A zero Size makes the quotient infinite or NaN, and both end as 1. Size 50 with Size Y 100
    // gives 2.
    const double a = context.size_y / context.size;
    return std::isfinite(a) ? static_cast<float>(a) : 1.0f;
}

void project_stored_corners(const render::matrix& camera, particle_info& particle) {
    tranfrom_quad(particle, camera);
}

void face_corners(generation_context& context, const render::matrix& camera, particle_info& particle,
                  emitter_generator& generator) {
    const particles::simple_scene& scene = generator.scene;
    if (scene.faces.empty())
        return;
    // Drawn before the branch although the sample-point case ignores it, so both cases advance the
    // particle's random state equally.
    const float s = particles::particle_random(particle, context.signed_min, context.signed_max);
    const auto n = static_cast<std::int64_t>(scene.faces.size());
    std::int64_t index = 0;
    render::vec3 displacement;
    // With sample points the face was chosen earlier and is read from layer_set_index, and the
    // face follows the particle's movement since birth. Otherwise the draw picks the face.
    if (!scene.sample_points.empty()) {
        index = particle.layer_set_index;
        displacement = particle.world_position - particle.birth_position;
    } else {
        // Maps a draw from -1..1 onto 0..n: with 10 faces, 0 gives face 5 and 1 gives 10, cut to
        // 9. Limiting to n before the conversion keeps it in range, and NaN ends at face 0.
        const double scaled = static_cast<double>(n) * (static_cast<double>(s) + 1.0) / 2.0;
        index = scaled > 0.0
                    ? std::min(n - 1, static_cast<std::int64_t>(std::min(scaled, static_cast<double>(n))))
                    : 0;
        particle.layer_set_index = static_cast<std::int32_t>(index);
    }
    // A stored index may lie outside the present face list; the corners then stay as they were.
    if (index < 0 || index >= n)
        return;
    const particles::simple_scene::face& face = scene.faces[static_cast<std::size_t>(index)];
    const std::size_t count = face.vertices.size();
    if (count != 3 && count != 4)
        return;

    const float scale = generator.size.x / 100.0f;
    const render::vec3 origin = generator.origin_t1;
    render::vec3 world[4];
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t v = face.vertices[i];
        // A face naming a vertex outside the list gives no corners.
        if (v < 1 || static_cast<std::size_t>(v) > scene.vertices.size())
            return;
        // Face vertex numbers start at 1, hence v - 1. The scale acts about the model's own
        // origin, before the emitter origin and the displacement are added.
        world[i] = scene.vertices[static_cast<std::size_t>(v - 1)] * scale + origin + displacement;
    }
    if (count == 3)
        world[3] = world[2];
    // Set after the vertex checks, so a rejected face leaves the triangle byte untouched.
    particle.triangle = count == 3 ? 1 : 0;

    place_corners(particle, world, pivot_transform(particle, particle.world_position, {}), camera);
    particle.mirror = 0;
}

void flat_quad_corners(generation_context& context, const render::matrix& camera, particle_info& particle) {
    const float a = quad_aspect(context, particle);
    particle.aspect = a;

    const render::vec3& p = particle.position;
    const render::vec4 h = camera * render::vec4{p.x, p.y, p.z, 1.0f};
    const render::vec3 centre{h.x / h.w, h.y / h.w, h.z};

    const double size_scale = context.render != nullptr ? context.render->size_scale() : 1.0;
    // Screen units per world unit at this depth: w = 2 and size scale 1 give 0.5, so size 100 gets
    // a half width of 25.
    const double k = (1.0 / static_cast<double>(h.w)) * size_scale;
    const double size = particle.size;
    const double hx = 0.5 * size * k;
    const double hy = 0.5 * static_cast<double>(a) * size * k;
    const double dx = anchor_shift(context.anchor_x, size);
    const double dy = anchor_shift(context.anchor_y, static_cast<double>(a) * size);

    // The shift is added before the turn, so the rectangle rotates about the projected position
    // and an off-centre anchor swings around it. The angle is in radians. The four corners share
    // the centre's depth.
    const double r = particle.rotation.z;
    const double c = std::cos(r);
    const double sn = std::sin(r);
    const double offsets[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (int i = 0; i < 4; ++i) {
        const double x = offsets[i][0] + dx;
        const double y = offsets[i][1] + dy;
        particle.corners[i] = {static_cast<float>(centre.x + (c * x - sn * y)),
                               static_cast<float>(centre.y + (sn * x + c * y)), centre.z};
    }
    particle.mirror = quad_winding(particle.corners) ? 1 : 0;
}

void oriented_quad_corners(generation_context& context, const render::matrix& camera,
                           particle_info& particle) {
    const float a = quad_aspect(context, particle);
    particle.aspect = a;

    render::vec3 world[4];
    render::vec3 pivot;
    render::vec3 shift;
    // Here particle.corners holds offsets from the position. They must be copied out before
    // place_corners overwrites them with screen coordinates, so a second call would need fresh
    // offsets. The anchors do not apply to this case.
    if (particle.face) {
        pivot = particle.position;
        for (int i = 0; i < 4; ++i)
            world[i] = particle.position + particle.corners[i];
    } else {
        pivot = particle.world_position;
        const float s = particle.size;
        const float hx = s / 2.0f;
        const float hy = a * s / 2.0f;
        // The rectangle starts flat in the pivot's z plane, in the same corner order as the flat
        // route; pivot_transform does the turning.
        world[0] = {pivot.x - hx, pivot.y - hy, pivot.z};
        world[1] = {pivot.x + hx, pivot.y - hy, pivot.z};
        world[2] = {pivot.x + hx, pivot.y + hy, pivot.z};
        world[3] = {pivot.x - hx, pivot.y + hy, pivot.z};
        // The shift acts before the rotations, so the anchor moves along the rectangle's own axes.
        shift = {anchor_shift(context.anchor_x, s),
                 anchor_shift(context.anchor_y, static_cast<double>(a) * s), 0.0f};
    }
    place_corners(particle, world, pivot_transform(particle, pivot, shift), camera);
    particle.mirror = quad_winding(particle.corners) ? 1 : 0;
}
