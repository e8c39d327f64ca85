// Host layers a preset brings with it: lights, nulls, solids with masks, text layers, footage and
// compositions of project files, made in the composition of the main effect's layer; masks on layers
// and the selection of layers by ID. User-interface thread only.
//
// Every function reaches the host through suites acquired for the call (a missing suite throws the
// host's missing-suite error, 516) or, where no suite does the job, through a script. Host errors end
// a function quietly; the out-arguments are then left as they were. The creation functions return
// whether a layer (or mask) was made; a layer ID is written only for a layer that was made.
#pragma once

#include <string>
#include <vector>

#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"
#include "nodes/data_handlers/PresetLayerHandler.h"

class KM_GlobalData;

// Light types of the host.
inline constexpr int QRV_LIGHT_PARALLEL = 0;
inline constexpr int QRV_LIGHT_SPOT = 1;
inline constexpr int QRV_LIGHT_POINT = 2;
inline constexpr int QRV_LIGHT_AMBIENT = 3;

// The default size text of a preset's text layer, used when a size text is no decimal number.
inline constexpr const char* QRV_DEFAULT_TEXT_SIZE = "250";

// Imports the project file and adds its composition of that name to the active composition as a
// layer. The undo group in hand is closed before the script runs and a new one opened after it.
bool ImportProjectAsset(KM_GlobalData* globalData, AEGP_LayerH* layer, AEGP_LayerIDVal* layerId,
                        const std::string& projectPath, const std::string& compName);

// Adds a text layer "Quorvale Text" holding the text, centred, at the size (a decimal number as text;
// any other text gives the default size) to the active composition.
bool createTexttInComp(KM_GlobalData* globalData, AEGP_LayerH* layer, AEGP_LayerIDVal* layerId,
                       const std::string& text, const std::string& textSize);

// Imports a footage file (UTF-8 path) into the project's root folder and adds it to the effect's
// composition as a layer with its video switched off. Footage that cannot be added stays in the
// project.
bool importFootageIntoProjectComp(KM_GlobalData* globalData, AEGP_LayerH* layer, AEGP_LayerIDVal* layerId,
                                  const std::string& path);

// Adds one mask whose outline is the vertex list (an empty list gives an empty outline), closed unless
// `open`.
bool createGenericMaskOnLayer(KM_GlobalData* globalData, AEGP_LayerH layer,
                              const std::vector<PF_PathVertex>& vertices, bool open = false);

// Adds a four-vertex circular mask inside the box; every tangent is (width / 2) · 0.552284749831 long.
bool createCircleMaskonLayer(KM_GlobalData* globalData, AEGP_LayerH layer, int width, int height, int left,
                             int top);

// Adds a null layer "Quorvale Null", 3D when asked.
bool CreateNullInComp(KM_GlobalData* globalData, AEGP_LayerH* layer, AEGP_LayerIDVal* layerId, bool is3D);

// Adds a composition-sized opaque white solid "Quorvale solid" with one mask per outline, in order.
bool createSolidWithMaskInCompWithVertices(KM_GlobalData* globalData, AEGP_LayerH* layer,
                                           AEGP_LayerIDVal* layerId,
                                           const std::vector<Quorvale_path_data_per>& outlines);

// Adds a composition-sized opaque white solid with one centred circular mask a quarter of the
// composition's width across.
bool createSolidWithMaskInComp(KM_GlobalData* globalData, AEGP_LayerH* layer, AEGP_LayerIDVal* layerId);

// "parallel" 0, "spot" 1, "point" 2, "ambient" 3; any other text (letter case counting) 2.
int preset_to_light_type(const std::string& type);

// Adds a light layer of that name and type (preset_to_light_type) at (100, 100).
bool createLightInComp(KM_GlobalData* globalData, AEGP_LayerH* layer, const std::string& name,
                       const std::string& type, AEGP_LayerIDVal* layerId = nullptr);

// Adds a null layer whose anchor point is its position and makes it the composition's selection.
bool createNullObject(KM_GlobalData* globalData);

// Makes that layer of the active composition its only selected layer; false when it is not there.
bool selectLayerById(AEGP_LayerIDVal layerId, KM_GlobalData* globalData);

// Adds those layers of the active composition to its selection; when one of them is not there the
// selection is left as it was (false).
bool selectLayersById(const AEGP_LayerIDVal* layerIds, int count, KM_GlobalData* globalData);

// Copies the name of the layer's mask at the index into `name` (at least 256 bytes); `unused` is not
// read. False, and the buffer untouched, when there is no such mask.
bool GetMaskNameByID(AEGP_LayerIDVal layerId, int* unused, char* name, int maskIndex,
                     KM_GlobalData* globalData);
