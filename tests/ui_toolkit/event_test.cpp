// Host custom-UI events into the per-event record and back, the UI port's dispatch, and the event
// handler's ports over a context's life, driven through the host like a person would.
#include "ui_fixture.h"

#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/pen/GR_TabletLink.h"
#include "framework/ui/GRBaseUIElement.h"
#include "framework/ui/GRFX_AE_HandleUIEvent.h"
#include "framework/ui/GRFX_UIPort.h"
#include "framework/ui/GR_VerticalScrollBar.h"
#include "framework/ui_drawing/GRFX_Images.h"
#include "framework/ui_drawing/GR_PlatformInput.h"
#include "host/src/ui_context.h"

#include "tests/support/fake_companion.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::pair<int, int> XY(const GR_PointShort& p) {
    return {p.x, p.y};
}
std::pair<int, int> XY(int x, int y) {
    return {x, y};
}

// ---- Host event to framework event ----

using Events = UiFixture;

TEST_F(Events, HostEventsBecomeEventKinds) {
    struct Case {
        PF_EventType type;
        bool sendDrag, lastTime, dontDraw, canvas;
        uint64_t kind;
        PF_EventType typeAfter; // the event type the host record holds afterwards
    } cases[] = {
        {PF_Event_NEW_CONTEXT, 0, 0, 0, 0, kUIEvent_Activate, PF_Event_NEW_CONTEXT},
        {PF_Event_ACTIVATE, 0, 0, 0, 0, kUIEvent_Activate, PF_Event_ACTIVATE},
        {PF_Event_DEACTIVATE, 0, 0, 0, 0, kUIEvent_Deactivate, PF_Event_DEACTIVATE},
        {PF_Event_CLOSE_CONTEXT, 0, 0, 0, 0, kUIEvent_Deactivate, PF_Event_CLOSE_CONTEXT},
        {PF_Event_DRAW, 0, 0, 0, 1, kUIEvent_Draw, PF_Event_DRAW},
        {PF_Event_DRAW, 0, 0, 1, 1, kUIEvent_None, PF_Event_NONE}, // the host asks not to draw
        {PF_Event_DRAW, 0, 0, 0, 0, kUIEvent_None, PF_Event_NONE}, // no drawing reference
        {PF_Event_DO_CLICK, 0, 0, 0, 0, kUIEvent_MouseDown, PF_Event_DO_CLICK},
        {PF_Event_DO_CLICK, 1, 0, 0, 0, kUIEvent_Drag, PF_Event_DO_CLICK},
        {PF_Event_DRAG, 1, 0, 0, 0, kUIEvent_Drag, PF_Event_DRAG},
        {PF_Event_DRAG, 1, 1, 0, 0, kUIEvent_MouseUp, PF_Event_DRAG},
        {PF_Event_ADJUST_CURSOR, 0, 0, 0, 0, kUIEvent_SetCursor, PF_Event_ADJUST_CURSOR},
        {PF_Event_KEYDOWN, 0, 0, 0, 0, kUIEvent_Key, PF_Event_KEYDOWN},
        {PF_Event_KEYDOWN_OBSOLETE, 0, 0, 0, 0, kUIEvent_None, PF_Event_KEYDOWN_OBSOLETE},
        {PF_Event_IDLE, 0, 0, 0, 0, kUIEvent_Idle, PF_Event_IDLE},
        {PF_Event_NUM_EVENTS, 0, 0, 0, 0, kUIEvent_None, PF_Event_NUM_EVENTS},
    };
    for (const Case& c : cases) {
        PF_EventExtra e = event(c.type);
        e.u.do_click.send_drag = c.sendDrag;
        e.u.do_click.last_time = c.lastTime;
        e.evt_in_flags = c.dontDraw ? PF_EI_DONT_DRAW : PF_EI_NONE;
        if (c.canvas)
            host::bindDrawingCanvas(&context, canvas.get());
        GR_AeEffectInitUIdata(&in, &out, &e, &setup, &ev());
        EXPECT_EQ(ev().eventKind, c.kind) << "host event " << c.type;
        EXPECT_EQ(e.e_type, c.typeAfter) << "host event " << c.type;
        EXPECT_EQ(ev().unrecognisedEvent, c.type >= PF_Event_NUM_EVENTS) << "host event " << c.type;
        GR_AeEffectEndUIdata(&in, &out, &e, &ev());
        host::bindDrawingCanvas(&context, nullptr);
    }
}

