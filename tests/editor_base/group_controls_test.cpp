// A UI group's controls effect (the host layer's stand-in) with the group's parameter handler: the
// collapse switch and the membership button reach the companion, the parameter-UI refresh shows the
// stored box's collapsed flag, and the preset handler's "general" member carries that flag.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/link/QuorvaleIdentityTable.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/memory/GRFX_ScopedMem.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/uid/GR_UID.h"
#include "host/src/host.h"
#include "nodes/NodeKindUIs.h"
#include "nodes/NodeKinds.h"
#include "nodes/ops/NodePresetHandlers.h"
#include "plugin_shell/IdentityVariables.h"
#include "plugin_shell/MainEffectAccess.h"

namespace {

constexpr std::uint64_t kGroupUID = 4242;
constexpr int kCollapse = 7, kMembership = 8;

class GroupControls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterNodeKindClasses(); }

    void SetUp() override {
        std::string error;
        ASSERT_EQ(h.loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        ASSERT_GE(h.loadPlugins(QUORVALE_STANDIN_DIR, &error), 1) << error;
        ASSERT_NE(h.findPlugin("KM_Qorvle_cntrls_uigroups_1"), nullptr);
        host::Comp* comp = h.newComp("Comp", 64, 48, 25, 2)->comp.get();
        layer = h.addSolid(*comp, "Solid", {1, 1, 1, 1}, 64, 48);
        data.host.pica_basicP = h.basicSuite();
        data.host.layer = reinterpret_cast<AEGP_LayerH>(layer);
        AEGP_SuiteHandler suites(h.basicSuite());
        IdentityVariables ids{};
        ASSERT_EQ(GetKey(suites, ids), A_Err(0));
        ASSERT_NE(ids.controls[kIdentityUIGroups].installedKey, 0);
        effect = std::make_unique<GR_AE_EffectObj>(h.basicSuite());
        ASSERT_EQ(AddControlsEffect("UIGroupNode", "Group", kGroupUID,
                                    ids.controls[kIdentityUIGroups].installedKey, &data, effect.get()),
                  A_Err(0));
        ASSERT_FALSE(layer->effects.empty());
        instance = layer->effects.back().get();
    }
    void TearDown() override {
        effect.reset();
        h.exit();
        for (const std::string& e : h.errors)
            ADD_FAILURE() << "host reported: " << e;
    }

    // Stores a group box record with the flag in the controls effect.
    void StoreBox(std::uint8_t collapsed) {
        UIGroupNodeUI box(&data);
        box.uid = kGroupUID;
        box.collapsed = collapsed;
        std::vector<char> bytes(box.SerializeGetSize());
        box.Serialize(bytes.data());
        SetControlsEffectUIData(effect->Effect(), &data, bytes.data(), std::int32_t(bytes.size()),
                                GR_GenerateUID64(), false);
    }
    // The collapsed flag of the box record stored in the controls effect; -1 without one.
    int StoredCollapsed() {
        GRFX_ScopedMem block;
        const std::int32_t length = GetControlsEffectUIData(effect->Effect(), &data, block);
        if (length <= 0)
            return -1;
        std::unique_ptr<GRFX_SerializingClass> object(
            GRFX_LoadObjectTree(&data, block.GetMem(), std::size_t(length)));
        auto* box = dynamic_cast<UIGroupNodeUI*>(object.get());
        return box != nullptr ? box->collapsed : -1;
    }
    std::vector<std::string> Calls(const std::string& name) const {
        std::vector<std::string> args;
        for (const host::CallRecord& c : h.calls)
            if (c.name == name)
                args.push_back(c.args);
        return args;
    }
    double Collapse() { return h.streamValueAt(*instance, kCollapse, 0).v[0]; }

    host::Host h{host::Host::Options::recordingCalls()};
    host::Layer* layer = nullptr;
    QuorvaleGlobalData data;
    std::unique_ptr<GR_AE_EffectObj> effect;
    host::EffectInstance* instance = nullptr;
};

TEST_F(GroupControls, TheSwitchAndTheButtonReachTheCompanion) {
    const std::string uid = std::to_string(kGroupUID);
    struct Step {
        int index;
        double value;
        const char* call;
        std::string args;
    };
    const Step steps[] = {
        {kCollapse, 0, "QRV_28", uid + ",1"}, // switched off: open the group
        {kCollapse, 1, "QRV_28", uid + ",0"},
        {kMembership, 0, "QRV_27", uid},
    };
    for (const Step& s : steps) {
        const std::size_t before = Calls(s.call).size();
        host::Value v;
        v.v[0] = s.value;
        ASSERT_EQ(h.setParam(*instance, s.index, v), PF_Err_NONE) << s.index;
        const std::vector<std::string> calls = Calls(s.call);
        ASSERT_EQ(calls.size(), before + 1) << s.index << " = " << s.value;
        EXPECT_EQ(calls.back(), s.args);
    }
    EXPECT_EQ(Calls("QRV_27").size(), 1u);
}

TEST_F(GroupControls, TheRefreshShowsTheStoredCollapsedFlag) {
    for (std::uint8_t collapsed : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(0)}) {
        StoreBox(collapsed);
        ASSERT_EQ(StoredCollapsed(), collapsed);
        ASSERT_EQ(h.cmdUpdateParamsUI(*instance), PF_Err_NONE);
        EXPECT_EQ(Collapse(), double(collapsed));
    }
    // A refresh that finds the value right changes nothing in the host's history.
    const std::size_t undo = h.undoStack().size();
    ASSERT_EQ(h.cmdUpdateParamsUI(*instance), PF_Err_NONE);
    EXPECT_EQ(Collapse(), 0.0);
    EXPECT_EQ(h.undoStack().size(), undo);
}

