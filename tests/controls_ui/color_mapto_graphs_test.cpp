// The colour-gradient editor (a transform node's "Color", parameter 82) and the map-to diagram (an
// emitter's "Map To", parameter 53) driven through the host's custom-UI contexts, with the main effect
// on the layer: what they draw from the stored value, what each pointer sequence writes, the colour
// picker, and one undo step per edit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_controls_transform/params/TransformControlsParamRows.h"
#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "controls/params/ControlsArbHandlers.h"
#include "controls/ui/ColorGraphUI.h"
#include "controls/ui/LineGraphButtons.h"
#include "controls/ui/MapToGraphUI.h"
#include "controls/ui/ParamPresetButton.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "host/src/memory.h"
#include "nodes/NodeKinds.h"
#include "tests/controls_ui/controls_ui_fixture.h"

namespace {

using controls_ui_test::ControlsUiMainFixture;
using Pixel = std::array<std::uint8_t, 4>;

constexpr const char* kTransformMatch = "KM_Qorvle_cntrls_transform_1";
constexpr const char* kEmitterMatch = "KM_Qorvle_cntrls_emitter_1";
constexpr int kColorIndex = kTransformParamAlongPathColor;
constexpr int kMapToIndex = kEmitterParamMapTo;
constexpr int kAreaWidth = 500;
constexpr int kAreaHeight = 140;

struct Stored {
    std::uint64_t uid = 0;
    std::vector<std::uint8_t> payload;
};

// Channels within `tolerance` of the expected 0..255 values.
::testing::AssertionResult Near(const Pixel& p, int r, int g, int b, int tolerance = 3) {
    if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
                                         << ") expected (" << r << ", " << g << ", " << b << ")";
}

class GraphEditors : public ControlsUiMainFixture {
protected:
    void SetUp() override {
        ControlsUiMainFixture::SetUp();
        if (HasFatalFailure())
            return;
    }

    // ---- Stored values ----
    Stored Read(host::EffectInstance& e, int index) {
        bool owned = false;
        host::Value v = h->streamValueAt(e, index, 0, &owned);
        const std::vector<std::uint8_t> bytes = h->handleBytes(v.arb);
        if (owned)
            h->arbDispose(*e.plugin, index, v.arb);
        GRFX_ArbBlockView view;
        EXPECT_EQ(GRFX_ReadArbBlock(bytes.data(), bytes.size(), &view), GRFX_ArbCheck::ok);
        return Stored{view.header.uid, std::vector<std::uint8_t>(view.payload, view.payload + view.length)};
    }
    void Write(host::EffectInstance& e, int index, const std::vector<std::uint8_t>& payload,
               std::uint64_t uid) {
        std::vector<std::uint8_t> block(GRFX_ArbBlockSize(payload.size()));
        GRFX_WriteArbBlock(block.data(), 0, uid, payload.data(), payload.size());
        host::Value v;
        v.arb = h->newPFHandle(block.size());
        std::memcpy(host::fromPF(v.arb)->data, block.data(), block.size());
        ASSERT_EQ(h->setParam(e, index, v), PF_Err_NONE);
        h->disposePFHandle(v.arb);
    }
    ColorGraphValue ReadColors(host::EffectInstance& e) {
        const Stored s = Read(e, kColorIndex);
        ColorGraphValue graph;
        EXPECT_NE(ReadColorGraphData(&graph, s.payload.data(), s.payload.size()), nullptr);
        return graph;
    }
    double Invalidate() { return h->streamValueAt(*main, kMainParamInvalidate, 0).v[0]; }
    std::size_t PickerCalls() const { return Calls("PF_AppColorPickerDialog").size(); }

