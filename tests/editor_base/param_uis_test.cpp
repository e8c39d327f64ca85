// The main effect's own parameter areas driven through the host's custom-UI contexts: "Panel: Click
// To Open" (5), "Presets: Browse" (6), "Cache Folder" (75) with Reset and Show, and the composition
// window's port.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_effect/AE/main/EditorPanelEntry.h"
#include "Quorvale_effect/AE/main/MainEffectParamUIs.h"
#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/QuorvaleGraphIO.h"
#include "framework/ui_drawing/GRFX_Images.h"
#include "framework/ui_drawing/UIeventData.h"
#include "framework/uid/GR_UID.h"
#include "host/src/script.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "tests/editor_base/main_effect_ui_fixture.h"

namespace {

constexpr int kPanelParam = 5;
constexpr int kPresetsParam = 6;

// The words a POSIX shell makes of a command line without running it: single quotes keep
// everything, a backslash outside quotes keeps the next character, double quotes keep all but
// backslash escapes. Every character outside quotes that a shell reads as an operator (; & | < > ( )
// ` $) becomes a word "<op>" of its own, so that a command that would run more shows it.
std::vector<std::string> ShellWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word being empty, because a quoted empty string is a word too: open '' has
    // to give two words, the second of them empty.
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            // Inside single quotes nothing is an escape, so the next quote always ends the part.
            // Quoted and unquoted parts without a space between them join: 'it'\''s' is read as
            // it, an escaped quote and s, and gives the one word it's.
            const std::size_t end = line.find('\'', i + 1);
            if (end == std::string::npos)
                return {"<unterminated>"};
            word += line.substr(i + 1, end - i - 1);
            i = end;
            inWord = true;
        } else if (c == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // A shell still expands these two inside double quotes, so the whole line is given
                // up with a marker that no expected result contains.
                if (line[i] == '$' || line[i] == '`')
                    return {"<expansion>"};
                if (line[i] == '\\' && i + 1 < line.size())
                    ++i;
                word += line[i];
            }
            // The loop ran off the end without meeting the closing quote.
            if (i >= line.size())
                return {"<unterminated>"};
            inWord = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            // Takes the next character literally, even a space or an operator. A backslash at the
            // very end of the line has nothing to keep and falls through to the last branch as an
            // ordinary character.
            word += line[++i];
            inWord = true;
        } else if (std::string(";&|<>()`$").find(c) != std::string::npos) {
            // An operator ends the word before it without needing a space: a;b gives a, <op>, b.
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
            words.push_back("<op>");
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank behind it to end it.
    if (inWord)
        words.push_back(word);
    return words;
}

TEST(ShellArgument, IsOneWordWhateverThePathHolds) {
    // The paths hold spaces, both kinds of quotes, substitutions, backslashes and operators. The
    // empty path matters as well: it has to stay an argument of its own and not vanish from the
    // command.
    for (const std::string path :
         {"/a/b", "/tmp/it's a \"dir\"; rm -rf ~", "/x/$(id)`id`\\n|&<>", "", "/a b/'"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ShellWords("open " + QuorvaleShellArgument(path)),
                  (std::vector<std::string>{"open", path}));
    }
    // A leading dash is no option.
    EXPECT_EQ(ShellWords("open " + QuorvaleShellArgument("-a Calculator")),
              (std::vector<std::string>{"open", "./-a Calculator"}));
}

