/*
 * Draws the graph editors' buttons and turns a press into a call on the graph or on the companion
 * suite. The type and step buttons hold a graph pointer and let the graph do the work. Copy and
 * paste know only a parameter index: they take the event's host input, get the companion suite and
 * hand it the parameter's stream. The line-graph and colour-graph classes at the end differ only
 * in which suite functions they forward to.
 */
#include "controls/ui/LineGraphButtons.h"

#include <cstring>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "controls/ui/ControlsParamUIs.h"
#include "controls/ui/LineGraphParamElement.h"
#include "controls/ui/LineGraphUI.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"
#include "host/include/Quorvale_Suite.h"
#include "plugin_shell/ParamValueAccess.h"

namespace {

constexpr GR_RGBA kButtonFill{0.2f, 0.2f, 0.2f, 1.0f};
constexpr GR_RGBA kFrameActive{0.1f, 0.9f, 0.2f, 1.0f};
constexpr GR_RGBA kFrameIdle{0.5f, 0.5f, 0.5f, 1.0f};
constexpr GR_RGBA kTitleColour{0.8f, 0.8f, 0.8f, 1.0f};
constexpr const char* kButtonFont = "LucidaGrande";
constexpr int kButtonFontSize = 12;

} // namespace

// ---- Base ----

LineGraphButton::LineGraphButton(GR_UIGlobalData* globalDataP, const char* text) : SimpleBox(globalDataP) {
    draggable = false;
    SetTitle(text);
}

// Null becomes an empty title, and longer text is cut to 255 characters. The last byte is set by
// hand because strncpy leaves no terminator when the text fills its limit.
void LineGraphButton::SetTitle(const char* text) {
    std::strncpy(title, text != nullptr ? text : "", kTitleSize - 1);
    title[kTitleSize - 1] = '\0';
}

// The record, its host input and the basic suite pointer must all be there; callers need only one
// null test before they build suite handlers from the result.
PF_InData* LineGraphButton::InData() const {
    const QuorvaleGlobalData* data = ControlsPortData(globalData);
    return data != nullptr && data->host.in_data != nullptr && data->host.in_data->pica_basicP != nullptr
               ? data->host.in_data
               : nullptr;
}

void LineGraphButton::DrawBox() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    GR_FillRect(event, &rect, &kButtonFill);
    GR_FrameRect(event, &rect, 1, CurrentElement() == this ? &kFrameActive : &kFrameIdle);
}

void LineGraphButton::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    DrawBox();
    // A copy of the shared colour, so that fading a disabled button's title leaves the constant as
    // it is.
    GR_RGBA colour = kTitleColour;
    if (!enabled)
        colour.alpha = 0.4f;
    GR_DrawText(event, title, static_cast<int>(std::strlen(title)), rect, &colour, kButtonFont,
                kButtonFontSize, 3, 3, 0, 0);
}

const char* LineGraphTypeTitle(int type) {
    static const char* const kTitles[] = {"Linear", "Bezier", "Draw", "Hold"};
    return type >= 0 && type < 4 ? kTitles[type] : "";
}

// ---- Type ----

LineGraphTypePointButton::LineGraphTypePointButton(GR_UIGlobalData* globalDataP,
                                                   Quorvale_controlLineGraphUI* graph_)
    : LineGraphButton(globalDataP, LineGraphTypeTitle(0)), graph(graph_) {}

// The title is taken from the graph at every draw, because the type also changes when the graph
// reloads its parameter, for example after a paste or an undo.
void LineGraphTypePointButton::Draw() {
    if (graph != nullptr)
        SetTitle(LineGraphTypeTitle(graph->curveType));
    LineGraphButton::Draw();
}

void LineGraphTypePointButton::MouseDown() {
    MarkHandled();
    if (graph != nullptr)
        SetTitle(LineGraphTypeTitle(graph->CycleCurveType()));
}

// ---- Step ----

LineGraphStepButton::LineGraphStepButton(GR_UIGlobalData* globalDataP, bool forward_)
    : LineGraphButton(globalDataP, ""), forward(forward_) {}

void LineGraphStepButton::Draw() {
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    DrawBox();
    // The chevron points away from the side it starts on.
    const int tip = forward ? rect.right - 6 : rect.left + 6;
    const int back = forward ? rect.left + 6 : rect.right - 6;
    // For the forward button at x 235, y 80, size 20, the strokes run (241, 85), (249, 90), (241,
    // 95). The tip lies at a fixed 10 pixels below the top, which is the middle only while the box
    // is 20 high.
    GR_MoveTo(event, back, rect.top + 5);
    GR_LineTo(event, tip, rect.top + 10, 1, &kTitleColour);
    GR_LineTo(event, back, rect.bottom - 5, 1, &kTitleColour);
}

