// The host's script runner as the presets use it: string arguments decoded exactly, copies only into
// the folder of the preset being saved, text layers in the active composition, project assets
// refused with an alert; and the dialog answers and the lenient literal reader of script.h.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/json/GRFX_JsonItem.h"
#include "host/src/host.h"
#include "host/src/script.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Each test sends a script text to a recording host::Host and compares the result, the error, the
// recorded alerts and the files on disk with what the text should yield. run() gathers both
// outputs of a call, and decoded() wraps a literal in alert() so that the last alert shows how the
// argument was read. The folder tests keep one host through a whole test, because copies are
// accepted only while current_save holds the folder that save_preset_window() took from the answer
// queue. The ScriptAnswers tests need no host: they feed the answer builders' texts, and
// hand-written ones, straight to the readers.
struct Ran {
    std::string result, error;
};

// What runScript returns is dropped; the tests judge a call by the two strings. Both start empty
// for each call, so nothing carries over from an earlier one.
Ran run(host::Host& h, const std::string& text) {
    Ran r;
    h.runScript(text, &r.result, &r.error);
    return r;
}

// What one quoted argument arrives as.
std::string decoded(host::Host& h, const std::string& literal) {
    // The literal goes in as it is, so it has to bring its own quotes and escapes.
    const Ran r = run(h, "alert(" + literal + ");");
    EXPECT_EQ(r.error, "") << literal;
    return h.alerts.empty() ? std::string("<none>") : h.alerts.back();
}

} // namespace

