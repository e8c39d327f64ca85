// The host serving a render thread and an interface thread at once: suite calls of both on one
// project leave every registry consistent, and interface commands on an instance never wait for a
// frame of that instance that is rendering on another thread. Run under ThreadSanitizer too
// (`ctest -L tsan` in build-tsan).
#include "host_fixture.h"

#include "host/include/Quorvale_Suite.h"
#include "host/src/host_lock.h"
#include "host/src/ui_context.h"

#include <algorithm>
#include <condition_variable>
#include <dlfcn.h>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using host::Host;

// Suites acquired through the basic suite, as a plug-in does; released when it goes.
class Suites {
public:
    // Each member is either a usable suite or nullptr, so nothing here throws or reports a
    // failure; call complete() before using any of them. The initialiser list sets basic_ and
    // acquired_ is already constructed when the body runs, which get() depends on.
    explicit Suites(SPBasicSuite* basic) : basic_(basic) {
        pfi = get<AEGP_PFInterfaceSuite1>(kAEGPPFInterfaceSuite, 1);
        effects = get<AEGP_EffectSuite2>(kAEGPEffectSuite, 3);
        streams = get<AEGP_StreamSuite7>(kAEGPStreamSuite, kAEGPStreamSuiteVersion7);
        layers = get<AEGP_LayerSuite5>(kAEGPLayerSuite, 5);
        comps = get<AEGP_CompSuite14>(kAEGPCompSuite, 14);
        memory = get<AEGP_MemorySuite1>(kAEGPMemorySuite, kAEGPMemorySuiteVersion1);
        handles = get<PF_HandleSuite1>(kPFHandleSuite, kPFHandleSuiteVersion1);
        worlds = get<AEGP_WorldSuite2>(kAEGPWorldSuite, kAEGPWorldSuiteVersion2);
        options = get<AEGP_RenderOptionsSuite4>(kAEGPRenderOptionsSuite, kAEGPRenderOptionsSuiteVersion4);
        layer_options = get<AEGP_LayerRenderOptionsSuite2>(kAEGPLayerRenderOptionsSuite,
                                                           kAEGPLayerRenderOptionsSuiteVersion2);
        render = get<AEGP_RenderSuite4>(kAEGPRenderSuite, kAEGPRenderSuiteVersion4);
        utility = get<AEGP_UtilitySuite6>(kAEGPUtilitySuite, kAEGPUtilitySuiteVersion6);
        companion = get<QRV_QuorvaleSuite1>(kQuorvaleSuite, kQuorvaleSuiteVersion1);
    }
    // Every acquire that get() recorded is matched by one release, which is what brings the host's
    // counts in h->acquired back to zero. The host's basic suite must therefore outlive this
    // object.
    ~Suites() {
        for (auto& [name, version] : acquired_)
            basic_->ReleaseSuite(name, version);
    }
    // A copy would hold the same list and release every suite a second time.
    Suites(const Suites&) = delete;
    Suites& operator=(const Suites&) = delete;

    // The steps dereference the suite pointers without checking them, so a thread must see true
    // here before it runs its first step.
    bool complete() const {
        return pfi && effects && streams && layers && comps && memory && handles && worlds && options &&
               layer_options && render && utility && companion;
    }

    const AEGP_PFInterfaceSuite1* pfi;
    const AEGP_EffectSuite2* effects;
    const AEGP_StreamSuite7* streams;
    const AEGP_LayerSuite5* layers;
    const AEGP_CompSuite14* comps;
    const AEGP_MemorySuite1* memory;
    const PF_HandleSuite1* handles;
    const AEGP_WorldSuite2* worlds;
    const AEGP_RenderOptionsSuite4* options;
    const AEGP_LayerRenderOptionsSuite2* layer_options;
    const AEGP_RenderSuite4* render;
    const AEGP_UtilitySuite6* utility;
    const QRV_QuorvaleSuite1* companion;

private:
    // AcquireSuite returns nonzero on failure. A null suite counts as a failure too, and neither
    // case is recorded, so the destructor releases only what was really acquired.
    template <class S> const S* get(const char* name, int32_t version) {
        const void* s = nullptr;
        if (basic_->AcquireSuite(name, version, &s) || !s)
            return nullptr;
        // Only the pointer to the name is kept, so the name must live as long as this object; the
        // suite name constants passed in do.
        acquired_.emplace_back(name, version);
        return static_cast<const S*>(s);
    }
    SPBasicSuite* basic_;
    std::vector<std::pair<const char*, int32_t>> acquired_;
};

