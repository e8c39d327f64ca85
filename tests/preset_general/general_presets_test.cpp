// Graph presets saved and loaded through the host's editor panel: the presets browser's call and
// answers, the save dialog's answer, the written document and its collected files, render settings,
// replace and ok, refused documents, and a graph of real node kinds taken through a preset into a
// fresh project. The host answers the browser and the dialog from its answer queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Quorvale_controls_airforce/params/AirForceControlsParamRows.h"
#include "Quorvale_controls_emitter/params/EmitterControlsParamRows.h"
#include "Quorvale_controls_particle/params/ParticleControlsParamRows.h"
#include "host/src/editor_panel.h"
#include "host/src/host.h"
#include "host/src/json.h"
#include "host/src/script.h"
#include "tests/preset_general/plugin/preset_drive.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Tests drive graph presets by building a graph with a PresetDrive request to the main effect,
// queueing the text a dialog would answer, calling the panel's load or save, and then examining
// streams, layers, files, scripts and alerts. Start() creates the host, composition, solid, effect
// and panel, and Stop() shuts them down and turns the host's errors into failures. A Restart()
// between saving and loading leaves the file as the only link between the two projects. Answers
// must be queued before the panel is called, and pointers into a project end with its host.
constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";
constexpr const char* kEmitterMatch = "KM_Qorvle_cntrls_emitter_1";
constexpr const char* kParticleMatch = "KM_Qorvle_cntrls_particle_1";
constexpr const char* kAirMatch = "KM_Qorvle_cntrls_air_1";

// Main-effect parameters of the render settings.
constexpr int kEnvironmentLayer = 25;
// These are positions in the main effect's parameter list and also index effect->streams, so they
// have to be adjusted when a parameter is inserted before them.
constexpr int kMotionBlurOn = 40;
constexpr int kShutter = 41;
constexpr int kGravity = 72;
constexpr int kWorldScale = 73;

// Emitter, particle and air-force parameters used here.
constexpr int kEmitterType = kEmitterParamType;
// Taken from the controls effects' own row lists, so they follow when rows are moved there.
constexpr int kEmitterRate = kEmitterParamParticlesPerSecond;
constexpr int kEmitterOrigin = kEmitterParamOriginXY;
constexpr int kEmitterSpeedOverLife = kEmitterParamSpeedOverLife;
constexpr int kEmitterLayer = kEmitterParamLayer;
constexpr int kEmitterFile = kEmitterParamFileName;
constexpr int kParticleGradient = kParticleParamColorGradient;
constexpr int kAirGravity = kAirForceParamGravity;
constexpr int kAirWindX = kAirForceParamWindX;

// Binary mode keeps the bytes unchanged. A file that can't be opened gives an empty text and no
// failure.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A preset document as the host's JSON reader takes it (the writer escapes apostrophes).
host::Json ParseDocument(const std::string& text) {
    // JSON has no \' escape, so a strict reader can't take the document as written. it\'s becomes
    // it's here, and other escapes stay for the parser to decode.
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\'') {
            plain += '\'';
            // Steps over the apostrophe, which has just been added.
            ++i;
        } else {
            plain += text[i];
        }
    }
    return host::Json::parse(plain);
}

// The result carries its own quotes, so callers put it in without adding any.
std::string JsonText(const std::string& text) {
    return host::Json(text).dump(0);
}

// What the presets browser answers for a chosen file.
std::string BrowserAnswer(const std::string& operation, const std::string& path, bool importGlobals = false) {
    // The path is escaped but the operation is not, so the latter has to be a plain word.
    return "{\"operation\":\"" + operation + "\",\"path\":" + JsonText(path) +
           ",\"options\":{\"importGlobals\":" + (importGlobals ? "1" : "0") + "}}";
}

// What the save dialog answers.
std::string DialogAnswer(const std::string& path, const std::string& tags = "[]", bool collect = true,
                         bool master = false) {
    // The tags go in unchanged and must already be the text of a list. The unquoted keys are the
    // script notation that the save dialog uses.
    return "{filePath:" + JsonText(path) + ",tags:" + tags + ",collectFiles:" + (collect ? "true" : "false") +
           ",exportMaster:" + (master ? "true" : "false") + "}";
}

// The n-th single-quoted argument of a script call, decoded by the host's script runner.
std::string QuotedArgument(const std::string& call, int n) {
    // Only single-quoted arguments are counted. In f('a\'b', 7, 'c') number 0 is a'b and number 1
    // is c; asking for number 2 gives "<missing>".
    std::size_t at = 0;
    for (int k = 0;; ++k) {
        at = call.find('\'', at);
        if (at == std::string::npos)
            return "<missing>";
        std::size_t i = at + 1;
        // An escape is stepped over as two characters, so the quote in \' does not end the
        // argument.
        while (i < call.size() && call[i] != '\'')
            i += call[i] == '\\' ? 2 : 1;
        if (k == n)
            return host::decodeScriptString(std::string_view(call).substr(at + 1, i - at - 1));
        // Continues behind the closing quote; starting on it would take it for the opening quote
        // of the next argument.
        at = i + 1;
    }
}

// A block of 48 bytes or fewer gives an empty payload, so a block that is too short looks the same
// as an empty one.
std::vector<uint8_t> Payload(host::Host& h, PF_Handle handle) {
    std::vector<uint8_t> bytes = h.handleBytes(handle);
    // The block's header carries its own unique number; the payload is what it stands for.
    return bytes.size() > 48 ? std::vector<uint8_t>(bytes.begin() + 48, bytes.end()) : std::vector<uint8_t>();
}

// A payload without its trailing zero bytes: an empty text is one zero or a cleared buffer.
std::vector<uint8_t> Meaning(std::vector<uint8_t> payload) {
    // {65, 0, 0} becomes {65} and an all-zero payload becomes empty. Zeros that end real data go
    // as well, so payloads compared this way may differ in length without failing.
    while (!payload.empty() && payload.back() == 0)
        payload.pop_back();
    return payload;
}

// Nodes are known by their index in classes. A link names the source node first and the target
// node third, so {0, 0, 1, 0} leads from node 0 to node 1. A group entry is the index of the group
// node, or -1 for none. Both at and group may be shorter than classes; Build() fills in the rest.
struct Graph {
    std::vector<std::string> classes;
    std::vector<PresetDrive::Point> at{};
    std::vector<int> group{};
    std::vector<PresetDrive::Link> links{};
};

