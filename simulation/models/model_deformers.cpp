#include "simulation/models/model_deformers.h"

#include "models/prepare/model_deformers.h"
#include "simulation/SimInfo.h"

namespace particles {

void apply_model_deformers(const SimInfo& info, const SimModelBundleData& bundle, obj_reader::object& object,
                           float t) {
    map_render_settings settings;
    settings.key_info = info.render_data.key_info;
    settings.bits = info.render_data.out_bits;
    settings.frame_rate = info.render_data.frame_rate;
    deform_model_object(bundle.deform_nodes, settings, object, t);
}

} // namespace particles
