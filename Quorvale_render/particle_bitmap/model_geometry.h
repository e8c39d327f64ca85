#pragma once

// The geometry of a model bundle as the OpenGL renderer draws it: the model node's settings read
// into placement properties, the mesh obtained from an OBJ file (or the sequence member for the
// time), a generated primitive or an extrusion of a host layer's paths, placed, deformed and
// finished into meshes. A model that cannot be had becomes the generated box with the same
// placement and deformers.

#include <optional>
#include <string>
#include <vector>

#include "models/obj/obj_model.h"
#include "models/prepare/model_properties.h"

struct SimInfo;
class SimModelBundleData;

namespace particles {

// The model node's placement settings at `time` (origin, angles, size, flips, inversion and
// texture mapping; the switches read at time 0), the inherited layer motion and the fit to half
// the frame width when the frame carries no host layers.
model_utils::model_properties model_properties_for(const SimModelBundleData& bundle, const SimInfo& sim,
                                                   float time);

// The bundle's finished model at `time`, or none when its model kind is not 1 (OBJ file), 2
// (primitive) or 3 (layer extrusion). An OBJ file that cannot be read, placed, deformed or finished
// and a primitive the generators refuse fall back to the box, each reported once on the standard
// error stream; an extrusion without a layer or without usable outlines falls back silently.
// Other errors (a failing deformer of a primitive or extrusion, a failure of the fallback itself)
// pass to the caller.
std::optional<obj_reader::model> build_bundle_model(const SimModelBundleData& bundle, const SimInfo& sim,
                                                    float time);

// The fallback: a 1 x 1 x 1 box of 5 segments a side, placed with the properties, deformed by the
// bundle's deformers and finished.
obj_reader::model default_bundle_model(const SimModelBundleData& bundle, const SimInfo& sim,
                                       const model_utils::model_properties& props, float time);

// Runs the bundle's deformers over the object's positions, then averages the normals again with the
// node's smoothing angle. A bundle without deformers leaves the object as it is.
void deform_model(const SimModelBundleData& bundle, const SimInfo& sim, obj_reader::object& object,
                  float time);

// Gives every face corner its own normal: the average of the normals of the corners at the same
// place within the angle (radians), as the mesh smoothing does. A corner without a normal counts with
// its face's normal.
void resmooth_normals(obj_reader::object& object, float angle);

// The 1 x 1 x 1 box of 5 segments a side through transform_obj with the properties.
obj_reader::model default_model(const model_utils::model_properties& props);
// The OBJ file through transform_obj; default_model when it cannot be read or placed.
obj_reader::model read_model_safe(const std::string& path, const model_utils::model_properties& props);

} // namespace particles

namespace gypsum::models {

// An OBJ text of a unit cube followed by one NUL byte. Nothing reads it: a model that cannot be
// loaded falls back to the generated box.
extern const std::vector<char> cube;

} // namespace gypsum::models