// Gives each test one applied effect instance that all of its threads work on. Steps report
// through their bool result, because a fatal gtest assertion returns void and cannot be used in a
// lambda that returns bool.
class HostThreads : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may dereference
        // effect without a check.
        effect = apply();
        ASSERT_NE(effect, nullptr);
    }

    // One step a thread repeats: suite calls on the instance's project; false when one failed.
    using Step = std::function<bool(const Suites&, int)>;

    // The steps a frame's render job uses.
    std::vector<std::pair<const char*, Step>> renderSteps() {
        // The reference is captured by value, so the steps stay usable after this function
        // returns, as long as the instance itself lives.
        PF_ProgPtr ref = Host::refOf(*effect);
        return {
            {"stream read",
             [ref](const Suites& s, int) {
                 // The handles start as null so that the cleanup below can tell which ones were
                 // obtained when the chain of calls stops early.
                 AEGP_EffectRefH me = nullptr;
                 AEGP_StreamRefH stream = nullptr;
                 AEGP_StreamValue2 value{};
                 A_Time t{0, 100};
                 bool ok =
                     !s.pfi->AEGP_GetNewEffectForEffect(0, ref, &me) &&
                     !s.streams->AEGP_GetNewEffectStreamByIndex(0, me, P_AMOUNT, &stream) &&
                     !s.streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, &t, 0, &value);
                 // The dispose call stands before "&& ok" so that it runs even after an earlier
                 // failure; the other way round, short-circuiting would skip it and leak. Disposal
                 // goes in reverse order of creation: value, stream, effect reference.
                 if (value.streamH)
                     ok = !s.streams->AEGP_DisposeStreamValue(&value) && ok;
                 if (stream)
                     ok = !s.streams->AEGP_DisposeStream(stream) && ok;
                 if (me)
                     ok = !s.effects->AEGP_DisposeEffect(me) && ok;
                 AEGP_LayerH layer = nullptr;
                 AEGP_StreamVal2 position{};
                 AEGP_StreamType type = 0;
                 // Here too the calls come before ok, so the layer read is exercised even when the
                 // stream read failed. The position arrives in a plain value struct, which leaves
                 // nothing to dispose.
                 ok =
                     !s.pfi->AEGP_GetEffectLayer(ref, &layer) &&
                     !s.streams->AEGP_GetLayerStreamValue(layer, AEGP_LayerStream_POSITION,
                                                          AEGP_LTimeMode_CompTime, &t, 0, &position, &type) &&
                     ok;
                 return ok;
             }},
            {"handle lock and unlock",
             [](const Suites& s, int i) {
                 PF_Handle h = s.handles->host_new_handle(64);
                 if (!h)
                     return false;
                 auto* p = static_cast<int*>(s.handles->host_lock_handle(h));
                 bool ok = p != nullptr;
                 // Both threads write to their own block. If the host ever handed the same block
                 // to both, ThreadSanitizer could report these writes as a race.
                 if (p)
                     *p = i;
                 s.handles->host_unlock_handle(h);
                 s.handles->host_dispose_handle(h);
                 AEGP_MemHandle m = nullptr;
                 void* q = nullptr;
                 // The chain stops at the first failure, so a handle that was never allocated is
                 // not locked; m stays null in that case and the free below is skipped.
                 ok = !s.memory->AEGP_NewMemHandle(0, "thread test", 32, AEGP_MemFlag_CLEAR, &m) &&
                      !s.memory->AEGP_LockMemHandle(m, &q) && !s.memory->AEGP_UnlockMemHandle(m) && ok;
                 if (m)
                     ok = !s.memory->AEGP_FreeMemHandle(m) && ok;
                 return ok;
             }},
            {"world new and dispose",
             [](const Suites& s, int) {
                 AEGP_WorldH w = nullptr;
                 A_long width = 0, height = 0;
                 // The calls are evaluated left to right: the world is created, measured and only
                 // then disposed, and the size must come back exactly as 16 by 8.
                 return !s.worlds->AEGP_New(0, AEGP_WorldType_8, 16, 8, &w) &&
                        !s.worlds->AEGP_GetSize(w, &width, &height) && width == 16 && height == 8 &&
                        !s.worlds->AEGP_Dispose(w);
             }},
            {"frame through render options and a receipt",
             [ref](const Suites& s, int) {
                 AEGP_LayerH layer = nullptr;
                 AEGP_CompH comp = nullptr;
                 AEGP_ItemH item = nullptr;
                 AEGP_RenderOptionsH options = nullptr;
                 AEGP_FrameReceiptH receipt = nullptr;
                 AEGP_WorldH world = nullptr;
                 // Walks from the effect to its layer, the layer's comp and the comp's project
                 // item, because render options are made from an item. The world belongs to the
                 // receipt, so only the receipt and the options are given back below, in that
                 // order.
                 bool ok = !s.pfi->AEGP_GetEffectLayer(ref, &layer) &&
                           !s.layers->AEGP_GetLayerParentComp(layer, &comp) &&
                           !s.comps->AEGP_GetItemFromComp(comp, &item) &&
                           !s.options->AEGP_NewFromItem(0, item, &options) &&
                           !s.options->AEGP_SetTime(options, A_Time{0, 100}) &&
                           !s.render->AEGP_RenderAndCheckoutFrame(options, nullptr, nullptr, &receipt) &&
                           !s.render->AEGP_GetReceiptWorld(receipt, &world) && world;
                 if (receipt)
                     ok = !s.render->AEGP_CheckinFrame(receipt) && ok;
                 if (options)
                     ok = !s.options->AEGP_Dispose(options) && ok;
                 return ok;
             }},
            {"layer frame through layer render options",
             [ref](const Suites& s, int) {
                 AEGP_LayerH layer = nullptr;
                 AEGP_LayerRenderOptionsH options = nullptr;
                 AEGP_FrameReceiptH receipt = nullptr;
                 // Shorter than the step above because the options are made from the layer
                 // directly. No time is set, so the frame is taken at the time the new options
                 // start with.
                 bool ok = !s.pfi->AEGP_GetEffectLayer(ref, &layer) &&
                           !s.layer_options->AEGP_NewFromLayer(0, layer, &options) &&
                           !s.render->AEGP_RenderAndCheckoutLayerFrame(options, nullptr, nullptr, &receipt);
                 if (receipt)
                     ok = !s.render->AEGP_CheckinFrame(receipt) && ok;
                 if (options)
                     ok = !s.layer_options->AEGP_Dispose(options) && ok;
                 return ok;
             }},
            {"status text", [](const Suites& s, int) { return !s.companion->QRV_StatusText("render"); }},
        };
    }

    // The steps an interface command uses on the same instance.
    std::vector<std::pair<const char*, Step>> interfaceSteps() {
        // Starting from the render list makes both threads issue the same calls at the same time.
        // The copied list includes the "render" status text, which the test's final count has to
        // allow for.
        std::vector<std::pair<const char*, Step>> steps = renderSteps();
        // This step captures the fixture, so it must not outlive the test. The render list has no
        // counterpart, which makes the interface thread the only writer of the parameter and the
        // only source of undo groups.
        steps.push_back({"undo group with a parameter change", [this](const Suites& s, int i) {
                             host::Value v;
                             v.v[0] = 50 + i; // within "Amount"'s range, 0 to 100
                             bool ok = !s.utility->AEGP_StartUndoGroup("thread test");
                             ok = h->setParam(*effect, P_AMOUNT, v) == PF_Err_NONE && ok;
                             // EndUndoGroup is called before ok is looked at, so the group is
                             // closed even when the change failed and the next round does not
                             // start inside an open one.
                             return !s.utility->AEGP_EndUndoGroup() && ok;
                         }});
        steps.push_back(
            {"status text", [](const Suites& s, int) { return !s.companion->QRV_StatusText("ui"); }});
        return steps;
    }

    host::EffectInstance* effect = nullptr;
};

