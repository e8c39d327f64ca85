// The example preset of the "Text / Mask" emitter (examples/presets/text_outline.jsx): applied to the
// example project it makes a hidden text layer and emits red particles along its glyph outlines.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "host/src/host.h"
#include "host/src/json.h"
#include "host/src/text_layer.h"
#include "tests/support/png_file.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string rather
// than an error, so a failure shows only where the text is used.
std::string slurpText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every command runs through `run`, and its files go under the scratch directory `dir_`. The test
// body starts only if `SetUp` finds both the built effect and a text font; otherwise it is
// reported as skipped, not failed.
class TextPreset : public test_support::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        if (!fs::exists(std::string(QUORVALE_PLUGIN_DIR) + "/Quorvale_effect.so"))
            GTEST_SKIP() << "the main effect is not built in " << QUORVALE_PLUGIN_DIR;
        if (host::textFontPath().empty())
            GTEST_SKIP() << "no text font installed";
    }

    // `args` reaches the shell as written, so callers put their own single quotes around paths.
    // The ASSERT at the end returns from this function only, which is why callers wrap each call
    // in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void run(const std::string& args) {
        const fs::path err = dir_ / "stderr.txt";
        const std::string cmd = std::string("'") + QUORVALE_CLI + "' " + args + " --plugins '" +
                                QUORVALE_PLUGIN_DIR + "' --standins '" + QUORVALE_STANDIN_DIR +
                                "' >/dev/null 2>'" + err.string() + "'";
        const int status = std::system(cmd.c_str());
        // `std::system` returns a wait status, not the exit code: an exit code of 1 typically
        // arrives as 256. WEXITSTATUS has meaning only once WIFEXITED holds, so a process ended by
        // a signal fails on the first test.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << slurpText(err);
    }
};

// The preset's text layer is made at opacity 0, so the outline the particles trace is what shows. Its
// glyphs are found in a copy of the project whose text layer is at opacity 100: every red particle
// pixel lies near them, and the frame of the preset itself holds no glyph pixel.
TEST_F(TextPreset, ParticlesLieAlongTheGlyphsAndNowhereElse) {
    const fs::path project = dir_ / "text.json";
    ASSERT_NO_FATAL_FAILURE(run("preset apply '" + std::string(QUORVALE_SOURCE_DIR) +
                                "/examples/basic.json' '" + std::string(QUORVALE_SOURCE_DIR) +
                                "/examples/presets/text_outline.jsx' --layer 1 --out '" + project.string() +
                                "'"));
    // The same project with the text layer shown.
    host::Json doc = host::Json::parse(slurpText(project));
    bool text_layer = false;
    for (host::Json& layer : doc["compositions"].items()[0]["layers"].items())
        if (layer.has("type") && layer["type"].string() == "text") {
            text_layer = true;
            const std::string opacity = std::to_string(AEGP_LayerStream_OPACITY);
            // Streams are keyed by the stream number written as decimal text. Each lookup passes a
            // null on, so a gap at any level ends in the one assertion below.
            const host::Json* streams = layer.find("streams");
            const host::Json* stream = streams != nullptr ? streams->find(opacity) : nullptr;
            const host::Json* value = stream != nullptr ? stream->find("value") : nullptr;
            ASSERT_TRUE(value != nullptr && !value->items().empty()) << "the text layer keeps no opacity";
            // Checked before the value is overwritten, since this is the proof that the preset
            // itself hides the layer.
            EXPECT_EQ(value->items()[0].number(), 0);
            layer["streams"][opacity]["value"] = host::Json::parse("[100]");
        }
    // With no text layer found, both projects would be the same and the comparison below would
    // mean nothing.
    ASSERT_TRUE(text_layer);
    const fs::path shown = dir_ / "shown.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // render reads it.
    std::ofstream(shown, std::ios::binary) << doc.dump();
    ASSERT_NO_FATAL_FAILURE(run("render '" + project.string() + "' --frames 4-5 --quiet --out '" +
                                (dir_ / "out").string() + "'"));
    ASSERT_NO_FATAL_FAILURE(run("render '" + shown.string() + "' --frames 4-5 --quiet --out '" +
                                (dir_ / "shown").string() + "'"));
    for (int n : {4, 5}) {
        SCOPED_TRACE(n);
        char file[32];
        std::snprintf(file, sizeof file, "frame_%04d.png", n);
        const test_support::Png png = test_support::readPng((dir_ / "out" / file).string());
        const test_support::Png glyphs = test_support::readPng((dir_ / "shown" / file).string());
        ASSERT_EQ(png.width, 320);
        ASSERT_EQ(png.height, 180);
        ASSERT_EQ(glyphs.width, 320);
        ASSERT_EQ(glyphs.height, 180);
        // Scales a sample to 0..1 for either bit depth, so the thresholds below suit both. At
        // width 320, channel 1 of pixel (10, 2) is index (2 * 320 + 10) * 4 + 1 = 2601.
        auto channel = [](const test_support::Png& p, int x, int y, int c) {
            const double top = p.bits == 16 ? 65535.0 : 255.0;
            return p.rgba[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4 + std::size_t(c)] /
                   top;
        };
        // Needs all three channels above 0.8, so a red particle pixel, with green and blue below
        // 0.3, never counts as glyph.
        auto white = [&](const test_support::Png& p, int x, int y) {
            return channel(p, x, y, 0) > 0.8 && channel(p, x, y, 1) > 0.8 && channel(p, x, y, 2) > 0.8;
        };
        // The glyphs: white where the text layer is shown; the particles: red.
        std::vector<bool> glyph(std::size_t(png.width) * std::size_t(png.height));
        int glyph_pixels = 0, hidden_glyph_pixels = 0;
        // The mask must be complete before the particle pass, because `near_glyph` also looks at
        // rows below the current one.
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x) {
                glyph[std::size_t(y * png.width + x)] = white(glyphs, x, y);
                glyph_pixels += white(glyphs, x, y) ? 1 : 0;
                hidden_glyph_pixels += white(png, x, y) ? 1 : 0;
            }
        EXPECT_GT(glyph_pixels, 500) << "the shown text layer draws no glyphs";
        EXPECT_EQ(hidden_glyph_pixels, 0) << "the preset's text layer covers the particles";
        // Searches a 9 x 9 square, so a glyph pixel 4 across and 4 down still counts, but one 5
        // away on either axis does not.
        auto near_glyph = [&](int x, int y) {
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const int u = x + dx, v = y + dy;
                    // The test on `u` also prevents wrapping between rows: at width 320, u = -1
                    // and v = 3 would give index 959, the last pixel of row 2.
                    if (u >= 0 && v >= 0 && u < png.width && v < png.height &&
                        glyph[std::size_t(v * png.width + u)])
                        return true;
                }
            return false;
        };
        int particles = 0, stray = 0;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                if (channel(png, x, y, 0) > 0.5 && channel(png, x, y, 1) < 0.3 &&
                    channel(png, x, y, 2) < 0.3) {
                    ++particles;
                    stray += near_glyph(x, y) ? 0 : 1;
                }
        // Keeps the stray check from passing on a frame with no particles.
        EXPECT_GT(particles, 200);
        EXPECT_EQ(stray, 0);
    }
}

} // namespace
