// A transform node's curve editor (control area of its line-graph parameter) driven with the pointer
// through the host, with the main effect on the same layer: what it shows, what each edit stores, and
// that every edit is one undo step that makes the main effect render again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quorvale_controls_transform/params/TransformControlsParamRows.h"
#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "controls/ui/FloatGraphMainUI.h"
#include "controls/ui/LineGraphButtons.h"
#include "controls/ui/LineGraphUI.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/uid/GR_UID.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "tests/controls_ui/controls_ui_fixture.h"

namespace {

using controls_ui_test::ControlsUiMainFixture;
using Points = std::vector<std::pair<float, float>>;

constexpr const char* kTransformMatch = "KM_Qorvle_cntrls_transform_1";
// The transform build's colour graph and line graph.
constexpr int kColourGraph = kTransformParamAlongPathColor;
constexpr int kLineGraph = kTransformParamColorMixPathLife;
// The order is that of panel->children, because Child() and the paste test use these values as
// indices into it: kArea is child 0 and kPresets child 6.
enum PanelChild { kArea, kNext, kPrevious, kType, kCopy, kPaste, kPresets };

// Edits go in through the host's pointer events, and results are read back from the parameter's
// stored block as well as from the editor's elements, so a test can tell what was written from
// what is merely shown.
class LineGraphEditor : public ControlsUiMainFixture {
protected:
    void SetUp() override {
        ControlsUiMainFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure is
        // looked up here before anything relies on the host, the layer or the main effect.
        if (HasFatalFailure())
            return;
        // The UID differs from the 778 of the second editor in the paste test, which puts two
        // controls effects on the same layer.
        Editor first = Start(777);
        controls = first.effect;
        ui = first.ui;
        panel = first.panel;
        graph = panel->Graph();
    }

    // The pointers are borrowed: the layer holds the effect, the fixture's contexts vector holds
    // the context, and the panel is the root of a port that the context's handler refers to.
    struct Editor {
        host::EffectInstance* effect = nullptr;
        host::UiContext* ui = nullptr;
        Quorvale_controlFloatGraphMainUI* panel = nullptr;
    };
    // A transform node's controls effect and its curve editor, drawn once.
    Editor Start(std::uint64_t uid) {
        Editor e;
        e.effect = AddNode("TransformNode", kTransformMatch, uid);
        // EXPECT is used here with an explicit return because gtest's fatal assertions work only
        // in functions that return void. A caller therefore checks the returned panel itself, as
        // the paste test does.
        EXPECT_NE(e.effect, nullptr);
        if (e.effect == nullptr)
            return e;
        e.ui = &Open(*e.effect, kLineGraph, PF_EA_CONTROL, 500, 140);
        EXPECT_EQ(e.ui->draw(), PF_Err_NONE);
        Quorvale_ControlParamUIPort* port = Port(*e.ui, kLineGraph, PF_EA_CONTROL);
        // Port() gives null when the context keeps no handler or the slot holds another kind of
        // port. A null panel is then reported by the check below instead of being dereferenced
        // here.
        e.panel = port != nullptr ? dynamic_cast<Quorvale_controlFloatGraphMainUI*>(port->Root()) : nullptr;
        EXPECT_NE(e.panel, nullptr);
        return e;
    }

