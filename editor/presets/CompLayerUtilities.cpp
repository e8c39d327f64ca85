#include "editor/presets/CompLayerUtilities.h"

#include "Quorvale_panel/AE/core/KM_GlobalData.h"

bool ImportProjectAsset(KM_GlobalData*, AEGP_LayerH*, AEGP_LayerIDVal*, const std::string&, const std::string&) {
    return false;
}

bool createTexttInComp(KM_GlobalData*, AEGP_LayerH*, AEGP_LayerIDVal*, const std::string&, const std::string&) {
    return false;
}

bool importFootageIntoProjectComp(KM_GlobalData*, AEGP_LayerH*, AEGP_LayerIDVal*, const std::string&) {
    return false;
}

bool createGenericMaskOnLayer(KM_GlobalData*, AEGP_LayerH, const std::vector<PF_PathVertex>&, bool) {
    return false;
}

bool createCircleMaskonLayer(KM_GlobalData*, AEGP_LayerH, int, int, int, int) {
    return false;
}

bool CreateNullInComp(KM_GlobalData*, AEGP_LayerH*, AEGP_LayerIDVal*, bool) {
    return false;
}

bool createSolidWithMaskInCompWithVertices(KM_GlobalData*, AEGP_LayerH*, AEGP_LayerIDVal*,
                                           const std::vector<Quorvale_path_data_per>&) {
    return false;
}

bool createSolidWithMaskInComp(KM_GlobalData*, AEGP_LayerH*, AEGP_LayerIDVal*) {
    return false;
}

int preset_to_light_type(const std::string& type) {
    if (type == "parallel")
        return QRV_LIGHT_PARALLEL;
    if (type == "spot")
        return QRV_LIGHT_SPOT;
    if (type == "ambient")
        return QRV_LIGHT_AMBIENT;
    return QRV_LIGHT_POINT;
}

bool createLightInComp(KM_GlobalData*, AEGP_LayerH*, const std::string&, const std::string&) {
    return false;
}

bool createNullObject(KM_GlobalData*) {
    return false;
}

bool selectLayerById(AEGP_LayerIDVal, KM_GlobalData*) {
    return false;
}

bool selectLayersById(const AEGP_LayerIDVal*, int, KM_GlobalData*) {
    return false;
}

bool GetMaskNameByID(AEGP_LayerIDVal, int*, char*, int, KM_GlobalData*) {
    return false;
}
