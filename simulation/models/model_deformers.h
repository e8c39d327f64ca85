#pragma once

// The deform list of a model bundle applied to its mesh at the frame's time, after the mesh was
// built and placed.

#include "models/obj/obj_model.h"

struct SimInfo;
class SimModelBundleData;

namespace particles {

// Runs the bundle's deform and turbulence nodes over the object, in the bundle's order, at time t;
// the map deformer fetches its layer frames with the frame's render settings. A bundle without deform
// nodes leaves the object as it is, normals included; otherwise it leaves with flat face normals.
// Errors of a deformer pass to the caller, and the object keeps the positions it had.
void apply_model_deformers(const SimInfo& info, const SimModelBundleData& bundle, obj_reader::object& object,
                           float t);

} // namespace particles
