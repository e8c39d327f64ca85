// The "Object" emitter: the model (an OBJ file, or the member of a numbered OBJ sequence for the
// run's time), the elements its emit type draws from, placed by the object properties.

#include "simulation/emission/model_emitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "models/prepare/model_sequence.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_generator.h"

using particles::simple_scene;
using render::vec3;

namespace {

// The position of a one-based vertex index, or null when it names none.
const vec3* vertex_at(const simple_scene& scene, std::int32_t one_based) {
    // The upper test keeps a face that names more vertices than the file holds from reading past
    // the list, and the lower one rejects 0 and negatives before the cast could turn them into
    // huge sizes. With three vertices, 1 to 3 are accepted.
    if (one_based < 1 || static_cast<std::size_t>(one_based) > scene.vertices.size())
        return nullptr;
    return &scene.vertices[static_cast<std::size_t>(one_based - 1)];
}

// Calls add(start, end) for every edge of every face whose two corners name vertices. The
// vertex list grows while the edges are walked, so the corners are copied first.
template <typename Add> void for_each_edge(simple_scene& scene, Add&& add) {
    // An edge shared by two faces is visited once for each face, so the points added along it
    // appear twice.
    for (std::size_t f = 0; f < scene.faces.size(); ++f) {
        const std::size_t corners = scene.faces[f].vertices.size();
        for (std::size_t k = 0; k < corners; ++k) {
            const auto& v = scene.faces[f].vertices;
            const vec3* a = vertex_at(scene, v[k]);
            // The modulo closes the loop: in a face of four corners, k = 3 pairs the last corner
            // with corner 0.
            const vec3* b = vertex_at(scene, v[(k + 1) % corners]);
            if (a == nullptr || b == nullptr)
                continue;
            // The pointers from vertex_at point into the vertex list, which add may reallocate by
            // appending, so add receives copies. A false result ends the walk for the whole model,
            // not just for this face.
            if (!add(vec3{*a}, vec3{*b}))
                return;
        }
    }
}

// The room left for edge points.
std::size_t edge_room(const simple_scene& scene, std::size_t first_added) {
    const std::size_t added = scene.vertices.size() - first_added;
    // Only points appended since first_added use up the limit, so the model's own vertices do not
    // count. Comparing before subtracting keeps the unsigned difference from wrapping.
    return added < kMaxModelEdgePoints ? kMaxModelEdgePoints - added : 0;
}

// The box of the vertices; false without vertices.
bool vertex_bounds(const simple_scene& scene, vec3& lo, vec3& hi) {
    if (scene.vertices.empty())
        return false;
    // Starting from the first vertex instead of zero keeps the origin out of the box when the
    // model lies away from it.
    lo = hi = scene.vertices.front();
    for (const vec3& p : scene.vertices) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return true;
}

void store_bounds(simple_scene& scene) {
    // Without vertices only bbox_valid changes; the two corners keep their earlier values.
    scene.bbox_valid = vertex_bounds(scene, scene.bbox_min, scene.bbox_max);
}

// An affine 4 x 4 transform, row-major, bottom row (0, 0, 0, 1).
struct affine {
    float m[3][4] = {};

    vec3 point(const vec3& p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
    vec3 direction(const vec3& d) const {
        // The translation column is left out because a direction has no position. The scaling
        // stays in, so a normal comes out with its length multiplied by the scale.
        return {m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z, m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z,
                m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z};
    }
};

// S x R x T: the translation, then the rotation about X, Y and Z in turn, then the scaling.
affine placement(const vec3& angles, const vec3& scale, const vec3& shift) {
    // The angles are in radians. The matrix below is Rz x Ry x Rx, so a point turns about X first
    // and about Z last.
    const float cx = std::cos(angles.x), sx = std::sin(angles.x);
    const float cy = std::cos(angles.y), sy = std::sin(angles.y);
    const float cz = std::cos(angles.z), sz = std::sin(angles.z);
    const float r[3][3] = {{cy * cz, sx * sy * cz - cx * sz, cx * sy * cz + sx * sz},
                           {cy * sz, sx * sy * sz + cx * cz, cx * sy * sz - sx * cz},
                           {-sy, sx * cy, cx * cy}};
    const float s[3] = {scale.x, scale.y, scale.z};
    affine m;
    for (int i = 0; i < 3; ++i) {
        // Scaling whole rows applies each factor to an output axis, after the rotation. The shift
        // passes through rotation and scaling as well: with no rotation and a scale of 0.5, a
        // shift of 10 moves the point by 5.
        for (int j = 0; j < 3; ++j)
            m.m[i][j] = s[i] * r[i][j];
        m.m[i][3] = s[i] * (r[i][0] * shift.x + r[i][1] * shift.y + r[i][2] * shift.z);
    }
    return m;
}

// Reports an unreadable model once per path on the error stream (a run rebuilds the model for
// every frame and blur sample).
void report_unreadable(const std::string& message, const std::string& path) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    const std::lock_guard<std::mutex> lock(mutex);
    // The set stops growing at 1000 paths, which bounds its memory; after that no further message
    // is printed. The size test must come first, since insert would otherwise still add the path.
    if (reported.size() < 1000 && reported.insert(path).second)
        std::fprintf(stderr, "Quorvale: %s\n", message.c_str());
}

// trunc(value) within the int32 range; 0 for a value that is not a number.
std::int32_t whole(float value) {
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31. Converting anything larger to int32 would be
    // undefined, so the clamp has to come before the cast.
    return static_cast<std::int32_t>(std::clamp(value, -2147483520.0f, 2147483520.0f));
}

} // namespace