TEST(UiKeys, HostKeyCodesBecomeKeyNumbers) {
    struct Case {
        int host, key;
    } cases[] = {{-65, 65471}, {-1, 65535}, {0, 1024}, {1, 1025}, {52, 1076}, {53, 0}, {1000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SortKeyCode(c.host), c.key) << c.host;
}

TEST_F(Events, KeyEventsFillTheKeyFields) {
    PF_EventExtra e = event(PF_Event_KEYDOWN);
    e.u.key_down.key_code = 3;
    e.u.key_down.modifiers = PF_Mod_SHIFT_KEY;
    e.u.key_down.screen_point = PF_Point{7, 9};
    run(e, [] {});
    e = event(PF_Event_KEYDOWN);
    e.u.key_down.key_code = -65;
    e.u.key_down.screen_point = PF_Point{8, 10};
    run(e, [] {});
    EXPECT_EQ(ev().currentKey, 65471);
    EXPECT_EQ(ev().previousKey, 1027);
    EXPECT_EQ(ev().lastKeyDown, 65471);
    EXPECT_EQ(XY(ev().keyDownPosition), XY(8, 10));
    EXPECT_EQ(XY(ev().keyUpPosition), XY(8, 10));
    EXPECT_EQ(ev().previousModifiers.keys[4], 1) << "shift of the first key";
    EXPECT_EQ(ev().modifiers.keys[4], 0);
}

TEST_F(Events, ModifiersFromHostFlagsAndFromThePlatform) {
    struct Case {
        int flags;
        UIModifiers keys; // option, control, command alone, command, shift, caps lock, space
    } cases[] = {
        {PF_Mod_NONE, {{0, 0, 0, 0, 0, 0, 0}}},
        {PF_Mod_OPT_ALT_KEY, {{1, 0, 0, 0, 0, 0, 0}}},
        {PF_Mod_CMD_CTRL_KEY, {{0, 0, 1, 1, 0, 0, 0}}},
        {PF_Mod_CMD_CTRL_KEY | PF_Mod_MAC_CONTROL_KEY, {{0, 1, 0, 1, 0, 0, 0}}},
        {PF_Mod_SHIFT_KEY | PF_Mod_CAPS_LOCK_KEY, {{0, 0, 0, 0, 1, 1, 0}}},
    };
    for (const Case& c : cases) {
        UIModifiers m;
        SortModifiers(c.flags, &m);
        EXPECT_EQ(std::vector<uint8_t>(m.keys, m.keys + 7),
                  std::vector<uint8_t>(c.keys.keys, c.keys.keys + 7))
            << std::hex << c.flags;
    }
    // The space bar comes from the key map in both fillings; the platform filling has its own order.
    host::setKeyDown(QRV_KEY_SPACE, true);
    host::inputState().command = 1;
    host::inputState().shift = 1;
    GR_SetPlatformBasicSuite(h->basicSuite());
    UIModifiers m;
    SortModifiers(0, &m);
    EXPECT_EQ(m.keys[6], 1);
    const UIModifiers p = SortModifiersPlatform();
    EXPECT_EQ(std::vector<uint8_t>(p.keys, p.keys + 7), (std::vector<uint8_t>{0, 1, 0, 1, 1, 0, 1}));
    EXPECT_TRUE(GR_GetSpaceBarState());
    EXPECT_FALSE(isPressed(48));
}

TEST(UiNativeEvents, PlatformEventsFillTheRecordFromTheEventObject) {
    auto ui = std::make_unique<GR_UIGlobalData>();
    UIeventData& d = ui->eventData;
    d.currentPosition = GR_PointShort{5, 6};
    d.currentBounds = GR_Rect{1, 2, 3, 4};
    QRV_InputState event{};
    event.buttons = QRV_Button_SECONDARY;
    event.click_count = 2;
    event.character = 'x';
    GR_PlatfromInitUIdata(kUIEvent_MouseDown, &event, &d);
    EXPECT_EQ(d.nativeEvent, 1);
    EXPECT_EQ(d.pointerButton, 2);
    EXPECT_EQ(d.clickCount, 2);
    EXPECT_TRUE(d.pressed);
    EXPECT_EQ(XY(d.previousPosition), XY(5, 6));
    EXPECT_EQ(XY(d.currentPosition), XY(0, 0));
    EXPECT_EQ(d.previousBounds, (GR_Rect{1, 2, 3, 4}));
    EXPECT_EQ(d.currentBounds, GR_Rect{});
    GR_PlatfromInitUIdata(kUIEvent_MouseUp, &event, &d);
    EXPECT_EQ(d.previousClickCount, 2);
    EXPECT_FALSE(d.pressed);
    GR_PlatfromInitUIdata(kUIEvent_Key, &event, &d);
    EXPECT_EQ(d.currentKey, 'x');
    EXPECT_EQ(d.lastKeyDown, 'x');
    event.buttons = QRV_Button_PRIMARY | QRV_Button_SECONDARY; // two buttons are no one button
    GR_PlatfromInitUIdata(kUIEvent_MouseDown, &event, &d);
    EXPECT_EQ(d.pointerButton, 0);
    GR_PlatfromEndUIdata(kUIEvent_MouseDown, &event, &d);
}

// ---- Requests back to the host ----

TEST_F(Events, RefreshRequestsBecomeOutFlags) {
    struct Case {
        PF_EventType type;
        uint64_t result;
        int refresh;
        bool refreshUI, rerender, updateUI;
        PF_EventOutFlags hostFlags, evtOut;
        A_long outFlags;
        size_t invalidations, flushes;
    } cases[] = {
        {PF_Event_DO_CLICK, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
        {PF_Event_DO_CLICK, 1, 2, 0, 0, 0, 0, 9, 0, 1, 0},
        {PF_Event_DO_CLICK, 1, 1, 0, 0, 0, 0, 5, 0, 0, 0},
        {PF_Event_DO_CLICK, 1, 0, 1, 0, 0, 0, 1, PF_OutFlag_REFRESH_UI, 1, 0},
        {PF_Event_DO_CLICK, 1, 0, 0, 1, 1, 0, 1, PF_OutFlag_FORCE_RERENDER | PF_OutFlag_SEND_UPDATE_PARAMS_UI,
         1, 0},
        {PF_Event_DO_CLICK, 0, 2, 1, 0, 0, 8, 0, PF_OutFlag_REFRESH_UI, 0, 0},
        {PF_Event_DO_CLICK, 2, 2, 0, 0, 0, 8, 0, 0, 0, 0},
        {PF_Event_DO_CLICK, 3, 2, 0, 0, 0, 4, 4, 0, 0, 0}, // other results leave the host's flags
        {PF_Event_DRAW, 1, 2, 0, 0, 0, 0, 3, 0, 0, 1},
        {PF_Event_DRAW, 1, 1, 0, 0, 0, 0, 5, 0, 0, 0},
        {PF_Event_IDLE, 1, 2, 1, 0, 0, 0, 9, PF_OutFlag_REFRESH_UI, 1, 0},
        {PF_Event_ACTIVATE, 1, 0, 1, 0, 0, 0, 1, 0x55, 1, 0}, // activate leaves the output flags alone
    };
    for (const Case& c : cases) {
        PF_EventExtra e = event(c.type);
        e.e_type = c.type;
        e.evt_out_flags = c.hostFlags;
        if (c.type == PF_Event_DRAW)
            e.u.draw.update_rect = PF_Rect{0, 0, kWidth, kHeight};
        out.out_flags = 0x55;
        h->calls.clear();
        host::bindDrawingCanvas(&context, canvas.get());
        run(e, [&] {
            ev().eventResult = c.result;
            ev().refreshRequest = c.refresh;
            ev().refreshUIRequest = c.refreshUI;
            ev().forceRerenderRequest = c.rerender;
            ev().updateParamUIRequest = c.updateUI;
        });
        host::bindDrawingCanvas(&context, nullptr);
        const std::string what = "event " + std::to_string(c.type) + " result " + std::to_string(c.result) +
                                 " refresh " + std::to_string(c.refresh);
        EXPECT_EQ(e.evt_out_flags, c.evtOut) << what;
        EXPECT_EQ(out.out_flags, c.outFlags) << what;
        EXPECT_EQ(h->countCalls("PF_InvalidateRect"), c.invalidations) << what;
        EXPECT_EQ(h->countCalls("DRAWBOT_Flush"), c.flushes) << what;
    }
}

TEST_F(Events, APendingInvalidRectangleIsTheOneInvalidated) {
    PF_EventExtra e = event(PF_Event_DO_CLICK);
    run(e, [&] {
        const GR_Rect r{1, 2, 3, 4};
        GR_InvalidateRect(&ev(), &r);
        ev().eventResult = 1;
        ev().refreshRequest = kUIRefresh_RedrawNow;
    });
    ASSERT_EQ(h->countCalls("PF_InvalidateRect"), 1u);
    for (const host::CallRecord& r : h->calls)
        if (r.name == "PF_InvalidateRect") {
            EXPECT_EQ(r.args, "2,2,1,4,3") << "window, left, top, right, bottom";
        }
}

TEST_F(Events, CursorRequestsBecomeHostCursors) {
    struct Case {
        PF_EventType type;
        int request;
        PF_CursorType code;
        bool suiteCall;
    } cases[] = {{PF_Event_ADJUST_CURSOR, kUICursor_Own, PF_Cursor_ARROW, false},
                 {PF_Event_ADJUST_CURSOR, kUICursor_Crosshair, PF_Cursor_CROSSHAIRS, false},
                 {PF_Event_ADJUST_CURSOR, 7, PF_Cursor_HOLLOW_ARROW, false},
                 {PF_Event_DO_CLICK, kUICursor_Crosshair, PF_Cursor_CROSSHAIRS, true},
                 {PF_Event_DO_CLICK, kUICursor_None, PF_Cursor_NONE, false}};
    for (const Case& c : cases) {
        PF_EventExtra e = event(c.type);
        h->calls.clear();
        run(e, [&] { ev().cursorRequest = c.request; });
        if (c.suiteCall) {
            ASSERT_EQ(h->countCalls("PF_SetCursor"), 1u);
            for (const host::CallRecord& r : h->calls)
                if (r.name == "PF_SetCursor") {
                    EXPECT_EQ(r.args, std::to_string(c.code));
                }
        } else {
            EXPECT_EQ(h->countCalls("PF_SetCursor"), 0u);
            if (c.type == PF_Event_ADJUST_CURSOR) {
                EXPECT_EQ(e.u.adjust_cursor.set_cursor, c.code);
            }
        }
    }
}

TEST_F(Events, AHandledClickAsksForDragsUntilTheLastOne) {
    auto handled = [&] { ev().eventResult = 1; };
    PF_EventExtra e = event(PF_Event_DO_CLICK);
    e.u.do_click.screen_point = PF_Point{5, 6};
    run(e, handled);
    EXPECT_EQ(ev().eventKind, kUIEvent_MouseDown);
    EXPECT_EQ(XY(ev().mouseDownPosition), XY(5, 6));
    EXPECT_EQ(ev().pointerButton, 1) << "a press with no button state counts as the primary button";
    EXPECT_TRUE(e.u.do_click.send_drag);

    e.e_type = PF_Event_DRAG;
    e.u.drag.screen_point = PF_Point{9, 6};
    run(e, handled);
    EXPECT_EQ(ev().eventKind, kUIEvent_Drag);
    EXPECT_EQ(XY(ev().previousPosition), XY(5, 6));
    EXPECT_TRUE(e.u.drag.send_drag);

    e.u.drag.last_time = 1;
    e.u.drag.screen_point = PF_Point{12, 7};
    run(e, handled);
    EXPECT_EQ(ev().eventKind, kUIEvent_MouseUp);
    EXPECT_EQ(XY(ev().mouseUpPosition), XY(12, 7));
    EXPECT_FALSE(ev().pressed);
    EXPECT_FALSE(e.u.drag.send_drag);

    // An unhandled click asks for nothing.
    PF_EventExtra other = event(PF_Event_DO_CLICK);
    run(other, [] {});
    EXPECT_FALSE(other.u.do_click.send_drag);
}

TEST_F(Events, TheFirstDrawCountsAsABoundsChange) {
    draw([] {});
    EXPECT_TRUE(ev().boundsChanged);
    EXPECT_EQ(ev().currentBounds, (GR_Rect{0, 0, kHeight, kWidth}));
    draw([] {});
    EXPECT_FALSE(ev().boundsChanged) << "equal bounds on a later draw";
    canvas = std::make_unique<host::DrawbotCanvas>(kWidth + 10, kHeight);
    draw([] {});
    EXPECT_TRUE(ev().boundsChanged);
    EXPECT_EQ(ev().previousBounds, (GR_Rect{0, 0, kHeight, kWidth}));
    EXPECT_EQ(ev().zoom, 1.0f) << "the effect-controls panel shows pixels one to one";
    EXPECT_EQ(ev().windowKind, PF_Window_EFFECT);
}

// ---- Coordinates in the composition and layer windows ----

// The window shows the source at half size (a frame pixel is two source pixels) and the layer sits
// 10 pixels right of and below the composition's corner.
PF_Err HalfToSource(void*, PF_ContextH, PF_FixedPoint* p) {
    p->x *= 2, p->y *= 2;
    return PF_Err_NONE;
}
PF_Err SourceToHalf(void*, PF_ContextH, PF_FixedPoint* p) {
    p->x /= 2, p->y /= 2;
    return PF_Err_NONE;
}
PF_Err CompToLayer(void*, PF_ContextH, A_long, A_long, PF_FixedPoint* p) {
    p->x -= INT2FIX(10), p->y -= INT2FIX(10);
    return PF_Err_NONE;
}
PF_Err LayerToComp(void*, PF_ContextH, A_long, A_long, PF_FixedPoint* p) {
    p->x += INT2FIX(10), p->y += INT2FIX(10);
    return PF_Err_NONE;
}

TEST_F(Events, WindowPointsBecomeLayerPointsThroughTheHostsCallbacks) {
    struct Case {
        PF_WindowType window;
        float zoom;
        int layerX, layerY;
    } cases[] = {
        {PF_Window_COMP, 2.0f, 50, 70}, {PF_Window_LAYER, 2.0f, 60, 80}, {PF_Window_EFFECT, 1.0f, 0, 0}};
    for (const Case& c : cases) {
        context.w_type = c.window;
        ui.reset(new GR_UIGlobalData);
        PF_EventExtra e = event(PF_Event_DO_CLICK);
        e.cbs.frame_to_source = HalfToSource;
        e.cbs.source_to_frame = SourceToHalf;
        e.cbs.comp_to_layer = CompToLayer;
        e.cbs.layer_to_comp = LayerToComp;
        e.u.do_click.screen_point = PF_Point{30, 40};
        run(e, [] {});
        EXPECT_EQ(ev().zoom, c.zoom) << c.window;
        EXPECT_EQ(XY(ev().currentLayerPosition), XY(c.layerX, c.layerY)) << c.window;
        EXPECT_EQ(XY(ev().layerMouseDownPosition), XY(c.layerX, c.layerY)) << c.window;
    }

    context.w_type = PF_Window_COMP;
    PF_EventExtra e = event(PF_Event_DO_CLICK);
    e.cbs.frame_to_source = HalfToSource;
    e.cbs.source_to_frame = SourceToHalf;
    e.cbs.comp_to_layer = CompToLayer;
    e.cbs.layer_to_comp = LayerToComp;
    GR_PointFloat layer{1.25f, 2.5f}, frame{};
    ASSERT_EQ(Layer2CompFrameFloat(&in, &e, &layer, &frame), PF_Err_NONE);
    EXPECT_FLOAT_EQ(frame.x, 5.625f);
    EXPECT_FLOAT_EQ(frame.y, 6.25f);
    GR_PointFloat window{3.7f, 4.2f}, back{};
    ASSERT_EQ(CompFrame2LayerFloat(&in, &e, &window, &back), PF_Err_NONE);
    EXPECT_EQ(back.x, -4.0f) << "whole window pixels first";
    EXPECT_EQ(back.y, -2.0f);
    GR_PointShort s{20, 30}, t{};
    ASSERT_EQ(Layer2LayerFrame(&in, &e, &s, &t), PF_Err_NONE);
    EXPECT_EQ(XY(t), XY(10, 15));
    PF_FixedRect r{INT2FIX(0), INT2FIX(0), INT2FIX(20), INT2FIX(40)}; // left, top, right, bottom
    PF_FixedPoint corners[4];
    ASSERT_EQ(Source2FrameRect(&in, &e, &r, corners), PF_Err_NONE);
    EXPECT_EQ(r.left, INT2FIX(5));
    EXPECT_EQ(r.top, INT2FIX(5));
    EXPECT_EQ(r.right, INT2FIX(15));
    EXPECT_EQ(r.bottom, INT2FIX(25));
}

// ---- The port's dispatch ----

std::vector<std::string> gLog;

// Logs the hooks the port calls, with whether it was the port's active element then.
class Probe : public SimpleBox {
public:
    Probe(GR_UIGlobalData* data, std::string name, GR_Rect r) : SimpleBox(data), name_(std::move(name)) {
        rect = r;
    }
    void MouseDown() override {
        if (throws)
            throw std::runtime_error("element failed");
        log("down");
        SimpleBox::MouseDown();
    }
    void MouseUp() override {
        log("up");
        SimpleBox::MouseUp();
    }
    void MouseDrag() override {
        log("drag");
        SimpleBox::MouseDrag();
    }
    void MouseRightClick() override { log("right"); }
    void MouseWheel() override { log("wheel"); }
    void MouseMove() override { log("move"); }
    void SetCursor() override {
        log("cursor");
        GetEventDataUIp()->cursorRequest = kUICursor_Own;
    }
    void Draw() override {
        log(globalData->currentElement == this ? "draw-active" : "draw");
        SimpleBox::Draw();
    }
    bool throws = false;

private:
    void log(const char* what) { gLog.push_back(name_ + ":" + what); }
    std::string name_;
};

struct CountingData : GR_UIGlobalData {
    int undoCloses = 0;
    void CloseOpenUndoGroup() override { ++undoCloses; }
};

int gLivePorts = 0;

// A port with a root container holding two probes, `a` at (10,10)-(30,30) and `b` at (50,50)-(70,70).
class ProbePort : public GRFX_UIPort {
public:
    ProbePort() {
        data = new CountingData;
        SetUIGlobalData(data);
        auto* root = new Probe(data, "root", GR_Rect{0, 0, 100, 100});
        root->hit = false;
        a = new Probe(data, "a", GR_Rect{10, 10, 30, 30});
        b = new Probe(data, "b", GR_Rect{50, 50, 70, 70});
        root->AddChild(a);
        root->AddChild(b);
        SetRootElement(root);
        ++gLivePorts;
    }
    ~ProbePort() override { --gLivePorts; }
    int32_t Event(uint64_t kind, int x, int y, int button = 1) {
        UIeventData& d = EventData();
        d.eventKind = kind;
        d.previousPosition = d.currentPosition;
        d.currentPosition = GR_PointShort{int16_t(x), int16_t(y)};
        d.pointerButton = button;
        d.eventResult = 0;
        d.refreshRequest = 0;
        return PortEventReceiver();
    }
    CountingData* data;
    Probe* a;
    Probe* b;
};

TEST(UiPort, EventKindsReachTheElementUnderThePointer) {
    gLog.clear();
    ProbePort port;
    UIeventData& d = port.EventData();
    struct Step {
        uint64_t kind;
        int x, y, button;
        std::vector<std::string> log;
        int32_t result;
        GRBaseUIElement* activeAfter;
        bool refreshUI;
    } steps[] = {
        {kUIEvent_MouseDown, 20, 20, 1, {"a:down"}, 0, port.a, true},
        {kUIEvent_Drag, 25, 22, 1, {"a:drag"}, 0, port.a, true},
        {kUIEvent_MouseWheel, 90, 90, 1, {"a:wheel"}, 0, port.a, true},
        {kUIEvent_Draw, 60, 60, 0, {"root:draw", "a:draw-active", "b:draw"}, 1, port.a, false},
        {kUIEvent_MouseUp, 25, 22, 0, {"a:up"}, 0, nullptr, true},
        {kUIEvent_MouseDown, 60, 60, 2, {"b:right"}, 0, port.b, true},
        {kUIEvent_MouseUp, 60, 60, 0, {"b:up"}, 0, nullptr, true},
        {kUIEvent_MouseDown, 60, 60, 4, {}, 0, nullptr, false},
        {kUIEvent_MouseDown, 90, 5, 1, {}, 0, nullptr, true}, // empty space: nothing becomes active
        {kUIEvent_Drag, 92, 5, 1, {}, 0, nullptr, true},
        {kUIEvent_MouseUp, 92, 5, 0, {}, 0, nullptr, true},
        {kUIEvent_MouseMove, 60, 60, 0, {"b:move"}, 0, nullptr, true},
        {kUIEvent_MouseMove, 95, 95, 0, {}, 0, nullptr, false},
        {kUIEvent_Draw, 60, 60, 0, {"root:draw", "a:draw", "b:draw-active"}, 1, nullptr, false},
        {kUIEvent_SetCursor, 60, 60, 0, {"root:cursor"}, 0, nullptr, false},
        {kUIEvent_KeyStart, 0, 0, 0, {}, 0, nullptr, true},
        {kUIEvent_KeyEnd, 0, 0, 0, {}, 0, nullptr, false},
        {kUIEvent_Key, 0, 0, 0, {}, 0, nullptr, false},
        {kUIEvent_Activate, 0, 0, 0, {}, 1, nullptr, false},
        {kUIEvent_Deactivate, 0, 0, 0, {}, 1, nullptr, false},
        {99, 0, 0, 0, {}, 0, nullptr, false},
    };
    int n = 0;
    for (const Step& s : steps) {
        gLog.clear();
        d.refreshUIRequest = 1; // cleared by every dispatch
        EXPECT_EQ(port.Event(s.kind, s.x, s.y, s.button), s.result) << "step " << n;
        EXPECT_EQ(gLog, s.log) << "step " << n;
        EXPECT_EQ(port.ActiveElement(), s.activeAfter) << "step " << n;
        EXPECT_EQ(bool(d.refreshUIRequest), s.refreshUI) << "step " << n;
        ++n;
    }
    EXPECT_EQ(port.a->rect, (GR_Rect{12, 15, 32, 35})) << "the drag moved the pressed box";
    EXPECT_EQ(port.data->undoCloses, n) << "every event closes an undo group left open";
    EXPECT_EQ(d.cursorRequest, kUICursor_Own);

    // Idle asks for a redraw now and reports itself handled.
    EXPECT_EQ(port.Event(kUIEvent_Idle, 0, 0), 1);
    EXPECT_EQ(d.eventResult, 1u);
    EXPECT_EQ(d.refreshRequest, kUIRefresh_RedrawNow);
    EXPECT_TRUE(d.refreshUIRequest);
    d.eventResult = 0;
    EXPECT_EQ(port.doWindowResize(), 1);
    EXPECT_EQ(d.eventResult, 1u);
}

TEST(UiPort, AnElementThatThrowsStillClosesTheUndoGroup) {
    ProbePort port;
    port.a->throws = true;
    EXPECT_THROW(port.Event(kUIEvent_MouseDown, 20, 20), std::runtime_error);
    EXPECT_EQ(port.data->undoCloses, 1);
}

// ---- The handler's ports over a context's life, through the host ----

int gNewContextHooks = 0, gCloseContextHooks = 0, gPreHooks = 0, gPostHooks = 0;
GRFX_UIPort* gKeep = nullptr;  // the release operations keep this port
std::vector<ProbePort*> gMade; // ports in creation order
UIGlobalSetupData* gSetup = nullptr;
std::function<void(PF_InData*)> gDuringEvent; // runs inside each event with the host's input record

class TestHandler : public GRFX_AE_HandleUIEvent {
public:
    GRFX_UIPort* CreateCompWindowPort() override { return Make(); }
    GRFX_UIPort* CreateLayerWindowPort() override { return Make(); }
    GRFX_UIPort* CreateParamTitlePort(int32_t index) override { return index == 3 ? Make() : nullptr; }
    GRFX_UIPort* CreateParamControlPort(int32_t index) override {
        return index == 3 || index == 5 ? Make() : nullptr;
    }
    bool ReleaseCompWindowPort(GRFX_UIPort* p) override { return p == gKeep; }
    bool ReleaseLayerWindowPort(GRFX_UIPort* p) override { return p == gKeep; }
    bool ReleaseParamTitlePort(GRFX_UIPort* p, int32_t) override { return p == gKeep; }
    bool ReleaseParamControlPort(GRFX_UIPort* p, int32_t) override { return p == gKeep; }
    void NewContextHook() override { ++gNewContextHooks; }
    void CloseContextHook() override { ++gCloseContextHooks; }
    void PreEventHook() override { ++gPreHooks; }
    void PostEventHook() override { ++gPostHooks; }

private:
    GRFX_UIPort* Make() {
        gMade.push_back(new ProbePort);
        return gMade.back();
    }
};

PF_Err TestEntry(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                 PF_LayerDef* output, void* extra) {
    if (cmd != PF_Cmd_EVENT)
        return PF_Err_NONE;
    try {
        if (gDuringEvent)
            gDuringEvent(in_data);
        TestHandler handler;
        handler.Process(in_data, out_data, params, output, static_cast<PF_EventExtra*>(extra), gSetup,
                        nullptr);
    } catch (...) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    return PF_Err_NONE;
}

class UiContexts : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<host::Host>(host::Host::Options::recordingCalls());
        plugin.entry = TestEntry;
        plugin.match_name = "ui toolkit test";
        effect.uid = 1;
        effect.plugin = &plugin;
        effect.ref.instance = &effect;
        gSetup = &setup;
        gMade.clear();
        gKeep = nullptr;
        gLivePorts = gNewContextHooks = gCloseContextHooks = gPreHooks = gPostHooks = 0;
    }
    void TearDown() override {
        EXPECT_EQ(gLivePorts, 0) << "ports left behind";
        EXPECT_TRUE(h->errors.empty()) << h->errors.front();
        EXPECT_EQ(host::liveDrawbotObjects(), 0u);
        gSetup = nullptr;
        gDuringEvent = nullptr;
        GR_ForgetPlatformBasicSuite(h->basicSuite());
    }

    std::unique_ptr<host::Host> h;
    host::Plugin plugin;
    host::EffectInstance effect;
    UIGlobalSetupData setup;
};

