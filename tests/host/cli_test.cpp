// The command-line host: output on good input, one-line errors and exit codes on bad input.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/png_file.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int code = -1;
    std::string out, err;
};

// `env` goes before the command ("env -u NAME" and the like).
Result run(const std::string& args, const std::string& env = "") {
    // Each test has its own capture files: CTest runs the tests of this file side by side.
    std::string dir = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-cli/" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
    std::string cmd =
        env + (env.empty() ? "'" : " '") + QUORVALE_CLI + "' " + args + " >'" + out + "' 2>'" + err + "'";
    int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const std::string& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

using test_support::Png;
using test_support::readPng;

// Every pixel of the frame at `path` is `rgba`, in a `width` x `height` RGBA picture of `bits` bits.
void expectSolidFrame(const std::string& path, int bits, const std::vector<uint16_t>& rgba, int width = 32,
                      int height = 16) {
    SCOPED_TRACE(path);
    const Png png = readPng(path);
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    EXPECT_EQ(png.bits, bits);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_RGBA);
    ASSERT_EQ(png.rgba.size(), size_t(width) * size_t(height) * 4u);
    for (size_t i = 0; i < png.rgba.size(); i += 4)
        ASSERT_EQ(std::vector<uint16_t>(png.rgba.begin() + long(i), png.rgba.begin() + long(i) + 4), rgba)
            << "pixel " << i / 4;
}

std::string plugins() {
    return std::string("--plugins '") + QUORVALE_HOST_TEST_PLUGIN_DIR + "' ";
}

std::string project(const std::string& name, const std::string& text) {
    // Each test has its own capture files: CTest runs the tests of this file side by side.
    std::string dir = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-cli/" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    std::string path = dir + "/" + name + ".json";
    std::ofstream(path) << text;
    return path;
}

const char* kProject = R"({
  "format": "quorvale-project", "bit_depth": 8,
  "compositions": [{"name": "Main", "width": 32, "height": 16, "fps": 25, "duration": 0.4,
    "layers": [{"type": "solid", "name": "Blue", "color": [0, 0, 1],
      "effects": [{"match_name": "QRV Host Test Effect"}]}]}]
})";

// kProject with the test effect sending status texts: "Mode" 1 sends one without a count, 3 adds
// "Quorvale: <10 x (frame + 1)> Particles" (see the test effect), 2 sends none.
std::string statusProject(int mode) {
    std::string t = kProject;
    const std::string effect = "{\"match_name\": \"QRV Host Test Effect\"}";
    t.replace(t.find(effect), effect.size(),
              "{\"match_name\": \"QRV Host Test Effect\", \"params\": [{\"index\": 1, \"value\": [10]}, "
              "{\"index\": 2, \"value\": [" +
                  std::to_string(mode) + "]}]}");
    return t;
}

// A pseudo-terminal pair, raw (so nothing is translated); `error` says why none could be opened
// (a root without /dev/pts, for one).
struct Terminal {
    int master = -1, slave = -1;
    std::string error;
    Terminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0) {
            error = std::string("posix_openpt: ") + std::strerror(errno);
            return;
        }
        if (grantpt(master) != 0 || unlockpt(master) != 0) {
            error = std::string("grantpt/unlockpt: ") + std::strerror(errno);
            return;
        }
        const char* name = ptsname(master);
        slave = name ? open(name, O_RDWR | O_NOCTTY) : -1;
        if (slave < 0) {
            error = std::string("opening the terminal's slave side: ") + std::strerror(errno);
            return;
        }
        termios raw{};
        tcgetattr(slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    ~Terminal() {
        if (slave >= 0)
            close(slave);
        if (master >= 0)
            close(master);
    }
    bool ok() const { return error.empty(); }
};

