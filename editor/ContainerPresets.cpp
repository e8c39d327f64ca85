// The editor container's preset operations: applying a preset document to the graph and writing the
// graph as one.
#include <string>

#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "editor/KM_MainUiContainer.h"
#include "editor/MainUiContainer.h"
#include "framework/json/GRFX_JsonItem.h"

QuorvaleGlobalData* KM_MainUiContainer::GetQuorvaleGlobalData() const {
    return dynamic_cast<QuorvaleGlobalData*>(globalData);
}

const char* ae_light_type_to_preset(AEGP_LightType type) {
    switch (type) {
    case AEGP_LightType_PARALLEL:
        return "parallel";
    case AEGP_LightType_SPOT:
        return "spot";
    case AEGP_LightType_AMBIENT:
        return "ambient";
    default:
        return "point";
    }
}

// ---- Applying ----

BasicNodeData* KM_MainUiContainer::PresetsAllocateNewNode(const std::string&) {
    return nullptr;
}

void KM_MainUiContainer::PresetsApplyNode(const GRFX_JsonItem*, BasicNodeData*, BasicNodeUI*) {}

void KM_MainUiContainer::PresetsApplyMaster(const GRFX_JsonItem*) {}

void KM_MainUiContainer::PresetsApplyPostOps() {}

void KM_MainUiContainer::PresetsApply(const GRFX_JsonItem*, bool) {}

void KM_MainUiContainer::PresetsApplyPeripherals(const GRFX_JsonItem*) {
    presetLayers.clear();
}

void KM_MainUiContainer::PresetsApplyNodes(const GRFX_JsonItem*) {}

std::string KM_MainUiContainer::PresetsFindResourceFile(const std::string&) {
    return std::string();
}

// ---- Creating ----

GRFX_JsonItem* KM_MainUiContainer::PresetsCreateMaster() {
    return nullptr;
}

GRFX_JsonItem* KM_MainUiContainer::PresetsCreateNodeData(BasicNodeData*, BasicNodeUI*) {
    return nullptr;
}

GRFX_JsonItem* KM_MainUiContainer::PresetsCreateNode(BasicNodeData*, BasicNodeUI*) {
    return nullptr;
}

GRFX_JsonItem* KM_MainUiContainer::PresetsCreateNodePeripheral(BasicNodeData* node, BasicNodeUI* box) {
    GRFX_JsonItem* item = PresetsCreateNodeData(node, box);
    if (item == nullptr) {
        item = new GRFX_JsonItem();
        item->Parse("{}");
    }
    return item;
}

GRFX_JsonItem* KM_MainUiContainer::PresetsCreateNodeLights(int) {
    auto* item = new GRFX_JsonItem();
    item->Parse("{}");
    return item;
}

void KM_MainUiContainer::PresetsCreateLights(GRFX_JsonItem*) {}

void KM_MainUiContainer::PresetsCreatePeripheralLayers(GRFX_JsonItem*) {}

void KM_MainUiContainer::PresetsAddResourceToCopyList(const std::string& path) {
    PresetsPeripheralsNodeData record;
    record.copyList = &copyList;
    record.PresetsAddResourceToCopyList(path);
}

GRFX_JsonItem* KM_MainUiContainer::PresetsCreate() {
    return nullptr;
}

std::int32_t KM_MainUiContainer::PresetsGetNumFromUID(std::uint64_t) {
    return 0;
}

// ---- MainUiContainer ----

BasicNodeData* MainUiContainer::PresetsAllocateNewNode(const std::string&) {
    return nullptr;
}

void MainUiContainer::PresetsApplyNode(const GRFX_JsonItem*, BasicNodeData*, BasicNodeUI*) {}

void MainUiContainer::PresetsApplyPostOps() {}

GRFX_JsonItem* MainUiContainer::PresetsCreateNodeData(BasicNodeData*, BasicNodeUI*) {
    return nullptr;
}
