// The example scenes end to end: the scene builder writes each project through its build of the main
// effect, and the command-line host renders it with the real plug-ins (and the stand-in a shading
// node needs) into PNG sequences of every depth, with the same pixels whatever the number of render
// workers. One larger frame of each scene is kept under the build folder for a look by eye.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>

#include "Quorvale_controls_particle/params/ParticleControlsParamRows.h"
#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "host/src/controls_panel.h"
#include "host/src/host.h"
#include "host/src/ui_context.h"
#include "tests/support/png_file.h"
#include "tools/exr_frame.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";

struct Result {
    int code = -1;
    std::string err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of the running test's own, in this process: CTest runs the tests side by side, and more
// than one run of the same test may share the build folder (a second run's scene tool would
// rewrite the project and its model under the first one's renders). Removed when the test passes.
class TestDir {
public:
    TestDir() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = fs::path(QUORVALE_TEST_OUTPUT_DIR) / "examples" / (name + "-" + std::to_string(getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TestDir() {
        std::error_code ec;
        if (!::testing::Test::HasFailure())
            fs::remove_all(path_, ec);
    }
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;
    operator const fs::path&() const { return path_; }

private:
    fs::path path_;
};

Result run(const std::string& program, const std::string& args, const fs::path& dir) {
    const fs::path err = dir / "stderr.txt";
    const std::string cmd = "'" + program + "' " + args + " >/dev/null 2>'" + err.string() + "'";
    const int status = std::system(cmd.c_str());
    return Result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(err)};
}

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Pixels that differ from the frame's most common pixel (its background).
std::size_t pixelsOffBackground(const test_support::Png& png) {
    std::map<std::vector<std::uint16_t>, std::size_t> counts;
    for (std::size_t i = 0; i + 4 <= png.rgba.size(); i += 4)
        ++counts[std::vector<std::uint16_t>(png.rgba.begin() + long(i), png.rgba.begin() + long(i) + 4)];
    std::size_t most = 0;
    for (const auto& [pixel, n] : counts)
        most = std::max(most, n);
    return png.rgba.size() / 4 - most;
}

const char* const kScenes[] = {"fountain", "drift", "bloom", "quads", "object", "spline", "focus"};

// A 32-bit frame as written: an OpenEXR file of float R, G, B and A channels (colour premultiplied).
struct Exr {
    int width = 0, height = 0;
    std::vector<std::string> channels;
    std::vector<float> rgba; // interleaved
};

// An empty record (width 0) when the file cannot be read.
Exr readExr(const fs::path& path) {
    Exr out;
    try {
        Imf::InputFile file(path.c_str());
        const Imath::Box2i window = file.header().dataWindow();
        const int w = window.max.x - window.min.x + 1, h = window.max.y - window.min.y + 1;
        for (auto c = file.header().channels().begin(); c != file.header().channels().end(); ++c)
            out.channels.push_back(std::string(c.name()) +
                                   (c.channel().type == Imf::FLOAT ? ":float" : ":other"));
        std::vector<float> rgba(std::size_t(w) * std::size_t(h) * 4);
        Imf::FrameBuffer frame;
        const char* names[4] = {"R", "G", "B", "A"};
        for (int c = 0; c < 4; ++c)
            frame.insert(names[c],
                         Imf::Slice(Imf::FLOAT,
                                    reinterpret_cast<char*>(rgba.data() + c) -
                                        (std::ptrdiff_t(window.min.x) + std::ptrdiff_t(window.min.y) * w) *
                                            std::ptrdiff_t(4 * sizeof(float)),
                                    4 * sizeof(float), std::size_t(w) * 4 * sizeof(float)));
        file.setFrameBuffer(frame);
        file.readPixels(window.min.y, window.max.y);
        out.width = w;
        out.height = h;
        out.rgba = std::move(rgba);
    } catch (const std::exception&) {
        return Exr{};
    }
    return out;
}

// A float frame as 16-bit samples, 0 to 1 scaled to 0 to 65535 (above 1 kept at 65535): for the
// checks that count pixels off the background.
test_support::Png asPng(const Exr& exr) {
    test_support::Png png;
    png.width = exr.width;
    png.height = exr.height;
    png.bits = 32;
    for (const float v : exr.rgba)
        png.rgba.push_back(std::uint16_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)));
    return png;
}

