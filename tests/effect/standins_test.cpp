// The host layer's stand-ins for the controls effects that are not delivered (lights, splitter,
// material, UI group, model, override and physics parameters): their tables against the node kinds that use
// them, installed keys with and without their folder, the command-line host's listing, and a graph using the
// shading and clone stand-ins applied, saved, reopened and rendered.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "host/src/host.h"
#include "nodes/tables/NodeParamTables.h"
#include "plugin_shell/IdentityVariables.h"
#include "simulation/frame/frame_test_seams.h"
#include "simulation/manipulators/bundle_lights.h"
#include "tests/effect/render_job_fixture.h"

using namespace render_job_test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLights = "KM_Qorvle_cntrls_lights_1";
constexpr const char* kSplitter = "KM_Qorvle_cntrls_splitter_1";
constexpr const char* kMaterial = "KM_Qorvle_cntrls_material_1";
constexpr const char* kModel = "KM_Qorvle_cntrls_model_1";
constexpr const char* kEmitterControls = "KM_Qorvle_cntrls_emitter_1";
constexpr const char* kUIGroups = "KM_Qorvle_cntrls_uigroups_1";
constexpr const char* kOverride = "KM_Qorvle_cntrls_override_1";
constexpr const char* kPhysParams = "KM_Qorvle_cntrls_phys_params_1";

// Lights stand-in indices (the shading node's registrations).
constexpr int kLightsOn = 7, kAmbient = 9, kDiffuse = 10, kSpecular = 11, kShininess = 12,
              kReflectionLayer = 13, kReflectionOpacity = 14;
// Splitter stand-in indices (the clone node's registrations).
constexpr int kTimeShift = 7, kSeedShift = 8;

struct StandIn {
    const char* match;
    const char* nodeClass;
    std::map<int, PF_ParamType> types; // every index the node kind registers
};

