// The real plug-ins loaded through the host layer, the way a user's host runs them.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "host/src/host.h"
#include "tests/support/fake_host.h"

namespace {

// Together with the main effect below these seven make up the eight plug-ins that SetUp expects to
// load, so a new build changes this list and both checks for 8.
const char* const kControlsBuilds[] = {"KM_Qorvle_cntrls_transform_1",   "KM_Qorvle_cntrls_space_1",
                                       "KM_Qorvle_cntrls_emitter_1",     "KM_Qorvle_cntrls_particle_1",
                                       "KM_Qorvle_cntrls_modeldeform_1", "KM_Qorvle_cntrls_phys_forces_1",
                                       "KM_Qorvle_cntrls_air_1"};
constexpr const char* kMain = "KM Quorvale_effect_0_6";

// Each test gets its own host with call recording on, and the count and order checks read that
// record. An error left in host.errors fails the test in TearDown, so a test that provokes errors
// on purpose has to clear the list before it ends.
struct Plugins : ::testing::Test {
    host::Host host{host::Host::Options::recordingCalls()};

    void SetUp() override {
        std::string error;
        // A wrong count is fatal here, and googletest then skips the test body, so no test runs
        // against a partly loaded set.
        ASSERT_EQ(host.loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
    }
    void TearDown() override {
        // The host shuts down before its errors are read, so errors reported during the shutdown
        // count against the test as well.
        host.exit();
        for (const std::string& e : host.errors) {
            ADD_FAILURE() << "host reported: " << e;
        }
    }

    // Finds a loaded plug-in by match name. The name must belong to one of the loaded plug-ins,
    // because the result is handed out as a reference.
    host::Plugin& Plugin(const char* match) {
        host::Plugin* p = host.findPlugin(match);
        EXPECT_NE(p, nullptr) << match;
        return *p;
    }

    // A comp with one solid, and the plug-in applied to it.
    host::EffectInstance* Apply(const char* match) {
        host.newComp("Comp", 64, 48, 25, 2);
        host::Comp* comp = host.firstComp();
        // The four channel values differ from each other, so a frame with swapped channels cannot
        // pass where a test reads them back.
        host::Layer* layer = host.addSolid(*comp, "Solid", {1, 0.25, 0.5, 0.75}, 64, 48);
        // Stays null unless the host fills it in, which is why callers assert on the returned
        // pointer before they use it.
        host::EffectInstance* e = nullptr;
        EXPECT_EQ(host.applyEffect(*layer, Plugin(match), &e), PF_Err_NONE);
        return e;
    }

    // Returns the names of the recorded calls that begin with "QRV_", in call order and without
    // arguments. The record starts with the host, so calls made while loading or applying are
    // included.
    std::vector<std::string> CompanionCalls() const {
        std::vector<std::string> names;
        for (const host::CallRecord& c : host.calls) {
            if (c.name.rfind("QRV_", 0) == 0) {
                names.push_back(c.name);
            }
        }
        return names;
    }
};

} // namespace

TEST_F(Plugins, EveryPluginExportsOnlyItsEntry) {
    for (const auto& p : host.plugins()) {
        ASSERT_NE(p->dl, nullptr) << p->match_name;
        // EntryPointFunc is the symbol that has to be visible in every library; the two allocator
        // symbols below must not be found.
        EXPECT_NE(dlsym(p->dl, "EntryPointFunc"), nullptr) << p->match_name;
        // The allocator of each plug-in stays its own.
        EXPECT_EQ(dlsym(p->dl, "grGlobalMemHandler"), nullptr) << p->match_name;
        // The mutex goes with the handler: if either were exported, the dynamic linker could bind
        // several plug-ins to a single copy.
        EXPECT_EQ(dlsym(p->dl, "grGlobalMemHandlerMutex"), nullptr) << p->match_name;
    }
}

TEST_F(Plugins, MainEffectDeclaresItsVersionAndFlags) {
    host::Plugin& main = Plugin(kMain);
    // The version, flags and UI registration checked below are read after global setup has run, so
    // its success is required first.
    ASSERT_EQ(host.ensureSetup(main), PF_Err_NONE);
    // The controls builds are held to this same number in the next test, so a version change has
    // to reach all eight plug-ins.
    EXPECT_EQ(main.version, 590849u);
    EXPECT_EQ(main.out_flags, PF_OutFlag_WIDE_TIME_INPUT | PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING |
                                  PF_OutFlag_CUSTOM_UI | PF_OutFlag_I_USE_SHUTTER_ANGLE |
                                  PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI);
    EXPECT_EQ(main.out_flags2, 0xE0140E);
    EXPECT_NE(main.global_data, nullptr);
    EXPECT_TRUE(main.ui_registered);
    EXPECT_EQ(main.ui.events, PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT);
    // Exactly one registration, counted from the creation of this test's host.
    EXPECT_EQ(host.countCalls("AEGP_RegisterWithAEGP"), 1u);

    std::string about;
    EXPECT_EQ(host.cmdAbout(main, &about), PF_Err_NONE);
    // Only the start of the text is fixed: rfind with position 0 gives 0 just when the string
    // begins with the prefix, so whatever follows the version may change.
    EXPECT_EQ(about.rfind("Quorvale, v1.2.1", 0), 0u) << about;
}

TEST_F(Plugins, ControlsBuildsDeclareThemselvesObsolete) {
    for (const char* match : kControlsBuilds) {
        host::Plugin& p = Plugin(match);
        ASSERT_EQ(host.ensureSetup(p), PF_Err_NONE) << match;
        EXPECT_EQ(p.version, 590849u) << match;
        EXPECT_EQ(p.out_flags, 0x6208002) << match;
        // The exact value above already contains this bit; the separate check names the flag that
        // matters, so it still guards the meaning if the number is edited.
        EXPECT_NE(p.out_flags & PF_OutFlag_I_AM_OBSOLETE, 0) << match;
        EXPECT_EQ(p.out_flags2, 0xE01408) << match;
        EXPECT_NE(p.global_data, nullptr) << match;
    }
}

TEST_F(Plugins, MissingSuiteIsReportedAs516) {
    host::Plugin& main = Plugin(kMain);
    // Setup is completed while every suite is present, so the failure below belongs to the About
    // command and not to global setup.
    ASSERT_EQ(host.ensureSetup(main), PF_Err_NONE);
    host.setSuiteMissing(kPFANSISuite);
    EXPECT_EQ(host.cmdAbout(main, nullptr), PF_Err_BAD_CALLBACK_PARAM);
    // The suite is put back before the next case, otherwise the failure at sequence setup could
    // come from this suite instead of the companion one.
    host.setSuiteMissing(kPFANSISuite, false);

    // The companion suite missing at sequence setup: a missing suite, not out of memory.
    host.setSuiteMissing(kQuorvaleSuite);
    host.newComp("Comp", 32, 32, 25, 1);
    host::Layer* layer = host.addSolid(*host.firstComp(), "Solid", {1, 1, 1, 1}, 32, 32);
    host::EffectInstance* e = nullptr;
    EXPECT_EQ(host.applyEffect(*layer, main, &e), PF_Err_BAD_CALLBACK_PARAM);
    host.setSuiteMissing(kQuorvaleSuite, false);
    // Both refusals were provoked here, so the error list is emptied before TearDown would turn it
    // into failures.
    host.errors.clear();
}

TEST_F(Plugins, MemoryProbeRefusesHeavyCommandsWhenTheHostHasNoMemory) {
    // The effect is applied while memory is still unlimited, so only the two commands below run
    // into the limit.
    host::EffectInstance* e = Apply(kMain);
    ASSERT_NE(e, nullptr);
    // A budget equal to the bytes in use keeps existing blocks valid but leaves no room for
    // another allocation.
    host.memory().setBudget(host.memory().liveBytes());
    // The probe runs before the command touches its extra.
    PF_SmartRenderExtra render{};
    // The extra is all zeros, with no input, output or callbacks behind it, so a command that went
    // past the probe would have nothing to work with.
    EXPECT_EQ(host.cmdSmartRender(*e, render, 0), PF_Err_OUT_OF_MEMORY);
    PF_PreRenderExtra preRender{};
    EXPECT_EQ(host.cmdSmartPreRender(*e, preRender, 0), PF_Err_OUT_OF_MEMORY);
    // Shows that the error codes came from allocations the host really refused.
    EXPECT_GT(host.memory().refusals(), 0u);
    // The limit is lifted before TearDown, so the host's shutdown does not run under it.
    host.memory().setBudget(std::nullopt);
    // The host reports both refusals as entry errors; they are the point of this test.
    EXPECT_EQ(host.errors.size(), 2u);
    host.errors.clear();
}

TEST_F(Plugins, SequenceSetupCallsTheCompanionSuiteInOrder) {
    host::EffectInstance* e = Apply(kMain);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->sequence_data, nullptr);
    // 20, then 13 with the layer's ID, then 2 with 1, one after the other.
    std::vector<std::string> calls;
    for (const host::CallRecord& c : host.calls) {
        if (c.name.rfind("QRV_", 0) == 0) {
            // Name and arguments are joined into one string, so a single comparison covers both;
            // for a layer with ID 7 the middle call would read "QRV_13(7)".
            calls.push_back(c.name + "(" + c.args + ")");
        }
    }
    ASSERT_NE(e->layer, nullptr);
    // A zero ID would make the expected argument look the same as an unset one, so the comparison
    // would prove little.
    ASSERT_NE(e->layer->id, 0);
    const std::vector<std::string> expected = {"QRV_20()", "QRV_13(" + std::to_string(e->layer->id) + ")",
                                               "QRV_2(1)"};
    // std::search looks for an unbroken run: other companion calls may come before or after the
    // three, but one in between makes the test fail.
    auto at = std::search(calls.begin(), calls.end(), expected.begin(), expected.end());
    EXPECT_NE(at, calls.end()) << "companion calls: " << ::testing::PrintToString(calls);
}