    // ---- Colour graph ----
    Quorvale_controlColorGraphUI* StartColors(const ColorGraphValue* value = nullptr,
                                              std::uint64_t uid = 1234) {
        controls = AddNode("TransformNode", kTransformMatch, uid);
        EXPECT_NE(controls, nullptr);
        if (controls == nullptr)
            return nullptr;
        if (value != nullptr)
            Write(*controls, kColorIndex, ColorGraphPayload(*value), 4242);
        ui = &Open(*controls, kColorIndex, PF_EA_CONTROL, kAreaWidth, kAreaHeight);
        EXPECT_EQ(ui->draw(), PF_Err_NONE);
        Quorvale_ControlParamUIPort* port = Port(*ui, kColorIndex, PF_EA_CONTROL);
        EXPECT_NE(port, nullptr);
        auto* panel =
            port != nullptr ? dynamic_cast<Quorvale_controlColorGraphMainUI*>(port->Root()) : nullptr;
        EXPECT_NE(panel, nullptr);
        return panel != nullptr ? panel->area : nullptr;
    }
    static std::vector<GR_Rect> StopRects(const Quorvale_controlColorGraphUI& area) {
        std::vector<GR_Rect> out;
        for (const ColorGraphPoint* stop : area.Stops())
            out.push_back(stop->rect);
        return out;
    }

    // ---- Map-to ----
    Quorvale_controlMapToGraphUI* StartMapTo() {
        controls = AddNode("EmitterNode", kEmitterMatch);
        EXPECT_NE(controls, nullptr);
        if (controls == nullptr)
            return nullptr;
        ui = &Open(*controls, kMapToIndex, PF_EA_CONTROL, kAreaWidth, kAreaHeight);
        EXPECT_EQ(ui->draw(), PF_Err_NONE);
        Quorvale_ControlParamUIPort* port = Port(*ui, kMapToIndex, PF_EA_CONTROL);
        EXPECT_NE(port, nullptr);
        auto* panel =
            port != nullptr ? dynamic_cast<Quorvale_controlMapToGraphMainUI*>(port->Root()) : nullptr;
        EXPECT_NE(panel, nullptr);
        if (panel == nullptr || panel->children.size() != 1)
            return nullptr;
        return dynamic_cast<Quorvale_controlMapToGraphUI*>(panel->children[0]);
    }
    static std::vector<std::uint8_t> MapToPayload(std::int32_t count,
                                                  const std::vector<std::pair<int, int>>& links,
                                                  std::size_t length = kMapToGraphLength) {
        std::vector<std::uint8_t> p(length, 0);
        std::memcpy(p.data(), &count, 4);
        for (std::size_t i = 0; i < links.size() && 4 + 8 * (i + 1) <= length; ++i) {
            const std::int32_t pair[2] = {links[i].first, links[i].second};
            std::memcpy(p.data() + 4 + 8 * i, pair, 8);
        }
        return p;
    }

    host::EffectInstance* controls = nullptr;
    host::UiContext* ui = nullptr;
};

std::pair<int, int> XY(const GR_PointShort& p) {
    return {p.x, p.y};
}

ColorGraphValue Graph(std::int32_t mode, std::vector<ColorGraphEntry> entries) {
    ColorGraphValue g;
    g.mode = mode;
    g.entries = std::move(entries);
    return g;
}

// ---- Colour graph ----

TEST_F(GraphEditors, AFreshGradientShowsBlackAGreyRampAndWhite) {
    Quorvale_controlColorGraphUI* area = StartColors();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->rect, (GR_Rect{0, 0, 100, 200}));
    EXPECT_EQ(StopRects(*area), (std::vector<GR_Rect>{{65, 0, 95, 10}, {65, 190, 95, 200}}));
    const auto& c = ui->canvas();
    EXPECT_TRUE(Near(c.pixel(3, 30), 0, 0, 0)) << "left of the first centre";
    EXPECT_TRUE(Near(c.pixel(100, 30), 128, 128, 128, 4)) << "half way";
    EXPECT_TRUE(Near(c.pixel(52, 30), 64, 64, 64, 4)) << "a quarter";
    EXPECT_TRUE(Near(c.pixel(197, 30), 255, 255, 255)) << "right of the last centre";
    EXPECT_EQ(PickerCalls(), 0u);
}