    // The points' top-left corners relative to the area.
    std::vector<std::pair<int, int>> Shown() const {
        // A dot's corner is (life * 190, (1 - value) * 90) from the area's corner, and its centre
        // lies 5 pixels further in both directions. Life 1 at value 1 thus gives (190, 0).
        std::vector<std::pair<int, int>> out;
        for (const LineGraphPoint* p : graph->Points())
            out.emplace_back(p->rect.left - graph->rect.left, p->rect.top - graph->rect.top);
        return out;
    }
    // Null stands for the fixture's own controls effect, here and in Stored and StoredUID, which
    // both parse the bytes returned from here.
    std::vector<uint8_t> Block(host::EffectInstance* e = nullptr) const {
        return h->handleBytes((e != nullptr ? e : controls)->streams[kLineGraph].value.arb);
    }
    LineGraphValue Stored(host::EffectInstance* e = nullptr) const {
        // The bytes are kept in a local so that the pointer given to the parser stays valid during
        // the call. A block that cannot be read fails the test but still returns a curve.
        const std::vector<uint8_t> block = Block(e);
        LineGraphValue curve;
        EXPECT_TRUE(ReadLineGraphBlock(block.data(), block.size(), &curve));
        return curve;
    }
    // The UID is in the block's header and changes with each stored edit, so comparing it shows
    // whether a write took place even when the points are the same.
    std::uint64_t StoredUID(host::EffectInstance* e = nullptr) const {
        const std::vector<uint8_t> block = Block(e);
        GRFX_ArbBlockView view;
        EXPECT_EQ(GRFX_ReadArbBlock(block.data(), block.size(), &view), GRFX_ArbCheck::ok);
        return view.header.uid;
    }
    // The pairs are compared as exact floats without a tolerance, which is why expected values are
    // spelled as fractions such as 95.0f / 190 and not as rounded decimals.
    static Points PointsOf(const LineGraphValue& curve) {
        Points out;
        for (const auto& p : curve.points)
            out.emplace_back(p.x, p.y);
        return out;
    }
    // Takes raw bytes so that a test can also store a block that the data handler would not
    // produce. The handle is created here and released here after setParam has returned.
    void StoreBlock(const std::vector<unsigned char>& block) {
        host::Value v;
        v.arb = h->handleFromBytes(std::vector<uint8_t>(block.begin(), block.end()));
        ASSERT_EQ(h->setParam(*controls, kLineGraph, v), PF_Err_NONE);
        h->disposePFHandle(v.arb);
    }
    // Stores a curve as an edit elsewhere would (a new UID), then draws.
    void Store(int mode, const Points& points) {
        LineGraphDataHandler value;
        value.mode = mode;
        for (auto [x, y] : points)
            value.points.push_back({x, y});
        StoreBlock(value.StoredBlock(GR_GenerateUID64()));
        // The draw lets the editor take up the new block, so tests may look at the graph's points
        // and readout straight after this call.
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
    }
    GRBaseUIElement* Child(int i) const {
        return dynamic_cast<GRBaseUIElement*>(panel->children.at(std::size_t(i)));
    }
    // The press goes to the middle of the element's current rect, and the draw that follows
    // refreshes button states and points. The context is a parameter because a second editor has
    // its own, and the element must belong to that context.
    void ClickOn(host::UiContext& context, GRBaseUIElement* e) {
        ASSERT_EQ(context.click((e->rect.left + e->rect.right) / 2, (e->rect.top + e->rect.bottom) / 2),
                  PF_Err_NONE);
        ASSERT_EQ(context.draw(), PF_Err_NONE);
    }
    void Click(int child) { ClickOn(*ui, Child(child)); }
    void ClickAt(int x, int y) {
        ASSERT_EQ(ui->click(x, y), PF_Err_NONE);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
    }
    // The end point may lie outside the area, even at negative coordinates; the deletion test
    // depends on that.
    void Drag(int x0, int y0, int x1, int y1) {
        ASSERT_EQ(ui->dragFromTo(x0, y0, x1, y1), PF_Err_NONE);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
    }
    // The tests take a changed number in this parameter of the main effect as the request to
    // render again, and the earlier number after an undo as the return to the earlier render.
    double MainInvalidate() { return h->streamValueAt(*main, kMainParamInvalidate, 0).v[0]; }
    // Counts in the order of graph->Points() and gives -1 when no point carries the mark.
    int SelectedIndex() const {
        const auto points = graph->Points();
        for (std::size_t i = 0; i < points.size(); ++i)
            if (points[i]->selectedMark)
                return int(i);
        return -1;
    }

