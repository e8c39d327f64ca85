// The rigid-body example preset (examples/presets/physics_floor.jsx) applied to the example project:
// particles fall onto a box turned by a Transform deformer. Rendered through the command-line host
// with "Simulation:" On (its cache in the test's folder) they stop at the floor and leave it at its
// low end; with "Simulation:" Off they fall through; Freeze renders the same frames from the cache. A
// cancel while the live loop caches ends the frame as cancelled.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_effect/params/QuorvaleEffectParamRows.h"
#include "host/src/host.h"
#include "host/src/json.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "tests/physics_loops/loops_fixture.h"
#include "tests/support/png_file.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 160; // frames at half the project's size
constexpr int kHeight = 90;
constexpr double kDuration = 1.6; // seconds: 40 frames at 25 a second

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string q(const fs::path& p) {
    return "'" + p.string() + "'";
}

// The pixels of a frame that are not its background (its most common pixel).
struct Frame {
    std::vector<bool> particle;
    std::vector<std::uint16_t> rgba;
    bool at(int x, int y) const { return particle[std::size_t(y) * kWidth + std::size_t(x)]; }
    // Particle pixels inside the rectangle [x0, x1) x [y0, y1) of project pixels.
    int count(double x0, double y0, double x1, double y1) const {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double px = 2.0 * x + 1, py = 2.0 * y + 1;
                n += at(x, y) && px >= x0 && px < x1 && py >= y0 && py < y1;
            }
        return n;
    }
};

Frame readFrame(const fs::path& path) {
    const test_support::Png png = test_support::readPng(path.string());
    Frame f;
    f.rgba = png.rgba;
    if (png.width != kWidth || png.height != kHeight)
        return f;
    const std::size_t n = png.rgba.size() / 4;
    // The background is the first pixel's (the corner never holds a particle here).
    f.particle.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            if (png.rgba[i * 4 + std::size_t(c)] != png.rgba[std::size_t(c)]) {
                f.particle[i] = true;
                break;
            }
    return f;
}

class PhysicsExample : public test_support::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        if (!fs::exists(std::string(QUORVALE_PLUGIN_DIR) + "/Quorvale_effect.so"))
            GTEST_SKIP() << "the main effect is not built in " << QUORVALE_PLUGIN_DIR;
        if (!physics_test::physics_engine_built())
            GTEST_SKIP() << "the physics engine of this build does not simulate";
        cache_ = dir_ / "cache";
    }

    void run(const std::string& args) {
        const fs::path err = dir_ / "stderr.txt";
        const std::string cmd = std::string("'") + QUORVALE_CLI + "' " + args + " --plugins '" +
                                QUORVALE_PLUGIN_DIR + "' --standins '" + QUORVALE_STANDIN_DIR +
                                "' >/dev/null 2>" + q(err);
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << slurp(err);
    }

    // The preset applied to the example project, 1.6 s long, with "Simulation:" set to `mode` and
    // the cache folder in the test's folder.
    fs::path project(const std::string& name, int mode) {
        const fs::path applied = dir_ / "applied.json";
        if (!fs::exists(applied)) {
            const std::string examples = std::string(QUORVALE_SOURCE_DIR) + "/examples";
            run("preset apply " + q(examples + "/basic.json") + " " +
                q(examples + "/presets/physics_floor.jsx") + " --layer 1 --out " + q(applied));
        }
        host::Json doc = host::Json::parse(slurp(applied));
        host::Json& comp = doc["compositions"].items()[0];
        comp["duration"] = host::Json(kDuration);
        comp["work_area"] = host::Json::parse("[0, " + std::to_string(kDuration) + "]");
        host::Json* main = nullptr;
        for (host::Json& layer : comp["layers"].items()) {
            layer["duration"] = host::Json(kDuration);
            if (layer.has("effects"))
                for (host::Json& effect : layer["effects"].items())
                    if (effect["match_name"].string() == "KM Quorvale_effect_0_6")
                        main = &effect;
        }
        EXPECT_NE(main, nullptr);
        if (main == nullptr)
            return {};
        FilePathDataHandler folder;
        folder.filePath.path = cache_.string();
        folder.filePath.relativePath = "";
        const std::vector<unsigned char> block = folder.StoredBlock(1);
        host::Json params = host::Json::parse(
            "[{\"index\": " + std::to_string(kMainParamSimulation) + ", \"value\": [" + std::to_string(mode) +
            "]}, {\"index\": " + std::to_string(QuorvaleParamIndex(kMainParamIdCacheFolder)) +
            ", \"arb\": \"" + host::base64Encode(block.data(), block.size()) + "\"}]");
        if (main->has("params"))
            for (const host::Json& p : (*main)["params"].items())
                if (const host::Json* index = p.find("index");
                    index == nullptr || (index->number() != kMainParamSimulation &&
                                         index->number() != QuorvaleParamIndex(kMainParamIdCacheFolder)))
                    params.items().push_back(p);
        (*main)["params"] = params;
        const fs::path path = dir_ / (name + ".json");
        std::ofstream(path, std::ios::binary) << doc.dump();
        return path;
    }

    // Frames rendered one command each (so each starts from the cache alone), at half the size.
    void render(const fs::path& project, const std::string& name, const std::vector<int>& frames) {
        for (int f : frames)
            run("render " + q(project) + " --frames " + std::to_string(f) + "-" + std::to_string(f) +
                " --downsample 2 --depth 8 --quiet --out " + q(dir_ / name));
    }
    Frame frame(const std::string& name, int n) {
        char file[32];
        std::snprintf(file, sizeof file, "frame_%04d.png", n);
        return readFrame(dir_ / name / file);
    }

    fs::path cache_;
};