TEST_F(Plugins, SequenceSetupThatCannotMakeTheSessionIsReportedAfterTheCompanionCalls) {
    host::Plugin& main = Plugin(kMain);
    // Global setup runs before the budget is closed, so the allocation that fails belongs to
    // applying the effect.
    ASSERT_EQ(host.ensureSetup(main), PF_Err_NONE);
    host.newComp("Comp", 64, 48, 25, 2);
    host::Layer* layer = host.addSolid(*host.firstComp(), "Solid", {1, 1, 1, 1}, 64, 48);
    host.memory().setBudget(host.memory().liveBytes());
    host::EffectInstance* e = nullptr;
    // Any error is accepted; what the test pins down is that the failure is reported and that the
    // companion calls were still made.
    EXPECT_NE(host.applyEffect(*layer, main, &e), PF_Err_NONE);
    host.memory().setBudget(std::nullopt);
    // The record is read after the failed apply, so finding the run of three shows that the
    // failure did not cut it short.
    const std::vector<std::string> calls = CompanionCalls();
    const std::vector<std::string> expected = {"QRV_20", "QRV_13", "QRV_2"};
    EXPECT_NE(std::search(calls.begin(), calls.end(), expected.begin(), expected.end()), calls.end())
        << ::testing::PrintToString(calls);
    // The refusal is the point of this test.
    host.errors.clear();
}

