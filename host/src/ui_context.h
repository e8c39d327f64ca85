// One custom-UI context of an effect instance as a person drives it: the host's context record with
// its per-context storage, opened with NEW_CONTEXT and closed with CLOSE_CONTEXT, a canvas the draw
// events land on, and the events of the pointer and keyboard in between. The pointer and buttons are
// also written into the platform's current input state, as a desktop would show them.
#pragma once

#include "host/include/AE_Effect.h"
#include "host/src/drawbot.h"

#include <memory>

namespace host {

class Host;
struct EffectInstance;

class UiContext {
public:
    // A context of the window type; in the effect-controls panel events go to the parameter's area.
    UiContext(Host& host, EffectInstance& effect, PF_WindowType window, int width, int height,
              PF_ParamIndex param = 0, PF_EffectArea area = PF_EA_CONTROL);
    // Closes the context when it is still open.
    ~UiContext();
    UiContext(const UiContext&) = delete;
    UiContext& operator=(const UiContext&) = delete;

    // NEW_CONTEXT with cleared storage; CLOSE_CONTEXT. A storage slot the effect left set after
    // CLOSE_CONTEXT is recorded in Host::errors.
    PF_Err open();
    PF_Err close();
    bool isOpen() const { return open_; }

    // Events in the effect-controls panel go to this parameter area from now on.
    void setArea(PF_ParamIndex param, PF_EffectArea area);
    // A canvas of another size for the following events (the area's frame is the whole canvas); the
    // context and what the effect keeps in it stay.
    void resize(int width, int height);

    PF_Err activate();
    PF_Err deactivate();
    // DRAW onto the canvas; the canvas is first cleared to the window's opaque dark grey when `clear`
    // is set.
    PF_Err draw(bool clear = true);
    // A press at (x, y) with a button (QRV_Button_...): DO_CLICK.
    PF_Err press(int x, int y, int button = 1, PF_Modifiers modifiers = PF_Mod_NONE, int clicks = 1);
    // The held pointer moves to (x, y): DRAG, sent only while the effect asked for drags.
    PF_Err moveTo(int x, int y);
    // The button goes up at (x, y): the final DRAG (last time), sent only while the effect asked for
    // drags.
    PF_Err release(int x, int y);
    // press, moveTo in `steps` even steps, release.
    PF_Err dragFromTo(int x0, int y0, int x1, int y1, int steps = 4);
    // press and release at one point.
    PF_Err click(int x, int y, int button = 1, PF_Modifiers modifiers = PF_Mod_NONE);
    PF_Err key(int keyCode, int charCode = 0, PF_Modifiers modifiers = PF_Mod_NONE);
    // IDLE with the pointer at (x, y).
    PF_Err idle(int x, int y);
    // ADJUST_CURSOR at (x, y); the cursor the effect chose goes to *cursor.
    PF_Err adjustCursor(int x, int y, PF_CursorType* cursor = nullptr);
    // Any event made by hand; the context and area are filled in.
    PF_Err send(PF_EventExtra& event);

    PF_Context& context() { return context_; }
    DrawbotCanvas& canvas() { return *canvas_; }
    // The event record of the latest event, as the effect left it.
    const PF_EventExtra& last() const { return last_; }
    // The drag protocol: the effect asked for drags after the press.
    bool dragging() const { return dragging_; }

private:
    PF_EventExtra makeEvent(PF_EventType type);
    // A DRAG event from the last click's record at (x, y); `last` marks the release.
    PF_Err sendDrag(int x, int y, bool last);
    // The pointer into the input state; buttons < 0 keeps the buttons held.
    void setPointer(int x, int y, int buttons);

    Host& host_;
    EffectInstance& effect_;
    PF_Context context_{};
    std::unique_ptr<DrawbotCanvas> canvas_;
    PF_ParamIndex param_;
    PF_EffectArea area_;
    bool open_ = false;
    bool dragging_ = false;
    PF_DoClickEventInfo click_{};
    PF_EventExtra last_{};
};

} // namespace host
