// The "Text / Mask" emitter's point set. Reading the layer's outlines is not part of this build: the
// emitter takes its path settings and gets no emission points.

#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/emission/emitter_generator.h"

void setup_path_emitter(emitter_generator& generator) {
    SimEmitterData* e = generator.emitter;
    if (e == nullptr || e->layerID == 0)
        return;
    const float time = static_cast<float>(generator.target_time);
    generator.trim_far = SimParamNumberAt(e->layerPathTrim, time) / 100.0f;
    generator.trim_start = SimParamNumberAt(e->layerPathTrimEnd, time) / 100.0f;
    generator.path_speed = SimParamNumberAt(e->pathSpeed, time);
    generator.path_speed_random = SimParamNumberAt(e->pathSpeedRandom, time) / 100.0f;
    generator.path_emit_type = SimParamPopupAt(e->layerPathEmittingType, 0.0f);
    generator.path_offset = SimParamNumberAt(e->layerPathEmittingOffset, time) / 100.0f;
    generator.count = 0;
}
