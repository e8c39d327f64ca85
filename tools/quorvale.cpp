// quorvale: the command-line host. Loads the plug-ins, opens a project and renders frames to PNG
// with progress on standard error, lists the installed effects, or prints an effect's parameters.
#include "framework/files/io/checked_file.h"
#include "host/src/controls_panel.h"
#include "host/src/editor_panel.h"
#include "host/src/host.h"
#include "host/src/script.h"
#include "tools/exr_frame.h"
#include "tools/render_simulation.h"
#include "tools/stderr_capture.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const char* kUsage =
    "usage: quorvale render PROJECT.json --frames A-B --out DIR [--depth 8|16|32] [--downsample X[,Y]]\n"
    "                       [--threads N] [--quiet] [--status] [--cache-folder DIR] [--plugins DIR]\n"
    "                       [--standins DIR]\n"
    "       quorvale effects [--plugins DIR] [--standins DIR]\n"
    "       quorvale params MATCH_NAME [--plugins DIR] [--standins DIR]\n"
    "       quorvale editor PROJECT.json --out FILE.png [--size WxH] [--plugins DIR] [--standins DIR]\n"
    "       quorvale controls PROJECT.json --layer L --out FILE.png [--plugins DIR] [--standins DIR]\n"
    "       quorvale preset apply PROJECT.json PRESET.jsx --layer L [--replace] [--import-globals]\n"
    "                             --out OUT.json [--plugins DIR] [--standins DIR]\n"
    "       quorvale preset save PROJECT.json --layer L --to PATH [--tags a,b] [--collect]\n"
    "                            [--render-settings] [--plugins DIR] [--standins DIR]\n"
    "       quorvale --help\n"
    "Every command also takes --presets-root DIR: the presets root folder the effects are given\n"
    "(by default ~/Documents/Vantrelle/Quorvale/Presets/).\n"
    "\n"
    "render   renders frames A to B (inclusive, 0-based) of the project's first composition to\n"
    "         DIR/frame_NNNN.png (8-bit PNG for depth 8, 16-bit PNG for 16) or DIR/frame_NNNN.exr\n"
    "         (OpenEXR, 32-bit float RGBA, colour premultiplied, values above 1 kept, for 32).\n"
    "         While it renders, standard error shows each frame: its number, its place in the range,\n"
    "         its time, its particle count (from the last status text the frame sent, \"-\" when it\n"
    "         sent none), the time since the render started and an estimate of the time left: one\n"
    "         line redrawn on a terminal, else one line a frame.\n"
    "  --cache-folder DIR  the physics cache folder of the main effects that simulate (\"Simulation:\"\n"
    "                      On or Freeze), as if chosen in their \"Cache Folder\"; the project file is\n"
    "                      not changed. Without it a main effect with \"Simulation:\" On and an empty\n"
    "                      \"Cache Folder\" caches under the project's folder, Quorvale_Cache/, in a new\n"
    "                      folder each render (a warning says so).\n"
    "  --downsample X[,Y]  renders at 1/X of the width and 1/Y of the height (Y = X when left out),\n"
    "                      whole numbers 1 to 256; effects are told the same factors.\n"
    "  --threads N         the main effect's render workers, 1 to 256 (sets QUORVALE_RENDER_THREADS\n"
    "                      for the run); by default one per hardware thread.\n"
    "  --quiet             no progress on standard error.\n"
    "  --status            prints every status text a frame sends on standard output:\n"
    "                      FRAME<TAB>TEXT.\n"
    "effects  lists the installed effects: match name, name, category, version (and \"obsolete\": an\n"
    "         effect the Effect menu does not offer, such as the controls effects, which the main\n"
    "         effect applies for the nodes of its graph).\n"
    "params   lists an effect's parameters: INDEX<TAB>NAME<TAB>TYPE<TAB>DEFAULT.\n"
    "editor   draws the node-graph editor of the first main effect in the project's first\n"
    "         composition (top layer first) into an 8-bit PNG, 800 x 500 unless --size says. The\n"
    "         graph is scrolled, as the editor's overview scrolls it, into the part that the node\n"
    "         buttons and the bars leave free; a graph larger than that is shown from its top-left\n"
    "         corner, with the overview.\n"
    "controls draws the effect-controls areas that the effects on layer L draw themselves (their\n"
    "         custom parameter titles and controls), one under the other in the layer's effect\n"
    "         order under each effect's name, with each area's parameter name beside it, into an\n"
    "         8-bit PNG (areas 600 pixels wide right of the names). L is as for preset apply.\n"
    "preset apply  applies a preset file to the main effect on layer L, as the presets browser\n"
    "         does, and writes the project to OUT.json. L is a layer id when it is all digits,\n"
    "         else a layer name; it must name one layer of the project. --replace removes the\n"
    "         layer's nodes first (else the preset's nodes are added beside them);\n"
    "         --import-globals also applies the preset's render settings.\n"
    "preset save   saves the graph of the main effect on layer L as the preset PATH.jsx (a trailing\n"
    "         .jsx of PATH is dropped; its folder is made when missing), as the save dialog does.\n"
    "         --tags: comma-separated tags;\n"
    "         --collect copies the files the graph uses into the folder PATH/; --render-settings\n"
    "         stores the main effect's render settings too.\n"
    "Plug-ins are found in --plugins DIR, else $QUORVALE_PLUGIN_DIR, else ../plugins beside the binary.\n"
    "The host layer's stand-ins for the controls effects that are not delivered are loaded after them\n"
    "from --standins DIR, else $QUORVALE_STANDIN_DIR, else standins/ beside the plug-in folder when it\n"
    "exists; --standins none loads none.\n";

