/*
 * Shows a text or file path parameter as a box and edits it through a script dialog. The box keeps
 * a working copy of the text, which drawing refreshes from the parameter when the stored value has
 * changed. A mouse release only marks the box as pending; NonEventCall clears the mark, runs the
 * dialog, and writes an accepted answer back. The file path box follows the same course with its
 * own decoding, storing and answer parsing. Two free functions extract the path from a dialog's
 * answer and quote text for a shell command.
 */
#include "plugin_shell/ParamTextFields.h"

#include <algorithm>

#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/ui/GR_PanelDrawing.h"
#include "framework/ui_drawing/GR_UIDrawing.h"
#include "framework/ui_drawing/UIeventData.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "plugin_shell/EffectGlobalBlock.h"
#include "plugin_shell/MainEffectAccess.h"
#include "plugin_shell/ParamValueAccess.h"

namespace {

constexpr GR_RGBA kAreaFill{0.15f, 0.15f, 0.15f, 1.0f};
constexpr GR_RGBA kTextColour{1.0f, 1.0f, 1.0f, 1.0f};
constexpr const char* kFieldFont = "Helvetica";
constexpr int kFieldFontSize = 12;
constexpr int kTextXOffset = 10;

// Gives 0 when the calling effect has no global block.
AEGP_PluginID CallingPluginID(PF_InData* in_data) {
    const QuorvaleGlobalsHead* head = GlobalBlockOf<const QuorvaleGlobalsHead>(in_data);
    return head != nullptr ? head->pluginID : 0;
}

} // namespace

// ---- Plain text ----

Quorvale_TextParamMainUI::Quorvale_TextParamMainUI(GR_UIGlobalData* globalDataP, PF_ParamIndex index)
    : SimpleBox(globalDataP), paramIndex(index) {
    rect = GR_Rect{0, 0, kHeight, kWidth};
}

// Null when the global data is of another kind, so callers test the result before using it.
KM_GlobalData* Quorvale_TextParamMainUI::Data() const {
    return dynamic_cast<KM_GlobalData*>(globalData);
}

// The identifier of the last loaded value lives in the box, which lets an unchanged parameter be
// skipped. The decoder's answer is not passed on, so a decoder must leave the text alone when it
// fails.
void Quorvale_TextParamMainUI::ReloadIfChanged(const std::function<bool(const void*, std::size_t)>& decode) {
    KM_GlobalData* data = Data();
    PF_InData* in_data = data != nullptr ? data->host.in_data : nullptr;
    ReloadParamValueIfChanged(
        in_data, paramIndex, CallingPluginID(in_data), &lastValueUID,
        [&](const GRFX_ArbBlockView&, const void* block, std::size_t size) { decode(block, size); });
}

void Quorvale_TextParamMainUI::UpdateFromParameter() {
    ReloadIfChanged([this](const void* bytes, std::size_t size) {
        TextDataHandler value;
        if (!value.ReadBlock(bytes, size))
            return false;
        // Reached only after a successful read, so a block that cannot be decoded leaves the shown
        // text as it was.
        text = std::move(value.text);
        return true;
    });
}

// Adapts a writer that returns a host error to the shared write helper, which expects true for
// success.
void Quorvale_TextParamMainUI::WriteParameter(
    PF_InData* in_data,
    const std::function<A_Err(AEGP_StreamRefH, AEGP_PluginID, const SPBasicSuite*)>& write) {
    WriteParamAndReport(in_data, Data(), paramIndex, [&](AEGP_StreamRefH stream, const SPBasicSuite* basic) {
        return write(stream, CallingPluginID(in_data), basic) == A_Err(0);
    });
}

void Quorvale_TextParamMainUI::StoreToParameter(PF_InData* in_data) {
    WriteParameter(in_data,
                   [this](AEGP_StreamRefH stream, AEGP_PluginID pluginID, const SPBasicSuite* basic) {
                       TextDataHandler value;
                       // The text is copied, not moved, because the box goes on showing it after
                       // the store.
                       value.text = text;
                       return value.SetParamValue(stream, pluginID, basic);
                   });
}

void Quorvale_TextParamMainUI::Draw() {
    // The refresh comes before the event check, so the text is brought up to date even when there
    // is nothing to draw into.
    UpdateFromParameter();
    UIeventData* event = GetEventDataUIp();
    if (event == nullptr)
        return;
    const GR_Rect area = event->currentBounds;
    MoveTo(area.left, area.top);
    GR_FillRect(event, &area, &kAreaFill);
    // The placeholder becomes the text itself, not just what is shown, but drawing does not store
    // it in the parameter.
    if (text.empty() && KeepsPlaceholder())
        text = kPlaceholder;
    const std::string shown = ShownText();
    GR_DrawText(event, shown.c_str(), static_cast<int>(shown.size()), rect, &kTextColour, kFieldFont,
                kFieldFontSize, 1, 3, kTextXOffset, 0);
    GR_DrawVisibleChildren(this);
}

void Quorvale_TextParamMainUI::MouseDown() {
    MarkHandled();
}

void Quorvale_TextParamMainUI::MouseDrag() {
    MarkHandled();
}

