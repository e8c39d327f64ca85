// The example presets of forces and fields (examples/presets): each applied to the example project
// through `quorvale preset apply` renders particles, and one measure of a rendered frame shows its
// manipulator at work, against the same preset with the manipulator's node switched off.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "host/src/json.h"
#include "tests/support/png_file.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Quoted for the shell.
std::string q(const fs::path& p) {
    std::string out = "'";
    out += p.string();
    out += '\'';
    return out;
}

// A rendered frame as the pixels that differ from its most common pixel (the background).
struct Frame {
    int width = 0, height = 0;
    std::vector<bool> particle; // row by row

    bool at(int x, int y) const { return particle[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    std::size_t count() const {
        std::size_t n = 0;
        for (bool b : particle)
            n += b;
        return n;
    }
};

Frame readFrame(const fs::path& path) {
    const test_support::Png png = test_support::readPng(path.string());
    Frame f;
    f.width = png.width;
    f.height = png.height;
    std::map<std::vector<std::uint16_t>, std::size_t> counts;
    const auto pixel = [&](std::size_t i) {
        return std::vector<std::uint16_t>(png.rgba.begin() + long(i * 4), png.rgba.begin() + long(i * 4 + 4));
    };
    const std::size_t n = png.rgba.size() / 4;
    for (std::size_t i = 0; i < n; ++i)
        ++counts[pixel(i)];
    std::vector<std::uint16_t> background;
    std::size_t most = 0;
    for (const auto& [value, k] : counts)
        if (k > most) {
            most = k;
            background = value;
        }
    f.particle.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        f.particle[i] = pixel(i) != background;
    return f;
}

// Measures of a frame's particle pixels.
double rowsWithParticles(const Frame& f) {
    int rows = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.at(x, y)) {
                ++rows;
                break;
            }
    return rows;
}

// The slope dy/dx of the least-squares line through the particle pixels (y grows downwards).
double slope(const Frame& f) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.at(x, y)) {
                n += 1;
                sx += x;
                sy += y;
                sxx += double(x) * x;
                sxy += double(x) * y;
            }
    const double var = sxx - sx * sx / n;
    return var > 0 ? (sxy - sx * sy / n) / var : std::numeric_limits<double>::quiet_NaN();
}