// The main effect's worker count, read when its render starts.
constexpr const char* kThreadsVariable = "QUORVALE_RENDER_THREADS";
constexpr long kMaxThreads = 256;

// A one-line error for stderr; exit code 1 for bad input, 2 for bad usage. Thrown, so the host shuts
// the plug-ins down on the way out.
struct CliError {
    std::string line;
    int code;
};

[[noreturn]] void fail(const std::string& what, const std::string& why, int code = 1) {
    throw CliError{what + ": " + why, code};
}

std::string pluginFolder(const std::string& flag, const char* argv0) {
    if (!flag.empty())
        return flag;
    if (const char* env = std::getenv("QUORVALE_PLUGIN_DIR"); env && *env)
        return env;
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = std::filesystem::absolute(argv0, ec);
    return (self.parent_path().parent_path() / "plugins").string();
}

// Where the plug-ins and the stand-in controls effects are loaded from; no stand-ins when empty.
struct Folders {
    std::string plugins;
    std::string standins;
    std::string presets_root; // fn 8, ending in '/'; empty = the host's default
};

// The plug-in folder without a trailing '/'.
std::filesystem::path pluginPath(const std::string& pluginFolder) {
    std::filesystem::path plugins(pluginFolder);
    if (!plugins.has_filename())
        plugins = plugins.parent_path();
    return plugins;
}

std::string standinFolder(const std::string& flag, const std::string& pluginFolder) {
    if (flag == "none")
        return "";
    if (!flag.empty())
        return flag;
    if (const char* env = std::getenv("QUORVALE_STANDIN_DIR"); env && *env)
        return env;
    std::filesystem::path beside = pluginPath(pluginFolder).parent_path() / "standins";
    std::error_code ec;
    return std::filesystem::is_directory(beside, ec) ? beside.string() : "";
}

// The editor images and scripts sit in resources/ beside the plug-in folder of a build.
host::Host::Options hostOptions(const Folders& folders) {
    host::Host::Options o;
    std::filesystem::path resources = pluginPath(folders.plugins).parent_path() / "resources";
    std::error_code ec;
    if (std::filesystem::is_directory(resources, ec))
        o.resource_folder = resources.string() + "/";
    o.presets_root = folders.presets_root;
    return o;
}

// --presets-root DIR as the companion hands it out: absolute, ending in '/', within its buffer.
std::string presetsRoot(const std::string& flag) {
    if (flag.empty())
        return "";
    std::error_code ec;
    std::string root = std::filesystem::absolute(flag, ec).lexically_normal().string();
    if (ec)
        fail("--presets-root " + flag, "cannot make the path absolute", 2);
    if (root.back() != '/')
        root += '/';
    if (root.size() >= QRV_FOLDER_TEXT_SIZE)
        fail("--presets-root",
             "the path is longer than " + std::to_string(QRV_FOLDER_TEXT_SIZE - 1) + " bytes", 2);
    return root;
}

void loadFolder(host::Host& h, const std::string& folder) {
    if (!std::filesystem::is_directory(folder))
        fail(folder, "plug-in folder not found");
    std::string err;
    h.loadPlugins(folder, &err);
    if (!err.empty())
        std::fprintf(stderr, "quorvale: warning: %s\n", err.c_str());
}

// The plug-ins, then the stand-ins: the plug-ins' installed keys do not depend on the stand-ins.
void loadPlugins(host::Host& h, const Folders& folders) {
    loadFolder(h, folders.plugins);
    if (!folders.standins.empty())
        loadFolder(h, folders.standins);
}

// A whole number 0 to INT_MAX in decimal digits only (no sign, no blanks).
bool parseInt(const std::string& s, long& out) {
    if (s.empty() || s[0] < '0' || s[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end || v < 0 || v > INT_MAX)
        return false;
    out = v;
    return true;
}

std::string versionText(A_u_long v) {
    static const char* stages[] = {"d", "a", "b", "r"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%u.%u.%u%s%u", (v >> PF_VERS_VERS_SHIFT) & PF_VERS_VERS_BITS,
                  (v >> PF_VERS_SUBVERS_SHIFT) & PF_VERS_SUBVERS_BITS,
                  (v >> PF_VERS_BUGFIX_SHIFT) & PF_VERS_BUGFIX_BITS,
                  stages[(v >> PF_VERS_STAGE_SHIFT) & PF_VERS_STAGE_BITS], v & PF_VERS_BUILD_BITS);
    return buf;
}

const char* typeName(PF_ParamType t) {
    switch (t) {
    case PF_Param_LAYER:
        return "layer";
    case PF_Param_SLIDER:
        return "slider";
    case PF_Param_FIX_SLIDER:
        return "fixed_slider";
    case PF_Param_ANGLE:
        return "angle";
    case PF_Param_CHECKBOX:
        return "checkbox";
    case PF_Param_COLOR:
        return "color";
    case PF_Param_POINT:
        return "point";
    case PF_Param_POPUP:
        return "popup";
    case PF_Param_NO_DATA:
        return "no_data";
    case PF_Param_FLOAT_SLIDER:
        return "float_slider";
    case PF_Param_ARBITRARY_DATA:
        return "arbitrary";
    case PF_Param_PATH:
        return "path";
    case PF_Param_GROUP_START:
        return "group_start";
    case PF_Param_GROUP_END:
        return "group_end";
    case PF_Param_BUTTON:
        return "button";
    case PF_Param_POINT_3D:
        return "point_3d";
    default:
        return "unknown";
    }
}

std::string defaultText(const PF_ParamDef& d) {
    char buf[96];
    switch (d.param_type) {
    case PF_Param_FLOAT_SLIDER:
        std::snprintf(buf, sizeof buf, "%g", double(d.u.fs_d.dephault));
        return buf;
    case PF_Param_SLIDER:
        return std::to_string(d.u.sd.dephault);
    case PF_Param_FIX_SLIDER:
        std::snprintf(buf, sizeof buf, "%g", FIX_2_FLOAT(d.u.fd.dephault));
        return buf;
    case PF_Param_ANGLE:
        std::snprintf(buf, sizeof buf, "%g", FIX_2_FLOAT(d.u.ad.dephault));
        return buf;
    case PF_Param_CHECKBOX:
        return d.u.bd.dephault ? "1" : "0";
    case PF_Param_POPUP:
        return std::to_string(d.u.pd.dephault);
    case PF_Param_COLOR: // ARGB bytes
        std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", d.u.cd.dephault.alpha, d.u.cd.dephault.red,
                      d.u.cd.dephault.green, d.u.cd.dephault.blue);
        return buf;
    case PF_Param_POINT: // percent of the layer
        std::snprintf(buf, sizeof buf, "%g,%g", FIX_2_FLOAT(d.u.td.x_dephault),
                      FIX_2_FLOAT(d.u.td.y_dephault));
        return buf;
    case PF_Param_LAYER:
        return "none";
    default:
        return "-";
    }
}