// FNV-1a over the samples of frames, in order: the frames' bytes, whatever the file's compression.
struct FrameHash {
    std::uint64_t value = 14695981039346656037ull;
    void add(const test_support::Png& png) {
        for (const std::uint16_t sample : png.rgba)
            for (const std::uint16_t byte : {std::uint16_t(sample & 0xff), std::uint16_t(sample >> 8)})
                addByte(byte);
    }
    void add(const Exr& exr) {
        for (const float sample : exr.rgba) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &sample, sizeof bits);
            for (int shift = 0; shift < 32; shift += 8)
                addByte((bits >> shift) & 0xff);
        }
    }
    void addByte(std::uint32_t byte) {
        value ^= byte;
        value *= 1099511628211ull;
    }
};

std::string hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

// The bytes of frames 24 and 25 at a quarter of the size as one worker draws them, by scene and
// depth: a change to the frame's speed must not move a pixel. A deliberate change of the look
// updates this table (the failure names the new value).
const std::map<std::string, std::uint64_t> kGoldenFrames = {
    {"fountain/8", 0x122f774d0fe3873dull},  {"fountain/16", 0xe616e87868b76436ull},
    {"fountain/32", 0xf2a07a466bfb93c7ull}, {"drift/8", 0x4c829b7e26cd004aull},
    {"drift/16", 0xc4f975056b89e695ull},    {"drift/32", 0xa18ab4e112025305ull},
    {"bloom/8", 0x85f315a512b6f9cbull},     {"bloom/16", 0x272e956580208645ull},
    {"bloom/32", 0x663dfbbb45e39f1dull},    {"quads/8", 0xd857d2f62db6f375ull},
    {"quads/16", 0xf2960fd99123701dull},    {"quads/32", 0x931b099729c073f5ull},
    {"object/8", 0xe2c58587a1fd6bd9ull},    {"object/16", 0x881588e69ed356acull},
    {"object/32", 0x077c334e32b958bfull},   {"spline/8", 0xb03290e9cd5843aeull},
    {"spline/16", 0xa746ac2bd9b63efdull},   {"spline/32", 0x54bdb1662828acebull},
    {"focus/8", 0xca28cc43c40ad754ull},     {"focus/16", 0x5a3d4fae0a5a1856ull},
    {"focus/32", 0x17e8d8969ecc2813ull},
};

std::string sceneTool(const fs::path& dir, const std::string& args) {
    return quoted(dir) + " " + args + " --plugins '" + QUORVALE_SCENE_PLUGIN_DIR + "' --standins '" +
           QUORVALE_STANDIN_DIR + "'";
}

std::string renderArgs(const fs::path& project, const std::string& frames, const fs::path& out) {
    return "render --plugins '" + std::string(QUORVALE_PLUGIN_DIR) + "' --standins '" + QUORVALE_STANDIN_DIR +
           "' " + quoted(project) + " --frames " + frames + " --quiet --out " + quoted(out);
}

class ExampleScenes : public ::testing::TestWithParam<const char*> {};