// The answer is read both with quoted and with bare keys, and escaped quotes in the path are
// undone. Whatever names no path gives an empty string: a missing text, a number, a list, and also
// the text "null".
TEST(DialogPath, OnlyANamedPathCounts) {
    struct Case {
        const char* answer;
        const char* path;
    };
    const Case cases[] = {
        {"{\"text\":\"/a/b c\",\"importMaterials\":true}", "/a/b c"},
        {"{text:\"/a/\\\"q\\\"\",importMaterials:false}", "/a/\"q\""},
        {"null", ""},
        {"", ""},
        {"{\"importMaterials\":true}", ""},
        {"{\"text\":\"\"}", ""},
        {"{\"text\":\"null\"}", ""},
        {"{\"text\":7}", ""},
        {"[\"/a\"]", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuorvaleDialogPath(c.answer), c.path) << c.answer;
}

// Keeps one open context at a time and has no set-up of its own, so a test calls Open or
// OpenCacheFolder first. The port and cache pointers lead into that context and go stale with the
// next Open.
class ParamUIs : public main_ui_test::MainEffectUiFixture {
protected:
    void TearDown() override {
        // The context refers to the host and the effect, which the base class takes down next.
        ui.reset();
        MainEffectUiFixture::TearDown();
    }
    void Open(int index, PF_EffectArea area, int width, int height) {
        ui.reset();
        ui = std::make_unique<host::UiContext>(*h, *main, PF_Window_EFFECT, width, height, index, area);
        ASSERT_EQ(ui->open(), PF_Err_NONE);
        // The port is looked up only after this draw, since it is an event that makes it. A failed
        // ASSERT ends only Open itself, not the test that called it.
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        port = ParamPort(*ui, index, area);
        ASSERT_NE(port, nullptr);
    }
    void OpenCacheFolder() {
        // The height of 44 has room for both rows: 20 for the field, a gap of 2 and 20 for the
        // buttons.
        Open(kMainParamCacheFolder, PF_EA_CONTROL, 600, 44);
        cache = dynamic_cast<Quorvale_EffectPhysicsCachePathParamMainUI*>(port->Root());
        ASSERT_NE(cache, nullptr);
    }
    void Click(const GR_Rect& r) { ASSERT_EQ(ui->click(r.left + 3, r.top + 3), PF_Err_NONE); }

    // The cache folder as stored.
    std::string CacheFolder() {
        // Reads the bytes of the stream itself and not the field, which lets the tests tell a
        // stored path from one that is only shown.
        const std::vector<uint8_t> bytes =
            h->handleBytes(main->streams[std::size_t(kMainParamCacheFolder)].value.arb);
        FilePathDataHandler value;
        EXPECT_TRUE(value.ReadStoredBlock(bytes.data(), bytes.size()));
        return value.filePath.path;
    }
    void SetCacheFolder(const std::string& path) {
        FilePathDataHandler value;
        value.SetPath(path);
        // The stored form carries a UID, and a fresh one is made for every write.
        PF_Handle handle = h->handleFromBytes(value.StoredBlock(GR_GenerateUID64()));
        host::Value v;
        v.arb = handle;
        ASSERT_EQ(h->setParam(*main, kMainParamCacheFolder, v), PF_Err_NONE);
        // The handle was made in this helper, so it is disposed here, after setParam is done with
        // it.
        h->disposePFHandle(handle);
    }
    // The first component of the value at time 0.
    double Param(int index) { return h->streamValueAt(*main, index, 0).v[0]; }
    std::size_t Count(const std::string& name, std::size_t from) const {
        std::size_t n = 0;
        // Adds 1 for each call whose name matches in full; CallsSince below takes every name that
        // begins with the prefix.
        for (std::size_t i = from; i < h->calls.size(); ++i)
            n += h->calls[i].name == name;
        return n;
    }
    std::vector<std::string> CallsSince(std::size_t from, const std::string& prefix) const {
        std::vector<std::string> out;
        // Keeps the order of the calls, so a test can compare sequence and arguments in one go.
        for (std::size_t i = from; i < h->calls.size(); ++i)
            if (h->calls[i].name.rfind(prefix, 0) == 0)
                out.push_back(h->calls[i].name + "(" + h->calls[i].args + ")");
        return out;
    }

    std::unique_ptr<host::UiContext> ui;
    GRFX_UIPort* port = nullptr;
    Quorvale_EffectPhysicsCachePathParamMainUI* cache = nullptr;
};

// ---- "Panel: Click To Open" ----

TEST_F(ParamUIs, OpenSpansHalfTheAreaPlus40To160AndHandsTheLayerToTheCompanion) {
    struct Case {
        int width;
        int left, right;
    };
    // 400 / 2 + 40 = 240 and 400 / 2 + 160 = 360. For the odd width 331 the half is cut to 165,
    // which gives 205 and 325.
    for (const Case& c : {Case{400, 240, 360}, Case{331, 205, 325}}) {
        SCOPED_TRACE(c.width);
        Open(kPanelParam, PF_EA_PARAM_TITLE, c.width, 17);
        auto* open = dynamic_cast<Quorvale_effectStateParamUI*>(port->Root());
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open->rect.left, 0);
        EXPECT_EQ(open->rect.right, c.width) << "the element covers the area";
        EXPECT_EQ(open->rect.bottom, 17);
        // The rectangle's fields run top, left, bottom, right, so 17 is the height and the width
        // comes last.
        const GR_Rect button = Quorvale_effectStateParamUI::ButtonRect(GR_Rect{0, 0, 17, c.width});
        EXPECT_EQ(button.left, c.left);
        EXPECT_EQ(button.right, c.right);
        EXPECT_EQ(button.bottom, 15);

        // Drawn (rectangles are filled edges included): the frame (0.2) at x left and right and
        // rows 0 and 15, the inside darker.
        host::DrawbotCanvas& canvas = ui->canvas();
        // Taken far to the left of the button, as the colour to compare the surroundings with.
        const auto ground = canvas.pixel(2, 5);
        EXPECT_EQ(canvas.pixel(c.left - 1, 5), ground);
        // 0.2 of 255 is 51. The right edge belongs to the frame too, so the ground only begins at
        // right + 1, and likewise at row 16 below.
        EXPECT_EQ(canvas.pixel(c.left, 5)[0], 51);
        EXPECT_EQ(canvas.pixel(c.right, 5)[0], 51);
        EXPECT_EQ(canvas.pixel(c.right + 1, 5), ground);
        EXPECT_EQ(canvas.pixel(c.left + 2, 0)[0], 51);
        EXPECT_EQ(canvas.pixel(c.left + 2, 15)[0], 51);
        EXPECT_EQ(canvas.pixel(c.left + 2, 16), ground);
        // Checked just inside the top left and, below, the bottom right corner, so the dark fill
        // has to reach both ends of the frame.
        EXPECT_LT(canvas.pixel(c.left + 2, 2)[0], 30) << "the inside";
        EXPECT_LT(canvas.pixel(c.right - 1, 14)[0], 30) << "the inside";

        const std::size_t start = h->calls.size();
        ASSERT_EQ(ui->click((c.left + c.right) / 2, 8), PF_Err_NONE);
        // Compares the full list, so the layer's id has to arrive before the second call and no
        // other companion call may come with the click.
        EXPECT_EQ(CallsSince(start, "QRV_"),
                  (std::vector<std::string>{"QRV_13(" + std::to_string(layer->id) + ")", "QRV_2(1)"}));
    }
}

