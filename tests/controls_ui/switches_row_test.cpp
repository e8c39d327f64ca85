// A controls effect's switches row (title area of parameter 5) driven through the host, with the main
// effect on the same layer: what each switch shows and writes, and what it tells the main effect and
// the companion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/boxes/BasicNodeUI.h"
#include "Quorvale_panel/AE/core/BasicNodeData.h"
#include "controls/ui/ControlsSwitches.h"
#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/uid/GR_UID.h"
#include "nodes/NodeKinds.h"
#include "tests/controls_ui/controls_ui_fixture.h"

namespace {

using controls_ui_test::ControlsUiMainFixture;

constexpr const char* kTransformMatch = "KM_Qorvle_cntrls_transform_1";
constexpr std::uint64_t kNodeUID = 777;
// The values are positions in row->children, so the order here must match the order in which the
// row holds its buttons; ButtonAt and Click index with them.
enum Button { kVisibility, kSolo, kShy, kHelpers, kLocate };

// Start stores the node record and the box record and then opens the row, so the first draw
// already finds both. Tests then click through the host and judge the result in three places: the
// image a button shows, the stored records with their state numbers, and the calls the host
// logged. The raw pointers are borrowed; ref is the one object this class owns.
class SwitchesRow : public ControlsUiMainFixture {
protected:
    // A transform node's controls effect with its records, and the row's context (300 wide).
    void Start(bool enabled, bool solo, bool shy, bool helpers) {
        controls = AddNode("TransformNode", kTransformMatch, kNodeUID);
        ASSERT_NE(controls, nullptr);
        StoreNode(enabled, solo);
        StoreBox(shy, helpers, true);
        OpenRow();
    }
    void OpenRow() {
        ui = &Open(*controls, 5, PF_EA_PARAM_TITLE, 300, 17);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        FindRow(Port(*ui, 5, PF_EA_PARAM_TITLE));
    }
    void FindRow(Quorvale_ControlParamUIPort* port) {
        ASSERT_NE(port, nullptr);
        row = dynamic_cast<QuorvaleControlsSwitchesUI*>(port->Root());
        ASSERT_NE(row, nullptr);
    }
    // Looks the effect up by its present index and hands out its reference. The wrapper is held in
    // ref and the next call replaces it, so use the result at once and do not keep it across
    // another call. EXPECT is used because ASSERT needs a function that returns void.
    AEGP_EffectRefH ControlsRef() {
        ref = std::make_unique<GR_AE_EffectObj>(h->basicSuite());
        EXPECT_EQ(ref->GetFromLayer(data.host.layer, IndexOf(controls)), A_Err(0));
        return ref->Effect();
    }
    void StoreNode(bool enabled, bool solo) {
        std::unique_ptr<GRFX_SerializingClass> object(GRFX_CreateClass(&data, "TransformNode"));
        auto* node = dynamic_cast<BasicNodeData*>(object.get());
        ASSERT_NE(node, nullptr);
        node->uid = kNodeUID;
        node->enabled = enabled;
        node->solo = solo;
        std::vector<char> bytes(node->SerializeGetSize());
        // Serialize returns the end of what it wrote, and the stored length is taken from that,
        // not from the size of the buffer.
        const char* end = node->Serialize(bytes.data());
        SetControlsEffectData(ControlsRef(), &data, bytes.data(), std::int32_t(end - bytes.data()),
                              GR_GenerateUID64(), false);
    }
    // The selected flag has no button of its own; it is a parameter so that the shy test can start
    // from a selected box and see the click clear it.
    void StoreBox(bool shy, bool helpers, bool selected) {
        std::unique_ptr<GRFX_SerializingClass> object(GRFX_CreateClass(&data, "TransformNodeUI"));
        auto* box = dynamic_cast<BasicNodeUI*>(object.get());
        ASSERT_NE(box, nullptr);
        box->uid = kNodeUID;
        box->iconImageIndex = 36;
        box->shy = shy;
        box->helpers = helpers;
        box->selected = selected;
        std::vector<char> bytes(box->SerializeGetSize());
        const char* end = box->Serialize(bytes.data());
        SetControlsEffectUIData(ControlsRef(), &data, bytes.data(), std::int32_t(end - bytes.data()),
                                GR_GenerateUID64(), false);
    }
    // The stored records, read back as objects.
    std::unique_ptr<GRFX_SerializingClass> Stored(bool ui) {
        GRFX_ScopedMem block;
        const std::int32_t length = ui ? GetControlsEffectUIData(ControlsRef(), &data, block)
                                       : GetControlsEffectData(ControlsRef(), &data, block);
        if (length <= 0)
            return nullptr;
        return std::unique_ptr<GRFX_SerializingClass>(
            GRFX_LoadObjectTree(&data, block.GetMem(), std::size_t(length)));
    }
    // The state numbers are compared just for equal or different; their values mean nothing to the
    // tests.
    std::uint64_t DataState() { return GetControlsEffectDataState(ControlsRef(), &data); }
    std::uint64_t UIState() { return GetControlsEffectUIDataState(ControlsRef(), &data); }