// Each thread runs every step of its list many times while the other runs its own; afterwards every
// suite object is given back, every suite released and every count adds up.
TEST_F(HostThreads, RenderAndInterfaceSuiteCallsSideBySide) {
    constexpr int kRounds = 40;
    // Both baselines are taken after SetUp, so whatever applying the effect left in memory or on
    // the undo stack does not count against the threads.
    const size_t memory_before = h->memory().liveCount();
    const size_t undo_before = h->undoStack().size();
    // Failures are gathered here and reported after the join. A round of -1 marks a thread that
    // could not acquire its suites and ran no step.
    struct Failure {
        std::string thread, step;
        int round;
    };
    std::mutex failures_mutex;
    std::vector<Failure> failures;
    // Each thread builds its own Suites, so acquiring and releasing run concurrently too. The
    // release happens when this lambda returns, hence before join() does, and the counts can be
    // checked afterwards. The step list is taken by value, so the threads share no std::function
    // object.
    auto run = [&](const char* name, std::vector<std::pair<const char*, Step>> steps) {
        Suites s(h->basicSuite());
        if (!s.complete()) {
            std::lock_guard lock(failures_mutex);
            failures.push_back({name, "acquire suites", -1});
            return;
        }
        for (int round = 0; round < kRounds; ++round)
            for (auto& [step, fn] : steps)
                if (!fn(s, round)) {
                    // The mutex is taken only on a failure. Locking it on every step would order
                    // the two threads against each other and could hide races from
                    // ThreadSanitizer.
                    std::lock_guard lock(failures_mutex);
                    failures.push_back({name, step, round});
                }
    };
    // Both lists are built before either thread starts, so building them does not race with the
    // steps.
    auto render_steps = renderSteps();
    auto interface_steps = interfaceSteps();
    std::thread render_thread(run, "render", render_steps);
    std::thread interface_thread(run, "interface", interface_steps);
    // Both joins must come before the checks: the code below reads the failures and the host's
    // lists without a lock, and run refers to locals of this test.
    render_thread.join();
    interface_thread.join();

    for (auto& f : failures)
        ADD_FAILURE() << f.thread << " thread: " << f.step << " failed in round " << f.round;
    // gtest evaluates the streamed part only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
    // These counts are compared with zero rather than with a baseline: no object, world, receipt
    // or effect reference may still be outstanding.
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
    EXPECT_EQ(host::liveWorlds(), 0u);
    EXPECT_EQ(host::liveReceipts(), 0u);
    EXPECT_EQ(host::liveEffectRefs(), 0u);
    for (auto& [name, count] : h->acquired)
        EXPECT_EQ(count, 0) << name;
    EXPECT_EQ(h->memory().liveCount(), memory_before);
    // Every status text of both threads, none lost.
    auto texts = [&](const char* text) {
        return std::count(h->status_texts.begin(), h->status_texts.end(), text);
    };
    EXPECT_EQ(texts("render"), 2 * kRounds); // the render list's own and the interface's copy of it
    EXPECT_EQ(texts("ui"), kRounds);
    // One undo group per change, none merged or lost.
    EXPECT_EQ(h->undoStack().size(), undo_before + size_t(kRounds));
    // The last round is 39, so the final value is 50 + 39 = 89. An older value here would mean
    // that a change was lost or applied out of order.
    EXPECT_EQ(h->streamValueAt(*effect, P_AMOUNT, 0).v[0], 50 + kRounds - 1);
}