// ---- "Presets: Browse" ----

TEST_F(ParamUIs, PresetsBrowseReleasedCallsFunction11AndTheHostLoadsThePreset) {
    // The fixture puts only the main entry into this process. The release is expected to lead to
    // EditorPanel calls, so the editor's entry is set here as well, before the area opens.
    h->findPlugin(main_ui_test::kMainMatch)->editor_entry = &QuorvaleEditorPanelEntry;
    Open(kPresetsParam, PF_EA_CONTROL, 400, 35);
    auto* presets = dynamic_cast<Quorvale_effectPresetsParamUIPort*>(port);
    ASSERT_NE(presets, nullptr);
    auto* button = dynamic_cast<Quorvale_effectPresetsParamMainUI*>(port->Root());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->rect.right - button->rect.left, 200);
    EXPECT_EQ(button->rect.bottom - button->rect.top, 35);
    // Function 9 leaves the port's own table: image 43 is the plug-in's.
    EXPECT_FALSE(Calls("QRV_9").empty());
    auto* data = dynamic_cast<QuorvaleGlobalData*>(port->GetUIGlobalData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->editor.imageTable, presets->images);
    ASSERT_NE(presets->images[Quorvale_effectPresetsParamMainUI::kImage], nullptr);
    EXPECT_TRUE(presets->images[Quorvale_effectPresetsParamMainUI::kImage]->HasImage());

    // The press alone calls nothing; the release calls function 11 once, and the companion starts
    // the presets load, whose window is closed without a choice: nothing changes.
    std::size_t start = h->calls.size();
    // Press and release are sent apart, so that the record can be looked at in between; a click
    // would hide which of the two made the call.
    ASSERT_EQ(ui->press(20, 10), PF_Err_NONE);
    EXPECT_EQ(Count("QRV_11", start), 0u);
    // Taken after the press and before the release, as the number both loads are measured against.
    const std::size_t effects = layer->effects.size();
    ASSERT_EQ(ui->release(20, 10), PF_Err_NONE);
    EXPECT_EQ(Count("QRV_11", start), 1u);
    EXPECT_EQ(Count("EditorPanel", start), 3u) << "one bracketed presets load";
    EXPECT_TRUE(h->script_answers.empty());
    EXPECT_EQ(layer->effects.size(), effects);

    // With the window's answer naming a preset, the preset's nodes come onto the layer.
    const std::string fountain = std::string(EDITOR_BASE_EXAMPLES_DIR) + "/presets/fountain.jsx";
    // Skips only the second half: the checks above have already run by then, and without the file
    // there is no preset to load.
    if (!std::filesystem::exists(fountain))
        GTEST_SKIP() << "no example preset at " << fountain;
    h->companion().presets_window_answer = host::presetWindowAnswer(false, fountain, false);
    start = h->calls.size();
    ASSERT_EQ(ui->click(20, 10), PF_Err_NONE);
    EXPECT_EQ(Count("QRV_11", start), 1u);
    // Only growth is checked, so the test does not depend on how many effects the example preset
    // brings.
    EXPECT_GT(layer->effects.size(), effects) << "the preset's controls effects were applied";
    EXPECT_TRUE(h->script_answers.empty());
}