void subdivide_edges_by_samples(simple_scene& scene, std::int32_t n) {
    if (n <= 0)
        return;
    const std::size_t first_added = scene.vertices.size();
    const float divisions = static_cast<float>(n) + 2.0f;
    for_each_edge(scene, [&](const vec3& a, const vec3& b) {
        const vec3 edge = b - a;
        for (std::int32_t j = 1; j <= n; ++j) {
            // The room is checked before every point, so the edge that reaches the limit keeps the
            // points it already got and the walk stops there.
            if (edge_room(scene, first_added) == 0)
                return false;
            scene.vertices.push_back(a + edge * (static_cast<float>(j) / divisions));
        }
        return true;
    });
    // The stored count has to follow the list, which may have grown.
    scene.vertex_count = static_cast<std::int32_t>(scene.vertices.size());
}

void subdivide_edges_by_distance(simple_scene& scene, float d) {
    // The test is written as a negation so that a value that is not a number fails it too and
    // takes the minimum.
    if (!(d >= 0.001f))
        d = 0.001f;
    const std::size_t first_added = scene.vertices.size();
    for_each_edge(scene, [&](const vec3& a, const vec3& b) {
        const vec3 edge = b - a;
        const float length = std::sqrt(render::dot(edge, edge));
        const float steps = length / d;
        // An edge shorter than d gets no points, but the walk goes on. Passing this test also
        // means the length is above zero, which the division by length below relies on.
        if (!(steps >= 1.0f))
            return true;
        const std::size_t room = edge_room(scene, first_added);
        // The comparison is made in float because a long edge with a small d could give a quotient
        // too large for int32. An edge of length 10 with d = 3 gives 3.33 steps, so n = 3 and the
        // points lie at 2.5, 5 and 7.5. When the steps do not fit, the remaining room is spread
        // over this edge and the walk ends.
        const bool fits = steps < static_cast<float>(room);
        const auto n = static_cast<std::int32_t>(fits ? steps : static_cast<float>(room));
        const float divisions = static_cast<float>(n) + 1.0f;
        const vec3 along = edge * (1.0f / length);
        for (std::int32_t j = 1; j <= n; ++j)
            scene.vertices.push_back(a + along * (static_cast<float>(j) * length / divisions));
        return fits;
    });
    scene.vertex_count = static_cast<std::int32_t>(scene.vertices.size());
}

void add_face_centres(simple_scene& scene) {
    scene.sample_points.reserve(scene.sample_points.size() + scene.faces.size());
    for (const simple_scene::face& f : scene.faces) {
        vec3 sum;
        float corners = 0.0f;
        for (std::int32_t index : f.vertices) {
            // Corners that name no vertex are skipped and not counted, so the average covers just
            // the valid ones.
            if (const vec3* p = vertex_at(scene, index)) {
                sum = sum + *p;
                corners += 1.0f;
            }
        }
        scene.sample_points.push_back(corners > 0.0f ? sum * (1.0f / corners) : vec3{});
    }
}

