// The custom-UI context driver: one context's events in the order a desktop makes them.
#include "host/src/ui_context.h"

#include "host/src/host.h"

#include <string>

namespace host {
namespace {

// Turns pointer, key and drawing calls into event records for one effect instance. The event calls
// start a record with makeEvent, fill in their own fields and pass it to send, which adds the
// context, target area and callbacks, dispatches it and keeps the answered record in last_. press
// copies the click record out of last_, and its send_drag decides whether moveTo and release send
// DRAG events. Pointer calls write the shared input state before dispatching, so an effect that
// reads it during the event sees the same position.
constexpr A_u_long kContextMagic = 0x51435458; // 'QCTX'
constexpr float kPanelGrey = 0.16f;            // the window's background before a draw

// The windows show layer pixels one to one: every conversion keeps the point.
PF_Err keepPoint(void*, PF_ContextH, A_long, A_long, PF_FixedPoint* pt) {
    return pt ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}
PF_Err keepFramePoint(void*, PF_ContextH, PF_FixedPoint* pt) {
    return pt ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}
PF_Err identityLayerToComp(void*, PF_ContextH, A_long, A_long, PF_FloatMatrix* m) {
    if (!m)
        return PF_Err_BAD_CALLBACK_PARAM;
    *m = PF_FloatMatrix{};
    for (int i = 0; i < 3; ++i)
        m->mat[i][i] = 1.0;
    return PF_Err_NONE;
}
PF_Err identityCompToLayer(void* refcon, PF_ContextH context, A_long time, A_long scale, A_long* exists,
                           PF_FloatMatrix* m) {
    // exists may be null, but a null matrix still fails in the call below, after *exists has been
    // set.
    if (exists)
        *exists = 1;
    return identityLayerToComp(refcon, context, time, scale, m);
}

} // namespace

UiContext::UiContext(Host& host, EffectInstance& effect, PF_WindowType window, int width, int height,
                     PF_ParamIndex param, PF_EffectArea area)
    : host_(host), effect_(effect), canvas_(std::make_unique<DrawbotCanvas>(width, height)), param_(param),
      area_(area) {
    context_.magic = kContextMagic;
    context_.w_type = window;
}

// close sends an event through host_ and effect_, both plain references, so both must outlive a
// context that is still open.
UiContext::~UiContext() {
    if (open_)
        close();
}

void UiContext::setArea(PF_ParamIndex param, PF_EffectArea area) {
    param_ = param;
    area_ = area;
}

// The old canvas is destroyed with its pixels, so a reference taken from canvas() earlier no
// longer holds.
void UiContext::resize(int width, int height) {
    canvas_ = std::make_unique<DrawbotCanvas>(width, height);
}

void UiContext::setPointer(int x, int y, int buttons) {
    setInputPointer(x, y, buttons);
}

PF_EventExtra UiContext::makeEvent(PF_EventType type) {
    PF_EventExtra e{};
    e.e_type = type;
    return e;
}

PF_Err UiContext::send(PF_EventExtra& e) {
    e.contextH = &context_;
    e.effect_win.index = param_;
    e.effect_win.area = context_.w_type == PF_Window_EFFECT ? area_ : PF_EA_NONE;
    // Read from the canvas at each send, so a resize takes effect with the next event.
    e.effect_win.current_frame = PF_Rect{0, 0, canvas_->width(), canvas_->height()};
    if (context_.w_type != PF_Window_EFFECT) {
        e.cbs.refcon = this;
        e.cbs.layer_to_comp = keepPoint;
        e.cbs.comp_to_layer = keepPoint;
        e.cbs.get_comp2layer_xform = identityCompToLayer;
        e.cbs.get_layer2comp_xform = identityLayerToComp;
        e.cbs.source_to_frame = keepFramePoint;
        e.cbs.frame_to_source = keepFramePoint;
    }
    // DRAW needs the canvas to land on and takes its own route; other events go straight to the
    // command call.
    const PF_Err err =
        e.e_type == PF_Event_DRAW ? sendDrawEvent(host_, effect_, e, *canvas_) : host_.cmdEvent(effect_, e);
    // Kept even when the effect fails, because press, moveTo and adjustCursor read the answer from
    // here.
    last_ = e;
    return err;
}

PF_Err UiContext::open() {
    context_.storage[0] = context_.storage[1] = nullptr;
    PF_EventExtra e = makeEvent(PF_Event_NEW_CONTEXT);
    const PF_Err err = send(e);
    // Set even when NEW_CONTEXT fails, so the destructor still sends CLOSE_CONTEXT.
    open_ = true;
    return err;
}

PF_Err UiContext::close() {
    PF_EventExtra e = makeEvent(PF_Event_CLOSE_CONTEXT);
    const PF_Err err = send(e);
    open_ = false;
    dragging_ = false;
    // Checked only after the effect has answered, since that event is its chance to clear the
    // slots. They are then nulled without freeing what they pointed to.
    if (context_.storage[0] != nullptr || context_.storage[1] != nullptr) {
        const std::string who = effect_.plugin ? effect_.plugin->match_name : std::string("?");
        host_.recordError(who + ": context storage left set after CLOSE_CONTEXT");
    }
    context_.storage[0] = context_.storage[1] = nullptr;
    return err;
}

PF_Err UiContext::activate() {
    PF_EventExtra e = makeEvent(PF_Event_ACTIVATE);
    return send(e);
}

PF_Err UiContext::deactivate() {
    PF_EventExtra e = makeEvent(PF_Event_DEACTIVATE);
    return send(e);
}

PF_Err UiContext::draw(bool clear) {
    if (clear)
        canvas_->clear(kPanelGrey, kPanelGrey, kPanelGrey, 1);
    PF_EventExtra e = makeEvent(PF_Event_DRAW);
    e.u.draw.update_rect = PF_Rect{0, 0, canvas_->width(), canvas_->height()};
    return send(e);
}

PF_Err UiContext::press(int x, int y, int button, PF_Modifiers modifiers, int clicks) {
    setPointer(x, y, button);
    setInputEvent(clicks, 0);
    PF_EventExtra e = makeEvent(PF_Event_DO_CLICK);
    e.u.do_click.screen_point = PF_Point{x, y};
    e.u.do_click.modifiers = modifiers;
    e.u.do_click.num_clicks = clicks;
    const PF_Err err = send(e);
    // The record as the effect left it seeds each DRAG, so what the effect wrote there comes back
    // to it.
    click_ = last_.u.do_click;
    dragging_ = click_.send_drag != 0;
    return err;
}

// Only the point and last_time are replaced; modifiers and click count carry over from the stored
// record.
PF_Err UiContext::sendDrag(int x, int y, bool last) {
    PF_EventExtra e = makeEvent(PF_Event_DRAG);
    e.u.drag = click_;
    e.u.drag.screen_point = PF_Point{x, y};
    e.u.drag.last_time = last;
    return send(e);
}

PF_Err UiContext::moveTo(int x, int y) {
    setPointer(x, y, -1);
    if (!dragging_)
        return PF_Err_NONE;
    const PF_Err err = sendDrag(x, y, false);
    // The answer replaces the stored record, so an effect that clears send_drag ends the drag and
    // later moves only update the pointer.
    click_ = last_.u.drag;
    dragging_ = click_.send_drag != 0;
    return err;
}

PF_Err UiContext::release(int x, int y) {
    // The buttons are cleared before the final DRAG, so the input state already shows them up when
    // the effect handles it.
    setPointer(x, y, QRV_Button_NONE);
    if (!dragging_)
        return PF_Err_NONE;
    const PF_Err err = sendDrag(x, y, true);
    dragging_ = false;
    return err;
}

PF_Err UiContext::dragFromTo(int x0, int y0, int x1, int y1, int steps) {
    PF_Err err = press(x0, y0);
    // Multiplying before dividing makes the last step land exactly on the end: from 0 to 10 in 4
    // steps gives 2, 5, 7, 10. An error stops the moves, but the release below still runs and the
    // first error is returned.
    for (int i = 1; i <= steps && !err; ++i)
        err = moveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    const PF_Err up = release(x1, y1);
    return err ? err : up;
}

PF_Err UiContext::click(int x, int y, int button, PF_Modifiers modifiers) {
    PF_Err err = press(x, y, button, modifiers);
    const PF_Err up = release(x, y);
    return err ? err : up;
}

PF_Err UiContext::key(int keyCode, int charCode, PF_Modifiers modifiers) {
    PF_EventExtra e = makeEvent(PF_Event_KEYDOWN);
    e.u.key_down.key_code = keyCode;
    e.u.key_down.char_code = charCode;
    e.u.key_down.modifiers = modifiers;
    e.u.key_down.screen_point = inputState().location; // only this thread writes it
    // The click count goes to zero so that one from an earlier press does not show during a key
    // event.
    setInputEvent(0, charCode);
    return send(e);
}

PF_Err UiContext::idle(int x, int y) {
    setPointer(x, y, -1);
    PF_EventExtra e = makeEvent(PF_Event_IDLE);
    return send(e);
}

PF_Err UiContext::adjustCursor(int x, int y, PF_CursorType* cursor) {
    setPointer(x, y, -1);
    PF_EventExtra e = makeEvent(PF_Event_ADJUST_CURSOR);
    e.u.adjust_cursor.screen_point = PF_Point{x, y};
    const PF_Err err = send(e);
    if (cursor)
        *cursor = last_.u.adjust_cursor.set_cursor;
    return err;
}

} // namespace host
