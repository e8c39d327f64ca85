/*
 * Builds the finished mesh of a model bundle from its node settings. The settings become placement
 * properties once, the model kind picks where the raw object comes from, and every source then
 * runs through the same steps: place the vertices, deform them, finish the meshes. In the kind
 * switch, leaving by break means the default box, while returning no model means nothing is drawn.
 * Deforming makes the old normals stale, so it ends with a new smoothing pass. The two loaders
 * near the end take only properties and therefore run no deformers.
 */
#include "Quorvale_render/particle_bitmap/model_geometry.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "models/mesh/smooth_mesh.h"
#include "models/obj/obj_reader.h"
#include "models/prepare/host_path_extrude.h"
#include "models/prepare/model_prepare.h"
#include "models/prepare/model_sequence.h"
#include "models/prepare/primitive_object.h"
#include "models/primitives/primitives.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/maths/camera.h"
#include "simulation/models/model_deformers.h"

namespace particles {
namespace {

// The second factor is 1/180, so 90 degrees become about 1.5708 radians.
constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;

// The frame's size in world units: the composition's, else the output's.
float frame_width(const SimInfo& sim) {
    // A composition size of zero or below counts as not given.
    return sim.comp_width > 0.0f ? sim.comp_width : static_cast<float>(sim.render_data.out_width);
}
float frame_height(const SimInfo& sim) {
    return sim.comp_height > 0.0f ? sim.comp_height : static_cast<float>(sim.render_data.out_height);
}

// One line per message for the process: a frame rebuilds its models for every render.
void report_fallback(const std::string& message) {
    // Both statics are shared by all callers in the process, and the lock makes the size test and
    // the insertion one step when renders run at the same time.
    static std::mutex mutex;
    static std::set<std::string> reported;
    const std::lock_guard<std::mutex> lock(mutex);
    // Insertion fails for a message already seen, which keeps repeats quiet. After 1000 different
    // messages the set stops growing and new ones are dropped too.
    if (reported.size() < 1000 && reported.insert(message).second)
        std::fprintf(stderr, "Quorvale: %s; drawn as the default box\n", message.c_str());
}

// The generated 1 x 1 x 1 box of 5 segments a side, closed.
obj_reader::object box_object() {
    model_utils::generated_object gen;
    model_utils::make_box_object(gen, 5, 5, 5, 1.0f, 1.0f, 1.0f);
    model_utils::finish_generated_object(gen);
    // The object is a member of a local, which the language does not move out on its own; without
    // the explicit move it would be copied.
    return std::move(gen.object);
}

// Placement, deformers and the finishing steps of an object.
obj_reader::model place_and_finish(const SimModelBundleData& bundle, const SimInfo& sim,
                                   obj_reader::object& object, const model_utils::model_properties& props,
                                   float time) {
    // The order matters: deformers see vertices already placed by the node's settings, and
    // finishing must come last because it builds the meshes from the deformed object.
    model_utils::transform_model_vertices(object, props);
    deform_model(bundle, sim, object, time);
    return model_utils::finalize_obj(object, props);
}

// The OBJ file for the time, as the model node's file settings pick it.
std::string model_file(SimModelData& m, const SimInfo& sim, float time) {
    // All file settings are read at time 0, so only the frame time and rate move through a
    // sequence, not animation of the settings.
    model_file_settings file;
    file.path = m.modelFile.GetFilePath(0.0f);
    file.absolute_path = m.modelFile.GetAbsoluteFilePath(0.0f);
    if (file.absolute_path.empty()) // the stored value cannot be read: the path it had stays
        file.absolute_path = file.path;
    file.sequence = SimParamCheckboxAt(m.sequence, 0.0f);
    file.loop = SimParamCheckboxAt(m.sequenceLoop, 0.0f);
    const float offset = SimParamNumberAt(m.sequenceOffset, 0.0f);
    // The offset is cut toward zero to whole frames, so 2.7 gives 2 and -1.7 gives -1; an infinite
    // or NaN offset counts as 0.
    file.frame_offset = std::isfinite(offset) ? std::trunc(static_cast<double>(offset)) : 0.0;
    return model_file_for_time(time, sim.render_data.frame_rate, file);
}

} // namespace

// Collects everything placement needs in one record, which the normal path and the fallback box
// share. A bundle without a model node gets default properties with only the normalizing size
// filled in.
model_utils::model_properties model_properties_for(const SimModelBundleData& bundle, const SimInfo& sim,
                                                   float time) {
    model_utils::model_properties props;
    const float width = frame_width(sim);
    // A frame 1920 wide gives 960. The value is filled in on every path, whether or not the fit is
    // switched on below.
    props.normalize_size = width * 0.5f;
    if (bundle.model == nullptr)
        return props;
    SimModelData& m = *bundle.model;

    // The node's own settings.
    props.smooth_normals = SimParamCheckboxAt(m.smoothNormals, 0.0f);
    props.offset = SimParamPos3D{m.originXY, m.originZ}.GetValueAtTime(time);
    const render::vec3 degrees = SimParamGen3D{m.angleX, m.angleY, m.angleZ}.GetValueAtTime(time);
    // The node holds angles in degrees, while the placement code takes radians.
    props.rotation = {degrees.x * kDegreesToRadians, degrees.y * kDegreesToRadians,
                      degrees.z * kDegreesToRadians};
    // Size is a percentage, so 50 halves the model.
    props.scale = SimParamNumberAt(m.size, time) / 100.0f;
    props.snap_center = SimParamCheckboxAt(m.snapToCentre, 0.0f);
    props.flip_x = SimParamCheckboxAt(m.flipX, time);
    props.flip_y = SimParamCheckboxAt(m.flipY, time);
    props.flip_z = SimParamCheckboxAt(m.flipZ, time);
    props.invert_normals = SimParamCheckboxAt(m.normalizeToSize, time);
    // The threshold is also an angle: 45 degrees become about 0.785 radians.
    props.smooth_threshold =
        static_cast<float>(static_cast<double>(SimParamNumberAt(m.smoothingThreshold, 0.0f)) * M_PI / 180.0);
    // The flag is the inverse of the node's switch: a double-sided model clears it.
    props.mesh_flag = !SimParamCheckboxAt(m.doubleSided, 0.0f);
    props.uv_map_type = SimParamPopupAt(m.uvMapType, time);

    // Layer motion, or the fit to half the frame width when the frame has no host layers.
    std::int32_t layer_id = 0;
    if (sim.render_data.host_layers_read != 0)
        layer_id = SimParamLayerAt(m.inheritMotionLayer, 0.0f);
    else
        props.normalize_to_size = true;
    // A physical bundle drops the chosen layer, so no layer matrix is applied to it.
    if (bundle.physical != 0)
        layer_id = 0;
    // Layer 0 means none and skips the search. A layer that is not in the frame's list leaves the
    // properties without a matrix.
    if (layer_id != 0)
        for (const Quorvale_Layer_generic& layer : sim.render_data.layers) {
            if (layer.layer_id != layer_id)
                continue;
            // Layer positions count from the frame's corner, model space from its centre. The
            // shift is the left factor, so it acts after the layer's matrix: in a 1920 by 1080
            // frame a layer point at 960, 540 lands at 0, 0.
            render::matrix shift = render::matrix::identity();
            shift.m[0][3] = -frame_width(sim) * 0.5f;
            shift.m[1][3] = -frame_height(sim) * 0.5f;
            props.matrix = shift * from_a_matrix(layer.matrix);
            props.use_matrix = true;
            // The first layer with the id decides; later duplicates are ignored.
            break;
        }
    return props;
}

// Each kind makes an object in its own way and hands it to place_and_finish; a case that breaks
// out of the switch reaches the default box at the end.
std::optional<obj_reader::model> build_bundle_model(const SimModelBundleData& bundle, const SimInfo& sim,
                                                    float time) {
    if (bundle.model == nullptr)
        return std::nullopt;
    SimModelData& m = *bundle.model;
    // Computed before the kind is known, so the box takes exactly the placement the real model
    // would have had.
    const model_utils::model_properties props = model_properties_for(bundle, sim, time);

    // The kind is read at time 0, so animating it cannot switch the source of the mesh during a
    // render.
    switch (SimParamPopupAt(m.modelType, 0.0f)) {
    case 1: {
        // OBJ file: any runtime error of reading, placing, deforming or finishing gives the box.
        const std::string path = model_file(m, sim, time);
        // Placing and deforming are inside the try as well. If a deformer is what failed, the box
        // runs the same deformers again after the switch, outside any handler, and a second
        // failure reaches the caller.
        try {
            obj_reader::object object = obj_reader::read_obj(path);
            return place_and_finish(bundle, sim, object, props, time);
        } catch (const std::runtime_error& e) {
            report_fallback("the model \"" + path + "\" cannot be drawn (" + e.what() + ")");
        }
        break;
    }
    case 2: {
        // Primitive: a mesh too large for the generators gives the box; other errors pass.
        model_utils::generated_object gen;
        // Only generation is guarded. A length_error is a logic error in the standard hierarchy,
        // so a handler for runtime errors like the one above would not catch it.
        try {
            model_utils::build_primitive_object(gen, m, time);
        } catch (const std::length_error& e) {
            report_fallback(std::string("a primitive model cannot be generated (") + e.what() + ")");
            break;
        }
        return place_and_finish(bundle, sim, gen.object, props, time);
    }
    case 3: {
        // Extrusion of a host layer's paths: no layer or no usable outline gives the box.
        const std::int32_t layer = SimParamLayerAt(m.layer, 0.0f);
        if (layer == 0)
            break;
        auto extrude = std::make_unique<Quorvale_host_path_extrude>(sim.render_data.key_info, layer);
        // A true result means there is no mesh to use; only after false is the object ready to be
        // placed.
        if (extrude->build_mesh(m, time))
            break;
        return place_and_finish(bundle, sim, extrude->object, props, time);
    }
    // An unknown kind yields no model instead of the box, which lets the caller leave the instance
    // out.
    default:
        return std::nullopt;
    }
    return default_bundle_model(bundle, sim, props, time);
}

// Unlike default_model, this runs the bundle's deformers on the box, so a replaced model still
// bends and moves as the node asks.
obj_reader::model default_bundle_model(const SimModelBundleData& bundle, const SimInfo& sim,
                                       const model_utils::model_properties& props, float time) {
    obj_reader::object object = box_object();
    return place_and_finish(bundle, sim, object, props, time);
}

void deform_model(const SimModelBundleData& bundle, const SimInfo& sim, obj_reader::object& object,
                  float time) {
    // Returning early keeps the normals that came with the object; smoothing them again would
    // change models that have no deformers.
    if (bundle.deform_nodes.empty())
        return;
    apply_model_deformers(sim, bundle, object, time);
    // A bundle without a model node smooths with an angle of 0.
    const float degrees =
        bundle.model != nullptr ? SimParamNumberAt(bundle.model->smoothingThreshold, 0.0f) : 0.0f;
    // The deformers have moved the positions, so shading normals must be rebuilt, using the same
    // threshold as the placement properties.
    resmooth_normals(object, static_cast<float>(static_cast<double>(degrees) * M_PI / 180.0));
}

// Works on a temporary mesh: every corner of a usable face becomes a vertex with a starting
// normal, the mesh is smoothed, and the results go back as fresh normal entries. The angle is in
// radians.
void resmooth_normals(obj_reader::object& object, float angle) {
    // Tells whether an index points into an array of the given size. The negative test must come
    // first, since the cast would turn -1 into a huge number.
    const auto names = [](std::int32_t index, std::size_t size) {
        return index >= 0 && static_cast<std::size_t>(index) < size;
    };
    const std::size_t corners = object.triplets.size();

    // One mesh vertex per face corner, in face order, with the corner's normal (or its face's).
    obj_reader::mesh mesh;
    mesh.vertices.reserve(corners);
    // A skipped face adds no vertices, so vertex and triplet numbers can drift apart; this list is
    // the way back.
    std::vector<std::size_t> corner_of; // the triplet each vertex came from
    corner_of.reserve(corners);
    for (std::int32_t f = 0; f < object.face_count(); ++f) {
        // A face's corners run from its own start up to the next entry, so face_starts needs one
        // entry more than there are faces.
        const std::int32_t start = object.face_starts[static_cast<std::size_t>(f)];
        const std::int32_t stop = object.face_starts[static_cast<std::size_t>(f) + 1];
        // A range that runs backwards or leaves the triplet list is skipped before anything is
        // indexed with it.
        if (start < 0 || stop < start || static_cast<std::size_t>(stop) > corners)
            continue;
        // Stays zero when the face has fewer than three corners, a corner without a valid
        // position, or no area.
        render::vec3 face_normal{};
        if (stop - start >= 3) {
            const obj_reader::triplet* t = object.triplets.data() + start;
            if (names(t[0].position, object.positions.size()) &&
                names(t[1].position, object.positions.size()) &&
                names(t[2].position, object.positions.size())) {
                const render::vec3& p0 = object.positions[static_cast<std::size_t>(t[0].position)];
                // The first three corners stand for the whole face, and their order sets the
                // direction: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
                const render::vec3 n =
                    render::cross(object.positions[static_cast<std::size_t>(t[1].position)] - p0,
                                  object.positions[static_cast<std::size_t>(t[2].position)] - p0);
                const float length = std::sqrt(render::dot(n, n));
                // Corners on one line give a zero cross product, and dividing by its length would
                // spread NaN into the smoothing.
                if (length > 0.0f)
                    face_normal = n * (1.0f / length);
            }
        }
        for (std::int32_t k = start; k < stop; ++k) {
            const obj_reader::triplet& t = object.triplets[static_cast<std::size_t>(k)];
            obj_reader::mesh::vertex v;
            if (names(t.position, object.positions.size()))
                v.position = object.positions[static_cast<std::size_t>(t.position)];
            v.normal = names(t.normal, object.normals.size())
                           ? object.normals[static_cast<std::size_t>(t.normal)]
                           : face_normal;
            mesh.vertices.push_back(v);
            corner_of.push_back(static_cast<std::size_t>(k));
        }
    }

    // Average, then one normal entry per corner.
    model_utils::smooth_mesh_a(mesh, angle);
    // The old entries can go because the mesh already holds copies of the normals it needed.
    object.normals.clear();
    object.normals.reserve(mesh.vertices.size());
    // Entry i of the mesh is matched with entry i of corner_of, so this relies on the smoothing
    // keeping the number and order of the vertices.
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        // The index is taken before the push, so it names the entry added on the next line.
        // Corners that shared a normal entry now have one each.
        object.triplets[corner_of[i]].normal = static_cast<std::int32_t>(object.normals.size());
        object.normals.push_back(mesh.vertices[i].normal);
    }
}

