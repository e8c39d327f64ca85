// make_example_scenes: writes the example projects. For each scene it makes a composition with one
// solid, applies the main effect (the scene builder's own build of it, which saves projects under the
// main effect's match name), has the effect lay out the graph emitter -> Forces -> particle as the
// editor does, sets the controls effects' parameters through the host layer and saves the project.
#include "host/src/host.h"
#include "tools/scenes/scene_request.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

const char* kUsage =
    "usage: make_example_scenes OUT_DIR [--scene NAME] [--size W,H] [--particles N] [--plugins DIR]\n"
    "\n"
    "Writes OUT_DIR/NAME.json for every example scene (or the one named): fountain, drift, bloom.\n"
    "  --size W,H       composition and solid size (default 640,360); positions, speeds, sizes and\n"
    "                   forces scale with the height.\n"
    "  --particles N    the emission rate becomes N / life, so about N particles live once the\n"
    "                   first particles die.\n"
    "  --plugins DIR    the scene builder's plug-in folder (default ../scene-plugins beside the binary).\n";

constexpr const char* kMainMatch = "KM Quorvale_effect_0_6";
constexpr const char* kEmitterMatch = "KM_Qorvle_cntrls_emitter_1";
constexpr const char* kForcesMatch = "KM_Qorvle_cntrls_air_1";
constexpr const char* kParticleMatch = "KM_Qorvle_cntrls_particle_1";
constexpr char kChain[] = "EmitterNode\0ForcesNode\0ParticleNode\0";

struct CliError {
    std::string line;
    int code;
};

[[noreturn]] void fail(const std::string& what, const std::string& why, int code = 1) {
    throw CliError{what + ": " + why, code};
}

enum class Node { emitter, forces, particle };

// How a number follows the composition size: as it is, a fraction of the width or height (origins),
// or pixels at a height of 360 (speeds, sizes, accelerations).
enum class Unit { plain, width, height, pixels };

// One controls parameter: its node, index and name (checked against the effect), and its value.
struct Setting {
    Node node;
    int index;
    const char* name;
    std::vector<double> value; // 1D: one number; point: x, y; colour: A, R, G, B in 0..1
    Unit unit = Unit::plain;
    Unit unit_y = Unit::plain; // the second number of a point
};

// A graph parameter: line graph points (x, y) or gradient entries (position, R, G, B, A).
struct Graph {
    Node node;
    int index;
    const char* name;
    SceneRequestOp kind;
    std::vector<std::vector<float>> points;
};

struct Scene {
    const char* name;
    std::array<double, 4> background; // the composition's, A, R, G, B
    double duration;             // seconds, at 25 frames a second
    double life;                 // the particles' life, for --particles
    std::vector<Setting> settings;
    std::vector<Graph> graphs;
};

// Emitter, Forces and particle parameter indices of the controls builds.
namespace emitter {
constexpr int kType = 7, kRate = 10, kOrigin = 11, kSpeed = 14, kSpeedRandom = 15, kSizeX = 18, kSizeY = 19,
              kSizeZ = 20, kDirection = 24, kOrientZ = 27, kSpan = 28;
constexpr double kPoint = 1, kBox = 2, kSphere = 3, kDirectional = 2, kOutwards = 4;
} // namespace emitter
namespace forces {
constexpr int kGravity = 7, kGravityRandom = 8, kWindX = 10, kWindY = 11, kAirDensity = 17;
}
namespace particle {
constexpr int kLife = 8, kLifeRandom = 9, kSize = 11, kSizeRandom = 13, kColorMode = 18, kColor = 19,
              kGradient = 20, kFeather = 22, kTransfer = 23, kOpacityOverLife = 28;
constexpr double kColorOverLife = 2, kAdd = 2;
} // namespace particle

