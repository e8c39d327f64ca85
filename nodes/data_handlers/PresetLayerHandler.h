// Peripheral layers of presets: the host layers a node graph refers to (lights, nulls, solids with
// masks, text, footage and composition layers). Made from a layer, the handler writes the layer's
// preset entry (kind-specific keys and one "params" entry per registered transform stream); made for a
// new layer with the entry's "params", it applies them, positions moved to follow the composition size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"
#include "nodes/data_handlers/PresetPeripherals.h"

class GRFX_JsonItem;

// Peripheral kinds.
inline constexpr int QRV_PERIPHERAL_NONE = 0;
inline constexpr int QRV_PERIPHERAL_LIGHT = 1;
inline constexpr int QRV_PERIPHERAL_FOOTAGE = 2;
inline constexpr int QRV_PERIPHERAL_SOLID = 3;
inline constexpr int QRV_PERIPHERAL_TEXT = 4;
inline constexpr int QRV_PERIPHERAL_PROJECT = 6;
inline constexpr int QRV_PERIPHERAL_NULL = 7;

// The layer streams a preset stores, by the host's stream selectors (the preset's key names them).
inline constexpr A_long QRV_LAYER_STREAM_POSITION = AEGP_LayerStream_POSITION;
inline constexpr A_long QRV_LAYER_STREAM_SCALE = AEGP_LayerStream_SCALE;
inline constexpr A_long QRV_LAYER_STREAM_ROTATE_Z = AEGP_LayerStream_ROTATE_Z;
inline constexpr A_long QRV_LAYER_STREAM_OPACITY = AEGP_LayerStream_OPACITY;
inline constexpr A_long QRV_LAYER_STREAM_ROTATE_X = AEGP_LayerStream_ROTATE_X;
inline constexpr A_long QRV_LAYER_STREAM_ROTATE_Y = AEGP_LayerStream_ROTATE_Y;
inline constexpr A_long QRV_LAYER_STREAM_ORIENTATION = AEGP_LayerStream_ORIENTATION;
inline constexpr A_long QRV_LAYER_STREAM_INTENSITY = AEGP_LayerStream_INTENSITY;

// Where a preset's resource files sit under the presets folder.
inline constexpr const char* QRV_FOOTAGE_PRESET_FOLDER = "/All presets/Materials/Footage/";
inline constexpr const char* QRV_PROJECTS_PRESET_FOLDER = "/All presets/Materials/Projects/";

// One mask outline of a layer.
struct Quorvale_path_data_per {
    std::vector<PF_PathVertex> vertices;
    int type = 6;
    bool flag = false;
    bool open = false;
};

// How far points of a preset move when it is applied in a composition of another size: half the
// difference on each axis (integer halves, toward zero), whenever either dimension differs.
struct PresetShift {
    int dx = 0;
    int dy = 0;
};
PresetShift PresetSizeShift(int presetWidth, int presetHeight, int compWidth, int compHeight);
PresetShift PresetSizeShift(const PresetsPeripheralsNodeData& sizes);

// Moves the [x, y, ...] "value" of a preset element by the shift; other values stay as they are.
void PresetShiftPoint(GRFX_JsonItem* element, const PresetShift& shift);

// A size packed into an int: width in the low 16 bits, height in the high 16 bits.
std::int32_t PresetPackSize(int width, int height);
int PresetPackedWidth(std::int32_t packed);
int PresetPackedHeight(std::int32_t packed);

// The outline of a preset's "mask" object ({"vertices", "in_tan", "out_tan"}, optional "open"),
// vertices moved by the shift and tangents as stored. A mask that is no object, whose arrays are
// missing, hold anything but [x, y] pairs of finite numbers, or whose "in_tan" or "out_tan" is not as
// long as "vertices" is refused with a warning: false, `outline` untouched.
bool PresetMaskOutline(const GRFX_JsonItem* mask, const PresetShift& shift, Quorvale_path_data_per* outline);

class ControlsPresetEffectLayerHandler : public PresetEffectHandler {
public:
    // Reads the layer: its kind, node type, resource and source paths, and the streams it writes.
    ControlsPresetEffectLayerHandler(AEGP_LayerH layer, const SPBasicSuite* basic);
    // Applies the "params" entries to the layer; sizes packed as PresetPackSize does (the preset's
    // "presetRes" and the composition's size). Keeps nothing for later use.
    ControlsPresetEffectLayerHandler(const GRFX_JsonItem* params, AEGP_LayerH layer,
                                     const SPBasicSuite* basic, std::int32_t presetSize,
                                     std::int32_t compSize);

    // Applies a "values" array to the layer stream of that id.
    void ProcessParamValues(const GRFX_JsonItem* values, PF_ParamIndex streamId) override;
    // The "values" array of the layer stream of that id.
    GRFX_JsonItem* ProcessParamValues(PF_ParamIndex streamId) override;
    // Applies one "params" entry; an entry naming no known stream is skipped.
    void ProcessPresetParam(const GRFX_JsonItem* entry) override;
    // The "params" entry of the layer stream of that id; null when the id is not registered.
    GRFX_JsonItem* ProcessPresetParam(PF_ParamIndex streamId) override;
    // Appends the entry of every registered stream, in registration order (ProcessCreateData's
    // "params").
    void ProcessCreateParams(GRFX_JsonItem* params) override;

    // The host id of a stream key ("AEGP_LayerStream_POSITION" ...); 0 for any other text.
    virtual A_long GetLayerStreamIdByName(const char* key) const;

    AEGP_LayerH layer = nullptr;
    std::string resourcePath; // under the presets folder, for footage and project layers
    std::string sourcePath;   // the footage file's full path (UTF-8)
    int peripheralKind = QRV_PERIPHERAL_NONE;

private:
    PresetsPeripheralsNodeData sizes_;
};

// Adds the kind-specific keys of the handler's layer to its preset entry.
void WritePeripheralLayerKeys(ControlsPresetEffectLayerHandler* handler, GRFX_JsonItem* entry);

// Fills `outlines` with the layer's mask outlines at the composition time, in mask order: every vertex
// of an outline, open or closed. Returns the first host error.
A_Err ReadLayerMaskOutlines(ControlsPresetEffectLayerHandler* handler, const A_Time& time,
                            std::vector<Quorvale_path_data_per>* outlines);

// Appends the UTF-8 encoding of the code point (one to four bytes); code points above U+10FFFF and
// surrogates append nothing.
void AppendUTF8(std::uint32_t codePoint, std::string& out);

// UTF-16 to UTF-8: surrogate pairs combined, unpaired surrogates dropped.
std::string PresetUTF16ToUTF8(std::u16string_view text);