TEST_F(UiContexts, ACompositionWindowPortLivesFromNewContextToCloseContext) {
    host::UiContext ui(*h, effect, PF_Window_COMP, 100, 80);
    ASSERT_EQ(ui.open(), PF_Err_NONE);
    ASSERT_EQ(gMade.size(), 1u);
    ProbePort* port = gMade[0];
    EXPECT_EQ(ui.context().storage[0], port) << "the window's port is its context memory";
    EXPECT_EQ(gNewContextHooks, 1);
    EXPECT_TRUE(port->Root()->active) << "a new context activates";

    // A person drags box a by (20, 30) and clicks empty space.
    gLog.clear();
    ASSERT_EQ(ui.dragFromTo(15, 15, 35, 45), PF_Err_NONE);
    EXPECT_EQ(port->a->rect, (GR_Rect{40, 30, 60, 50}));
    EXPECT_EQ(gLog.front(), "a:down");
    EXPECT_EQ(gLog.back(), "a:up");
    EXPECT_EQ(ui.last().evt_out_flags, PF_EO_HANDLED_EVENT);
    EXPECT_FALSE(ui.last().u.drag.send_drag);
    gLog.clear();
    ui.press(90, 5);
    EXPECT_FALSE(ui.dragging()) << "a press that nothing handled asks for no drags";
    ui.moveTo(95, 10);
    ui.release(95, 10);
    EXPECT_TRUE(gLog.empty());

    ASSERT_EQ(ui.draw(), PF_Err_NONE);
    const auto p = ui.canvas().pixel(30, 40);
    EXPECT_GT(p[0], 200) << "box a framed in orange at its new place";
    EXPECT_EQ(ui.canvas().pixel(10, 10), ui.canvas().pixel(90, 70)) << "nothing left at its old place";
    std::string err;
    EXPECT_TRUE(ui.canvas().writePng(testOutputPath("comp_window_port.png"), &err)) << err;

    ASSERT_EQ(ui.close(), PF_Err_NONE);
    EXPECT_EQ(gLivePorts, 0);
    EXPECT_EQ(ui.context().storage[0], nullptr);
    EXPECT_EQ(gCloseContextHooks, 1);
    EXPECT_EQ(gPreHooks, gPostHooks);
}

