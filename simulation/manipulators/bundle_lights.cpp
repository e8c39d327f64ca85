#include "simulation/manipulators/bundle_lights.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "simulation/SimInfo.h"
#include "simulation/manipulators/make_manipulators.h"
#include "simulation/manipulators/manipulator.h"

namespace particles {

namespace {

// A switch read as "value is not 0", whichever kind the control is.
bool switch_on(ExternalParam* param, float time) {
    if (param == nullptr)
        return false;
    switch (param->kind) {
    case kExternalPopup:
        return SimParamPopupAt(param, time) != 0;
    case kExternalNumber:
    case kExternalAngle:
        return SimParamNumberAt(param, time) != 0.0f;
    default:
        return SimParamCheckboxAt(param, time);
    }
}

// The layer a layer control (or a popup holding a layer id) names; 0 for none.
std::int32_t layer_of(ExternalParam* param, float time) {
    if (param != nullptr && param->kind == kExternalPopup)
        return SimParamPopupAt(param, time);
    return SimParamLayerAt(param, time);
}

// The image of the local point (0, 0, z) under the light's matrix (row vectors, translation in the
// last row), each element taken as float first.
render::vec3 light_point(const A_Matrix4& m, bool along_z) {
    const auto e = [&](int r, int c) { return static_cast<float>(m.mat[r][c]); };
    if (!along_z) {
        const float w = e(3, 3);
        return {e(3, 0) / w, e(3, 1) / w, e(3, 2) / w};
    }
    const float w = e(2, 3) + e(3, 3);
    return {(e(2, 0) + e(3, 0)) / w, (e(2, 1) + e(3, 1)) / w, (e(2, 2) + e(3, 2)) / w};
}

std::string light_name(const Quorvale_Light& light) {
    return std::string(light.name, ::strnlen(light.name, sizeof light.name));
}

} // namespace

bundle_lights::~bundle_lights() {
    release_reflection();
}

void bundle_lights::release_reflection() noexcept {
    if (!reflection_texture.worlds.empty() && reflection_texture.worlds.front() != nullptr &&
        render_data != nullptr) {
        try {
            (void)cleanup_cacheLayerIdTextureFrame(render_data->key_info, reflection_texture);
        } catch (...) {
            // A host without the world suite cannot take the frame back; nothing else can.
        }
    }
    reflection_texture = TextureCacheData();
    reflection_present = false;
}

void setup_bundle_lights(bundle_lights& out, const std::vector<Quorvale_Light>& lights,
                         const std::vector<SimForceData*>& records, const float (&camera)[16],
                         SimRenderData& render, float time) {
    // 1. The camera, the time and empty lists; a frame still held goes back first.
    out.release_reflection();
    std::copy(std::begin(camera), std::end(camera), out.camera_matrix);
    out.time = time;
    out.lights = &lights;
    for (std::vector<float>* list :
         {&out.falloff_distances, &out.diffuse, &out.ambient, &out.specular, &out.shininess})
        list->clear();
    out.light_positions.clear();
    out.light_colors.clear();
    out.aim_points.clear();
    out.selected.clear();
    out.selected_lights.clear();
    out.reflection_layer = 0;
    out.reflection_opacity = 0.0f;
    out.light_count = 0;
    out.render_data = &render;
    out.shading_node = nullptr;
    out.has_shading_node = false;
    out.enabled = true;

    // 2. The first active shading node.
    for (SimForceData* record : records)
        if (record != nullptr && record->subKind == kSubKindLights && record->active) {
            out.shading_node = record;
            out.has_shading_node = true;
            break;
        }

    // 3. Nothing lights the bundle without lights.
    out.reflection_used = false;
    out.reflection_present = false;
    if (lights.empty()) {
        out.enabled = false;
        return;
    }

    // 4, 5. The shading node's switches, filter and reflection.
    out.light_count = static_cast<std::int32_t>(lights.size());
    std::string filter = "All";
    SimForceData* node = out.shading_node;
    if (node != nullptr) {
        out.reflection_layer = layer_of(node->reflectionLayer, 0.0f);
        if (out.reflection_layer != 0) {
            // A failed fetch leaves the entry without a frame; only a missing host suite throws.
            (void)cacheLayerIdTextureFrame(render.key_info, out.reflection_layer, out.reflection_texture,
                                           time, render.frame_rate);
            out.reflection_present = out.reflection_texture.valid && !out.reflection_texture.worlds.empty() &&
                                     out.reflection_texture.worlds.front() != nullptr &&
                                     !out.reflection_texture.views.empty() &&
                                     out.reflection_texture.views.front().data != nullptr;
        }
        const float opacity = SimParamNumberAt(node->reflectionOpacity, 0.0f) / 100.0f;
        out.reflection_opacity = opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f; // NaN reads as 0
        out.enabled = switch_on(node->lightsOn, 0.0f);
        std::string text = node->lightsNameFilter.GetTextValue(0.0f);
        if (!text.empty())
            filter = std::move(text);
    }

    // 6. Per-light lists of the light count, zero entries.
    const std::size_t n = lights.size();
    out.light_positions.assign(n, render::vec3{});
    out.falloff_distances.assign(n, 0.0f);
    out.light_colors.assign(n, GR_ARGB{});
    out.aim_points.assign(n, render::vec3{});
    out.diffuse.assign(n, 0.0f);
    out.ambient.assign(n, 0.0f);
    out.specular.assign(n, 0.0f);
    out.shininess.assign(n, 0.0f);
    out.selected.assign(n, false);
    out.selected_lights.clear();

    // 7. The selected lights.
    for (std::size_t i = 0; i < n; ++i) {
        const Quorvale_Light& light = lights[i];
        if (!name_filter_selects(filter, light_name(light)) || !light.active)
            continue;
        out.selected[i] = true;
        out.selected_lights.push_back(static_cast<std::int32_t>(i));
        out.light_positions[i] = light_point(light.matrix, false);
        out.aim_points[i] = light_point(light.matrix, true);
        out.light_colors[i] = light.colour;
        out.falloff_distances[i] =
            light.falloff_distance > 1.0 ? static_cast<float>(light.falloff_distance) : 1.0f;
        if (node != nullptr) {
            out.diffuse[i] = SimParamNumberAt(node->diffuse, time) / 100.0f;
            out.ambient[i] = SimParamNumberAt(node->ambient, time) / 100.0f;
            out.specular[i] = SimParamNumberAt(node->specular, time) / 100.0f;
            out.shininess[i] = SimParamNumberAt(node->specularShininess, time);
        } else {
            out.diffuse[i] = kDefaultDiffuse;
            out.ambient[i] = kDefaultAmbient;
            out.specular[i] = kDefaultSpecular;
            out.shininess[i] = kDefaultShininess;
        }
    }

    // 8. Lights present but none selected: no lighting.
    if (out.selected_lights.empty())
        out.enabled = false;
}

std::unique_ptr<bundle_lights> setup_bundle_lights(const std::vector<Quorvale_Light>& lights,
                                                   const std::vector<SimForceData*>& records,
                                                   const float (&camera)[16], SimRenderData& render,
                                                   float time) {
    // Made first, so that a fill that fails after the fetch still gives the frame back.
    auto out = std::make_unique<bundle_lights>();
    setup_bundle_lights(*out, lights, records, camera, render, time);
    return out;
}

} // namespace particles
