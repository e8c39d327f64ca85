/*
 * Turns a material node's settings into the record the renderer shades with, and keeps the
 * per-instance lists that tie material ids to mesh slots. Texture sources come first, because
 * whether a map has a texture decides how the amounts are split between constant, map and particle
 * colour. Percent settings become fractions before they reach the record. The slot functions work
 * on two parallel lists, ids and enabled flags, which must stay the same length; callers use id 0
 * for a slot without a material.
 */
#include "Quorvale_render/particle_bitmap/material_info.h"

#include <algorithm>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_render/particle_bitmap/bundle_info.h"
#include "nodes/records/SimMaterialData.h"

namespace particles {

gypsum::pbr_material_info material_info_for(SimMaterialData& m, float time,
                                            const material_texture_registrar& add_texture_source) {
    // Maps, each a texture source with the node's time mode.
    const int mode = SimParamPopupAt(m.textureTime, 0.0f);
    const gypsum::texture_source diffuse_map =
        add_texture_source(SimParamLayerAt(m.diffuseMapLayer, 0.0f), mode);
    const gypsum::texture_source gloss_map = add_texture_source(SimParamLayerAt(m.glossMapLayer, 0.0f), mode);
    const gypsum::texture_source reflection_map =
        add_texture_source(SimParamLayerAt(m.reflectionMapLayer, 0.0f), mode);
    const gypsum::texture_source bump_map = add_texture_source(SimParamLayerAt(m.bumpMapLayer, 0.0f), mode);
    // The answer comes from the registered source and not from the layer number, so a chosen layer
    // that yields no texture is treated like no map at all.
    const bool D = diffuse_map.has_texture(), G = gloss_map.has_texture(), R = reflection_map.has_texture(),
               B = bump_map.has_texture();

    // Amounts (percent).
    const GR_ARGB c = SimParamARGB{m.diffuseColour}.GetValueAtTime(time);
    const float df = SimParamNumberAt(m.diffuseAmount, time) / 100.0f;
    const float am = SimParamNumberAt(m.furtherSetting10, time) / 100.0f; // ambient
    // Without a map the opacity is forced to 0, which hands the map's share of the albedo to the
    // plain colour.
    const float h = D ? SimParamNumberAt(m.diffuseMapOpacity, 0.0f) / 100.0f : 0.0f;
    const float l = SimParamNumberAt(m.diffuseMixAmount, time) / 100.0f;
    const float gs = SimParamNumberAt(m.furtherSetting17, time) / 100.0f; // gloss
    const float rf = SimParamNumberAt(m.furtherSetting21, time) / 100.0f; // reflection
    const int type = SimParamPopupAt(m.materialType, 0.0f);
    const float bp = SimParamNumberAt(m.furtherSetting25, time) / 100.0f; // bump
    const float o = SimParamNumberAt(m.transparentOpacity, time) / 100.0f;
    const float x = SimParamNumberAt(m.transparentMix, time);

    gypsum::pbr_material_info info;
    // Albedo: the colour (its alpha replaced by 1) and the map by the map opacity, then mixed with
    // the particle's colour.
    info.k_albedo.value = render::rgba<float>{1.0f, c.r, c.g, c.b};
    // The three albedo weights add up to 1. With h = 0.5 and l = 0.2 they are 0.4 for the colour,
    // 0.4 for the map and 0.2 for the particle's colour.
    info.k_albedo.mix_value = (1.0f - h) * (1.0f - l);
    info.k_albedo.tex = diffuse_map;
    info.k_albedo.mix_tex = (1.0f - l) * h;
    info.k_albedo.mix_external = l;
    info.k_ambient = am;
    info.k_diffuse = df;
    // Roughness 1 - gloss, times the gloss map when there is one.
    info.k_roughness.value = 1.0f;
    // With a map the weights give 1 - gs * map: at gs = 0.8 a map value of 0.5 gives 1 - 0.4 =
    // 0.6. Without one the constant alone gives 1 - 0.8 = 0.2.
    info.k_roughness.mix_value = G ? 1.0f : 1.0f - gs;
    info.k_roughness.tex = gloss_map;
    info.k_roughness.mix_tex = G ? -gs : 0.0f;
    info.k_roughness.mix_external = 0.0f;
    // Metallic: the reflection amount, times the reflection map when there is one.
    info.k_metallic.value = rf;
    // Either the constant or the map carries the amount, so rf is not counted twice.
    info.k_metallic.mix_value = R ? 0.0f : 1.0f;
    info.k_metallic.tex = reflection_map;
    info.k_metallic.mix_tex = R ? rf : 0.0f;
    info.k_metallic.mix_external = 0.0f;
    info.bump.tex = bump_map;
    info.bump.intensity = B ? bp : 0.0f;
    info.forward = type != 1;
    // Opacity: the transparency mix (percent) moves it from the material's to the particle's.
    const float k = std::clamp(static_cast<float>(1.0 - static_cast<double>(x) / 100.0), 0.0f, 1.0f);
    // With o = 0.8 and a mix of 25, k is 0.75, so the material gives 0.6 and the particle's
    // opacity weighs 0.25. The clamp keeps a mix beyond 0 to 100 from producing negative weights.
    info.opacity.value = o * k;
    info.opacity.mix_external = 1.0f - k;
    return info;
}

// Both lists grow together, so the new entry has the same index in each.
void append_material_slot(bundle_info::bundle_instance& instance, gypsum::material_id id, bool enabled) {
    instance.materials.push_back(id.value);
    instance.material_mask.push_back(enabled);
}

// Writes a slot in any order, growing the lists as needed, and ignores a negative slot.
void set_material_slot(bundle_info::bundle_instance& instance, int slot, gypsum::material_id id,
                       bool enabled) {
    if (slot < 0)
        return;
    const auto index = static_cast<std::size_t>(slot);
    if (index >= instance.materials.size()) {
        // Writing slot 3 into lists of length 1 makes them 4 long; slots 1 and 2 get id 0 and stay
        // enabled until they are set themselves.
        instance.materials.resize(index + 1, 0u);
        instance.material_mask.resize(index + 1, true);
    }
    instance.materials[index] = id.value;
    instance.material_mask[index] = enabled;
}

} // namespace particles