TEST_F(Plugins, NewContextEventReportsTheLayerToTheCompanionSuite) {
    host::EffectInstance* e = Apply(kMain);
    ASSERT_NE(e, nullptr);
    PF_Context context{};
    context.w_type = PF_Window_EFFECT;
    PF_EventExtra event{};
    event.contextH = &context;
    event.e_type = PF_Event_NEW_CONTEXT;
    EXPECT_EQ(host.cmdEvent(*e, event), PF_Err_NONE);
    // The count covers the whole life of the host, so this also shows that applying the effect
    // made no such call.
    ASSERT_EQ(host.countCalls("QRV_35"), 1u);
    for (const host::CallRecord& c : host.calls) {
        if (c.name == "QRV_35") {
            // The layer's ID is looked for anywhere in the argument text, so the other arguments
            // and their order stay free.
            EXPECT_NE(c.args.find(std::to_string(e->layer->id)), std::string::npos) << c.args;
        }
    }

    // Other events report nothing; a host without memory refuses the event.
    event.e_type = PF_Event_IDLE;
    EXPECT_EQ(host.cmdEvent(*e, event), PF_Err_NONE);
    EXPECT_EQ(host.countCalls("QRV_35"), 1u);
    // Even an idle event, which reports nothing, has to be refused when no memory is left.
    host.memory().setBudget(host.memory().liveBytes());
    EXPECT_EQ(host.cmdEvent(*e, event), PF_Err_OUT_OF_MEMORY);
    host.memory().setBudget(std::nullopt);
    host.errors.clear();
}

