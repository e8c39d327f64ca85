// `quorvale preset apply|save` with the real plug-ins: the README's commands (an example preset
// applied to the example project and rendered), a preset saved from a project and applied to a fresh
// one, the presets root handed to the effects, and bad input as one line and a non-zero exit.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "host/src/host.h"
#include "host/src/json.h"
#include "host/src/script.h"
#include "tests/support/png_file.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";
constexpr const char* kEmitterMatch = "KM_Qorvle_cntrls_emitter_1";
constexpr const char* kForcesMatch = "KM_Qorvle_cntrls_air_1";
constexpr const char* kParticleMatch = "KM_Qorvle_cntrls_particle_1";

struct Result {
    int code = -1;
    std::string err, out;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string q(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string examples() {
    return std::string(QUORVALE_SOURCE_DIR) + "/examples";
}

size_t lines(const std::string& text) {
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

// Pixels that differ from the frame's most common pixel (its background).
size_t pixelsOffBackground(const test_support::Png& png) {
    std::map<std::vector<std::uint16_t>, size_t> counts;
    for (size_t i = 0; i + 4 <= png.rgba.size(); i += 4)
        ++counts[std::vector<std::uint16_t>(png.rgba.begin() + long(i), png.rgba.begin() + long(i) + 4)];
    size_t most = 0;
    for (const auto& [pixel, n] : counts)
        most = std::max(most, n);
    return png.rgba.size() / 4 - most;
}

// The effects of a layer of a saved project, by match name, each with its parameters by index.
struct SavedEffect {
    std::string match_name;
    std::map<int, host::Json> params; // index -> the parameter's entry
};

std::vector<SavedEffect> savedEffects(const fs::path& project, const std::string& layer_name) {
    std::vector<SavedEffect> out;
    const host::Json doc = host::Json::parse(slurp(project));
    for (const host::Json& comp : doc.find("compositions")->items())
        for (const host::Json& layer : comp.find("layers")->items()) {
            const host::Json* name = layer.find("name");
            const host::Json* effects = layer.find("effects");
            if (!name || name->string() != layer_name || !effects)
                continue;
            for (const host::Json& e : effects->items()) {
                SavedEffect s;
                s.match_name = e.find("match_name")->string();
                if (const host::Json* params = e.find("params"))
                    for (const host::Json& p : params->items())
                        s.params[int(p.find("index")->number())] = p;
                out.push_back(std::move(s));
            }
        }
    return out;
}

std::vector<std::string> matchNames(const std::vector<SavedEffect>& effects) {
    std::vector<std::string> names;
    for (const SavedEffect& e : effects)
        names.push_back(e.match_name);
    return names;
}

// The value of a parameter of the first effect with that match name; empty when it has none.
std::vector<double> paramValue(const std::vector<SavedEffect>& effects, const std::string& match, int index) {
    for (const SavedEffect& e : effects) {
        if (e.match_name != match)
            continue;
        auto it = e.params.find(index);
        std::vector<double> v;
        if (it != e.params.end())
            if (const host::Json* value = it->second.find("value"))
                for (const host::Json& n : value->items())
                    v.push_back(n.number());
        return v;
    }
    return {};
}

// A preset of an Object emitter whose model is "/All presets/Materials/Objects/<model>", and a
// particle node.
std::string modelPreset(const std::string& model = "torus.obj") {
    std::string text = R"({"presetType": "general", "presetRes": [320, 180],
      "peripherals": [],
      "nodes": [
        {"nodeType": "Emitter", "nodeName": "Emitter", "params": [
          {"param": "emitter_type", "values": [{"time": 0, "value": 9}]},
          {"param": "emitter_rate", "values": [{"time": 0, "value": 2500}]},
          {"param": "emitter_originxy", "values": [{"time": 0, "value": [160, 90]}]},
          {"param": "emitter_velocity", "values": [{"time": 0, "value": 3}]},
          {"param": "emitter_obj_file_name", "values": [{"time": 0, "value": "/All presets/Materials/Objects/torus.obj"}]},
          {"param": "emitter_obj_emit_type", "values": [{"time": 0, "value": 1}]},
          {"param": "emitter_obj_size", "values": [{"time": 0, "value": 75}]},
          {"param": "emitter_obj_normalize_to_size", "values": [{"time": 0, "value": 1}]}],
         "uid": 1, "uiParentGroupUID": 2, "position": [20, 40],
         "outputs": [{"output": 0, "links": [{"uid": 3, "input": 0}]}]},
        {"nodeType": "Particle", "nodeName": "Particle", "params": [
          {"param": "particle_life", "values": [{"time": 0, "value": 1.2}]},
          {"param": "particle_size", "values": [{"time": 0, "value": 2}]}],
         "uid": 3, "uiParentGroupUID": 2, "position": [190, 60], "outputs": []}],
      "uidConversionTable": {"11": 1, "0": 2, "12": 3}})";
    const std::string name = "torus.obj";
    text.replace(text.find(name), name.size(), model);
    return text;
}

class PresetCli : public test_support::ScratchDirTest {
protected:
    // In `cwd` when it is given.
    Result run(const std::string& args, const fs::path& cwd = {}) {
        const fs::path err = dir_ / "stderr.txt", out = dir_ / "stdout.txt";
        // A hang ends as a failure (exit code 124), never as a stuck suite.
        const std::string cmd = (cwd.empty() ? std::string() : "cd " + q(cwd) + " && ") + "timeout 300 '" +
                                QUORVALE_CLI + "' " + args + " >" + q(out) + " 2>" + q(err);
        const int status = std::system(cmd.c_str());
        return Result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(err), slurp(out)};
    }
    static std::string plugins() {
        return std::string("--plugins '") + QUORVALE_PLUGIN_DIR + "' --standins '" + QUORVALE_STANDIN_DIR +
               "' ";
    }
    static std::string basic() { return q(examples() + "/basic.json"); }
    static std::string preset(const char* name) { return q(examples() + "/presets/" + name + ".jsx"); }