int cmdEffects(const Folders& folder) {
    host::Host h(hostOptions(folder));
    loadPlugins(h, folder);
    bool obsolete = false;
    for (auto& p : h.plugins()) {
        if (PF_Err err = h.cmdGlobalSetup(*p))
            std::fprintf(stderr, "quorvale: %s: global setup failed (error %d)\n", p->match_name.c_str(),
                         err);
        // Obsolete effects stay loadable for existing projects; they are marked, not applied anew.
        const bool old = p->out_flags & PF_OutFlag_I_AM_OBSOLETE;
        obsolete = obsolete || old;
        std::printf("%s\t%s\t%s\t%s%s\n", p->match_name.c_str(), p->name.c_str(), p->category.c_str(),
                    versionText(p->version).c_str(), old ? "\tobsolete" : "");
    }
    if (obsolete)
        std::fprintf(stderr,
                     "quorvale: \"obsolete\" effects are not offered in the Effect menu: each controls "
                     "effect keeps the settings of one node of a main effect's graph, and the main "
                     "effect applies it when the node is made in its editor\n");
    return 0;
}

int cmdParams(const Folders& folder, const std::string& match) {
    host::Host h(hostOptions(folder));
    loadPlugins(h, folder);
    host::Plugin* p = h.findPlugin(match);
    if (!p)
        fail(match, "no such effect");
    if (PF_Err err = h.ensureSetup(*p))
        fail(match, "parameter setup failed (error " + std::to_string(err) + ")");
    for (size_t i = 0; i < p->params.size(); ++i) {
        const PF_ParamDef& d = p->params[i].def;
        std::printf("%zu\t%s\t%s\t%s\n", i, d.name, typeName(d.param_type), defaultText(d).c_str());
    }
    return 0;
}

// The particle count of a status text "Quorvale: <n> Particles", or "-" for any other text.
std::string particleCount(const std::string& text) {
    static const std::string head = "Quorvale: ", tail = " Particles";
    if (text.size() <= head.size() + tail.size() || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - tail.size(), tail.size(), tail) != 0)
        return "-";
    const std::string number = text.substr(head.size(), text.size() - head.size() - tail.size());
    long n = 0;
    return parseInt(number, n) ? std::to_string(n) : "-";
}

// A duration for the progress line: seconds with a tenth below a minute, else minutes and seconds, or
// hours and minutes.
std::string durationText(double seconds) {
    char buf[48];
    if (!(seconds >= 0))
        seconds = 0;
    if (seconds < 59.95) {
        std::snprintf(buf, sizeof buf, "%.1f s", seconds);
    } else {
        const long whole = std::lround(seconds);
        if (whole < 3600)
            std::snprintf(buf, sizeof buf, "%ld min %02ld s", whole / 60, whole % 60);
        else
            std::snprintf(buf, sizeof buf, "%ld h %02ld min", whole / 3600, whole / 60 % 60);
    }
    return buf;
}

// Progress on standard error: one line redrawn in place on a terminal, else one line a frame. A frame
// is named by its number as in its file name, with its place in the range; after it rendered, the
// time since the first frame started and the time the rest of the range should take at the pace so
// far.
class Progress {
public:
    Progress(bool quiet, bool terminal, long frames)
        : quiet_(quiet), terminal_(terminal), frames_(frames), start_(std::chrono::steady_clock::now()) {}

    // Before a frame renders (shown on a terminal only).
    void rendering(long frame, long i, double time) {
        if (!quiet_ && terminal_)
            draw(line(frame, i, time) + ", rendering");
    }
    // After it rendered, with its particle count.
    void rendered(long frame, long i, double time, const std::string& particles) {
        if (quiet_)
            return;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double left = elapsed / double(i) * double(frames_ - i);
        const std::string text = line(frame, i, time) + ", particles " + particles + ", elapsed " +
                                 durationText(elapsed) + ", left " + durationText(left);
        if (terminal_)
            draw(text);
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    }
    // Ends a redrawn line, before an error or the closing line.
    void close() {
        if (drawn_)
            std::fputc('\n', stderr);
        drawn_ = 0;
    }
    void done(const std::string& out_dir) {
        close();
        if (!quiet_)
            std::fprintf(stderr, "quorvale: rendered %ld frame%s to %s\n", frames_, frames_ == 1 ? "" : "s",
                         out_dir.c_str());
    }

private:
    std::string line(long frame, long i, double time) const {
        char buf[160];
        std::snprintf(buf, sizeof buf, "quorvale: frame %04ld (%ld of %ld), time %.3f s", frame, i, frames_,
                      time);
        return buf;
    }
    void draw(const std::string& text) {
        // Spaces cover what is left of a longer line before.
        const size_t pad = drawn_ > text.size() ? drawn_ - text.size() : 0;
        std::fprintf(stderr, "\r%s%*s", text.c_str(), int(pad), "");
        std::fflush(stderr);
        drawn_ = text.size();
    }

