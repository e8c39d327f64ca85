// Writing and opening large projects: 200,000 keys on one parameter (in time order, and reversed
// in the file), and a layer object of 100,000 members the reader does not know.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "host/src/host.h"
#include "host/src/json.h"

namespace {

// The benchmarks build a host with one composition and one solid carrying the effect, then time
// Host::save, Host::open or a plain JSON dump to disk. Preparation stays outside the timed loop:
// makeHost fills the slider's keys, a first save produces the file, and readJson, firstLayer and
// writeText rework that file where a variant needs it. A host that cannot be built, or a timed
// save or open that fails, is reported through SkipWithError. Each benchmark writes the files it
// reads, so none relies on another having run first.
constexpr int kAmount = 1; // the test effect's float slider
constexpr int kKeys = 200000;
constexpr int kMembers = 100000;

// An existing directory is left alone, so callers need no setup step of their own; one that cannot
// be created throws.
std::string outPath(const std::string& name) {
    std::filesystem::create_directories(QUORVALE_BENCH_OUTPUT_DIR);
    return std::string(QUORVALE_BENCH_OUTPUT_DIR) + "/" + name;
}

// A host with the effect on a solid; `keys` keys on its slider.
std::unique_ptr<host::Host> makeHost(int keys) {
    auto h = std::make_unique<host::Host>();
    std::string err;
    // Exactly one plugin is required, because front() below takes it as the effect. Other results
    // give null, which the benchmarks turn into a skipped run.
    if (h->loadPlugins(QUORVALE_BENCH_EFFECT_DIR, &err) != 1)
        return nullptr;
    host::Comp* comp = h->newComp("Comp", 64, 32, 25, 10000)->comp.get();
    host::Layer* layer = h->addSolid(*comp, "Solid", {1, 1, 1, 1}, 64, 32);
    host::EffectInstance* e = nullptr;
    if (h->applyEffect(*layer, *h->plugins().front(), &e))
        return nullptr;
    host::Stream& s = e->streams[kAmount];
    s.keys.reserve(size_t(keys));
    // Key i sits at i * 0.04, so the last of 200,000 is at 7999.96; values cycle from 0 to 99, so
    // neighbouring keys differ.
    for (int i = 0; i < keys; ++i)
        s.keys.push_back(host::Keyframe{i * 0.04, host::Value{{double(i % 100), 0, 0, 0}}});
    return h;
}

host::Json readJson(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return host::Json::parse(s.str());
}

void writeText(const std::string& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, so the file can be
    // opened as soon as the function returns.
    std::ofstream(path) << text;
}

// The reference points into root, so root must outlive it, and both arrays must have an element;
// makeHost's single composition and solid provide them.
host::Json& firstLayer(host::Json& root) {
    return root["compositions"].items()[0]["layers"].items()[0];
}

void SaveProjectWithKeys(benchmark::State& state) {
    auto h = makeHost(kKeys);
    if (!h) {
        state.SkipWithError("cannot set up the host");
        return;
    }
    const std::string path = outPath("keys.json");
    for (auto _ : state) {
        std::string err;
        if (h->save(path, &err))
            state.SkipWithError(err.c_str());
    }
}
BENCHMARK(SaveProjectWithKeys)->Unit(benchmark::kMillisecond);

// Opens a project with the keys in time order (0) or reversed in the file (1).
void OpenProjectWithKeys(benchmark::State& state) {
    const bool reversed = state.range(0) != 0;
    auto h = makeHost(kKeys);
    if (!h) {
        state.SkipWithError("cannot set up the host");
        return;
    }
    const std::string path = outPath(reversed ? "keys-reversed.json" : "keys-open.json");
    std::string err;
    if (h->save(path, &err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    if (reversed) {
        host::Json root = readJson(path);
        // The saved params list starts one place later than streams: the slider is streams[1] in
        // memory and params[0] in the file.
        host::Json& param = firstLayer(root)["effects"].items()[0]["params"].items()[kAmount - 1];
        std::vector<host::Json>& keys = param["keyframes"].items();
        std::reverse(keys.begin(), keys.end());
        writeText(path, root.dump(2));
    }
    for (auto _ : state) {
        if (h->open(path, &err))
            state.SkipWithError(err.c_str());
    }
    const host::Comp* comp = h->firstComp();
    // Checked after timing, so an open that dropped keys is reported as an error instead of a fast
    // result.
    if (!comp || comp->layers.front()->effects.front()->streams[kAmount].keys.size() != size_t(kKeys))
        state.SkipWithError("the keys did not come back");
}
BENCHMARK(OpenProjectWithKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The project's only layer with kMembers more members.
std::string wideProject(host::Host& h) {
    const std::string path = outPath("wide-base.json");
    std::string err;
    h.save(path, &err);
    host::Json root = readJson(path);
    host::Json& layer = firstLayer(root);
    // The names run from note_0 to note_99999 without duplicates, so the object really grows by
    // kMembers.
    for (int i = 0; i < kMembers; ++i)
        layer["note_" + std::to_string(i)] = i;
    return root.dump(2);
}

void WriteProjectWithAWideObject(benchmark::State& state) {
    auto h = makeHost(0);
    if (!h) {
        state.SkipWithError("cannot set up the host");
        return;
    }
    // Parsing happens once, before timing; the loop measures only the dump and the file write, not
    // Host::save.
    host::Json root = host::Json::parse(wideProject(*h));
    const std::string path = outPath("wide.json");
    for (auto _ : state)
        writeText(path, root.dump(2));
}
BENCHMARK(WriteProjectWithAWideObject)->Unit(benchmark::kMillisecond);

void OpenProjectWithAWideObject(benchmark::State& state) {
    auto h = makeHost(0);
    if (!h) {
        state.SkipWithError("cannot set up the host");
        return;
    }
    const std::string path = outPath("wide-open.json");
    writeText(path, wideProject(*h));
    for (auto _ : state) {
        std::string err;
        if (h->open(path, &err))
            state.SkipWithError(err.c_str());
    }
}
BENCHMARK(OpenProjectWithAWideObject)->Unit(benchmark::kMillisecond);

} // namespace
