// Texture frames that a draw has to check out, through the host layer: every host call made on the
// starting thread, every frame given back, a failed check-out skipping only its particle, and a
// host that throws failing the render.

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/frame_dispatch/dispatch_support.h"
#include "tests/render_inputs/render_inputs_fixture.h"

namespace {

using namespace dispatch_test;

// The host's basic suite, recording the thread of every suite acquisition (every host call of the
// render inputs acquires its suites first) and the times that frames are rendered at.
struct recording_basic_suite {
    static inline const SPBasicSuite* host = nullptr;
    static inline std::mutex mutex;
    static inline std::set<std::thread::id> threads;
    static inline std::vector<A_Time> render_times;
    static inline AEGP_RenderOptionsSuite4 render_options{};
    static inline A_Err (*host_set_time)(AEGP_RenderOptionsH, A_Time) = nullptr;

    static A_Err set_time(AEGP_RenderOptionsH options, A_Time time) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            render_times.push_back(time);
        }
        return host_set_time(options, time);
    }

    static SPErr acquire(const char* name, int32_t version, const void** suite) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        const SPErr err = host->AcquireSuite(name, version, suite);
        if (err == kSPNoError && *suite && std::string(name) == kAEGPRenderOptionsSuite &&
            version == kAEGPRenderOptionsSuiteVersion4) {
            std::lock_guard<std::mutex> lock(mutex);
            render_options = *static_cast<const AEGP_RenderOptionsSuite4*>(*suite);
            host_set_time = render_options.AEGP_SetTime;
            render_options.AEGP_SetTime = set_time;
            *suite = &render_options;
        }
        return err;
    }

    static void reset(const SPBasicSuite* basic) {
        std::lock_guard<std::mutex> lock(mutex);
        host = basic;
        threads.clear();
        render_times.clear();
    }
};

class TextureCheckout : public render_inputs_test::RenderInputsHost {
protected:
    void SetUp() override {
        RenderInputsHost::SetUp();
        recording_basic_suite::reset(h->basicSuite());
        basic = *h->basicSuite();
        basic.AcquireSuite = recording_basic_suite::acquire;
        in.pica_basicP = &basic;
        texture = AddSolid("Texture", {1, 1, 0, 0}, 16, 16); // opaque red
    }

    // The render settings of a frame whose particles take the texture layer's frames, checked out
    // per draw. Entry 0 is the texture layer; entry 1 names no item, so its check-out fails.
    SimInfo& Settings(SimInfo& info) {
        TextureCacheData entry;
        EXPECT_EQ(FillTextureCacheData(key, texture->id, entry, 0.0f, 25.0f), PF_Err_NONE);
        EXPECT_TRUE(entry.valid);
        EXPECT_FALSE(entry.no_checkout);
        EXPECT_FALSE(entry.times.empty());
        TextureCacheData unreadable = entry;
        unreadable.item = nullptr;
        info.render_data.key_info = key;
        info.render_data.layer_texture_caches = {entry, unreadable};
        return info;
    }

    std::set<std::thread::id> HostThreads() {
        std::lock_guard<std::mutex> lock(recording_basic_suite::mutex);
        return recording_basic_suite::threads;
    }
    std::vector<A_Time> RenderTimes() {
        std::lock_guard<std::mutex> lock(recording_basic_suite::mutex);
        return recording_basic_suite::render_times;
    }

    SPBasicSuite basic{};
    host::Layer* texture = nullptr;
};

particle_info textured(float x0, float x1, int entry) {
    particle_info p = quad(1, x0, 2.0f, x1, 14.0f, 10.0f, {1, 1, 1, 1});
    p.texture_layer = entry;
    return p;
}