// Takes no bundle, so the box is placed and finished but not deformed.
obj_reader::model default_model(const model_utils::model_properties& props) {
    obj_reader::object object = box_object();
    return model_utils::transform_obj(object, props);
}

// Any runtime error while reading or placing leads to the box without a report. The box is made
// inside the handler, so its own errors pass to the caller.
obj_reader::model read_model_safe(const std::string& path, const model_utils::model_properties& props) {
    try {
        obj_reader::object object = obj_reader::read_obj(path);
        return model_utils::transform_obj(object, props);
    } catch (const std::runtime_error&) {
        return default_model(props);
    }
}

} // namespace particles

namespace gypsum::models {
namespace {

std::vector<char> cube_text() {
    static constexpr char text[] = "v -0.5 -0.5 0.5\n"
                                   "v 0.5 -0.5 0.5\n"
                                   "v -0.5 0.5 0.5\n"
                                   "v 0.5 0.5 0.5\n"
                                   "v -0.5 0.5 -0.5\n"
                                   "v 0.5 0.5 -0.5\n"
                                   "v -0.5 -0.5 -0.5\n"
                                   "v 0.5 -0.5 -0.5\n"
                                   "\n"
                                   "vt 0 0\n"
                                   "vt 1 0\n"
                                   "vt 0 1\n"
                                   "vt 1 1\n"
                                   "\n"
                                   "vn 0 0 1\n"
                                   "vn 0 1 0\n"
                                   "vn 0 0 -1\n"
                                   "vn 0 -1 0\n"
                                   "vn 1 0 0\n"
                                   "vn -1 0 0\n"
                                   "\n"
                                   "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
                                   "f 3/1/2 4/2/2 5/3/2 6/4/2\n"
                                   "f 5/4/3 6/3/3 7/2/3 8/1/3\n"
                                   "f 7/1/4 8/2/4 1/3/4 2/4/4\n"
                                   "f 2/1/5 8/2/5 4/3/5 6/4/5\n"
                                   "f 7/1/6 1/2/6 5/3/6 3/4/6\n";
    // sizeof counts the terminator of the literal, so the vector is one longer than the visible
    // text.
    return std::vector<char>(text, text + sizeof text); // with its NUL
}

} // namespace

// A const at namespace scope is normally local to its source file; the extern declaration in the
// header is what makes it visible elsewhere.
const std::vector<char> cube = cube_text();

} // namespace gypsum::models
