#include "models/prepare/model_deformers.h"

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_render/types/rotation.h"
#include "models/prepare/surface_deformers.h"
#include "models/prepare/surface_noise.h"

namespace particles {

namespace {

constexpr std::int32_t kTurbulenceSubKind = 6;
constexpr std::int32_t kModelDeformSubKind = 9;

enum deform_type : std::int32_t { kNoise = 1, kTransform, kSphere, kBend, kStretch, kTwist, kMaps };

// The transform deformer with the node's values at the time.
void run_transform(SimForceData& r, quorvale_surface& surface, float time) {
    surface_transform_manipulator transform(surface, &r);
    transform.origin = deform_origin(r, time);
    transform.offset = SimParamGen3D{r.transformX, r.transformY, r.transformZ}.GetValueAtTime(time);
    const render::vec3 degrees =
        SimParamGen3D{r.transformRotateX, r.transformRotateY, r.transformRotateZ}.GetValueAtTime(time);
    transform.angles = {degrees_to_radians(degrees.x), degrees_to_radians(degrees.y),
                        degrees_to_radians(degrees.z)};
    const render::vec3 percent =
        SimParamGen3D{r.transformScaleX, r.transformScaleY, r.transformScaleZ}.GetValueAtTime(time);
    transform.scale = {percent.x * 0.01f, percent.y * 0.01f, percent.z * 0.01f};
    transform.deform_all();
}

template <class Deformer> void run(SimForceData& r, quorvale_surface& surface, float time) {
    Deformer deformer(&r, surface, time);
    deformer.deform_all();
}

void run_deform_node(SimForceData& r, const map_render_settings& settings, quorvale_surface& surface,
                     float time) {
    switch (SimParamPopupAt(r.type, time)) {
    case kNoise:
        run<surface_turb_manipulator>(r, surface, time);
        break;
    case kTransform:
        run_transform(r, surface, time);
        break;
    case kSphere:
        run<surface_sphere_manipulator>(r, surface, time);
        break;
    case kBend:
        run<surface_bend_manipulator>(r, surface, time);
        break;
    case kStretch:
        run<surface_stretch_manipulator>(r, surface, time);
        break;
    case kTwist:
        run<surface_twist_manipulator>(r, surface, time);
        break;
    case kMaps: {
        surface_maps_manipulator maps(&r, settings, surface, time);
        maps.deform_all();
        break;
    }
    default:
        break;
    }
}

} // namespace

void run_surface_deformers(const std::vector<SimForceData*>& records, const map_render_settings& settings,
                           quorvale_surface& surface, float time) {
    for (SimForceData* r : records) {
        if (r == nullptr || !r->active)
            continue;
        if (r->subKind == kModelDeformSubKind)
            run_deform_node(*r, settings, surface, time);
        else if (r->subKind == kTurbulenceSubKind)
            run<surface_turb_manipulator>(*r, surface, time);
    }
}

void deform_model_object(const std::vector<SimForceData*>& records, const map_render_settings& settings,
                         obj_reader::object& object, float time) {
    if (records.empty())
        return;
    quorvale_surface surface;
    surface.object = &object;
    surface.load_points(object);
    run_surface_deformers(records, settings, surface, time);
    surface.store_points(object);
}

} // namespace particles