TEST_F(UiContexts, AScrollBarWorksThroughTheHostsEvents) {
    host::UiContext ui(*h, effect, PF_Window_COMP, 120, 100);
    ui.open();
    ProbePort* port = gMade.at(0);
    GR_UIGlobalData* data = port->GetUIGlobalData();
    auto* root = new DataContainer(data);
    root->rect = GR_Rect{0, 0, 100, 120};
    auto* box = new SimpleBox(data);
    box->rect = GR_Rect{10, 10, 40, 60};
    auto* circle = new SimpleCircle(data);
    circle->rect = GR_Rect{50, 20, 80, 50};
    auto* bar = new GR_VerticalScrollBar(data);
    root->AddChild(box);
    root->AddChild(circle);
    root->AddChild(bar);
    bar->SetScrollBarSize(12, 100);
    bar->MoveTo(108, 0);
    bar->SetSliderRatio(2.5f); // 40 % of the content shows: a slider of 24 on a track of 60
    port->SetRootElement(root);
    ASSERT_EQ(bar->sliderLength, 24);

    // Page down with the lower button, then drag the slider up by 9 pixels: from its whole-pixel top 34
    // (20 + 36 x 0.4, truncated) to 25, that is 5 of its 36 free pixels.
    ui.click(114, 90);
    EXPECT_FLOAT_EQ(bar->phase, 0.4f);
    const int top = bar->slider->rect.top;
    ui.dragFromTo(114, top + 5, 114, top + 5 - 9);
    EXPECT_FLOAT_EQ(bar->phase, 5.0f / 36.0f);
    EXPECT_EQ(ui.last().evt_out_flags, PF_EO_HANDLED_EVENT);

    ui.draw();
    std::string err;
    EXPECT_TRUE(ui.canvas().writePng(testOutputPath("scroll_bar_and_boxes.png"), &err)) << err;
    auto grey = [&](int x, int y, int v) {
        const auto p = ui.canvas().pixel(x, y);
        return std::abs(p[0] - v) <= 1 && p[0] == p[1] && p[1] == p[2];
    };
    EXPECT_TRUE(grey(114, bar->slider->rect.top + 10, 128)) << "the slider";
    EXPECT_TRUE(grey(114, 10, 128)) << "the up button";
    EXPECT_TRUE(grey(114, bar->up->rect.bottom + 1, 51)) << "the track above the slider";
    ui.close();
}