// The floor: a box 160 x 8 centred on the composition's centre (160, 90), turned by 25 degrees so that
// its right end is low (it spans x = 88 to 232). The births fall from a line between x = 105 and 175
// at y = 20, straight down at 150 pixels a second: without physics the oldest are below y = 105 from
// frame 15 on.
TEST_F(PhysicsExample, ParticlesStopAtTheFloorAndLeaveItAtItsLowEnd) {
    const std::vector<int> frames = {20, 39};
    ASSERT_NO_FATAL_FAILURE(render(project("on", 2), "on", frames));
    ASSERT_NO_FATAL_FAILURE(render(project("off", 1), "off", frames));
    EXPECT_TRUE(fs::exists(cache_ / "quorvale_cache.0.bin"));
    EXPECT_TRUE(fs::exists(cache_ / "quorvale_cache.39.bin"));
    EXPECT_FALSE(fs::exists(cache_ / "quorvale_cache.40.bin"));

    for (int n : frames) {
        SCOPED_TRACE("frame " + std::to_string(n));
        const Frame on = frame("on", n);
        const Frame off = frame("off", n);
        ASSERT_EQ(on.particle.size(), std::size_t(kWidth * kHeight));
        ASSERT_EQ(off.particle.size(), std::size_t(kWidth * kHeight));
        // Under the part of the floor the births fall onto: nothing with physics, a stream without.
        EXPECT_EQ(on.count(105, 105, 170, 180), 0);
        EXPECT_GT(off.count(105, 105, 170, 180), 10);
        EXPECT_GT(on.count(0, 0, 320, 180), 20) << "no particles";
    }
    // By frame 39 particles have slid off the floor's low right end; none left beyond its high end.
    // Without physics the particles fall straight (x 105 to 175), so what the "off" frame holds there
    // is the floor the OpenGL pass draws and its edges.
    const Frame late = frame("on", 39);
    const Frame late_off = frame("off", 39);
    EXPECT_GT(late.count(240, 100, 320, 180), late_off.count(240, 100, 320, 180) + 10);
    EXPECT_LE(late.count(0, 0, 80, 180), late_off.count(0, 0, 80, 180));

    // Freeze shows the same frames from the cache, in either order.
    ASSERT_NO_FATAL_FAILURE(render(project("freeze", 3), "freeze", {39, 20}));
    for (int n : frames)
        EXPECT_EQ(frame("freeze", n).rgba, frame("on", n).rgba) << "frame " << n;
}