const std::vector<Scene>& scenes() {
    using namespace emitter;
    using namespace forces;
    using namespace particle;
    static const std::vector<Scene> list = {
        // A fountain: a point emitter shooting a narrow cone upwards, pulled back down by gravity.
        {"fountain",
         {1, 0.02, 0.03, 0.08},
         3.0,
         2.4,
         {
             {Node::emitter, kType, "Type:", {kPoint}},
             {Node::emitter, kRate, "Particles Per Second", {300}},
             {Node::emitter, kOrigin, "Origin XY", {0.5, 0.85}, Unit::width, Unit::height},
             {Node::emitter, kSpeed, "Speed", {280}, Unit::pixels},
             {Node::emitter, kSpeedRandom, "Speed Random", {15}},
             {Node::emitter, kDirection, "Direction:", {kDirectional}},
             {Node::emitter, kOrientZ, "Orient Z", {-90}},
             {Node::emitter, kSpan, "Direction Span", {25}},
             {Node::forces, kGravity, "Gravity", {220}, Unit::pixels},
             {Node::forces, kGravityRandom, "Gravity random", {10}},
             {Node::particle, kLife, "Life (Seconds)", {2.4}},
             {Node::particle, kLifeRandom, "Life Random", {20}},
             {Node::particle, kSize, "Size (Pixels)", {5}, Unit::pixels},
             {Node::particle, kSizeRandom, "Size Random", {50}},
             {Node::particle, kColor, "Color", {1, 1.0, 0.72, 0.32}},
             {Node::particle, kFeather, "Particle Feather", {40}},
             {Node::particle, kTransfer, "Transfer Mode:", {kAdd}},
         },
         {
             {Node::particle, kOpacityOverLife, "Opacity", kSceneLineGraph, {{0, 1}, {0.7f, 1}, {1, 0}}},
         }},
        // Drifting flakes: a wide, flat box across the top, blown sideways by the wind and slowed by
        // the air.
        {"drift",
         {1, 0.05, 0.07, 0.12},
         4.0,
         3.5,
         {
             {Node::emitter, kType, "Type:", {kBox}},
             {Node::emitter, kRate, "Particles Per Second", {400}},
             {Node::emitter, kOrigin, "Origin XY", {0.4, 0.08}, Unit::width, Unit::height},
             {Node::emitter, kSizeX, "Size X", {560}, Unit::pixels},
             {Node::emitter, kSizeY, "Size Y", {20}, Unit::pixels},
             {Node::emitter, kSizeZ, "Size Z", {200}, Unit::pixels},
             {Node::emitter, kSpeed, "Speed", {90}, Unit::pixels},
             {Node::emitter, kSpeedRandom, "Speed Random", {40}},
             {Node::emitter, kDirection, "Direction:", {kDirectional}},
             {Node::emitter, kOrientZ, "Orient Z", {90}},
             {Node::emitter, kSpan, "Direction Span", {50}},
             {Node::forces, kGravity, "Gravity", {25}, Unit::pixels},
             {Node::forces, kWindX, "Wind X", {90}, Unit::pixels},
             {Node::forces, kWindY, "Wind Y", {15}, Unit::pixels},
             {Node::forces, kAirDensity, "Air Density", {40}},
             {Node::particle, kLife, "Life (Seconds)", {3.5}},
             {Node::particle, kLifeRandom, "Life Random", {25}},
             {Node::particle, kSize, "Size (Pixels)", {4}, Unit::pixels},
             {Node::particle, kSizeRandom, "Size Random", {60}},
             {Node::particle, kColor, "Color", {1, 0.86, 0.92, 1.0}},
             {Node::particle, kFeather, "Particle Feather", {60}},
         },
         {}},
        // A bloom: particles leaving a sphere's surface outwards, their colour running through a
        // gradient over their life.
        {"bloom",
         {1, 0.02, 0.02, 0.04},
         3.0,
         2.0,
         {
             {Node::emitter, kType, "Type:", {kSphere}},
             {Node::emitter, kRate, "Particles Per Second", {500}},
             {Node::emitter, kOrigin, "Origin XY", {0.5, 0.5}, Unit::width, Unit::height},
             {Node::emitter, kSizeX, "Size X", {80}, Unit::pixels},
             {Node::emitter, kSizeY, "Size Y", {80}, Unit::pixels},
             {Node::emitter, kSizeZ, "Size Z", {80}, Unit::pixels},
             {Node::emitter, kSpeed, "Speed", {70}, Unit::pixels},
             {Node::emitter, kSpeedRandom, "Speed Random", {20}},
             {Node::emitter, kDirection, "Direction:", {kOutwards}},
             {Node::particle, kLife, "Life (Seconds)", {2.0}},
             {Node::particle, kLifeRandom, "Life Random", {10}},
             {Node::particle, kSize, "Size (Pixels)", {7}, Unit::pixels},
             {Node::particle, kSizeRandom, "Size Random", {30}},
             {Node::particle, kColorMode, "Particle Color:", {kColorOverLife}},
             {Node::particle, kFeather, "Particle Feather", {50}},
             {Node::particle, kTransfer, "Transfer Mode:", {kAdd}},
         },
         {
             {Node::particle,
              kGradient,
              "Color Gradient",
              kSceneColorGraph,
              {{0, 1.0f, 0.95f, 0.6f, 1},
               {0.35f, 1.0f, 0.55f, 0.1f, 1},
               {0.7f, 0.85f, 0.1f, 0.35f, 1},
               {1, 0.35f, 0.05f, 0.6f, 1}}},
             {Node::particle, kOpacityOverLife, "Opacity", kSceneLineGraph, {{0, 1}, {0.6f, 0.9f}, {1, 0}}},
         }},
    };
    return list;
}

constexpr double kFps = 25;
constexpr double kReferenceHeight = 360;

struct Options {
    std::string out_dir, scene, plugins;
    long width = 640, height = 360;
    long particles = 0; // 0: the scene's own rate
};

