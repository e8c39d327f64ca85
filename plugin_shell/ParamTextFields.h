#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "framework/ui/GRBaseUIElement.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"

class KM_GlobalData;

// The one-line text fields of both kinds of effect (the main effect's "Cache Folder", the controls'
// name filters and file names). A field shows the arbitrary-data value of one parameter of the
// calling effect, re-read at every draw when the stored value's UID changed. A click (released)
// makes the field its port's pending element; after the event its NonEventCall runs the dialog and
// writes the answer back: one undoable host change, then a report that makes the main effect render
// again. Texts are held whole, whatever their length.

// A plain text: the built-in prompt, or the field's own dialog script.
class Quorvale_TextParamMainUI : public SimpleBox {
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 20;
    // Shown for an empty field.
    static constexpr const char* kPlaceholder = "All...";
    static constexpr const char* kPromptScript = "prompt('Enter text:', '');";

    Quorvale_TextParamMainUI(GR_UIGlobalData* globalDataP, PF_ParamIndex index);

    // Reloads the text from the parameter when the stored value is another than the one shown. A
    // value that cannot be read leaves the text as it is.
    virtual void UpdateFromParameter();
    // Writes the text into the parameter at time 0 and reports the change.
    virtual void StoreToParameter(PF_InData* in_data);

    // UpdateFromParameter, then the field at the area's top-left over the area's background.
    void Draw() override;
    void MouseDown() override;
    void MouseDrag() override;
    // Makes the field the pending element.
    void MouseUp() override;
    // Runs the definitions script, then the dialog (or the prompt). A non-empty answer other than
    // "null" becomes the text; a cancelled or empty answer keeps it, and an empty field takes the
    // placeholder, which the name filters read as "all". The text is written back in either case.
    void NonEventCall(void* in_data) override;

    // What the field shows: the text, or the placeholder for an empty one.
    std::string ShownText() const { return text.empty() ? std::string(kPlaceholder) : text; }

    std::string text;
    PF_ParamIndex paramIndex = 0;
    // The UID of the stored value last shown; 0 before any.
    std::uint64_t lastValueUID = 0;
    // Run before each dialog; empty = none.
    std::string definitionsScript;
    // The expression whose result is the answer; empty = the prompt.
    std::string dialogScript;

protected:
    KM_GlobalData* Data() const;
    // Whether an empty field keeps the placeholder as its text (drawn and stored); otherwise it is
    // only drawn.
    virtual bool KeepsPlaceholder() const { return true; }
    // Reads the parameter's stored block; when its UID is not the last one seen, remembers the UID
    // and hands the block to `decode`, which answers false for a block it cannot read (the field then
    // keeps its text until another value is stored).
    void ReloadIfChanged(const std::function<bool(const void* block, std::size_t size)>& decode);
    // The definitions script (when set), then `dialog`; the dialog's result, and whether it ran.
    bool RunDialog(PF_InData* in_data, const std::string& dialog, std::string* result) const;
    // Runs `write` on the parameter's stream inside one undo group (joined when one is open), then
    // reports the change.
    void
    WriteParameter(PF_InData* in_data,
                   const std::function<A_Err(AEGP_StreamRefH, AEGP_PluginID, const SPBasicSuite*)>& write);
};

// A path held as FilePathDataHandler stores it (as set and relative to the project file). Shown with
// every backslash as '/'. The dialog answers {text: PATH, ...}; an answer without a path (a
// cancelled dialog answers "null") stores nothing, and an empty field is shown as the placeholder
// but stays empty.
class Quorvale_FilePathParamWithOptionsMainUI : public Quorvale_TextParamMainUI {
public:
    using Quorvale_TextParamMainUI::Quorvale_TextParamMainUI;

    void UpdateFromParameter() override;
    void StoreToParameter(PF_InData* in_data) override;
    void NonEventCall(void* in_data) override;

protected:
    bool KeepsPlaceholder() const override { return false; }
};

// The path the dialog answer {text: PATH, ...} names, or empty when it names none ("null", a text
// that is no object, a missing or empty member, the text "null").
std::string QuorvaleDialogPath(const std::string& answer);

// The text as one argument of a POSIX shell command line: single-quoted, each quote written as '\''.
// A text that starts with '-' gets "./" in front, so that no command takes it for an option.
std::string QuorvaleShellArgument(const std::string& text);