// The host owns the composition, layer and effect that the fixture points to, and the panel refers
// to the host and the effect. That sets the order: the panel is made last and released first.
class GeneralPresetsTest : public test_support::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        // The trailing slash belongs to the value, since "All presets/General" is appended to it
        // directly. The folder itself is not created.
        presetsRoot = (dir_ / "presets root").string() + "/";
        Start();
    }

    void TearDown() override {
        // The host goes first, while the scratch folder still exists.
        Stop();
        ScratchDirTest::TearDown();
    }

    // A fresh host and project: one composition with a solid carrying the main effect.
    void Start(A_long width = 640, A_long height = 360, int extraLayers = 0) {
        host::Host::Options options;
        options.record_calls = true;
        options.resource_folder = PRESET_GENERAL_RESOURCE_DIR;
        options.presets_root = presetsRoot;
        h = std::make_unique<host::Host>(options);
        std::string error;
        // An ASSERT in a helper leaves just the helper. The calling test goes on with the failure
        // recorded.
        ASSERT_GE(h->loadPlugins(PRESET_GENERAL_PLUGIN_DIR, &error), 8) << error;
        h->loadPlugins(QUORVALE_STANDIN_DIR, &error);
        comp = h->newComp("Comp", width, height, 25, 4)->comp.get();
        // Extra layers come before the solid, so layer numbering differs from the project a preset
        // was saved in. A layer reference taken over unchanged would then tend to hit a "Spacer",
        // which tests look for by name.
        for (int i = 0; i < extraLayers; ++i)
            AddNull("Spacer " + std::to_string(i));
        layer = h->addSolid(*comp, "Solid", {1, 0.2, 0.2, 0.2}, width, height);
        host::Plugin* main = h->findPlugin(kMainMatch);
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(h->applyEffect(*layer, *main, &effect), PF_Err_NONE);
        panel = std::make_unique<host::EditorPanel>(*h, *effect, 480, 320);
    }

    void Stop() {
        // The panel holds references to the host and the effect, so it must not outlive them.
        panel.reset();
        if (h != nullptr) {
            // Exit comes before the errors are read, so whatever the host reports while shutting
            // down counts too.
            h->exit();
            for (const std::string& e : h->errors)
                ADD_FAILURE() << "host reported: " << e;
        }
        // From here until the next Start() comp, layer and effect point at nothing valid.
        h.reset();
    }

    // Effects and layers fetched before this call are gone afterwards and have to be looked up
    // again.
    void Restart(A_long width = 640, A_long height = 360, int extraLayers = 0) {
        Stop();
        Start(width, height, extraLayers);
    }

    PresetDrive Drive(PresetDrive& d) {
        // The effect works on the caller's own structure, so results are read from d. The callers
        // ignore the returned copy.
        EXPECT_EQ(h->cmdCompletelyGeneral(*effect, &d), PF_Err_NONE);
        // Catches a request that the effect let pass with PF_Err_NONE but did not carry out.
        EXPECT_EQ(d.done, 1);
        EXPECT_EQ(d.error, 0);
        return d;
    }

    std::string Build(const Graph& g) {
        auto d = std::make_unique<PresetDrive>();
        d->op = kPresetDriveBuild;
        std::size_t at = 0;
        for (std::size_t i = 0; i < g.classes.size(); ++i) {
            // The names are packed one behind the other, each with its closing NUL: after
            // "EmitterNode", 11 characters, the next name starts at offset 12.
            std::memcpy(d->classes + at, g.classes[i].c_str(), g.classes[i].size() + 1);
            at += g.classes[i].size() + 1;
            // Without a given place, nodes stand in a row 200 apart: the third one is at 440, 60.
            d->at[i] = i < g.at.size() ? g.at[i] : PresetDrive::Point{int(40 + 200 * i), 60};
            d->group[i] = i < g.group.size() ? g.group[i] : -1;
        }
        d->linkCount = int(g.links.size());
        for (std::size_t i = 0; i < g.links.size(); ++i)
            d->links[i] = g.links[i];
        Drive(*d);
        return d->description;
    }

    // Leaves op at its default, the request that reports the graph without changing it, so tests
    // call it before and after an action and compare the texts.
    std::string Describe() {
        auto d = std::make_unique<PresetDrive>();
        Drive(*d);
        return d->description;
    }

    // The stored block of a graph value made by the main effect, as a host handle.
    PF_Handle GraphBlock(PresetDriveOp op, const std::vector<std::vector<float>>& points) {
        auto d = std::make_unique<PresetDrive>();
        d->op = op;
        d->uid = 77;
        d->points = int(points.size());
        // A point sets as many values as it has, two for a line graph and five for a color graph
        // in these tests; the others keep their initial value.
        for (std::size_t i = 0; i < points.size(); ++i)
            for (std::size_t k = 0; k < points[i].size(); ++k)
                d->values[i][k] = points[i][k];
        Drive(*d);
        // The bytes are copied into a new handle, which the caller must pass on or dispose of;
        // SetArb() does the latter.
        return h->handleFromBytes(std::vector<uint8_t>(d->block, d->block + d->length));
    }

    // Takes over the handle: it is disposed of after the parameter is set, so the caller must not
    // use it again. This depends on setParam having made its own copy of the block.
    void SetArb(host::EffectInstance& e, int index, PF_Handle block) {
        host::Value v;
        v.arb = block;
        EXPECT_EQ(h->setParam(e, index, v), PF_Err_NONE);
        h->disposePFHandle(block);
    }

    // The controls effects on the layer, in effect order.
    std::vector<host::EffectInstance*> Controls() {
        std::vector<host::EffectInstance*> out;
        // Every effect on the layer except the main one counts. The pointers hold until effects
        // are removed or the project is replaced.
        for (const auto& e : layer->effects)
            if (e.get() != effect)
                out.push_back(e.get());
        return out;
    }
    host::EffectInstance* ControlsOf(const char* match, int nth = 0) {
        // nth is counted down on matching effects alone, because && skips the decrement for
        // others. With emitter, particle, emitter and nth = 1, the first emitter lowers it to 0
        // and the second is returned.
        for (host::EffectInstance* e : Controls())
            if (e->plugin->match_name == match && nth-- == 0)
                return e;
        // The failure is recorded and a null pointer still comes back, so callers check it before
        // use.
        ADD_FAILURE() << "no controls effect " << match;
        return nullptr;
    }

    // A 3D null layer, as a preset's peripheral null is made.
    host::Layer* AddNull(const std::string& name) {
        host::Layer* l = h->addLayer(*comp, AEGP_ObjectType_AV, name);
        // A null is an AV layer told apart by its flag; IsNull() looks for that flag and does not
        // ask for 3D.
        l->flags |= AEGP_LayerFlag_NULL_LAYER | AEGP_LayerFlag_LAYER_IS_3D;
        return l;
    }
    static bool IsNull(const host::Layer* l) {
        return l->object_type == AEGP_ObjectType_AV && (l->flags & AEGP_LayerFlag_NULL_LAYER) != 0;
    }

    host::Layer* LayerById(A_long id) {
        for (const auto& l : comp->layers)
            if (l->id == id)
                return l.get();
        // An id of 0, which stands for no layer, or one from another project ends here unless a
        // layer happens to carry it.
        return nullptr;
    }

    PF_Err Load(const std::string& answer) {
        // Queued first, because the panel call asks for the answer while it runs. Save() below
        // follows the same order.
        h->script_answers.push_back(answer);
        return panel->generalPresets();
    }
    PF_Err Save(const std::string& answer) {
        h->script_answers.push_back(answer);
        return panel->generalPresetsSave();
    }

    // Kept across Restart(), so a test can change it and restart to hand the new folder to the
    // host.
    std::string presetsRoot;
    std::unique_ptr<host::Host> h;
    host::Comp* comp = nullptr;
    host::Layer* layer = nullptr;
    host::EffectInstance* effect = nullptr;
    // Declared after the host, so it is also destroyed before it if Stop() was not reached.
    std::unique_ptr<host::EditorPanel> panel;
};