    bool quiet_, terminal_;
    long frames_;
    std::chrono::steady_clock::time_point start_;
    size_t drawn_ = 0; // length of the line on the terminal, 0 = none
};

// Ctrl-C (SIGINT) and SIGTERM during a render: the first asks the frame in progress to stop through
// the host's abort request, which the effects poll, and no further frame starts; the command then
// ends with one line and 128 + the signal's number. A second one ends the process at once.
volatile std::sig_atomic_t g_stop_signal = 0;
std::atomic<bool>* g_abort_request = nullptr;

extern "C" void onStopSignal(int sig) {
    if (g_stop_signal)
        _exit(128 + sig);
    g_stop_signal = sig;
    if (std::atomic<bool>* abort = g_abort_request)
        abort->store(true);
}

// The stop signals handled while it lives; the host's abort request is set by them.
class StopSignals {
public:
    explicit StopSignals(std::atomic<bool>& abort_request) {
        static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
        g_abort_request = &abort_request;
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        for (int i = 0; i < 2; ++i)
            sigaction(kSignals[i], &sa, &old_[i]);
    }
    ~StopSignals() {
        for (int i = 0; i < 2; ++i)
            sigaction(kSignals[i], &old_[i], nullptr);
        g_abort_request = nullptr;
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    // The signal received, or 0.
    static int received() { return g_stop_signal; }

private:
    static constexpr int kSignals[2] = {SIGINT, SIGTERM};
    struct sigaction old_[2];
};

struct RenderOptions {
    std::string frames, out_dir, cache_folder;
    int depth = 0;
    host::Downsample downsample;
    bool quiet = false, status = false;
};

// Where a rendered frame goes: DIR/frame_NNNN.png (8 and 16 bits) or DIR/frame_NNNN.exr (float).
std::string framePath(const std::string& out_dir, long frame, int depth) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04ld.%s", frame, depth == 32 ? "exr" : "png");
    return (std::filesystem::path(out_dir) / name).string();
}

// A rendered frame written to its file; false with `error` naming the file. Nothing is thrown: it
// runs on the frame writer's thread.
bool writeFrame(const std::string& out_dir, long frame, const host::Image& img, std::string* error) noexcept {
    try {
        const std::string path = framePath(out_dir, frame, img.depth);
        try {
            return img.depth == 32 ? quorvale_cli::writeExr(path, img, error)
                                   : host::writePng(path, img, error);
        } catch (const std::bad_alloc&) {
            *error = path + ": cannot write: out of memory";
        } catch (const std::exception& e) {
            *error = path + ": cannot write: " + e.what();
        }
    } catch (...) { // no room even for the message
        try {
            *error = "frame " + std::to_string(frame) + ": cannot write: out of memory";
        } catch (...) {
        }
    }
    return false;
}

// Writes one rendered frame on a thread of its own while the next one renders; one frame in flight
// at most. A frame whose thread cannot start is written on the calling thread. The destructor waits
// for the write in flight, so a frame being written when the command ends is written whole.
class FrameWriter {
public:
    explicit FrameWriter(std::string out_dir) : out_dir_(std::move(out_dir)) {}
    ~FrameWriter() {
        if (thread_.joinable())
            thread_.join();
    }
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Starts writing `img` as frame `frame`; the write before must have been finished.
    void start(long frame, host::Image img) {
        img_ = std::move(img);
        frame_ = frame;
        pending_ = true;
        ok_ = false;
        error_.clear();
        try {
            thread_ = std::thread([this] { write(); });
        } catch (const std::system_error&) {
            write();
        }
    }
    // Waits for the write in flight. 1 when a frame was written, 0 when none was in flight; false
    // with the write's error (naming the file) when it failed.
    bool finish(int* written, std::string* error) {
        if (thread_.joinable())
            thread_.join();
        *written = pending_ ? 1 : 0;
        const bool pending = pending_;
        pending_ = false;
        if (pending && !ok_) {
            *written = 0;
            *error = error_;
            return false;
        }
        return true;
    }

private:
    void write() {
        ok_ = writeFrame(out_dir_, frame_, img_, &error_);
        img_.release();
    }

    std::string out_dir_;
    std::thread thread_;
    host::Image img_;
    long frame_ = 0;
    bool pending_ = false, ok_ = false;
    std::string error_;
};