// A frame held inside the effect's SMART_RENDER (through the test effect's render hook) while
// interface commands go to the same instance: each returns before the frame is let go.
class FrameHeld {
public:
    // The plug-in's hook is a bare function pointer that carries no user data, so the static hook
    // function finds its object through this pointer. It must be set before the hook is installed.
    static FrameHeld* current;

    static void hook() { current->enter(); }

    void enter() {
        // Waiting on cv_ gives mutex_ up, so the test thread can still record events and call
        // release() while the frame is held here.
        std::unique_lock lock(mutex_);
        // The host lock is given up while the effect runs; a frame holding it would stall every
        // other thread's suite call, so it is reported instead of waited on.
        lock_held_in_render_ = host::HostLock::depth() != 0;
        // The flag and the event are set in one critical section, so "render entered" is in the
        // list before waitEntered() can return and before the first command is noted.
        entered_ = true;
        events.push_back("render entered");
        cv_.notify_all();
        if (!lock_held_in_render_)
            cv_.wait(lock, [&] { return released_; });
    }
    // The predicate covers a render that got here first, when the notification has already passed.
    // Start the render with the hook installed before calling this, as nothing else sets entered_.
    void waitEntered() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return entered_; });
    }
    // released_ stays true, so a later pass through the hook no longer waits.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }
    void event(const std::string& e) {
        std::lock_guard lock(mutex_);
        events.push_back(e);
    }
    // Read without the mutex, as is events in the test, so use both only after the render thread
    // has been joined.
    bool lockHeldInRender() const { return lock_held_in_render_; }

    std::vector<std::string> events;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool entered_ = false, released_ = false, lock_held_in_render_ = false;
};
FrameHeld* FrameHeld::current = nullptr;