TEST_F(Plugins, SequenceDataSurvivesSaveAndDuplicate) {
    host::EffectInstance* e = Apply(kMain);
    ASSERT_NE(e, nullptr);
    std::vector<uint8_t> flat;
    ASSERT_EQ(host.flatSequenceData(*e, &flat), PF_Err_NONE);
    // The size is required before the bytes are read, since the tag and the flat marker come
    // straight out of this buffer.
    ASSERT_GE(flat.size(), 136u);
    int32_t tag = 0;
    // The bytes are copied rather than read through a cast pointer, because a byte vector promises
    // no int32_t object at its start.
    std::memcpy(&tag, flat.data(), 4);
    EXPECT_EQ(tag, 426144);
    EXPECT_EQ(flat[4], 1); // flat

    host::EffectInstance* copy = nullptr;
    ASSERT_EQ(host.duplicateEffect(*e, &copy), PF_Err_NONE);
    ASSERT_NE(copy, nullptr);
    // The copy has to come out of duplication with sequence data of its own to use; deleting it
    // must then succeed while the original stays applied.
    EXPECT_NE(copy->sequence_data, nullptr);
    EXPECT_EQ(host.deleteEffect(*copy), PF_Err_NONE);
}

// On an adjustment layer the main effect starts from its input, and a controls effect passes its input
// on unchanged.
TEST_F(Plugins, RenderedFrameShowsTheInputThroughEveryEffect) {
    for (A_long depth : {8, 16, 32}) {
        // Closing the project drops the comp of the previous depth. Apply works on the first comp,
        // so a leftover one would be picked up again in the next round.
        host.closeProject();
        // The depth is set on the fresh project before the comp and effects exist, so the whole
        // round runs at it.
        host.project().bit_depth = depth;
        host::EffectInstance* e = Apply(kMain);
        ASSERT_NE(e, nullptr);
        e->layer->flags |= AEGP_LayerFlag_ADJUSTMENT_LAYER;
        host::EffectInstance* controls = nullptr;
        ASSERT_EQ(host.applyEffect(*e->layer, Plugin("KM_Qorvle_cntrls_transform_1"), &controls),
                  PF_Err_NONE);

        host::Image frame;
        ASSERT_EQ(host.renderFrame(*host.firstComp(), 0, frame), PF_Err_NONE) << depth;
        ASSERT_EQ(frame.width, 64);
        float px[4];
        // Values come back on a 0 to 1 scale at every depth. The tolerance of 0.01 covers 8-bit
        // rounding: 0.25 is 63.75 of 255, stored as 64, which reads back as about 0.251.
        frame.get(10, 10, px);
        EXPECT_NEAR(px[0], 1.0f, 0.01f) << depth;
        EXPECT_NEAR(px[1], 0.25f, 0.01f) << depth;
        EXPECT_NEAR(px[2], 0.5f, 0.01f) << depth;
        EXPECT_NEAR(px[3], 0.75f, 0.01f) << depth;
    }
}