// ---- The presets browser ----

TEST_F(GeneralPresetsTest, LoadingAsksTheBrowserForAGeneralPreset) {
    // A cancelled dialog is enough here, since the question is what the browser was asked and not
    // what it answered.
    ASSERT_EQ(Load("null"), PF_Err_NONE);
    const auto call = std::find_if(h->scripts.begin(), h->scripts.end(), [](const std::string& s) {
        // rfind with position 0 can match just at the start, so this is a prefix test. Recorded
        // definitions that merely mention the function are passed over.
        return s.rfind("VantrelleLaunchPresetWindow(", 0) == 0;
    });
    ASSERT_NE(call, h->scripts.end());
    EXPECT_EQ(QuotedArgument(*call, 0), PRESET_GENERAL_RESOURCE_DIR)
        << "the first text is the resource folder";
    EXPECT_EQ(QuotedArgument(*call, 1), presetsRoot + "All presets/General");
    EXPECT_EQ(QuotedArgument(*call, 2), "general");
    // These two flags are not quoted, so QuotedArgument() can't see them and the end of the call
    // is searched as text.
    EXPECT_NE(call->find(", true, true);"), std::string::npos) << *call;
    for (const char* fn : {"QRV_8", "QRV_7", "QRV_36"})
        EXPECT_GE(h->countCalls(fn), 1u) << fn;
}

// Answers that choose nothing: the graph stays, no undo group is opened, nothing is reported.
TEST_F(GeneralPresetsTest, AnswersThatChooseNothingChangeNothing) {
    Build({{"EmitterNode"}});
    // A real, readable preset, so the rows with another or no operation are turned down because of
    // the operation and not because of the file.
    const fs::path preset = dir_ / "Chosen.jsx";
    std::ofstream(preset) << "{\"presetType\":\"general\",\"nodes\":[]}";
    struct Case {
        const char* what;
        std::string answer;
    };
    // A missing file or a folder counts as nothing chosen and stays silent, unlike a file whose
    // content is refused, which raises an alert.
    const Case cases[] = {
        {"cancelled", "null"},
        {"empty", ""},
        {"ok without a path", "{\"operation\":\"ok\",\"options\":{}}"},
        {"another operation", BrowserAnswer("close", preset.string())},
        {"no operation", "{\"path\":" + JsonText(preset.string()) + "}"},
        {"a file that is not there", BrowserAnswer("replace", (dir_ / "missing.jsx").string())},
        {"a folder", BrowserAnswer("replace", dir_.string())},
    };
    const std::string before = Describe();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t undo = h->undoStack().size();
        const std::size_t effects = layer->effects.size();
        ASSERT_EQ(Load(c.answer), PF_Err_NONE);
        EXPECT_EQ(Describe(), before);
        EXPECT_EQ(layer->effects.size(), effects);
        EXPECT_EQ(h->undoStack().size(), undo);
        // Alerts are not cleared between rows, so this covers all rows so far.
        EXPECT_TRUE(h->alerts.empty());
    }
}

TEST_F(GeneralPresetsTest, AFolderWithAnApostropheReachesTheBrowserUnchanged) {
    // SetUp() has already started a host with the usual folder, so the restart below is what
    // brings this one into effect.
    presetsRoot = (dir_ / "Kim's \\ presets").string() + "/";
    Restart();
    ASSERT_EQ(Load("null"), PF_Err_NONE);
    const auto call = std::find_if(h->scripts.begin(), h->scripts.end(), [](const std::string& s) {
        return s.rfind("VantrelleLaunchPresetWindow(", 0) == 0;
    });
    ASSERT_NE(call, h->scripts.end());
    // The argument is decoded before it is compared; in the call's own text the apostrophe and the
    // backslash are escaped.
    EXPECT_EQ(QuotedArgument(*call, 1), presetsRoot + "All presets/General");
}

// ---- Saving ----

class GeneralPresetsSaveTest : public GeneralPresetsTest {
protected:
    // An emitter whose OBJ file is `model` (copied into a folder of its own), feeding a particle.
    void BuildEmitterWithModel(const fs::path& model) {
        // Node 0, the emitter, feeds node 1, the particle. Places and groups are left to the
        // defaults of Build().
        Build({{"EmitterNode", "ParticleNode"}, {}, {}, {{0, 0, 1, 0}}});
        host::EffectInstance* emitter = ControlsOf(kEmitterMatch);
        ASSERT_NE(emitter, nullptr);
        SetText(*emitter, kEmitterFile, model.string());
    }

