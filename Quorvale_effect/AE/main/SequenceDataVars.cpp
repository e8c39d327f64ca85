#include "Quorvale_effect/AE/main/SequenceDataVars.h"

#include <memory>

#include "Quorvale_effect/AE/main/MainEffectTreeData.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "editor/MainUiContainer.h"

void SequenceDataVars::Create(PF_InData*) {
    loadedGeneralState = 0;
    // Each part is owned as soon as it exists, so a failure further on frees what was made.
    std::unique_ptr<MainEffectTreeData> tree(new MainEffectTreeData());
    std::unique_ptr<QuorvaleGlobalData> data(new QuorvaleGlobalData());
    std::unique_ptr<MainUiContainer> container(new MainUiContainer(data.get()));
    data->graph.treeHouse = std::make_unique<TreeHouse>(data.get());
    treeData = tree.release();
    globalData = data.release();
    uiContainer = container.release();
}

void SequenceDataVars::Dispose(PF_InData*) {
    delete treeData;
    treeData = nullptr;
    delete uiContainer;
    uiContainer = nullptr;
    // The global data's destructor frees the graph container.
    delete globalData;
    globalData = nullptr;
}