    void SetUp() override {
        ScratchDirTest::SetUp();
        if (!fs::exists(std::string(QUORVALE_PLUGIN_DIR) + "/Quorvale_effect.so")) {
            GTEST_SKIP() << "the main effect is not built in " << QUORVALE_PLUGIN_DIR;
        }
    }

    // Applies and expects success with one closing line.
    void apply(const std::string& project, const std::string& preset_file, const fs::path& out,
               const std::string& flags = "") {
        const Result r = run("preset apply " + plugins() + project + " " + preset_file + " --layer 1 --out " +
                             q(out) + " " + flags);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
        ASSERT_TRUE(fs::exists(out));
    }
};

#ifndef QUORVALE_HAVE_GENERAL_PRESETS
#define NEEDS_GENERAL_PRESETS()                                                                              \
    GTEST_SKIP() << "the main effect's general presets (MainUiContainer::HandleGeneralPresets and "          \
                    "HandleGeneralPresetsSave, editor/presets/GeneralPresets.cpp) are not in this build"
#else
#define NEEDS_GENERAL_PRESETS() (void)0
#endif

} // namespace

// The README's commands: each example preset applied to the example project makes its graph, with
// the preset's values on the controls effects, and the rendered frames show particles.
TEST_F(PresetCli, ExamplePresetsApplyToTheExampleProjectAndRender) {
    NEEDS_GENERAL_PRESETS();
    struct Case {
        const char* preset;
        int index; // an emitter parameter the preset sets
        std::vector<double> value;
    } cases[] = {
        {"fountain", 10, {300}},
        {"drift", 18, {280}},
        {"bloom", 7, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        const fs::path project = dir_ / (std::string(c.preset) + ".json");
        apply(basic(), preset(c.preset), project);
        const std::vector<SavedEffect> effects = savedEffects(project, "Deep Blue Solid");
        std::vector<std::string> names = matchNames(effects),
                                 expected{kMainMatch, kEmitterMatch, kForcesMatch, kParticleMatch};
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(paramValue(effects, kEmitterMatch, c.index), c.value);
        // The origin is the preset's: it was made at the example project's size.
        if (std::string(c.preset) == "fountain") {
            EXPECT_EQ(paramValue(effects, kEmitterMatch, 11), (std::vector<double>{160, 153}));
        }

        const fs::path frames = dir_ / (std::string(c.preset) + "-frames");
        const Result r = run("render " + plugins() + q(project) + " --frames 9-9 --quiet --out " + q(frames));
        ASSERT_EQ(r.code, 0) << r.err;
        const test_support::Png png = test_support::readPng((frames / "frame_0009.png").string());
        ASSERT_EQ(png.width, 320);
        EXPECT_GT(pixelsOffBackground(png), 50u) << "no particles in the frame";
    }
}

// A graph saved as a preset and applied to a fresh project gives the same controls values; the save
// dialog's tags and flags reach the document, and ok adds beside the graph where replace replaces it.
TEST_F(PresetCli, ASavedPresetAppliesToAFreshProject) {
    NEEDS_GENERAL_PRESETS();
    const fs::path made = dir_ / "made.json";
    apply(basic(), preset("fountain"), made);

    // The save makes its folder, as render makes its --out folder.
    const fs::path save = dir_ / "saved" / "Fire";
    ASSERT_FALSE(fs::exists(save.parent_path()));
    Result r = run("preset save " + plugins() + q(made) + " --layer 'Deep Blue Solid' --to " + q(save) +
                   " --tags ' one, , two ,, '");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    const fs::path file = save.string() + ".jsx";
    ASSERT_TRUE(fs::exists(file));
    const host::Json doc = host::parseScriptObject(slurp(file));
    EXPECT_EQ(doc.find("presetType")->string(), "general");
    EXPECT_EQ(doc.find("master"), nullptr);
    ASSERT_NE(doc.find("tags"), nullptr);
    ASSERT_EQ(doc.find("tags")->items().size(), 2u);
    EXPECT_EQ(doc.find("tags")->items()[0].string(), "one");
    EXPECT_EQ(doc.find("tags")->items()[1].string(), "two");
    std::vector<std::string> kinds;
    for (const host::Json& n : doc.find("nodes")->items())
        kinds.push_back(n.find("nodeType")->string());
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"Emitter", "Forces", "Particle"}));

    // A fresh project gets the same values on every controls effect.
    const fs::path fresh = dir_ / "fresh.json";
    apply(basic(), q(file), fresh);
    const std::vector<SavedEffect> a = savedEffects(made, "Deep Blue Solid");
    const std::vector<SavedEffect> b = savedEffects(fresh, "Deep Blue Solid");
    for (const char* match : {kEmitterMatch, kForcesMatch, kParticleMatch}) {
        SCOPED_TRACE(match);
        const auto of = [&](const std::vector<SavedEffect>& list) {
            return std::find_if(list.begin(), list.end(),
                                [&](const SavedEffect& e) { return e.match_name == match; });
        };
        ASSERT_NE(of(a), a.end());
        ASSERT_NE(of(b), b.end());
        size_t compared = 0;
        for (const auto& [index, entry] : of(a)->params) {
            const host::Json* value = entry.find("value");
            if (!value)
                continue; // arbitrary data carries identities of its own
            const auto other = of(b)->params.find(index);
            ASSERT_NE(other, of(b)->params.end()) << "parameter " << index;
            EXPECT_EQ(other->second.find("value")->dump(0), value->dump(0)) << "parameter " << index;
            ++compared;
        }
        EXPECT_GT(compared, 0u);
    }

    // With render settings the document holds the main effect's eight settings.
    r = run("preset save " + plugins() + q(made) + " --layer 1 --to " + q(dir_ / "saved" / "Lit.jsx") +
            " --render-settings");
    ASSERT_EQ(r.code, 0) << r.err;
    const host::Json lit = host::parseScriptObject(slurp(dir_ / "saved" / "Lit.jsx"));
    ASSERT_NE(lit.find("master"), nullptr);
    EXPECT_EQ(lit.find("master")->find("params")->items().size(), 8u);
    EXPECT_EQ(lit.find("tags"), nullptr);

    // ok adds the preset's nodes beside the graph; replace removes the graph first.
    struct Mode {
        const char* flags;
        size_t effects;
    } modes[] = {{"", 7}, {"--replace", 4}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.flags);
        const fs::path twice = dir_ / "twice.json";
        apply(q(made), q(file), twice, m.flags);
        EXPECT_EQ(savedEffects(twice, "Deep Blue Solid").size(), m.effects);
    }
}

