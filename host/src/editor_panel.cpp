// The editor panel and the bracketed editor operations.
#include "host/src/editor_panel.h"

#include "host/src/host.h"
#include "host/src/host_lock.h"

#include <string>
#include <utility>
#include <vector>

namespace host {
namespace {

// Drives an effect's editor panel the way a user would, turning presses, drags, draws and node or
// group commands into operations sent to the effect. The EditorPanel methods fill in an operation,
// run adds the context and canvas size, and runEditorOperation sends it between CALL_START and
// CALL_END under the host lock. Requests that the effect queues meanwhile are answered by
// runGroupRequests once the outermost operation on the thread has ended. Results travel back in
// the same operation struct.
constexpr A_u_long kPanelContextMagic = 0x51504E4C; // 'QPNL'
constexpr float kPanelGrey = 0.16f;

// Editor operations running on this thread; group requests wait until the outermost one ends.
thread_local int t_operations = 0;
// Makes a nested runGroupRequests return at once. The loop already running searches the queue
// again after each answer and picks up what was added.
thread_local bool t_answering = false;

PF_Err call(Host& host, EffectInstance& effect, QRV_EditorPanelOp& op, QRV_EditorOpKind kind) {
    // Works on a copy, so the bracket calls cannot disturb the caller's operation. The main step
    // is copied back whole with its kind restored, CALL_END passes on just saved and
    // graph_changed, and what CALL_START writes is dropped.
    QRV_EditorPanelOp step = op;
    step.op = kind;
    const PF_Err err = host.dispatch().cmdEditorPanel(effect, step);
    if (kind == op.op) {
        step.op = op.op;
        op = step;
    } else if (kind == QRV_EditorOp_CALL_END) {
        op.saved = step.saved;
        op.graph_changed = step.graph_changed;
    }
    return err;
}

} // namespace

PF_Err runEditorOperation(Host& host, EffectInstance& effect, QRV_EditorPanelOp& op) {
    HostLock::Scope lock;
    if (!effect.plugin || !effect.plugin->editor_entry)
        return PF_Err_BAD_CALLBACK_PARAM;
    PF_Err err;
    {
        ++t_operations;
        // Lowers the counter on every way out of the block. The block closes before
        // runGroupRequests, which would otherwise still see this operation as running and return.
        struct Leave {
            ~Leave() { --t_operations; }
        } leave;
        PF_Err start = call(host, effect, op, QRV_EditorOp_CALL_START);
        // A failed start skips the operation itself, but CALL_END is still sent. The first error
        // wins: the end's error is returned only if the other steps succeeded.
        err = start ? start : call(host, effect, op, op.op);
        // The bracket closes whatever the operation did.
        const PF_Err end = call(host, effect, op, QRV_EditorOp_CALL_END);
        if (!err)
            err = end;
        host.history().endUndoGroup();
    }
    runGroupRequests(host);
    return err;
}

void runGroupRequests(Host& host) {
    if (t_operations > 0 || t_answering)
        return;
    HostLock::Scope lock;
    t_answering = true;
    struct Done {
        ~Done() { t_answering = false; }
    } done;
    // Only requests made on this thread are answered here; those of other threads stay in the
    // queue.
    const std::thread::id self = std::this_thread::get_id();
    for (;;) {
        // Searched from the start each round, because the calls below may add requests and
        // invalidate iterators.
        auto& queue = host.companion().group_requests;
        auto it = queue.begin();
        while (it != queue.end() && it->thread != self)
            ++it;
        if (it == queue.end())
            return;
        // Copied, since erasing the entry would leave a reference dangling.
        const Companion::GroupRequest request = *it;
        queue.erase(it);
        EffectInstance* effect = host.findInstance(request.instance);
        if (!effect)
            continue; // the instance went away meanwhile
        QRV_EditorPanelOp op{};
        // Only 27 and 28 are told apart; any other number becomes GENERAL_PRESETS, while the
        // canned answer below is added for 11 alone.
        op.op = request.fn == 27   ? QRV_EditorOp_GROUP_ASSIGN
                : request.fn == 28 ? QRV_EditorOp_GROUP_COLLAPSE
                                   : QRV_EditorOp_GENERAL_PRESETS;
        op.uid = request.group;
        op.open = request.open ? 1 : 0;
        // The presets load: the window the effect opens gets the canned answer, ahead of any other.
        const size_t queued = host.script_answers.size();
        if (request.fn == 11) {
            const std::string& answer = host.companion().presets_window_answer;
            host.script_answers.push_front(answer.empty() ? std::string("null") : answer);
        }
        // The same bracket as in runEditorOperation, but errors are dropped because no caller
        // waits for them.
        ++t_operations;
        PF_Err start = call(host, *effect, op, QRV_EditorOp_CALL_START);
        if (!start)
            call(host, *effect, op, op.op);
        call(host, *effect, op, QRV_EditorOp_CALL_END);
        host.history().endUndoGroup();
        --t_operations;
        // An answer the effect did not ask for is not left for a later dialog.
        if (request.fn == 11 && host.script_answers.size() > queued)
            host.script_answers.pop_front();
    }
}

// ---- EditorPanel ----

EditorPanel::EditorPanel(Host& host, EffectInstance& effect, int width, int height)
    : host_(host), effect_(effect), canvas_(std::make_unique<DrawbotCanvas>(width, height)) {
    context_.magic = kPanelContextMagic;
    context_.w_type = PF_Window_EFFECT;
}

EditorPanel::~EditorPanel() {
    // The binding is keyed by the address of context_, which ends with the panel.
    bindDrawingCanvas(&context_, nullptr);
}

void EditorPanel::resize(int width, int height) {
    // The new canvas starts empty, and drawing references to the old one stop being accepted.
    canvas_ = std::make_unique<DrawbotCanvas>(width, height);
}

PF_Err EditorPanel::run(QRV_EditorPanelOp& op) {
    op.context = &context_;
    op.width = canvas_->width();
    op.height = canvas_->height();
    const bool drawing = op.op == QRV_EditorOp_DRAW;
    // The canvas is bound for DRAW only, so during any other operation the effect gets no drawing
    // reference from this context.
    if (drawing)
        bindDrawingCanvas(&context_, canvas_.get());
    const PF_Err err = runEditorOperation(host_, effect_, op);
    if (drawing)
        bindDrawingCanvas(&context_, nullptr);
    if (op.saved)
        ++saves_;
    // Kept after failures too, with whatever results the operation carries by then.
    last_ = op;
    return err;
}

QRV_EditorPanelOp EditorPanel::pointerOp(QRV_EditorOpKind kind, int x, int y) {
    QRV_EditorPanelOp op{};
    op.op = kind;
    op.x = x;
    op.y = y;
    return op;
}

PF_Err EditorPanel::draw() {
    canvas_->clear(kPanelGrey, kPanelGrey, kPanelGrey, 1);
    QRV_EditorPanelOp op{};
    op.op = QRV_EditorOp_DRAW;
    op.x = inputState().location.h;
    op.y = inputState().location.v;
    return run(op);
}

PF_Err EditorPanel::press(int x, int y, int button, PF_Modifiers modifiers, int clicks) {
    // The input state is set before the operation is sent, so an effect that asks the platform for
    // the pointer sees the same values as in the operation.
    setInputPointer(x, y, button);
    setInputEvent(clicks, 0);
    QRV_EditorPanelOp op = pointerOp(QRV_EditorOp_PRESS, x, y);
    op.button = button;
    op.modifiers = modifiers;
    op.clicks = clicks;
    return run(op);
}

PF_Err EditorPanel::dragTo(int x, int y) {
    // The -1 keeps the buttons from the press held during the drag.
    setInputPointer(x, y, -1);
    QRV_EditorPanelOp op = pointerOp(QRV_EditorOp_DRAG, x, y);
    return run(op);
}

PF_Err EditorPanel::release(int x, int y) {
    setInputPointer(x, y, QRV_Button_NONE);
    QRV_EditorPanelOp op = pointerOp(QRV_EditorOp_RELEASE, x, y);
    return run(op);
}

PF_Err EditorPanel::dragFromTo(int x0, int y0, int x1, int y1, int steps) {
    PF_Err err = press(x0, y0);
    // Integer steps that end exactly on the target: 0 to 10 in 4 steps visits 2, 5, 7 and 10. An
    // error stops the drag, but the release below is sent anyway so no button stays down.
    for (int i = 1; i <= steps && !err; ++i)
        err = dragTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    const PF_Err up = release(x1, y1);
    return err ? err : up;
}

PF_Err EditorPanel::click(int x, int y, int button) {
    const PF_Err err = press(x, y, button);
    const PF_Err up = release(x, y);
    return err ? err : up;
}

PF_Err EditorPanel::moveTo(int x, int y) {
    setInputPointer(x, y, QRV_Button_NONE);
    QRV_EditorPanelOp op = pointerOp(QRV_EditorOp_MOVE, x, y);
    return run(op);
}

std::string EditorPanel::statusAt(int x, int y) {
    // Leaves the input state untouched, unlike moveTo. A failed call gives an empty string.
    QRV_EditorPanelOp op = pointerOp(QRV_EditorOp_STATUS, x, y);
    if (run(op) != PF_Err_NONE)
        return {};
    return std::string(op.status);
}

PF_Err EditorPanel::groupAssign(uint64_t group) {
    QRV_EditorPanelOp op{};
    op.op = QRV_EditorOp_GROUP_ASSIGN;
    op.uid = group;
    return run(op);
}

PF_Err EditorPanel::groupCollapse(uint64_t group, bool open) {
    QRV_EditorPanelOp op{};
    op.op = QRV_EditorOp_GROUP_COLLAPSE;
    op.uid = group;
    op.open = open ? 1 : 0;
    return run(op);
}

PF_Err EditorPanel::exposeNode(uint64_t node) {
    QRV_EditorPanelOp op{};
    op.op = QRV_EditorOp_EXPOSE_NODE;
    op.uid = node;
    return run(op);
}

PF_Err EditorPanel::postClickIdle(uint64_t node) {
    QRV_EditorPanelOp op{};
    op.op = QRV_EditorOp_POST_CLICK_IDLE;
    op.uid = node;
    return run(op);
}

PF_Err EditorPanel::removeNode(uint64_t node) {
    QRV_EditorPanelOp op{};
    op.op = QRV_EditorOp_REMOVE_NODE;
    op.uid = node;
    return run(op);
}

PF_Err EditorPanel::findBottomRight(double* x, double* y) {
    QRV_EditorPanelOp op{};
    op.op = QRV_EditorOp_FIND_BOTTOM_RIGHT;
    const PF_Err err = run(op);
    // Either pointer may be null. The values are written even on failure, so check the returned
    // error first.
    if (x)
        *x = op.point_x;
    if (y)
        *y = op.point_y;
    return err;
}

PF_Err EditorPanel::frameGraph(bool* fits) {
    QRV_EditorPanelOp op{};
    op.op = QRV_EditorOp_FRAME_GRAPH;
    const PF_Err err = run(op);
    if (fits)
        *fits = err == PF_Err_NONE && op.fits != 0;
    return err;
}

PF_Err EditorPanel::generalPresets() {
    // Adds no canned window answer, unlike a presets request served by runGroupRequests.
    QRV_EditorPanelOp op{};
    op.op = QRV_EditorOp_GENERAL_PRESETS;
    return run(op);
}

PF_Err EditorPanel::generalPresetsSave() {
    QRV_EditorPanelOp op{};
    op.op = QRV_EditorOp_GENERAL_PRESETS_SAVE;
    return run(op);
}

} // namespace host
