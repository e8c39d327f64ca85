// The example preset of the "Text / Mask" emitter (examples/presets/text_outline.jsx): applied to the
// example project it makes a text layer and emits red particles along its glyph outlines, which the
// layer's white glyphs show in the same frame.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "host/src/text_layer.h"
#include "tests/support/png_file.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::string slurpText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TextPreset : public test_support::ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        if (!fs::exists(std::string(QUORVALE_PLUGIN_DIR) + "/Quorvale_effect.so"))
            GTEST_SKIP() << "the main effect is not built in " << QUORVALE_PLUGIN_DIR;
        if (host::textFontPath().empty())
            GTEST_SKIP() << "no text font installed";
    }

    void run(const std::string& args) {
        const fs::path err = dir_ / "stderr.txt";
        const std::string cmd = std::string("'") + QUORVALE_CLI + "' " + args + " --plugins '" +
                                QUORVALE_PLUGIN_DIR + "' --standins '" + QUORVALE_STANDIN_DIR +
                                "' >/dev/null 2>'" + err.string() + "'";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << slurpText(err);
    }
};

TEST_F(TextPreset, ParticlesLieAlongTheGlyphsAndNowhereElse) {
    const fs::path project = dir_ / "text.json";
    ASSERT_NO_FATAL_FAILURE(run("preset apply '" + std::string(QUORVALE_SOURCE_DIR) + "/examples/basic.json' '" +
                                std::string(QUORVALE_SOURCE_DIR) + "/examples/presets/text_outline.jsx' --layer 1 --out '" +
                                project.string() + "'"));
    ASSERT_NO_FATAL_FAILURE(run("render '" + project.string() + "' --frames 4-5 --quiet --out '" +
                                (dir_ / "out").string() + "'"));
    for (int n : {4, 5}) {
        SCOPED_TRACE(n);
        char file[32];
        std::snprintf(file, sizeof file, "frame_%04d.png", n);
        const test_support::Png png = test_support::readPng((dir_ / "out" / file).string());
        ASSERT_EQ(png.width, 320);
        ASSERT_EQ(png.height, 180);
        const double top = png.bits == 16 ? 65535.0 : 255.0;
        auto channel = [&](int x, int y, int c) {
            return png.rgba[(std::size_t(y) * std::size_t(png.width) + std::size_t(x)) * 4 + std::size_t(c)] / top;
        };
        // The glyphs: white; the particles: red.
        std::vector<bool> glyph(std::size_t(png.width) * std::size_t(png.height));
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                glyph[std::size_t(y * png.width + x)] =
                    channel(x, y, 0) > 0.8 && channel(x, y, 1) > 0.8 && channel(x, y, 2) > 0.8;
        auto near_glyph = [&](int x, int y) {
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const int u = x + dx, v = y + dy;
                    if (u >= 0 && v >= 0 && u < png.width && v < png.height && glyph[std::size_t(v * png.width + u)])
                        return true;
                }
            return false;
        };
        int particles = 0, stray = 0;
        for (int y = 0; y < png.height; ++y)
            for (int x = 0; x < png.width; ++x)
                if (channel(x, y, 0) > 0.5 && channel(x, y, 1) < 0.3 && channel(x, y, 2) < 0.3) {
                    ++particles;
                    stray += near_glyph(x, y) ? 0 : 1;
                }
        EXPECT_GT(particles, 200);
        EXPECT_EQ(stray, 0);
    }
}

} // namespace