TEST_F(UiContexts, EffectControlsPortsArePerParameterArea) {
    host::UiContext ui(*h, effect, PF_Window_EFFECT, 80, 60, 3, PF_EA_CONTROL);
    ASSERT_EQ(ui.open(), PF_Err_NONE);
    EXPECT_NE(ui.context().storage[0], nullptr) << "the port list";
    ui.draw();
    ui.draw();
    ASSERT_EQ(gMade.size(), 1u) << "the second event finds the stored port";
    ui.setArea(3, PF_EA_PARAM_TITLE);
    ui.draw();
    ui.setArea(5, PF_EA_CONTROL);
    ui.click(20, 20);
    ASSERT_EQ(gMade.size(), 3u);
    EXPECT_NE(gMade[2], gMade[0]);

    // An area whose create operation gives no port is passed to none.
    const int pre = gPreHooks;
    ui.setArea(4, PF_EA_CONTROL);
    ui.click(20, 20);
    ui.setArea(4, PF_EA_PARAM_TITLE);
    ui.draw();
    EXPECT_EQ(gPreHooks, pre);
    EXPECT_EQ(gMade.size(), 3u);

    ASSERT_EQ(ui.close(), PF_Err_NONE);
    EXPECT_EQ(gLivePorts, 0) << "every port of both lists, and the list, are gone";
    EXPECT_EQ(ui.context().storage[0], nullptr);
}

