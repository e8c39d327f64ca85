/*
 * Settles the physics cache folder of a composition's simulating effects before rendering, by
 * driving the effects through the host instead of writing folder values itself. prepareSimulation
 * gathers the effects whose "Simulation:" is not Off, makes the requested folder, then handles the
 * effects one by one: through a scripted click when a folder is given, otherwise by setting
 * "Simulation:". Whether an effect reacted is read from host state, namely stream revisions, the
 * alerts list and the scripted answers, so these are sampled before an action and compared after
 * it. A failure throws midway, and effects handled earlier keep their changes.
 */
#include "tools/render_simulation.h"

#include "host/src/host.h"
#include "host/src/json.h"
#include "host/src/ui_context.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace quorvale_cli {
namespace {

// "Simulation:" popup values.
constexpr double kSimulationOff = 1, kSimulationOn = 2;
// The "Cache Folder" control's area, and a point inside its folder field (the field runs along the top).
constexpr int kCacheAreaWidth = 600, kCacheAreaHeight = 44;
constexpr int kFieldX = 3, kFieldY = 3;

// A parameter of the effect by its name; 0 when it has none.
int paramNamed(const host::EffectInstance& e, const char* name) {
    const auto& params = e.plugin->params;
    // Index 0 is skipped, which leaves 0 free to mean "not found". The bound covers both lists
    // because callers use the result to index streams; with duplicate names the first wins.
    for (size_t i = 1; i < params.size() && i < e.streams.size(); ++i)
        if (std::strcmp(params[i].def.name, name) == 0)
            return int(i);
    return 0;
}

// An unnamed layer borrows its source's name; if that is empty too, only the id is left, as in
// "layer 3".
std::string layerText(const host::EffectInstance& e) {
    if (e.layer == nullptr)
        return "the main effect";
    const std::string& name =
        e.layer->name.empty() && e.layer->source ? e.layer->source->name : e.layer->name;
    return "layer " + std::to_string(e.layer->id) + (name.empty() ? "" : " (\"" + name + "\")");
}

[[noreturn]] void fail(const std::string& what, const std::string& why) {
    throw std::runtime_error(what + ": " + why);
}

// A click into the folder field opens the effect's folder dialog; its answer names the folder.
void chooseCacheFolder(host::Host& h, host::EffectInstance& e, int param, const std::string& folder) {
    const uint64_t before = e.streams[size_t(param)].revision;
    const size_t alerts = h.alerts.size();
    // Leftover answers would spoil the test below, which takes an empty list as proof that the
    // effect asked for this one.
    h.script_answers.clear();
    h.script_answers.push_back("{\"text\":" + host::jsonQuoted(folder) + ",\"importMaterials\":false}");
    host::UiContext ui(h, e, PF_Window_EFFECT, kCacheAreaWidth, kCacheAreaHeight, param, PF_EA_CONTROL);
    PF_Err err = ui.open();
    if (!err)
        err = ui.draw();
    if (!err)
        err = ui.click(kFieldX, kFieldY);
    // Reached after a failed step too, so the UI context is closed before any throw below.
    ui.close();
    // Must be read before the clear that follows, which would make it true every time.
    const bool asked = h.script_answers.empty();
    h.script_answers.clear();
    if (err)
        fail("--cache-folder", layerText(e) + ": the effect failed (error " + std::to_string(err) + ")");
    // The old count is the index of the first new alert: with 2 alerts before and 3 after,
    // alerts[2] is reported.
    if (h.alerts.size() > alerts)
        fail("--cache-folder", layerText(e) + ": " + h.alerts[alerts]);
    if (!asked || e.streams[size_t(param)].revision == before)
        fail("--cache-folder", layerText(e) + ": the effect did not take the folder " + folder);
}

} // namespace

