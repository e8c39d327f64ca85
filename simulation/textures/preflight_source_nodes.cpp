#include "simulation/textures/preflight_source_nodes.h"

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "nodes/NodeSimRecords.h"
#include "nodes/data_handlers/OverrideData.h"
#include "simulation/SimInfo.h"

namespace {

// The layer IDs of the parameter: its stream at time 0 when it is linked, else its value as read.
std::vector<std::int32_t> LayerSetOf(const ExternalParam& param, const KeyInfo& key) {
    LayerIDArrayDataHandler list;
    const SPBasicSuite* basic = key.in_data != nullptr ? key.in_data->pica_basicP : nullptr;
    if (param.stream != nullptr && basic != nullptr) {
        const A_Time zero{0, 1};
        list.GetParamValue(param.stream, zero, 0, basic);
    } else if (param.ArbData() != nullptr) {
        list.ReadBlock(param.ArbData(), param.ArbLength());
    }
    return list.layerIDs;
}

} // namespace

void PreflightSourceNodes(SimInfo& info, SimParticleData* particle) {
    if (particle == nullptr)
        return;
    particle->textureLayerSet.clear();
    const SimExtraParamsPair* pair = particle->FindExtraParam("particle_texture_layer_set");
    if (pair == nullptr || pair->param == nullptr)
        return;
    SimRenderData& settings = info.render_data;

    // One entry per listed ID, readable or not; an index only for the readable ones.
    for (std::int32_t id : LayerSetOf(*pair->param, settings.key_info)) {
        TextureCacheData entry;
        entry.valid = false;
        entry.frame_rate = settings.frame_rate;
        if (id != 0) {
            FillTextureCacheData(settings.key_info, id, entry, 0.0f, settings.frame_rate);
            if (entry.valid)
                particle->textureLayerSet.push_back(
                    static_cast<std::int32_t>(settings.particle_texture_caches.size()));
        }
        settings.particle_texture_caches.push_back(std::move(entry));
    }
}