TEST_F(GraphEditors, HoldGivesEachBandItsLeftStopsColourAndAlpha) {
    const ColorGraphEntry red{0.0f, 1, 0, 0, 0.5f}, green{0.5f, 0, 1, 0, 1}, blue{1.0f, 0, 0, 1, 1};
    struct Case {
        std::int32_t mode;
        bool flat; // one colour over the first band
    };
    for (const Case& k : {Case{3, true}, Case{0, false}}) {
        SCOPED_TRACE(k.mode);
        const ColorGraphValue value = Graph(k.mode, {red, green, blue});
        Quorvale_controlColorGraphUI* area = StartColors(&value);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->interpolation, k.mode);
        const auto& c = ui->canvas();
        const Pixel background = c.pixel(400, 130);
        const Pixel early = c.pixel(15, 30), late = c.pixel(90, 30);
        if (k.flat) {
            EXPECT_EQ(early, late);
            // Red at half alpha over the window.
            EXPECT_TRUE(Near(early, (255 + background[0]) / 2, background[1] / 2, background[2] / 2));
            EXPECT_TRUE(Near(c.pixel(120, 30), 0, 255, 0)) << "the second band is the green stop's";
        } else {
            EXPECT_GT(early[0], late[0]);
            EXPECT_LT(early[1], late[1]);
            EXPECT_TRUE(Near(c.pixel(52, 30), 128, 128, 0, 4)) << "half way, opaque";
        }
        contexts.clear();
    }
}