TEST_F(TextureCheckout, FramesAreCheckedOutAndGivenBackOnTheStartingThread) {
    struct Case {
        int pixel_kind;
        const char* name;
    };
    for (const Case& c : {Case{1, "8-bit"}, Case{2, "16-bit"}, Case{3, "float"}}) {
        SCOPED_TRACE(c.name);
        SetPixelKind(c.pixel_kind);
        SimInfo info;
        Settings(info);
        // Frames keep their own pixel depth, that of the project's renders.
        const std::vector<particle_info> ps = {textured(2.0f, 14.0f, 0), textured(18.0f, 30.0f, 1),
                                               textured(34.0f, 46.0f, 0),
                                               disc(56.0f, 8.0f, 5.0f, 3.0f, {1, 0, 0, 1})};
        for (const int workers : {1, 4}) {
            SCOPED_TRACE(testing::Message() << workers << " workers");
            auto check = [&](auto pixel) {
                using P = decltype(pixel);
                frame<P> out(64, 16);
                EXPECT_FALSE(software_pass(info, out.info(), ps, workers).aborted);
                // The second quad's frame cannot be checked out; the quads after it are drawn.
                EXPECT_EQ(out.at(8, 8), opaque<P>(1, 0, 0));
                EXPECT_EQ(out.at(24, 8), P{});
                EXPECT_EQ(out.at(40, 8), opaque<P>(1, 0, 0));
                EXPECT_EQ(out.at(56, 8), opaque<P>(0, 0, 1));
            };
            if (c.pixel_kind == 1)
                check(u8{});
            else if (c.pixel_kind == 2)
                check(u16{});
            else
                check(f32{});
            EXPECT_EQ(host::liveSuiteObjects(), 0u) << "a frame or its render options were not given back";
        }
    }
    EXPECT_EQ(HostThreads(), std::set<std::thread::id>{std::this_thread::get_id()});
}

// Without a manager the draw checks its frames out itself.
TEST_F(TextureCheckout, WithoutManagerTheCallerChecksOut) {
    SimInfo info;
    Settings(info);
    const std::vector<particle_info> ps = {textured(2.0f, 14.0f, 0), textured(18.0f, 30.0f, 1)};
    frame<u8> out(32, 16);
    whole_frame(info, out.info(), ps);
    EXPECT_EQ(out.at(8, 8), opaque<u8>(1, 0, 0));
    EXPECT_EQ(out.at(24, 8), u8{});
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

// A layer-set particle's first frame time is its layer-set frame at the entry's frame rate; other
// particles take their texture frame's time as it is.
TEST_F(TextureCheckout, LayerSetFrameChoosesTheTime) {
    SimInfo info;
    Settings(info);
    TextureCacheData entry = info.render_data.layer_texture_caches[0];
    ASSERT_GT(entry.frame_rate, 0.0f);
    const A_Time first = entry.times[0];
    info.render_data.particle_texture_caches = {entry};
    particle_info set_particle = textured(2.0f, 14.0f, 0);
    set_particle.layer_set_texture = 1;
    set_particle.layer_set_index = 7;
    const std::vector<particle_info> ps = {set_particle, textured(18.0f, 30.0f, 0)};
    frame<u8> out(32, 16);
    whole_frame(info, out.info(), ps);
    EXPECT_EQ(out.at(8, 8), opaque<u8>(1, 0, 0));
    const std::vector<A_Time> times = RenderTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0].scale, first.scale);
    EXPECT_EQ(times[0].value, static_cast<A_long>(std::lround(double(first.scale) * 7.0 / entry.frame_rate)));
    EXPECT_EQ(times[1].scale, first.scale);
    EXPECT_EQ(times[1].value, first.value);
}

// A host that throws on a check-out (its render suite is missing) fails the render with the
// missing-suite error after every worker has ended, and nothing stays checked out.
TEST_F(TextureCheckout, MissingRenderSuiteFailsTheRender) {
    SimInfo info;
    Settings(info);
    h->setSuiteMissing(kAEGPRenderSuite);
    std::vector<particle_info> ps;
    for (int i = 0; i < 8; ++i)
        ps.push_back(textured(2.0f + 8.0f * i, 6.0f + 8.0f * i, 0));
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        frame<u8> out(64, 16);
        int error = 0;
        try {
            software_pass(info, out.info(), ps, workers);
        } catch (int e) {
            error = e;
        }
        EXPECT_EQ(error, PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
    h->setSuiteMissing(kAEGPRenderSuite, false);
}

} // namespace
