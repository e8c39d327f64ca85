// The request a test sends to the editor-panel test build of the main effect, and its answer.
#pragma once

#include <cstdint>

enum EditorPanelDriveOp : std::int32_t {
    // Adds the nodes of `add` to the editor (each box's top-left corner at (x, y)), puts each into the
    // group of the node at `parent` (-1: none), sets the collapsed and selected flags, refreshes
    // group visibility, saves the graph and describes.
    kEditorDriveBuild,
    // Describes the editor as it stands.
    kEditorDriveDescribe,
    // Selects the boxes whose index bit is set in `mask` and clears the others.
    kEditorDriveSelect,
    // From inside the main effect, as a group box's actions do: companion function 27 (`fn` 27,
    // `uid`) or 28 (`fn` 28, `uid`, `open`).
    kEditorDriveCompanion,
    // The action `fn` of the UI group box with `uid` (a kEditorNodeGroupBox): 1 add or remove,
    // 2 open or close, 3 a double click, 4 a press on its open frame's header.
    kEditorDriveGroupAction,
};

// Node kinds of the test build.
enum EditorPanelNodeKind : std::int32_t {
    kEditorNodePlain = 0,        // one input, one output, a plain box
    kEditorNodeGroup = 1,        // a UI group: type code -1, signature 'grup'
    kEditorNodeUnselectable = 2, // a box whose IsSelectable answers false
    kEditorNodeUIGroup = 3,      // the system's UI group node with its own box and controls effect
    kEditorNodeGroupBox = 4,     // a test node with the group's type and signature shown by UIGroupNodeUI
};

struct EditorPanelDrive {
    static constexpr int kMaxNodes = 16;
    static constexpr int kMaxChildren = 12;

    char tag[11] = {'E', 'd', 'P', 'a', 'n', 'e', 'l', 'D', 'r', 'v', 0};
    std::int32_t op = kEditorDriveDescribe;
    std::int32_t done = 0;
    std::int32_t error = 0;

    // ---- In ----
    struct Add {
        std::int32_t kind = kEditorNodePlain;
        std::int32_t x = 0, y = 0;
        std::int32_t parent = -1;
        std::uint8_t collapsed = 0;
        std::uint8_t selected = 0;
    };
    std::int32_t addCount = 0;
    Add add[kMaxNodes];
    std::uint32_t mask = 0;
    std::int32_t fn = 0;
    std::uint64_t uid = 0;
    std::int32_t open = 0;

    // ---- Out ----
    struct Box {
        std::uint64_t uid = 0;
        std::uint64_t parentGroup = 0;
        std::int32_t top = 0, left = 0, bottom = 0, right = 0;
        std::int32_t nestingDepth = 0;
        std::uint8_t visible = 0, selected = 0, collapsed = 0;
    };
    std::int32_t boxCount = 0;
    Box boxes[kMaxNodes];
    std::int32_t childCount = 0;
    char children[kMaxChildren][32] = {};
    std::int32_t overviewTop = 0, overviewLeft = 0, overviewBottom = 0, overviewRight = 0;
    std::uint8_t overviewHit = 0;
    std::uint8_t graphChanged = 0;
    std::int32_t containerWidth = 0, containerHeight = 0;
};
