// The editor panel: the host's window onto the node-graph editor of one main effect instance. It
// drives the editor through the effect's editor entry (QRV_EditorPanel.h) as a person would: draws
// it onto its own canvas, presses, drags and releases the pointer, and calls the editor's group,
// expose, remove and preset operations. Every operation is bracketed: CALL_START, the operation,
// then CALL_END, which writes the graph back (in the undo group "Quorvale change value") when the
// operation changed it; the undo group then ends. Group requests of companion functions 27 and 28
// made meanwhile are answered after the operation, each as an operation of its own.
#pragma once

#include "host/include/AE_Effect.h"
#include "host/include/QRV_EditorPanel.h"
#include "host/src/drawbot.h"

#include <cstdint>
#include <memory>
#include <string>

namespace host {

class Host;
struct EffectInstance;

// One bracketed operation on the instance (`op.context` may be null for operations that neither
// draw nor use the pointer). The answers are in `op`; CALL_END's saved flag is copied into it.
PF_Err runEditorOperation(Host& host, EffectInstance& effect, QRV_EditorPanelOp& op);

// Answers the group requests the companion took on this thread, unless an editor operation is
// running on it (that one answers them when it ends). Called after every outermost entry call.
void runGroupRequests(Host& host);

class EditorPanel {
public:
    EditorPanel(Host& host, EffectInstance& effect, int width, int height);
    ~EditorPanel();
    EditorPanel(const EditorPanel&) = delete;
    EditorPanel& operator=(const EditorPanel&) = delete;

    // The editor onto the canvas, cleared first to the panel's grey.
    PF_Err draw();
    // A press at (x, y) with a button (QRV_Button_...).
    PF_Err press(int x, int y, int button = QRV_Button_PRIMARY, PF_Modifiers modifiers = PF_Mod_NONE,
                 int clicks = 1);
    // The held pointer moves to (x, y).
    PF_Err dragTo(int x, int y);
    // The button goes up at (x, y).
    PF_Err release(int x, int y);
    // press, dragTo in `steps` even steps, release.
    PF_Err dragFromTo(int x0, int y0, int x1, int y1, int steps = 4);
    PF_Err click(int x, int y, int button = QRV_Button_PRIMARY);
    // The pointer moves to (x, y) with no button held; the status text of what is there is kept.
    PF_Err moveTo(int x, int y);
    // The status text of the element at (x, y), or empty when the operation failed.
    std::string statusAt(int x, int y);

    PF_Err groupAssign(uint64_t group);
    PF_Err groupCollapse(uint64_t group, bool open);
    PF_Err exposeNode(uint64_t node);
    PF_Err postClickIdle(uint64_t node);
    PF_Err removeNode(uint64_t node);
    // Scrolls the graph into the part of the canvas the editor's bars leave free, as the editor's
    // overview would; `fits` (may be null) tells whether every visible node box lies there.
    PF_Err frameGraph(bool* fits = nullptr);
    // The editor's bottom-right point of its boxes.
    PF_Err findBottomRight(double* x, double* y);
    PF_Err generalPresets();
    PF_Err generalPresetsSave();

    // Any operation; the panel fills in its context and size.
    PF_Err run(QRV_EditorPanelOp& op);
    // The answers of the latest operation.
    const QRV_EditorPanelOp& last() const { return last_; }
    // Operations whose CALL_END wrote the graph back.
    int saves() const { return saves_; }

    // Another size for the following drawings (the canvas is made anew).
    void resize(int width, int height);
    DrawbotCanvas& canvas() { return *canvas_; }
    bool writePng(const std::string& path, std::string* error = nullptr) const {
        return canvas_->writePng(path, error);
    }
    EffectInstance& effect() { return effect_; }

private:
    QRV_EditorPanelOp pointerOp(QRV_EditorOpKind kind, int x, int y);

    Host& host_;
    EffectInstance& effect_;
    PF_Context context_{};
    std::unique_ptr<DrawbotCanvas> canvas_;
    QRV_EditorPanelOp last_{};
    int saves_ = 0;
};

} // namespace host