    QuorvaleControlsSwitchesButtonUI* ButtonAt(int i) const {
        return dynamic_cast<QuorvaleControlsSwitchesButtonUI*>(row->children.at(std::size_t(i)));
    }
    int Image(int i) const { return ButtonAt(i)->currentImage; }
    // Clicks 4 pixels inside the button's corner and then draws, so that Image afterwards tells
    // what a fresh draw shows. With the row at 182, Solo starts at 182 + 18 = 200 and is hit at x
    // = 204.
    void Click(int i) {
        const GR_Rect r = ButtonAt(i)->rect;
        ASSERT_EQ(ui->click(r.left + 4, r.top + 4), PF_Err_NONE);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
    }
    double MainParam(int index) { return h->streamValueAt(*main, index, 0).v[0]; }

    host::EffectInstance* controls = nullptr;
    host::UiContext* ui = nullptr;
    QuorvaleControlsSwitchesUI* row = nullptr;
    std::unique_ptr<GR_AE_EffectObj> ref;
};

TEST_F(SwitchesRow, EachSwitchShowsTheStoredFlagAtEveryDraw) {
    // Visibility is stored as off and the other three as on, so each image is the opposite of the
    // default a row without data shows: 56 against 57 for visibility, 55 against 54 for solo.
    Start(false, true, true, true);
    EXPECT_EQ(Image(kVisibility), 56);
    EXPECT_EQ(Image(kSolo), 55);
    EXPECT_EQ(Image(kShy), 53);
    EXPECT_EQ(Image(kHelpers), 49);
    EXPECT_EQ(Image(kLocate), 50);
    EXPECT_STREQ(row->title, "Transform") << "the stored box's title";
    EXPECT_EQ(row->nodeImage, 36);
    // The buttons sit half the width (rounded up) plus 32 right of the area, 18 apart.
    EXPECT_EQ(row->rect.left, 182);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ButtonAt(i)->rect.left - row->rect.left, 18 * i) << i;

    // Changed elsewhere (the editor, an undo): shown at the next draw.
    StoreNode(true, false);
    // Both records are rewritten without a click, so it takes a fresh read during the draw to
    // bring the new images.
    StoreBox(false, false, false);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(Image(kVisibility), 57);
    EXPECT_EQ(Image(kSolo), 54);
    EXPECT_EQ(Image(kShy), 52);
    EXPECT_EQ(Image(kHelpers), 48);
}

