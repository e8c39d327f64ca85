// Rendering against the memory budget, and effects that fail in render: the host answers with an
// error and goes on.
#include "host_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr const char* kFaultyEffect = "QRV Host Faulty Effect";

} // namespace

TEST(HostRenderBudget, TheBudgetIsAHostOptionWithASaneDefault) {
    {
        host::Host::Options o;
        o.render_memory_budget = 12345;
        host::Host h(o);
        EXPECT_EQ(h.renderer().memoryBudget(), 12345u);
    }
    host::Host h;
    EXPECT_EQ(h.renderer().memoryBudget(), host::defaultMemoryBudget());
    EXPECT_GT(h.renderer().memoryBudget(), size_t(64) << 20);
}

// Under a process limit (`ulimit -v`) the default budget follows what the limit leaves, so a legal
// frame larger than the process may hold is refused before its pixels are allocated. The limit is
// set in a child process: the address space in use now plus 1 GiB.
TEST(HostRenderBudget, TheDefaultBudgetFollowsTheProcessLimit) {
    EXPECT_EXIT(
        {
            unsigned long long pages = 0;
            std::FILE* f = std::fopen("/proc/self/statm", "r");
            if (!f || std::fscanf(f, "%llu", &pages) != 1)
                std::_Exit(2);
            std::fclose(f);
            const rlim_t gib = rlim_t(1) << 30;
            struct rlimit rl;
            getrlimit(RLIMIT_AS, &rl);
            rl.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGE_SIZE)) + gib;
            if (setrlimit(RLIMIT_AS, &rl) != 0)
                std::_Exit(3);
            host::Host h;
            if (h.renderer().memoryBudget() > gib / 2)
                std::_Exit(4); // the budget ignores the limit
            host::Comp* comp = h.newComp("Big", 30000, 30000, 25, 1)->comp.get();
            host::Image frame;
            const PF_Err err = h.renderFrame(*comp, 0, frame);
            const bool refused = err == PF_Err_OUT_OF_MEMORY &&
                                 h.renderer().lastError().find("the memory budget is") != std::string::npos;
            std::_Exit(refused ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(HostRenderBudget, ImageSizesSaturateInsteadOfOverflowing) {
    struct Case {
        int64_t w, h;
        int depth;
        uint64_t bytes;
    } cases[] = {
        {64, 32, 8, 64 * 32 * 4},
        {64, 32, 16, 64 * 32 * 8},
        {30000, 30000, 32, uint64_t(30000) * 30000 * 16},
        {INT32_MAX, INT32_MAX, 8, uint64_t(INT32_MAX) * uint64_t(INT32_MAX) * 4},
        {INT32_MAX, INT32_MAX, 32, UINT64_MAX},
        {0, 10, 8, 0},
        {-1, 10, 8, 0},
        {int64_t(1) << 40, 1, 8, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(host::imageBytes(c.w, c.h, c.depth), c.bytes) << c.w << " x " << c.h << " at " << c.depth;
}

// The fixture's comp and solid are 64 x 32; with the test effect on the solid a frame holds three
// images at once: the frame, the solid's source and the effect's output.
TEST_F(HostFixture, AFrameIsRefusedBeforeItsPixelsExceedTheMemoryBudget) {
    apply();
    struct Case {
        int depth;
        size_t budget_images; // room for this many 64 x 32 images
        PF_Err expect;
    } cases[] = {
        {8, 0, PF_Err_OUT_OF_MEMORY},  {8, 1, PF_Err_OUT_OF_MEMORY},  {8, 2, PF_Err_OUT_OF_MEMORY},
        {8, 3, PF_Err_NONE},           {16, 2, PF_Err_OUT_OF_MEMORY}, {16, 3, PF_Err_NONE},
        {32, 2, PF_Err_OUT_OF_MEMORY}, {32, 3, PF_Err_NONE},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " bits, room for " + std::to_string(c.budget_images));
        const size_t image = size_t(host::imageBytes(64, 32, c.depth));
        h->renderer().setMemoryBudget(image * c.budget_images);
        h->project().bit_depth = c.depth;
        host::Image img;
        EXPECT_EQ(h->renderFrame(*comp, 0.0, img), c.expect);
        if (c.expect) {
            EXPECT_EQ(img.width, 0);
            EXPECT_NE(h->renderer().lastError().find("out of memory"), std::string::npos)
                << h->renderer().lastError();
            EXPECT_EQ(h->renderer().memoryInUse(), 0u);
        } else {
            // The frame is made in the project's depth and stays charged while it is held.
            EXPECT_EQ(img.depth, c.depth);
            EXPECT_EQ(img.bytes.size(), image);
            EXPECT_EQ(h->renderer().memoryInUse(), image);
            EXPECT_TRUE(h->renderer().lastError().empty());
        }
        img.release();
        EXPECT_EQ(h->renderer().memoryInUse(), 0u);
    }
    h->exit();
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
}

TEST_F(HostFixture, SuitesRefuseImagesPastTheBudgetAndLeaveNoWorldOrReceipt) {
    h->renderer().setMemoryBudget(size_t(host::imageBytes(64, 32, 8)) * 2 - 1);
    auto* ro = suite<AEGP_RenderOptionsSuite4>(kAEGPRenderOptionsSuite, 4);
    auto* rs = suite<AEGP_RenderSuite4>(kAEGPRenderSuite, 4);
    auto* ws = suite<AEGP_WorldSuite2>(kAEGPWorldSuite, 3);
    auto* pw = suite<PF_WorldSuite2>(kPFWorldSuite, 2);

    // A comp frame needs the frame and the solid's source: one image too many.
    AEGP_RenderOptionsH opts = nullptr;
    ASSERT_EQ(ro->AEGP_NewFromItem(0, reinterpret_cast<AEGP_ItemH>(comp->item), &opts), 0);
    AEGP_FrameReceiptH receipt = reinterpret_cast<AEGP_FrameReceiptH>(1);
    EXPECT_EQ(rs->AEGP_RenderAndCheckoutFrame(opts, nullptr, nullptr, &receipt), PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(receipt, nullptr);
    ro->AEGP_Dispose(opts);

    struct Case {
        const char* name;
        A_long w, h;
    } sizes[] = {{"past the budget", 1000, 1000}, {"past any memory", 0x7fffffff, 0x7fffffff}};
    for (auto& c : sizes) {
        SCOPED_TRACE(c.name);
        AEGP_WorldH world = reinterpret_cast<AEGP_WorldH>(1);
        EXPECT_EQ(ws->AEGP_New(0, AEGP_WorldType_32, c.w, c.h, &world), PF_Err_OUT_OF_MEMORY);
        EXPECT_EQ(world, nullptr);
        PF_EffectWorld pf{};
        EXPECT_EQ(pw->PF_NewWorld(nullptr, c.w, c.h, 1, PF_PixelFormat_ARGB128, &pf), PF_Err_OUT_OF_MEMORY);
        EXPECT_EQ(pf.data, nullptr);
    }
    EXPECT_EQ(host::liveWorlds(), 0u);
    EXPECT_EQ(host::liveReceipts(), 0u);
    EXPECT_EQ(h->renderer().memoryInUse(), 0u);

    // Within the budget the same calls work.
    AEGP_WorldH world = nullptr;
    ASSERT_EQ(ws->AEGP_New(0, AEGP_WorldType_8, 64, 32, &world), 0);
    EXPECT_EQ(host::liveWorlds(), 1u);
    EXPECT_EQ(ws->AEGP_Dispose(world), 0);
    EXPECT_EQ(h->renderer().memoryInUse(), 0u);
    h->exit();
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
}

// The faulty build of the test effect fails in render as host_test_fault asks.
TEST_F(HostFixture, AnEffectThatThrowsOrFailsInRenderNeverTakesTheHostDown) {
    start(QUORVALE_HOST_FAULTY_PLUGIN_DIR, kFaultyEffect);
    if (HasFatalFailure())
        return;
    auto* fault = static_cast<int*>(dlsym(plugin->dl, "host_test_fault"));
    ASSERT_NE(fault, nullptr);
    apply();
    struct Case {
        const char* name;
        int fault;
        PF_Err expect;
        const char* recorded; // in Host::errors
    } cases[] = {
        {"SMART_RENDER throws", 1, PF_Err_INTERNAL_STRUCT_DAMAGED, "an exception left the entry point"},
        {"the pre-render data's delete function throws", 2, PF_Err_INTERNAL_STRUCT_DAMAGED,
         "an exception left its pre-render data's delete function"},
        {"SMART_RENDER runs out of memory", 3, PF_Err_OUT_OF_MEMORY, "out of memory"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        h->errors.clear();
        *fault = c.fault;
        host::Image img;
        EXPECT_EQ(h->renderFrame(*comp, 0.0, img), c.expect);
        ASSERT_FALSE(h->errors.empty());
        EXPECT_NE(h->errors.front().find(kFaultyEffect), std::string::npos) << h->errors.front();
        EXPECT_NE(h->errors.front().find(c.recorded), std::string::npos) << h->errors.front();
        // The next frame renders.
        *fault = 0;
        EXPECT_EQ(h->renderFrame(*comp, 0.0, img), PF_Err_NONE);
        EXPECT_EQ(img.width, 64);
    }
    // Every failure the effect reports reaches the render's error in words: what failed, and why in
    // the effect's own words or, without them, what its code means.
    struct Told {
        const char* name;
        int fault;
        PF_Err expect;
        const char* why;
    } told[] = {
        {"SMART_RENDER throws", 1, PF_Err_INTERNAL_STRUCT_DAMAGED, "its data is damaged (error 512)"},
        {"SMART_RENDER runs out of memory", 3, PF_Err_OUT_OF_MEMORY, "out of memory (error 4)"},
        {"the effect says why", 4, PF_Err_OUT_OF_MEMORY, "the test effect would need 5 TB"},
        {"the effect says nothing", 5, PF_Err_INVALID_INDEX, "an index out of range (error 513)"},
    };
    for (auto& c : told) {
        SCOPED_TRACE(c.name);
        *fault = c.fault;
        host::Image img;
        EXPECT_EQ(h->renderFrame(*comp, 0.0, img), c.expect);
        EXPECT_EQ(h->renderer().lastError(), "effect \"" + layer->effects.front()->name + "\" on layer \"" +
                                                 layer->name + "\" failed: " + c.why);
        *fault = 0;
        EXPECT_EQ(h->renderFrame(*comp, 0.0, img), PF_Err_NONE);
        EXPECT_EQ(h->renderer().lastError(), "");
    }
    h->errors.clear();
    h->exit();
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
    EXPECT_EQ(h->memory().liveCount(), 0u);
    EXPECT_EQ(h->renderer().memoryInUse(), 0u);
}