    // All four pointers come from the one Start(777) call and serve until TearDown clears the
    // contexts; a test that opens another editor keeps that one's pointers in its own Editor.
    host::EffectInstance* controls = nullptr;
    host::UiContext* ui = nullptr;
    Quorvale_controlFloatGraphMainUI* panel = nullptr;
    Quorvale_controlLineGraphUI* graph = nullptr;
};

TEST_F(LineGraphEditor, AFreshParameterShowsTheDefaultCurveAlongTheTop) {
    EXPECT_EQ(Shown(), (std::vector<std::pair<int, int>>{{0, 0}, {190, 0}}));
    // The readout names the first point, at life 0 and value 100.
    EXPECT_EQ(graph->readoutLife, 0);
    EXPECT_EQ(graph->readoutValue, 100);
    EXPECT_EQ(graph->curveType, 0);
    EXPECT_STREQ(dynamic_cast<LineGraphButton*>(Child(kType))->title, "Linear");
    EXPECT_FALSE(dynamic_cast<LineGraphButton*>(Child(kPaste))->enabled) << "nothing copied yet";
    // The children sit where the panel puts them.
    const std::vector<std::pair<int, int>> corners{{0, 0},   {235, 80}, {210, 80}, {210, 0},
                                                   {0, 110}, {70, 110}, {140, 110}};
    // The corners are listed in PanelChild order, so entry 3, at (210, 0), is the type button.
    for (int i = 0; i < int(corners.size()); ++i)
        EXPECT_EQ(std::make_pair(Child(i)->rect.left, Child(i)->rect.top), corners[std::size_t(i)]) << i;
    // The area is filled in dark grey, the curve runs along the top of the inner area, and below it
    // the area is shaded.
    EXPECT_EQ(ui->canvas().pixel(100, 2)[0], 51);
    // Value 100 lies at y 5, on the border between rows 4 and 5, so the brighter of the two is
    // taken and the line may fall on either.
    EXPECT_GE(std::max(ui->canvas().pixel(100, 4)[0], ui->canvas().pixel(100, 5)[0]), 200);
    EXPECT_LT(ui->canvas().pixel(100, 70)[0], 51);
}

TEST_F(LineGraphEditor, ShowMidLineDrawsAFaintLineThroughTheMiddleOfTheArea) {
    // Row 50 is the middle of the 100-pixel area; rows around it are shaded alike under the curve.
    const auto at = [this](int x, int y) { return int(ui->canvas().pixel(x, y)[0]); };
    EXPECT_FALSE(graph->midLine);
    // Checked before the line is switched on, so that a difference between rows 50 and 60 further
    // down can come only from the middle line.
    for (int x : {20, 100, 180})
        EXPECT_EQ(at(x, 50), at(x, 60)) << x;

    panel->ShowMidLine();
    // The setting shows on the canvas only once the panel has been drawn again.
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_TRUE(graph->midLine);
    for (int x : {20, 100, 180}) {
        EXPECT_GT(at(x, 50), at(x, 60)) << x;
        EXPECT_LT(at(x, 50), 128) << "faint, unlike the curve; x " << x;
        // Rows 48 and 52 still match the plain shading, which limits the line to the rows between
        // them.
        EXPECT_EQ(at(x, 48), at(x, 60)) << x;
        EXPECT_EQ(at(x, 52), at(x, 60)) << x;
    }
}

TEST_F(LineGraphEditor, APressAddsAPointWhereItLandsAsOneUndoStepThatRendersTheMainEffectAgain) {
    struct Case {
        const char* name;
        int x, y;
        Points stored;
    };
    // The inner area starts 5 pixels in and measures 190 by 90. A press at (100, 50) is therefore
    // life 95 / 190 = 0.5 and value 1 - 45 / 90 = 0.5. A press at (2, 98) lies 3 pixels outside on
    // the left and below, giving life -3 / 190 and value 1 - 93 / 90, both slightly negative, and
    // it sorts before the point at life 0.
    const Case cases[] = {
        {"inside", 100, 50, {{0, 1}, {95.0f / 190, 1.0f - 45.0f / 90}, {1, 1}}},
        {"at the edge, not clamped", 2, 98, {{-3.0f / 190, 1.0f - 93.0f / 90}, {0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These four readings are taken anew for each case, since they are compared both after the
        // press and after the undo.
        const LineGraphValue before = Stored();
        const std::uint64_t beforeUID = StoredUID();
        const double invalidate = MainInvalidate();
        const std::size_t steps = h->undoStack().size();
        ClickAt(c.x, c.y);
        EXPECT_EQ(PointsOf(Stored()), c.stored);
        EXPECT_NE(StoredUID(), beforeUID);
        EXPECT_NE(MainInvalidate(), invalidate) << "the main effect renders again";
        EXPECT_EQ(h->undoStack().size(), steps + 1) << "one undo step";

        // One undo has to bring back the curve and the main effect's number together. It also
        // returns the editor to two points, so the next case again ends with three.
        ASSERT_TRUE(h->undo());
        EXPECT_EQ(PointsOf(Stored()), PointsOf(before));
        EXPECT_EQ(MainInvalidate(), invalidate) << "the main effect renders the earlier curve";
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(graph->Points().size(), 2u) << "the editor follows the undo";
    }
}

TEST_F(LineGraphEditor, TwoPointsAtTheSameXAreStoredAsOneWithTheLaterValue) {
    ClickAt(100, 50);
    // Same column, 30 pixels higher and so clear of the first dot: the press adds a point instead
    // of taking the existing one. Both have life 95 / 190, and the second has value 1 - 15 / 90.
    ClickAt(100, 20);
    EXPECT_EQ(graph->Points().size(), 3u) << "two elements after the next read";
    EXPECT_EQ(PointsOf(Stored()), (Points{{0, 1}, {95.0f / 190, 1.0f - 15.0f / 90}, {1, 1}}));
}

TEST_F(LineGraphEditor, ADraggedPointIsDeletedOnlyWithThreePointsAndFarEnoughOut) {
    struct Case {
        const char* name;
        Points curve;
        int fromX, fromY, toX, toY;
        Points stored;
    };
    // The area is 200 by 100 pixels, so a release at y 126 is 26 past the bottom and one at x -26
    // is 26 past the left side; the limit for deletion lies between 24 and 26. The drags start on
    // a dot's centre: (5, 5) for the point (0, 1) and (100, 50) for (0.5, 0.5). In the first case
    // the release is 300 pixels out, yet the point stays because only two exist; it is held at
    // life 0, value 0.
    const Case cases[] = {
        {"two points stay, held at the edge", {{0, 1}, {1, 1}}, 5, 5, -300, 400, {{0, 0}, {1, 1}}},
        {"three points, 26 below", {{0, 1}, {0.5f, 0.5f}, {1, 1}}, 100, 50, 100, 126, {{0, 1}, {1, 1}}},
        {"three points, 24 below",
         {{0, 1}, {0.5f, 0.5f}, {1, 1}},
         100,
         50,
         100,
         124,
         {{0, 1}, {0.5f, 0}, {1, 1}}},
        {"three points, 26 left", {{0, 1}, {0.5f, 0.5f}, {1, 1}}, 100, 50, -26, 50, {{0, 1}, {1, 1}}},
        // Held at the left edge, at the first point's x: one entry, the later point's value.
        {"three points, 24 left", {{0, 1}, {0.5f, 0.5f}, {1, 1}}, 100, 50, -24, 50, {{0, 0.5f}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(0, c.curve);
        Drag(c.fromX, c.fromY, c.toX, c.toY);
        EXPECT_EQ(PointsOf(Stored()), c.stored);
    }
}

TEST_F(LineGraphEditor, DotsShrinkAsTheCurveFills) {
    // The counts stand on both sides of each change of size: 7 and 8, 12 and 13, 20 and 21.
    const std::pair<int, int> cases[] = {{7, 0}, {8, 1}, {12, 1}, {13, 2}, {20, 2}, {21, 4}};
    for (auto [n, inset] : cases) {
        SCOPED_TRACE(n);
        Points curve;
        // Each point gets its own x, because points that share an x would be stored as one and the
        // count would no longer be n.
        for (int k = 0; k < n; ++k)
            curve.emplace_back(float(k) / float(n), 0.5f);
        Store(0, curve);
        ASSERT_EQ(graph->Points().size(), std::size_t(n));
        for (const LineGraphPoint* p : graph->Points())
            EXPECT_EQ(p->dotInset, inset);
    }
}

// A curve read from the parameter shows the values of one of its points, the first when none is
// chosen, and follows a new value.
TEST_F(LineGraphEditor, TheReadoutNamesAPointOfTheCurveRead) {
    // The readout is in percent: life 0.2 and value 0.5 read 20 and 50. No point has been clicked
    // in this test, so the first one is named.
    Store(0, {{0.2f, 0.5f}, {0.6f, 1}});
    EXPECT_EQ(graph->readoutLife, 20);
    EXPECT_EQ(graph->readoutValue, 50);
    Store(0, {{0.5f, 0}, {0.8f, 1}});
    EXPECT_EQ(graph->readoutLife, 50);
    EXPECT_EQ(graph->readoutValue, 0);
}

TEST_F(LineGraphEditor, SteppingWalksThePointsAndWrapsAtBothEndsWithoutWriting) {
    Store(0, {{0, 1}, {0.5f, 0.5f}, {1, 0}});
    ClickAt(195, 95); // takes the last point
    ASSERT_EQ(SelectedIndex(), 2);
    // Read after the press that selects the last point, so that only the stepping itself is
    // measured.
    const std::uint64_t uid = StoredUID();
    const std::size_t steps = h->undoStack().size();
    struct Step {
        PanelChild button;
        int selected;
        int life, value;
    };
    // The walk starts from index 2, so the very first Next already wraps to 0. Previous wraps from
    // 0 to 2 in its first and its last step.
    const Step walk[] = {
        {kNext, 0, 0, 100},     {kNext, 1, 50, 50},     {kNext, 2, 100, 0},     {kNext, 0, 0, 100}, // wraps
        {kPrevious, 2, 100, 0}, {kPrevious, 1, 50, 50}, {kPrevious, 0, 0, 100}, {kPrevious, 2, 100, 0},
    };
    for (const Step& s : walk) {
        Click(s.button);
        EXPECT_EQ(SelectedIndex(), s.selected);
        EXPECT_EQ(graph->readoutLife, s.life);
        EXPECT_EQ(graph->readoutValue, s.value);
    }
    EXPECT_EQ(StoredUID(), uid) << "stepping writes nothing";
    EXPECT_EQ(h->undoStack().size(), steps);
}

TEST_F(LineGraphEditor, TheTypeButtonCyclesAndConvertsIntoAndOutOfDraw) {
    const Points hump{{0, 0}, {0.3f, 1}, {0.7f, 1}, {1, 0}};
    struct Case {
        const char* name;
        Points curve;
        bool drawSomething;
    };
    // Each case makes one full round of the modes: 0 Linear, 1 Bezier, 2 the drawing, 3 steps, and
    // 0 again. What mode 3 receives depends on whether a stroke was made while in mode 2.
    const Case cases[] = {
        {"nothing drawn: the earlier curve comes back as steps", hump, false},
        {"drawn: ten steps of the drawing", hump, true},
        {"no points: the default curve", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(0, c.curve);

        Click(kType);
        EXPECT_EQ(Stored().mode, 1);
        EXPECT_STREQ(dynamic_cast<LineGraphButton*>(Child(kType))->title, "Bezier");
        // The curve as the editor wrote it back (its points on whole pixels); none stands for the
        // default curve.
        LineGraphValue bezier = Stored();
        if (bezier.points.empty())
            bezier.points = {{0, 1}, {1, 1}};

        const std::size_t steps = h->undoStack().size();
        Click(kType);
        // Changing the mode and converting the points have to land in the same undo step.
        EXPECT_EQ(h->undoStack().size(), steps + 1);
        LineGraphValue drawing = Stored();
        EXPECT_EQ(drawing.mode, 2);
        ASSERT_EQ(drawing.points.size(), 100u);
        // Entering mode 2 samples the Bezier curve at 0, 0.01 and so on up to 0.99, so there is no
        // entry at life 1.
        for (int k = 0; k < 100; ++k) {
            EXPECT_FLOAT_EQ(drawing.points[std::size_t(k)].x, float(k) / 100);
            EXPECT_FLOAT_EQ(drawing.points[std::size_t(k)].y,
                            GetLineGraphValueAtPhase(bezier.points, float(k) / 100));
        }

        if (c.drawSomething) {
            // A stroke along the bottom of the inner area from a third to two thirds of the way.
            Drag(70, 95, 130, 95);
            drawing = Stored();
            EXPECT_EQ(drawing.mode, 2);
            // The stroke's y of 95 is value 1 - 90 / 90 = 0, and it spans life 65 / 190 to 125 /
            // 190, about 0.34 to 0.66, so phase 0.5 falls inside it.
            EXPECT_FLOAT_EQ(LinearGraphValueAtPhase(drawing.points, 0.5f), 0.0f);
        }
        Click(kType);
        const LineGraphValue held = Stored();
        EXPECT_EQ(held.mode, 3);
        if (c.drawSomething) {
            // The steps are taken at 0, 0.1 and so on up to 0.9 from the drawing as read back
            // after the stroke, not from the samples made on entering mode 2.
            ASSERT_EQ(held.points.size(), 10u);
            for (int k = 0; k < 10; ++k) {
                EXPECT_FLOAT_EQ(held.points[std::size_t(k)].x, float(k) / 10);
                EXPECT_FLOAT_EQ(held.points[std::size_t(k)].y,
                                LinearGraphValueAtPhase(drawing.points, float(k) / 10));
            }
        } else {
            // Without a stroke, the Bezier points return exactly, not as samples of the hundred
            // drawn values.
            EXPECT_EQ(PointsOf(held), PointsOf(bezier));
        }
        Click(kType);
        EXPECT_EQ(Stored().mode, 0) << "four presses come back to Linear";
        EXPECT_STREQ(dynamic_cast<LineGraphButton*>(Child(kType))->title, "Linear");
    }
}

TEST_F(LineGraphEditor, ACopyPastesIntoAnotherControlsEffectWithANewUID) {
    // Three points in mode 1 differ from the second effect's default curve in both count and mode,
    // so a paste that did nothing would be noticed.
    Store(1, {{0, 0.2f}, {0.6f, 0.9f}, {1, 0.4f}});
    Editor second = Start(778);
    ASSERT_NE(second.panel, nullptr);
    auto pasteOf = [&](const Editor& e) {
        return dynamic_cast<LineGraphButton*>(e.panel->children.at(kPaste));
    };
    EXPECT_FALSE(pasteOf(second)->enabled);

    // A colour graph's copy does not offer a line-graph paste.
    GR_AE_EffectObj effect(h->basicSuite());
    // No colour-graph editor is open here, so the test acquires the parameter's stream itself and
    // copies it through the plug-in's suite.
    ASSERT_EQ(effect.GetFromLayer(data.host.layer, IndexOf(controls)), A_Err(0));
    GR_AE_ParamObj colour(h->basicSuite(), effect.Effect(), kColourGraph);
    ASSERT_EQ(colour.Aquire(), A_Err(0));
    const auto* companion =
        static_cast<const QRV_QuorvaleSuite1*>(h->findSuite(kQuorvaleSuite, kQuorvaleSuiteVersion1));
    ASSERT_EQ(companion->QRV_ColorGraphCopy(colour.Stream()), A_Err(0));
    ASSERT_EQ(second.ui->draw(), PF_Err_NONE);
    EXPECT_FALSE(pasteOf(second)->enabled);

    Click(kCopy);
    // The copy was made in the first editor's context; the second editor's Paste button picks up
    // its new state when its own context draws.
    ASSERT_EQ(second.ui->draw(), PF_Err_NONE);
    EXPECT_TRUE(pasteOf(second)->enabled);
    const double invalidate = MainInvalidate();
    const std::size_t steps = h->undoStack().size();
    ClickOn(*second.ui, pasteOf(second));
    EXPECT_EQ(PointsOf(Stored(second.effect)), PointsOf(Stored()));
    EXPECT_EQ(Stored(second.effect).mode, 1);
    EXPECT_NE(StoredUID(second.effect), StoredUID());
    EXPECT_NE(MainInvalidate(), invalidate);
    EXPECT_EQ(h->undoStack().size(), steps + 1) << "the paste and its report are one step";
    EXPECT_EQ(second.panel->Graph()->Points().size(), 3u) << "shown at the next draw";
}

TEST_F(LineGraphEditor, ADamagedStoredCurveLeavesTheEditorAsItWas) {
    Store(0, {{0, 1}, {0.5f, 0.5f}, {1, 1}});
    LineGraphDataHandler value;
    value.points = {{0, 1}, {1, 1}};
    std::vector<unsigned char> block = value.StoredBlock(GR_GenerateUID64());
    // The count is 268,435,456, written over the real one four bytes past the header, while the
    // block still carries two points.
    const std::int32_t count = 1 << 28; // far more points than the block holds
    std::memcpy(block.data() + GRFX_ARB_HEADER_SIZE + 4, &count, sizeof count);
    // The editor has to keep the three points of the earlier curve. The damaged block was built
    // from two, so showing its points would give a different number.
    StoreBlock(block);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(graph->Points().size(), 3u);
}

} // namespace
