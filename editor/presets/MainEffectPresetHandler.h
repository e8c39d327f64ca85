// The preset handler of the main effect's render settings: the "master" block of a graph preset.
#pragma once

#include "host/include/AE_GeneralPlug.h"
#include "nodes/data_handlers/PresetPeripherals.h"

class QuorvaleMainEffectPresetHandler : public PresetEffectHandler {
public:
    // Registers the eight render settings; the environment layer goes through a layer data handler,
    // so that it follows the layer a preset makes for it.
    QuorvaleMainEffectPresetHandler(AEGP_EffectRefH effect, const SPBasicSuite* basic);
};
