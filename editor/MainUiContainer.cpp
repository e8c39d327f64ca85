#include "editor/MainUiContainer.h"

#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"

MainUiContainer::MainUiContainer(QuorvaleGlobalData* globalData) : KM_MainUiContainer(globalData) {
    rect = GR_Rect{0, 0, 1000, 1000};
}

BasicNodeUI* MainUiContainer::FindNodeByNodeData(const BasicNodeData* node) {
    if (node == nullptr)
        return nullptr;
    for (BasicNodeUI* box : NodeBoxes())
        if (box->node == node)
            return box;
    return nullptr;
}

std::size_t MainUiContainer::SerializeGetSize() {
    return nodeContainer->SerializeGetSize() + linkContainer->SerializeGetSize();
}

char* MainUiContainer::Serialize(char* out) {
    out = nodeContainer->Serialize(out);
    return linkContainer->Serialize(out);
}

std::size_t MainUiContainer::SerializeGetSizeDistributed() {
    return nodeContainer->SerializeGetSizeDistributed();
}

char* MainUiContainer::SerializeDistributed(char* out) {
    return nodeContainer->SerializeDistributed(out);
}

const char* MainUiContainer::Deserialize(const char* in, const char* end) {
    if (in == nullptr || in >= end || *in == 0) {
        ReplaceContainers();
        ForwardLinkChild();
        return in;
    }
    // Read aside first, so that a damaged record costs nothing of what the editor shows.
    const char* next = nullptr;
    DataContainer* fresh = ReadNodeContainer(in, end, &next);
    if (fresh == nullptr)
        return nullptr;
    ReplaceContainers();
    TakeNodeContainer(fresh);
    ForwardLinkChild();
    return next;
}

void MainUiContainer::DeserializePostOps() {
    nodeContainer->DeserializePostOps();
}