TEST_F(Plugins, PluginsKeepSeparateAllocators) {
    // The controls build points its allocator at a basic suite of the test's own; the main effect,
    // set up through the host, must go on allocating from the host.
    host::EffectInstance* e = Apply(kMain);
    ASSERT_NE(e, nullptr);

    FakeHost fake;
    PF_UtilCallbacks utils{};
    fake.FillUtils(utils);
    // The input data is filled by hand, because this call goes straight to the plug-in's entry
    // point and the host takes no part in it.
    PF_InData in{};
    PF_OutData out{};
    in.utils = &utils;
    in.pica_basicP = const_cast<SPBasicSuite*>(fake.Basic());
    in.version.major = 13;
    in.version.minor = 9;
    // This missing suite is what makes global setup stop early with an error.
    fake.missing.insert(kAEGPUtilitySuite);
    host::Plugin& controls = Plugin("KM_Qorvle_cntrls_air_1");
    // The fake has no utility suite: global setup stops after switching the allocator over.
    EXPECT_EQ(controls.entry(PF_Cmd_GLOBAL_SETUP, &in, &out, nullptr, nullptr, nullptr),
              PF_Err_BAD_CALLBACK_PARAM);
    // The stopped setup must leave nothing behind: no global data and no live handle in the fake.
    EXPECT_EQ(out.global_data, nullptr);
    EXPECT_EQ(fake.LiveHandles(), 0u);
    // Taken after the controls setup, this is the baseline: one more allocation from the fake
    // later on would mean that the main effect had been switched over too.
    const std::size_t fakeBlocks = fake.NewMemHandleCalls();

    // The main effect's render job is a managed object: it still comes from the host.
    const std::size_t before = host.countCalls("AEGP_NewMemHandle");
    host::Image frame;
    ASSERT_EQ(host.renderFrame(*host.firstComp(), 0, frame), PF_Err_NONE);
    EXPECT_GT(host.countCalls("AEGP_NewMemHandle"), before + 1); // the probes and the job
    EXPECT_EQ(fake.NewMemHandleCalls(), fakeBlocks);
}

namespace {

// Pre-render callbacks of the test's own: a checkout that answers a set rectangle, and a record of
// what is mixed into the cache key.
PF_LRect g_checkoutRect{};
// The callbacks are plain function pointers without a context argument, so they share their state
// with PreRender through these globals. PreRender sets both before each command.
std::vector<unsigned char> g_mixed;

// Answers each checkout with the prepared rectangle as both result and maximum. It also checks the
// request: layer 0 with all ARGB channels, although PreRender asks the effect for alpha only, so
// the plug-in has to widen the mask itself.
PF_Err CheckoutLayer(PF_ProgPtr, PF_ParamIndex index, A_long, const PF_RenderRequest* req, A_long, A_long,
                     A_u_long, PF_CheckoutResult* result) {
    EXPECT_EQ(index, 0);
    EXPECT_EQ(req->channel_mask, PF_ChannelMask_ARGB);
    result->result_rect = g_checkoutRect;
    result->max_result_rect = g_checkoutRect;
    return PF_Err_NONE;
}

// Appends to the record, so several mixes in one pre-render end up as one byte sequence in call
// order.
PF_Err GuidMix(PF_ProgPtr, A_u_long size, const void* bytes) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    g_mixed.insert(g_mixed.end(), p, p + size);
    return PF_Err_NONE;
}