const std::vector<StandIn>& StandIns() {
    static const std::vector<StandIn> standIns = {
        {kLights,
         "LightsNode",
         {{kLightsOn, PF_Param_CHECKBOX},
          {8, PF_Param_ARBITRARY_DATA}, // the name filter, a text
          {kAmbient, PF_Param_FLOAT_SLIDER},
          {kDiffuse, PF_Param_FLOAT_SLIDER},
          {kSpecular, PF_Param_FLOAT_SLIDER},
          {kShininess, PF_Param_FLOAT_SLIDER},
          {kReflectionLayer, PF_Param_LAYER},
          {kReflectionOpacity, PF_Param_FLOAT_SLIDER}}},
        {kSplitter,
         "SplitterNode",
         {{kTimeShift, PF_Param_FLOAT_SLIDER}, {kSeedShift, PF_Param_FLOAT_SLIDER}}},
        // The material's settings in five topics (diffuse, gloss, reflection, bump, transparency).
        {kMaterial,
         "MaterialNode",
         {{7, PF_Param_POPUP},         {8, PF_Param_GROUP_START},   {9, PF_Param_FLOAT_SLIDER},
          {10, PF_Param_FLOAT_SLIDER}, {11, PF_Param_COLOR},        {12, PF_Param_FLOAT_SLIDER},
          {13, PF_Param_LAYER},        {14, PF_Param_FLOAT_SLIDER}, {15, PF_Param_GROUP_END},
          {16, PF_Param_GROUP_START},  {17, PF_Param_FLOAT_SLIDER}, {18, PF_Param_LAYER},
          {19, PF_Param_GROUP_END},    {20, PF_Param_GROUP_START},  {21, PF_Param_FLOAT_SLIDER},
          {22, PF_Param_LAYER},        {23, PF_Param_GROUP_END},    {24, PF_Param_GROUP_START},
          {25, PF_Param_FLOAT_SLIDER}, {26, PF_Param_LAYER},        {27, PF_Param_GROUP_END},
          {28, PF_Param_GROUP_START},  {29, PF_Param_FLOAT_SLIDER}, {30, PF_Param_FLOAT_SLIDER},
          {31, PF_Param_GROUP_END},    {32, PF_Param_POPUP},        {33, PF_Param_FLOAT_SLIDER}}},
        // The collapse switch and the membership button.
        {kUIGroups, "UIGroupNode", {{7, PF_Param_CHECKBOX}, {8, PF_Param_BUTTON}}},
        // The model's three source sections and its placement are groups; 56 is the control null's button.
        {kModel,
         "ModelNode",
         {{7, PF_Param_POPUP},           {8, PF_Param_ARBITRARY_DATA}, {9, PF_Param_GROUP_START},
          {10, PF_Param_ARBITRARY_DATA}, {11, PF_Param_CHECKBOX},      {12, PF_Param_CHECKBOX},
          {13, PF_Param_FLOAT_SLIDER},   {14, PF_Param_POPUP},         {15, PF_Param_CHECKBOX},
          {16, PF_Param_GROUP_END},      {17, PF_Param_GROUP_START},   {18, PF_Param_POPUP},
          {19, PF_Param_FLOAT_SLIDER},   {20, PF_Param_FLOAT_SLIDER},  {21, PF_Param_FLOAT_SLIDER},
          {22, PF_Param_FLOAT_SLIDER},   {23, PF_Param_FLOAT_SLIDER},  {24, PF_Param_FLOAT_SLIDER},
          {26, PF_Param_FLOAT_SLIDER},   {27, PF_Param_FLOAT_SLIDER},  {28, PF_Param_GROUP_END},
          {29, PF_Param_GROUP_START},    {30, PF_Param_LAYER},         {31, PF_Param_FLOAT_SLIDER},
          {32, PF_Param_FLOAT_SLIDER},   {33, PF_Param_FLOAT_SLIDER},  {34, PF_Param_ARBITRARY_DATA},
          {35, PF_Param_FLOAT_SLIDER},   {36, PF_Param_FLOAT_SLIDER},  {37, PF_Param_FLOAT_SLIDER},
          {39, PF_Param_GROUP_START},    {40, PF_Param_LAYER},         {41, PF_Param_POINT},
          {42, PF_Param_FLOAT_SLIDER},   {43, PF_Param_ANGLE},         {44, PF_Param_ANGLE},
          {45, PF_Param_ANGLE},          {46, PF_Param_FLOAT_SLIDER},  {47, PF_Param_CHECKBOX},
          {48, PF_Param_CHECKBOX},       {49, PF_Param_CHECKBOX},      {50, PF_Param_CHECKBOX},
          {51, PF_Param_CHECKBOX},       {52, PF_Param_CHECKBOX},      {53, PF_Param_CHECKBOX},
          {54, PF_Param_CHECKBOX},       {55, PF_Param_FLOAT_SLIDER},  {56, PF_Param_BUTTON},
          {57, PF_Param_GROUP_END}}},
        // The source type, the groups' switches, the values of the six source types (9 and 30 close
        // them), the two never shown, the layer set and the groups button.
        {kOverride,
         "OverrideNode",
         {{7, PF_Param_POPUP},           {8, PF_Param_ARBITRARY_DATA},  {9, PF_Param_GROUP_START},
          {10, PF_Param_ARBITRARY_DATA}, {11, PF_Param_POPUP},          {12, PF_Param_POINT},
          {13, PF_Param_FLOAT_SLIDER},   {14, PF_Param_ANGLE},          {15, PF_Param_ANGLE},
          {16, PF_Param_ANGLE},          {17, PF_Param_FLOAT_SLIDER},   {18, PF_Param_POPUP},
          {19, PF_Param_FLOAT_SLIDER},   {20, PF_Param_CHECKBOX},       {21, PF_Param_CHECKBOX},
          {22, PF_Param_CHECKBOX},       {23, PF_Param_ARBITRARY_DATA}, {24, PF_Param_ARBITRARY_DATA},
          {25, PF_Param_ARBITRARY_DATA}, {26, PF_Param_ARBITRARY_DATA}, {27, PF_Param_LAYER},
          {28, PF_Param_ARBITRARY_DATA}, {29, PF_Param_ARBITRARY_DATA}, {30, PF_Param_GROUP_END},
          {31, PF_Param_BUTTON}}},
        // Three popups, six percentages, the sleep switch and the axis.
        {kPhysParams,
         "PhysicsParamsNode",
         {{7, PF_Param_POPUP},
          {8, PF_Param_POPUP},
          {9, PF_Param_POPUP},
          {10, PF_Param_FLOAT_SLIDER},
          {11, PF_Param_FLOAT_SLIDER},
          {12, PF_Param_FLOAT_SLIDER},
          {13, PF_Param_FLOAT_SLIDER},
          {14, PF_Param_FLOAT_SLIDER},
          {15, PF_Param_FLOAT_SLIDER},
          {16, PF_Param_CHECKBOX},
          {17, PF_Param_POPUP}}},
    };
    return standIns;
}