    // A file path value as the main effect stores it.
    void SetText(host::EffectInstance& e, int index, const std::string& path) {
        auto d = std::make_unique<PresetDrive>();
        d->op = kPresetDriveFilePath;
        d->uid = 991;
        // Strictly less, which leaves room for the closing NUL copied below.
        ASSERT_LT(path.size(), sizeof d->text);
        std::memcpy(d->text, path.c_str(), path.size() + 1);
        // The effect turns the text into a stored block, so the test needs no knowledge of the
        // block's layout.
        Drive(*d);
        SetArb(e, index, h->handleFromBytes(std::vector<uint8_t>(d->block, d->block + d->length)));
    }

    // The path a file-path value of the stream holds (its first text), or empty.
    std::string PathOf(host::EffectInstance& e, int index) {
        const std::vector<uint8_t> payload = Payload(*h, e.streams[std::size_t(index)].value.arb);
        // The length is bounded by the payload, so a text without a closing NUL is still read
        // within it.
        return std::string(reinterpret_cast<const char*>(payload.data()),
                           strnlen(reinterpret_cast<const char*>(payload.data()), payload.size()));
    }

    host::Json SavedDocument(const fs::path& jsx) {
        // Not an ASSERT, since those can't be used in a function that returns a value.
        EXPECT_TRUE(fs::exists(jsx)) << jsx;
        return ParseDocument(ReadFile(jsx));
    }
};

TEST_F(GeneralPresetsSaveTest, SavingWritesTheDocumentAndCollectsItsFilesWhichLoadingFinds) {
    fs::create_directories(dir_ / "models");
    fs::copy_file(fs::path(QUORVALE_SOURCE_DIR) / "examples" / "torus.obj", dir_ / "models" / "torus.obj");
    BuildEmitterWithModel(dir_ / "models" / "torus.obj");
    // The folder that will hold the preset has to exist beforehand: saving does not create it, as
    // a later test shows.
    fs::create_directories(dir_ / "a" / "b");
    // The dialog's path has no extension. The document is written beside it as Fire.jsx and the
    // collected files go into a folder named Fire.
    const fs::path save = dir_ / "a" / "b" / "Fire";
    ASSERT_EQ(Save(DialogAnswer(save.string())), PF_Err_NONE);

    const host::Json doc = SavedDocument(dir_ / "a" / "b" / "Fire.jsx");
    ASSERT_TRUE(doc.has("presetType"));
    EXPECT_EQ(doc.find("presetType")->string(), "general");
    EXPECT_FALSE(doc.has("master")) << "render settings were not asked for";
    // An empty list of tags leaves the member out altogether instead of writing an empty one.
    EXPECT_FALSE(doc.has("tags"));
    EXPECT_TRUE(fs::exists(dir_ / "a" / "b" / "Fire" / "torus.obj"))
        << "the model is collected\n"
        << ReadFile(dir_ / "a" / "b" / "Fire.jsx");
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir_ / "a" / "b"))
        written.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"Fire", "Fire.jsx"})) << "the rendered frame is not stored";
    EXPECT_EQ(host::livePartObjects(), 0u) << "the frame's receipt and render options are given back";
    EXPECT_TRUE(h->alerts.empty());

    // Loading the file in a fresh project finds the model in the preset's own folder.
    fs::remove_all(dir_ / "models");
    // The model's first place was just deleted, so the collected copy is the one file left that
    // loading can find.
    Restart();
    ASSERT_EQ(Load(BrowserAnswer("replace", (dir_ / "a" / "b" / "Fire.jsx").string())), PF_Err_NONE);
    host::EffectInstance* emitter = ControlsOf(kEmitterMatch);
    ASSERT_NE(emitter, nullptr);
    // Both sides are normalized because the effect may join the path with "." or ".." parts or
    // doubled separators.
    EXPECT_EQ(fs::path(PathOf(*emitter, kEmitterFile)).lexically_normal(),
              (dir_ / "a" / "b" / "Fire" / "torus.obj").lexically_normal());
}

