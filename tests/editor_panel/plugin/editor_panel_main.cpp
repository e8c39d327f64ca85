// The main effect, as built from its own sources (its editor panel entry included), with one more
// request for the editor tests: a completely-general record tagged "EdPanelDrv" builds a graph of
// test nodes in the instance's editor, sets selections, calls the companion's group functions from
// inside the effect, and describes the editor. Every other command goes to the main effect's entry.
#include <cstdio>
#include <cstring>
#include <vector>

#include "Quorvale_effect/AE/main/EditorPanelEntry.h"
#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/AE/main/QuorvaleInstanceData.h"
#include "Quorvale_effect/AE/main/SequenceDataVars.h"
#include "Quorvale_effect/params/QuorvaleEffectParams.h"
#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "Quorvale_panel/AE/core/ConnectorData.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "editor/MainUiContainer.h"
#include "framework/arb/GRFX_AE_Arb_Handler.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "nodes/NodeKindUIs.h"
#include "plugin_shell/GraphStore.h"
#include "tests/editor_panel/plugin/editor_panel_drive.h"

namespace {

// Adds a test request to the main effect's entry point. A tagged record goes through Drive, which
// finds the instance's editor, carries out one operation on it and has Describe write the
// resulting state back into the same record. Errors travel in the record, not in the returned
// code. Ordinary commands go on to the effect's own entry with a static description, for which
// MakeDefaultArb adapts CreateDefaultArb to the expected callback by passing null as the last
// argument.
PF_Err MakeDefaultArb(PF_InData* in_data, PF_OutData* out_data, PF_ArbitraryH* slot) {
    return CreateDefaultArb(in_data, out_data, slot, nullptr);
}

class UnselectableBox : public BasicNodeUI {
public:
    explicit UnselectableBox(GR_UIGlobalData* globalData) : BasicNodeUI(globalData) {}
    const char* GetClassName() const override { return "EditorPanelUnselectableBox"; }
    bool IsSelectable() override { return false; }
};

class EditorPanelTestNode : public BasicNodeData {
public:
    explicit EditorPanelTestNode(GR_UIGlobalData* globalData = nullptr) : BasicNodeData(globalData) {}
    const char* GetClassName() const override { return "EditorPanelTestNode"; }
    void SetupNewNode() override {
        AddConnector(new ConnectorData(KM_ConnectorInput));
        AddConnector(new ConnectorData(KM_ConnectorOutput));
    }
    // Chooses the box from kind, so kind must be set before the container is asked to create the
    // node's box. The group box kind returns early and keeps the title and icon its own class
    // gives it.
    BasicDataFacilities* CreateNodeUI(GR_UIGlobalData* globalData) override {
        if (kind == kEditorNodeGroupBox)
            return new UIGroupNodeUI(globalData);
        BasicNodeUI* box =
            kind == kEditorNodeUnselectable ? new UnselectableBox(globalData) : new BasicNodeUI(globalData);
        std::snprintf(box->title, sizeof box->title, "%s", kind == kEditorNodeGroup ? "Group" : "Node");
        std::snprintf(box->kindLabel, sizeof box->kindLabel, "%s", "Test");
        box->iconImageIndex = kind == kEditorNodeGroup ? 60 : 21;
        return box;
    }
    std::int32_t kind = kEditorNodePlain;
};

// Copies the editor's state into the record. The counts restart at zero on each call, so entries
// beyond them can be left from an earlier request.
void Describe(QuorvaleGlobalData* data, MainUiContainer* container, EditorPanelDrive& d) {
    d.boxCount = 0;
    for (BasicNodeUI* box : container->NodeBoxes()) {
        // Boxes past the sixteenth are dropped, and the count then reads 16 whether or not there
        // were more.
        if (d.boxCount == EditorPanelDrive::kMaxNodes)
            break;
        EditorPanelDrive::Box& b = d.boxes[d.boxCount++];
        b.uid = box->uid;
        b.parentGroup = box->parentGroupUID;
        b.top = box->rect.top;
        b.left = box->rect.left;
        b.bottom = box->rect.bottom;
        b.right = box->rect.right;
        b.nestingDepth = box->nestingDepth;
        b.visible = box->visible ? 1 : 0;
        b.selected = box->selected;
        b.collapsed = box->collapsed;
    }
    d.childCount = 0;
    for (BasicDataFacilities* child : container->children) {
        if (d.childCount == EditorPanelDrive::kMaxChildren)
            break;
        // Names longer than 31 characters are cut to fit the 32 byte slot with its terminator.
        std::snprintf(d.children[d.childCount++], sizeof d.children[0], "%s", child->GetClassName());
    }
    // Without an overview these fields keep the values the sender put in them.
    if (container->overview != nullptr) {
        const GR_Rect& r = container->overview->rect;
        d.overviewTop = r.top;
        d.overviewLeft = r.left;
        d.overviewBottom = r.bottom;
        d.overviewRight = r.right;
        d.overviewHit = container->overview->hit ? 1 : 0;
    }
    d.graphChanged = data->editor.graphChanged;
    d.containerWidth = container->rect.right - container->rect.left;
    d.containerHeight = container->rect.bottom - container->rect.top;
}

// Carries out one request. error is not cleared here, so the sender must pass it as zero to tell
// success from failure.
void Drive(PF_InData* in, EditorPanelDrive& d) {
    // The static initializer registers the test classes once, on the first request, under the same
    // names their GetClassName returns.
    static const bool registered = [] {
        GRFX_RegisterClass("EditorPanelTestNode", &GRFX_MakeClass<EditorPanelTestNode>);
        GRFX_RegisterClass("EditorPanelUnselectableBox", &GRFX_MakeClass<UnselectableBox>, &CopyNodeUI);
        return true;
    }();
    (void)registered;
    QuorvaleDataAccess access;
    QuorvaleGlobalData* data = GetQuorvaleData(in, access);
    SequenceDataVars* session = access.Session();
    MainUiContainer* container = session != nullptr ? session->uiContainer : nullptr;
    if (data == nullptr || container == nullptr) {
        d.error = -1;
        return;
    }
    switch (d.op) {
    case kEditorDriveBuild: {
        std::vector<BasicNodeUI*> boxes;
        for (int i = 0; i < d.addCount && i < EditorPanelDrive::kMaxNodes; ++i) {
            BasicNodeUI* box = nullptr;
            if (d.add[i].kind == kEditorNodeUIGroup) {
                auto* node = dynamic_cast<BasicNodeData*>(GRFX_CreateClass(data, "UIGroupNode"));
                box = node != nullptr ? container->CreateNewNodeOrPlainBox(node) : nullptr;
            } else {
                auto* node = new EditorPanelTestNode;
                // kind, type code and signature are set before CreateNewNode, because the box is
                // chosen from kind while the node is being added.
                node->kind = d.add[i].kind;
                if (node->kind == kEditorNodeGroup || node->kind == kEditorNodeGroupBox) {
                    node->typeCode = -1;
                    node->nodeSignature = KM_FourCharCode('g', 'r', 'u', 'p');
                }
                box = container->CreateNewNode(node);
            }
            // Leaves at once, without describing; nodes added earlier in this request stay in the
            // editor.
            if (box == nullptr) {
                d.error = -2;
                return;
            }
            box->MoveTo(d.add[i].x, d.add[i].y);
            boxes.push_back(box);
        }
        // Parents are linked in a second pass because a node may name one that comes later in the
        // list: with add[0].parent = 2, the third box has no uid until the first loop ends. An
        // index outside the list, such as -1, leaves the box's group untouched.
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const int parent = d.add[i].parent;
            if (parent >= 0 && static_cast<std::size_t>(parent) < boxes.size())
                boxes[i]->parentGroupUID = boxes[static_cast<std::size_t>(parent)]->uid;
            boxes[i]->collapsed = d.add[i].collapsed;
            boxes[i]->selected = d.add[i].selected;
        }
        container->CheckGroupsVisibility();
        // Saving comes last, so that the links, flags and refreshed visibility are already in
        // place, and its result becomes the request's error.
        d.error = SerializeData(data, &session->loadedGeneralState);
        break;
    }
    case kEditorDriveSelect: {
        // Bits follow the order of NodeBoxes, the same order Describe writes: a mask of 5 selects
        // boxes 0 and 2 and clears the others. The flag is written directly, so IsSelectable is
        // not asked.
        std::uint32_t bit = 1;
        for (BasicNodeUI* box : container->NodeBoxes()) {
            box->selected = (d.mask & bit) != 0 ? 1 : 0;
            bit <<= 1;
        }
        break;
    }
    case kEditorDriveCompanion: {
        QuorvaleSuiteHandler companion(in->pica_basicP);
        // Any fn other than 27 is taken as the open or close call, and only that one reads open.
        d.error =
            d.fn == 27 ? companion->QRV_GroupMembership(d.uid) : companion->QRV_GroupOpen(d.uid, d.open);
        break;
    }
    case kEditorDriveGroupAction: {
        // The cast gives null both for an unknown uid and for a box that is not a group, so either
        // ends in -3.
        auto* group = dynamic_cast<UIGroupNodeUI*>(container->FindNodeByIdentifier(d.uid));
        if (group == nullptr) {
            d.error = -3;
            break;
        }
        switch (d.fn) {
        case 1:
            UIGroupNodeCallFromContextMenuAddRemove(group);
            break;
        case 2:
            UIGroupNodeCallFromContextMenuOpenClose(group);
            break;
        case 3:
            group->MouseDoubleClick();
            break;
        case 4:
            group->openFrame->Layout();
            // The press goes straight to the header element, with no pointer position set here.
            group->openFrame->header->MouseDown();
            break;
        default:
            d.error = -4;
            break;
        }
        break;
    }
    default:
        break;
    }
    // Reached after every operation that does not return early, including an unknown one and the
    // -3 and -4 errors, so the sender still gets the editor's state.
    Describe(data, container, d);
}

} // namespace

QUORVALE_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                      PF_ParamDef* params[], PF_LayerDef* output, void* extra) {
    // Comparing 11 bytes takes in the terminator, so a longer tag with the same beginning does not
    // match. Other general commands fall through to the effect.
    if (cmd == PF_Cmd_COMPLETELY_GENERAL && extra != nullptr && std::memcmp(extra, "EdPanelDrv", 11) == 0) {
        auto& d = *static_cast<EditorPanelDrive*>(extra);
        try {
            Drive(in_data, d);
        } catch (...) {
            // No exception may cross into the host, so whatever is thrown becomes an error code in
            // the record.
            d.error = -100;
        }
        // Set after failures too: done says only that the request arrived here, and error tells
        // how it went.
        d.done = 1;
        return PF_Err_NONE;
    }
    static const QuorvaleEffectDescription effect{QuorvaleEffectParams(), MakeDefaultArb, HandleArbitrary};
    return QuorvaleEffectEntry(effect, cmd, in_data, out_data, params, output, extra);
}

QUORVALE_EXPORT PF_Err EditorPanelEntryFunc(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                            QRV_EditorPanelOp* op) {
    return QuorvaleEditorPanelEntry(in_data, out_data, params, op);
}