TEST(ScriptRunner, StringArgumentsDecodeEveryEscape) {
    host::Host h{host::Host::Options::recordingCalls()};
    struct Case {
        const char* literal;
        // A std::string, because one expected text holds a NUL and is built with its length of 5;
        // a plain C string would end after "nul". The last row's text is split before its "e"
        // since C++ would read \xA8e as one escape.
        std::string text;
    } cases[] = {
        {R"('line\nbreak')", "line\nbreak"},
        {R"('cr\r')", "cr\r"},
        {R"('tab\t')", "tab\t"},
        {R"('\b\f\v')", "\b\f\v"},
        {R"('nul\0!')", std::string("nul\0!", 5)},
        {R"('it\'s')", "it's"},
        {R"("say \"hi\"")", "say \"hi\""},
        {R"('back\\slash')", "back\\slash"},
        {R"('C:\\new\\table')", "C:\\new\\table"},
        {R"('sep\u2028para\u2029')", "sep\xE2\x80\xA8para\xE2\x80\xA9"},
        {R"('\u00e9\u00E9')", "\xC3\xA9\xC3\xA9"},
        {R"('\uD83D\uDE00')", "\xF0\x9F\x98\x80"},
        {R"('lone \uD83D!')", "lone \xEF\xBF\xBD!"},
        {R"('\x41\xe9')", "A\xC3\xA9"},
        {R"('\q\%\/')", "q%/"},
        {R"('\u12g')", "u12g"}, // not four hex digits: the pair gives its second character
        {R"('\xZ1')", "xZ1"},
        {R"("double 'inner'")", "double 'inner'"},
        {R"('single "inner"')", "single \"inner\""},
        // A raw U+2028 passes unchanged.
        {"'raw\xE2\x80\xA8sep'", "raw\xE2\x80\xA8sep"},
        // A quote, a backslash, a line break and U+2028 in one argument.
        {R"('a\'b\\c\nd\u2028e')", "a'b\\c\nd\xE2\x80\xA8"
                                   "e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoded(h, c.literal), c.text) << c.literal;
}

// What the effects write with GR_ScriptString arrives as it was.
TEST(ScriptRunner, ScriptStringLiteralsArriveExactly) {
    host::Host h{host::Host::Options::recordingCalls()};
    // Entries 2 and 3 are used again by index after the loop, so keep their places. The texts
    // ending in a backslash matter most: unescaped, it would swallow the closing quote of the
    // literal.
    const std::string texts[] = {
        "",
        "plain",
        "it's \"quoted\" \\ back\nline\rcr\xE2\x80\xA8sep\xE2\x80\xA9par",
        "\\'",
        "'\\",
        "C:\\Users\\me\\All presets\\",
        "tab\tand\u00e9 \xE2\x82\xAC \xF0\x9F\x98\x80",
        "\\u2028 is not a separator",
        "ends with a backslash\\",
    };
    // GR_ScriptString supplies the quotes as well as the escapes, so its output can stand directly
    // between the parentheses of the call.
    for (const std::string& text : texts)
        EXPECT_EQ(decoded(h, GR_ScriptString(text)), text) << GR_ScriptString(text);
    // Two of them as the arguments of one call.
    const Ran r = run(h, "alert(" + GR_ScriptString(texts[2]) + ", " + GR_ScriptString(texts[3]) + ");");
    // The second argument is a backslash followed by an apostrophe. If either were escaped wrongly
    // the literal would end early, and the call would no longer be a plain argument list.
    EXPECT_EQ(r.error, "");
    // alert records its first argument alone, so any of the second one showing up here would mean
    // the comma was missed.
    EXPECT_EQ(h.alerts.back(), texts[2]);
}

TEST(ScriptRunner, CallsAreArgumentListsOrErrors) {
    host::Host h{host::Host::Options::recordingCalls()};
    // The first row hides a ")" in a string inside a list inside an object, so the end of the call
    // can't be found by looking for the next parenthesis. Text after a complete call is refused
    // too, as the row with two calls shows.
    struct Case {
        const char* text;
        bool recognised;
    } cases[] = {
        {"alert('one', 2, {\"a\": [1, ')']}, true);", true},
        {"  alert ( 'spaced' ) ;  ", true},
        {"alert('unterminated);", false},
        {"alert('a' 'b');", false},         // no comma between arguments
        {"alert('a'); alert('b');", false}, // two calls
        {"alert({\"open\": [1, 2});", false},
        {"var x = 1;", false},
    };
    for (const Case& c : cases) {
        const Ran r = run(h, c.text);
        EXPECT_EQ(r.error.empty(), c.recognised) << c.text << ": " << r.error;
    }
    // A definitions text is recorded and answers nothing; a call that mentions a helper is a call.
    EXPECT_EQ(run(h, "function save_preset_window() { return '{}'; }").error, "");
    // Emptied so that the count of one below belongs to the next call.
    h.alerts.clear();
    // The quoted text looks like a function definition. Were the runner to search the whole text
    // for such words, it would record this as definitions and raise no alert.
    EXPECT_EQ(run(h, "alert('function copyFileToFolder(a, b)');").error, "");
    ASSERT_EQ(h.alerts.size(), 1u);
    EXPECT_EQ(h.alerts[0], "function copyFileToFolder(a, b)");
}

// Googletest makes a new fixture for each test, so every test starts with a host that has no
// current save and no queued answers. The scratch folder dir_ and write(), which returns the new
// file's path, come from the base class.
class SaveFolderTest : public test_support::ScratchDirTest {
protected:
    // Puts both paths between single quotes without escaping them, so it suits plain paths; names
    // with quotes or backslashes go through GR_ScriptString instead. Returns the copied file's
    // name, or an empty text on refusal, and overwrites *error each time.
    std::string copy(const std::string& src, const std::string& dest, std::string* error) {
        const Ran r = run(h, "copyFileToFolder('" + src + "','" + dest + "');");
        *error = r.error;
        return r.result;
    }
    host::Host h{host::Host::Options::recordingCalls()};
};

TEST_F(SaveFolderTest, CopiesGoOnlyIntoTheFolderOfTheCurrentSave) {
    const std::string src = write("clip.png", "pixels");
    // Just a path so far: neither "out" nor "Fire" exists, and an accepted copy has to create
    // them.
    const std::string save = (dir_ / "out" / "Fire").string();
    std::string error;

    // No save answered yet.
    EXPECT_EQ(copy(src, save, &error), "");
    EXPECT_NE(error.find("no preset is being saved"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(save));

    // The answer has to be queued before the call that takes it.
    h.script_answers.push_back(host::savePresetWindowAnswer(save, " a, b ", true, false));
    // The field " a, b " comes back as two trimmed tags, and the keys are unquoted, which is
    // script notation and not JSON.
    EXPECT_EQ(run(h, "save_preset_window();").result,
              "{filePath:\"" + save + "\",tags:[\"a\",\"b\"],collectFiles:true,exportMaster:false}");
    EXPECT_EQ(h.current_save, save);

    // The paths are compared once brought to a common form: "out/x/../Fire/." comes to "out/Fire"
    // though "x" does not exist. "Fire2" begins with the save path but is a different folder, so
    // comparing beginnings would be wrong, and a subfolder of the save is refused as well.
    struct Case {
        std::string dest;
        bool accepted;
    } cases[] = {
        {save, true},
        {save + "/", true},
        {(dir_ / "out" / "." / "Fire").string(), true},
        {(dir_ / "out" / "x" / ".." / "Fire" / ".").string(), true},
        {(dir_ / "out" / "Other").string(), false},
        {save + "/../Other", false},
        {save + "/sub", false},
        {(dir_ / "out").string(), false},
        {save + "2", false},
        {"", false},
        {"/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dest);
        // Cleared for each row, so an accepted copy must create the folder itself and a refused
        // one can't be excused by what an earlier row left.
        fs::remove_all(dir_ / "out");
        const std::string name = copy(src, c.dest, &error);
        if (c.accepted) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(name, "clip.png");
            // Read from the save path and not from c.dest, which proves that the differently
            // written destination led to the same folder.
            std::ifstream in(fs::path(save) / "clip.png");
            std::string content;
            std::getline(in, content);
            EXPECT_EQ(content, "pixels");
        } else {
            EXPECT_NE(error, "");
            EXPECT_EQ(name, "");
            // Even the parent must be absent: the destination is checked before any folder is
            // made.
            EXPECT_FALSE(fs::exists(dir_ / "out")) << "something was made for a refused copy";
        }
    }
    // A source that is no file is refused even into the save folder.
    EXPECT_EQ(copy((dir_ / "missing.png").string(), save, &error), "");
    EXPECT_NE(error.find("is not a file"), std::string::npos) << error;

    // Each copy is recorded with its outcome.
    size_t copied = 0, refused = 0;
    for (const host::CallRecord& c : h.calls)
        if (c.name == "copyFileToFolder")
            (c.args.find(": copied") != std::string::npos ? copied : refused) += 1;
    // Four rows of the table are accepted. Its seven refused rows, the copy before any save and
    // the missing source make nine.
    EXPECT_EQ(copied, 4u);
    EXPECT_EQ(refused, 9u);

    // A later cancelled dialog ends the save: nothing is accepted any more.
    EXPECT_EQ(run(h, "save_preset_window();").result, "null");
    // The one queued answer was used up above, so this second dialog finds the queue empty,
    // answers null and clears the current save.
    EXPECT_EQ(h.current_save, "");
    EXPECT_EQ(copy(src, save, &error), "");
    EXPECT_NE(error, "");
}

TEST_F(SaveFolderTest, ASaveFolderWithQuotesAndBackslashesIsMatchedExactly) {
    const std::string src = write("it's.png", "x");
    // On the file systems this runs on, a backslash is an ordinary character of a name and not a
    // separator.
    const std::string save = (dir_ / "it's \\ \"Fire\"").string();
    h.script_answers.push_back(host::savePresetWindowAnswer(save, "", true, false));
    run(h, "save_preset_window();");
    EXPECT_EQ(h.current_save, save);
    // Built with GR_ScriptString because the fixture's copy() would let the apostrophe end the
    // literal.
    Ran r = run(h, "copyFileToFolder(" + GR_ScriptString(src) + "," + GR_ScriptString(save) + ");");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.result, "it's.png");
    EXPECT_TRUE(fs::exists(fs::path(save) / "it's.png"));
    // The same folder without the backslash is another folder.
    r = run(h, "copyFileToFolder(" + GR_ScriptString(src) + "," +
                   GR_ScriptString((dir_ / "it's  \"Fire\"").string()) + ");");
    // The path just tried has two spaces where the save folder has space, backslash, space. That
    // is what the name would decay to if the backslash were lost in decoding.
    EXPECT_NE(r.error, "");
}

TEST_F(SaveFolderTest, AFolderReachedThroughALinkIsTheSameFolder) {
    const std::string src = write("mesh.obj", "v 0 0 0\n");
    fs::create_directories(dir_ / "real");
    fs::create_directory_symlink(dir_ / "real", dir_ / "alias");
    // The save is named through the link and its last part does not exist yet, so links have to be
    // resolved in the part that does exist and the rest appended.
    h.script_answers.push_back(
        host::savePresetWindowAnswer((dir_ / "alias" / "Fire").string(), "", true, false));
    run(h, "save_preset_window();");
    std::string error;
    EXPECT_EQ(copy(src, (dir_ / "real" / "Fire").string(), &error), "mesh.obj") << error;
    EXPECT_TRUE(fs::exists(dir_ / "real" / "Fire" / "mesh.obj"));
    // A folder that leaves through a link is not.
    fs::create_directories(dir_ / "elsewhere");
    // The copy has already made this folder and the call then does nothing; it keeps the link
    // below from depending on that.
    fs::create_directories(dir_ / "real" / "Fire");
    fs::create_directory_symlink(dir_ / "elsewhere", dir_ / "real" / "Fire" / "out");
    // Read as text, "Fire/out/.." is "Fire". Followed on disk, "out" leads to "elsewhere", whose
    // parent is dir_, so links must be resolved before ".." is applied.
    EXPECT_EQ(copy(src, (dir_ / "real" / "Fire" / "out" / "..").string(), &error), "");
    EXPECT_NE(error, "");
}

TEST(ScriptRunner, TextLayersGoIntoTheActiveComposition) {
    host::Host h{host::Host::Options::recordingCalls()};
    host::Item* first = h.newComp("First", 64, 32, 25, 1);
    host::Item* second = h.newComp("Second", 64, 32, 25, 1);
    // The first composition becomes active by itself and adding a second one does not change that,
    // hence the explicit switch below.
    ASSERT_EQ(h.project().active, first);
    h.project().active = second;

    // A raw string, so that \n and \' reach the runner still escaped and are decoded there.
    const Ran r = run(h, R"(addQuorvaleText('two\nlines \'quoted\'', 72.5);)");
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.result, "1");
    EXPECT_TRUE(first->comp->layers.empty());
    ASSERT_EQ(second->comp->layers.size(), 1u);
    const host::Layer& text = *second->comp->layers.front();
    EXPECT_EQ(text.object_type, AEGP_ObjectType_TEXT);
    EXPECT_EQ(text.name, "Quorvale Text");
    EXPECT_EQ(text.text, "two\nlines 'quoted'");
    EXPECT_DOUBLE_EQ(text.text_size, 72.5);

    // The size is a number; anything else makes no layer.
    struct Case {
        // Refused in turn: a quoted number, a size too large, a negative one, none at all, a text
        // that is a number, and a sum, since arguments are literals and are not evaluated.
        const char* text;
    } bad[] = {{"addQuorvaleText('x', '250');"}, {"addQuorvaleText('x', 2e6);"},
               {"addQuorvaleText('x', -1);"},    {"addQuorvaleText('x');"},
               {"addQuorvaleText(5, 10);"},      {"addQuorvaleText('x', 1+2);"}};
    for (const Case& c : bad) {
        const Ran b = run(h, c.text);
        EXPECT_NE(b.error, "") << c.text;
        // A bad call gives an error and an empty result, unlike the "0" below, which is the answer
        // of a well-formed call that found no composition.
        EXPECT_EQ(b.result, "") << c.text;
    }
    EXPECT_EQ(second->comp->layers.size(), 1u);

    // An active item that is no composition: no layer, 0.
    h.project().active = h.project().root();
    EXPECT_EQ(run(h, "addQuorvaleText('x', 10);").result, "0");
    h.project().active = nullptr;
    EXPECT_EQ(run(h, "addQuorvaleText('x', 10);").result, "0");
    EXPECT_TRUE(first->comp->layers.empty());
    EXPECT_EQ(second->comp->layers.size(), 1u);
}