// At a quarter of the size, in 8, 16 and 32 bits: frames 24 and 25 (about a second in, when most of
// a life's worth of particles is out) by one worker, against their golden hashes; in 32 bits, where no
// rounding hides a difference, frame 25 again by 2 and by 8 workers. (The tiled dispatch's own tests
// compare worker counts at every depth.)
TEST_P(ExampleScenes, RenderAtEveryDepthWithTheSamePixelsForAnyWorkerCount) {
    const std::string scene = GetParam();
    const TestDir test_dir;
    const fs::path& dir = test_dir;
    Result r = run(QUORVALE_SCENES_TOOL, sceneTool(dir, "--scene " + scene), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path project = dir / (scene + ".json");
    ASSERT_TRUE(fs::exists(project));

    struct Run {
        int workers;
        int first, last; // frames
    };
    const Run runs[] = {{1, 24, 25}, {2, 25, 25}, {8, 25, 25}};
    for (const int depth : {8, 16, 32}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        std::map<int, test_support::Png> single;       // by frame, as one worker drew it
        std::map<int, std::vector<float>> singleFloat; // the same, in 32 bits
        FrameHash golden;
        for (const Run& run_case : runs) {
            if (run_case.workers != 1 && depth != 32)
                continue;
            SCOPED_TRACE("workers " + std::to_string(run_case.workers));
            const fs::path out =
                dir / ("d" + std::to_string(depth) + "-t" + std::to_string(run_case.workers));
            r = run(QUORVALE_CLI,
                    renderArgs(project, std::to_string(run_case.first) + "-" + std::to_string(run_case.last),
                               out) +
                        " --downsample 4 --depth " + std::to_string(depth) + " --threads " +
                        std::to_string(run_case.workers),
                    dir);
            ASSERT_EQ(r.code, 0) << r.err;
            for (int f = run_case.first; f <= run_case.last; ++f) {
                SCOPED_TRACE("frame " + std::to_string(f));
                char name[32];
                std::snprintf(name, sizeof name, "frame_%04d.%s", f, depth == 32 ? "exr" : "png");
                // Float frames are compared by their float samples.
                const Exr exr = depth == 32 ? readExr(out / name) : Exr{};
                test_support::Png png =
                    depth == 32 ? asPng(exr) : test_support::readPng((out / name).string());
                ASSERT_EQ(png.width, 160);
                ASSERT_EQ(png.height, 90);
                EXPECT_EQ(png.bits, depth);
                ASSERT_EQ(png.rgba.size(), std::size_t(160 * 90 * 4));
                if (run_case.workers == 1) {
                    EXPECT_GE(pixelsOffBackground(png), 40u) << "no particles to be seen";
                    if (depth == 32) {
                        golden.add(exr);
                        singleFloat[f] = exr.rgba;
                    } else {
                        golden.add(png);
                    }
                    single[f] = std::move(png);
                    continue;
                }
                const std::vector<float>& want = singleFloat[f];
                if (exr.rgba != want) {
                    const auto at = std::mismatch(exr.rgba.begin(), exr.rgba.end(), want.begin(), want.end());
                    ADD_FAILURE() << "pixel " << (at.first - exr.rgba.begin()) / 4
                                  << " differs from the one drawn by one worker";
                }
            }
            if (run_case.workers == 1) {
                const std::string key = scene + "/" + std::to_string(depth);
                const auto want = kGoldenFrames.find(key);
                EXPECT_TRUE(want != kGoldenFrames.end() && want->second == golden.value)
                    << key << ": the frames hash to " << hex(golden.value) << ", not to "
                    << (want == kGoldenFrames.end() ? std::string("(none)") : hex(want->second));
            }
        }
    }
}

// A 32-bit frame keeps what the float image holds above 1 (glows, additive cores): written as the
// render writes it and read back from its OpenEXR file, float channels R, G, B and A, the value is
// there, the colour premultiplied by alpha; the 16-bit PNG of the same image clamps it.
TEST(ExampleScenesFloat, FloatFramesKeepValuesAboveOne) {
    const TestDir test_dir;
    const fs::path& dir = test_dir;
    host::Image image;
    image.allocate(4, 2, 32);
    const float core[4] = {1.0f, 2.5f, 1.25f, 0.5f}; // A, R, G, B
    const float half[4] = {0.5f, 3.0f, 0.2f, 0.0f};
    image.set(1, 0, core);
    image.set(2, 1, half);
    std::string error;
    ASSERT_TRUE(quorvale_cli::writeExr((dir / "frame.exr").string(), image, &error)) << error;
    const Exr exr = readExr(dir / "frame.exr");
    ASSERT_EQ(exr.width, 4);
    ASSERT_EQ(exr.height, 2);
    EXPECT_EQ(exr.channels, (std::vector<std::string>{"A:float", "B:float", "G:float", "R:float"}));
    const auto at = [&](int x, int y) {
        const auto first = exr.rgba.begin() + (y * 4 + x) * 4;
        return std::vector<float>(first, first + 4);
    };
    EXPECT_EQ(at(1, 0), (std::vector<float>{2.5f, 1.25f, 0.5f, 1.0f}));
    EXPECT_EQ(at(2, 1), (std::vector<float>{1.5f, 0.1f, 0.0f, 0.5f}));
    EXPECT_EQ(at(0, 0), (std::vector<float>{0, 0, 0, 0}));
    image.depth = 32;
    ASSERT_TRUE(host::writePng((dir / "frame.png").string(), image, &error)) << error;
    const test_support::Png png = test_support::readPng((dir / "frame.png").string());
    ASSERT_EQ(png.rgba.size(), std::size_t(4 * 2 * 4));
    EXPECT_EQ(png.rgba[4], 65535) << "the PNG clamps what the EXR keeps";
}

// The frame-speed reference scene at 160 x 90, frame 4 (about 50,000 particles), 8 bits: the same
// bytes as before, by one worker and by 8.
TEST(ExampleScenesGolden, ReferenceFrameKeepsItsBytes) {
    constexpr std::uint64_t kReference = 0xc2e9efa58990f817ull;
    const TestDir test_dir;
    const fs::path& dir = test_dir;
    Result r = run(QUORVALE_SCENES_TOOL, sceneTool(dir, "--scene reference --size 160,90"), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const int workers : {1, 8}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        const fs::path out = dir / ("t" + std::to_string(workers));
        r = run(QUORVALE_CLI,
                renderArgs(dir / "reference.json", "4-4", out) + " --threads " + std::to_string(workers),
                dir);
        ASSERT_EQ(r.code, 0) << r.err;
        const test_support::Png png = test_support::readPng((out / "frame_0004.png").string());
        ASSERT_EQ(png.rgba.size(), std::size_t(160 * 90 * 4));
        EXPECT_GE(pixelsOffBackground(png), 100u) << "no particles to be seen";
        FrameHash hash;
        hash.add(png);
        EXPECT_EQ(hex(hash.value), hex(kReference));
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ExampleScenes, ::testing::ValuesIn(kScenes));

// Frame 25 at half the size, 8 bits, as <build>/examples/review/NAME.png.
TEST_P(ExampleScenes, WritesAFrameForReview) {
    const std::string scene = GetParam();
    const TestDir test_dir;
    const fs::path& dir = test_dir;
    Result r = run(QUORVALE_SCENES_TOOL, sceneTool(dir, "--scene " + scene), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    r = run(QUORVALE_CLI, renderArgs(dir / (scene + ".json"), "25-25", dir / "frames") + " --downsample 2",
            dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path review = fs::path(QUORVALE_REVIEW_DIR);
    fs::create_directories(review);
    const fs::path png = review / (scene + ".png");
    // Copied beside it and renamed into place, so a run side by side never reads half a copy.
    const fs::path part = review / (scene + ".png." + std::to_string(getpid()));
    fs::copy_file(dir / "frames" / "frame_0025.png", part, fs::copy_options::overwrite_existing);
    fs::rename(part, png);
    EXPECT_EQ(test_support::readPng(png.string()).width, 320);
}

// What two scenes show, in pixels of frame 25 at a quarter of the size: the tiles facing the spot
// light from the camera's side are lit (cream texels far brighter than the grey background), and
// the ribbon takes the colours of the lights it passes (red at one end, blue at the other).
TEST(ExampleScenesLook, LitTilesAndAColouredRibbon) {
    const TestDir test_dir;
    const fs::path& dir = test_dir;
    for (const char* scene : {"quads", "spline"}) {
        Result r = run(QUORVALE_SCENES_TOOL, sceneTool(dir, std::string("--scene ") + scene), dir);
        ASSERT_EQ(r.code, 0) << r.err;
    }
    const auto frame = [&](const char* scene) {
        const fs::path out = dir / scene;
        const Result r =
            run(QUORVALE_CLI,
                renderArgs(dir / (std::string(scene) + ".json"), "25-25", out) + " --downsample 4", dir);
        EXPECT_EQ(r.code, 0) << r.err;
        return test_support::readPng((out / "frame_0025.png").string());
    };
    const test_support::Png quads = frame("quads");
    ASSERT_EQ(quads.rgba.size(), std::size_t(160 * 90 * 4));
    std::size_t bright = 0;
    for (std::size_t i = 0; i < quads.rgba.size(); i += 4)
        bright += quads.rgba[i] > 200 && quads.rgba[i + 1] > 160 ? 1 : 0;
    EXPECT_GE(bright, 200u) << "the tiles are not lit";

    const test_support::Png spline = frame("spline");
    ASSERT_EQ(spline.rgba.size(), std::size_t(160 * 90 * 4));
    // The reddest and the bluest particle pixels: red near "Path 1" on the left, blue near
    // "Path 4" on the right.
    long redX = -1, blueX = -1;
    int redScore = 0, blueScore = 0;
    for (std::size_t i = 0; i < spline.rgba.size(); i += 4) {
        const int red = spline.rgba[i], blue = spline.rgba[i + 2];
        const long x = long(i / 4 % 160);
        if (red - blue > redScore) {
            redScore = red - blue;
            redX = x;
        }
        if (blue - red > blueScore) {
            blueScore = blue - red;
            blueX = x;
        }
    }
    EXPECT_GT(redScore, 100);
    EXPECT_GT(blueScore, 100);
    EXPECT_LT(redX, 60);
    EXPECT_GT(blueX, 100);
}

// The size and particle-count options, read back through the host layer with the real plug-ins: the
// project names the main effect, which holds its graph of three nodes on three controls effects, and
// the positions, speeds and rate follow the options.
TEST(ExampleScenesTool, SizeAndParticleCountReachTheSavedProject) {
    const TestDir test_dir;
    const fs::path& dir = test_dir;
    const Result r = run(QUORVALE_SCENES_TOOL,
                         quoted(dir) + " --scene fountain --size 320,180 --particles 1200 --plugins '" +
                             QUORVALE_SCENE_PLUGIN_DIR + "'",
                         dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir / "drift.json")) << "only the named scene is written";

    host::Host h;
    std::string error;
    ASSERT_EQ(h.loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
    ASSERT_EQ(h.open((dir / "fountain.json").string(), &error), PF_Err_NONE) << error;
    host::Comp* comp = h.firstComp();
    ASSERT_NE(comp, nullptr);
    EXPECT_EQ(comp->item->width, 320);
    EXPECT_EQ(comp->item->height, 180);
    ASSERT_EQ(comp->layers.size(), 1u);
    const host::Layer& layer = *comp->layers[0];
    ASSERT_EQ(layer.effects.size(), 4u);
    EXPECT_EQ(layer.effects[0]->plugin->match_name, kMainMatch);
    auto find = [&](const char* match) -> const host::EffectInstance* {
        for (const auto& e : layer.effects)
            if (e->plugin->match_name == match)
                return e.get();
        return nullptr;
    };
    const host::EffectInstance* emitter = find("KM_Qorvle_cntrls_emitter_1");
    const host::EffectInstance* forces = find("KM_Qorvle_cntrls_air_1");
    const host::EffectInstance* particle = find("KM_Qorvle_cntrls_particle_1");
    ASSERT_TRUE(emitter != nullptr && forces != nullptr && particle != nullptr);
    struct Case {
        const host::EffectInstance* effect;
        int index;
        const char* name;
        int component;
        double expected;
    };
    const Case cases[] = {
        {emitter, 10, "Particles Per Second", 0, 1200 / 2.4}, // the rate that keeps 1200 alive
        {emitter, 11, "Origin XY", 0, 0.5 * 320},             // fractions of the composition
        {emitter, 11, "Origin XY", 1, 0.85 * 180},
        {emitter, 14, "Speed", 0, 280 * 0.5}, // pixels follow the height
        {forces, 7, "Gravity", 0, 220 * 0.5},
        {particle, 11, "Size (Pixels)", 0, 5 * 0.5},
        {particle, 8, "Life (Seconds)", 0, 2.4}, // times do not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(std::size_t(c.index), c.effect->streams.size());
        EXPECT_EQ(c.effect->streams[std::size_t(c.index)].name, c.name);
        EXPECT_NEAR(c.effect->streams[std::size_t(c.index)].value.v[std::size_t(c.component)], c.expected,
                    1e-9);
    }
    h.exit();
    for (const std::string& e : h.errors)
        ADD_FAILURE() << "host reported: " << e;
}

// The Object scene keeps its model path as one text; a preset saved of it names the model, collects
// it, and applied to a fresh project (with no presets root holding the model) it draws the model.
TEST(ExampleScenesPresets, TheObjectScenesModelTravelsWithItsPreset) {
    const TestDir test_dir;
    const fs::path& dir = test_dir;
    Result r = run(QUORVALE_SCENES_TOOL, sceneTool(dir, "--scene object --size 320,180"), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string plugins =
        "--plugins '" + std::string(QUORVALE_PLUGIN_DIR) + "' --standins '" + QUORVALE_STANDIN_DIR + "' ";
    const fs::path empty_root = dir / "root";
    fs::create_directories(empty_root);
    fs::create_directories(dir / "saved");
    const std::string root = "--presets-root " + quoted(empty_root) + " ";
    r = run(QUORVALE_CLI,
            "preset save " + plugins + root + quoted(dir / "object.json") +
                " --layer Particles --collect --to " + quoted(dir / "saved" / "Torus"),
            dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("1 file(s) collected"), std::string::npos) << r.err;
    ASSERT_TRUE(fs::exists(dir / "saved" / "Torus" / "torus.obj"));
    EXPECT_NE(slurp(dir / "saved" / "Torus.jsx").find("torus.obj"), std::string::npos);

    // Applied to the example project, the model comes from the preset's folder: particles are drawn.
    const fs::path applied = dir / "applied.json";
    r = run(QUORVALE_CLI,
            "preset apply " + plugins + root + quoted(fs::path(QUORVALE_EXAMPLES_DIR) / "basic.json") + " " +
                quoted(dir / "saved" / "Torus.jsx") + " --layer 1 --replace --out " + quoted(applied),
            dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
    r = run(QUORVALE_CLI, renderArgs(applied, "5-5", dir / "frames"), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GT(pixelsOffBackground(test_support::readPng((dir / "frames" / "frame_0005.png").string())), 50u);
}

// The model scenes, drawn by the OpenGL renderer on llvmpipe without a display: frame 25 at 160 x 90
// (in every depth for `models`, in 8 bits for the others; the OpenGL image does not depend on the
// worker count) with the models to be seen and no renderer error; the 8-bit frame is kept for review.
// In `models` the sides of the boxes turned to the spot light are brighter than those turned away
// from it, which the ambient light alone lights.
class ModelScenes : public ::testing::TestWithParam<const char*> {};

// Rec. 709 luma of a pixel of a PNG read as 16-bit samples (8-bit ones scaled).
double luma(const test_support::Png& png, std::size_t pixel) {
    const double scale = png.bits == 8 ? 1.0 / 255.0 : 1.0 / 65535.0;
    return scale * (0.2126 * png.rgba[pixel * 4] + 0.7152 * png.rgba[pixel * 4 + 1] +
                    0.0722 * png.rgba[pixel * 4 + 2]);
}

TEST_P(ModelScenes, DrawnByTheOpenGLRenderer) {
    const std::string scene = GetParam();
    const TestDir test_dir;
    const fs::path& dir = test_dir;
    Result r = run(QUORVALE_SCENES_TOOL, sceneTool(dir, "--scene " + scene), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<int> depths = scene == "models" ? std::vector<int>{8, 16, 32} : std::vector<int>{8};
    for (const int depth : depths) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        const fs::path out = dir / ("d" + std::to_string(depth));
        r = run(QUORVALE_CLI,
                renderArgs(dir / (scene + ".json"), "25-25", out) + " --downsample 4 --depth " +
                    std::to_string(depth),
                dir);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
        const test_support::Png png = depth == 32 ? asPng(readExr(out / "frame_0025.exr"))
                                                  : test_support::readPng((out / "frame_0025.png").string());
        ASSERT_EQ(png.width, 160);
        ASSERT_EQ(png.height, 90);
        const std::size_t drawn = pixelsOffBackground(png);
        EXPECT_GE(drawn, scene == "models" ? 800u : 300u) << "no models to be seen";
        if (scene != "models")
            continue;
        // The model pixels by brightness: the brightest fifth (sides facing the light) well above the
        // darkest fifth (sides turned away, lit by the ambient light alone), which is not black.
        std::map<std::vector<std::uint16_t>, std::size_t> counts;
        for (std::size_t i = 0; i + 4 <= png.rgba.size(); i += 4)
            ++counts[std::vector<std::uint16_t>(png.rgba.begin() + long(i), png.rgba.begin() + long(i) + 4)];
        auto background = counts.begin();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second > background->second)
                background = it;
        std::vector<double> lumas;
        for (std::size_t i = 0; i < png.rgba.size() / 4; ++i)
            if (!std::equal(background->first.begin(), background->first.end(),
                            png.rgba.begin() + long(i * 4)))
                lumas.push_back(luma(png, i));
        std::sort(lumas.begin(), lumas.end());
        const std::size_t fifth = lumas.size() / 5;
        ASSERT_GT(fifth, 0u);
        double dark = 0, bright = 0;
        for (std::size_t i = 0; i < fifth; ++i) {
            dark += lumas[i] / double(fifth);
            bright += lumas[lumas.size() - 1 - i] / double(fifth);
        }
        EXPECT_GT(dark, 0.02) << "the shadowed sides are black";
        EXPECT_GT(bright, 1.5 * dark) << "the lit sides are no brighter than the shadowed ones";
    }
    const fs::path review = fs::path(QUORVALE_REVIEW_DIR);
    fs::create_directories(review);
    const fs::path png = review / (scene + ".png");
    const fs::path part = review / (scene + ".png." + std::to_string(getpid()));
    fs::copy_file(dir / "d8" / "frame_0025.png", part, fs::copy_options::overwrite_existing);
    fs::rename(part, png);
    EXPECT_EQ(test_support::readPng(png.string()).width, 160);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ModelScenes, ::testing::Values("models", "torus_model", "text_model"));

// Bad input ends with a one-line error naming what was wrong, and writes no project.
TEST(ExampleScenesTool, BadInputGivesAOneLineErrorAndWritesNothing) {
    const TestDir test_dir;
    const fs::path& dir = test_dir;
    const std::string plugins = std::string(" --plugins '") + QUORVALE_SCENE_PLUGIN_DIR + "'";
    const fs::path out = dir / "out";
    struct Case {
        const char* name;
        std::string args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"no output folder", "--scene fountain" + plugins, 2, "OUT_DIR: missing"},
        {"unknown scene", quoted(out) + " --scene sunrise" + plugins, 2, "--scene sunrise: no such scene"},
        {"size of zero", quoted(out) + " --size 0,100" + plugins, 2, "--size 0,100"},
        {"size past the largest", quoted(out) + " --size 30001,100" + plugins, 2, "--size 30001,100"},
        {"size without a height", quoted(out) + " --size 640" + plugins, 2, "--size 640"},
        {"particles not a number", quoted(out) + " --particles many" + plugins, 2, "--particles many"},
        {"option without its value", quoted(out) + plugins + " --scene", 2, "--scene: needs a value"},
        {"unknown option", quoted(out) + " --fast" + plugins, 2, "--fast: unknown option"},
        {"no plug-in folder", quoted(out) + " --plugins '" + (dir / "none").string() + "'", 1,
         "plug-in folder not found"},
        {"no stand-in folder", quoted(out) + " --standins '" + (dir / "none").string() + "'" + plugins, 1,
         "stand-in folder not found"},
        {"a shading node without the stand-ins", quoted(out) + " --scene quads --standins none" + plugins, 1,
         "quads: the shading node needs the stand-in KM_Qorvle_cntrls_lights_1"},
        // The real plug-ins: their main effect has no scene request.
        {"plug-ins without the scene request", quoted(out) + " --plugins '" + QUORVALE_PLUGIN_DIR + "'", 1,
         "did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(QUORVALE_SCENES_TOOL, c.args, dir);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.err.rfind("make_example_scenes: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        bool wrote = false;
        for (const char* scene : kScenes)
            wrote = wrote || fs::exists(out / (std::string(scene) + ".json"));
        EXPECT_FALSE(wrote);
    }
}

// The particle controls' curve editors ("Size" and "Opacity" over life) in the effect-controls picture
// that `quorvale controls` writes, and an "Opacity" curve edited through its editor (both points
// dragged to the bottom), saved with the project and rendered again by the command-line host: the
// particles fade out of the frame.
TEST(ExampleScenesCurveEditor, DrawnInTheControlsPictureAndAnEditedCurveReachesTheFrames) {
    constexpr const char* kParticleMatch = "KM_Qorvle_cntrls_particle_1";
    constexpr int kSizeCurve = kParticleParamOverLifeSize;
    constexpr int kOpacityCurve = kParticleParamOverLifeOpacity;
    const TestDir test_dir;
    const fs::path& dir = test_dir;
    Result r = run(QUORVALE_SCENES_TOOL, sceneTool(dir, "--scene fountain --size 160,90"), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path project = dir / "fountain.json";

    host::Host h;
    std::string error;
    ASSERT_EQ(h.loadPlugins(QUORVALE_PLUGIN_DIR, &error), 8) << error;
    ASSERT_EQ(h.open(project.string(), &error), PF_Err_NONE) << error;
    host::Comp* comp = h.firstComp();
    ASSERT_TRUE(comp != nullptr && comp->layers.size() == 1u);
    host::Layer& layer = *comp->layers[0];
    host::EffectInstance* particle = nullptr;
    for (const auto& e : layer.effects)
        if (e->plugin->match_name == kParticleMatch)
            particle = e.get();
    ASSERT_NE(particle, nullptr);

    // 1. The picture: each curve editor's column 100 pixels into its area runs through its grey area,
    // plain above the curve and shaded below it, where the panel's background is darker.
    const fs::path picture = dir / "controls.png";
    r = run(QUORVALE_CLI,
            "controls --plugins '" + std::string(QUORVALE_PLUGIN_DIR) + "' --standins '" +
                QUORVALE_STANDIN_DIR + "' " + quoted(project) + " --layer " + std::to_string(layer.id) +
                " --out " + quoted(picture),
            dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const test_support::Png png = test_support::readPng(picture.string());
    ASSERT_GT(png.width, 0);
    const std::size_t channels = png.rgba.size() / (std::size_t(png.width) * std::size_t(png.height));
    host::ControlsPanel panel(h, layer, png.width);
    ASSERT_EQ(panel.draw(), PF_Err_NONE);
    ASSERT_EQ(panel.canvas().height(), png.height) << "the same layout as the command's";
    int editors = 0;
    for (const host::ControlsArea& a : panel.areas()) {
        if (a.effect != particle || a.area != PF_EA_CONTROL ||
            (a.index != kSizeCurve && a.index != kOpacityCurve))
            continue;
        ++editors;
        SCOPED_TRACE(a.index);
        int grey = 0;
        for (int y = a.top; y < a.top + a.height && y < png.height; ++y) {
            const std::size_t at =
                (std::size_t(y) * std::size_t(png.width) + std::size_t(a.left) + 100) * channels;
            const int v = png.rgba[at];
            if ((v == 51 || v == 46) && png.rgba[at + 1] == v && png.rgba[at + 2] == v)
                ++grey;
        }
        EXPECT_GE(grey, 80) << "the 100-pixel area";
    }
    EXPECT_EQ(editors, 2);

    // 2. The frame as the scene has it.
    const auto frame = [&](const fs::path& projectFile, const char* name) {
        const fs::path out = dir / name;
        const Result rendered = run(QUORVALE_CLI, renderArgs(projectFile, "20-20", out), dir);
        EXPECT_EQ(rendered.code, 0) << rendered.err;
        return pixelsOffBackground(test_support::readPng((out / "frame_0020.png").string()));
    };
    const std::size_t before = frame(project, "before");
    ASSERT_GT(before, 50u) << "particles in the frame";

    // 3. Every point of the opacity curve dragged to the bottom of its editor, then saved.
    {
        host::UiContext ui(h, *particle, PF_Window_EFFECT, 500, 140, kOpacityCurve, PF_EA_CONTROL);
        ASSERT_EQ(ui.open(), PF_Err_NONE);
        ASSERT_EQ(ui.draw(), PF_Err_NONE);
        // The stored points, each at its pixel centre: left + trunc(x * 190) + 5, top + trunc((1 - y) * 90)
        // + 5.
        const std::vector<uint8_t> unedited = h.handleBytes(particle->streams[kOpacityCurve].value.arb);
        LineGraphValue curve;
        ASSERT_TRUE(ReadLineGraphBlock(unedited.data(), unedited.size(), &curve));
        ASSERT_GE(curve.points.size(), 2u);
        for (auto k = curve.points.size(); k-- > 0;) {
            const float x = curve.points[k].x, y = curve.points[k].y;
            const int cx = int(x * 190) + 5;
            ASSERT_EQ(ui.dragFromTo(cx, int((1 - y) * 90) + 5, cx, 95), PF_Err_NONE);
            ASSERT_EQ(ui.draw(), PF_Err_NONE);
        }
        EXPECT_NE(h.handleBytes(particle->streams[kOpacityCurve].value.arb), unedited);
        ASSERT_EQ(ui.close(), PF_Err_NONE);
    }
    const fs::path edited = dir / "edited.json";
    ASSERT_EQ(h.save(edited.string(), &error), PF_Err_NONE) << error;
    h.exit();

    // 4. Rendered from the saved project: the particles are gone from the frame.
    const std::size_t after = frame(edited, "after");
    EXPECT_LT(after, before / 10) << "before " << before;
}

} // namespace