int cmdRender(const Folders& folder, const std::string& project, const RenderOptions& o) {
    const std::string& frames = o.frames;
    const std::string& out_dir = o.out_dir;
    // Arguments first, before anything is loaded.
    long a = 0, b = 0;
    size_t dash = frames.find('-');
    bool ok = dash == std::string::npos
                  ? parseInt(frames, a) && (b = a, true)
                  : parseInt(frames.substr(0, dash), a) && parseInt(frames.substr(dash + 1), b);
    if (!ok)
        fail("--frames " + frames, "expected A-B with whole frame numbers", 2);
    if (a > b)
        fail("--frames " + frames, "impossible frame range: start after end");
    if (!std::filesystem::exists(project))
        fail(project, "no such file");
    host::Host h(hostOptions(folder));
    const StopSignals stop(h.renderer().abort_requested);
    loadPlugins(h, folder);
    std::string err;
    PF_Err perr = h.open(project, &err);
    if (perr)
        throw CliError{err.empty() ? project + ": cannot open" : err, 1};
    host::Comp* comp = h.firstComp();
    if (!comp)
        fail(project, "no composition");
    if (o.depth)
        h.project().bit_depth = o.depth;
    h.renderer().setDownsample(o.downsample.x, o.downsample.y); // checked when it was read
    // The frame count, range-checked before it becomes a whole number.
    const double frames_in_comp = std::round(comp->item->duration * comp->fps);
    if (!(frames_in_comp >= 0 && frames_in_comp <= double(INT_MAX)))
        fail(project, "the composition's frame count is out of range");
    const long total = long(frames_in_comp);
    if (b >= total)
        fail("--frames " + frames, "impossible frame range: the composition has " + std::to_string(total) +
                                       " frames (0-" + std::to_string(total ? total - 1 : 0) + ")");
    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    if (ec || !std::filesystem::is_directory(out_dir))
        fail(out_dir, "cannot create the output folder");
    quorvale_cli::prepareSimulation(h, *comp, o.cache_folder);
    const long n = b - a + 1;
    Progress progress(o.quiet, isatty(STDERR_FILENO), n);
    // Frame N is written while frame N + 1 renders. A failed write ends the command before any later
    // frame is reported.
    FrameWriter writer(out_dir);
    long written = 0;
    auto finishWrite = [&] {
        int done = 0;
        std::string werr;
        if (!writer.finish(&done, &werr)) {
            progress.close();
            throw CliError{werr, 1}; // the error names the frame's file
        }
        written += done;
    };
    // A stop signal ends the render between frames, once the frame being written is complete; the
    // frame it interrupted is not written.
    auto stopped = [&] {
        if (const int sig = StopSignals::received()) {
            finishWrite();
            progress.close();
            throw CliError{std::string("render: cancelled by ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") +
                               ": " + std::to_string(written) + " of " + std::to_string(n) + " frame" +
                               (n == 1 ? "" : "s") + " written to " + out_dir,
                           128 + sig};
        }
    };
    for (long f = a; f <= b; ++f) {
        const long i = f - a + 1;
        const double time = double(f) / comp->fps;
        stopped();
        progress.rendering(f, i, time);
        h.status_texts.clear(); // what this frame sends
        host::Image img;
        const PF_Err rerr = h.renderFrame(*comp, time, img);
        finishWrite();
        stopped();
        if (rerr) {
            progress.close();
            const std::string& why = h.renderer().lastError();
            fail("render", "frame " + std::to_string(f) + ": " +
                               (rerr == PF_Interrupt_CANCEL ? std::string("cancelled")
                                : !why.empty()              ? why
                                                            : "failed (error " + std::to_string(rerr) + ")"));
        }
        if (o.status) {
            for (const std::string& text : h.status_texts)
                std::printf("%ld\t%s\n", f, text.c_str());
            std::fflush(stdout);
        }
        progress.rendered(f, i, time, h.status_texts.empty() ? "-" : particleCount(h.status_texts.back()));
        writer.start(f, std::move(img));
    }
    finishWrite();
    progress.done(out_dir);
    return 0;
}

// Sides of the editor picture.
constexpr long kMaxEditorSide = 8192;

int cmdEditor(const Folders& folder, const std::string& project, const std::string& out,
              const std::string& size) {
    long w = 800, h = 500;
    if (!size.empty()) {
        const size_t x = size.find('x');
        if (x == std::string::npos || !parseInt(size.substr(0, x), w) || !parseInt(size.substr(x + 1), h) ||
            w < 1 || h < 1 || w > kMaxEditorSide || h > kMaxEditorSide)
            fail("--size " + size,
                 "expected WxH with whole numbers from 1 to " + std::to_string(kMaxEditorSide), 2);
    }
    if (!std::filesystem::exists(project))
        fail(project, "no such file");
    host::Host hst(hostOptions(folder));
    loadPlugins(hst, folder);
    std::string err;
    if (hst.open(project, &err) != PF_Err_NONE)
        throw CliError{err.empty() ? project + ": cannot open" : err, 1};
    host::Comp* comp = hst.firstComp();
    if (!comp)
        fail(project, "no composition");
    host::EffectInstance* main = nullptr;
    for (auto& layer : comp->layers)
        for (auto& e : layer->effects)
            if (!main && e->plugin && e->plugin->editor_entry)
                main = e.get();
    if (!main)
        fail(project, "no effect with an editor in the first composition");
    host::EditorPanel panel(hst, *main, int(w), int(h));
    bool fits = false;
    if (PF_Err ferr = panel.frameGraph(&fits))
        fail("editor", "framing the graph failed (error " + std::to_string(ferr) + ")");
    if (!fits)
        std::fprintf(
            stderr,
            "quorvale: warning: the graph does not fit a %ldx%ld editor; the overview shows the rest\n", w,
            h);
    if (PF_Err derr = panel.draw())
        fail("editor", "drawing failed (error " + std::to_string(derr) + ")");
    if (!panel.writePng(out, &err))
        fail(out, err);
    return 0;
}

// ---- Presets ----

struct PresetOptions {
    std::string layer, to, tags;
    bool replace = false, import_globals = false, collect = false, render_settings = false;
};

