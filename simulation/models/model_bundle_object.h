#pragma once

// A model bundle as a rigid body: the mesh of its model node at a time (source, placement and
// deformers) and the offset and orientation its control layer gives the body.

#include "Quorvale_render/types/vec.h"
#include "models/obj/obj_model.h"
#include "models/prepare/model_properties.h"
#include "simulation/maths/quaternion.h"

struct SimInfo;
class SimModelBundleData;
class SimModelData;

namespace particles {

// The model node's placement settings at `time`: snap to centre, normalise and the flips at time 0;
// size / 100, the angles (degrees to radians) and the origin (as the offset) at `time`.
model_utils::model_properties model_placement_settings(const SimModelData& model, float time);

// The default mesh of a model that cannot be built: a closed box of size 1, 5 segments a side.
obj_reader::object default_model_box();

// Whether every position of the object is finite.
bool model_positions_finite(const obj_reader::object& object);

// The model's mesh at `time` by its "Model Type:": 1 the OBJ file for the time (its sequence member
// when the sequence switch is on), 2 the generated primitive, 3 the extrusion of its layer's paths;
// any other type gives an empty object. An OBJ that cannot be read, an extrusion that fails or has
// no layer, a primitive too large for 32-bit indices or for memory, and a mesh with a position that
// is not finite give the default box. The mesh then passes the model's placement and its bundle's
// deformers; when that leaves a position that is not finite, the placed default box is used (the
// plain default box when even that is not finite). Never throws but std::bad_alloc outside the
// mesh's own building.
obj_reader::object build_model_bundle_object(const SimInfo& info, const SimModelBundleData& bundle,
                                             float time);

// The body placement of a model bundle at `time`: with a layer chosen under "Inherit Motion From"
// (read at time 0) that is one of the frame's 3D layers, the offset is that layer's position
// (translation over w) less half the composition's width and height, and the orientation the
// rotation of its matrix; otherwise the offset is (0, 0, 0) and the orientation the identity.
struct model_physics_info {
    render::vec3 offset;
    quaternion orientation;
};
model_physics_info fill_model_physics_info(const SimInfo& info, const SimModelBundleData& bundle, float time);

} // namespace particles