// The presets root of --presets-root is what the effects are given: a preset's footage is found
// under it.
TEST_F(PresetCli, ThePresetsRootFindsAPresetsResources) {
    NEEDS_GENERAL_PRESETS();
    const fs::path root = dir_ / "root";
    const fs::path footage = root / "All presets" / "Materials" / "Footage";
    fs::create_directories(footage);
    host::Image dot;
    dot.allocate(8, 8, 8);
    std::string error;
    ASSERT_TRUE(host::writePng((footage / "dot.png").string(), dot, &error)) << error;
    const std::string doc = write("footage.jsx", R"({"presetType": "general", "presetRes": [320, 180],
      "peripherals": [{"nodeType": "AE_Footage", "url": "/All presets/Materials/Footage/dot.png", "uid": 7,
                       "position": [150, 350], "outputs": [], "params": []}],
      "uidConversionTable": {}})");
    const fs::path out = dir_ / "out.json";
    apply(basic(), q(doc), out, "--presets-root " + q(root));
    const host::Json project = host::Json::parse(slurp(out));
    size_t found = 0;
    for (const host::Json& layer : project.find("compositions")->items()[0].find("layers")->items())
        if (const host::Json* path = layer.find("path"))
            found += fs::path(path->string()).filename() == "dot.png";
    EXPECT_EQ(found, 1u);
}

// Bad input: one line on standard error, a non-zero exit, and no project written.
TEST_F(PresetCli, BadInputGivesOneLineAndANonZeroExit) {
    const std::string broken = write("broken.jsx", "{\"presetType\": \"general\",\n\"nodes\": [");
    const std::string list = write("list.jsx", "[1, 2]");
    const std::string empty = write("empty.jsx", "");
    const std::string nul =
        write("nul.jsx", std::string("{\"presetType\": \"general\"}\0, \"nodes\": []}", 40));
    const std::string bare = write("bare.json", R"({"format": "quorvale-project", "version": 1,
      "compositions": [{"name": "Main", "width": 32, "height": 16, "fps": 25, "duration": 0.4,
        "layers": [{"id": 1, "type": "solid", "name": "Plain", "color": [0, 0, 1]}]}]})");
    const std::string twins = write("twins.json", R"({"format": "quorvale-project", "version": 1,
      "compositions": [{"name": "Main", "width": 32, "height": 16, "fps": 25, "duration": 0.4,
        "layers": [{"id": 1, "type": "solid", "name": "Twin"}, {"id": 2, "type": "solid", "name": "Twin"}]}]})");
    const fs::path out = dir_ / "out.json";
    const std::string to = "--out " + q(out);
    const std::string p = plugins();
    struct Case {
        const char* name;
        std::string args;
        int code;
        const char* expect;
    } cases[] = {
        {"missing project",
         "preset apply " + p + q(dir_ / "none.json") + " " + preset("fountain") + " --layer 1 " + to, 1,
         "no such file"},
        {"missing preset", "preset apply " + p + basic() + " " + q(dir_ / "none.jsx") + " --layer 1 " + to, 1,
         "no such file"},
        {"preset is a folder", "preset apply " + p + basic() + " " + q(dir_) + " --layer 1 " + to, 1,
         "not a file"},
        {"broken JSON", "preset apply " + p + basic() + " " + q(broken) + " --layer 1 " + to, 1,
         "broken JSON: line 2, column 11"},
        {"empty preset", "preset apply " + p + basic() + " " + q(empty) + " --layer 1 " + to, 1,
         "broken JSON"},
        {"NUL in the preset", "preset apply " + p + basic() + " " + q(nul) + " --layer 1 " + to, 1,
         "broken JSON: line 1, column 26: a NUL byte"},
        {"not an object", "preset apply " + p + basic() + " " + q(list) + " --layer 1 " + to, 1,
         "not a preset"},
        {"unknown layer id", "preset apply " + p + basic() + " " + preset("fountain") + " --layer 9 " + to, 1,
         "no such layer"},
        {"unknown layer name",
         "preset apply " + p + basic() + " " + preset("fountain") + " --layer Nobody " + to, 1,
         "no such layer"},
        {"no main effect", "preset apply " + p + q(bare) + " " + preset("fountain") + " --layer Plain " + to,
         1, "no main effect"},
        {"two layers of the name", "preset save " + p + q(twins) + " --layer Twin --to " + q(dir_ / "x"), 1,
         "2 layers"},
        {"save into a folder that cannot be made",
         "preset save " + p + basic() + " --layer 1 --to " + q(fs::path(broken) / "x"), 1,
         "cannot create the folder"},
        {"save of a missing project",
         "preset save " + p + q(dir_ / "none.json") + " --layer 1 --to " + q(dir_ / "x"), 1, "no such file"},
        {"no layer", "preset apply " + p + basic() + " " + preset("fountain") + " " + to, 2,
         "--layer L is required"},
        {"apply without out", "preset apply " + p + basic() + " " + preset("fountain") + " --layer 1", 2,
         "--out OUT.json is required"},
        {"save without to", "preset save " + p + basic() + " --layer 1", 2, "--to PATH is required"},
        {"save flag to apply",
         "preset apply " + p + basic() + " " + preset("fountain") + " --layer 1 --collect " + to, 2,
         "--collect"},
        {"apply flag to save", "preset save " + p + basic() + " --layer 1 --replace --to " + q(dir_ / "x"), 2,
         "--replace"},
        {"preset flag to render", "render " + p + basic() + " --frames 0-0 --layer 1 --out " + q(dir_ / "f"),
         2, "--layer"},
        {"unknown preset command", "preset load " + p + basic() + " --layer 1", 2, "bad command line"},
        {"empty presets root",
         "preset apply " + p + basic() + " " + preset("fountain") + " --layer 1 --presets-root '' " + to, 2,
         "--presets-root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
        EXPECT_EQ(r.err.rfind("quorvale: ", 0), 0u) << r.err;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(dir_ / "x.jsx"));
    }
}