void prepareSimulation(host::Host& h, host::Comp& comp, const std::string& cache_folder) {
    // Borrowed pointers: the layers must keep these effects until the last loop ends.
    std::vector<host::EffectInstance*> simulating;
    for (auto& layer : comp.layers)
        for (auto& e : layer->effects)
            if (e->plugin && e->plugin->editor_entry) {
                const int simulation = paramNamed(*e, "Simulation:");
                if (simulation && e->streams[size_t(simulation)].value.v[0] != kSimulationOff)
                    simulating.push_back(e.get());
            }
    std::string absolute;
    if (!cache_folder.empty()) {
        std::error_code ec;
        // Normalised as text, without resolving symbolic links: from /work, "cache/../sim/"
        // becomes "/work/sim/", and the loop below trims it to "/work/sim". A lone "/" is kept.
        absolute = std::filesystem::absolute(cache_folder, ec).lexically_normal().string();
        if (ec)
            fail("--cache-folder " + cache_folder, "cannot make the path absolute");
        while (absolute.size() > 1 && absolute.back() == '/')
            absolute.pop_back();
        // The effect makes one level of folders at most: the folder is made here, whole.
        std::filesystem::create_directories(absolute, ec);
        if (ec || !std::filesystem::is_directory(absolute))
            fail("--cache-folder " + cache_folder,
                 "cannot create the folder" + (ec ? ": " + ec.message() : std::string()));
        if (simulating.empty())
            std::fprintf(stderr,
                         "quorvale: warning: --cache-folder: no main effect of the composition simulates "
                         "(\"Simulation:\" is Off)\n");
    }
    for (host::EffectInstance* e : simulating) {
        const int simulation = paramNamed(*e, "Simulation:");
        const int folder = paramNamed(*e, "Cache Folder");
        // Needed even without a given folder, since the stream's revision is read below.
        if (!folder)
            fail(layerText(*e), "the main effect has no \"Cache Folder\"");
        if (!absolute.empty()) {
            // The choice depends on how many effects simulate: alone, layer 3 gets /work/sim
            // itself, but once layer 7 simulates too it gets /work/sim/layer_3.
            chooseCacheFolder(h, *e, folder,
                              simulating.size() == 1 ? absolute
                                                     : absolute + "/layer_" + std::to_string(e->layer->id));
            continue;
        }
        // Switched on as a user would: an empty folder is filled beside the saved project. Freeze is
        // switched back afterwards; its empty folder holds nothing to show.
        const host::Value mode = e->streams[size_t(simulation)].value;
        // Off was filtered out while gathering, so whatever is not On is treated as Freeze.
        const bool freeze = mode.v[0] != kSimulationOn;
        const uint64_t before = e->streams[size_t(folder)].revision;
        const size_t alerts = h.alerts.size();
        host::Value on = mode;
        on.v[0] = kSimulationOn;
        PF_Err err = h.setParam(*e, simulation, on);
        if (!err && freeze)
            err = h.setParam(*e, simulation, mode);
        if (err)
            fail(layerText(*e), "switching \"Simulation:\" On failed (error " + std::to_string(err) + ")");
        // Only a warning here, whereas an alert during the folder click ends the run.
        if (h.alerts.size() > alerts)
            std::fprintf(stderr, "quorvale: warning: %s: %s\n", layerText(*e).c_str(),
                         h.alerts[alerts].c_str());
        // A new revision is taken to mean that the switch filled an empty folder; an unchanged one
        // gives no warning.
        if (freeze && e->streams[size_t(folder)].revision != before) {
            std::fprintf(
                stderr,
                "quorvale: warning: %s: \"Simulation:\" is Freeze and \"Cache Folder\" is empty: there is "
                "no cache to show, so the physics does nothing (--cache-folder DIR names a cache)\n",
                layerText(*e).c_str());
        } else if (e->streams[size_t(folder)].revision != before) {
            const std::string project_folder = std::filesystem::path(h.project().path).parent_path().string();
            std::fprintf(
                stderr,
                "quorvale: warning: %s: \"Simulation:\" is On and \"Cache Folder\" is empty: the physics is "
                "cached in a new folder under %s/Quorvale_Cache/ for this render only (--cache-folder DIR "
                "keeps one cache for every render)\n",
                layerText(*e).c_str(), project_folder.c_str());
        }
    }
}

} // namespace quorvale_cli