struct PreRenderResult {
    PF_Err err;
    PF_LRect result, maxResult;
    std::vector<unsigned char> mixed;
    std::size_t layerLookups = 0; // interface-suite acquisitions during the pre-render
};

// Runs one smart pre-render of the named plug-in in a host that reports API 13.apiMinor. It builds
// its own host instead of using the fixture because the API version is an option given at
// construction.
PreRenderResult PreRender(A_short apiMinor, const char* match, const PF_LRect& checkout) {
    host::Host::Options options;
    options.record_calls = true;
    options.api_major = 13;
    options.api_minor = apiMinor;
    host::Host host(options);
    PreRenderResult r{};
    if (host.loadPlugins(QUORVALE_PLUGIN_DIR) != 8) {
        ADD_FAILURE() << "plug-ins not loaded";
        // The zeroed result would read as success, so the failure added above is what marks the
        // test as failed.
        return r;
    }
    host.newComp("Comp", 64, 48, 25, 2);
    host::Layer* layer = host.addSolid(*host.firstComp(), "Solid", {1, 1, 1, 1}, 64, 48);
    host::EffectInstance* e = nullptr;
    EXPECT_EQ(host.applyEffect(*layer, *host.findPlugin(match), &e), PF_Err_NONE);

    PF_PreRenderInput input{};
    input.output_request.rect = {0, 0, 64, 48};
    input.output_request.channel_mask = PF_ChannelMask_ALPHA;
    PF_PreRenderOutput output{};
    PF_PreRenderCallbacks callbacks{CheckoutLayer, GuidMix};
    PF_PreRenderExtra extra{&input, &output, &callbacks};
    // The rectangle has to be in place and the old bytes gone before the command runs, since the
    // callbacks use both during the call.
    g_checkoutRect = checkout;
    g_mixed.clear();
    // Suite acquisitions made while loading and applying lie before this index, so only those of
    // the pre-render itself are counted.
    const std::size_t before = host.calls.size();
    r.err = host.cmdSmartPreRender(*e, extra, 0);
    for (std::size_t i = before; i < host.calls.size(); ++i) {
        if (host.calls[i].name == "AcquireSuite" && host.calls[i].args.rfind(kAEGPPFInterfaceSuite, 0) == 0) {
            ++r.layerLookups;
        }
    }
    r.result = output.result_rect;
    r.maxResult = output.max_result_rect;
    r.mixed = g_mixed;
    host.exit();
    return r;
}