TEST_F(HostThreads, InterfaceCommandsReturnWhileTheInstanceRenders) {
    // dlsym gives the address of the plug-in's hook variable, not of a function, hence the pointer
    // to a function pointer; writing through it installs the hook.
    auto** hook = static_cast<void (**)()>(dlsym(plugin->dl, "host_test_render_hook"));
    ASSERT_NE(hook, nullptr);
    FrameHeld held;
    FrameHeld::current = &held;
    *hook = &FrameHeld::hook;

    host::Image frame;
    // Starts at a value other than PF_Err_NONE, so a result that was never written cannot pass as
    // success.
    PF_Err render_err = -1;
    std::thread render_thread([&] {
        render_err = h->renderFrame(*comp, 0, frame);
        held.event("render done");
    });
    // Without this wait the commands could finish before the frame reaches the effect, and the
    // test would show nothing about rendering and commands overlapping.
    held.waitEntered();

    host::EffectInstance& e = *effect;
    // The order matters for undo, which needs the parameter change before it to have something to
    // take back. The completely general command must also come back with handled equal to 1, which
    // shows that the effect itself answered.
    const std::vector<std::pair<const char*, std::function<PF_Err()>>> commands = {
        {"parameter change",
         [&] {
             host::Value v;
             v.v[0] = 42;
             return h->setParam(e, P_AMOUNT, v);
         }},
        {"update parameters UI", [&] { return h->cmdUpdateParamsUI(e); }},
        {"user changed parameter", [&] { return h->cmdUserChangedParam(e, P_AMOUNT); }},
        {"completely general",
         [&] {
             TestMessage m;
             PF_Err err = h->cmdCompletelyGeneral(e, &m);
             return err ? err : m.handled == 1 ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
         }},
        {"undo", [&] { return h->undo() ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM; }},
        {"stream read",
         [&] {
             return h->streamValueAt(e, P_AMOUNT, 0).v[0] >= 0 ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
         }},
    };
    std::vector<std::string> expected = {"render entered"};
    for (auto& [name, command] : commands) {
        // The frame is let go only after this loop, so a command that waited for it would not
        // return. The event is noted after the command's return, which makes the order of events
        // the evidence.
        EXPECT_EQ(command(), PF_Err_NONE) << name;
        held.event(name);
        expected.push_back(name);
    }
    held.release();
    // The join comes before the hook and current are cleared, because the render thread uses held
    // until it ends.
    render_thread.join();
    *hook = nullptr;
    FrameHeld::current = nullptr;
    expected.push_back("render done");

    EXPECT_FALSE(held.lockHeldInRender()) << "the effect's render ran holding the host lock";
    // The full list has eight entries: "render entered", the six commands in order, then "render
    // done".
    EXPECT_EQ(held.events, expected);
    EXPECT_EQ(render_err, PF_Err_NONE);
    EXPECT_EQ(frame.width, 64);
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

// Contract breaches noted from two threads at once: a parameter definition refused while another
// plug-in's PARAMS_SETUP runs on one thread, a context closed with its storage left set on this one.
// Every note arrives, and ThreadSanitizer sees no unlocked write to the error list.
TEST_F(HostThreads, ContractErrorsFromTwoThreadsAreAllRecorded) {
    std::string err;
    ASSERT_EQ(h->loadPlugins(QUORVALE_HOST_FAULTY_PLUGIN_DIR, &err), 1) << err;
    host::Plugin* other = h->findPlugin("QRV Host Faulty Effect");
    ASSERT_NE(other, nullptr);
    // The regular setup runs while the fault switch is still off, so it succeeds and only the
    // repeated setups below provoke notes.
    ASSERT_EQ(h->ensureSetup(*other), PF_Err_NONE);
    auto* bad_param = static_cast<int*>(dlsym(other->dl, "host_test_bad_param"));
    auto* leave_storage = static_cast<int*>(dlsym(plugin->dl, "host_test_leave_storage"));
    ASSERT_NE(bad_param, nullptr);
    ASSERT_NE(leave_storage, nullptr);
    *bad_param = 1;
    *leave_storage = 1;
    // Emptied so that the counts below start at zero. Both switches are set before the thread
    // starts and reset after it is joined, as they are plain ints that other threads read without
    // a lock.
    h->errors.clear();
    constexpr int kRounds = 20;
    // The command's result is ignored on purpose: this test counts the notes, one for each of the
    // 20 calls.
    std::thread setup([&] {
        for (int i = 0; i < kRounds; ++i)
            h->cmdParamsSetup(*other);
    });
    // Opening and closing still return PF_Err_NONE although storage is left behind, because the
    // host notes this breach in its error list instead of failing the call.
    for (int i = 0; i < kRounds; ++i) {
        host::UiContext ui(*h, *effect, PF_Window_EFFECT, 64, 32);
        EXPECT_EQ(ui.open(), PF_Err_NONE);
        EXPECT_EQ(ui.close(), PF_Err_NONE);
    }
    setup.join();
    *bad_param = 0;
    *leave_storage = 0;
    // Searches for a part of the text, since a note may hold more than the words looked for. Call
    // it only after the join, as it reads the list without a lock.
    const auto count = [&](const std::string& text) {
        return std::count_if(h->errors.begin(), h->errors.end(),
                             [&](const std::string& e) { return e.find(text) != std::string::npos; });
    };
    EXPECT_EQ(count("context storage left set after CLOSE_CONTEXT"), kRounds);
#ifndef NDEBUG // the definitions are checked in debug builds
    EXPECT_EQ(count("(Hidden): slider minimum above maximum"), kRounds);
#endif
    // These breaches were provoked, so they are not left in the list for whatever looks at it
    // after the test body.
    h->errors.clear();
}

} // namespace
