// The installed plug-ins: each one's descriptor, library, entry point, global state and parameter
// table. Keys are 1, 2, … in load order; 0 is "none".
#pragma once

#include "host/include/AE_GeneralPlug.h"
#include "host/include/QRV_EditorPanel.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

// One row of an effect's parameter table, as registered at PARAMS_SETUP (strings copied).
struct ParamInfo {
    PF_ParamDef def{};
    std::string names; // popup names, checkbox or button label
};

struct Plugin {
    std::string so_path;
    std::string name, match_name, category, entry_name = PF_ENTRY_POINT_NAME;
    void* dl = nullptr;
    PF_EntryPointFunc entry = nullptr;
    // The editor panel's entry, for a plug-in that exports one (the main effect); else null.
    QRV_EditorPanelEntryFunc editor_entry = nullptr;
    AEGP_InstalledEffectKey key = AEGP_InstalledEffectKey_NONE;
    bool global_done = false;
    bool params_done = false;
    PF_Handle global_data = nullptr;
    A_u_long version = 0;
    A_long out_flags = 0, out_flags2 = 0;
    A_long num_params = 0;
    std::vector<ParamInfo> params; // index 0 = the input layer
    PF_CustomUIInfo ui{};
    bool ui_registered = false;
};

class PluginRegistry {
public:
    // Loads every <name>.plugin descriptor of a folder and its shared library. Returns the number
    // loaded; error lists what could not be loaded. Nothing is sent to a plug-in here.
    int loadPlugins(const std::string& folder, std::string* error = nullptr);
    Plugin* findPlugin(const std::string& match_name);
    Plugin* pluginByKey(AEGP_InstalledEffectKey key);
    const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }
    // dlclose of every library; the plug-ins stay listed without an entry.
    void unloadAll();

private:
    std::vector<std::unique_ptr<Plugin>> plugins_;
};

} // namespace host
