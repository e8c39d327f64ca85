#pragma once

// A material node's settings as the renderer's material record.

#include <cstdint>
#include <functional>

#include "Quorvale_render/renderer/records.h"

class SimMaterialData;

namespace particles {

// Registers the texture source of a host layer with the material's texture time mode; layer 0 gives
// no texture.
using material_texture_registrar = std::function<gypsum::texture_source(std::int32_t layer_id, int mode)>;

// The material's record at `time` (the map layers, the texture time, the opacity of the diffuse map
// and the material type read at time 0). The maps are registered in the order diffuse, gloss,
// reflection, bump.
gypsum::pbr_material_info material_info_for(SimMaterialData& material, float time,
                                            const material_texture_registrar& add_texture_source);

} // namespace particles