void ExpectNoHostErrors(host::Host& h) {
    h.exit();
    for (const std::string& e : h.errors)
        ADD_FAILURE() << "host reported: " << e;
}

// Each stand-in has the header of the delivered builds and, at exactly the indices its node kind
// registers, parameters of the kinds the kind's record reads; a new shading node lights as a bundle
// without one does.
TEST(StandInTables, ParametersAtTheNodeKindsIndicesOfTheKindsTheyRead) {
    host::Host h;
    std::string error;
    ASSERT_EQ(h.loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
    ASSERT_EQ(h.loadPlugins(QUORVALE_STANDIN_DIR, &error), int(StandIns().size())) << error;
    host::Plugin* delivered = h.findPlugin(kEmitterControls);
    ASSERT_NE(delivered, nullptr);
    ASSERT_EQ(h.ensureSetup(*delivered), PF_Err_NONE);
    for (const StandIn& s : StandIns()) {
        SCOPED_TRACE(s.match);
        host::Plugin* p = h.findPlugin(s.match);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(h.ensureSetup(*p), PF_Err_NONE);
        // The same controls effect as the deliverables: version, flags, the six header parameters.
        EXPECT_EQ(p->version, delivered->version);
        EXPECT_EQ(p->out_flags, delivered->out_flags);
        EXPECT_EQ(p->out_flags2, delivered->out_flags2);
        for (int i = 1; i <= 6; ++i) {
            EXPECT_EQ(p->params[std::size_t(i)].def.param_type,
                      delivered->params[std::size_t(i)].def.param_type)
                << i;
            EXPECT_EQ(p->params[std::size_t(i)].def.uu.id, delivered->params[std::size_t(i)].def.uu.id) << i;
        }
        const NodeParamList* list = FindNodeParamList(s.nodeClass);
        ASSERT_NE(list, nullptr);
        std::set<int> registered;
        for (const NodeParamEntry& e : list->entries)
            registered.insert(int(e.index));
        std::set<int> expected;
        for (const auto& [index, type] : s.types)
            expected.insert(index);
        EXPECT_EQ(registered, expected);
        // Nothing beyond the registered indices: the host count is the last one plus one.
        EXPECT_EQ(p->num_params, A_long(*registered.rbegin() + 1));
        ASSERT_EQ(p->params.size(), std::size_t(p->num_params));
        std::set<A_long> ids;
        for (const auto& [index, type] : s.types) {
            const PF_ParamDef& d = p->params[std::size_t(index)].def;
            EXPECT_EQ(d.param_type, type) << index;
            // Topic markers are registered without being read; a button holds no value for the
            // node's record to read.
            if (d.param_type != PF_Param_GROUP_START && d.param_type != PF_Param_GROUP_END &&
                d.param_type != PF_Param_BUTTON) {
                EXPECT_NE(ExternalKindForParamType(d.param_type), kExternalUnsupported) << index;
            }
            EXPECT_TRUE(ids.insert(d.uu.id).second) << "id of " << index << " used twice";
        }
    }
    // A new shading node: lights on, diffuse 100 %, ambient 0 %, specular 15 %, shininess 100, full
    // reflection opacity.
    const std::vector<host::ParamInfo>& lights = h.findPlugin(kLights)->params;
    EXPECT_EQ(lights[kLightsOn].def.u.bd.dephault, 1);
    const struct {
        int index;
        double value;
    } defaults[] = {
        {kAmbient, 0}, {kDiffuse, 100}, {kSpecular, 15}, {kShininess, 100}, {kReflectionOpacity, 100}};
    for (const auto& d : defaults)
        EXPECT_EQ(lights[std::size_t(d.index)].def.u.fs_d.dephault, d.value) << d.index;
    // The reflection opacity keeps values beyond 0 … 100 %, which the lighting clamps.
    EXPECT_LE(lights[kReflectionOpacity].def.u.fs_d.valid_min, -20);
    EXPECT_GE(lights[kReflectionOpacity].def.u.fs_d.valid_max, 150);
    // The material's transparency mix is a percentage that the renderer clamps: it takes 150 and -50.
    const PF_ParamDef& mix = h.findPlugin(kMaterial)->params[30].def;
    EXPECT_LE(mix.u.fs_d.valid_min, -50);
    EXPECT_GE(mix.u.fs_d.valid_max, 150);
    EXPECT_EQ(mix.u.fs_d.dephault, 0);
    ExpectNoHostErrors(h);
}

// The main effect's key table: the stand-ins' kinds have installed keys only when their folder is
// loaded.
TEST(StandInKeys, InstalledOnlyWithTheStandInsFolder) {
    const IdentityControlsKind standIns[] = {kIdentityLights,    kIdentitySplitter, kIdentityMaterial,
                                             kIdentityUIGroups,  kIdentityModel,    kIdentityOverride,
                                             kIdentityPhysParams};
    for (bool withStandIns : {false, true}) {
        SCOPED_TRACE(withStandIns ? "with the stand-ins" : "without the stand-ins");
        host::Host h;
        std::string error;
        ASSERT_EQ(h.loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        if (withStandIns) {
            ASSERT_EQ(h.loadPlugins(QUORVALE_STANDIN_DIR, &error), int(StandIns().size())) << error;
        }
        {
            AEGP_SuiteHandler suites(h.basicSuite());
            IdentityVariables ids{};
            ASSERT_EQ(GetKey(suites, ids), A_Err(0));
            EXPECT_NE(ids.mainKey, 0);
            EXPECT_EQ(ids.foundAll, withStandIns ? 1 : 0);
            EXPECT_NE(ids.controls[kIdentityEmitter].installedKey, 0);
            for (IdentityControlsKind k : standIns) {
                if (withStandIns) {
                    EXPECT_NE(ids.controls[k].installedKey, 0) << kQuorvaleControlsMatchNames[k];
                    EXPECT_EQ(ids.controls[k].installedKey, h.findPlugin(kQuorvaleControlsMatchNames[k])->key)
                        << kQuorvaleControlsMatchNames[k];
                } else {
                    EXPECT_EQ(ids.controls[k].installedKey, 0) << kQuorvaleControlsMatchNames[k];
                }
            }
        }
        ExpectNoHostErrors(h);
    }
}

struct CliResult {
    int code = -1;
    std::string out, err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

CliResult RunCli(const std::string& args) {
    const std::string dir = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/standins-cli/" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
    const std::string cmd = std::string("env -u QUORVALE_STANDIN_DIR -u QUORVALE_PLUGIN_DIR '") +
                            QUORVALE_CLI + "' " + args + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    CliResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// The match names of an effects listing, in order.
std::vector<std::string> MatchNames(const std::string& listing) {
    std::vector<std::string> names;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
        names.push_back(line.substr(0, line.find('\t')));
    return names;
}

TEST(StandInCli, EffectsListsTheStandInsWhenTheyAreLoaded) {
    const std::string plugins = "--plugins " + Quoted(QUORVALE_PLUGIN_DIR);
    const struct {
        const char* name;
        std::string args;
        bool listed;
    } cases[] = {
        {"the folder beside the plug-ins", "effects " + plugins, true},
        {"a folder given", "effects " + plugins + " --standins " + Quoted(QUORVALE_STANDIN_DIR), true},
        {"none asked", "effects " + plugins + " --standins none", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult r = RunCli(c.args);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::vector<std::string> names = MatchNames(r.out);
        // The eight plug-ins first, keeping their installed keys; the stand-ins after them.
        ASSERT_EQ(names.size(), c.listed ? 8u + StandIns().size() : 8u) << r.out;
        EXPECT_TRUE(std::find(names.begin(), names.begin() + 8, kEmitterControls) != names.begin() + 8);
        for (const StandIn& s : StandIns()) {
            const char* match = s.match;
            const bool found = std::find(names.begin(), names.end(), match) != names.end();
            EXPECT_EQ(found, c.listed) << match;
            if (c.listed) {
                EXPECT_TRUE(std::find(names.begin() + 8, names.end(), match) != names.end()) << match;
            }
        }
    }
    // A stand-in folder that is not there is refused, with one line.
    const CliResult r = RunCli("effects " + plugins + " --standins /nonexistent/standins");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "quorvale: /nonexistent/standins: plug-in folder not found\n");
    const CliResult params = RunCli("params " + plugins + " " + kLights);
    ASSERT_EQ(params.code, 0) << params.err;
    EXPECT_NE(params.out.find("14\tReflection Opacity (Percent)\tfloat_slider\t100\n"), std::string::npos)
        << params.out;
}

// ---- A graph with a shading node and a clone node ----

// What one frame's generation runs showed of the clone bundle: its clone's shifts and its shading
// node's values, as the simulation reads them.
struct CloneBundleView {
    std::size_t bundles = 0;
    bool clone = false;
    float timeShift = -1, seedShift = -1;
    bool shading = false;
    bool lightsOn = false;
    float ambient = -1, diffuse = -1, specular = -1, shininess = -1, reflectionOpacity = -1;
    std::int32_t reflectionLayer = -1;
    bool plainBundleShaded = false; // a bundle without the clone found a shading node
};

class StandInGraph : public RenderJobFixture {
protected:
    StandInGraph() { load_standins = true; }

    void SetUp() override {
        RenderJobFixture::SetUp();
        if (HasFatalFailure())
            return;
        BuildGraph({"EmitterNode", "ParticleNode", "SplitterNode", "LightsNode"});
    }

    CloneBundleView View(double time) {
        CloneBundleView view;
        particles::frame_test_seams seams;
        seams.after_generation = [&view](particles::generation_run& r) {
            if (r.sample != 0)
                return;
            view.bundles = r.info.bundles.size();
            SimForceData* shading = nullptr;
            for (SimForceData* m : r.bundle.manipulators)
                if (m != nullptr && m->subKind == 7 && m->active != 0 && shading == nullptr)
                    shading = m;
            if (r.bundle.data_nodes.empty()) {
                view.plainBundleShaded = view.plainBundleShaded || shading != nullptr;
                return;
            }
            const SimFlowData* clone = r.bundle.data_nodes.back();
            view.clone = true;
            view.timeShift = SimParamNumberAt(clone->cloneTimeShift, 0.0f);
            view.seedShift = SimParamNumberAt(clone->cloneSeedShift, 0.0f);
            if (shading == nullptr)
                return;
            view.shading = true;
            const float t = float(r.time);
            view.lightsOn = SimParamCheckboxAt(shading->lightsOn, 0.0f);
            view.ambient = SimParamNumberAt(shading->ambient, t);
            view.diffuse = SimParamNumberAt(shading->diffuse, t);
            view.specular = SimParamNumberAt(shading->specular, t);
            view.shininess = SimParamNumberAt(shading->specularShininess, t);
            view.reflectionLayer = SimParamLayerAt(shading->reflectionLayer, 0.0f);
            view.reflectionOpacity = SimParamNumberAt(shading->reflectionOpacity, 0.0f);
        };
        particles::set_frame_test_seams(seams);
        host::Image out;
        EXPECT_EQ(Render(time, out), PF_Err_NONE);
        particles::set_frame_test_seams({});
        return view;
    }

    void SetValue(host::EffectInstance* e, int index, double v) {
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(h->setParam(*e, index, Number(v)), PF_Err_NONE) << index;
    }

    // The particle count of the last status text "Quorvale: <n> Particles", or -1.
    static long ParticleCount(const std::string& text) {
        long n = -1;
        return std::sscanf(text.c_str(), "Quorvale: %ld Particles", &n) == 1 ? n : -1;
    }

    void ExpectValues(const CloneBundleView& v) {
        EXPECT_EQ(v.bundles, 2u);
        EXPECT_TRUE(v.clone);
        EXPECT_FLOAT_EQ(v.timeShift, 0.25f);
        EXPECT_FLOAT_EQ(v.seedShift, 5.0f);
        EXPECT_TRUE(v.shading);
        EXPECT_FALSE(v.plainBundleShaded);
        EXPECT_FALSE(v.lightsOn);
        EXPECT_FLOAT_EQ(v.ambient, 40.0f);
        EXPECT_FLOAT_EQ(v.diffuse, 70.0f);
        EXPECT_FLOAT_EQ(v.specular, 30.0f);
        EXPECT_FLOAT_EQ(v.shininess, 12.0f);
        EXPECT_EQ(v.reflectionLayer, 0);
        EXPECT_FLOAT_EQ(v.reflectionOpacity, 150.0f);
    }
};

// The nodes reach their stand-ins, the values set there reach the clone bundle's records, and the
// project keeps them through save and open, in this host and in the command-line host.
TEST_F(StandInGraph, AppliedSavedReopenedAndRenderedThroughTheCommandLineHost) {
    host::EffectInstance* lights = Controls(kLights);
    host::EffectInstance* splitter = Controls(kSplitter);
    ASSERT_NE(lights, nullptr) << "the shading node has no controls effect";
    ASSERT_NE(splitter, nullptr) << "the clone node has no controls effect";
    SetValue(Controls(kEmitterControls), 10, 200); // particles per second
    SetValue(lights, kLightsOn, 0);
    SetValue(lights, kAmbient, 40);
    SetValue(lights, kDiffuse, 70);
    SetValue(lights, kSpecular, 30);
    SetValue(lights, kShininess, 12);
    SetValue(lights, kReflectionOpacity, 150);
    SetValue(splitter, kTimeShift, 0.25);
    SetValue(splitter, kSeedShift, 5);

    ExpectValues(View(0.4));
    ASSERT_FALSE(h->status_texts.empty());
    const long particles = ParticleCount(h->status_texts.back());
    EXPECT_GT(particles, 0) << h->status_texts.back();

    // Saved, then rendered by the command-line host from the file, with and without the stand-ins.
    const std::string dir = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/standins-cli/graph";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = dir + "/shading_and_clone.json";
    std::string error;
    ASSERT_EQ(h->save(path, &error), PF_Err_NONE) << error;
    const std::string render = "render --plugins " + Quoted(QUORVALE_PLUGIN_DIR) + " " + Quoted(path) +
                               " --frames 10-10 --quiet --status --out " + Quoted(dir + "/frames");
    const CliResult r = RunCli(render + " --standins " + Quoted(QUORVALE_STANDIN_DIR));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir + "/frames/frame_0010.png"));
    // The frame's last status text: the same particles as this host's frame at 0.4 s.
    const std::size_t last = r.out.rfind("10\tQuorvale: ");
    ASSERT_NE(last, std::string::npos) << r.out;
    EXPECT_EQ(ParticleCount(r.out.substr(last + 3)), particles) << r.out;
    const CliResult without = RunCli(render + " --standins none");
    EXPECT_EQ(without.code, 1);
    // The first stand-in on the layer is named.
    EXPECT_TRUE(without.err.find(std::string("unknown effect \"") + kSplitter + "\"") != std::string::npos ||
                without.err.find(std::string("unknown effect \"") + kLights + "\"") != std::string::npos)
        << without.err;
    EXPECT_EQ(std::count(without.err.begin(), without.err.end(), '\n'), 1) << without.err;

    // Reopened here: the stand-ins come back with their values and the nodes find them again.
    ASSERT_EQ(h->open(path, &error), PF_Err_NONE) << error;
    comp = h->firstComp();
    ASSERT_NE(comp, nullptr);
    ASSERT_EQ(comp->layers.size(), 1u);
    layer = comp->layers[0].get();
    lights = Controls(kLights);
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->streams[kAmbient].value.v[0], 40.0);
    ASSERT_NE(Controls(kSplitter), nullptr);
    EXPECT_EQ(Controls(kSplitter)->streams[kSeedShift].value.v[0], 5.0);
    ExpectValues(View(0.4));
    EXPECT_EQ(ParticleCount(h->status_texts.back()), particles);
}

} // namespace