TEST_F(SwitchesRow, ATwoStateClickAlternatesAndStoresOneRecord) {
    Start(true, false, false, false);
    struct Case {
        const char* name;
        int button;
        // off is the image before the first click and on the image after it. For visibility that
        // makes off 57, the image of an enabled node, since Start stores enabled as true.
        int off, on;
        // True when the flag lives in the box record (shy, helpers), false for the node record
        // (visibility, solo); it picks the state number to watch.
        bool uiRecord;
    };
    const Case cases[] = {
        {"visibility", kVisibility, 57, 56, false},
        {"solo", kSolo, 54, 55, false},
        {"shy", kShy, 52, 53, true},
        {"helpers", kHelpers, 48, 49, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int first = Image(c.button);
        EXPECT_EQ(first, c.off);
        const std::uint64_t before = c.uiRecord ? UIState() : DataState();
        Click(c.button);
        EXPECT_EQ(Image(c.button), c.on);
        const std::uint64_t after = c.uiRecord ? UIState() : DataState();
        EXPECT_NE(after, before);
        // One undo step takes it back, and the next draw shows it.
        ASSERT_TRUE(h->undo());
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(Image(c.button), c.off);
        ASSERT_TRUE(h->redo());
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(Image(c.button), c.on);
        // The second click puts the flag back, so the record read after the loop has its starting
        // values again.
        Click(c.button);
        EXPECT_EQ(Image(c.button), c.off);
    }
    auto node = Stored(false);
    ASSERT_NE(dynamic_cast<BasicNodeData*>(node.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<BasicNodeData*>(node.get())->enabled);
}

TEST_F(SwitchesRow, SoloAndHelpersOnTurnTheMainEffectsSwitchesOnAndOffLeavesThem) {
    Start(true, false, false, false);
    ASSERT_EQ(MainParam(kMainParamSolo), 0.0);
    ASSERT_EQ(MainParam(kMainParamDrawHelpers), 0.0);
    // Read before the click, since the check further down is that the value moved, whatever the
    // new value is.
    const double invalidate = MainParam(kMainParamInvalidate);
    Click(kSolo);
    EXPECT_EQ(MainParam(kMainParamSolo), 1.0);
    EXPECT_NE(MainParam(kMainParamInvalidate), invalidate) << "the main effect renders again";
    Click(kSolo);
    EXPECT_EQ(Image(kSolo), 54);
    EXPECT_EQ(MainParam(kMainParamSolo), 1.0) << "off leaves the main effect's Solo on";

    Click(kHelpers);
    EXPECT_EQ(MainParam(kMainParamDrawHelpers), 1.0);
    Click(kHelpers);
    EXPECT_EQ(MainParam(kMainParamDrawHelpers), 1.0);
    // Undo groups of the three are named alike.
    bool named = false;
    for (const std::string& args : Calls("StartUndoGroup"))
        named = named || args == "Quorvale shy state";
    EXPECT_TRUE(named);
}

TEST_F(SwitchesRow, ShyOnClearsTheSelectionAndTellsTheCompanionOnce) {
    Start(true, false, false, false);
    std::size_t start = h->calls.size();
    Click(kShy);
    EXPECT_EQ(Calls("QRV_31", start).size(), 1u);
    auto box = Stored(true);
    auto* stored = dynamic_cast<BasicNodeUI*>(box.get());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->shy, 1);
    // Start stored the box as selected, so 0 here comes from the click.
    EXPECT_EQ(stored->selected, 0);
    start = h->calls.size();
    Click(kShy);
    EXPECT_TRUE(Calls("QRV_31", start).empty());

    // Each request carries a fresh unique number of its own.
    Click(kShy);
    // No start is given, so this covers the whole test: the first and third clicks turned shy on
    // and sent one request each, the second turned it off and sent none.
    const std::vector<std::string> requests = Calls("QRV_31");
    ASSERT_EQ(requests.size(), 2u);
    std::vector<std::uint64_t> uniques;
    for (const std::string& args : requests) {
        // rfind with position 0 is a test for a prefix. For "1,98765" it gives 0, and the number
        // left is "98765".
        ASSERT_EQ(args.rfind("1,", 0), 0u) << args;
        const std::string number = args.substr(2);
        // An empty string would pass the digit check below, as there is no wrong character in it,
        // and stoull would then throw.
        ASSERT_FALSE(number.empty());
        ASSERT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << args;
        uniques.push_back(std::stoull(number));
    }
    EXPECT_NE(uniques[0], 0u);
    EXPECT_NE(uniques[1], 0u);
    EXPECT_NE(uniques[0], uniques[1]);
}

TEST_F(SwitchesRow, LocateHandsTheUIDAndLayerToTheCompanionAndChangesNothing) {
    Start(true, false, false, false);
    const std::uint64_t dataState = DataState(), uiState = UIState();
    const std::size_t start = h->calls.size();
    Click(kLocate);
    // The second click shows that this button has no on and off: it sends the request again where
    // a switch would flip back.
    Click(kLocate);
    const std::vector<std::string> calls = Calls("QRV_30", start);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::to_string(kNodeUID) + "," + std::to_string(layer->id));
    EXPECT_EQ(DataState(), dataState);
    EXPECT_EQ(UIState(), uiState);
    EXPECT_EQ(Image(kLocate), 50);
}

