/*
 * Builds the mesh of a model bundle and, separately, reads the body placement from a layer. The
 * mesh runs through a chain: the model's type picks a source, the result is placed and then
 * deformed, and its positions are checked for finiteness before and after. Expected failures of a
 * source are replaced by the default box instead of being reported, so a caller cannot tell a
 * fallback from a real mesh. The body placement likewise keeps its defaults where the layer gives
 * nothing usable.
 */
#include "simulation/models/model_bundle_object.h"

#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "models/obj/obj_reader.h"
#include "models/prepare/host_path_extrude.h"
#include "models/prepare/model_prepare.h"
#include "models/prepare/model_sequence.h"
#include "models/prepare/primitive_object.h"
#include "models/primitives/primitives.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/birth_motion.h"
#include "simulation/models/model_deformers.h"

namespace particles {
namespace {

// Pi times 1/180 in float, so 90 degrees becomes about 1.5708.
constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;

// Values of the model type popup; source_mesh gives an empty object for a value not listed here.
enum model_source : std::int32_t {
    kSourceObjFile = 1,
    kSourcePrimitive = 2,
    kSourceLayerExtrusion = 3,
};

bool finite(const render::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The OBJ file of the model for the time; a file that cannot be read is the default box.
obj_reader::object read_model_file(const SimInfo& info, SimModelData& model, float time) {
    // The file settings are read at time 0; the model's time serves only to choose the file.
    model_file_settings file;
    file.path = model.modelFile.GetFilePath(0.0f);
    file.absolute_path = model.modelFile.GetAbsoluteFilePath(0.0f);
    file.sequence = SimParamCheckboxAt(model.sequence, 0.0f);
    file.loop = SimParamCheckboxAt(model.sequenceLoop, 0.0f);
    const float offset = SimParamNumberAt(model.sequenceOffset, 0.0f);
    // Whole frames only, cut toward zero: 2.7 gives 2 and -1.7 gives -1. An offset that is NaN or
    // infinite counts as 0.
    file.frame_offset = std::isfinite(offset) ? std::trunc(static_cast<double>(offset)) : 0.0;
    std::string chosen = model_file_for_time(time, info.render_data.frame_rate, file);
    // When no file is chosen for this time, the path set on the model is tried before giving up.
    if (chosen.empty())
        chosen = file.path;
    if (chosen.empty())
        return default_model_box();
    // Both caught failures fall through to the box below, so even running out of memory while
    // reading does not end the build.
    try {
        return obj_reader::read_obj(chosen);
    } catch (const std::runtime_error&) {
    } catch (const std::bad_alloc&) {
    }
    return default_model_box();
}

// The mesh the model's source gives, before placement.
obj_reader::object source_mesh(const SimInfo& info, SimModelData& model, float time) {
    switch (SimParamPopupAt(model.modelType, 0.0f)) {
    case kSourceObjFile:
        return read_model_file(info, model, time);
    case kSourcePrimitive:
        try {
            model_utils::generated_object gen;
            model_utils::build_primitive_object(gen, model, time);
            // The object is a member of gen, so without the explicit move the return would copy
            // the mesh.
            return std::move(gen.object);
        } catch (const std::length_error&) {
            // Past 32-bit indices.
        } catch (const std::bad_alloc&) {
        }
        return default_model_box();
    case kSourceLayerExtrusion: {
        const std::int32_t layer = SimParamLayerAt(model.layer, 0.0f);
        // Layer id 0 stands for no layer, so there are no paths to extrude.
        if (layer == 0)
            return default_model_box();
        // The extruder is constructed inside the try so that a failure in its constructor also
        // ends in the default box.
        try {
            Quorvale_host_path_extrude extrude(info.render_data.key_info, layer);
            // A true result from build_mesh means failure; the object is taken only when it
            // returns false.
            if (!extrude.build_mesh(model, time))
                return std::move(extrude.object);
        } catch (const std::bad_alloc&) {
        } catch (const std::exception&) {
            // The host's outlines could not be read.
        }
        return default_model_box();
    }
    default:
        // An empty object passes the finiteness checks, so it goes through placement and deformers
        // like any mesh and is not replaced by the box.
        return {};
    }
}

// Placement, then the bundle's deformers; a deformer that fails leaves the mesh as placed.
void place_mesh(const SimInfo& info, const SimModelBundleData& bundle,
                const model_utils::model_properties& props, obj_reader::object& mesh, float time) {
    // Placement comes first, so the deformers work on the placed coordinates. It stands outside
    // the try, so its exceptions reach the caller.
    model_utils::transform_model_vertices(mesh, props);
    try {
        apply_model_deformers(info, bundle, mesh, time);
    } catch (const std::bad_alloc&) {
        // This handler must precede the general one, since std::bad_alloc derives from
        // std::exception and would otherwise be swallowed with the deformer failures.
        throw;
    } catch (const std::exception&) {
    }
}

} // namespace

model_utils::model_properties model_placement_settings(const SimModelData& model, float time) {
    model_utils::model_properties props;
    props.snap_center = SimParamCheckboxAt(model.snapToCentre, 0.0f);
    props.normalize_to_size = SimParamCheckboxAt(model.normalizeToSize, 0.0f);
    // The size is a percentage: 50 gives a scale of 0.5. Size, angles and origin follow the time,
    // whereas the switches are fixed at time 0.
    props.scale = SimParamNumberAt(model.size, time) / 100.0f;
    props.flip_x = SimParamCheckboxAt(model.flipX, 0.0f);
    props.flip_y = SimParamCheckboxAt(model.flipY, 0.0f);
    props.flip_z = SimParamCheckboxAt(model.flipZ, 0.0f);
    const render::vec3 angles = SimParamGen3D{model.angleX, model.angleY, model.angleZ}.GetValueAtTime(time);
    props.rotation = angles * kDegreesToRadians;
    props.offset = SimParamPos3D{model.originXY, model.originZ}.GetValueAtTime(time);
    return props;
}

obj_reader::object default_model_box() {
    model_utils::generated_object gen;
    model_utils::make_box_object(gen, 5, 5, 5, 1.0f, 1.0f, 1.0f);
    model_utils::finish_generated_object(gen);
    return std::move(gen.object);
}

bool model_positions_finite(const obj_reader::object& object) {
    // The first bad position ends the search; an object without positions counts as finite.
    for (const render::vec3& p : object.positions)
        if (!finite(p))
            return false;
    return true;
}

obj_reader::object build_model_bundle_object(const SimInfo& info, const SimModelBundleData& bundle,
                                             float time) {
    if (bundle.model == nullptr)
        return {};
    SimModelData& model = *bundle.model;
    // Read once and used for both attempts below, so a fallback box gets the same placement as the
    // model it replaces.
    const model_utils::model_properties props = model_placement_settings(model, time);

    obj_reader::object mesh = source_mesh(info, model, time);
    // Checked before placement so that a bad source is swapped for the box while the placement and
    // deformers can still be applied to it.
    if (!model_positions_finite(mesh))
        mesh = default_model_box();
    place_mesh(info, bundle, props, mesh, time);
    // A finite source can still be spoiled by the placement or the deformers, hence the second
    // check.
    if (model_positions_finite(mesh))
        return mesh;

    // Settings that leave no finite position: the box placed as the model would be, else as it is.
    mesh = default_model_box();
    place_mesh(info, bundle, props, mesh, time);
    // The last resort skips placement and deformers, so neither can spoil it again.
    if (!model_positions_finite(mesh))
        mesh = default_model_box();
    return mesh;
}

model_physics_info fill_model_physics_info(const SimInfo& info, const SimModelBundleData& bundle, float) {
    model_physics_info out;
    // Each early return hands back the defaults: no offset and the identity orientation.
    if (bundle.model == nullptr)
        return out;
    const std::int32_t layer_id = SimParamLayerAt(bundle.model->inheritMotionLayer, 0.0f);
    if (layer_id == 0)
        return out;
    for (const Quorvale_Layer_generic& layer : info.render_data.layers) {
        if (layer.layer_id != layer_id)
            continue;
        const A_FpLong(&m)[4][4] = layer.matrix.mat;
        const double flat[16] = {m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3],
                                 m[2][0], m[2][1], m[2][2], m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]};
        const render::vec3 position = SimMatrixPosition(flat);
        // Measures the position from the composition's centre: in a 1920 x 1080 composition,
        // (1060, 540, 0) gives (100, 0, 0).
        const render::vec3 offset{position.x - info.comp_width * 0.5f, position.y - info.comp_height * 0.5f,
                                  position.z};
        // Offset and orientation are accepted separately, so a bad value in one leaves the other
        // in force.
        if (finite(offset))
            out.offset = offset;
        // The host's rows are the images of the axes (row vectors); as columns, without their scale.
        float r[3][3];
        bool usable = true;
        for (int axis = 0; axis < 3; ++axis) {
            const double length =
                std::sqrt(m[axis][0] * m[axis][0] + m[axis][1] * m[axis][1] + m[axis][2] * m[axis][2]);
            // The negated test catches NaN as well as zero, which could not be divided by. One bad
            // axis discards the whole rotation, because a partly filled matrix describes none.
            if (!(length > 0.0) || !std::isfinite(length)) {
                usable = false;
                break;
            }
            // Row and column swap here: a first row (0, 2, 0) has length 2 and becomes the first
            // column (0, 1, 0).
            for (int k = 0; k < 3; ++k)
                r[k][axis] = static_cast<float>(m[axis][k] / length);
        }
        if (usable)
            out.orientation = quaternion_from_rotation_matrix(r);
        // Only the first layer with the id is used, even when its matrix gave nothing usable.
        break;
    }
    return out;
}

} // namespace particles