// Runs the command line with standard error on a fresh terminal and standard output to nowhere;
// gives what the terminal received and the exit code.
Result runOnTerminal(const std::vector<std::string>& args) {
    Result r;
    Terminal t;
    if (!t.ok()) {
        r.err = t.error;
        return r;
    }
    std::vector<std::string> all{QUORVALE_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(t.slave, STDERR_FILENO);
        close(t.master);
        close(t.slave);
        execv(QUORVALE_CLI, argv.data());
        _exit(127);
    }
    close(t.slave);
    t.slave = -1;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(t.master, buf, sizeof buf);
        if (n > 0)
            r.err.append(buf, size_t(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // the child closed the terminal
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string outFolder(const std::string& name) {
    const std::string out = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-cli/" + name;
    fs::remove_all(out);
    return out;
}

} // namespace

TEST(HostCli, RendersFramesOfAProject) {
    std::string out = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-cli/frames";
    fs::remove_all(out);
    Result r =
        run("render " + plugins() + "'" + project("good", kProject) + "' --frames 1-3 --out '" + out + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* f : {"frame_0001.png", "frame_0002.png", "frame_0003.png"})
        EXPECT_TRUE(fs::exists(out + "/" + f)) << f;
    EXPECT_FALSE(fs::exists(out + "/frame_0000.png"));
    // The test effect passes its input through: the blue solid, opaque, on every pixel.
    for (const char* f : {"frame_0001.png", "frame_0002.png", "frame_0003.png"})
        expectSolidFrame(out + "/" + f, 8, {0, 0, 255, 255});
    r = run("render " + plugins() + "'" + project("good", kProject) + "' --frames 0-0 --depth 16 --out '" +
            out + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    expectSolidFrame(out + "/frame_0000.png", 16, {0, 0, 65535, 65535});
}

// The example project through the real plug-ins: the main effect renders its solid's layer through
// its render job, which starts a layer that is not an adjustment layer from transparent black instead of
// a copy of the solid; with no particles drawn the frame is the composition's black background.
TEST(HostCli, RendersTheExampleProjectThroughTheMainEffectInEightAndSixteenBits) {
    if (!fs::exists(std::string(QUORVALE_PLUGIN_DIR) + "/Quorvale_effect.so"))
        GTEST_SKIP() << "the main effect is not built in " << QUORVALE_PLUGIN_DIR;
    const std::string example = std::string(QUORVALE_SOURCE_DIR) + "/examples/basic.json";
    const std::string out = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-cli/example";
    struct Case {
        int depth;
        std::vector<uint16_t> rgba;
    };
    const Case cases[] = {{8, {0, 0, 0, 255}}, {16, {0, 0, 0, 65535}}};
    for (const Case& c : cases) {
        const std::string dir = out + std::to_string(c.depth);
        fs::remove_all(dir);
        Result r = run("render --plugins '" + std::string(QUORVALE_PLUGIN_DIR) + "' '" + example +
                       "' --frames 0-0 --depth " + std::to_string(c.depth) + " --out '" + dir + "'");
        ASSERT_EQ(r.code, 0) << r.err;
        expectSolidFrame(dir + "/frame_0000.png", c.depth, c.rgba, 320, 180);
    }
}

// The editor of the example project's main effect, drawn through the editor panel.
TEST(HostCli, DrawsTheEditorOfTheFirstMainEffect) {
    if (!fs::exists(std::string(QUORVALE_PLUGIN_DIR) + "/Quorvale_effect.so"))
        GTEST_SKIP() << "the main effect is not built in " << QUORVALE_PLUGIN_DIR;
    const std::string example = std::string(QUORVALE_SOURCE_DIR) + "/examples/basic.json";
    const std::string png = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-cli/editor.png";
    const std::string real = "--plugins '" + std::string(QUORVALE_PLUGIN_DIR) + "' ";
    fs::remove(png);
    Result r = run(real + "editor '" + example + "' --size 300x200 --out '" + png + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    const Png picture = readPng(png);
    EXPECT_EQ(picture.width, 300);
    EXPECT_EQ(picture.height, 200);

    struct Case {
        const char* name;
        std::string args;
        const char* expect;
        int code;
    } cases[] = {
        {"no out", real + "editor '" + example + "'", "--out", 2},
        {"size without x", real + "editor '" + example + "' --size 300 --out '" + png + "'", "--size 300", 2},
        {"size 0", real + "editor '" + example + "' --size 0x10 --out '" + png + "'", "--size 0x10", 2},
        {"no main effect", plugins() + "editor " + project("plain", kProject) + " --out '" + png + "'",
         "no effect with an editor", 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        r = run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(HostCli, ListsEffectsAndParameters) {
    Result r = run(plugins() + "effects");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "QRV Host Test Effect\tHost Test Effect\tTests\t1.0.0d1\n");
    r = run(plugins() + "params 'QRV Host Test Effect'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "0\tInput\tlayer\tnone\n"
                     "1\tAmount\tfloat_slider\t50\n"
                     "2\tMode\tpopup\t2\n"
                     "3\tEnable\tcheckbox\t1\n"
                     "4\tTint\tcolor\t255,255,0,0\n"
                     "5\tCentre\tpoint\t50,50\n"
                     "6\tData\tarbitrary\t-\n"
                     "7\tHidden\tfloat_slider\t0\n");
    r = run("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("usage: quorvale render"), std::string::npos);
}

TEST(HostCli, BadInputGivesOneLineAndANonZeroExit) {
    std::string good = project("good", kProject);
    std::string out = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-cli/bad-out";
    std::string layer_bad = kProject;
    layer_bad.replace(layer_bad.find("\"solid\""), 7, "\"laser\"");
    std::string effect_bad = kProject;
    effect_bad.replace(effect_bad.find("QRV Host Test Effect"), 20, "No Such Effect");
    struct Case {
        const char* name;
        std::string args;
        const char* expect;
    } cases[] = {
        {"no arguments", "", "usage"},
        {"missing file", "render " + plugins() + "/no/such.json --frames 0-1 --out " + out, "no such file"},
        {"broken json",
         "render " + plugins() + project("broken", "{\"compositions\": [") + " --frames 0-1 --out " + out,
         "line"},
        {"unknown layer", "render " + plugins() + project("layer", layer_bad) + " --frames 0-1 --out " + out,
         "unknown layer type"},
        {"unknown effect",
         "render " + plugins() + project("effect", effect_bad) + " --frames 0-1 --out " + out,
         "unknown effect"},
        {"backwards range", "render " + plugins() + good + " --frames 5-2 --out " + out,
         "impossible frame range"},
        {"range past the end", "render " + plugins() + good + " --frames 0-99 --out " + out,
         "impossible frame range"},
        {"bad range", "render " + plugins() + good + " --frames x-2 --out " + out, "--frames"},
        {"bad depth", "render " + plugins() + good + " --frames 0-1 --depth 12 --out " + out, "--depth"},
        {"no out", "render " + plugins() + good + " --frames 0-1", "--out"},
        {"unknown effect params", plugins() + "params 'Nope'", "no such effect"},
        {"unknown option", "render --fast", "unknown option"},
        {"downsample 0", "render " + plugins() + good + " --frames 0-1 --downsample 0 --out " + out,
         "--downsample 0"},
        {"downsample past 256",
         "render " + plugins() + good + " --frames 0-1 --downsample 2,257 --out " + out,
         "--downsample 2,257"},
        {"downsample not a number",
         "render " + plugins() + good + " --frames 0-1 --downsample two --out " + out, "--downsample two"},
        {"downsample half", "render " + plugins() + good + " --frames 0-1 --downsample 2, --out " + out,
         "--downsample 2,"},
        {"downsample signed", "render " + plugins() + good + " --frames 0-1 --downsample +2 --out " + out,
         "--downsample +2"},
        {"threads 0", "render " + plugins() + good + " --frames 0-1 --threads 0 --out " + out, "--threads 0"},
        {"threads past 256", "render " + plugins() + good + " --frames 0-1 --threads 257 --out " + out,
         "--threads 257"},
        {"threads negative", "render " + plugins() + good + " --frames 0-1 --threads -3 --out " + out,
         "--threads -3"},
        {"threads without a value",
         "render " + plugins() + good + " --frames 0-1 --out " + out + " --threads",
         "--threads: needs a value"},
        {"no plug-in folder", "--plugins /no/such/folder effects", "plug-in folder not found"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run(c.args);
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        if (c.args.empty())
            continue; // the usage text
        EXPECT_EQ(r.err.rfind("quorvale: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(HostCli, HostileProjectsGiveOneLineAndANonZeroExit) {
    const std::string out = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-cli/hostile-out";
    auto changed = [](const std::string& from, const std::string& to) {
        std::string t = kProject;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        const char* name;
        std::string text;
        const char* expect;
    } cases[] = {
        {"long", changed("\"duration\": 0.4", "\"duration\": 1e300"),
         "compositions[0].duration: 1e+300 is out of range"},
        {"effects", changed("\"effects\": [{\"match_name\": \"QRV Host Test Effect\"}]", "\"effects\": 5"),
         "compositions[0].layers[0].effects: expected a list"},
        {"layer", changed("\"layers\": [{", "\"layers\": [7, {"),
         "compositions[0].layers[0]: expected an object"},
        {"camera", changed("\"type\": \"solid\"", "\"type\": \"camera\""),
         "compositions[0].layers[0].effects: a camera carries no effects"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r =
            run("render " + plugins() + "'" + project(c.name, c.text) + "' --frames 0-0 --out '" + out + "'");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.rfind("quorvale: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(HostCli, ARenderNeedingMoreMemoryThanTheMachineHasEndsWithOneLine) {
    // 30000 x 30000 in float: the frame, the solid and the effect's output take 13.4 GiB each.
    const uint64_t need = 3 * uint64_t(30000) * 30000 * 16;
    const uint64_t physical = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGE_SIZE));
    if (physical >= need)
        GTEST_SKIP() << "this machine has the memory for the frame";
    std::string text = kProject;
    for (auto [from, to] : {std::pair<std::string, std::string>{"\"bit_depth\": 8", "\"bit_depth\": 32"},
                            {"\"width\": 32, \"height\": 16", "\"width\": 30000, \"height\": 30000"}})
        text.replace(text.find(from), from.size(), to);
    const std::string out = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host-cli/huge-out";
    fs::remove_all(out);
    Result r =
        run("render " + plugins() + "'" + project("huge", text) + "' --frames 0-0 --out '" + out + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("quorvale: render: frame 0: out of memory: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(out + "/frame_0000.png"));
}

// The times of a progress line (elapsed, left) as a pattern: whatever the machine's speed.
static std::string progressTimes() {
    return ", elapsed ([0-9]+\\.[0-9] s|[0-9]+ min [0-9]{2} s|[0-9]+ h [0-9]{2} min), left "
           "([0-9]+\\.[0-9] s|[0-9]+ min [0-9]{2} s|[0-9]+ h [0-9]{2} min)";
}

// Text for a pattern, its special characters escaped.
static std::string literal(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// Progress on standard error when it is no terminal: one line a frame with its number as in the file
// name, its place, time, the particle count of its last status text, the time since the render
// started and an estimate of the time left, then a closing line; --quiet leaves it all out.
TEST(HostCli, ProgressIsOneLineAFrameWithTheParticleCount) {
    const std::string out = outFolder("progress");
    struct Case {
        const char* name;
        int mode;
        std::string flags;
        std::vector<std::string> particles; // per frame; empty = no progress at all
    } cases[] = {
        {"a count each frame", 3, "", {"20", "30", "40"}},
        {"a last text without a count", 1, "", {"-", "-", "-"}},
        {"no status text", 2, "", {"-", "-", "-"}},
        {"quiet", 3, "--quiet ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run("render " + plugins() + c.flags + "'" + project("status", statusProject(c.mode)) +
                       "' --frames 1-3 --out '" + out + "'");
        ASSERT_EQ(r.code, 0) << r.err;
        std::string want;
        for (size_t i = 0; i < c.particles.size(); ++i) {
            char line[128];
            std::snprintf(line, sizeof line, "quorvale: frame %04zu (%zu of 3), time %.3f s, particles %s",
                          i + 1, i + 1, double(i + 1) / 25, c.particles[i].c_str());
            want += literal(line) + progressTimes() + "\n";
        }
        if (!c.particles.empty())
            want += literal("quorvale: rendered 3 frames to " + out + "\n");
        EXPECT_TRUE(std::regex_match(r.err, std::regex(want))) << r.err;
        EXPECT_TRUE(fs::exists(out + "/frame_0003.png"));
    }
}

// A frame written while the next renders: when the write of a frame in the middle of the range fails
// (its name is taken by a folder), the command ends with the one line naming its file and exit 1, the
// frames before it are written whole, and no later frame is shown as rendered or left in the folder.
TEST(HostCli, AFailedWriteEndsTheRenderBeforeLaterFrames) {
    const std::string out = outFolder("write-fails");
    fs::create_directories(out + "/frame_0002.png");
    Result r = run("render " + plugins() + "'" + project("status", statusProject(3)) +
                   "' --frames 0-4 --out '" + out + "'");
    EXPECT_EQ(r.code, 1) << r.err;
    const std::string last_line = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
    EXPECT_EQ(last_line.rfind("quorvale: " + out + "/frame_0002.png: ", 0), 0u) << r.err;
    for (const char* shown : {"frame 0000", "frame 0001", "frame 0002"})
        EXPECT_NE(r.err.find(shown), std::string::npos) << shown << "\n" << r.err;
    for (const char* hidden : {"frame 0003", "frame 0004", "rendered 5 frames"})
        EXPECT_EQ(r.err.find(hidden), std::string::npos) << hidden << "\n" << r.err;
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(out))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame_0000.png", "frame_0001.png", "frame_0002.png"}));
    for (const char* f : {"frame_0000.png", "frame_0001.png"})
        EXPECT_EQ(readPng(out + "/" + f).width, 32) << f;
    EXPECT_TRUE(fs::is_directory(out + "/frame_0002.png"));
}

// On a terminal the progress is one line drawn over itself: the frame while it renders, then with
// its particle count, spaces covering what a longer line left.
TEST(HostCli, ProgressOnATerminalRedrawsOneLine) {
    if (const Terminal probe; !probe.ok())
        GTEST_SKIP() << "no pseudo-terminal can be opened here (" << probe.error << ")";
    const std::string out = outFolder("terminal");
    Result r = runOnTerminal({"render", "--plugins", QUORVALE_HOST_TEST_PLUGIN_DIR,
                              project("status", statusProject(3)), "--frames", "1-2", "--out", out});
    ASSERT_EQ(r.code, 0) << r.err;
    // The line before a frame is shorter than the one after the frame before: blanks cover the rest.
    const std::string f1 = literal("quorvale: frame 0001 (1 of 2), time 0.040 s"),
                      f2 = literal("quorvale: frame 0002 (2 of 2), time 0.080 s");
    const std::regex want("\r" + f1 + ", rendering" + "\r" + f1 + ", particles 20" + progressTimes() + "\r" +
                          f2 + ", rendering +" + "\r" + f2 + ", particles 30" + progressTimes() +
                          literal("\nquorvale: rendered 2 frames to " + out + "\n"));
    EXPECT_TRUE(std::regex_match(r.err, want)) << r.err;
    // Quiet on a terminal too.
    r = runOnTerminal({"render", "--plugins", QUORVALE_HOST_TEST_PLUGIN_DIR,
                       project("status", statusProject(3)), "--frames", "1-2", "--out", out, "--quiet"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
}

// --status prints every status text of every frame; --threads reaches the plug-ins' environment
// before they load (the test effect reports the worker count it would use).
TEST(HostCli, StatusTextsAndTheWorkerCountReachStandardOutput) {
    const std::string out = outFolder("status");
    const std::string base = "render " + plugins() + "'" + project("status", statusProject(3)) +
                             "' --frames 0-1 --out '" + out + "' --quiet --status";
    struct Case {
        const char* name;
        std::string flags;
        const char* workers;
    } cases[] = {{"by default", "", "default"},
                 {"three", " --threads 3", "3"},
                 {"leading zeros", " --threads 007", "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = run(base + c.flags, "env -u QUORVALE_RENDER_THREADS");
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string w = std::string("workers ") + c.workers;
        EXPECT_EQ(r.out,
                  "0\t" + w + "\n0\tQuorvale: 10 Particles\n1\t" + w + "\n1\tQuorvale: 20 Particles\n");
        EXPECT_EQ(r.err, "");
    }
}

// --downsample renders smaller frames; the picture is the same solid.
TEST(HostCli, DownsampleRendersSmallerFrames) {
    const std::string out = outFolder("downsample");
    struct Case {
        const char* factors;
        int width, height;
    } cases[] = {{"1", 32, 16}, {"2", 16, 8}, {"2,4", 16, 4}, {"3,1", 11, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factors);
        Result r = run("render " + plugins() + "'" + project("good", kProject) +
                       "' --frames 0-0 --quiet --downsample " + c.factors + " --out '" + out + "'");
        ASSERT_EQ(r.code, 0) << r.err;
        expectSolidFrame(out + "/frame_0000.png", 8, {0, 0, 255, 255}, c.width, c.height);
    }
}

// Ctrl-C and SIGTERM stop a render between frames: the command ends with one line and 128 + the
// signal's number, the frames written before it are complete and nothing else is left in the folder.
TEST(HostCli, ASignalStopsTheRenderLeavingOnlyCompleteFrames) {
    // 1000 frames of 320 x 180: far more than are written before the signal arrives.
    std::string text = kProject;
    for (auto [from, to] : {std::pair<std::string, std::string>{"\"width\": 32, \"height\": 16",
                                                                "\"width\": 320, \"height\": 180"},
                            {"\"duration\": 0.4", "\"duration\": 40"}})
        text.replace(text.find(from), from.size(), to);
    const std::string path = project("long", text);
    struct Case {
        int sig;
        int code;
        const char* name;
    } cases[] = {{SIGINT, 130, "SIGINT"}, {SIGTERM, 143, "SIGTERM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = outFolder(std::string("signal-") + c.name);
        const std::string err = out + "-stderr.txt";
        std::vector<std::string> args{QUORVALE_CLI, "render",   "--plugins", QUORVALE_HOST_TEST_PLUGIN_DIR,
                                      path,         "--frames", "0-999",     "--quiet",
                                      "--out",      out};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int devnull = open("/dev/null", O_WRONLY);
            const int errfd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(devnull, STDOUT_FILENO);
            dup2(errfd, STDERR_FILENO);
            execv(QUORVALE_CLI, argv.data());
            _exit(127);
        }
        // The first frame written means the render runs; the signal then comes while it goes on.
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 12000 && !fs::exists(out + "/frame_0000.png"); ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            usleep(10000);
        }
        ASSERT_FALSE(ended) << "the render ended before it was signalled";
        kill(pid, c.sig);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        std::ifstream in(err);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(said.rfind(std::string("quorvale: render: cancelled by ") + c.name + ": ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // Frames 0 to K-1, each whole; no temporary file.
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(out))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        ASSERT_FALSE(names.empty());
        EXPECT_LT(names.size(), 1000u);
        for (size_t i = 0; i < names.size(); ++i) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "frame_%04zu.png", i);
            ASSERT_EQ(names[i], expected);
            EXPECT_EQ(readPng(out + "/" + names[i]).width, 320) << names[i];
        }
        EXPECT_NE(said.find(std::to_string(names.size()) + " of 1000 frames written"), std::string::npos)
            << said;
    }
}