TEST_F(SwitchesRow, RepeatedDrawsKeepTheHelpersSwitchAtTwoStates) {
    Start(true, false, false, true);
    // With the draw in OpenRow the row is drawn six times. Images added at each draw would make
    // the list grow past 48 and 49, which the exact comparison catches.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
    auto* helpers = dynamic_cast<QuorvaleControlsFlagSwitch*>(ButtonAt(kHelpers));
    ASSERT_NE(helpers, nullptr);
    EXPECT_EQ(helpers->stateCount, 2);
    EXPECT_EQ(helpers->stateImages, (std::vector<int>{48, 49}));
    EXPECT_EQ(Image(kHelpers), 49);
}

TEST_F(SwitchesRow, WithoutNodeDataTheSwitchesShowTheirDefaultsAndAClickStoresNothing) {
    // A row on an effect that has no node data yet (no handler places it there: the test serves it).
    controls = Apply(kTransformMatch);
    ASSERT_NE(controls, nullptr);
    ControlsPortRequest request;
    request.kind = ControlsPortKind::switches;
    // Must be set before Open, so that the port is there when the context's first events arrive.
    // The cast gives null for a wrong port type, and FindRow stops on that.
    controls_ui_test::gExtraPort = {dynamic_cast<Quorvale_ControlParamUIPort*>(MakeControlsPort(request)), 5,
                                    PF_EA_PARAM_TITLE};
    ui = &Open(*controls, 5, PF_EA_PARAM_TITLE, 300, 17);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    FindRow(controls_ui_test::gExtraPort.port);
    EXPECT_EQ(Image(kVisibility), 57);
    EXPECT_EQ(Image(kSolo), 54);
    EXPECT_EQ(Image(kShy), 52);
    EXPECT_EQ(Image(kHelpers), 48);
    EXPECT_FALSE(row->loaded);

    const std::size_t start = h->calls.size();
    for (int b : {kVisibility, kSolo, kShy, kHelpers, kLocate})
        Click(b);
    EXPECT_EQ(Stored(false), nullptr);
    EXPECT_EQ(Stored(true), nullptr);
    EXPECT_TRUE(Calls("QRV_30", start).empty());
    EXPECT_TRUE(Calls("QRV_31", start).empty());
    EXPECT_EQ(MainParam(kMainParamSolo), 0.0);
    EXPECT_EQ(MainParam(kMainParamDrawHelpers), 0.0);
    // Nothing was stored, so each switch still shows its default.
    EXPECT_EQ(Image(kVisibility), 57);
    EXPECT_EQ(Image(kSolo), 54);
    EXPECT_EQ(Image(kShy), 52);
    EXPECT_EQ(Image(kHelpers), 48);
}

} // namespace