void build_surface_table(simple_scene& scene) {
    scene.area_table.clear();
    scene.area_table.reserve(scene.triangles.size());
    float total = 0.0f;
    // Two passes are needed, because a share can only be computed once the total is known. Areas
    // of 1 and 3 become the entries 0.25 and 1.
    for (const simple_scene::triangle& t : scene.triangles) {
        const vec3* p0 = vertex_at(scene, t.vertices[0]);
        const vec3* p1 = vertex_at(scene, t.vertices[1]);
        const vec3* p2 = vertex_at(scene, t.vertices[2]);
        float area = 0.0f;
        if (p0 != nullptr && p1 != nullptr && p2 != nullptr) {
            const vec3 c = render::cross(*p1 - *p0, *p2 - *p0);
            area = 0.5f * std::sqrt(render::dot(c, c));
        }
        // A single infinite or undefined area would spoil the total and so every share. Storing 0
        // keeps one entry per triangle, so table positions still match triangle indices.
        if (!std::isfinite(area))
            area = 0.0f;
        scene.area_table.push_back(area);
        total += area;
    }
    if (!(total > 0.0f) || !std::isfinite(total)) {
        scene.area_table.clear();
        return;
    }
    float running = 0.0f;
    for (float& entry : scene.area_table) {
        running += entry / total;
        entry = running;
    }
}

void rebuild_triangles(simple_scene& scene) {
    scene.triangles.clear();
    // A face may list fewer normals or texture coordinates than corners. The missing ones become
    // 0, which is no valid one-based index.
    const auto corner = [](const std::vector<std::int32_t>& list, std::size_t k) {
        return k < list.size() ? list[k] : 0;
    };
    const auto add = [&](const simple_scene::face& f, std::size_t a, std::size_t b, std::size_t c) {
        simple_scene::triangle t;
        const std::size_t k[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            t.vertices[i] = f.vertices[k[i]];
            // Returning before the push drops the whole triangle, so the list never holds a partly
            // filled one.
            if (vertex_at(scene, t.vertices[i]) == nullptr)
                return;
            t.normals[i] = corner(f.normals, k[i]);
            t.texcoords[i] = corner(f.texcoords, k[i]);
        }
        scene.triangles.push_back(t);
    };
    for (const simple_scene::face& f : scene.faces) {
        if (f.vertices.size() < 3)
            continue;
        add(f, 0, 1, 2);
        // The second triangle shares the diagonal from corner 2 to corner 0 with the first, so
        // together they cover the quadrilateral without overlap.
        if (f.vertices.size() == 4)
            add(f, 2, 3, 0);
    }
}