// --presets-root is taken by every command.
TEST_F(PresetCli, EveryCommandTakesThePresetsRoot) {
    const std::string root = "--presets-root " + q(dir_ / "root") + " ";
    EXPECT_EQ(run(plugins() + root + "effects").code, 0);
    EXPECT_EQ(run(plugins() + root + "params " + kEmitterMatch).code, 0);
    const Result r =
        run(plugins() + root + "render " + basic() + " --frames 0-0 --quiet --out " + q(dir_ / "f"));
    EXPECT_EQ(r.code, 0) << r.err;
    const Result help = run("--help");
    EXPECT_EQ(help.code, 0);
    for (const char* text :
         {"quorvale preset apply PROJECT.json PRESET.jsx --layer L", "quorvale preset save PROJECT.json",
          "--presets-root DIR", "layer id when it is all digits"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

// A load or save the effect refuses is a failure: one line naming why, nothing written.
TEST_F(PresetCli, WhatTheEffectRefusesEndsTheCommand) {
    NEEDS_GENERAL_PRESETS();
    const fs::path out = dir_ / "out.json";
    const std::string wrong = write("wrong.jsx", R"({"presetType": "general", "nodes": 5})");
    const std::string master =
        write("master.jsx", R"({"presetType": "general", "master": [1], "nodes": []})");
    const std::string size = write("size.jsx", R"({"presetType": "general", "presetRes": [1920, "tall"]})");
    fs::create_directories(dir_ / "taken.jsx"); // the preset file cannot be made: a folder has its name
    struct Case {
        const char* name;
        std::string args;
        const char* expect;
    } cases[] = {
        {"nodes of the wrong type",
         "preset apply " + plugins() + basic() + " " + q(wrong) + " --layer 1 --out " + q(out),
         "is not loaded"},
        {"master of the wrong type",
         "preset apply " + plugins() + basic() + " " + q(master) + " --layer 1 --out " + q(out),
         "is not loaded"},
        {"size that is no number",
         "preset apply " + plugins() + basic() + " " + q(size) + " --layer 1 --out " + q(out),
         "is not loaded"},
        {"preset file cannot be made",
         "preset save " + plugins() + basic() + " --layer 1 --to " + q(dir_ / "taken"), "cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(c.args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

// Collect Files: a model the graph uses, found under the presets root when applied, is copied into
// the folder named like the saved preset, and a fresh project that loads the saved preset takes the
// model from there (the presets root it is given then is empty): the emitter draws the model.
TEST_F(PresetCli, CollectedFilesAreFoundNextToTheSavedPreset) {
    NEEDS_GENERAL_PRESETS();
    const fs::path root = dir_ / "root";
    fs::create_directories(root / "All presets" / "Materials" / "Objects");
    fs::copy_file(examples() + "/torus.obj", root / "All presets" / "Materials" / "Objects" / "torus.obj");
    const std::string model = write("model.jsx", modelPreset());
    const fs::path made = dir_ / "made.json";
    apply(basic(), q(model), made, "--presets-root " + q(root));

    const fs::path save = dir_ / "saved" / "Torus";
    fs::create_directories(save.parent_path());
    // Run from the project's folder and named relatively, as a person would.
    Result r = run("preset save " + plugins() +
                       "made.json --layer 1 --to saved/Torus --collect --presets-root " + q(root),
                   dir_);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("1 file(s) collected"), std::string::npos) << r.err;
    ASSERT_TRUE(fs::exists(save / "torus.obj"));
    EXPECT_EQ(slurp(save / "torus.obj"), slurp(examples() + "/torus.obj"));

    // Loaded elsewhere, with an empty presets root: the model comes from the saved preset's folder.
    const fs::path empty_root = dir_ / "empty-root";
    fs::create_directories(empty_root);
    const fs::path fresh = dir_ / "fresh.json";
    apply(basic(), q(save.string() + ".jsx"), fresh, "--presets-root " + q(empty_root));
    const fs::path frames = dir_ / "frames";
    r = run("render " + plugins() + q(fresh) + " --frames 5-5 --quiet --out " + q(frames));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(pixelsOffBackground(test_support::readPng((frames / "frame_0005.png").string())), 50u)
        << "the model was not found next to the saved preset";
    // Without the collected copy the emitter has no model and the frame stays empty; the apply says so.
    fs::remove(save / "torus.obj");
    const fs::path bare = dir_ / "bare.json";
    r = run("preset apply " + plugins() + basic() + " " + q(save.string() + ".jsx") + " --layer 1 --out " +
            q(bare) + " --presets-root " + q(empty_root));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines(r.err), 2u) << r.err;
    EXPECT_NE(r.err.find("quorvale: warning: the file \"torus.obj\" that the preset names is not found"),
              std::string::npos)
        << r.err;
    r = run("render " + plugins() + q(bare) + " --frames 5-5 --quiet --out " + q(dir_ / "bare-frames"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(pixelsOffBackground(test_support::readPng((dir_ / "bare-frames" / "frame_0005.png").string())),
              0u);
}

// --import-globals is the browser's "importGlobals": only with it do the preset's render settings
// reach the main effect.
TEST_F(PresetCli, RenderSettingsAreAppliedOnlyWhenAsked) {
    NEEDS_GENERAL_PRESETS();
    const std::string lit = write("lit.jsx", R"({"presetType": "general", "presetRes": [320, 180],
      "master": {"params": [
        {"param": "masterEffect_motionBlurShutter", "values": [{"time": 0, "value": 90}]},
        {"param": "masterEffect_world_scale", "values": [{"time": 0, "value": 250}]}]},
      "peripherals": [], "nodes": [], "uidConversionTable": {}})");
    struct Case {
        const char* flags;
        std::vector<double> shutter, scale;
    } cases[] = {
        {"", {180}, {100}},
        {"--import-globals", {90}, {250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const fs::path out = dir_ / "out.json";
        apply(basic(), q(lit), out, c.flags);
        const std::vector<SavedEffect> effects = savedEffects(out, "Deep Blue Solid");
        const auto value = [&](int index, double dephault) {
            const std::vector<double> v = paramValue(effects, kMainMatch, index);
            return v.empty() ? std::vector<double>{dephault}
                             : v; // a parameter at its default may be left out
        };
        EXPECT_EQ(value(41, 180), c.shutter);
        EXPECT_EQ(value(73, 100), c.scale);
    }
}

// Files that are no regular files, links planted where the save writes, and names the save could
// take two ways: one line and nothing written outside, never a hang.
class PresetCliFiles : public PresetCli {
protected:
    // A project whose emitter uses the model <root>/All presets/Materials/Objects/torus.obj.
    fs::path modelProject(const fs::path& root) {
        fs::create_directories(root / "All presets" / "Materials" / "Objects");
        fs::copy_file(examples() + "/torus.obj",
                      root / "All presets" / "Materials" / "Objects" / "torus.obj");
        const fs::path made = dir_ / "made.json";
        apply(basic(), q(write("model.jsx", modelPreset())), made, "--presets-root " + q(root));
        return made;
    }
};

TEST_F(PresetCliFiles, SpecialFilesAreRefusedAtOnce) {
    NEEDS_GENERAL_PRESETS();
    const fs::path fifo = dir_ / "pipe.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path out = dir_ / "out.json";
    for (const std::string& args :
         {"preset apply " + plugins() + q(fifo) + " " + preset("fountain") + " --layer 1 --out " + q(out),
          "preset save " + plugins() + q(fifo) + " --layer 1 --to " + q(dir_ / "x"),
          "render " + plugins() + q(fifo) + " --frames 0-0 --quiet --out " + q(dir_ / "f")}) {
        SCOPED_TRACE(args);
        const Result r = run(args);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
    }
    EXPECT_FALSE(fs::exists(out));

    // The model a project names is a FIFO: the render draws no model, a save collects nothing.
    const fs::path root = dir_ / "root";
    const fs::path made = modelProject(root);
    const fs::path model = root / "All presets" / "Materials" / "Objects" / "torus.obj";
    fs::remove(model);
    ASSERT_EQ(::mkfifo(model.c_str(), 0600), 0);
    Result r = run("render " + plugins() + q(made) + " --frames 5-5 --quiet --out " + q(dir_ / "frames"));
    EXPECT_EQ(r.code, 0) << r.err;
    fs::create_directories(dir_ / "saved");
    r = run("preset save " + plugins() + q(made) + " --layer 1 --collect --to " + q(dir_ / "saved" / "M"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("is not collected"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "saved" / "M" / "torus.obj"));
    // A preset whose folder holds a FIFO of that name is applied without it.
    fs::create_directories(dir_ / "p" / "Fifo");
    const std::string fifo_preset = write("p/Fifo.jsx", modelPreset());
    ASSERT_EQ(::mkfifo((dir_ / "p" / "Fifo" / "torus.obj").c_str(), 0600), 0);
    r = run("preset apply " + plugins() + basic() + " " + q(fifo_preset) + " --layer 1 --out " + q(out) +
            " --presets-root " + q(dir_ / "p"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("not found"), std::string::npos) << r.err;
}

TEST_F(PresetCliFiles, SavesNeverWriteThroughALink) {
    NEEDS_GENERAL_PRESETS();
    const fs::path root = dir_ / "root";
    const fs::path made = modelProject(root);
    const std::string victim = write("victim.txt", "keep");
    const fs::path save = dir_ / "saved" / "Torus";
    fs::create_directories(save);

    // A link planted in the collect folder under the model's name.
    fs::create_symlink(victim, save / "torus.obj");
    Result r = run("preset save " + plugins() + q(made) + " --layer 1 --collect --to " + q(save) +
                   " --presets-root " + q(root));
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    EXPECT_EQ(slurp(victim), "keep");
    EXPECT_FALSE(fs::exists(save.string() + ".jsx")) << "a failed save wrote its preset file";
    fs::remove(save / "torus.obj");

    // A link in place of the preset file.
    fs::create_symlink(victim, save.string() + ".jsx");
    r = run("preset save " + plugins() + q(made) + " --layer 1 --to " + q(save) + " --presets-root " +
            q(root));
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(victim), "keep");
    EXPECT_TRUE(fs::is_symlink(save.string() + ".jsx"));
    for (const auto& e : fs::directory_iterator(dir_ / "saved"))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(PresetCliFiles, TheSaveWritesTheFileItNamesAndSavesAgainInPlace) {
    NEEDS_GENERAL_PRESETS();
    const fs::path root = dir_ / "root";
    const fs::path made = modelProject(root);
    fs::create_directories(dir_ / "saved");

    // NAME.jsx.jsx is that file; NAME.jsx beside it is left alone.
    const std::string other = write("saved/Twice.jsx", "keep");
    Result r = run("preset save " + plugins() + q(made) + " --layer 1 --to " +
                   q(dir_ / "saved" / "Twice.jsx.jsx") + " --presets-root " + q(root));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("preset written to " + (dir_ / "saved" / "Twice.jsx.jsx").string()),
              std::string::npos)
        << r.err;
    EXPECT_EQ(slurp(other), "keep");
    EXPECT_NE(slurp(dir_ / "saved" / "Twice.jsx.jsx").find("\"nodes\""), std::string::npos);

    // A collected preset, applied and saved again over itself: the model already in place counts as
    // collected.
    const fs::path save = dir_ / "saved" / "Torus";
    fs::create_directories(dir_ / "nowhere");
    r = run("preset save " + plugins() + q(made) + " --layer 1 --collect --to " + q(save) +
            " --presets-root " + q(root));
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path again = dir_ / "again.json";
    apply(basic(), q(save.string() + ".jsx"), again, "--presets-root " + q(dir_ / "nowhere"));
    r = run("preset save " + plugins() + q(again) + " --layer 1 --collect --to " + q(save) +
            " --presets-root " + q(dir_ / "nowhere"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("1 file(s) collected"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(save / "torus.obj"), slurp(examples() + "/torus.obj"));
}

TEST_F(PresetCliFiles, TheCheckAndTheEffectReadNumbersAndKeysAlike) {
    NEEDS_GENERAL_PRESETS();
    const fs::path out = dir_ / "out.json";
    const std::string node = R"({"nodeType": "Emitter", "nodeName": "Emitter", "params": [], "uid": 1,
        "uiParentGroupUID": 2, "position": [20, 40], "outputs": []})";
    struct Case {
        const char* name;
        std::string text;
        const char* expect;
    } cases[] = {
        {"nodes twice", R"({"presetType": "general", "nodes": [)" + node + R"(], "nodes": []})",
         "given twice"},
        {"a uid past the range, written with an exponent",
         R"({"presetType": "general", "nodes": [{"nodeType": "Emitter", "nodeName": "Emitter", "params": [], "uid": 1e+20,
            "uiParentGroupUID": 2, "position": [20, 40], "outputs": []}]})",
         "is not loaded"},
        {"an exponent without digits", R"({"presetType": "general", "presetRes": [1e, 2], "nodes": []})",
         "broken JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run("preset apply " + plugins() + basic() + " " + q(write("p.jsx", c.text)) +
                             " --layer 1 --out " + q(out));
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
        EXPECT_EQ(r.err.find("applied"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
    // Exponents are read whole: the preset size 160 x 120 is taken.
    const Result r =
        run("preset apply " + plugins() + basic() + " " +
            q(write("size.jsx",
                    R"({"presetType": "general", "presetRes": [1.6e2, 1.2e2], "nodes": [)" + node + "]}")) +
            " --layer 1 --out " + q(out));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines(r.err), 1u) << r.err;
}

// A model named with a backslash in its name is found next to the preset.
TEST_F(PresetCliFiles, AModelNameWithABackslashIsFound) {
    NEEDS_GENERAL_PRESETS();
    fs::create_directories(dir_ / "p" / "Odd");
    fs::copy_file(examples() + "/torus.obj", dir_ / "p" / "Odd" / "to\\rus.obj");
    const std::string odd = write("p/Odd.jsx", modelPreset("to\\\\rus.obj"));
    fs::create_directories(dir_ / "nowhere");
    const fs::path out = dir_ / "out.json";
    Result r = run("preset apply " + plugins() + basic() + " " + q(odd) + " --layer 1 --out " + q(out) +
                   " --presets-root " + q(dir_ / "nowhere"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    r = run("render " + plugins() + q(out) + " --frames 5-5 --quiet --out " + q(dir_ / "frames"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(pixelsOffBackground(test_support::readPng((dir_ / "frames" / "frame_0005.png").string())), 50u);
}

// A graph holding every node kind that presets recreate (the seven without a controls build through
// the stand-ins), with a Source node feeding two emitters and a model with a material: applied,
// saved as a preset, applied again to a fresh project, it gives the same kinds, the same controls
// values and the same rendered frame.
TEST_F(PresetCli, EveryNodeKindRoundTripsThroughAPresetFile) {
    NEEDS_GENERAL_PRESETS();
    const std::string graph = q(std::string(QUORVALE_SOURCE_DIR) + "/tests/preset_cli/every_kind.jsx");
    const fs::path made = dir_ / "made.json";
    apply(basic(), graph, made);

    const fs::path saved = dir_ / "saved" / "Every.jsx";
    fs::create_directories(saved.parent_path());
    Result r = run("preset save " + plugins() + q(made) + " --layer 1 --to " + q(saved));
    ASSERT_EQ(r.code, 0) << r.err;
    const host::Json doc = host::parseScriptObject(slurp(saved));
    std::vector<std::string> kinds;
    const host::Json* overrideNode = nullptr;
    for (const host::Json& n : doc.find("nodes")->items()) {
        kinds.push_back(n.find("nodeType")->string());
        if (kinds.back() == "Override")
            overrideNode = &n;
    }
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds,
              (std::vector<std::string>{
                  "Auxilary",  "Clone",      "Emitter",  "Emitter",        "Fields",     "Forces",
                  "Lights",    "Material",   "Model",    "ModelDeform",    "Motion",     "Override",
                  "Particle",  "Particle",   "Physical", "PhysicalForces", "Replicator", "ReplicatorEmitter",
                  "Transform", "Turbulence", "UIGroups"}));
    // The Source node's stored groups travel as their JSON form, its links to both emitters with it.
    ASSERT_NE(overrideNode, nullptr);
    bool dataWritten = false;
    for (const host::Json& p : overrideNode->find("params")->items())
        if (p.find("param")->string() == "override_data") {
            const host::Json& value = *p.find("values")->items()[0].find("value");
            EXPECT_EQ(value.find("dataVersion")->number(), 2);
            // The stored groups as the preset gave them: one group over the size parameter.
            ASSERT_EQ(value.find("groups")->members().size(), 1u);
            EXPECT_EQ(value.find("groups")->members()[0].first, "objParams");
            ASSERT_EQ(value.find("params")->members().size(), 1u);
            EXPECT_EQ(value.find("params")->members()[0].second.find("index")->number(), 17);
            dataWritten = true;
        }
    EXPECT_TRUE(dataWritten);
    EXPECT_EQ(overrideNode->find("outputs")->items()[0].find("links")->items().size(), 2u);

    // A fresh project: the same values on every controls effect, kind by kind in order.
    const fs::path fresh = dir_ / "fresh.json";
    apply(basic(), q(saved), fresh);
    const std::vector<SavedEffect> a = savedEffects(made, "Deep Blue Solid");
    const std::vector<SavedEffect> b = savedEffects(fresh, "Deep Blue Solid");
    std::vector<std::string> namesA = matchNames(a), namesB = matchNames(b);
    std::sort(namesA.begin(), namesA.end());
    std::sort(namesB.begin(), namesB.end());
    ASSERT_EQ(namesA, namesB);
    EXPECT_EQ(namesA.size(), 22u);
    std::map<std::string, std::vector<const SavedEffect*>> byMatchA, byMatchB;
    for (const SavedEffect& e : a)
        byMatchA[e.match_name].push_back(&e);
    for (const SavedEffect& e : b)
        byMatchB[e.match_name].push_back(&e);
    for (const auto& [match, list] : byMatchA) {
        SCOPED_TRACE(match);
        // Effects of one build in either project: each value of one must be found in the other.
        for (const SavedEffect* e : list)
            for (const auto& [index, entry] : e->params) {
                const host::Json* value = entry.find("value");
                if (!value)
                    continue;
                bool found = false;
                for (const SavedEffect* other : byMatchB[match]) {
                    const auto it = other->params.find(index);
                    found = found || (it != other->params.end() && it->second.find("value") &&
                                      it->second.find("value")->dump(0) == value->dump(0));
                }
                EXPECT_TRUE(found) << "parameter " << index << " " << value->dump(0);
            }
    }

    // Both render the same frame, with particles.
    for (const char* name : {"made", "fresh"}) {
        r = run("render " + plugins() + q(dir_ / (std::string(name) + ".json")) +
                " --frames 6-6 --quiet --out " + q(dir_ / (std::string(name) + "-frames")));
        ASSERT_EQ(r.code, 0) << name << ": " << r.err;
    }
    const test_support::Png first = test_support::readPng((dir_ / "made-frames" / "frame_0006.png").string());
    const test_support::Png second =
        test_support::readPng((dir_ / "fresh-frames" / "frame_0006.png").string());
    EXPECT_GT(pixelsOffBackground(first), 50u) << "no particles in the frame";
    EXPECT_TRUE(first.rgba == second.rgba) << "the re-applied graph renders another frame";
}

// A preset with thousands of keys on one parameter and a value far outside its parameter's valid
// range applies: the value is kept within the range with one warning, the keys all arrive, and
// `--out` naming the input project replaces it with the whole new project, which renders.
TEST_F(PresetCli, ManyKeysAndValuesOutOfRangeApply) {
    NEEDS_GENERAL_PRESETS();
    std::string text = slurp(examples() + "/presets/fountain.jsx");
    constexpr int kKeys = 8000;
    std::string keys;
    for (int i = 0; i < kKeys; ++i)
        keys += std::string(i ? ", " : "") + "{\"time\": " + std::to_string(i) +
                ", \"value\": " + std::to_string(100 + i % 200) + "}";
    for (auto [from, to] :
         {std::pair<std::string, std::string>{"\"emitter_rate\", \"values\": [{\"time\": 0, \"value\": 300}]",
                                              "\"emitter_rate\", \"values\": [" + keys + "]"},
          {"\"emitter_velocity\", \"values\": [{\"time\": 0, \"value\": 140}]",
           "\"emitter_velocity\", \"values\": [{\"time\": 0, \"value\": 1000000}]"}}) {
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
    }
    const fs::path preset_file = dir_ / "many-keys.jsx", project = dir_ / "project.json";
    std::ofstream(preset_file) << text;
    fs::copy_file(examples() + "/basic.json", project);
    const Result r = run("preset apply " + plugins() + q(project) + " " + q(preset_file) +
                         " --layer 1 --out " + q(project));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string warning =
        std::string("quorvale: warning: ") + kEmitterMatch +
        " parameter 14 (\"Speed\"): 1000000 set as 50000 (valid range -50000 to 50000)\n";
    EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err), 2u) << r.err; // the warning and the closing line
    const std::vector<SavedEffect> effects = savedEffects(project, "Deep Blue Solid");
    EXPECT_EQ(paramValue(effects, kEmitterMatch, 14), (std::vector<double>{50000}));
    for (const SavedEffect& e : effects)
        if (e.match_name == kEmitterMatch) {
            const host::Json* keyframes = e.params.at(10).find("keyframes");
            ASSERT_NE(keyframes, nullptr);
            EXPECT_EQ(keyframes->items().size(), size_t(kKeys));
        }
    std::vector<std::string> left;
    for (auto& entry : fs::directory_iterator(dir_))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"many-keys.jsx", "project.json", "stderr.txt", "stdout.txt"}));
    const fs::path frames = dir_ / "frames";
    const Result rendered =
        run("render " + plugins() + q(project) + " --frames 0-0 --quiet --out " + q(frames));
    EXPECT_EQ(rendered.code, 0) << rendered.err;
}

// Peripheral layers whose values lie beyond what a project holds (a null's position, a solid's mask
// vertex) are kept within the project's ranges with one warning each, and the project written over
// the input reads back and renders.
TEST_F(PresetCli, PeripheralValuesBeyondTheProjectsRangesAreKeptWithin) {
    NEEDS_GENERAL_PRESETS();
    const std::string text = R"({"peripherals": [
        {"nodeType": "AE_Null", "uid": 6, "is_3d": 1,
         "params": [{"param": "AEGP_LayerStream_POSITION", "values": [{"time": 0, "value": [3000000000, 20, 30]}]}]},
        {"nodeType": "AE_Solid", "uid": 5, "mask": [{"vertices": [[2147483647, 10], [30, 10], [30, 30]],
                                                     "in_tan": [[0, 0], [0, 0], [0, 0]],
                                                     "out_tan": [[0, 0], [0, 0], [0, 0]]}]}],
      "nodes": []})";
    const fs::path preset_file = dir_ / "far.jsx", project = dir_ / "project.json";
    std::ofstream(preset_file) << text;
    fs::copy_file(examples() + "/basic.json", project);
    const Result r = run("preset apply " + plugins() + q(project) + " " + q(preset_file) +
                         " --layer 1 --out " + q(project));
    ASSERT_EQ(r.code, 0) << r.err;
    // The values as the preset's placement moved them to the composition, each kept at the top of the range.
    for (const char* warning : {"quorvale: warning: layer \"Quorvale Null\" stream 1 (\"Position\") [0]: ",
                                "quorvale: warning: layer \"Quorvale solid\" mask \"Mask 1\" vertex 0: "}) {
        const size_t at = r.err.find(warning);
        ASSERT_NE(at, std::string::npos) << r.err;
        const std::string line = r.err.substr(at, r.err.find('\n', at) - at);
        EXPECT_NE(line.find(" set as 1000000000 (valid range -1000000000 to 1000000000)"), std::string::npos)
            << line;
    }
    EXPECT_EQ(lines(r.err), 3u) << r.err; // the two warnings and the closing line
    const Result rendered = run("render " + plugins() + q(project) +
                                " --frames 0-0 --downsample 4 --quiet --out " + q(dir_ / "frames"));
    EXPECT_EQ(rendered.code, 0) << rendered.err;
}

// The node names of a preset are the titles of its boxes: they survive the apply (the controls
// effects carry them), the editor that saves the graph again, and a second apply of what it saved.
TEST_F(PresetCli, NodeNamesSurviveApplySaveAndApplyAgain) {
    NEEDS_GENERAL_PRESETS();
    const auto names = [](const host::Json& doc) {
        std::vector<std::string> out;
        for (const host::Json& node : doc.find("nodes")->items())
            if (const host::Json* name = node.find("nodeName"))
                out.push_back(name->string());
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto effectNames = [](const fs::path& project) {
        std::vector<std::string> out;
        const host::Json doc = host::Json::parse(slurp(project));
        for (const host::Json& layer : doc.find("compositions")->items()[0].find("layers")->items())
            if (const host::Json* effects = layer.find("effects"))
                for (const host::Json& e : effects->items())
                    if (e.find("match_name")->string() != "KM Quorvale_effect_0_6")
                        out.push_back(e.find("name") ? e.find("name")->string() : "");
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::string source = examples() + "/presets/physics_floor.jsx";
    const std::vector<std::string> want = names(host::parseScriptObject(slurp(source)));
    ASSERT_EQ(want, (std::vector<std::string>{"Emitter", "Floor", "Floor Body", "Particle", "Particle Bodies",
                                              "Tilt"}));

    const fs::path first = dir_ / "first.json";
    apply(basic(), q(source), first);
    EXPECT_EQ(effectNames(first), want);
    Result r = run("preset save " + plugins() + q(first) + " --layer 1 --to " + q(dir_ / "saved"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(names(host::parseScriptObject(slurp(dir_ / "saved.jsx"))), want);

    const fs::path second = dir_ / "second.json";
    apply(basic(), q(dir_ / "saved.jsx"), second);
    EXPECT_EQ(effectNames(second), want);
}

// A preset's footage that is not found (here: the layer-set preset without its presets root) is
// named in a warning; the layer set then has fewer layers.
TEST_F(PresetCli, FootageNotFoundIsNamed) {
    NEEDS_GENERAL_PRESETS();
    const fs::path out = dir_ / "set.json";
    const Result r = run("preset apply " + plugins() + "--presets-root " + q(dir_ / "empty root") + " " +
                         basic() + " " + preset("layer_set") + " --layer 1 --out " + q(out));
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* file : {"layer_set_amber.png", "layer_set_teal.png"}) {
        SCOPED_TRACE(file);
        const size_t at = r.err.find(std::string("Footage/") + file + "\" was not found");
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("quorvale: warning: ", at), r.err.rfind('\n', at) + 1) << r.err;
    }
}