// Particle pixels within `radius` of (cx, cy).
std::function<double(const Frame&)> pixelsNear(double cx, double cy, double radius) {
    return [=](const Frame& f) {
        double n = 0;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (f.at(x, y) && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    n += 1;
        return n;
    };
}

// All particle pixels of the frame.
double particlePixels(const Frame& f) {
    return double(f.count());
}

struct Range {
    double low, high;
};
constexpr double kMany = std::numeric_limits<double>::infinity();

// A measure of one frame, with the range it falls in with the manipulator on and with it off.
struct Check {
    int frame;
    const char* what;
    std::function<double(const Frame&)> measure;
    Range on, off;
};

struct Case {
    const char* preset;
    const char* node_type;   // the manipulator's node in the preset
    std::vector<int> frames; // rendered, ascending
    std::vector<Check> checks;
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.preset;
}

// The presets are made at 320 x 180, the example project's size, so their places are its pixels.
const Case kCases[] = {
    // A line of births 320 wide at y = 50, falling straight down: the noise bends it into a wave.
    {"turbulence",
     "Turbulence",
     {8, 9},
     {{9, "rows holding particles", rowsWithParticles, {45, kMany}, {0, 30}}}},
    // A horizontal line of births turned by "Rotation Z" 40 about its centre: tan 40 = 0.839.
    {"transform", "Transform", {8, 9}, {{9, "slope of the line", slope, {0.79, 0.89}, {-0.03, 0.03}}}},
    // Births fill the frame; the sphere of size 55 at the centre pushes those inside onto its surface.
    {"sphere_field",
     "Fields",
     {8, 9},
     {{9, "pixels inside the sphere", pixelsNear(160, 90, 40), {0, 0}, {100, kMany}}}},
    // The light "Path Light" is keyed at (50, 140) at 0 s, the emitter's place, (160, 40) at 0.2 s (frame
    // 5) and (270, 140) at 0.36 s (frame 9): the oldest particles are where the light is.
    {"motion_light",
     "Motion",
     {5, 9},
     {{5, "pixels at the light", pixelsNear(160, 40, 10), {20, kMany}, {0, 0}},
      {5, "pixels at the light's later place", pixelsNear(270, 140, 10), {0, 0}, {0, 0}},
      {9, "pixels at the light", pixelsNear(270, 140, 10), {20, kMany}, {0, 0}}}},
    // Births at (40, 90), where "Path Light" starts; each gets twelve copies at the light's places
    // 0.08 s apart on its arch through (160, 30) at 0.5 s to (280, 90) at 1 s.
    {"replica_path",
     "ReplicatorEmitter",
     {8, 9},
     {{9, "particle pixels", particlePixels, {800, kMany}, {0, 300}},
      {9, "pixels at the arch's top", pixelsNear(155, 32, 8), {20, kMany}, {0, 0}},
      {9, "pixels at the light's last place", pixelsNear(270, 85, 8), {20, kMany}, {0, 0}}}},
    // Births at (280, 90), the first of four lights in the composition's order; thirty copies along
    // the spline through all four.
    {"replica_spline",
     "ReplicatorEmitter",
     {8, 9},
     {{9, "particle pixels", particlePixels, {800, kMany}, {0, 300}},
      {9, "pixels at the second light", pixelsNear(200, 145, 8), {20, kMany}, {0, 0}},
      {9, "pixels at the third light", pixelsNear(110, 35, 8), {20, kMany}, {0, 0}},
      {9, "pixels at the last light", pixelsNear(40, 90, 8), {20, kMany}, {0, 0}}}},
};

class ForcePresets : public test_support::ScratchDirTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        if (!fs::exists(std::string(QUORVALE_PLUGIN_DIR) + "/Quorvale_effect.so"))
            GTEST_SKIP() << "the main effect is not built in " << QUORVALE_PLUGIN_DIR;
    }

    // Runs the command-line host; its standard error on failure.
    void run(const std::string& args) {
        const fs::path err = dir_ / "stderr.txt";
        const std::string cmd = std::string("'") + QUORVALE_CLI + "' " + args + " --plugins '" +
                                QUORVALE_PLUGIN_DIR + "' --standins '" + QUORVALE_STANDIN_DIR +
                                "' >/dev/null 2>" + q(err);
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << slurp(err);
    }

    // Applies the preset to the example project and renders the frames into `name`/, one call per run
    // of consecutive frames.
    void applyAndRender(const fs::path& preset, const std::string& name, const std::vector<int>& frames) {
        const fs::path project = dir_ / (name + ".json");
        run("preset apply " + q(std::string(QUORVALE_SOURCE_DIR) + "/examples/basic.json") + " " + q(preset) +
            " --layer 1 --out " + q(project));
        for (std::size_t i = 0; i < frames.size();) {
            std::size_t j = i;
            while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1)
                ++j;
            run("render " + q(project) + " --frames " + std::to_string(frames[i]) + "-" +
                std::to_string(frames[j]) + " --quiet --out " + q(dir_ / name));
            i = j + 1;
        }
    }

    Frame frame(const std::string& name, int n) {
        char file[32];
        std::snprintf(file, sizeof file, "frame_%04d.png", n);
        return readFrame(dir_ / name / file);
    }
};

// A copy of the preset with the node of that type switched off.
std::string switchedOff(const fs::path& preset, const std::string& node_type) {
    host::Json doc = host::Json::parse(slurp(preset));
    int found = 0;
    for (host::Json& node : doc["nodes"].items())
        if (const host::Json* type = node.find("nodeType"); type && type->string() == node_type) {
            node["switch_active"] = host::Json(0);
            ++found;
        }
    EXPECT_EQ(found, 1) << node_type;
    return doc.dump();
}

} // namespace