// A whole number 1 to INT_MAX in decimal digits only.
bool parseCount(const std::string& s, long& out) {
    if (s.empty() || s[0] < '0' || s[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end || v < 1 || v > INT_MAX)
        return false;
    out = v;
    return true;
}

std::string pluginFolder(const std::string& flag) {
    if (!flag.empty())
        return flag;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        fail("--plugins", "cannot find the scene builder's plug-in folder; name it");
    return (self.parent_path().parent_path() / "scene-plugins").string();
}

// The editor images sit in resources/ beside the plug-in folder of a build.
host::Host::Options hostOptions(const std::string& folder) {
    host::Host::Options o;
    std::filesystem::path plugins(folder);
    if (!plugins.has_filename())
        plugins = plugins.parent_path();
    const std::filesystem::path resources = plugins.parent_path() / "resources";
    std::error_code ec;
    if (std::filesystem::is_directory(resources, ec))
        o.resource_folder = resources.string() + "/";
    return o;
}

class Builder {
public:
    Builder(host::Host& h, const Options& o) : h_(h), o_(o) {}

    void write(const Scene& scene) {
        h_.closeProject();
        const std::string where = scene.name;
        host::Item* item = h_.newComp(scene.name, o_.width, o_.height, kFps, scene.duration);
        if (item == nullptr)
            fail(where, "cannot make the composition");
        host::Comp& comp = *item->comp;
        comp.bg = scene.background;
        // The main effect draws its particles over transparent black, not over its layer's pixels.
        host::Layer* layer = h_.addSolid(comp, "Particles", {1, 0, 0, 0}, o_.width, o_.height);
        if (layer == nullptr)
            fail(where, "cannot make the solid");
        host::Plugin* plugin = h_.findPlugin(kMainMatch);
        if (plugin == nullptr)
            fail(kMainMatch, "the scene builder's main effect is not in the plug-in folder");
        host::EffectInstance* main = nullptr;
        if (PF_Err err = h_.applyEffect(*layer, *plugin, &main))
            fail(where, "cannot apply the main effect (error " + std::to_string(err) + ")");

        SceneRequest graph;
        graph.op = kSceneBuildGraph;
        std::memcpy(graph.classes, kChain, sizeof kChain);
        send(*main, graph, where + ": graph");
        if (graph.nodes != 3)
            fail(where, "the graph holds " + std::to_string(graph.nodes) + " nodes instead of 3");

        const double scale = double(o_.height) / kReferenceHeight;
        for (const Setting& s : scene.settings) {
            host::Value v;
            for (std::size_t i = 0; i < s.value.size() && i < v.v.size(); ++i)
                v.v[i] = resolve(s.value[i], i == 0 ? s.unit : s.unit_y, scale);
            if (o_.particles > 0 && s.node == Node::emitter && s.index == emitter::kRate)
                v.v[0] = double(o_.particles) / scene.life;
            set(*layer, s.node, s.index, s.name, v, where);
        }
        for (std::size_t g = 0; g < scene.graphs.size(); ++g)
            setGraph(*layer, *main, scene.graphs[g], uid(scene, g), where);

        const std::filesystem::path path = std::filesystem::path(o_.out_dir) / (std::string(scene.name) + ".json");
        std::string error;
        if (h_.save(path.string(), &error) != PF_Err_NONE)
            fail(path.string(), error.empty() ? "cannot save" : error);
        h_.closeProject();
    }

private:
    double resolve(double v, Unit unit, double scale) const {
        switch (unit) {
        case Unit::width:
            return v * double(o_.width);
        case Unit::height:
            return v * double(o_.height);
        case Unit::pixels:
            return v * scale;
        default:
            return v;
        }
    }

    // A graph value's identity: fixed per scene and parameter, so the files come out the same.
    static std::uint64_t uid(const Scene& scene, std::size_t graph) {
        std::uint64_t u = 0x5CE7E000;
        for (const char* c = scene.name; *c != 0; ++c)
            u = u * 31 + static_cast<unsigned char>(*c);
        return u * 16 + graph + 1;
    }

    host::EffectInstance& controls(host::Layer& layer, Node node, const std::string& where) {
        const char* match = node == Node::emitter ? kEmitterMatch : node == Node::forces ? kForcesMatch : kParticleMatch;
        for (const auto& e : layer.effects)
            if (e->plugin != nullptr && e->plugin->match_name == match)
                return *e;
        fail(where, std::string("the graph made no ") + match + " controls effect");
    }

    host::EffectInstance& checked(host::Layer& layer, Node node, int index, const char* name, const std::string& where) {
        host::EffectInstance& e = controls(layer, node, where);
        if (index <= 0 || std::size_t(index) >= e.streams.size() || e.streams[std::size_t(index)].name != name)
            fail(where, e.plugin->match_name + " parameter " + std::to_string(index) + " is not \"" + name + "\"");
        return e;
    }

    void set(host::Layer& layer, Node node, int index, const char* name, host::Value v, const std::string& where) {
        host::EffectInstance& e = checked(layer, node, index, name, where);
        if (PF_Err err = h_.setParam(e, index, v))
            fail(where, std::string("cannot set \"") + name + "\" (error " + std::to_string(err) + ")");
    }

    void setGraph(host::Layer& layer, host::EffectInstance& main, const Graph& g, std::uint64_t id,
                  const std::string& where) {
        host::EffectInstance& e = checked(layer, g.node, g.index, g.name, where);
        SceneRequest r;
        r.op = g.kind;
        r.uid = id;
        if (g.points.size() > std::size_t(kSceneMaxPoints))
            fail(where, std::string("too many points for \"") + g.name + "\"");
        r.points = static_cast<std::int32_t>(g.points.size());
        for (std::size_t i = 0; i < g.points.size(); ++i)
            for (std::size_t k = 0; k < g.points[i].size() && k < 5; ++k)
                r.values[i][k] = g.points[i][k];
        send(main, r, where + ": " + g.name);
        PF_Handle handle = h_.handleFromBytes(std::vector<uint8_t>(r.block, r.block + r.length));
        if (handle == nullptr)
            fail(where, "no memory for a graph value");
        host::Value v;
        v.arb = handle;
        const PF_Err err = h_.setParam(e, g.index, v);
        h_.disposePFHandle(handle); // the stream keeps its own copy
        if (err != PF_Err_NONE)
            fail(where, std::string("cannot set \"") + g.name + "\" (error " + std::to_string(err) + ")");
    }

    void send(host::EffectInstance& main, SceneRequest& r, const std::string& what) {
        const PF_Err err = h_.cmdCompletelyGeneral(main, &r);
        if (err != PF_Err_NONE || r.done != 1)
            fail(what, "the scene builder's main effect did not answer; is --plugins its folder?");
        if (r.error != 0)
            fail(what, "failed in the main effect (" + std::to_string(r.error) + ")");
    }

    host::Host& h_;
    const Options& o_;
};

Options parse(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        auto value = [&](const char* flag) {
            if (i + 1 >= args.size())
                fail(flag, "needs a value", 2);
            return args[++i];
        };
        if (s == "--scene") {
            o.scene = value("--scene");
        } else if (s == "--plugins") {
            o.plugins = value("--plugins");
        } else if (s == "--size") {
            const std::string text = value("--size");
            const std::size_t comma = text.find(',');
            if (comma == std::string::npos || !parseCount(text.substr(0, comma), o.width) ||
                !parseCount(text.substr(comma + 1), o.height) || o.width > host::kMaxCompSide ||
                o.height > host::kMaxCompSide)
                fail("--size " + text, "expected W,H with whole numbers from 1 to " + std::to_string(host::kMaxCompSide),
                     2);
        } else if (s == "--particles") {
            const std::string text = value("--particles");
            if (!parseCount(text, o.particles))
                fail("--particles " + text, "expected a whole number from 1", 2);
        } else if (s.rfind("--", 0) == 0) {
            fail(s, "unknown option", 2);
        } else if (o.out_dir.empty()) {
            o.out_dir = s;
        } else {
            fail(s, "one output folder only", 2);
        }
    }
    if (o.out_dir.empty())
        fail("OUT_DIR", "missing", 2);
    if (!o.scene.empty()) {
        bool known = false;
        for (const Scene& scene : scenes())
            known = known || o.scene == scene.name;
        if (!known)
            fail("--scene " + o.scene, "no such scene (fountain, drift, bloom)", 2);
    }
    return o;
}

int run(const std::vector<std::string>& args) {
    const Options o = parse(args);
    std::error_code ec;
    std::filesystem::create_directories(o.out_dir, ec);
    if (ec || !std::filesystem::is_directory(o.out_dir))
        fail(o.out_dir, "cannot create the output folder");
    const std::string folder = pluginFolder(o.plugins);
    if (!std::filesystem::is_directory(folder))
        fail(folder, "plug-in folder not found");
    host::Host h(hostOptions(folder));
    std::string error;
    h.loadPlugins(folder, &error);
    if (!error.empty())
        fail(folder, error);
    try {
        Builder builder(h, o);
        for (const Scene& scene : scenes())
            if (o.scene.empty() || o.scene == scene.name)
                builder.write(scene);
    } catch (...) {
        h.exit();
        throw;
    }
    h.exit();
    if (!h.errors.empty())
        fail("host", h.errors.front());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    try {
        return run(args);
    } catch (const CliError& e) {
        std::fprintf(stderr, "make_example_scenes: %s\n", e.line.c_str());
        return e.code;
    }
}
