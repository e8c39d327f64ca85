#include "Quorvale_effect/AE/main/SimulationSwitch.h"

#include "Quorvale_effect/AE/main/QuorvaleEffectEntry.h"
#include "Quorvale_panel/AE/params/QuorvaleFilePaths.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/uid/GR_UID.h"
#include "nodes/data_handlers/FilePathDataHandler.h"

namespace {

constexpr const char* kSaveProjectAlert = "alert('Quorvale : To Simulate, Please Save The Project')";
constexpr const char* kCacheFolderAlert = "alert('Quorvale : The Cache Folder Could Not Be Set')";

// Sets the effect's own "Simulation:" back to off.
void SwitchSimulationOff(PF_InData* in_data) {
    GR_AE_EffectObj self(in_data->pica_basicP);
    if (self.GetCurrent(in_data) != A_Err(0)) {
        return;
    }
    GR_AE_ParamObj simulation(in_data->pica_basicP, self.Effect(), kMainParamSimulation);
    if (simulation.Aquire() == A_Err(0) && simulation.GetValue() == A_Err(0)) {
        simulation.Value().one_d = kQuorvaleSimulationOff;
        simulation.SetValue();
    }
}

void Alert(PF_InData* in_data, const char* script) {
    GR_AE_Javascript js;
    js.Run(script, in_data->pica_basicP);
}

} // namespace

std::string DefaultCacheFolder(const std::string& projectPath) {
    const std::size_t slash = projectPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : projectPath.substr(0, slash);
    char uid[GR_UID64_TEXT_SIZE];
    GR_ConvertUID64ToString(GR_GenerateUID64(), uid);
    return folder + "/" + "Quorvale_Cache" + "/" + uid;
}

bool SetCacheFolderIfEmpty(PF_InData* in_data, AEGP_PluginID pluginID, const std::string& path) {
    GR_AE_EffectObj self(in_data->pica_basicP);
    if (self.GetCurrent(in_data) != A_Err(0)) {
        return false;
    }
    GR_AE_ParamObj param(in_data->pica_basicP, self.Effect(), kMainParamCacheFolder);
    if (param.Aquire() != A_Err(0)) {
        return false;
    }
    FilePathDataHandler folder(nullptr, in_data->pica_basicP);
    const A_Time start{0, 1};
    if (folder.GetParamValue(param.Stream(), start, pluginID, in_data->pica_basicP) != A_Err(0)) {
        return false;
    }
    if (!folder.GetPath().empty()) {
        return true;
    }
    folder.SetPath(path);
    return folder.SetParamValue(param.Stream(), pluginID, in_data->pica_basicP) == A_Err(0);
}

void SimulationSwitchedOn(PF_InData* in_data, AEGP_PluginID pluginID) {
    const std::string project = GetAEProjectFilePath(in_data->pica_basicP);
    if (project.empty()) {
        Alert(in_data, kSaveProjectAlert);
        SwitchSimulationOff(in_data);
        return;
    }
    if (!SetCacheFolderIfEmpty(in_data, pluginID, DefaultCacheFolder(project))) {
        Alert(in_data, kCacheFolderAlert);
        SwitchSimulationOff(in_data);
    }
}