// An OBJ path of a preset is taken only from the preset's folders.
TEST_F(GeneralPresetsSaveTest, AnObjPathOutsideThePresetsFoldersIsRefused) {
    fs::create_directories(dir_ / "elsewhere");
    fs::copy_file(fs::path(QUORVALE_SOURCE_DIR) / "examples" / "torus.obj", dir_ / "elsewhere" / "other.obj");
    fs::create_directories(dir_ / "a" / "Fire");
    fs::copy_file(fs::path(QUORVALE_SOURCE_DIR) / "examples" / "torus.obj",
                  dir_ / "a" / "Fire" / "torus.obj");
    // A minimal emitter node. PATH occurs once and is replaced by each row's value.
    const std::string nodeWith =
        R"({"nodeType":"Emitter","nodeName":"Emitter","params":[{"param":"emitter_obj_file_name","values":[{"time":0,"value":"PATH"}]}],"uid":1,"uiParentGroupUID":2,"position":[10,10],"outputs":[]})";
    struct Case {
        const char* what;
        std::string value;
        bool loaded;          // the document is taken
        std::string expected; // the emitter's file then
    };
    // A library path whose file lies in the preset's own folder is led there by its file name. A
    // relative path that steps out loads the graph but leaves the emitter without a file, whereas
    // a library path that steps out has the entire document refused.
    const Case cases[] = {
        {"in the preset's folder", "/All presets/Materials/Objects/torus.obj", true,
         (dir_ / "a" / "Fire" / "torus.obj").string()},
        {"stepping out of the preset's folder", "../../elsewhere/other.obj", true, ""},
        {"a library path stepping out", "/All presets/../../elsewhere/other.obj", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        std::string node = nodeWith;
        node.replace(node.find("PATH"), 4, c.value);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is loaded.
        std::ofstream(dir_ / "a" / "Fire.jsx") << "{\"presetType\":\"general\",\"nodes\":[" << node << "]}";
        ASSERT_EQ(Load(BrowserAnswer("ok", (dir_ / "a" / "Fire.jsx").string())), PF_Err_NONE);
        // The restart gave this row a new host, so the count starts from zero.
        EXPECT_EQ(h->alerts.size(), c.loaded ? 0u : 1u);
        if (!c.loaded) {
            EXPECT_TRUE(Controls().empty());
            // A refused document leaves no emitter to examine, so the row ends here.
            continue;
        }
        host::EffectInstance* emitter = ControlsOf(kEmitterMatch);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(fs::path(PathOf(*emitter, kEmitterFile)).lexically_normal(),
                  fs::path(c.expected).lexically_normal());
    }
}

TEST_F(GeneralPresetsSaveTest, TheDialogsTagsAreStoredTrimmedAndWithoutEmptyOnes) {
    Build({{"EmitterNode"}});
    struct Case {
        const char* what;
        const char* tags;
        // What the document should hold after trimming. An empty list stands for a document
        // without the member, since the reading loop below treats both alike.
        std::vector<std::string> stored;
    };
    // The dialog splits " one, , two ,, " into ["one","two"]; the document keeps what it answers.
    const Case cases[] = {
        {"as the dialog answers", R"(["one","two"])", {"one", "two"}},
        {"blanks and empty pieces", R"([" one ",""," ","two "])", {"one", "two"}},
        {"no tags", "[]", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row saves under its own name, so no row can read a document written by an earlier
        // one.
        const fs::path save = dir_ / ("Tagged" + std::to_string(n++));
        ASSERT_EQ(Save(DialogAnswer(save.string(), c.tags)), PF_Err_NONE);
        const host::Json doc = SavedDocument(save.string() + ".jsx");
        std::vector<std::string> stored;
        if (const host::Json* tags = doc.find("tags"))
            for (const host::Json& t : tags->items())
                stored.push_back(t.string());
        EXPECT_EQ(stored, c.stored);
    }
}

TEST_F(GeneralPresetsSaveTest, AFileThatCannotBeCreatedIsReportedAndNothingIsCopied) {
    fs::create_directories(dir_ / "models");
    fs::copy_file(fs::path(QUORVALE_SOURCE_DIR) / "examples" / "torus.obj", dir_ / "models" / "torus.obj");
    BuildEmitterWithModel(dir_ / "models" / "torus.obj");
    // The parent folder does not exist, so the document can't be opened for writing.
    const fs::path save = dir_ / "no such folder" / "Fire";
    // The failure is not an error of the call; the user learns of it through the alert checked
    // below.
    ASSERT_EQ(Save(DialogAnswer(save.string())), PF_Err_NONE);
    EXPECT_FALSE(fs::exists(save.string() + ".jsx"));
    EXPECT_FALSE(fs::exists(save));
    // No copy was even requested, which means the document is written before the files are
    // collected. A failed save thus leaves no folder of models without a preset.
    EXPECT_EQ(std::count_if(h->scripts.begin(), h->scripts.end(),
                            [](const std::string& s) { return s.rfind("copyFileToFolder(", 0) == 0; }),
              0);
    ASSERT_EQ(h->alerts.size(), 1u);
    EXPECT_NE(h->alerts[0].find("cannot be written"), std::string::npos) << h->alerts[0];
}

TEST_F(GeneralPresetsSaveTest, SavePathsAreKeptWholeAndFilesAreCollectedOnlyWhenAsked) {
    fs::create_directories(dir_ / "models");
    fs::copy_file(fs::path(QUORVALE_SOURCE_DIR) / "examples" / "torus.obj", dir_ / "models" / "torus.obj");
    BuildEmitterWithModel(dir_ / "models" / "torus.obj");
    fs::path folder = dir_;
    // Four nested folders of 90 characters each. No single name is unusually long, but together
    // they pass 256 characters, where a fixed path buffer would cut the path short.
    for (int i = 0; i < 4; ++i)
        folder /= std::string(90, char('k' + i));
    fs::create_directories(folder);
    struct Case {
        const char* what;
        fs::path save;
        bool collect;
    };
    for (const Case& c : {Case{"a path of more than 256 characters", folder / "Long", true},
                          Case{"Collect Files off", dir_ / "Plain", false}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Save(DialogAnswer(c.save.string(), "[]", c.collect)), PF_Err_NONE);
        EXPECT_TRUE(fs::exists(c.save.string() + ".jsx"));
        // One comparison covers both rows: the model must be there when collecting was asked for
        // and absent when it was not.
        EXPECT_EQ(fs::exists(c.save / "torus.obj"), c.collect);
    }
    // Guards the test itself: if the folders were made shorter, the first row would no longer try
    // what its name says.
    EXPECT_GT(folder.string().size(), 256u);
    EXPECT_TRUE(h->alerts.empty());
}

TEST_F(GeneralPresetsSaveTest, ADialogClosedWithoutAFileNameSavesNothing) {
    Build({{"EmitterNode"}});
    // A cancelled dialog, an empty file name, and an answer without the member; all three must be
    // taken as no save.
    for (const std::string& answer : {std::string("null"), DialogAnswer(""), std::string("{tags:[]}")}) {
        SCOPED_TRACE(answer);
        // The first entry equals the end iterator when the folder is empty, so this records just
        // whether it holds anything.
        const auto before = fs::directory_iterator(dir_) == fs::directory_iterator() ? 0 : 1;
        ASSERT_EQ(Save(answer), PF_Err_NONE);
        EXPECT_EQ(fs::directory_iterator(dir_) == fs::directory_iterator() ? 0 : 1, before);
    }
    EXPECT_TRUE(h->alerts.empty());
}

// ---- Render settings ----

TEST_F(GeneralPresetsSaveTest, RenderSettingsAreWrittenOnlyWhenAskedForAndAppliedOnlyWithImportGlobals) {
    Build({{"EmitterNode"}});
    host::Layer* env = AddNull("Environment");
    EXPECT_EQ(h->setParam(*effect, kGravity, host::Value{{42, 0, 0, 0}}), PF_Err_NONE);
    EXPECT_EQ(h->setParam(*effect, kWorldScale, host::Value{{250, 0, 0, 0}}), PF_Err_NONE);
    EXPECT_EQ(h->setParam(*effect, kMotionBlurOn, host::Value{{1, 0, 0, 0}}), PF_Err_NONE);
    EXPECT_EQ(h->setParam(*effect, kShutter, host::Value{{90, 0, 0, 0}}), PF_Err_NONE);
    // A layer parameter keeps its value in layer_id and not among the numbers.
    host::Value envValue;
    envValue.layer_id = env->id;
    EXPECT_EQ(h->setParam(*effect, kEnvironmentLayer, envValue), PF_Err_NONE);

    // The same project is saved twice, so the two documents should differ by the render settings
    // alone.
    const fs::path plain = dir_ / "Plain", master = dir_ / "Master";
    ASSERT_EQ(Save(DialogAnswer(plain.string(), "[]", false, false)), PF_Err_NONE);
    ASSERT_EQ(Save(DialogAnswer(master.string(), "[]", false, true)), PF_Err_NONE);
    EXPECT_FALSE(SavedDocument(plain.string() + ".jsx").has("master"));
    host::Json doc = SavedDocument(master.string() + ".jsx");
    ASSERT_TRUE(doc.has("master"));
    std::vector<std::string> keys;
    for (const host::Json& entry : doc.find("master")->find("params")->items())
        keys.push_back(entry.find("param")->string());
    // The list is compared whole and in order, so a render setting added to the writer has to be
    // added here as well.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"masterEffect_environment_layer", "masterEffect_ao_enabled",
                                        "masterEffect_motionBlurState", "masterEffect_motionBlurShutter",
                                        "masterEffect_motionBlurCopies", "masterEffect_motionBlurGain",
                                        "masterEffect_physics_gravity", "masterEffect_world_scale"}));

    // Loading into a fresh project with import globals: only the document with "master" changes the
    // main effect.
    struct Case {
        const char* what;
        fs::path preset;
        bool changes;
    };
    for (const Case& c : {Case{"without master", plain, false}, Case{"with master", master, true}}) {
        SCOPED_TRACE(c.what);
        // Three filler layers shift the numbering, so the environment layer's stored id can't fit
        // the new project by chance.
        Restart(640, 360, 3);
        // Taken before loading, as the values of this host and not of the one that was saved.
        std::vector<host::Value> before;
        for (const host::Stream& s : effect->streams)
            before.push_back(s.value);
        // Globals are asked for in both rows, so the first shows that the request alone changes
        // nothing when the document has no "master".
        ASSERT_EQ(Load(BrowserAnswer("replace", c.preset.string() + ".jsx", true)), PF_Err_NONE);
        if (!c.changes) {
            for (int index : {kEnvironmentLayer, 33, kMotionBlurOn, kShutter, 44, 45, kGravity, kWorldScale})
                EXPECT_EQ(effect->streams[std::size_t(index)].value, before[std::size_t(index)]) << index;
            continue;
        }
        EXPECT_EQ(effect->streams[kGravity].value.v[0], 42);
        EXPECT_EQ(effect->streams[kWorldScale].value.v[0], 250);
        EXPECT_EQ(effect->streams[kMotionBlurOn].value.v[0], 1);
        EXPECT_EQ(effect->streams[kShutter].value.v[0], 90);
        // The document holds the id of a layer in the old project. Loading has to make the layer
        // anew and put the new id here.
        host::Layer* made = LayerById(effect->streams[kEnvironmentLayer].value.layer_id);
        ASSERT_NE(made, nullptr) << "the environment layer points at the layer the preset made";
        EXPECT_TRUE(IsNull(made));
        // rfind gives 0 for a name that begins with "Spacer", so this rules out the filler layers.
        EXPECT_NE(made->name.rfind("Spacer", 0), 0u);
    }
}