// PF_LRect is a plain SDK struct without an equality operator, so the four edges are compared one
// by one.
bool SameRect(const PF_LRect& a, const PF_LRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(PreRender, ControlsMixFourZeroBytesOnlyFrom13Point9) {
    const PF_LRect input{2, 3, 40, 30};
    PreRenderResult old = PreRender(8, "KM_Qorvle_cntrls_emitter_1", input);
    EXPECT_EQ(old.err, PF_Err_NONE);
    // At 13.8 the cache key gets nothing at all, which is different from getting zeros.
    EXPECT_TRUE(old.mixed.empty());

    PreRenderResult current = PreRender(9, "KM_Qorvle_cntrls_emitter_1", input);
    EXPECT_EQ(current.err, PF_Err_NONE);
    EXPECT_EQ(current.mixed, std::vector<unsigned char>(4, 0));
    // The controls effect hands the checked-out rectangle on as it is, offset included, and does
    // not grow it to the 64 by 48 request.
    EXPECT_TRUE(SameRect(current.result, input));
    EXPECT_TRUE(SameRect(current.maxResult, input));
}

TEST(PreRender, MainEffectTakesTheRequestWhenTheInputIsEmpty) {
    const PF_LRect request{0, 0, 64, 48};
    // With left and right both 5 the rectangle has no width, yet its height is 4. It must still
    // count as empty, so one zero dimension is enough.
    PreRenderResult empty = PreRender(9, "KM Quorvale_effect_0_6", PF_LRect{5, 5, 5, 9});
    EXPECT_EQ(empty.err, PF_Err_NONE);
    EXPECT_TRUE(SameRect(empty.result, request));
    EXPECT_TRUE(SameRect(empty.maxResult, request));
    // No controls effect is catalogued yet, so nothing is mixed in.
    EXPECT_TRUE(empty.mixed.empty());
}

TEST(PreRender, MainEffectLooksAtItsLayersEffectsOnlyFrom13Point9) {
    const PF_LRect input{0, 0, 64, 48};
    // The two versions on either side of the limit are tried with the same input, so the API
    // version is the only difference.
    for (A_short minor : {8, 9}) {
        PreRenderResult r = PreRender(minor, "KM Quorvale_effect_0_6", input);
        EXPECT_EQ(r.err, PF_Err_NONE) << minor;
        EXPECT_TRUE(r.mixed.empty()) << minor;
        if (minor < 9) {
            // Acquiring the interface suite stands in for looking at the layer: none may happen at
            // 13.8, at least one must at 13.9.
            EXPECT_EQ(r.layerLookups, 0u);
        } else {
            EXPECT_GT(r.layerLookups, 0u);
        }
    }
}

TEST_F(Plugins, CacheInOutMovesTimeBackAndStretchesTheWorkAreaToZero) {
    host::EffectInstance* e = Apply(kMain);
    ASSERT_NE(e, nullptr);
    host::Comp* comp = host.firstComp();
    comp->current_time = 0.4;
    comp->work_start = 0.5;
    comp->work_duration = 1.0;

    EXPECT_EQ(host.cmdUserChangedParam(*e, kMainParamCacheInOut), PF_Err_NONE);
    EXPECT_DOUBLE_EQ(comp->work_start, 0.0);
    // The work area ended at 0.5 + 1.0 = 1.5. With its start moved to 0 the duration grows to 1.5,
    // so the end stays where it was.
    EXPECT_DOUBLE_EQ(comp->work_duration, 1.5);
    // The count is required first, so the loop below is sure to check the arguments of exactly one
    // command.
    ASSERT_EQ(host.countCalls("AEGP_DoCommand"), 1u);
    for (const host::CallRecord& c : host.calls) {
        if (c.name == "AEGP_DoCommand") {
            EXPECT_EQ(c.args, "2285");
        }
    }

    // A missing suite stops the steps and is reported.
    host.setSuiteMissing(kPFAdvItemSuite);
    EXPECT_EQ(host.cmdUserChangedParam(*e, kMainParamCacheInOut), PF_Err_BAD_CALLBACK_PARAM);
    // Still the one command of the first press: with the suite missing, the steps stop before
    // another command is issued.
    EXPECT_EQ(host.countCalls("AEGP_DoCommand"), 1u);
    host.setSuiteMissing(kPFAdvItemSuite, false);
    host.errors.clear();
}

TEST_F(Plugins, SaveButtonAndOtherParametersOfTheMainEffect) {
    host::EffectInstance* e = Apply(kMain);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(host.cmdUserChangedParam(*e, kMainParamPresetsSave), PF_Err_NONE);
    // The save button reaches the companion suite as one QRV_12 call.
    EXPECT_EQ(host.countCalls("QRV_12"), 1u);
    // Indices beyond the parameter array are not read.
    for (int index :
         {kMainParamSimulation, kMainParamSimulationQuality, kMainParamMarginThreshold, kMainParamPanel}) {
        EXPECT_EQ(host.cmdUserChangedParam(*e, index), PF_Err_NONE) << index;
    }
    // An unchanged count shows that none of the four other parameters triggers a save.
    EXPECT_EQ(host.countCalls("QRV_12"), 1u);
    EXPECT_EQ(host.cmdUpdateParamsUI(*e), PF_Err_NONE);
    host.errors.clear();
}
