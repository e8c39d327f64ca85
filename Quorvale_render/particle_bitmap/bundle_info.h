#pragma once

// What each particle of a bundle is drawn as: one entry per model, with its shadow switches and the
// material of each of its meshes.

#include <cstdint>
#include <vector>

#include "Quorvale_render/renderer/records.h"

namespace particles {

struct bundle_info {
    struct bundle_instance {
        unsigned model = 0;         // the renderer's model id, from 1
        float accept_shadow = 1.0f; // 1 or 0
        float cast_shadow = 1.0f;   // 1 or 0
        // Per mesh slot, in the model's mesh order: its material (0: the renderer's default) and
        // whether it is drawn. Meshes past the lists are drawn with the default material.
        std::vector<std::uint32_t> materials;
        std::vector<bool> material_mask;
    };

    std::vector<bundle_instance> instances;
};

// Appends one mesh slot.
void append_material_slot(bundle_info::bundle_instance& instance, gypsum::material_id id, bool enabled);
// Sets mesh slot `slot` (not negative), growing both lists first with default, drawn slots.
void set_material_slot(bundle_info::bundle_instance& instance, int slot, gypsum::material_id id,
                       bool enabled);

} // namespace particles