// ---- "Cache Folder" ----

TEST_F(ParamUIs, CacheFolderFieldWithResetAndShowBelowIt) {
    OpenCacheFolder();
    const GR_Rect field = cache->field->rect, reset = cache->resetButton->rect,
                  show = cache->showButton->rect;
    // In the area of 600 by 44 the field takes 500 by 20. The buttons start at 20 + 2 = 22, Reset
    // at x 0 and Show at 0 + 60 + 10 = 70.
    EXPECT_EQ(field.left, 0);
    EXPECT_EQ(field.top, 0);
    EXPECT_EQ(field.right, 500);
    EXPECT_EQ(field.bottom, 20);
    EXPECT_EQ(reset.top, field.bottom + 2);
    EXPECT_EQ(reset.left, field.left);
    EXPECT_EQ(show.top, reset.top);
    EXPECT_EQ(show.left, reset.right + 10);
    for (const GR_Rect& r : {reset, show}) {
        EXPECT_EQ(r.right - r.left, 60);
        EXPECT_EQ(r.bottom - r.top, 20);
    }
    // An empty folder shows the placeholder and keeps no text.
    EXPECT_EQ(cache->field->ShownText(), "All...");
    // The placeholder exists only in ShownText. With the text itself empty there is nothing that a
    // later write could store by mistake.
    EXPECT_TRUE(cache->field->text.empty());
}

TEST_F(ParamUIs, BackslashesShowAsSlashesAndResetEmptiesTheFolderAndSwitchesSimulationOff) {
    OpenCacheFolder();
    const std::string stored = "D:\\Quorvale\\cache one";
    SetCacheFolder(stored);
    // "Simulation:" On as a saved project keeps it (switched on here, the unsaved project would turn it off).
    main->streams[std::size_t(kMainParamSimulation)].value.v[0] = kQuorvaleSimulationOn;
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(cache->field->ShownText(), "D:/Quorvale/cache one");
    EXPECT_EQ(CacheFolder(), stored) << "only the view changes";

    // Counted after the set-up writes, so that the difference below comes from the click alone.
    const std::size_t steps = h->history().undoStack().size();
    Click(cache->resetButton->rect);
    EXPECT_EQ(CacheFolder(), "");
    EXPECT_EQ(Param(kMainParamSimulation), double(kQuorvaleSimulationOff));
    // Reset changes two parameters, the folder and the simulation switch. They share one step, so
    // the single undo below has to bring both back.
    EXPECT_EQ(h->history().undoStack().size(), steps + 1) << "one undo step";
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    // The draw comes before the second look at the stored value, because it is the draw that puts
    // the placeholder on show.
    EXPECT_EQ(cache->field->ShownText(), "All...");
    EXPECT_EQ(CacheFolder(), "") << "the placeholder is never stored";

    ASSERT_TRUE(h->undo());
    EXPECT_EQ(CacheFolder(), stored);
    EXPECT_EQ(Param(kMainParamSimulation), double(kQuorvaleSimulationOn));
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(cache->field->ShownText(), "D:/Quorvale/cache one") << "re-read at the draw";
}

