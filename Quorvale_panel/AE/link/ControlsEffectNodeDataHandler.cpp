/*
 * Turns the node record and box record stored in the calling effect into objects, and writes them
 * back on request. The constructor does all the reading: it builds private global data and a
 * private tree, obtains the effect, then loads the node into the tree and the box on its own. The
 * caller may change the objects and then call SetNodeData or SetUIData, which both go through
 * Store.
 */
#include "Quorvale_panel/AE/link/ControlsEffectNodeDataHandler.h"

#include <cstring>

#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "framework/memory/GRFX_ScopedMem.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/uid/GR_UID.h"

namespace {

// One stored record as an object, or null when it is empty or cannot be read.
GRFX_SerializingClass* LoadRecord(QuorvaleGlobalData* globalData, const GRFX_ScopedMem& block,
                                  std::int32_t length) {
    if (length <= 0 || block.GetMem() == nullptr)
        return nullptr;
    return GRFX_LoadObjectTree(globalData, block.GetMem(), static_cast<std::size_t>(length));
}

// Serialises `object` and sends it with the set command under a fresh state number.
bool Store(GRFX_SerializingClass* object, AEGP_EffectRefH effect, QuorvaleGlobalData* globalData,
           bool uiRecord) {
    if (object == nullptr || effect == nullptr)
        return false;
    const std::size_t size = object->SerializeGetSize();
    GRFX_ScopedMem block(size);
    char* written = object->Serialize(static_cast<char*>(block.GetMem()));
    // The length sent is what Serialize really wrote, measured from the returned pointer, not the
    // size reserved for it.
    const std::int32_t length = static_cast<std::int32_t>(written - static_cast<char*>(block.GetMem()));
    if (uiRecord)
        SetControlsEffectUIData(effect, globalData, block.GetMem(), length, GR_GenerateUID64(), false);
    else
        SetControlsEffectData(effect, globalData, block.GetMem(), length, GR_GenerateUID64(), false);
    return true;
}

} // namespace

ControlsEffectNodeDataHandler::ControlsEffectNodeDataHandler(PF_InData* in_data)
    : effect_(in_data->pica_basicP) {
    globalData_ = new QuorvaleGlobalData();
    globalData_->host.in_data = in_data;
    globalData_->host.pica_basicP = in_data->pica_basicP;
    // The node is loaded without its peers.
    globalData_->graph.isolatedNode = 1;
    globalData_->graph.skipRelink = 1;
    tree_ = new TreeHouse(globalData_);
    // Without an effect both object pointers stay null, so the two set functions return false; the
    // global data and the tree still exist.
    if (effect_.GetCurrent(in_data) != A_Err(0) || effect_.Effect() == nullptr)
        return;
    globalData_->host.layer = effect_.Identifier().layerH;

    GRFX_ScopedMem block;
    std::int32_t length = GetControlsEffectData(effect_.Effect(), globalData_, block);
    // The tree is the current one only while the node loads and settles, and is reset afterwards.
    globalData_->graph.currentTree = tree_;
    const char* record = static_cast<const char*>(block.GetMem());
    node_ = LoadNodeRecord(globalData_, tree_, record, length);
    // A node that read more than its class name settles what it read.
    if (node_ != nullptr && std::strlen(record) + 1 < static_cast<std::size_t>(length))
        tree_->DeserializePostOps();
    globalData_->graph.currentTree = nullptr;

    // The block is reused for the box record, so `record` must not be used from here on.
    length = GetControlsEffectUIData(effect_.Effect(), globalData_, block);
    nodeUI_ = LoadRecord(globalData_, block, length);
}

ControlsEffectNodeDataHandler::~ControlsEffectNodeDataHandler() {
    delete nodeUI_;
    // Deleting the tree also deletes node_, which must not be freed separately. The global data
    // goes last because the tree and its nodes were created with a pointer to it.
    delete tree_;
    delete globalData_;
}

bool ControlsEffectNodeDataHandler::SetNodeData() {
    return Store(node_, effect_.Effect(), globalData_, false);
}

bool ControlsEffectNodeDataHandler::SetUIData() {
    return Store(nodeUI_, effect_.Effect(), globalData_, true);
}
