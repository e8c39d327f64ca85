// The plug-in loader: descriptors, libraries and entry points.
#include "host/src/plugin_registry.h"

#include "framework/files/io/checked_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <sstream>

namespace host {

namespace {

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    // For text of nothing but blanks `a` is npos, and it must be tested before substr, which would
    // throw on it.
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

} // namespace

// Returns how many plug-ins this call added. One that fails is skipped and the rest still load;
// the messages are joined with "; " into `error`, which ends up empty when nothing went wrong.
int PluginRegistry::loadPlugins(const std::string& folder, std::string* error) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        if (error)
            *error = folder + ": " + std::strerror(errno);
        return 0;
    }
    std::vector<std::string> descriptors;
    while (dirent* d = readdir(dir)) {
        std::string n = d->d_name;
        // The length test leaves out a file named just ".plugin", which would have an empty base
        // name.
        if (n.size() > 7 && n.compare(n.size() - 7, 7, ".plugin") == 0)
            descriptors.push_back(n);
    }
    closedir(dir);
    // Directory order is arbitrary. Sorting makes the keys repeatable and settles which of two
    // descriptors with one match name wins: the first by name.
    std::sort(descriptors.begin(), descriptors.end());
    int loaded = 0;
    std::string errs;
    for (const std::string& n : descriptors) {
        std::string base = folder + "/" + n.substr(0, n.size() - 7);
        auto p = std::make_unique<Plugin>();
        std::string descriptor;
        qrv_io::readFile(folder + "/" + n, descriptor, nullptr, std::uint64_t(1) << 20);
        std::istringstream in(descriptor);
        std::string line;
        while (std::getline(in, line)) {
            line = trim(line);
            if (line.empty() || line[0] == '#')
                continue;
            // Splits at the first '=', so a value may itself contain one.
            size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            std::string k = trim(line.substr(0, eq)), v = trim(line.substr(eq + 1));
            if (k == "name")
                p->name = v;
            else if (k == "match_name")
                p->match_name = v;
            else if (k == "category")
                p->category = v;
            else if (k == "entry")
                p->entry_name = v;
            else if (k == "library")
                p->so_path = folder + "/" + v;
        }
        // Without a library line, "blur.plugin" loads "blur.so" from the same folder.
        if (p->so_path.empty())
            p->so_path = base + ".so";
        // Both match name checks come before dlopen, because opening a library already runs its
        // initialisers.
        if (p->match_name.empty()) {
            errs += (errs.empty() ? "" : "; ") + n + ": no match_name";
            continue;
        }
        if (findPlugin(p->match_name)) {
            errs += (errs.empty() ? "" : "; ") + n + ": duplicate match name " + p->match_name;
            continue;
        }
        // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a later call;
        // RTLD_LOCAL keeps libraries that export the same entry name apart.
        p->dl = dlopen(p->so_path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!p->dl) {
            const char* e = dlerror();
            errs += (errs.empty() ? "" : "; ") + p->so_path + ": " + (e ? e : "cannot load");
            continue;
        }
        p->entry = reinterpret_cast<PF_EntryPointFunc>(dlsym(p->dl, p->entry_name.c_str()));
        if (!p->entry) {
            errs += (errs.empty() ? "" : "; ") + p->so_path + ": no " + p->entry_name;
            dlclose(p->dl);
            continue;
        }
        // Optional: a null result is kept and the plug-in still loads.
        p->editor_entry =
            reinterpret_cast<QRV_EditorPanelEntryFunc>(dlsym(p->dl, QRV_EDITOR_PANEL_ENTRY_NAME));
        if (p->name.empty())
            p->name = p->match_name;
        // Keys are the index plus one, so this must run before the push. The first plug-in gets 1,
        // and pluginByKey takes the one off again.
        p->key = AEGP_InstalledEffectKey(plugins_.size() + 1);
        plugins_.push_back(std::move(p));
        ++loaded;
    }
    if (error)
        *error = errs;
    return loaded;
}

// Plug-ins are held by unique_ptr, so the returned pointer stays good while the list grows.
Plugin* PluginRegistry::findPlugin(const std::string& match_name) {
    for (auto& p : plugins_)
        if (p->match_name == match_name)
            return p.get();
    return nullptr;
}

Plugin* PluginRegistry::pluginByKey(AEGP_InstalledEffectKey key) {
    if (key < 1 || size_t(key) > plugins_.size())
        return nullptr;
    return plugins_[size_t(key - 1)].get();
}

// Entries stay in the list with null pointers, so names and keys still resolve, a second call does
// nothing, and loading the same match name again counts as a duplicate. No code or data of a
// library may be used after this.
void PluginRegistry::unloadAll() {
    for (auto& p : plugins_)
        if (p->dl) {
            dlclose(p->dl);
            p->dl = nullptr;
            p->entry = nullptr;
            p->editor_entry = nullptr;
        }
}

} // namespace host