// The dialog is not run inside the mouse event. The box leaves itself as the pending element, and
// NonEventCall does the work.
void Quorvale_TextParamMainUI::MouseUp() {
    MarkHandled();
    KM_GlobalData* data = Data();
    if (data != nullptr && data->editor.portExtra != nullptr)
        data->editor.portExtra->pendingElement = this;
}

bool Quorvale_TextParamMainUI::RunDialog(PF_InData* in_data, const std::string& dialog,
                                         std::string* result) const {
    if (in_data == nullptr)
        return false;
    // The definitions run first, in a script object of their own, so that the dialog script can
    // rely on them. Their result is not examined, and the dialog runs either way.
    if (!definitionsScript.empty()) {
        GR_AE_Javascript definitions;
        definitions.Run(definitionsScript.c_str(), in_data->pica_basicP);
    }
    GR_AE_Javascript script;
    if (script.Run(dialog.c_str(), in_data->pica_basicP) != A_Err(0))
        return false;
    *result = script.Result();
    return true;
}

void Quorvale_TextParamMainUI::NonEventCall(void* in) {
    KM_GlobalData* data = Data();
    // The mark is cleared before the early return, so a call without in_data does not leave the
    // box pending.
    if (data != nullptr && data->editor.portExtra != nullptr)
        data->editor.portExtra->pendingElement = nullptr;
    auto* in_data = static_cast<PF_InData*>(in);
    if (in_data == nullptr)
        return;
    std::string answer;
    const bool ran =
        RunDialog(in_data, dialogScript.empty() ? std::string(kPromptScript) : dialogScript, &answer);
    // An empty answer or the word null counts as no answer: existing text stays, and empty text
    // becomes the placeholder. The store below follows in each case.
    if (ran && !answer.empty() && answer != "null")
        text = answer;
    else if (text.empty())
        text = kPlaceholder;
    StoreToParameter(in_data);
}

// ---- File path ----

std::string QuorvaleDialogPath(const std::string& answer) {
    if (answer.empty() || answer == "null")
        return "";
    GRFX_JsonItem item;
    item.Parse(answer);
    if (item.type != GRFX_JSON_OBJECT)
        return "";
    // The answer must be an object with a string member named text: {"text":"/a/b.obj"} gives
    // /a/b.obj, while an array or a number there gives an empty path.
    const GRFX_JsonItem* member = item("text");
    if (member == nullptr || member->type != GRFX_JSON_STRING || member->text == nullptr)
        return "";
    // The length comes from the item's count, with a negative count taken as 0, so the string does
    // not depend on a terminator.
    std::string path(member->text, static_cast<std::size_t>(std::max(member->count, 0)));
    return path == "null" ? std::string() : path;
}

void Quorvale_FilePathParamWithOptionsMainUI::UpdateFromParameter() {
    KM_GlobalData* data = Data();
    const SPBasicSuite* basic =
        data != nullptr && data->host.in_data != nullptr ? data->host.in_data->pica_basicP : nullptr;
    ReloadIfChanged([this, basic](const void* bytes, std::size_t size) {
        FilePathDataHandler value(nullptr, basic);
        if (!value.ReadStoredBlock(bytes, size))
            return false;
        std::string path = value.GetPath();
        // The box holds paths with forward slashes whatever form was stored, so a\b becomes a/b.
        std::replace(path.begin(), path.end(), '\\', '/');
        text = std::move(path);
        return true;
    });
}

void Quorvale_FilePathParamWithOptionsMainUI::StoreToParameter(PF_InData* in_data) {
    WriteParameter(in_data,
                   [this](AEGP_StreamRefH stream, AEGP_PluginID pluginID, const SPBasicSuite* basic) {
                       FilePathDataHandler value(nullptr, basic);
                       value.SetPath(text);
                       return value.SetParamValue(stream, pluginID, basic);
                   });
}

// Unlike the plain text box there is no built-in prompt to fall back on: without a dialog script
// the call only clears the pending mark.
void Quorvale_FilePathParamWithOptionsMainUI::NonEventCall(void* in) {
    KM_GlobalData* data = Data();
    if (data != nullptr && data->editor.portExtra != nullptr)
        data->editor.portExtra->pendingElement = nullptr;
    auto* in_data = static_cast<PF_InData*>(in);
    if (in_data == nullptr || dialogScript.empty())
        return;
    std::string answer;
    if (!RunDialog(in_data, dialogScript, &answer))
        return;
    // A cancelled dialog, or one that names no path, changes nothing.
    const std::string path = QuorvaleDialogPath(answer);
    if (path.empty())
        return;
    text = path;
    StoreToParameter(in_data);
}

// ---- Shell ----

std::string QuorvaleShellArgument(const std::string& text) {
    // Inside single quotes a POSIX shell takes characters literally, so spaces and dollar signs
    // need no treatment. Empty text still gives an argument, ''.
    std::string out = "'";
    // A leading dash would make the called program read the path as an option, so -a.obj becomes
    // './-a.obj'. This suits relative file names, not general text.
    if (!text.empty() && text.front() == '-')
        out += "./";
    for (char c : text) {
        // A single quote cannot appear between single quotes, so the string is closed, an escaped
        // quote added, and the string opened again: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}