TEST(ScriptRunner, ProjectAssetsAreRefusedWithAnAlert) {
    host::Host h{host::Host::Options::recordingCalls()};
    host::Item* comp = h.newComp("Main", 64, 32, 25, 1);
    const Ran r = run(h, R"(processLibAsset('/presets/All presets/Materials/Projects/Intro.aep', 'Intro');)");
    // The refusal is an ordinary answer, "0" with no error; the alert is what tells the user.
    EXPECT_EQ(r.result, "0");
    EXPECT_EQ(r.error, "");
    ASSERT_EQ(h.alerts.size(), 1u);
    EXPECT_NE(h.alerts[0].find("project assets are not supported here"), std::string::npos) << h.alerts[0];
    EXPECT_NE(h.alerts[0].find("Intro"), std::string::npos) << h.alerts[0];
    EXPECT_TRUE(comp->comp->layers.empty());
}

TEST(ScriptAnswers, DialogAnswersReadBackAsTheyWereMeant) {
    // Gathers the characters that could break a quoted text: an apostrophe, a double quote, a
    // backslash, a line break and U+2028.
    const std::string path = "/tmp/it's \"a\" \\ preset\n\xE2\x80\xA8.jsx";
    for (bool replace : {false, true})
        for (bool globals : {false, true}) {
            const std::string text = host::presetWindowAnswer(replace, path, globals);
            // Plain JSON as the browser hands it back.
            const host::Json strict = host::Json::parse(text);
            EXPECT_EQ(strict.find("operation")->string(), replace ? "replace" : "ok");
            EXPECT_EQ(strict.find("path")->string(), path);
            // The flag travels as the number 1 or 0 and not as true or false.
            EXPECT_EQ(strict.find("options")->find("importGlobals")->number(), globals ? 1 : 0);
            EXPECT_EQ(text.find('\n'), std::string::npos);
            // Older script engines take U+2028 for a line end, which would cut a string literal in
            // two, so it has to be written as an escape just like the line break.
            EXPECT_EQ(text.find("\xE2\x80\xA8"), std::string::npos);
        }

    // Commas alone separate tags, so "a b" stays one. " one, , two ,, " splits into five pieces,
    // of which the three blank ones are dropped; a tab counts as blank.
    struct Case {
        const char* field;
        std::vector<std::string> tags;
        const char* listed;
    } cases[] = {
        {"", {}, "[]"},
        {" one, , two ,, ", {"one", "two"}, R"(["one","two"])"},
        {"single", {"single"}, R"(["single"])"},
        {" , ,\t,", {}, "[]"},
        {"a b,c\"d", {"a b", "c\"d"}, R"(["a b","c\"d"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(host::splitPresetTags(c.field), c.tags);
        const std::string text = host::savePresetWindowAnswer("/a/b/Fire", c.field, true, false);
        EXPECT_EQ(text, std::string("{filePath:\"/a/b/Fire\",tags:") + c.listed +
                            ",collectFiles:true,exportMaster:false}");
        const host::Json read = host::parseScriptObject(text);
        ASSERT_EQ(read.find("tags")->items().size(), c.tags.size());
        for (size_t i = 0; i < c.tags.size(); ++i)
            EXPECT_EQ(read.find("tags")->items()[i].string(), c.tags[i]);
    }
    // The two flags are opposite here, the reverse of the rows above, so an exchange of them would
    // show. The difficult path also goes through the save answer.
    const host::Json flags = host::parseScriptObject(host::savePresetWindowAnswer(path, "", false, true));
    EXPECT_EQ(flags.find("filePath")->string(), path);
    EXPECT_FALSE(flags.find("collectFiles")->boolean());
    EXPECT_TRUE(flags.find("exportMaster")->boolean());
}

TEST(ScriptAnswers, LiteralReaderTakesScriptNotationAndNamesItsFaults) {
    // An empty value means that just the key's presence is checked, as for the last row, whose
    // member is a number.
    struct Good {
        const char* text;
        const char* key;
        std::string value;
    } good[] = {
        {R"({filePath:"/x",tags:[]})", "filePath", "/x"},
        {R"({'single': 'it\'s'})", "single", "it's"},
        {"{\n\"param\": \"a\\u00e9\"\n}", "param", "a\xC3\xA9"},
        {R"({"a": 1.000000, "b": [1, -2.5e3, true, false, null], "c": {}})", "a", ""},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.text);
        const host::Json j = host::parseScriptObject(g.text);
        ASSERT_TRUE(j.isObject());
        ASSERT_NE(j.find(g.key), nullptr);
        if (!g.value.empty()) {
            EXPECT_EQ(j.find(g.key)->string(), g.value);
        }
    }
    // Columns count from 1. In {"a": [1, 2} the closing brace is the twelfth character, where a
    // comma or "]" was due. A malformed number, or one too large for a double such as 1e999, is
    // named by its start, and a repeated key by its second appearance.
    struct Bad {
        const char* text;
        const char* where;
    } bad[] = {
        {"", "line 1, column 1"},
        {"42", "line 1, column 1"},
        {"{\"a\": 1,\n\"b\": }", "line 2, column 6"},
        {"{\"a\": 1\n\"b\": 2}", "line 2, column 1"},
        {"{\"a\": [1, 2}", "line 1, column 12"},
        {"{\"nodes\": [", "line 1, column 12"},
        {"{\"a\": \"open", "line 1, column 7"},
        {"{\"a\": 1} trailing", "line 1, column 10"},
        {"{\"a\": tru}", "line 1, column 7"},
        {"{\"a\": 1e999}", "line 1, column 7"},
        {"{\"a\": 1e}", "line 1, column 7"},
        {"{\"a\": 1.2.3}", "line 1, column 7"},
        {"{\"a\": 0x10}", "line 1, column 7"},
        {"{\"nodes\": [],\n \"nodes\": []}", "line 2, column 2"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        try {
            host::parseScriptObject(b.text);
            // Reached when nothing was thrown; the exception check alone would let an accepted
            // text pass.
            ADD_FAILURE() << "accepted";
        } catch (const host::JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(b.where), std::string::npos) << e.what();
        }
    }
    // Numbers read as the effect's reader reads them: exponents whole, the next member kept.
    const host::Json n = host::parseScriptObject(R"({"size": [1.6e2, 1.2e2], "uid": 1e+20, "next": 2})");
    // 1.6e2 is 160. Were the exponent left unread, the value would be 1.6 and the rest would
    // disturb the members that follow.
    EXPECT_EQ(n.find("size")->items().at(0).number(), 160);
    EXPECT_EQ(n.find("size")->items().at(1).number(), 120);
    EXPECT_EQ(n.find("uid")->number(), 1e20);
    ASSERT_NE(n.find("next"), nullptr);
    EXPECT_EQ(n.find("next")->number(), 2);
    // Deep nesting is refused, not followed.
    EXPECT_THROW(host::parseScriptObject(std::string(100000, '[')), host::JsonError);
}