// One line of text from the effect: line breaks become blanks.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// The layer that `spec` names: an id when all digits, else a name.
host::Layer& layerNamed(host::Host& h, const std::string& project, const std::string& spec) {
    const bool by_id = !spec.empty() && spec.find_first_not_of("0123456789") == std::string::npos;
    long id = 0;
    if (by_id && !parseInt(spec, id))
        fail("--layer " + spec, "no such layer in " + project);
    std::vector<host::Layer*> found;
    for (auto& item : h.project().items) {
        if (!item->comp)
            continue;
        for (auto& layer : item->comp->layers) {
            const std::string& name =
                layer->name.empty() && layer->source ? layer->source->name : layer->name;
            if (by_id ? layer->id == A_long(id) : name == spec)
                found.push_back(layer.get());
        }
    }
    if (found.empty())
        fail("--layer " + spec, "no such layer in " + project);
    if (found.size() > 1)
        fail("--layer " + spec, std::to_string(found.size()) + " layers of " + project + " have that " +
                                    (by_id ? "id" : "name") + "; name one");
    return *found.front();
}

// The layer that `spec` names and the main effect on it.
host::EffectInstance& mainEffectOn(host::Host& h, const std::string& project, const std::string& spec) {
    for (auto& e : layerNamed(h, project, spec).effects)
        if (e->plugin && e->plugin->editor_entry)
            return *e;
    fail("--layer " + spec, "the layer has no main effect");
}

// Opens the project and makes the composition of the effect's layer the active item, the one the
// editor works in.
host::EffectInstance& openForPreset(host::Host& h, const Folders& folder, const std::string& project,
                                    const std::string& layer) {
    loadPlugins(h, folder);
    std::string err;
    if (h.open(project, &err) != PF_Err_NONE)
        throw CliError{err.empty() ? project + ": cannot open" : err, 1};
    host::EffectInstance& main = mainEffectOn(h, project, layer);
    h.project().active = main.layer->comp->item;
    return main;
}

// The text of "Quorvale: <text>" (and of "Quorvale: warning: <text>").
std::string withoutEffectPrefix(std::string text) {
    for (const char* prefix : {"Quorvale: ", "warning: "})
        if (text.rfind(prefix, 0) == 0)
            text.erase(0, std::strlen(prefix));
    return oneLine(text);
}

// What a presets operation left behind. The effect reports a load or save that fails with an alert:
// that, an error the host recorded or a failed operation ends the command with one line. What the
// effect wrote to standard error otherwise, and the host's own notes, are warnings.
class PresetRun {
public:
    explicit PresetRun(host::Host& h)
        : h_(h), errors_(h.errors.size()), alerts_(h.alerts.size()), copies_(h.file_copies.size()) {}

    void check(const std::string& what, PF_Err err, const QRV_EditorPanelOp& op) {
        const std::vector<std::string> reports = capture_.stop();
        std::vector<std::string> notes;
        for (size_t i = alerts_; i < h_.alerts.size(); ++i) {
            if (h_.alerts[i].rfind(host::kProjectAssetsRefused, 0) == 0)
                notes.push_back(withoutEffectPrefix(h_.alerts[i]));
            else
                fail(what, withoutEffectPrefix(h_.alerts[i]));
        }
        if (h_.errors.size() > errors_)
            fail(what, oneLine(h_.errors[errors_]));
        if (err)
            fail(what, "the effect failed (error " + std::to_string(err) + ")");
        if (!op.handled)
            fail(what, "the effect's editor did not run the operation");
        if (!h_.script_answers.empty()) {
            h_.script_answers.clear();
            fail(what, "the effect did not open its window");
        }
        for (const std::string& line : reports)
            notes.push_back(withoutEffectPrefix(line));
        // One line for each thing reported, however often the effect came across it.
        std::vector<std::string> said;
        for (const std::string& note : notes) {
            if (std::find(said.begin(), said.end(), note) != said.end())
                continue;
            said.push_back(note);
            std::fprintf(stderr, "quorvale: warning: %s\n", note.c_str());
        }
    }
    // The copies the save asked for that the host refused.
    std::vector<std::string> refusedCopies() const {
        std::vector<std::string> out;
        for (size_t i = copies_; i < h_.file_copies.size(); ++i)
            if (h_.file_copies[i].find(": refused: ") != std::string::npos)
                out.push_back(h_.file_copies[i]);
        return out;
    }
    size_t copies() const {
        size_t n = 0;
        for (size_t i = copies_; i < h_.file_copies.size(); ++i)
            n += h_.file_copies[i].size() >= 8 &&
                 h_.file_copies[i].compare(h_.file_copies[i].size() - 8, 8, ": copied") == 0;
        return n;
    }

private:
    host::Host& h_;
    size_t errors_, alerts_, copies_;
    quorvale_cli::StderrCapture capture_;
};

std::string readWhole(const std::string& path) {
    std::string text, why;
    if (!qrv_io::readFile(path, text, &why))
        throw CliError{why, 1};
    return text;
}

int cmdPresetApply(const Folders& folder, const std::string& project, const std::string& preset_arg,
                   const std::string& out, const PresetOptions& o) {
    namespace fs = std::filesystem;
    if (!fs::exists(project))
        fail(project, "no such file");
    std::error_code ec;
    const std::string preset = fs::absolute(preset_arg, ec).lexically_normal().string();
    if (ec || !fs::exists(preset))
        fail(preset_arg, "no such file");
    if (!fs::is_regular_file(preset))
        fail(preset_arg, "not a file");
    // The document is checked before anything is loaded: a preset that does not parse changes nothing.
    try {
        const host::Json doc = host::parseScriptObject(readWhole(preset));
        if (!doc.isObject())
            fail(preset_arg, "not a preset: the document is not an object");
    } catch (const host::JsonError& e) {
        fail(preset_arg, std::string("broken JSON: ") + e.what());
    }
    host::Host h(hostOptions(folder));
    host::EffectInstance& main = openForPreset(h, folder, project, o.layer);
    PresetRun run(h);
    h.clamped.clear(); // only what the preset sets
    h.script_answers.clear();
    h.script_answers.push_back(host::presetWindowAnswer(o.replace, preset, o.import_globals));
    host::EditorPanel panel(h, main, 800, 500);
    const PF_Err err = panel.generalPresets();
    run.check(preset_arg, err, panel.last());
    // Values outside a parameter's valid range were kept within it: one warning each.
    std::set<std::string> warned;
    for (const std::string& text : h.clamped)
        if (warned.insert(text).second)
            std::fprintf(stderr, "quorvale: warning: %s\n", text.c_str());
    if (h.clamped_dropped)
        std::fprintf(stderr, "quorvale: warning: %zu more values were kept within their parameter's range\n",
                     h.clamped_dropped);
    // Renamed into place only once it reads back: a project that would not open leaves OUT.json as it was.
    std::string serr;
    if (h.saveReadBack(out, &serr) != PF_Err_NONE) {
        if (serr.rfind(out + ": ", 0) == 0) // the error names the file already
            throw CliError{oneLine(serr), 1};
        fail(out, serr.empty() ? "cannot write the project" : oneLine(serr));
    }
    std::fprintf(stderr, "quorvale: applied %s to layer %s; project written to %s\n", preset_arg.c_str(),
                 o.layer.c_str(), out.c_str());
    return 0;
}

