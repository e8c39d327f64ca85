// A load structure working on an outside instance's data with a lent graph: whatever happened to the
// lent graph, the outside data gets its own graph back, the lender's graph is left to the lender and
// a graph made in its place is freed (the sanitizer build reports a double free or a leak).
#include <memory>

#include <gtest/gtest.h>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/TreeHouse.h"
#include "plugin_shell/GraphStore.h"

TEST(FlowStructure, ALentGraphIsGivenBackAndTheOutsideDataGetsItsOwn) {
    struct Case {
        const char* what;
        bool loadReplacesTheLentGraph;
    };
    for (const Case& c :
         {Case{"the lent graph stays", false}, Case{"a load made a graph in its place", true}}) {
        SCOPED_TRACE(c.what);
        QuorvaleGlobalData data;
        data.graph.treeHouse = std::make_unique<TreeHouse>(&data);
        TreeHouse* own = data.graph.treeHouse.get();
        data.graph.currentTree = own;
        auto lent = std::make_unique<TreeHouse>(&data);
        {
            QuorvaleFlowStructure flow;
            flow.UseExternalFacilities(&data, nullptr, lent.get(), nullptr);
            EXPECT_EQ(flow.GetNodeTree(), lent.get());
            EXPECT_EQ(data.graph.currentTree, lent.get());
            if (c.loadReplacesTheLentGraph) {
                // What a load that finds changed records does: the lent graph goes, a new one is made.
                static_cast<void>(lent.release());
                data.graph.treeHouse = std::make_unique<TreeHouse>(&data);
            }
        }
        EXPECT_EQ(data.graph.treeHouse.get(), own);
        EXPECT_EQ(data.graph.currentTree, own);
        if (lent != nullptr) {
            EXPECT_EQ(lent->NodeCount(), 0);
        }
    }
}