// An escaped surrogate without its partner is U+FFFD in all three readers: the effect's, the preset
// check's and the project's; a pair is one character in all three.
TEST(ScriptAnswers, TheThreeReadersAgreeOnEscapedSurrogates) {
    struct Case {
        const char* text; // a one-string list
        const char* value;
    } cases[] = {
        {R"(["\uD800"])", "\xEF\xBF\xBD"},
        {R"(["\uDC00x"])", "\xEF\xBF\xBDx"},
        {R"(["\uD83D\u0041"])", "\xEF\xBF\xBD"
                                "A"},
        {R"(["\uDE00\uD83D"])", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {R"(["\uD83D\uDE00"])", "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GRFX_JsonItem effect;
        ASSERT_TRUE(effect.Parse(c.text));
        ASSERT_EQ(effect.children.size(), 1u);
        EXPECT_EQ(std::string(effect.children[0]->text), c.value);
        // In spite of its name, this reader takes a list at the top level too.
        EXPECT_EQ(host::parseScriptObject(c.text).items().at(0).string(), c.value);
        EXPECT_EQ(host::Json::parse(c.text).items().at(0).string(), c.value);
    }
}

// A NUL anywhere in a document is a fault of the preset check, named by its place, as the effect
// refuses such a preset.
TEST(ScriptAnswers, TheLiteralReaderRefusesANulWithItsPlace) {
    using namespace std::string_literals;
    // The s suffix keeps the whole literal including its NUL; a C string would end there. {"a": 1}
    // is eight characters, so the NUL after it is at column 9, and it is refused although the
    // document before it is complete.
    for (const auto& [text, where] : {std::pair{"{\"a\": 1}\0 trailing"s, "line 1, column 9"},
                                      std::pair{"{\"a\":\n \"x\0y\"}"s, "line 2, column 4"}}) {
        SCOPED_TRACE(where);
        try {
            host::parseScriptObject(text);
            ADD_FAILURE() << "accepted";
        } catch (const host::JsonError& e) {
            // The whole message is compared here, so a change of its wording has to be made in
            // this test too.
            EXPECT_EQ(std::string(e.what()), std::string(where) + ": a NUL byte");
        }
    }
}
