// A UI group box's own actions inside the main effect reach the editor through the companion, as
// the host's editor panel answers functions 27 and 28: membership through HandleGroupAssign, open
// and close through HandleGroupCollapse.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/src/drawbot.h"
#include "host/src/editor_panel.h"
#include "host/src/host.h"
#include "tests/editor_panel/plugin/editor_panel_drive.h"

namespace {

using Add = EditorPanelDrive::Add;

// Describes one node for Build. parent is an index into the same node list, not a UID: with
// Box(kEditorNodePlain, 100, 100, 0) the node becomes a member of the first box, and -1 leaves it
// outside every group.
Add Box(int kind, int x, int y, int parent = -1, bool collapsed = false, bool selected = false) {
    Add a;
    a.kind = kind;
    a.x = x;
    a.y = y;
    a.parent = parent;
    a.collapsed = collapsed ? 1 : 0;
    a.selected = selected ? 1 : 0;
    return a;
}

class GroupPanel : public ::testing::Test {
protected:
    void SetUp() override {
        host::Host::Options options;
        options.record_calls = true;
        options.resource_folder = EDITOR_BASE_RESOURCE_DIR;
        h = std::make_unique<host::Host>(options);
        std::string error;
        // loadPlugins answers with the number of plug-ins loaded, so anything below 1 ends the
        // set-up here with the host's error text.
        ASSERT_GE(h->loadPlugins(EDITOR_PANEL_PLUGIN_DIR, &error), 1) << error;
        host::Plugin* main = h->findPlugin("KM Quorvale_effect_0_6");
        ASSERT_NE(main, nullptr);
        host::Comp* comp = h->newComp("Comp", 480, 320, 25, 2)->comp.get();
        host::Layer* layer = h->addSolid(*comp, "Solid", {1, 0.2, 0.2, 0.2}, 480, 320);
        ASSERT_EQ(h->applyEffect(*layer, *main, &effect), PF_Err_NONE);
        panel = std::make_unique<host::EditorPanel>(*h, *effect, 480, 320);
    }
    void TearDown() override {
        // The panel goes first, while the host and effect it refers to still exist, and so that
        // the count of live drawing objects below covers only what outlived it.
        panel.reset();
        EXPECT_EQ(host::liveDrawbotObjects(), 0u);
        host::releaseDrawbotObjects();
        // Errors the host gathered along the way fail the test even if the calls that caused them
        // returned PF_Err_NONE.
        if (h != nullptr)
            for (const std::string& e : h->errors)
                ADD_FAILURE() << e;
    }
    // The drive is taken by value and passed to the effect by address, so the answer is written
    // into this copy and returned while the caller's own stays as it was. The checks are not
    // fatal: after a failure the caller still gets a drive back.
    EditorPanelDrive Drive(EditorPanelDrive d) {
        EXPECT_EQ(h->cmdCompletelyGeneral(*effect, &d), PF_Err_NONE);
        EXPECT_EQ(d.done, 1);
        EXPECT_EQ(d.error, 0) << "op " << d.op;
        return d;
    }
    // Places the nodes in list order, which lets the tests address boxes[i] by the position in the
    // list. The list has to fit into the drive's add array.
    EditorPanelDrive Build(const std::vector<Add>& nodes) {
        EditorPanelDrive d;
        d.op = kEditorDriveBuild;
        d.addCount = static_cast<std::int32_t>(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i)
            d.add[i] = nodes[i];
        return Drive(d);
    }
    // The group box's action, then the editor as the companion's answer left it.
    EditorPanelDrive Action(std::uint64_t uid, int action) {
        EditorPanelDrive d;
        d.op = kEditorDriveGroupAction;
        d.uid = uid;
        d.fn = action;
        Drive(d);
        // The answer to the action itself is dropped. A second, default drive reads the boxes once
        // the first call has returned and the companion has done its part.
        return Drive(EditorPanelDrive{});
    }
    // Collects from the whole life of the host, oldest first, so the counts the tests compare add
    // up over all earlier actions.
    std::vector<std::string> Calls(const std::string& name) const {
        std::vector<std::string> args;
        for (const host::CallRecord& c : h->calls)
            if (c.name == name)
                args.push_back(c.args);
        return args;
    }

