// Project files through the host's project reader: the input is written to a file and opened with
// the eight real plug-ins loaded (once), so stored effects, their sequence data and arbitrary values
// come back through the plug-ins' own readers. Each opened project is closed again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/src/host.h"

namespace {

host::Host* g_host = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_host = new host::Host();
    std::string error;
    if (g_host->loadPlugins(QUORVALE_PLUGIN_DIR, &error) == 0) {
        std::fprintf(stderr, "fuzz_project: no plug-ins in %s: %s\n", QUORVALE_PLUGIN_DIR, error.c_str());
        std::abort();
    }
    for (const auto& plugin : g_host->plugins())
        g_host->ensureSetup(*plugin);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz_support::ScratchFile file(".json");
    if (!file.Write(data, size))
        return 0;
    std::string error;
    g_host->open(file.path(), &error);
    g_host->closeProject();
    // The host's recordings would grow with every input.
    g_host->calls.clear();
    g_host->scripts.clear();
    g_host->alerts.clear();
    g_host->status_texts.clear();
    g_host->undo_group_names.clear();
    g_host->errors.clear();
    return 0;
}
