// Node box operations that need no host: the selection node's table compaction, the parent-group
// mapping after a preset, and the current-element check of ResetCurrentNodeSelection.
#include <gtest/gtest.h>

#include <vector>

#include "Quorvale_panel/AE/boxes/NodeWithExternalControlsUI.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/core/QuorvaleNodeBranches.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"

namespace {

std::vector<int> Layers(const SelectionNode& node) {
    std::vector<int> ids;
    for (int i = 0; i < node.layerCount; ++i)
        ids.push_back(node.layers[i].layerID);
    return ids;
}

TEST(SelectionBox, RemoveEmptyLayerIDs) {
    struct Case {
        std::vector<int> in;
        std::vector<int> out;
    };
    const Case cases[] = {{{5, -1, 7}, {5, 7}}, {{}, {}}, {{-1, -1}, {}}, {{1, 2, 3}, {1, 2, 3}}};
    QuorvaleGlobalData data;
    for (const Case& c : cases) {
        SelectionNode node(&data);
        SelectionNodeUI box(&data);
        box.node = &node;
        node.layerCount = int(c.in.size());
        for (std::size_t i = 0; i < c.in.size(); ++i)
            node.layers[i].layerID = c.in[i];
        // Entries beyond the count take no part.
        node.layers[c.in.size()].layerID = -1;
        box.removeEmptyLayerIDs();
        EXPECT_EQ(Layers(node), c.out);
    }
}

TEST(SelectionBox, UpdateFromAnotherNode) {
    QuorvaleGlobalData data;
    SelectionNode mine(&data), theirs(&data);
    SelectionNodeUI box(&data);
    box.node = &mine;
    mine.layerCount = 3;
    mine.layers[0].layerID = 4;
    mine.layers[1].layerID = 9;
    mine.layers[2].layerID = 6;
    theirs.layerCount = 1;
    theirs.layers[0].layerID = 9;
    box.updateOtherNodesLayerSelection(&theirs);
    EXPECT_EQ(Layers(mine), (std::vector<int>{4, 6}));
}

// Only a selection node's box takes the reset; any other current element (or none) is left alone.
TEST(SelectionBox, ResetCurrentNodeSelectionChecksTheElement) {
    QuorvaleGlobalData data;
    SelectionNode node(&data);
    SelectionNodeUI selectionBox(&data);
    selectionBox.node = &node;
    selectionBox.selected = 1;
    node.layerCount = 1;
    node.layers[0].layerID = 3;
    NodeWithExternalControlsUI otherBox(&data);
    ConnectorUI connector(&data);
    for (GRBaseUIElement* current : std::vector<GRBaseUIElement*>{nullptr, &otherBox, &connector}) {
        data.currentElement = current;
        ResetCurrentNodeSelection(&data);
        EXPECT_EQ(node.layerCount, 1);
    }
    data.currentElement = &selectionBox;
    ResetCurrentNodeSelection(&data);
    EXPECT_EQ(node.layerCount, 0);
    ResetCurrentNodeSelection(nullptr);
}

TEST(DynamicsBox, PresetsApplyPostOpsMapsTheParentGroup) {
    QuorvaleGlobalData data;
    // Preset numbers 1 to 4: a group of the preset (10 -> 20), one outside it (30), "no group" (0),
    // and 5 listed twice (the last pair counts).
    data.persist.presetsUIDConversion = {{10, 1}, {30, 2}, {0, 3}, {50, 5}, {60, 5}, {70, 4}};
    data.persist.uidConversion = {{10, 20}, {60, 61}, {60, 62}};
    DynamicsNodeUI box(&data);
    struct Case {
        std::uint64_t presetNumber;
        std::uint64_t after;
    };
    for (const Case& c : {Case{1, 20}, Case{2, 30}, Case{3, 0}, Case{5, 61}, Case{4, 70}, Case{9, 0}}) {
        box.parentGroupUID = c.presetNumber;
        box.PresetsApplyPostOps();
        EXPECT_EQ(box.parentGroupUID, c.after) << c.presetNumber;
    }
}

TEST(GraphIO, ReferencesAndEvents) {
    QuorvaleGlobalData data;
    ConnectorUI connector(&data);
    data.currentElement = &connector;
    ResetReferencesToOldData(&data);
    EXPECT_EQ(data.currentElement, nullptr);
    EXPECT_FALSE(InUIEvent(&data));
    EXPECT_FALSE(InUIEvent(nullptr));
    // Without a host nothing opens, and an open group is not opened twice.
    data.editor.undoGroupOpen = 1;
    OpenUndoGroup(&data, "x");
    EXPECT_EQ(data.editor.undoGroupOpen, 1);
}

TEST(GraphIO, ReportKeepsTheFirstCause) {
    GraphIOReport report;
    EXPECT_FALSE(report.Failed());
    report.Fail("first");
    report.Fail("second");
    EXPECT_TRUE(report.Failed());
    EXPECT_EQ(report.What(), "first");
}

} // namespace