    std::unique_ptr<host::Host> h;
    host::EffectInstance* effect = nullptr;
    // Declared after the host, so that it is destroyed before the host it refers to.
    std::unique_ptr<host::EditorPanel> panel;
};

// Action 1 is a toggle that works on the selection: the selected loose node joins the group, and
// the same action on the same node takes it out again.
TEST_F(GroupPanel, AddOrRemoveReachesHandleGroupAssign) {
    // 0: the group; 1: a member; 2: a loose node, selected.
    const EditorPanelDrive built =
        Build({Box(kEditorNodeGroupBox, 0, 0, -1, true), Box(kEditorNodePlain, 100, 100, 0),
               Box(kEditorNodePlain, 300, 200, -1, false, true)});
    // Fatal, because the lines below index the boxes.
    ASSERT_EQ(built.boxCount, 3);
    const std::uint64_t group = built.boxes[0].uid;
    // A parentGroup of 0 means that the node is in no group.
    EXPECT_EQ(built.boxes[2].parentGroup, 0u);

    EditorPanelDrive d = Action(group, 1);
    EXPECT_EQ(Calls("QRV_27"), (std::vector<std::string>{std::to_string(group)}));
    EXPECT_EQ(d.boxes[2].parentGroup, group) << "the selected node joined the group";
    EXPECT_FALSE(d.boxes[2].visible) << "inside the collapsed group";
    EXPECT_EQ(d.boxes[1].parentGroup, group);

    // With the same selection the second time it leaves again.
    EditorPanelDrive select;
    select.op = kEditorDriveSelect;
    // Bit n of the mask selects box n, so 1 << 2 picks the loose node alone. Selecting it again
    // makes the second action independent of the selection the first one left.
    select.mask = 1u << 2;
    Drive(select);
    d = Action(group, 1);
    EXPECT_EQ(Calls("QRV_27").size(), 2u);
    EXPECT_EQ(d.boxes[2].parentGroup, 0u);
    EXPECT_TRUE(d.boxes[2].visible);
}

// The steps build on each other: the group starts collapsed, and each action flips the state the
// step before it left. Action 2 first sends ",1" and opens the group, then sends ",0" and closes
// it; action 3 repeats the same pair.
TEST_F(GroupPanel, OpenCloseAndDoubleClickReachHandleGroupCollapse) {
    const EditorPanelDrive built =
        Build({Box(kEditorNodeGroupBox, 0, 0, -1, true), Box(kEditorNodePlain, 100, 100, 0)});
    const std::uint64_t group = built.boxes[0].uid;
    const std::string uid = std::to_string(group);
    ASSERT_FALSE(built.boxes[1].visible);

    struct Step {
        int action;
        const char* args; // behind the UID: the collapsed flag the group had
        bool collapsedAfter;
    };
    const Step steps[] = {{2, ",1", false}, {2, ",0", true}, {3, ",1", false}, {3, ",0", true}};
    for (const Step& s : steps) {
        SCOPED_TRACE("action " + std::to_string(s.action));
        const EditorPanelDrive d = Action(group, s.action);
        // Fatal, since back() on an empty list is undefined.
        ASSERT_FALSE(Calls("QRV_28").empty());
        EXPECT_EQ(Calls("QRV_28").back(), uid + s.args);
        EXPECT_EQ(d.boxes[0].collapsed, s.collapsedAfter ? 1 : 0);
        EXPECT_EQ(d.boxes[1].visible, s.collapsedAfter ? 0 : 1) << "the member shows while the group is open";
    }
    // One call for each of the four steps, so no action reached the companion twice.
    EXPECT_EQ(Calls("QRV_28").size(), 4u);
}

} // namespace
