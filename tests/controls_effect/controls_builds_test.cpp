// The seven controls builds as the host layer loads them: identity and flags, the arbitrary-data
// callbacks answered with each kind's default, input copied to output, and the parameter state kept
// at pre-render from effect API 13.9 on.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "host/src/host.h"
#include "tests/support/fake_host.h"

namespace {

struct Build {
    const char* kind;
    const char* matchName;
    A_long count;
    int textIndex;  // an arbitrary-data parameter with the text handler, or 0
    int lineIndex;  // one with the line-graph handler, or 0
    int colorIndex; // one with the colour-graph handler, or 0
    int mapIndex;   // one with the map-to handler, or 0
};

std::ostream& operator<<(std::ostream& os, const Build& b) {
    return os << b.kind;
}

const Build kBuilds[] = {
    {"transform", "KM_Qorvle_cntrls_transform_1", 132, 34, 83, 82, 0},
    {"spaceforce", "KM_Qorvle_cntrls_space_1", 109, 9, 23, 24, 0},
    {"emitter", "KM_Qorvle_cntrls_emitter_1", 91, 9, 16, 0, 53},
    {"particle", "KM_Qorvle_cntrls_particle_1", 78, 0, 0, 0, 0},
    {"model_deform", "KM_Qorvle_cntrls_modeldeform_1", 60, 0, 0, 0, 0},
    {"phys_forces", "KM_Qorvle_cntrls_phys_forces_1", 47, 12, 17, 0, 0},
    {"airforce", "KM_Qorvle_cntrls_air_1", 44, 0, 9, 0, 0},
};

// Runs the command-line host and returns what it printed.
std::string RunCli(const std::string& args) {
    std::string out;
    const std::string command = std::string(QUORVALE_CLI) + " " + args + " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// A pre-render of the tests' own: the input checkout answers the request, the cache identifier bytes
// are collected.
std::vector<std::uint8_t> gMixed;
PF_Err Checkout(PF_ProgPtr, PF_ParamIndex, A_long, const PF_RenderRequest* req, A_long, A_long, A_u_long,
                PF_CheckoutResult* result) {
    std::memset(result, 0, sizeof *result);
    result->result_rect = req->rect;
    result->max_result_rect = req->rect;
    return PF_Err_NONE;
}
PF_Err Mix(PF_ProgPtr, A_u_long size, const void* buf) {
    const auto* p = static_cast<const std::uint8_t*>(buf);
    gMixed.insert(gMixed.end(), p, p + size);
    return PF_Err_NONE;
}

class ControlsBuilds : public ::testing::TestWithParam<Build> {
protected:
    void Start(host::Host::Options options = {}) {
        options.record_calls = true;
        h = std::make_unique<host::Host>(options);
        std::string error;
        ASSERT_GE(h->loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
        plugin = h->findPlugin(GetParam().matchName);
        ASSERT_NE(plugin, nullptr);
        comp = h->newComp("Comp", 8, 4, 25, 2)->comp.get();
        layer = h->addSolid(*comp, "Solid", {1, 0.25, 0.5, 0.75}, 8, 4);
        ASSERT_EQ(h->applyEffect(*layer, *plugin, &effect), PF_Err_NONE);
    }
    void TearDown() override {
        if (h == nullptr)
            return;
        h->exit();
        for (const std::string& e : h->errors)
            ADD_FAILURE() << "host reported: " << e;
    }

    // The payload of a value made by the parameter's "new" callback.
    std::vector<std::uint8_t> NewValue(int index, std::size_t* handleSize) {
        PF_ArbParamsExtra extra{};
        PF_ArbitraryH made = nullptr;
        extra.which_function = PF_Arbitrary_NEW_FUNC;
        extra.id = plugin->params[std::size_t(index)].def.u.arb_d.id;
        extra.refconPV = plugin->params[std::size_t(index)].def.u.arb_d.refconPV;
        extra.u.new_func_params.arbPH = &made;
        EXPECT_EQ(h->cmdArbitrary(*plugin, index, extra), PF_Err_NONE);
        std::vector<std::uint8_t> bytes = h->handleBytes(made);
        *handleSize = bytes.size();
        h->arbDispose(*plugin, index, made);
        GRFX_ArbBlockView view;
        EXPECT_EQ(GRFX_ReadArbBlock(bytes.data(), bytes.size(), &view), GRFX_ArbCheck::ok);
        EXPECT_EQ(view.header.uid, 0u);
        const auto* p = static_cast<const std::uint8_t*>(view.payload);
        return std::vector<std::uint8_t>(p, p + view.length);
    }

    std::unique_ptr<host::Host> h;
    host::Plugin* plugin = nullptr;
    host::Comp* comp = nullptr;
    host::Layer* layer = nullptr;
    host::EffectInstance* effect = nullptr;
};

template <typename T> std::vector<std::uint8_t> Bytes(std::initializer_list<T> values) {
    std::vector<std::uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

// Identity: version, flags, registration name, about text; the effects listing marks every build
// obsolete, which keeps it off the host's Effect menu.
TEST_P(ControlsBuilds, LoadHiddenFromMenuWithVersionAndFlags) {
    Start();
    EXPECT_EQ(plugin->version, 590849u);
    EXPECT_EQ(plugin->out_flags, 0x6208002);
    EXPECT_EQ(plugin->out_flags2, 0xE01408);
    EXPECT_EQ(plugin->num_params, GetParam().count);
    // Registered under the name, then the companion's image folder (7) and presets root (8).
    std::vector<std::string> setup;
    for (const host::CallRecord& c : h->calls)
        if ((c.name == "AEGP_RegisterWithAEGP" && c.args == "quorvale controls") || c.name == "QRV_7" ||
            c.name == "QRV_8")
            setup.push_back(c.name);
    ASSERT_GE(setup.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(setup.end() - 3, setup.end()),
              (std::vector<std::string>{"AEGP_RegisterWithAEGP", "QRV_7", "QRV_8"}));
    std::string about;
    EXPECT_EQ(h->cmdAbout(*plugin, &about), PF_Err_NONE);
    EXPECT_EQ(about, "Quorvale, v1.2.1");

    const std::string listing = RunCli(std::string("effects --plugins ") + QUORVALE_PLUGIN_DIR);
    const std::size_t at = listing.find(GetParam().matchName);
    ASSERT_NE(at, std::string::npos) << listing;
    const std::string line = listing.substr(at, listing.find('\n', at) - at);
    EXPECT_NE(line.find("obsolete"), std::string::npos) << line;
}

// The host's "new" callback of each handler kind gives the kind's default bytes; the hidden undo
// parameters get the plain empty block.
TEST_P(ControlsBuilds, ArbitraryCallbacksMakeEachKindsDefault) {
    Start();
    std::size_t size = 0;
    EXPECT_TRUE(NewValue(1, &size).empty());
    EXPECT_EQ(size, 56u);
    if (GetParam().lineIndex != 0) {
        std::vector<std::uint8_t> want = Bytes<std::int32_t>({0, 2});
        auto points = Bytes<float>({0, 1, 1, 1});
        want.insert(want.end(), points.begin(), points.end());
        EXPECT_EQ(NewValue(GetParam().lineIndex, &size), want);
        EXPECT_EQ(size, 80u);
    }
    if (GetParam().colorIndex != 0) {
        std::vector<std::uint8_t> want = Bytes<std::int32_t>({1, 1, 31415926, 0, 2});
        auto entries = Bytes<float>({0, 0, 0, 0, 1, 1, 1, 1, 1, 1});
        want.insert(want.end(), entries.begin(), entries.end());
        EXPECT_EQ(NewValue(GetParam().colorIndex, &size), want);
        EXPECT_EQ(size, 116u);
    }
    if (GetParam().textIndex != 0) {
        EXPECT_TRUE(NewValue(GetParam().textIndex, &size).empty());
        EXPECT_EQ(size, 88u);
    }
    if (GetParam().mapIndex != 0) {
        std::vector<std::uint8_t> want(804, 0);
        auto links = Bytes<std::int32_t>({4, 0, 0, 1, 0, 2, 0, 3, 0});
        std::memcpy(want.data(), links.data(), links.size());
        EXPECT_EQ(NewValue(GetParam().mapIndex, &size), want);
        EXPECT_EQ(size, 860u);
    }
}

// A controls effect renders nothing of its own; without the companion suite the render fails with
// the missing-suite error.
TEST_P(ControlsBuilds, SmartRenderCopiesInputToOutput) {
    Start();
    host::Image frame;
    ASSERT_EQ(h->renderLayerFrame(*layer, 0, frame, 8), PF_Err_NONE);
    ASSERT_EQ(frame.width, 8);
    float argb[4];
    frame.get(3, 2, argb);
    EXPECT_NEAR(argb[0], 1.0f, 1e-2);
    EXPECT_NEAR(argb[1], 0.25f, 1e-2);
    EXPECT_NEAR(argb[2], 0.5f, 1e-2);
    EXPECT_NEAR(argb[3], 0.75f, 1e-2);

    h->setSuiteMissing(kQuorvaleSuite);
    EXPECT_EQ(h->renderLayerFrame(*layer, 0, frame, 8), PF_Err_BAD_CALLBACK_PARAM);
    h->setSuiteMissing(kQuorvaleSuite, false);
    ASSERT_EQ(h->errors.size(), 1u);
    EXPECT_NE(h->errors[0].find("command 24 returned 516"), std::string::npos) << h->errors[0];
    h->errors.clear();
}

// From API 13.9 the pre-render mixes four zero bytes into the cache identifier (and keeps the
// parameter state, read back by message in the message tests); with 13.8 it mixes nothing.
TEST_P(ControlsBuilds, PreRenderMixesFourZeroBytesFromApi13_9) {
    for (A_short minor : {A_short(8), A_short(9)}) {
        host::Host::Options options;
        options.record_calls = true;
        options.api_major = 13;
        options.api_minor = minor;
        Start(options);
        PF_RenderRequest req{};
        req.rect = PF_LRect{0, 0, 8, 4};
        PF_PreRenderInput in{req, 8, 0, 0};
        PF_PreRenderOutput out{};
        PF_PreRenderCallbacks callbacks{&Checkout, &Mix};
        PF_PreRenderExtra extra{&in, &out, &callbacks};
        gMixed.clear();
        EXPECT_EQ(h->cmdSmartPreRender(*effect, extra, 0), PF_Err_NONE);
        EXPECT_EQ(gMixed, (minor == 9 ? std::vector<std::uint8_t>(4, 0) : std::vector<std::uint8_t>{}))
            << minor;
        TearDown();
        h.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(SevenBuilds, ControlsBuilds, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.kind); });

} // namespace

namespace {

// Global setup on a host of the test's own: a global handle that cannot be had gives 512, one that
// cannot be locked gives out of memory; neither leaves a handle or global data behind.
TEST(ControlsGlobalSetup, HandleThatCannotBeHadOrLockedIsAnError) {
    host::Host h{host::Host::Options::recordingCalls()};
    std::string error;
    ASSERT_GE(h.loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
    host::Plugin* plugin = h.findPlugin("KM_Qorvle_cntrls_air_1");
    ASSERT_NE(plugin, nullptr);
    for (bool noHandle : {true, false}) {
        FakeHost fake;
        fake.nullPFHandle = noHandle;
        fake.refuseHandleLock = !noHandle;
        PF_UtilCallbacks utils{};
        fake.FillUtils(utils);
        PF_InData in{};
        PF_OutData out{};
        in.utils = &utils;
        in.pica_basicP = const_cast<SPBasicSuite*>(fake.Basic());
        in.version.major = 13;
        in.version.minor = 9;
        EXPECT_EQ(plugin->entry(PF_Cmd_GLOBAL_SETUP, &in, &out, nullptr, nullptr, nullptr),
                  noHandle ? PF_Err_INTERNAL_STRUCT_DAMAGED : PF_Err_OUT_OF_MEMORY);
        EXPECT_EQ(out.global_data, nullptr);
        EXPECT_EQ(fake.LiveHandles(), 0u);
    }
    h.exit();
}

} // namespace