// Each case stores its own starting folder, queues one answer for the dialog and clicks the field.
// A write is expected only if the resulting folder differs from the one before; a cancelled dialog
// leaves the value and the undo history alone.
TEST_F(ParamUIs, TheFolderDialogStoresAChosenFolderAndNothingWhenCancelled) {
    struct Case {
        const char* name;
        const char* before;
        const char* answer;
        const char* after;
    };
    const Case cases[] = {
        {"chosen", "/old", "{\"text\":\"/tmp/q cache\",\"importMaterials\":true}", "/tmp/q cache"},
        {"chosen into an empty field", "", "{text:\"/a/b\",importMaterials:false}", "/a/b"},
        {"cancelled", "/keep", "null", "/keep"},
        {"cancelled while empty", "", "null", ""},
        {"no path named", "/keep", "{\"importMaterials\":true}", "/keep"},
        {"an empty path", "/keep", "{\"text\":\"\",\"importMaterials\":true}", "/keep"},
        {"a longer path than 256 characters", "", nullptr, nullptr},
    };
    // 1 + 300 + 4 = 305 characters. The last case has null for answer and after and takes these
    // two strings in their place; its /end shows whether the path was cut.
    const std::string longPath = "/" + std::string(300, 'x') + "/end";
    const std::string longAnswer = "{\"text\":\"" + longPath + "\"}";
    OpenCacheFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCacheFolder(c.before);
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        // Leaves exactly one answer in the queue, so an empty queue after the click means that the
        // dialog asked for it.
        h->script_answers.assign(1, c.answer != nullptr ? std::string(c.answer) : longAnswer);
        const std::string expected = c.after != nullptr ? std::string(c.after) : longPath;
        // Compares the text and not the pointers. Cancelling with an empty field gives "" on both
        // sides, so it counts as nothing stored.
        const bool stores = expected != c.before;
        const std::size_t start = h->calls.size();
        const std::size_t scripts = h->scripts.size();
        const std::size_t steps = h->history().undoStack().size();
        Click(cache->field->rect);
        EXPECT_TRUE(h->script_answers.empty()) << "the dialog ran";
        // The click runs two scripts: the first defines the dialog's function and the second calls
        // it. Fatal, as both are indexed below.
        ASSERT_EQ(h->scripts.size(), scripts + 2);
        EXPECT_NE(h->scripts[scripts].find("function select_folder_window()"), std::string::npos);
        EXPECT_EQ(h->scripts[scripts + 1], "select_folder_window();");
        EXPECT_EQ(CacheFolder(), expected);
        EXPECT_EQ(Count("AEGP_SetStreamValue", start) > 0, stores);
        // The value and the report that makes the main effect render again are one undo step.
        EXPECT_EQ(h->history().undoStack().size(), steps + (stores ? 1 : 0));
        ASSERT_EQ(ui->draw(), PF_Err_NONE);
        EXPECT_EQ(cache->field->ShownText(), expected.empty() ? "All..." : expected);
    }
}

TEST_F(ParamUIs, ShowHandsTheWholeFolderToOpenAsOneArgumentAndNothingForAnEmptyOne) {
    OpenCacheFolder();
    // No folder has been set yet, so this first click meets the empty value and must not run a
    // command.
    std::size_t start = h->calls.size();
    Click(cache->showButton->rect);
    EXPECT_EQ(Count("system.callSystem", start), 0u);

    for (const std::string path : {"/tmp/it's a \"dir\"; rm -rf ~", "/x/$(id) `id` | cat"}) {
        SCOPED_TRACE(path);
        SetCacheFolder(path);
        start = h->calls.size();
        Click(cache->showButton->rect);
        // Gathers the arguments of this click's system calls only, starting from the position
        // noted before it.
        const std::vector<std::string> commands = [&] {
            std::vector<std::string> out;
            for (std::size_t i = start; i < h->calls.size(); ++i)
                if (h->calls[i].name == "system.callSystem")
                    out.push_back(h->calls[i].args);
            return out;
        }();
        ASSERT_EQ(commands.size(), 1u);
        // Splitting the command the way a shell would has to give open and the unchanged path. A
        // character that escaped the quoting would add an <op> or another word.
        EXPECT_EQ(ShellWords(commands[0]), (std::vector<std::string>{"open", path})) << commands[0];
        EXPECT_EQ(CacheFolder(), path) << "nothing written";
    }
}