int cmdPresetSave(const Folders& folder, const std::string& project, const PresetOptions& o) {
    namespace fs = std::filesystem;
    if (!fs::exists(project))
        fail(project, "no such file");
    std::error_code ec;
    std::string path = fs::absolute(o.to, ec).lexically_normal().string();
    if (ec || path.empty() || path.back() == '/')
        fail("--to " + o.to, "expected a file path");
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jsx") == 0)
        path.resize(path.size() - 4);
    const fs::path file = path + ".jsx";
    // The folder is made as render makes its --out folder.
    fs::create_directories(file.parent_path(), ec);
    if (ec || !fs::is_directory(file.parent_path()))
        fail(file.parent_path().string(),
             "cannot create the folder" + (ec ? ": " + ec.message() : std::string()));
    // The file must be written by this save: one that was there before must change.
    const bool existed = fs::exists(file, ec);
    const fs::file_time_type before = existed ? fs::last_write_time(file, ec) : fs::file_time_type{};
    host::Host h(hostOptions(folder));
    host::EffectInstance& main = openForPreset(h, folder, project, o.layer);
    PresetRun run(h);
    h.script_answers.clear();
    // The dialog is given the file name itself: the effect drops one trailing ".jsx" of what it is
    // given, so NAME.jsx.jsx stays NAME.jsx.jsx.
    h.script_answers.push_back(
        host::savePresetWindowAnswer(file.string(), o.tags, o.collect, o.render_settings));
    host::EditorPanel panel(h, main, 800, 500);
    const PF_Err err = panel.generalPresetsSave();
    run.check(file.string(), err, panel.last());
    if (!fs::is_regular_file(file, ec) || (existed && fs::last_write_time(file, ec) == before))
        fail(file.string(), "the preset file was not written");
    const std::vector<std::string> refused = run.refusedCopies();
    if (!refused.empty())
        fail(file.string(),
             std::to_string(refused.size()) + " file(s) not collected: " + oneLine(refused.front()));
    if (o.collect)
        std::fprintf(stderr, "quorvale: preset written to %s; %zu file(s) collected into %s/\n",
                     file.string().c_str(), run.copies(), path.c_str());
    else
        std::fprintf(stderr, "quorvale: preset written to %s\n", file.string().c_str());
    return 0;
}

// Width of the effect-controls areas (the names' column comes on top).
constexpr int kControlsWidth = 600;

int cmdControls(const Folders& folder, const std::string& project, const std::string& layer,
                const std::string& out) {
    if (!std::filesystem::exists(project))
        fail(project, "no such file");
    host::Host h(hostOptions(folder));
    loadPlugins(h, folder);
    std::string err;
    if (h.open(project, &err) != PF_Err_NONE)
        throw CliError{err.empty() ? project + ": cannot open" : err, 1};
    host::Layer& target = layerNamed(h, project, layer);
    if (target.comp != nullptr && target.comp->item != nullptr)
        h.project().active = target.comp->item;
    host::ControlsPanel panel(h, target, kControlsWidth);
    const PF_Err derr = panel.draw();
    if (panel.tooTall())
        fail("controls", "the layer's effects have more custom areas than one picture holds");
    if (derr != PF_Err_NONE)
        fail("controls", "drawing failed (error " + std::to_string(derr) + ")");
    if (panel.areas().empty())
        std::fprintf(stderr, "quorvale: warning: no effect on layer %s draws custom controls\n",
                     layer.c_str());
    if (!panel.writePng(out, &err))
        fail(out, err);
    return 0;
}

// "X" or "X,Y": whole factors 1 to the host's largest.
host::Downsample parseDownsample(const std::string& text) {
    const size_t comma = text.find(',');
    long x = 0, y = 0;
    bool ok = comma == std::string::npos
                  ? parseInt(text, x) && (y = x, true)
                  : parseInt(text.substr(0, comma), x) && parseInt(text.substr(comma + 1), y);
    if (!ok || x < 1 || y < 1 || x > host::kMaxDownsample || y > host::kMaxDownsample)
        fail("--downsample " + text,
             "expected X or X,Y with whole numbers from 1 to " + std::to_string(host::kMaxDownsample), 2);
    return host::Downsample{int(x), int(y)};
}

} // namespace