namespace {

// The clone bundle's lighting record as the bundle lighting set-up fills it from the frame's lights
// and the bundle's manipulator records.
struct LightingView {
    bool seen = false;
    bool hasShadingNode = false, enabled = false;
    std::int32_t lightCount = 0;
    std::vector<std::int32_t> selected;
    float diffuse = -1, ambient = -1, specular = -1, shininess = -1, reflectionOpacity = -1;
};

TEST_F(StandInGraph, TheShadingNodesValuesReachTheBundlesLightingRecord) {
    h->addLayer(*comp, AEGP_ObjectType_LIGHT, "Key");
    host::EffectInstance* lights = Controls(kLights);
    ASSERT_NE(lights, nullptr);
    SetValue(lights, kAmbient, 40);
    SetValue(lights, kDiffuse, 70);
    SetValue(lights, kSpecular, 30);
    SetValue(lights, kShininess, 12);
    SetValue(lights, kReflectionOpacity, 150);
    LightingView view;
    particles::frame_test_seams seams;
    seams.after_generation = [&view](particles::generation_run& r) {
        if (r.sample != 0 || r.bundle.data_nodes.empty())
            return;
        float camera[16] = {};
        particles::bundle_lights record;
        particles::setup_bundle_lights(record, r.info.render_data.lights, r.bundle.manipulators, camera,
                                       r.info.render_data, float(r.time));
        view.seen = true;
        view.hasShadingNode = record.has_shading_node;
        view.enabled = record.enabled;
        view.lightCount = record.light_count;
        view.selected = record.selected_lights;
        if (!record.selected_lights.empty()) {
            const std::size_t i = std::size_t(record.selected_lights[0]);
            view.diffuse = record.diffuse[i];
            view.ambient = record.ambient[i];
            view.specular = record.specular[i];
            view.shininess = record.shininess[i];
        }
        view.reflectionOpacity = record.reflection_opacity;
    };
    particles::set_frame_test_seams(seams);
    host::Image out;
    EXPECT_EQ(Render(0.4, out), PF_Err_NONE);
    particles::set_frame_test_seams({});
    ASSERT_TRUE(view.seen);
    EXPECT_TRUE(view.hasShadingNode);
    EXPECT_TRUE(view.enabled);
    EXPECT_EQ(view.lightCount, 1);
    EXPECT_EQ(view.selected, std::vector<std::int32_t>{0});
    EXPECT_FLOAT_EQ(view.diffuse, 0.7f);
    EXPECT_FLOAT_EQ(view.ambient, 0.4f);
    EXPECT_FLOAT_EQ(view.specular, 0.3f);
    EXPECT_FLOAT_EQ(view.shininess, 12.0f);
    EXPECT_FLOAT_EQ(view.reflectionOpacity, 1.0f);
}

} // namespace
