// The "Object" emitter's point set. Loading the model is not part of this build: the emitter keeps
// its emit type and density mode and gets an empty scene without emission points.

#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/emission/emitter_generator.h"

void setup_model_emitter(emitter_generator& generator) {
    SimEmitterData* e = generator.emitter;
    if (e == nullptr)
        return;
    generator.model_emit_type = SimParamPopupAt(e->modelEmitType, 0.0f);
    generator.surface_density = SimParamPopupAt(e->modelSurfacePickType, 0.0f);
    generator.count = 0;
}