// A host undo of a change to the stored box reaches the refresh: the switch shows the flag the undo
// restored, and a redo brings the change back.
TEST_F(GroupControls, TheRefreshTakesBackAnUndoneChange) {
    StoreBox(0);
    ASSERT_EQ(h.cmdUpdateParamsUI(*instance), PF_Err_NONE);
    ASSERT_EQ(Collapse(), 0.0);
    const std::size_t open = h.undoStack().size();
    StoreBox(1);
    ASSERT_EQ(h.cmdUpdateParamsUI(*instance), PF_Err_NONE);
    ASSERT_EQ(Collapse(), 1.0);

    // Back to the open group: the stored box and the switch the refresh wrote.
    std::size_t undone = 0;
    while (h.undoStack().size() > open) {
        ASSERT_TRUE(h.undo());
        ++undone;
    }
    ASSERT_EQ(h.cmdUpdateParamsUI(*instance), PF_Err_NONE);
    EXPECT_EQ(Collapse(), 0.0);
    EXPECT_EQ(StoredCollapsed(), 0);

    for (std::size_t i = 0; i < undone; ++i)
        ASSERT_TRUE(h.redo());
    ASSERT_EQ(h.cmdUpdateParamsUI(*instance), PF_Err_NONE);
    EXPECT_EQ(Collapse(), 1.0);
    EXPECT_EQ(StoredCollapsed(), 1);
}

TEST_F(GroupControls, ThePresetCarriesTheCollapsedFlag) {
    auto general = [&](UIGroupNodePresetHandler& handler) {
        std::unique_ptr<GRFX_JsonItem> item(handler.ProcessCreateDataGeneral());
        const GRFX_JsonItem* value = item != nullptr ? (*item)("uiGroupCollapse") : nullptr;
        return value != nullptr && value->type == GRFX_JSON_NUMBER ? value->number : -1.0;
    };
    std::unique_ptr<QuorvaleNodePresetHadler> made(
        NodePresetHandlerFor("UIGroupNode", effect->Effect(), h.basicSuite()));
    auto* handler = dynamic_cast<UIGroupNodePresetHandler*>(made.get());
    ASSERT_NE(handler, nullptr);

    // Without a stored box a group counts as collapsed; then the stored box's flag.
    EXPECT_EQ(general(*handler), 1.0);
    StoreBox(0);
    EXPECT_EQ(general(*handler), 0.0);
    StoreBox(1);
    EXPECT_EQ(general(*handler), 1.0);

    // The whole node as written: its type name, then the general member.
    std::unique_ptr<GRFX_JsonItem> built(handler->ProcessCreateData());
    ASSERT_NE(built, nullptr);
    std::string text;
    built->Stringify(&text);
    auto node = std::make_unique<GRFX_JsonItem>();
    ASSERT_TRUE(node->Parse(text.c_str())) << text;
    const GRFX_JsonItem* type = (*node)("nodeType");
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->text, "UIGroups");
    const GRFX_JsonItem* generalItem = (*node)("general");
    ASSERT_NE(generalItem, nullptr);
    const GRFX_JsonItem* collapse = (*generalItem)("uiGroupCollapse");
    ASSERT_NE(collapse, nullptr);
    EXPECT_EQ(collapse->number, 1.0);

    // Applying: a number sets the stored flag; anything else leaves it.
    struct Apply {
        const char* general; // null: no general member
        int stored;
    };
    const Apply applies[] = {
        {"{\"uiGroupCollapse\": 0}", 0},
        {nullptr, 0},
        {"{}", 0},
        {"{\"uiGroupCollapse\": \"1\"}", 0},
        {"{\"uiGroupCollapse\": 2}", 1},
        {"{\"other\": 0}", 1},
    };
    for (const Apply& a : applies) {
        std::unique_ptr<GRFX_JsonItem> item;
        if (a.general != nullptr) {
            item.reset(new GRFX_JsonItem());
            ASSERT_TRUE(item->Parse(a.general)) << a.general;
        }
        handler->ProcessApplyGeneral(item.get());
        EXPECT_EQ(StoredCollapsed(), a.stored) << (a.general != nullptr ? a.general : "none");
    }

    // A handler given the group's box reads and sets the box.
    UIGroupNodeUI box(&data);
    box.collapsed = 0;
    handler->groupUI = &box;
    EXPECT_EQ(general(*handler), 0.0);
    std::unique_ptr<GRFX_JsonItem> item(new GRFX_JsonItem());
    ASSERT_TRUE(item->Parse("{\"uiGroupCollapse\": 1}"));
    handler->ProcessApplyGeneral(item.get());
    EXPECT_EQ(box.collapsed, 1);
    EXPECT_EQ(StoredCollapsed(), 1) << "the stored record is not touched";
    // The member as a built document holds it is read as well.
    box.collapsed = 0;
    handler->ProcessApplyGeneral((*built)("general"));
    EXPECT_EQ(box.collapsed, 1);
    box.collapsed = 0;
    handler->ProcessApplyGeneral((*node)("general"));
    EXPECT_EQ(box.collapsed, 1);
}

} // namespace
