// quorvale: the command-line host. Loads the plug-ins, opens a project and renders frames to PNG,
// lists the installed effects, or prints an effect's parameters.
#include "host/src/host.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* kUsage =
    "usage: quorvale render PROJECT.json --frames A-B --out DIR [--depth 8|16|32] [--plugins DIR]\n"
    "       quorvale effects [--plugins DIR]\n"
    "       quorvale params MATCH_NAME [--plugins DIR]\n"
    "       quorvale --help\n"
    "\n"
    "render   renders frames A to B (inclusive, 0-based) of the project's first composition to\n"
    "         DIR/frame_NNNN.png: 8-bit PNG for depth 8, 16-bit PNG for 16 and 32.\n"
    "effects  lists the installed effects: match name, name, category, version (and \"obsolete\").\n"
    "params   lists an effect's parameters: INDEX<TAB>NAME<TAB>TYPE<TAB>DEFAULT.\n"
    "Plug-ins are found in --plugins DIR, else $QUORVALE_PLUGIN_DIR, else ../plugins beside the binary.\n";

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

// The editor images and scripts sit in resources/ beside the plug-in folder of a build.
host::Host::Options hostOptions(const std::string& pluginFolder) {
    host::Host::Options o;
    std::filesystem::path plugins(pluginFolder);
    if (!plugins.has_filename())
        plugins = plugins.parent_path(); // a trailing '/'
    std::filesystem::path resources = plugins.parent_path() / "resources";
    std::error_code ec;
    if (std::filesystem::is_directory(resources, ec))
        o.resource_folder = resources.string() + "/";
    return o;
}

void loadPlugins(host::Host& h, const std::string& folder) {
    if (!std::filesystem::is_directory(folder))
        fail(folder, "plug-in folder not found");
    std::string err;
    h.loadPlugins(folder, &err);
    if (!err.empty())
        std::fprintf(stderr, "quorvale: warning: %s\n", err.c_str());
}

bool parseInt(const std::string& s, long& out) {
    if (s.empty())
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

int cmdEffects(const std::string& folder) {
    host::Host h(hostOptions(folder));
    loadPlugins(h, folder);
    for (auto& p : h.plugins()) {
        if (PF_Err err = h.cmdGlobalSetup(*p))
            std::fprintf(stderr, "quorvale: %s: global setup failed (error %d)\n", p->match_name.c_str(),
                         err);
        // Obsolete effects stay loadable for existing projects; they are marked, not applied anew.
        std::printf("%s\t%s\t%s\t%s%s\n", p->match_name.c_str(), p->name.c_str(), p->category.c_str(),
                    versionText(p->version).c_str(),
                    (p->out_flags & PF_OutFlag_I_AM_OBSOLETE) ? "\tobsolete" : "");
    }
    return 0;
}

int cmdParams(const std::string& folder, const std::string& match) {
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

int cmdRender(const std::string& folder, const std::string& project, const std::string& frames,
              const std::string& out_dir, int depth) {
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
    loadPlugins(h, folder);
    std::string err;
    PF_Err perr = h.open(project, &err);
    if (perr)
        throw CliError{err.empty() ? project + ": cannot open" : err, 1};
    host::Comp* comp = h.firstComp();
    if (!comp)
        fail(project, "no composition");
    if (depth)
        h.project().bit_depth = depth;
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
    bool tty = isatty(STDERR_FILENO);
    for (long f = a; f <= b; ++f) {
        if (tty)
            std::fprintf(stderr, "\rquorvale: rendering frame %ld (%ld of %ld)", f, f - a + 1, b - a + 1);
        host::Image img;
        if (PF_Err rerr = h.renderFrame(*comp, double(f) / comp->fps, img)) {
            if (tty)
                std::fprintf(stderr, "\n");
            const std::string& why = h.renderer().lastError();
            fail("render", "frame " + std::to_string(f) + ": " +
                               (rerr == PF_Interrupt_CANCEL ? std::string("cancelled")
                                : !why.empty()              ? why
                                                            : "failed (error " + std::to_string(rerr) + ")"));
        }
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04ld.png", f);
        std::string werr;
        if (!host::writePng((std::filesystem::path(out_dir) / name).string(), img, &werr)) {
            if (tty)
                std::fprintf(stderr, "\n");
            fail(out_dir, werr);
        }
    }
    if (tty)
        std::fprintf(stderr, "\rquorvale: rendered %ld frame%s to %s\n", b - a + 1, b > a ? "s" : "",
                     out_dir.c_str());
    return 0;
}

} // namespace

static int run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string plugins, frames, out;
    int depth = 0;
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
        } else if (s == "--frames") {
            frames = value("--frames");
        } else if (s == "--out") {
            out = value("--out");
        } else if (s == "--depth") {
            std::string d = value("--depth");
            if (d != "8" && d != "16" && d != "32")
                fail("--depth " + d, "must be 8, 16 or 32", 2);
            depth = std::atoi(d.c_str());
        } else if (s.rfind("--", 0) == 0) {
            fail(s, "unknown option", 2);
        } else {
            positional.push_back(s);
        }
    }
    std::string cmd = positional.empty() ? "" : positional[0];
    std::string folder = pluginFolder(plugins, argv[0]);
    if (cmd == "effects" && positional.size() == 1)
        return cmdEffects(folder);
    if (cmd == "params" && positional.size() == 2)
        return cmdParams(folder, positional[1]);
    if (cmd == "render" && positional.size() == 2) {
        if (frames.empty())
            fail("render", "--frames A-B is required", 2);
        if (out.empty())
            fail("render", "--out DIR is required", 2);
        return cmdRender(folder, positional[1], frames, out, depth);
    }
    fail(cmd.empty() ? "usage" : cmd, "bad command line (see quorvale --help)", 2);
}

int main(int argc, char** argv) {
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