// The README's commands: the preset applied to examples/floor.json ("Simulation:" On, no cache
// folder) and rendered. With --cache-folder the physics frames go to that folder; without it the
// effect is told "Simulation:" was switched on, fills its empty folder beside the project and the
// command says so in one warning line. Either way the particles stop at the floor, and the frames are
// the same.
TEST_F(PhysicsExample, TheFloorProjectSimulatesFromTheCommandLine) {
    const std::string examples = std::string(QUORVALE_SOURCE_DIR) + "/examples";
    const fs::path floor = dir_ / "floor.json";
    run("preset apply " + q(examples + "/floor.json") + " " + q(examples + "/presets/physics_floor.jsx") +
        " --layer 1 --out " + q(floor));
    const fs::path given = dir_ / "given cache";
    run("render " + q(floor) + " --frames 20-20 --downsample 2 --cache-folder " + q(given) + " --out " +
        q(dir_ / "given"));
    EXPECT_EQ(slurp(dir_ / "stderr.txt").find("warning"), std::string::npos) << slurp(dir_ / "stderr.txt");
    EXPECT_TRUE(fs::exists(given / "quorvale_cache.0.bin"));
    EXPECT_TRUE(fs::exists(given / "quorvale_cache.20.bin"));
    EXPECT_FALSE(fs::exists(dir_ / "Quorvale_Cache"));

    run("render " + q(floor) + " --frames 20-20 --downsample 2 --out " + q(dir_ / "default"));
    const std::string err = slurp(dir_ / "stderr.txt");
    const size_t warning = err.find("quorvale: warning: layer 1");
    ASSERT_NE(warning, std::string::npos) << err;
    EXPECT_NE(err.find("\"Cache Folder\" is empty", warning), std::string::npos) << err;
    EXPECT_NE(err.find((dir_ / "Quorvale_Cache").string() + "/", warning), std::string::npos) << err;
    std::vector<fs::path> folders;
    if (fs::is_directory(dir_ / "Quorvale_Cache"))
        for (const auto& entry : fs::directory_iterator(dir_ / "Quorvale_Cache"))
            folders.push_back(entry.path());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(fs::exists(folders[0] / "quorvale_cache.20.bin"));

    const Frame a = readFrame(dir_ / "given" / "frame_0020.png");
    const Frame b = readFrame(dir_ / "default" / "frame_0020.png");
    ASSERT_EQ(a.particle.size(), std::size_t(kWidth * kHeight));
    EXPECT_EQ(a.count(105, 105, 170, 180), 0) << "particles under the floor";
    EXPECT_GT(a.count(0, 0, 320, 180), 20) << "no particles";
    EXPECT_EQ(a.rgba, b.rgba);
}

// In process: the live loop caches frames 0 to 19 for frame 20, and the host asks to stop on the
// way. The render ends with the host's cancel code and writes no frame 20.
TEST_F(PhysicsExample, ACancelWhileCachingReturnsTheCancelCode) {
    const fs::path path = project("on", 2);
    struct Case {
        const char* what;
        long polls; // before the abort; -1 none
        PF_Err result;
    };
    const Case cases[] = {
        {"the first polls", 2, PF_Interrupt_CANCEL},
        {"well into the caching", 40, PF_Interrupt_CANCEL},
        {"no cancel", -1, PF_Err_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(cache_);
        host::Host h;
        std::string err;
        ASSERT_GE(h.loadPlugins(QUORVALE_PLUGIN_DIR, &err), 8) << err;
        ASSERT_GE(h.loadPlugins(QUORVALE_STANDIN_DIR, &err), 1) << err;
        ASSERT_EQ(h.open(path.string(), &err), PF_Err_NONE) << err;
        host::Comp* comp = h.firstComp();
        ASSERT_NE(comp, nullptr);
        h.renderer().setDownsample(4, 4);
        h.renderer().abortAfterPolls(c.polls);
        host::Image image;
        EXPECT_EQ(h.renderFrame(*comp, 20.0 / 25.0, image), c.result);
        EXPECT_EQ(fs::exists(cache_ / "quorvale_cache.20.bin"), c.result == PF_Err_NONE);
        bool caching_shown = false;
        for (const std::string& text : h.status_texts)
            caching_shown = caching_shown || text == "Quorvale Caching Physics Frame:  0 ";
        EXPECT_EQ(caching_shown, c.result == PF_Err_NONE || c.polls > 10);
    }
}

} // namespace