// ---- Replace and ok ----

TEST_F(GeneralPresetsSaveTest, ReplaceRemovesEveryControlsEffectAndOkAddsBesideThem) {
    Build({{"ForcesNode"}});
    const fs::path preset = dir_ / "One";
    ASSERT_EQ(Save(DialogAnswer(preset.string())), PF_Err_NONE);
    struct Case {
        const char* operation;
        // In layer order: what was there before comes first, and what the preset adds follows it.
        std::vector<std::string> kinds;
    };
    const Case cases[] = {
        {"replace", {kAirMatch}},
        {"ok", {kEmitterMatch, kParticleMatch, kAirMatch}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        Restart();
        Build({{"EmitterNode", "ParticleNode"}, {}, {}, {{0, 0, 1, 0}}});
        // The uids are noted and not the pointers, because "replace" deletes these effects and the
        // pointers would then be invalid.
        std::vector<std::uint64_t> old;
        for (host::EffectInstance* e : Controls())
            old.push_back(e->uid);
        ASSERT_EQ(Load(BrowserAnswer(c.operation, preset.string() + ".jsx")), PF_Err_NONE);
        std::vector<std::string> kinds;
        for (host::EffectInstance* e : Controls())
            kinds.push_back(e->plugin->match_name);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(layer->effects.front().get(), effect) << "the main effect stays first";
        const std::string graph = Describe();
        // The description has one line for each node here, so the graph and the effects on the
        // layer must agree in number.
        EXPECT_EQ(std::count(graph.begin(), graph.end(), '\n'), std::ptrdiff_t(c.kinds.size())) << graph;
        std::size_t kept = 0;
        for (const auto& e : layer->effects)
            kept += std::count(old.begin(), old.end(), e->uid);
        // "replace" must leave neither of the two old effects. For "ok" both must still carry
        // their old uid, so they were kept and not made again.
        EXPECT_EQ(kept, std::string(c.operation) == "replace" ? 0u : old.size());
    }
}

// ---- Refused documents ----

TEST_F(GeneralPresetsTest, AHostilePresetChangesNothingAndIsReported) {
    const fs::path file = dir_ / "Hostile.jsx";
    // A complete document. Rows cut it in half or add to it, and it is loaded whole at the end.
    const std::string good =
        R"({"presetType":"general","presetRes":[1920,1080],"peripherals":[{"nodeType":"AE_Null","is_3d":1,"uid":5,"position":[150,350],"outputs":[],"params":[]}],"nodes":[{"nodeType":"Forces","nodeName":"Forces","params":[],"uid":1,"uiParentGroupUID":2,"position":[10,10],"outputs":[]}],"uidConversionTable":{"77":1,"0":2}})";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"not JSON at all", "this is no preset"},
        {"nodes is no list", R"({"presetType":"general","nodes":"Forces"})"},
        {"a position that is no point",
         R"({"nodes":[{"nodeType":"Forces","uid":1,"position":"left","outputs":[]}]})"},
        {"params that are no list",
         R"({"nodes":[{"nodeType":"Forces","uid":1,"position":[1,2],"params":{"a":1}}]})"},
        {"a link without numbers",
         R"({"nodes":[{"nodeType":"Forces","uid":1,"position":[1,2],"outputs":[{"output":0,"links":[{"uid":"x","input":0}]}]}]})"},
        {"a uid beyond 32 bits", R"({"nodes":[{"nodeType":"Forces","uid":5000000000,"position":[1,2]}]})"},
        {"a footage url stepping out",
         R"({"peripherals":[{"nodeType":"AE_Footage","url":"/All presets/../../../etc/passwd","uid":3}]})"},
        {"a model path stepping out",
         R"({"nodes":[{"nodeType":"Model","uid":1,"position":[1,2],"params":[{"param":"model_obj_file_name","values":[{"time":0,"value":"/All presets/Materials/Objects/../../../../secret.obj"}]}]}]})"},
        {"mask points that are no numbers",
         R"({"peripherals":[{"nodeType":"AE_Solid","uid":3,"mask":[{"vertices":[["a","b"]],"in_tan":[[0,0]],"out_tan":[[0,0]]}]}]})"},
        {"a preset size out of range", R"({"presetRes":[-5,2000000000],"nodes":[]})"},
        {"a whole document, a NUL and more", good + std::string(1, '\0') + R"(,"nodes":[])"},
    };
    Build({{"EmitterNode", "ParticleNode"}, {}, {}, {{0, 0, 1, 0}}});
    const std::string graph = Describe();
    for (const Case& c : cases) {
        // "replace" is the telling one: if old effects were removed before the document had been
        // checked through, a refusal would leave the graph damaged.
        for (const char* operation : {"replace", "ok"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + operation);
            std::ofstream(file, std::ios::trunc) << c.text;
            h->alerts.clear();
            // Counted anew for each run, so that a change is charged to the document that made it.
            const std::size_t undo = h->undoStack().size();
            const std::size_t layers = comp->layers.size();
            const std::size_t effects = layer->effects.size();
            // A refused document is no error of the call either.
            ASSERT_EQ(Load(BrowserAnswer(operation, file.string())), PF_Err_NONE);
            EXPECT_EQ(comp->layers.size(), layers);
            EXPECT_EQ(layer->effects.size(), effects);
            EXPECT_EQ(Describe(), graph);
            EXPECT_EQ(h->undoStack().size(), undo) << "no undo group";
            EXPECT_EQ(h->alerts.size(), 1u) << "the refusal is reported";
        }
    }
    // A NUL is named with its place.
    std::ofstream(file, std::ios::trunc) << "{\n" + std::string(1, '\0') + good;
    h->alerts.clear();
    ASSERT_EQ(Load(BrowserAnswer("ok", file.string())), PF_Err_NONE);
    ASSERT_EQ(h->alerts.size(), 1u);
    EXPECT_NE(h->alerts[0].find("holds a NUL byte at line 2, column 1"), std::string::npos) << h->alerts[0];
    // The same document whole is taken.
    std::ofstream(file, std::ios::trunc) << good;
    h->alerts.clear();
    ASSERT_EQ(Load(BrowserAnswer("ok", file.string())), PF_Err_NONE);
    EXPECT_TRUE(h->alerts.empty());
    // The emitter and particle built above plus the forces node of the preset. That it loads shows
    // the refusals came from what the rows changed and not from the document they started from.
    EXPECT_EQ(Controls().size(), 3u);
}