// ---- Copy and paste ----

GraphClipboardButton::GraphClipboardButton(GR_UIGlobalData* globalDataP, int index, const char* text)
    : LineGraphButton(globalDataP, text), paramIndex(index) {}

// Gives false without running the callback when there is no host input. The callback's own result
// is not looked at, so true says that the stream was had, not that the companion succeeded.
template <class Call> bool GraphClipboardButton::WithStream(Call&& call) {
    PF_InData* in_data = InData();
    if (in_data == nullptr)
        return false;
    // Taken first: a missing companion suite ends the event with its failure.
    QuorvaleSuiteHandler companion(in_data->pica_basicP);
    return WithParamStream(in_data, paramIndex, [&](AEGP_StreamRefH stream) {
        call(companion.Suite(), stream);
        return true;
    });
}

GraphCopyButton::GraphCopyButton(GR_UIGlobalData* globalDataP, int index)
    : GraphClipboardButton(globalDataP, index, "Copy") {}

void GraphCopyButton::MouseDown() {
    MarkHandled();
    WithStream([this](QRV_QuorvaleSuite1* suite, AEGP_StreamRefH stream) { Copy(suite, stream); });
}

GraphPasteButton::GraphPasteButton(GR_UIGlobalData* globalDataP, int index)
    : GraphClipboardButton(globalDataP, index, "Paste") {}

void GraphPasteButton::Draw() {
    if (PF_InData* in_data = InData()) {
        QuorvaleSuiteHandler companion(in_data->pica_basicP);
        // Starts from the present state, so a companion call that leaves the value untouched also
        // leaves the button as it was.
        A_u_char can = enabled ? 1 : 0;
        CanPaste(companion.Suite(), &can);
        enabled = can != 0;
    }
    LineGraphButton::Draw();
}

void GraphPasteButton::MouseDown() {
    MarkHandled();
    PF_InData* in_data = InData();
    if (in_data == nullptr)
        return;
    QuorvaleSuiteHandler companion(in_data->pica_basicP);
    const AEGP_PluginID pluginID = ControlsPluginID(in_data);
    // The paste and the report that follows it are one undo step; nothing is reported when the
    // companion had nothing to paste.
    WriteParamAndReport(in_data, ControlsPortData(globalData), paramIndex,
                        [&](AEGP_StreamRefH stream, const SPBasicSuite* basic) {
                            // The companion's success code alone does not tell whether it wrote
                            // anything, so the value's unique number is compared before and after.
                            // Equal numbers, which includes 0 both times for a value that cannot
                            // be read, give false and no report.
                            const std::uint64_t before = StreamUniqueNumber(stream, basic, pluginID);
                            if (Paste(companion.Suite(), stream) != A_Err(0))
                                return false;
                            return StreamUniqueNumber(stream, basic, pluginID) != before;
                        });
}

// The overrides from here on only pick the suite function for their kind of graph; events, streams
// and undo are handled in the base classes.
A_Err ColorGraphCopyButton::Copy(QRV_QuorvaleSuite1* suite, AEGP_StreamRefH stream) {
    return suite->QRV_ColorGraphCopy(stream);
}
A_Err ColorGraphPasteButton::Paste(QRV_QuorvaleSuite1* suite, AEGP_StreamRefH stream) {
    return suite->QRV_ColorGraphPaste(stream);
}
A_Err ColorGraphPasteButton::CanPaste(QRV_QuorvaleSuite1* suite, A_u_char* can) {
    return suite->QRV_ColorGraphCanPaste(can);
}

A_Err LineGraphCopyButton::Copy(QRV_QuorvaleSuite1* suite, AEGP_StreamRefH stream) {
    return suite->QRV_LineGraphCopy(stream);
}
A_Err LineGraphPasteButton::Paste(QRV_QuorvaleSuite1* suite, AEGP_StreamRefH stream) {
    return suite->QRV_LineGraphPaste(stream);
}
A_Err LineGraphPasteButton::CanPaste(QRV_QuorvaleSuite1* suite, A_u_char* can) {
    return suite->QRV_LineGraphCanPaste(can);
}