TEST_F(GraphEditors, AStopDraggedAwayIsDeletedOnlyWhenOthersRemain) {
    const ColorGraphEntry black{0, 0, 0, 0, 1}, grey{0.5f, 0.5f, 0.5f, 0.5f, 1}, white{1, 1, 1, 1, 1};
    struct Case {
        const char* what;
        std::vector<ColorGraphEntry> entries;
        int toX, toY;          // where the stop at x = 0 is dragged
        std::size_t remaining; // stored entries afterwards
    };
    const Case cases[] = {
        {"the only stop stays", {black}, 400, 130, 1},
        {"one of two leaves by more than 10 pixels", {black, white}, 5, 125, 1},
        {"one of three leaves to the left", {black, grey, white}, -20, 80, 2},
        {"10 pixels below stays", {black, white}, 5, 110, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const ColorGraphValue value = Graph(0, k.entries);
        Quorvale_controlColorGraphUI* area = StartColors(&value);
        ASSERT_NE(area, nullptr);
        const double invalidate = Invalidate();
        ASSERT_EQ(ui->dragFromTo(5, 80, k.toX, k.toY), PF_Err_NONE);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        const ColorGraphValue stored = ReadColors(*controls);
        EXPECT_EQ(stored.entries.size(), k.remaining);
        EXPECT_EQ(area->Stops().size(), k.remaining);
        EXPECT_NE(Invalidate(), invalidate) << "written and reported";
        if (k.remaining < k.entries.size()) {
            EXPECT_EQ(stored.entries.front().position, k.entries[1].position) << "the dragged stop went";
        }
        contexts.clear();
    }
}

TEST_F(GraphEditors, ADraggedStopMovesOnlySidewaysAndStaysInTheStrip) {
    Quorvale_controlColorGraphUI* area = StartColors();
    ASSERT_NE(area, nullptr);
    ColorGraphPoint* first = area->Stops().front();
    ColorGraphPoint* second = area->Stops().back();
    // Up and right: the row stays, the left edge follows.
    ASSERT_EQ(ui->press(195, 80), PF_Err_NONE);
    ASSERT_EQ(ui->moveTo(150, 40), PF_Err_NONE);
    EXPECT_EQ(second->rect, (GR_Rect{65, 145, 95, 155}));
    // Past the first stop: the list follows the left edges.
    ASSERT_EQ(ui->moveTo(-5, 40), PF_Err_NONE);
    EXPECT_EQ(second->rect, (GR_Rect{65, 0, 95, 10})) << "held at the strip's left";
    ASSERT_EQ(ui->moveTo(50, 40), PF_Err_NONE);
    ASSERT_EQ(area->Stops(), (std::vector<ColorGraphPoint*>{first, second}));
    ASSERT_EQ(ui->release(50, 40), PF_Err_NONE);
    const ColorGraphValue stored = ReadColors(*controls);
    ASSERT_EQ(stored.entries.size(), 2u);
    EXPECT_FLOAT_EQ(stored.entries[1].position, 55.0f / 190.0f);
    EXPECT_EQ(stored.entries[1].red, 1.0f) << "the white stop moved";
}

TEST_F(GraphEditors, TwoStopsAtOnePositionAreStoredAsOneWithTheLaterColour) {
    const ColorGraphValue value = Graph(0, {{0, 1, 0, 0, 1}, {1, 0, 0, 1, 1}});
    Quorvale_controlColorGraphUI* area = StartColors(&value);
    ASSERT_NE(area, nullptr);
    // The blue stop dragged onto the red one.
    ASSERT_EQ(ui->dragFromTo(195, 70, 0, 70), PF_Err_NONE);
    const ColorGraphValue stored = ReadColors(*controls);
    ASSERT_EQ(stored.entries.size(), 1u);
    EXPECT_EQ(stored.entries[0].position, 0.0f);
    EXPECT_EQ(stored.entries[0].blue, 1.0f);
    EXPECT_EQ(stored.entries[0].red, 0.0f);
}

TEST_F(GraphEditors, TheFirstReleaseOnANewStopWritesThenAClickOnItsFootRecolours) {
    Quorvale_controlColorGraphUI* area = StartColors();
    ASSERT_NE(area, nullptr);
    const std::uint64_t before = Read(*controls, kColorIndex).uid;

    // 1. The stop made by the first read: its first release writes, even on its foot.
    ASSERT_EQ(ui->click(195, 90), PF_Err_NONE);
    EXPECT_EQ(PickerCalls(), 0u);
    const std::uint64_t written = Read(*controls, kColorIndex).uid;
    EXPECT_NE(written, before);
    EXPECT_FALSE(area->Stops().back()->newFlag);

    // 2. Now a click on its foot (shown pressed in between) opens the picker on its colour.
    h->colour_answers.push_back(PF_PixelFloat{0.75f, 1.0f, 0.5f, 0.0f});
    ASSERT_EQ(ui->press(195, 90), PF_Err_NONE);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    ASSERT_EQ(ui->release(195, 90), PF_Err_NONE);
    EXPECT_EQ(Calls("PF_AppColorPickerDialog"), (std::vector<std::string>{"Pick color. DUH!"}));
    EXPECT_EQ(area->pickerStart.red, 1.0f) << "started from the white stop";
    const ColorGraphValue stored = ReadColors(*controls);
    ASSERT_EQ(stored.entries.size(), 2u);
    EXPECT_EQ(stored.entries[1].red, 1.0f);
    EXPECT_EQ(stored.entries[1].green, 0.5f);
    EXPECT_EQ(stored.entries[1].blue, 0.0f);
    EXPECT_EQ(stored.entries[1].alpha, 0.75f);
    EXPECT_EQ(stored.entries[0].red, 0.0f) << "the other stop keeps its colour";
    EXPECT_EQ(area->colorEdit, 0);

    // 3. A click on the stop's body writes again without the picker.
    ASSERT_EQ(ui->click(195, 70), PF_Err_NONE);
    EXPECT_EQ(PickerCalls(), 1u);
}

TEST_F(GraphEditors, APressOnTheStripAddsAStopOfThePickedColourWrittenAtItsRelease) {
    // A press near an edge keeps the stop where it was placed, slightly outside 0 ... 1.
    struct Case {
        int x;
        std::size_t at; // place among the three stops
        float position;
    };
    const Case cases[] = {{100, 1, 95.0f / 190.0f}, {2, 0, -3.0f / 190.0f}, {198, 2, 193.0f / 190.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        Quorvale_controlColorGraphUI* area = StartColors();
        ASSERT_NE(area, nullptr);
        h->colour_answers.push_back(PF_PixelFloat{1.0f, 0.0f, 1.0f, 0.0f});
        ASSERT_EQ(ui->press(k.x, 30), PF_Err_NONE);
        ASSERT_EQ(PickerCalls(), 1u) << "after the press event";
        ASSERT_EQ(area->Stops().size(), 3u);
        ColorGraphPoint* added = area->Stops()[k.at];
        EXPECT_EQ(added->rect, (GR_Rect{45, k.x - 5, 75, k.x + 5})) << "at the press, mid-height";
        EXPECT_TRUE(added->newFlag);
        ASSERT_EQ(ui->release(k.x, 30), PF_Err_NONE);
        EXPECT_FALSE(added->newFlag);
        const ColorGraphValue stored = ReadColors(*controls);
        ASSERT_EQ(stored.entries.size(), 3u);
        EXPECT_FLOAT_EQ(stored.entries[k.at].position, k.position);
        EXPECT_EQ(stored.entries[k.at].green, 1.0f);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(added->rect.top, 65) << "read back onto the stop row";
        contexts.clear();
        h->calls.clear();
    }
}

TEST_F(GraphEditors, ACancelledPickerChangesNothingAndTheNextPressAddsAStop) {
    struct Case {
        const char* what;
        bool recolour; // the cancelled picker was a recolouring
    };
    for (const Case& k : {Case{"adding", false}, Case{"recolouring", true}}) {
        SCOPED_TRACE(k.what);
        Quorvale_controlColorGraphUI* area = StartColors();
        ASSERT_NE(area, nullptr);
        if (k.recolour) {
            ASSERT_EQ(ui->click(5, 90), PF_Err_NONE); // the first release writes
        }
        const std::size_t calls = PickerCalls();
        const Stored before = Read(*controls, kColorIndex);
        const double invalidate = Invalidate();
        h->colour_answers.push_back(std::nullopt); // cancel: 517
        if (k.recolour) {
            // The picker runs after the release on the foot.
            ASSERT_EQ(ui->press(5, 90), PF_Err_NONE);
            ASSERT_EQ(ui->draw(), PF_Err_NONE);
            ASSERT_EQ(ui->release(5, 90), PF_Err_NONE);
        } else {
            // The picker runs after the press.
            ASSERT_EQ(ui->click(100, 30), PF_Err_NONE);
        }
        EXPECT_EQ(PickerCalls(), calls + 1);
        EXPECT_EQ(area->colorEdit, 0);
        EXPECT_EQ(area->Stops().size(), 2u);
        const Stored after = Read(*controls, kColorIndex);
        EXPECT_EQ(after.uid, before.uid);
        EXPECT_EQ(after.payload, before.payload);
        EXPECT_EQ(Invalidate(), invalidate);
        EXPECT_TRUE(h->colour_answers.empty());

        h->colour_answers.push_back(PF_PixelFloat{1.0f, 0.2f, 0.2f, 0.2f});
        ASSERT_EQ(ui->click(60, 30), PF_Err_NONE);
        EXPECT_EQ(area->Stops().size(), 3u);
        EXPECT_EQ(ReadColors(*controls).entries.size(), 3u);
        EXPECT_EQ(ReadColors(*controls).entries[0].red, 0.0f) << "nothing recoloured";
        contexts.clear();
    }
}

TEST_F(GraphEditors, AColourEditIsOneUndoStepThatRendersTheMainEffectAgain) {
    Quorvale_controlColorGraphUI* area = StartColors();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(ui->click(195, 70), PF_Err_NONE); // writes the stored default once
    const Stored before = Read(*controls, kColorIndex);
    const double invalidateBefore = Invalidate();
    const std::size_t steps = h->undoStack().size();

    ASSERT_EQ(ui->dragFromTo(195, 70, 100, 70), PF_Err_NONE);
    const Stored edited = Read(*controls, kColorIndex);
    const double invalidateEdited = Invalidate();
    EXPECT_NE(edited.uid, before.uid);
    EXPECT_NE(invalidateEdited, invalidateBefore);
    EXPECT_EQ(h->undoStack().size(), steps + 1);

    ASSERT_TRUE(h->undo());
    const Stored undone = Read(*controls, kColorIndex);
    EXPECT_EQ(undone.uid, before.uid);
    EXPECT_EQ(undone.payload, before.payload);
    EXPECT_NE(Invalidate(), invalidateEdited) << "the main effect renders again";
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(area->Stops().back()->rect.left, 190) << "the strip follows the undo";
}

TEST_F(GraphEditors, ThePanelHoldsTheStripAndItsButtonsInPlace) {
    Quorvale_controlColorGraphUI* area = StartColors();
    ASSERT_NE(area, nullptr);
    auto* panel =
        dynamic_cast<Quorvale_controlColorGraphMainUI*>(Port(*ui, kColorIndex, PF_EA_CONTROL)->Root());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->children.size(), 5u);
    struct Row {
        bool (*is)(BasicDataFacilities*);
        GR_Rect rect;
    };
    const Row rows[] = {
        {[](BasicDataFacilities* e) { return dynamic_cast<Quorvale_controlColorGraphUI*>(e) != nullptr; },
         {0, 0, 100, 200}},
        {[](BasicDataFacilities* e) { return dynamic_cast<ColorGraphTypeButton*>(e) != nullptr; },
         {0, 210, 20, 270}},
        {[](BasicDataFacilities* e) { return dynamic_cast<ColorGraphCopyButton*>(e) != nullptr; },
         {110, 0, 130, 60}},
        {[](BasicDataFacilities* e) { return dynamic_cast<ColorGraphPasteButton*>(e) != nullptr; },
         {110, 70, 130, 130}},
        {[](BasicDataFacilities* e) {
             auto* b = dynamic_cast<ParamPresetButton*>(e);
             return b != nullptr && b->presetKind == "over life rgba" && b->presetFolder == "Over Life" &&
                    b->paramIndex == kColorIndex;
         },
         {110, 140, 130, 200}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(rows[i].is(panel->children[i]));
        EXPECT_EQ(dynamic_cast<GRBaseUIElement*>(panel->children[i])->rect, rows[i].rect);
    }
}

TEST_F(GraphEditors, TheInterpolationButtonTogglesLinearAndHoldOneUndoStepEach) {
    Quorvale_controlColorGraphUI* area = StartColors();
    ASSERT_NE(area, nullptr);
    auto* button = dynamic_cast<ColorGraphTypeButton*>(
        dynamic_cast<Quorvale_controlColorGraphMainUI*>(Port(*ui, kColorIndex, PF_EA_CONTROL)->Root())
            ->children[1]);
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->title, "Linear");
    const Pixel ramp = ui->canvas().pixel(100, 30);
    const std::size_t steps = h->undoStack().size();
    const std::int32_t expected[] = {3, 0, 3};
    for (std::int32_t mode : expected) {
        SCOPED_TRACE(mode);
        const double invalidate = Invalidate();
        ASSERT_EQ(ui->click(240, 10), PF_Err_NONE);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(ReadColors(*controls).mode, mode);
        EXPECT_STREQ(button->title, mode == 3 ? "Hold" : "Linear");
        EXPECT_NE(Invalidate(), invalidate);
        if (mode == 3) {
            EXPECT_TRUE(Near(ui->canvas().pixel(100, 30), 0, 0, 0)) << "black up to the white stop";
        } else {
            EXPECT_EQ(ui->canvas().pixel(100, 30), ramp);
        }
    }
    EXPECT_EQ(h->undoStack().size(), steps + 3);
    ASSERT_TRUE(h->undo());
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(ReadColors(*controls).mode, 0);
    EXPECT_EQ(area->interpolation, 0);
    EXPECT_STREQ(button->title, "Linear") << "the button follows the stored value";
}

TEST_F(GraphEditors, AStoredValueThatIsNoGradientLeavesTheStopsAndFarPositionsArePlacedSafely) {
    Quorvale_controlColorGraphUI* area = StartColors();
    ASSERT_NE(area, nullptr);
    const std::vector<GR_Rect> fresh = StopRects(*area);
    // A count whose entries are not there.
    std::vector<std::uint8_t> damaged = ColorGraphPayload(Graph(0, {{0, 1, 1, 1, 1}}));
    const std::int32_t count = 1000;
    std::memcpy(damaged.data() + 16, &count, 4);
    Write(*controls, kColorIndex, damaged, 77);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(StopRects(*area), fresh);

    const ColorGraphValue far = Graph(0, {{-1e30f, 1, 0, 0, 1}, {1e30f, 0, 0, 1, 1}});
    Write(*controls, kColorIndex, ColorGraphPayload(far), 78);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    ASSERT_EQ(area->Stops().size(), 2u);
    EXPECT_LT(area->Stops()[0]->rect.left, 0);
    EXPECT_GT(area->Stops()[1]->rect.left, 200);
    EXPECT_TRUE(Near(ui->canvas().pixel(100, 30), 128, 0, 128, 4)) << "the blend across the strip";
}

TEST_F(GraphEditors, ACopiedGradientPastesOntoAnotherEffectUnderANewUniqueNumber) {
    const ColorGraphValue value = Graph(3, {{0, 1, 0, 0, 1}, {0.25f, 0, 1, 0, 0.5f}, {1, 0, 0, 1, 1}});
    Quorvale_controlColorGraphUI* source = StartColors(&value);
    ASSERT_NE(source, nullptr);
    host::UiContext* sourceUi = ui;
    host::EffectInstance* first = controls;
    Quorvale_controlColorGraphUI* target = StartColors(nullptr, 5678);
    ASSERT_NE(target, nullptr);
    host::EffectInstance* second = controls;
    auto* paste = dynamic_cast<ColorGraphPasteButton*>(
        dynamic_cast<Quorvale_controlColorGraphMainUI*>(Port(*ui, kColorIndex, PF_EA_CONTROL)->Root())
            ->children[3]);
    ASSERT_NE(paste, nullptr);
    EXPECT_FALSE(paste->enabled) << "nothing copied yet";

    // A curve copied from a line graph is not offered to a gradient.
    host::UiContext& curve = Open(*first, 83, PF_EA_CONTROL, kAreaWidth, kAreaHeight);
    ASSERT_EQ(curve.draw(), PF_Err_NONE);
    ASSERT_EQ(curve.click(30, 120), PF_Err_NONE);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_FALSE(paste->enabled) << "a curve is no gradient";

    // Copy on the first effect, paste on the second.
    ASSERT_EQ(sourceUi->click(30, 120), PF_Err_NONE);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_TRUE(paste->enabled);
    const Stored original = Read(*first, kColorIndex);
    const Stored before = Read(*second, kColorIndex);
    const std::size_t steps = h->undoStack().size();
    ASSERT_EQ(ui->click(100, 120), PF_Err_NONE);
    const Stored pasted = Read(*second, kColorIndex);
    EXPECT_EQ(pasted.payload, original.payload);
    EXPECT_NE(pasted.uid, original.uid);
    EXPECT_NE(pasted.uid, before.uid);
    EXPECT_EQ(h->undoStack().size(), steps + 1);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    ASSERT_EQ(target->Stops().size(), 3u) << "shown at the next draw";
    EXPECT_EQ(target->interpolation, 3);
    EXPECT_EQ(target->Stops()[1]->colour.alpha, 0.5f);

    ASSERT_TRUE(h->undo());
    EXPECT_EQ(Read(*second, kColorIndex).payload, before.payload);
}

// ---- Map-to ----

TEST_F(GraphEditors, AFreshMapToDrawsFourLinesToColourAndNoneFromGrey) {
    Quorvale_controlMapToGraphUI* area = StartMapTo();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->linkCount, 4);
    EXPECT_EQ(XY(area->TargetAnchor(0)), (std::pair<int, int>{40, 85})) << "top middle of \"Color\"";
    const auto& c = ui->canvas();
    const int fromX[] = {35, 55, 75, 95}; // red, green, blue, white centres, row 15
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(area->links[i].source, i);
        EXPECT_EQ(area->links[i].target, 0);
        // The line's middle row: bright.
        const int x = (fromX[i] + 40) / 2;
        const Pixel p = c.pixel(x, 50);
        EXPECT_GT(p[0] + p[1] + p[2], 3 * 150) << "x " << x;
    }
    // Below the grey point: the area's own grey.
    EXPECT_TRUE(Near(c.pixel(135, 45), 51, 51, 51));
}

