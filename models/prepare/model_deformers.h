#pragma once

// Running a model's deform list over its mesh: every active deform node (sub-kind 9) by its
// "Deform Type:" at the time, and every active turbulence node (sub-kind 6) as a noise deformer, in
// list order, through one surface. The simulation's model bundles and the OpenGL renderer's model
// copies both deform through these.

#include <vector>

#include "models/obj/obj_model.h"
#include "models/prepare/model_surface.h"
#include "models/prepare/surface_maps.h"

class SimForceData;

namespace particles {

// Runs the deformer of every active deform and turbulence record over the surface, in order; each
// sees the points as the one before left them. Other sub-kinds, inactive records and deform types
// outside 1 to 7 do nothing. Errors of a deformer (among them the host's missing-suite error of the
// map deformer) pass to the caller; every map frame fetched is given back first.
void run_surface_deformers(const std::vector<SimForceData*>& records, const map_render_settings& settings,
                           quorvale_surface& surface, float time);

// Deforms the object in place: nothing at all for an empty list; otherwise loads its points, runs the
// records and stores the points back with flat face normals (also when no record was active). When a
// deformer throws, the object keeps its positions.
void deform_model_object(const std::vector<SimForceData*>& records, const map_render_settings& settings,
                         obj_reader::object& object, float time);

} // namespace particles