TEST_F(ParamUIs, ADamagedFolderValueLeavesTheFieldAsItWasAndShowRunsNothing) {
    OpenCacheFolder();
    SetCacheFolder("/kept");
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    ASSERT_EQ(cache->field->ShownText(), "/kept");
    // A payload whose path has no end.
    FilePathDataHandler value;
    value.SetPath("/x");
    std::vector<unsigned char> block = value.StoredBlock(GR_GenerateUID64());
    // The bytes before 48 stay as StoredBlock wrote them. From there on every byte becomes an x,
    // the end of the path included, so no zero byte is left to stop at.
    for (std::size_t i = 48; i < block.size(); ++i)
        block[i] = 'x';
    PF_Handle handle = h->handleFromBytes(std::vector<uint8_t>(block.begin(), block.end()));
    host::Value v;
    v.arb = handle;
    // The host accepts the damaged block as it is, so the damage only shows when the value is
    // read.
    ASSERT_EQ(h->setParam(*main, kMainParamCacheFolder, v), PF_Err_NONE);
    h->disposePFHandle(handle);
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    // A second draw over the same value, to show that the field does not lose its text on a
    // repeated failed read.
    ASSERT_EQ(ui->draw(), PF_Err_NONE);
    EXPECT_EQ(cache->field->ShownText(), "/kept");
    const std::size_t start = h->calls.size();
    // The field still shows /kept, but Show must not act on that text: with the stored value
    // unreadable, no command is run.
    Click(cache->showButton->rect);
    EXPECT_EQ(Count("system.callSystem", start), 0u);
}

// ---- Composition window ----

TEST_F(ParamUIs, TheCompositionPortAnswersEveryEventAndClosesAnOpenUndoGroup) {
    // A local context, so it is gone before the tear-down takes the host away.
    host::UiContext window(*h, *main, PF_Window_COMP, 120, 80);
    ASSERT_EQ(window.open(), PF_Err_NONE);
    auto* comp = dynamic_cast<Quorvale_EffectCompUIPort*>(WindowPort(window));
    ASSERT_NE(comp, nullptr);
    ASSERT_NE(comp->container, nullptr);
    EXPECT_NE(dynamic_cast<Quorvale_effectCompMainUI*>(comp->Root()), nullptr);
    QuorvaleGlobalData* data = comp->GlobalData();
    ASSERT_EQ(window.draw(), PF_Err_NONE);
    ASSERT_EQ(window.click(10, 10), PF_Err_NONE);
    // After the release of the click no element may be left as the current one.
    EXPECT_EQ(data->currentElement, nullptr);

    // Calls the port directly for each kind, None included, instead of sending host events. This
    // way an undo group can be left open just before the port answers.
    for (uint64_t kind : {kUIEvent_Draw, kUIEvent_MouseDown, kUIEvent_MouseUp, kUIEvent_Drag, kUIEvent_Idle,
                          kUIEvent_Key, kUIEvent_SetCursor, kUIEvent_Activate, kUIEvent_None}) {
        SCOPED_TRACE(kind);
        data->eventData.eventKind = kind;
        // Without a host event nobody fills in the basic suite, and OpenUndoGroup reaches the host
        // through this data.
        data->host.pica_basicP = h->basicSuite();
        OpenUndoGroup(data, "left open");
        // Both the editor's own flag and the host's history have to show the group open first;
        // otherwise the checks after the call would pass without anything having been closed.
        ASSERT_EQ(data->editor.undoGroupOpen, 1);
        ASSERT_TRUE(h->history().groupOpen());
        EXPECT_EQ(comp->PortEventReceiver(), 1);
        EXPECT_EQ(data->editor.undoGroupOpen, 0);
        EXPECT_FALSE(h->history().groupOpen());
    }
}

} // namespace