TEST_F(GraphEditors, ALinkToOrFromAMissingElementUsesTheFirstSourcePoint) {
    Quorvale_controlMapToGraphUI* area = StartMapTo();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(XY(area->SourceAnchor(7)), (std::pair<int, int>{35, 15}));
    EXPECT_EQ(XY(area->TargetAnchor(-1)), (std::pair<int, int>{35, 15}));
    EXPECT_EQ(XY(area->SourceAnchor(4)), (std::pair<int, int>{135, 15}));
    EXPECT_EQ(XY(area->TargetAnchor(2)), (std::pair<int, int>{160, 85}));
    // White to a missing target: a line along the source row to the red point.
    EXPECT_TRUE(Near(ui->canvas().pixel(65, 15), 51, 51, 51));
    Write(*controls, kMapToIndex, MapToPayload(1, {{3, 9}}), 99);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(area->linkCount, 1);
    EXPECT_TRUE(Near(ui->canvas().pixel(65, 15), 255, 255, 255));
}

TEST_F(GraphEditors, AFinishedDragLeavesNoLineAndTheLinksAsStored) {
    Quorvale_controlMapToGraphUI* area = StartMapTo();
    ASSERT_NE(area, nullptr);
    const Stored before = Read(*controls, kMapToIndex);
    const std::size_t steps = h->undoStack().size();
    // From the grey point to the lower right, held.
    ASSERT_EQ(ui->press(135, 15), PF_Err_NONE);
    ASSERT_EQ(ui->moveTo(235, 115), PF_Err_NONE);
    EXPECT_TRUE(area->linking);
    EXPECT_EQ(area->linkedSource, 4);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_GT(ui->canvas().pixel(185, 65)[0], 120) << "the line follows the pointer";
    ASSERT_EQ(ui->release(235, 115), PF_Err_NONE);
    EXPECT_FALSE(area->linking);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_TRUE(Near(ui->canvas().pixel(185, 65), 51, 51, 51)) << "no line once released";
    EXPECT_EQ(dynamic_cast<MapToGraphPoint*>(area->children[4])->rect, (GR_Rect{10, 130, 21, 141}))
        << "the point did not move";
    const Stored stored = Read(*controls, kMapToIndex);
    EXPECT_EQ(stored.uid, before.uid);
    EXPECT_EQ(stored.payload, before.payload);
    EXPECT_EQ(h->undoStack().size(), steps) << "nothing written";
    EXPECT_EQ(area->linkCount, 4);
}

TEST_F(GraphEditors, AStoredLinkCountIsHeldToTheRoomOfTheValueAndToItsLinks) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> payload;
        std::int32_t links;
    };
    std::vector<std::pair<int, int>> many(100, {1, 2});
    const Case cases[] = {
        {"above the room", MapToPayload(250, many), 100},
        {"at the room", MapToPayload(100, many), 100},
        {"negative", MapToPayload(-3, {{0, 0}}), 0},
        {"more than the payload holds", MapToPayload(50, {{0, 1}, {1, 2}}, 4 + 2 * 8), 2},
        {"no room for a count", {}, 0},
    };
    Quorvale_controlMapToGraphUI* area = StartMapTo();
    ASSERT_NE(area, nullptr);
    std::uint64_t uid = 500;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Write(*controls, kMapToIndex, k.payload, ++uid);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(area->linkCount, k.links);
        EXPECT_EQ(area->lastUID, uid);
    }
}

} // namespace