TEST_F(UiContexts, AReleaseThatKeepsThePortLeavesItToItsOwner) {
    for (PF_WindowType window : {PF_Window_LAYER, PF_Window_EFFECT}) {
        host::UiContext ui(*h, effect, window, 40, 40, 3, PF_EA_CONTROL);
        gMade.clear();
        ui.open();
        ui.draw();
        ASSERT_EQ(gMade.size(), 1u);
        gKeep = gMade[0];
        ui.close();
        EXPECT_EQ(gLivePorts, 1) << window;
        delete gKeep;
        gKeep = nullptr;
    }
}

TEST_F(UiContexts, APortThatThrowsAtCloseContextStillGoes) {
    struct Throwing : Probe {
        using Probe::Probe;
        void Deactivate() override { throw std::runtime_error("element failed"); }
    };
    host::UiContext ui(*h, effect, PF_Window_COMP, 40, 40);
    ui.open();
    ProbePort* port = gMade.at(0);
    port->SetRootElement(new Throwing(port->GetUIGlobalData(), "root", GR_Rect{0, 0, 10, 10}));
    EXPECT_EQ(ui.close(), PF_Err_INTERNAL_STRUCT_DAMAGED) << "the entry reports the failure";
    EXPECT_EQ(gLivePorts, 0);
    EXPECT_EQ(ui.context().storage[0], nullptr);
    h->errors.clear();
}