// The order matters: load the model, add edge points or face centres, measure the box, place
// everything with one matrix, then build triangles and areas from the placed points. File choice,
// emit type and flips are read at time 0, while centring, size, angles and origin are read at the
// target time.
void setup_model_emitter(emitter_generator& generator) {
    SimEmitterData* e = generator.emitter;
    if (e == nullptr)
        return;
    const float target = static_cast<float>(generator.target_time);
    generator.count = 0;
    generator.model_error.clear();

    // The file, or the sequence member for the run's time.
    model_file_settings file;
    file.sequence = SimParamCheckboxAt(e->modelSequence, 0.0f);
    file.path = e->emitterFile.GetFilePath(0.0f);
    file.absolute_path = e->emitterFile.GetAbsoluteFilePath(0.0f);
    file.loop = SimParamCheckboxAt(e->modelSequenceLoop, 0.0f);
    file.frame_offset = static_cast<double>(whole(SimParamNumberAt(e->modelSequenceOffset, 0.0f)));
    const double frame_rate = generator.render != nullptr ? generator.render->frame_rate : 0.0;
    std::string first_member;
    std::string chosen = model_file_for_time(generator.target_time, frame_rate, file, &first_member);
    // When no member is chosen for the time, the path from the emitter is loaded as it stands.
    if (chosen.empty())
        chosen = file.path;
    generator.scene = particles::SimpleSceneFromModel(chosen);
    simple_scene& scene = generator.scene;

    // The subdivision value takes the first grid float.
    const vec3 grid = SimParamGen3D{e->gridX, e->gridY, e->gridZ}.GetValueAtTime(0.0f);
    // The same value serves as a number of points per edge or as a distance between points,
    // depending on the subdivide type read further down.
    generator.grid_x = SimParamNumberAt(e->modelSubdivide, 0.0f);
    generator.grid_y = grid.y;
    generator.grid_z = grid.z;
    generator.model_emit_type = SimParamPopupAt(e->modelEmitType, 0.0f);
    generator.surface_density = SimParamPopupAt(e->modelSurfacePickType, 0.0f);

    if (!scene.loaded) {
        // Nothing to emit from: no points, and a message naming the file once it is set.
        scene.vertices.clear();
        scene.vertex_normals.clear();
        scene.vertex_count = 0;
        if (!chosen.empty()) {
            // The message is stored on every set-up of the generator, while report_unreadable
            // limits what reaches the error stream.
            generator.model_error = "the Object emitter's model \"" + chosen +
                                    "\" cannot be read or has no vertices; the emitter has no points";
            report_unreadable(generator.model_error, chosen);
        }
        return;
    }

    const std::int32_t emit_type = generator.model_emit_type;
    // This has to happen before the placement, so that the added points are transformed with the
    // rest. Edge points lie between existing corners and therefore do not widen the box measured
    // below.
    if (emit_type == 1) {
        if (SimParamPopupAt(e->modelSubdivideType, 0.0f) == 1)
            subdivide_edges_by_samples(scene, whole(generator.grid_x));
        else
            subdivide_edges_by_distance(scene, generator.grid_x);
    } else if (emit_type == 4) {
        add_face_centres(scene);
    }

    // Centring and normalising use the box of the model as read.
    vec3 shift;
    if (SimParamCheckboxAt(e->modelSnapToCentre, target)) {
        store_bounds(scene);
        // Half the sum of the corners is the centre, and its negative moves that centre to the
        // origin. A box from 2 to 6 in X gives a shift of -4.
        shift = (scene.bbox_min + scene.bbox_max) * -0.5f;
    }
    float s = 1.0f;
    if (SimParamCheckboxAt(e->modelNormalizeToSize, target)) {
        // The box is measured here as well because either option may be on without the other.
        store_bounds(scene);
        // The X extent becomes 100; a model flat in X takes its largest extent instead.
        const vec3 extent = scene.bbox_max - scene.bbox_min;
        const float width = extent.x > 0.0f ? extent.x : std::max(extent.y, extent.z);
        if (width > 0.0f && std::isfinite(width))
            s = 100.0f / width;
    }

    // Degrees become radians by multiplying with pi and 1/180; 90 gives about 1.5708.
    const vec3 angles{SimParamNumberAt(e->modelAngleX, target) * 3.1415927f * 0.0055555557f,
                      SimParamNumberAt(e->modelAngleY, target) * 3.1415927f * 0.0055555557f,
                      SimParamNumberAt(e->modelAngleZ, target) * 3.1415927f * 0.0055555557f};
    const vec3 origin = SimParamPos3D{e->modelOriginXY, e->modelOriginZ}.GetValueAtTime(target);
    s = s * SimParamNumberAt(e->modelSize, target) / 100.0f;
    // A negative factor mirrors the model. As scaling follows rotation, it mirrors along the axes
    // of the already rotated model.
    const vec3 scale{SimParamCheckboxAt(e->modelFlipX, 0.0f) ? -s : s,
                     SimParamCheckboxAt(e->modelFlipY, 0.0f) ? -s : s,
                     SimParamCheckboxAt(e->modelFlipZ, 0.0f) ? -s : s};
    const affine m = placement(angles, scale, shift + origin);

    for (vec3& p : scene.vertices)
        p = m.point(p);
    for (vec3& p : scene.sample_points)
        p = m.point(p);
    for (vec3& n : scene.vertex_normals)
        n = m.direction(n);

    const auto clamped = [](std::size_t n) {
        return static_cast<std::int32_t>(std::min<std::size_t>(n, 0x7fffffff));
    };
    generator.count = clamped(emit_type == 4 ? scene.sample_points.size() : scene.vertices.size());

    if (emit_type == 3) {
        // The box has to be measured again after the placement, because the volume sampler draws
        // its candidates inside it.
        store_bounds(scene);
        scene.triangles.clear();
        scene.triangulate();
    } else if (emit_type == 5) {
        // In a sequence the first member's areas pick the triangles, so the choice holds from
        // frame to frame while the model changes.
        std::vector<float> first_table;
        if (!first_member.empty()) {
            // The first member is not placed by the matrix. The table holds shares of the total,
            // and rotation, mirroring and equal scaling on all axes leave those shares unchanged.
            simple_scene first = particles::SimpleSceneFromModel(first_member);
            first.triangulate();
            build_surface_table(first);
            first_table = std::move(first.area_table);
        }
        for (vec3& n : scene.normals)
            n = m.direction(n);
        store_bounds(scene);
        // Rebuilding gives each triangle the normal and texture-coordinate indices that the
        // surface sampler blends. It has to come before build_surface_table, which makes one entry
        // per triangle in this list.
        rebuild_triangles(scene);
        if (generator.surface_density == 2) {
            if (!first_table.empty())
                scene.area_table = std::move(first_table);
            else
                build_surface_table(scene);
        }
    }
}