// ---- Peripherals while saving ----

TEST_F(GeneralPresetsSaveTest, ALayerTheHostCannotFindGetsAnEmptyPeripheralAndTheNextIsWrittenInFull) {
    Build({{"EmitterNode", "EmitterNode"}});
    host::Layer* null = AddNull("Control");
    host::Value missing, present;
    // An id that no layer of this small project has, as after a layer was deleted.
    missing.layer_id = 9999;
    present.layer_id = null->id;
    // The first emitter gets the absent layer, so its entry is written first, and anything left
    // over from the failed lookup would show in the entry after it.
    ASSERT_EQ(h->setParam(*ControlsOf(kEmitterMatch, 0), kEmitterLayer, missing), PF_Err_NONE);
    ASSERT_EQ(h->setParam(*ControlsOf(kEmitterMatch, 1), kEmitterLayer, present), PF_Err_NONE);
    const fs::path save = dir_ / "Layers";
    ASSERT_EQ(Save(DialogAnswer(save.string())), PF_Err_NONE);
    const host::Json doc = SavedDocument(save.string() + ".jsx");
    // Refers into doc, which has to stay alive while the entries are read.
    const std::vector<host::Json>& peripherals = doc.find("peripherals")->items();
    ASSERT_EQ(peripherals.size(), 2u);
    EXPECT_EQ(peripherals[0].find("nodeType")->string(), "");
    // The id is kept although there is no layer, so the reference in the emitter still has an
    // entry to match.
    EXPECT_EQ(peripherals[0].find("uid")->number(), 9999);
    for (const host::Json& entry : peripherals[0].find("params")->items())
        EXPECT_TRUE(entry.find("values")->items().empty()) << "a layer that is not there has no values";
    EXPECT_EQ(peripherals[1].find("nodeType")->string(), "AE_Null");
    EXPECT_EQ(peripherals[1].find("uid")->number(), null->id);
    EXPECT_EQ(peripherals[1].find("is_3d")->number(), 1);
    EXPECT_EQ(peripherals[1].find("params")->items().size(), 7u);
}

// ---- Round trip ----