TEST_P(ForcePresets, RendersParticlesThatTheManipulatorMoves) {
    const Case& c = GetParam();
    const fs::path preset = std::string(QUORVALE_SOURCE_DIR) + "/examples/presets/" + c.preset + ".jsx";
    ASSERT_NO_FATAL_FAILURE(applyAndRender(preset, "on", c.frames));
    ASSERT_NO_FATAL_FAILURE(
        applyAndRender(write("off.jsx", switchedOff(preset, c.node_type)), "off", c.frames));

    for (int n : c.frames) {
        const Frame on = frame("on", n);
        ASSERT_EQ(on.width, 320) << "frame " << n;
        ASSERT_EQ(on.height, 180) << "frame " << n;
        EXPECT_GT(on.count(), 50u) << "no particles in frame " << n;
        EXPECT_GT(frame("off", n).count(), 50u)
            << "no particles in frame " << n << " without the manipulator";
    }
    for (const Check& k : c.checks) {
        SCOPED_TRACE(std::string(k.what) + " in frame " + std::to_string(k.frame));
        const double on = k.measure(frame("on", k.frame));
        const double off = k.measure(frame("off", k.frame));
        EXPECT_GE(on, k.on.low);
        EXPECT_LE(on, k.on.high);
        EXPECT_GE(off, k.off.low);
        EXPECT_LE(off, k.off.high);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ForcePresets, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.preset);
                         });

namespace {

// The layer-set example (examples/presets/layer_set.jsx): a Source node of the layer-set type names
// the preset's two footage layers (amber and teal, under the example presets root) and feeds a
// particle node of the "Texture" shape.
class LayerSetPreset : public test_support::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        if (!fs::exists(std::string(QUORVALE_PLUGIN_DIR) + "/Quorvale_effect.so"))
            GTEST_SKIP() << "the main effect is not built in " << QUORVALE_PLUGIN_DIR;
    }

    void run(const std::string& args) {
        const fs::path err = dir_ / "stderr.txt";
        const std::string cmd = std::string("'") + QUORVALE_CLI + "' " + args + " --plugins '" +
                                QUORVALE_PLUGIN_DIR + "' --standins '" + QUORVALE_STANDIN_DIR +
                                "' >/dev/null 2>" + q(err);
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << slurp(err);
    }
};

// Pixels of a frame within `tolerance` (of full scale) of an 8-bit colour.
std::size_t pixelsOfColour(const test_support::Png& png, int red, int green, int blue, double tolerance) {
    const double full = png.bits == 16 ? 65535.0 : 255.0;
    std::size_t n = 0;
    for (std::size_t i = 0; i + 4 <= png.rgba.size(); i += 4) {
        const double d[] = {png.rgba[i] / full - red / 255.0, png.rgba[i + 1] / full - green / 255.0,
                            png.rgba[i + 2] / full - blue / 255.0};
        n += std::fabs(d[0]) <= tolerance && std::fabs(d[1]) <= tolerance && std::fabs(d[2]) <= tolerance;
    }
    return n;
}

} // namespace

// The particles take their textures from both layers of the set: both colours are in the frame, and
// neither layer shows by itself (they lie outside the composition).
TEST_F(LayerSetPreset, ParticlesAreTexturedFromTheSetsLayers) {
    const std::string examples = std::string(QUORVALE_SOURCE_DIR) + "/examples";
    const fs::path project = dir_ / "layer_set.json";
    ASSERT_NO_FATAL_FAILURE(run("preset apply " + q(examples + "/basic.json") + " " +
                                q(examples + "/presets/layer_set.jsx") + " --layer 1 --out " + q(project) +
                                " --presets-root " + q(examples + "/presets/root")));
    ASSERT_NO_FATAL_FAILURE(
        run("render " + q(project) + " --frames 8-8 --quiet --out " + q(dir_ / "frames")));
    const test_support::Png png = test_support::readPng((dir_ / "frames" / "frame_0008.png").string());
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 180);
    EXPECT_GT(pixelsOfColour(png, 250, 170, 20, 0.08), 100u) << "no amber particles";
    EXPECT_GT(pixelsOfColour(png, 20, 190, 170, 0.08), 100u) << "no teal particles";
}