TEST_F(UiContexts, HostWorldsAreMadeFilledAndScaledIntoPortImages) {
    host::UiContext ui(*h, effect, PF_Window_COMP, 40, 40);
    ui.open();
    bool ran = false;
    gDuringEvent = [&](PF_InData* in_data) {
        ran = true;
        AEGP_SuiteHandler suites(in_data->pica_basicP);
        const PF_PixelFloat colour{1.0f, 0.5f, 0.25f, 2.0f}; // alpha, red, green, blue
        struct Case {
            int type;
            A_long alpha, red, green, blue; // the world's first pixel, at its depth
        } cases[] = {{AEGP_WorldType_8, 255, 127, 63, 255},
                     {AEGP_WorldType_16, 32768, 16384, 8192, 32768},
                     {AEGP_WorldType_32, 1, 0, 0, 0}};
        for (const Case& c : cases) {
            AEGP_WorldH world = nullptr;
            PF_LayerDef def{};
            ASSERT_EQ(GR_CreateWrapAndFillAEWorld(in_data, c.type, 3, 2, &colour, world, def), PF_Err_NONE);
            ASSERT_NE(world, nullptr);
            EXPECT_EQ(def.width, 3);
            if (c.type == AEGP_WorldType_8) {
                const auto* p = static_cast<const PF_Pixel8*>(def.data);
                EXPECT_EQ((std::vector<int>{p->alpha, p->red, p->green, p->blue}),
                          (std::vector<int>{int(c.alpha), int(c.red), int(c.green), int(c.blue)}));
            } else if (c.type == AEGP_WorldType_16) {
                const auto* p = static_cast<const PF_Pixel16*>(def.data);
                EXPECT_EQ((std::vector<int>{p->alpha, p->red, p->green, p->blue}),
                          (std::vector<int>{int(c.alpha), int(c.red), int(c.green), int(c.blue)}));
            } else {
                const auto* p = static_cast<const PF_PixelFloat*>(def.data);
                EXPECT_EQ(p->red, 0.5f) << "float worlds take the colour unchanged";
                EXPECT_EQ(p->blue, 2.0f);
            }
            suites.AEGPWorldSuite3()->AEGP_Dispose(world);
        }
    };
    ui.click(1, 1);
    EXPECT_TRUE(ran);

    // A 4 x 4 float world scaled to 2 x 2 through a temporary world.
    std::vector<float> pixels(4 * 4 * 4, 1.0f);
    PF_LayerDef world{};
    world.width = world.height = 4;
    world.rowbytes = 4 * 16;
    world.data = pixels.data();
    world.world_flags = PF_WorldFlag_FLOAT;
    gDuringEvent = nullptr;
    ProbePort* port = gMade.at(0);
    struct ImageProbe : SimpleBox {
        using SimpleBox::SimpleBox;
        PF_LayerDef* world = nullptr;
        std::vector<int> bytes;
        bool made = false;
        void Draw() override {
            std::unique_ptr<GRFX_GraphicPortBitmap> b(
                CreatePortImageFromWorld(*GetEventDataUIp(), world, 2, 2));
            made = b != nullptr && b->drawbotImage != nullptr;
            if (b)
                bytes.assign(b->Pixels(), b->Pixels() + 16);
        }
    };
    auto* probe = new ImageProbe(port->GetUIGlobalData());
    probe->world = &world;
    port->SetRootElement(probe);
    ui.draw();
    EXPECT_TRUE(probe->made);
    EXPECT_EQ(probe->bytes, std::vector<int>(16, 255));
    ui.close();
}