static int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string plugins, standins, threads, size, presets_root;
    RenderOptions render;
    PresetOptions preset;
    std::vector<std::string> preset_flags; // given, for the check that only preset commands take them
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        auto value = [&](const char* flag) {
            if (i + 1 >= args.size())
                fail(flag, "needs a value", 2);
            return args[++i];
        };
        if (s == "--help" || s == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (s == "--plugins") {
            plugins = value("--plugins");
        } else if (s == "--standins") {
            standins = value("--standins");
            if (standins.empty())
                fail("--standins", "needs a folder, or none", 2);
        } else if (s == "--frames") {
            render.frames = value("--frames");
        } else if (s == "--out") {
            render.out_dir = value("--out");
        } else if (s == "--cache-folder") {
            render.cache_folder = value("--cache-folder");
            if (render.cache_folder.empty())
                fail("--cache-folder", "needs a folder", 2);
        } else if (s == "--depth") {
            std::string d = value("--depth");
            if (d != "8" && d != "16" && d != "32")
                fail("--depth " + d, "must be 8, 16 or 32", 2);
            render.depth = std::atoi(d.c_str());
        } else if (s == "--downsample") {
            render.downsample = parseDownsample(value("--downsample"));
        } else if (s == "--threads") {
            threads = value("--threads");
            long n = 0;
            if (!parseInt(threads, n) || n < 1 || n > kMaxThreads)
                fail("--threads " + threads,
                     "expected a whole number from 1 to " + std::to_string(kMaxThreads), 2);
            threads = std::to_string(n);
        } else if (s == "--size") {
            size = value("--size");
        } else if (s == "--presets-root") {
            presets_root = value("--presets-root");
            if (presets_root.empty())
                fail("--presets-root", "needs a folder", 2);
        } else if (s == "--layer") {
            preset.layer = value("--layer");
            preset_flags.push_back(s);
        } else if (s == "--to") {
            preset.to = value("--to");
            preset_flags.push_back(s);
        } else if (s == "--tags") {
            preset.tags = value("--tags");
            preset_flags.push_back(s);
        } else if (s == "--replace" || s == "--import-globals" || s == "--collect" ||
                   s == "--render-settings") {
            (s == "--replace"          ? preset.replace
             : s == "--import-globals" ? preset.import_globals
             : s == "--collect"        ? preset.collect
                                       : preset.render_settings) = true;
            preset_flags.push_back(s);
        } else if (s == "--quiet") {
            render.quiet = true;
        } else if (s == "--status") {
            render.status = true;
        } else if (s.rfind("--", 0) == 0) {
            fail(s, "unknown option", 2);
        } else {
            positional.push_back(s);
        }
    }
    // Before any plug-in is loaded, so it reads the count the run asks for.
    if (!threads.empty() && setenv(kThreadsVariable, threads.c_str(), 1) != 0)
        fail("--threads " + threads, std::string("cannot set ") + kThreadsVariable, 1);
    std::string cmd = positional.empty() ? "" : positional[0];
    Folders folder;
    folder.plugins = pluginFolder(plugins, argv[0]);
    folder.standins = standinFolder(standins, folder.plugins);
    folder.presets_root = presetsRoot(presets_root);
    if (!render.cache_folder.empty() && cmd != "render")
        fail("--cache-folder", "only render takes it", 2);
    if (cmd == "controls") {
        for (const std::string& f : preset_flags)
            if (f != "--layer")
                fail(f, "only preset commands take it", 2);
    } else if (cmd != "preset" && !preset_flags.empty()) {
        fail(preset_flags.front(), "only preset commands take it", 2);
    }
    if (cmd == "effects" && positional.size() == 1)
        return cmdEffects(folder);
    if (cmd == "params" && positional.size() == 2)
        return cmdParams(folder, positional[1]);
    if (cmd == "render" && positional.size() == 2) {
        if (render.frames.empty())
            fail("render", "--frames A-B is required", 2);
        if (render.out_dir.empty())
            fail("render", "--out DIR is required", 2);
        return cmdRender(folder, positional[1], render);
    }
    if (cmd == "editor" && positional.size() == 2) {
        if (render.out_dir.empty())
            fail("editor", "--out FILE.png is required", 2);
        return cmdEditor(folder, positional[1], render.out_dir, size);
    }
    if (cmd == "controls" && positional.size() == 2) {
        if (preset.layer.empty())
            fail("controls", "--layer L is required", 2);
        if (render.out_dir.empty())
            fail("controls", "--out FILE.png is required", 2);
        return cmdControls(folder, positional[1], preset.layer, render.out_dir);
    }
    if (cmd == "preset" && positional.size() >= 2) {
        const std::string& what = positional[1];
        // Flags of the other preset command.
        const std::vector<std::string> others =
            what == "apply" ? std::vector<std::string>{"--to", "--tags", "--collect", "--render-settings"}
                            : std::vector<std::string>{"--replace", "--import-globals"};
        for (const std::string& f : preset_flags)
            if (std::find(others.begin(), others.end(), f) != others.end())
                fail(f, "preset " + what + " does not take it", 2);
        if (preset.layer.empty())
            fail("preset " + what, "--layer L is required", 2);
        if (what == "apply" && positional.size() == 4) {
            if (render.out_dir.empty())
                fail("preset apply", "--out OUT.json is required", 2);
            return cmdPresetApply(folder, positional[2], positional[3], render.out_dir, preset);
        }
        if (what == "save" && positional.size() == 3) {
            if (preset.to.empty())
                fail("preset save", "--to PATH is required", 2);
            return cmdPresetSave(folder, positional[2], preset);
        }
    }
    fail(cmd.empty() ? "usage" : cmd, "bad command line (see quorvale --help)", 2);
}

int main(int argc, char** argv) {
    // A file-size limit makes a write fail (and the command end with one line) instead of a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        return run(argc, argv);
    } catch (const CliError& e) {
        std::fprintf(stderr, "quorvale: %s\n", e.line.c_str());
        return e.code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvale: %s\n", e.what());
        return 1;
    }
}