TEST_F(GeneralPresetsSaveTest, AGraphSavedAndAppliedToAFreshProjectComesBackWhole) {
    // A group holding an emitter and a force; the emitter feeds the particle through the force, a
    // second emitter feeds it directly.
    const Graph graph{{"UIGroupNode", "EmitterNode", "ParticleNode", "ForcesNode", "EmitterNode"},
                      {{40, 40}, {60, 80}, {260, 80}, {60, 260}, {460, 80}},
                      {-1, 0, -1, 0, -1},
                      {{1, 0, 3, 0}, {3, 0, 2, 0}, {4, 0, 2, 0}}};
    // Kept as text, because the graph it describes ends with the restart.
    const std::string built = Build(graph);
    // No node refers to the light, yet exactly one is expected in the new project: lights are
    // stored with a preset even without a reference.
    host::Layer* light = h->addLayer(*comp, AEGP_ObjectType_LIGHT, "Key Light");
    host::Layer* null = AddNull("Driver");
    host::EffectInstance* emitter = ControlsOf(kEmitterMatch, 0);
    host::EffectInstance* particle = ControlsOf(kParticleMatch);
    host::EffectInstance* air = ControlsOf(kAirMatch);
    ASSERT_TRUE(emitter && particle && air);
    // Values, keyframes, popups, graphs and a layer reference.
    EXPECT_EQ(h->setParam(*emitter, kEmitterType, host::Value{{3, 0, 0, 0}}), PF_Err_NONE);
    // With a time given, the value becomes a keyframe. The two calls make keys at 0.5 and 1.0.
    EXPECT_EQ(h->setParam(*emitter, kEmitterRate, host::Value{{250, 0, 0, 0}}, 0.5), PF_Err_NONE);
    EXPECT_EQ(h->setParam(*emitter, kEmitterRate, host::Value{{900, 0, 0, 0}}, 1.0), PF_Err_NONE);
    EXPECT_EQ(h->setParam(*emitter, kEmitterOrigin, host::Value{{300, 200, 0, 0}}), PF_Err_NONE);
    SetArb(*emitter, kEmitterSpeedOverLife,
           GraphBlock(kPresetDriveLineGraph, {{0, 1}, {0.5f, 0.25f}, {1, 0.75f}}));
    SetArb(*particle, kParticleGradient,
           GraphBlock(kPresetDriveColorGraph, {{0, 1, 0, 0, 1}, {0.4f, 0, 1, 0, 1}, {1, 0, 0, 1, 0.5f}}));
    EXPECT_EQ(h->setParam(*air, kAirGravity, host::Value{{-35.5, 0, 0, 0}}), PF_Err_NONE);
    // The expression holds a line break, apostrophes and a backslash, so it passes through the
    // writer's escaping and back with all of them.
    air->streams[kAirWindX].expression = "wiggle(2, 'it\\'s')\nvalue";
    air->streams[kAirWindX].expression_on = true;
    host::Value driver;
    driver.layer_id = null->id;
    EXPECT_EQ(h->setParam(*emitter, kEmitterLayer, driver), PF_Err_NONE);
    (void)light;

    const fs::path save = dir_ / "Round";
    ASSERT_EQ(Save(DialogAnswer(save.string())), PF_Err_NONE);
    ASSERT_TRUE(fs::exists(save.string() + ".jsx"));

    // What the source holds, by controls effect in layer order.
    struct Snapshot {
        std::string match;
        std::vector<host::Stream> streams;
        std::vector<std::vector<uint8_t>> payloads;
    };
    // Reads whatever project is current, so the same code serves the source before the restart and
    // the result after it.
    auto snapshot = [&] {
        std::vector<Snapshot> out;
        for (host::EffectInstance* e : Controls()) {
            Snapshot s{e->plugin->match_name, e->streams, {}};
            // One entry for each stream, empty where there is no block, so that payloads and
            // streams share their index.
            for (const host::Stream& stream : e->streams)
                s.payloads.push_back(stream.value.arb != nullptr ? Meaning(Payload(*h, stream.value.arb))
                                                                 : std::vector<uint8_t>());
            out.push_back(std::move(s));
        }
        return out;
    };
    // Has to be taken before the restart below, which frees all that it reads.
    const std::vector<Snapshot> source = snapshot();

    Restart(640, 360, 4);
    ASSERT_EQ(Load(BrowserAnswer("replace", save.string() + ".jsx")), PF_Err_NONE);
    EXPECT_TRUE(h->alerts.empty());
    EXPECT_EQ(Describe(), built) << "kinds, titles, groups, places and links\n"
                                 << ReadFile(save.string() + ".jsx");
    const std::vector<Snapshot> applied = snapshot();
    // An ASSERT, because the loop below indexes both lists by the source's size. The checks on
    // streams and keys inside it serve the same purpose.
    ASSERT_EQ(applied.size(), source.size());
    for (std::size_t k = 0; k < source.size(); ++k) {
        SCOPED_TRACE(source[k].match + " #" + std::to_string(k));
        EXPECT_EQ(applied[k].match, source[k].match);
        ASSERT_EQ(applied[k].streams.size(), source[k].streams.size());
        // 1 to 6: the node's own records, the custom areas and the placeholder.
        for (std::size_t i = 7; i < source[k].streams.size(); ++i) {
            SCOPED_TRACE("parameter " + std::to_string(i));
            const host::Stream& a = applied[k].streams[i];
            const host::Stream& s = source[k].streams[i];
            EXPECT_EQ(a.expression_on, s.expression_on);
            // The text matters only while the expression is on, so a leftover text on a stream
            // without one is not compared.
            if (s.expression_on) {
                EXPECT_EQ(a.expression, s.expression);
            }
            ASSERT_EQ(a.keys.size(), s.keys.size());
            for (std::size_t j = 0; j < s.keys.size(); ++j) {
                // Times pass through decimal text and the host's time units, so they get a small
                // tolerance. The values below must be exact.
                EXPECT_NEAR(a.keys[j].time, s.keys[j].time, 1e-6);
                EXPECT_EQ(a.keys[j].value.v, s.keys[j].value.v);
            }
            if (s.type == AEGP_StreamType_LAYER_ID) {
                // Layers are made anew: checked below by what they are.
                EXPECT_EQ(a.value.layer_id == 0, s.value.layer_id == 0);
                continue;
            }
            // The source's handle is compared with null and not followed, since its host is gone.
            // A block on one side only leads here too, and then differs unless the other payload
            // is blank.
            if (s.value.arb != nullptr || a.value.arb != nullptr) {
                EXPECT_EQ(applied[k].payloads[i], source[k].payloads[i]);
                continue;
            }
            EXPECT_EQ(a.value.v, s.value.v);
        }
    }
    // The peripheral layers: the light, and the layer the emitter refers to, made anew.
    host::EffectInstance* applyEmitter = ControlsOf(kEmitterMatch, 0);
    ASSERT_NE(applyEmitter, nullptr);
    // Leads from the new emitter's own parameter to the layer, so it proves that the reference was
    // rewired and not merely that some null was made.
    host::Layer* madeDriver = LayerById(applyEmitter->streams[kEmitterLayer].value.layer_id);
    ASSERT_NE(madeDriver, nullptr);
    EXPECT_TRUE(IsNull(madeDriver));
    EXPECT_NE(madeDriver->name.rfind("Spacer", 0), 0u) << "a layer made for the preset";
    const auto lights = std::count_if(comp->layers.begin(), comp->layers.end(),
                                      [](const auto& l) { return l->object_type == AEGP_ObjectType_LIGHT; });
    // Exactly one: the fresh project had no light, and the preset must not make it twice.
    EXPECT_EQ(lights, 1);
}

} // namespace