TEST_F(UiContexts, AMissingDrawingSuiteEndsTheEventAndHandsBackWhatWasAcquired) {
    host::UiContext ui(*h, effect, PF_Window_COMP, 40, 40);
    ui.open();
    h->setSuiteMissing(kDRAWBOT_SurfaceSuite);
    EXPECT_EQ(ui.draw(), PF_Err_INTERNAL_STRUCT_DAMAGED) << "the entry reports the failure";
    h->setSuiteMissing(kDRAWBOT_SurfaceSuite, false);
    for (const auto& [name, count] : h->acquired)
        EXPECT_EQ(count, 0) << name;
    EXPECT_EQ(ui.draw(), PF_Err_NONE) << "the next draw works";
    ui.close();
    h->errors.clear();
}

TEST_F(UiContexts, PointerKeysCursorAndIdleReachThePort) {
    host::UiContext ui(*h, effect, PF_Window_COMP, 100, 80);
    ui.open();
    ProbePort* port = gMade.at(0);
    gLog.clear();
    ui.press(60, 60, QRV_Button_SECONDARY);
    ui.release(60, 60);
    EXPECT_EQ(gLog, (std::vector<std::string>{"b:right"}))
        << "an unhandled press gets no drags, so no release";

    PF_CursorType cursor = PF_Cursor_NONE;
    ui.adjustCursor(60, 60, &cursor);
    EXPECT_EQ(cursor, PF_Cursor_ARROW) << "the element shows its own cursor";
    EXPECT_EQ(h->countCalls("PF_SetCursor"), 0u);

    ui.key(-65, 'A', PF_Mod_OPT_ALT_KEY);
    EXPECT_EQ(port->EventData().currentKey, 65471);
    EXPECT_EQ(port->EventData().modifiers.keys[0], 1);

    h->calls.clear();
    ui.idle(33, 44);
    EXPECT_EQ(XY(port->EventData().currentPosition), XY(33, 44)) << "from the host's pointer";
    EXPECT_EQ(ui.last().evt_out_flags, PF_EO_HANDLED_EVENT | PF_EO_UPDATE_NOW);
    EXPECT_EQ(h->countCalls("PF_InvalidateRect"), 1u);
    EXPECT_EQ(h->countCalls("RefreshUI"), 1u);
    ui.close();
}

TEST_F(UiContexts, EveryEventReadsThePenFromARunningCompanion) {
    FakeCompanion companion("ui_event");
    std::snprintf(setup.penLink.bundlePath, sizeof(setup.penLink.bundlePath), "%s",
                  ExistingBundlePath().c_str());
    setup.penLink.names = &companion.names;
    PF_InData in{};
    in.pica_basicP = h->basicSuite();
    GR_GfxGlobalSetup(&in, setup);
    ASSERT_EQ(setup.penLink.connected, 1);
    companion.record->penActive = 1;
    companion.record->value1 = 0.75f;

    host::UiContext ui(*h, effect, PF_Window_COMP, 40, 40);
    ui.open();
    ui.click(5, 5);
    const UIeventData& d = gMade.at(0)->EventData();
    EXPECT_TRUE(d.penState.active());
    EXPECT_EQ(d.penState.value(1), 0.75f);
    EXPECT_EQ(d.penState.readMark, 1);
    EXPECT_GE(companion.calls("Ping"), 2) << "each event checks the link";
    ui.close();

    GR_GfxGlobalSetdown(&in, setup);
    EXPECT_EQ(companion.calls("RemoveRetainer"), 1);
}

TEST_F(UiContexts, WithoutACompanionThePenIsAbsentAndThePointerComesFromTheHost) {
    PF_InData in{};
    in.pica_basicP = h->basicSuite();
    GR_GfxGlobalSetup(&in, setup);
    EXPECT_FALSE(setup.penLink.connected) << "no companion path: no pen, no error";

    host::inputState().location = PF_Point{12, 34};
    host::inputState().buttons = QRV_Button_THIRD;
    const GR_PlatformInput input = GR_GetPlatformInput();
    float x = 0, y = 0;
    ASSERT_NE(input.pointer, nullptr);
    EXPECT_TRUE(input.pointer(input.context, &x, &y));
    EXPECT_EQ(x, 12.0f);
    EXPECT_EQ(y, 34.0f);
    EXPECT_EQ(GetEventMouseButtonForEffect(nullptr), QRV_Button_THIRD);

    host::UiContext ui(*h, effect, PF_Window_COMP, 40, 40);
    ui.open();
    gMade.at(0)->EventData().penState.bytes[0] = 7;
    ui.click(5, 5);
    EXPECT_EQ(gMade.at(0)->EventData().penState.bytes[0], 0);
    ui.close();

    GR_GfxGlobalSetdown(&in, setup);
    EXPECT_EQ(GR_GetPlatformInput().pointer, nullptr);
}

} // namespace
