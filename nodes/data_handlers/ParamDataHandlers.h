#pragma once

// Data handlers of the controls parameters whose values are not plain numbers: line graphs, colour
// graphs, texts, map-to graphs, layers, and the XY / XYZ origins that follow the composition size.
// Graphs and texts are stored as flat data blocks (framework/arb) with a fresh unique number on every
// write; their stored forms and readers are in Quorvale_panel/AE/params/ParamPayloads.h.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "nodes/data_handlers/ControlsDataFunctions.h"

// ---- Stream values ----

// Writes `value` as the stream's value when the stream has no keyframes, else as the value of the
// keyframe at `time` (layer time), which is inserted when there is none.
A_Err SetStreamValueOrKeyframe(AEGP_StreamRefH stream, AEGP_PluginID pluginID, const SPBasicSuite* basic,
                               AEGP_StreamValue2* value, const A_Time& time);
// Sets the stream's value (SetStreamValueOrKeyframe) to a new host handle holding `block`; the
// handle is given back afterwards.
A_Err SetStreamArbBlock(AEGP_StreamRefH stream, AEGP_PluginID pluginID, const SPBasicSuite* basic,
                        const std::vector<unsigned char>& block, const A_Time& time);
// Reads the stream's arbitrary-data value at a layer time and hands its bytes to `read`; a value
// that cannot be locked, or that `read` refuses, gives PF_Err_INTERNAL_STRUCT_DAMAGED.
A_Err ReadStreamArbBlock(AEGP_StreamRefH stream, const A_Time& time, AEGP_PluginID pluginID,
                         const SPBasicSuite* basic, bool preExpression,
                         const std::function<bool(const void*, std::size_t)>& read);

// ---- Handlers ----

// Common part of the handlers that store a flat block: writing through a new host handle and
// reading the stream's block.
class ArbDataHandlerBase : public ControlsDataFunctions {
public:
    A_Err SetParamValue(AEGP_StreamRefH stream, AEGP_PluginID pluginID, const SPBasicSuite* basic) override;
    // A damaged stored value keeps the copy and gives PF_Err_INTERNAL_STRUCT_DAMAGED.
    A_Err GetParamValue(AEGP_StreamRefH stream, const A_Time& time, AEGP_PluginID pluginID,
                        const SPBasicSuite* basic) override;

    // The payload of the copy, and the copy from a stored block (false: damaged, copy unchanged). A
    // block without payload leaves a graph's copy as it is and gives the empty text.
    virtual std::vector<unsigned char> Payload() const = 0;
    virtual bool ReadBlock(const void* block, std::size_t size) = 0;
    // The whole stored block with the given unique number.
    std::vector<unsigned char> StoredBlock(std::uint64_t uniqueNumber) const;

protected:
    // Graphs are read after expressions, texts before.
    virtual bool PreExpression() const { return false; }
};

class LineGraphDataHandler : public ArbDataHandlerBase {
public:
    // Mode from "type", each [x, y] of "points" merged into the points. False (copy unchanged) when
    // "type" or "points" is missing or a point is not two numbers.
    bool SetDataWithJson(const GRFX_JsonItem* value) override;
    GRFX_JsonItem* GetDataToJson() override;
    void ClearForPresetValue() override;
    std::vector<unsigned char> Payload() const override;
    bool ReadBlock(const void* block, std::size_t size) override;

    // A point with the same x takes the new y; otherwise it goes before the first point with a larger
    // x, or at the end.
    void MergePoint(float x, float y);
    // The points of `added`, in order, merged as MergePoint does one at a time, in one sort.
    void MergePoints(const std::vector<GR_PointTemplate<float>>& added);

    std::int32_t mode = 0;
    std::int32_t count = 0;
    std::vector<GR_PointTemplate<float>> points;
};

class ColorGraphDataHandler : public ArbDataHandlerBase {
public:
    // Mode from "type" (0 when absent), each [position, [red, green, blue, alpha]] merged. False (copy
    // unchanged) when "points" is missing or an entry is malformed.
    bool SetDataWithJson(const GRFX_JsonItem* value) override;
    GRFX_JsonItem* GetDataToJson() override;
    void ClearForPresetValue() override;
    std::vector<unsigned char> Payload() const override;
    bool ReadBlock(const void* block, std::size_t size) override;

    ColorGraphValue Value() const;

    std::int32_t mode = 0;
    std::int32_t count = 0;
    std::vector<ColorGraphEntry> entries;
};

class TextDataHandler : public ArbDataHandlerBase {
public:
    // False (text unchanged) when the value is not a string.
    bool SetDataWithJson(const GRFX_JsonItem* value) override;
    GRFX_JsonItem* GetDataToJson() override;
    std::vector<unsigned char> Payload() const override;
    bool ReadBlock(const void* block, std::size_t size) override;

    std::string text;

protected:
    bool PreExpression() const override { return true; }
};

// A map-to graph's links. The preset value is a list of [source, target] pairs.
class MapToGraphDataHandler : public ArbDataHandlerBase {
public:
    // False (links unchanged) when the value is not a list of at most kMapToMaxLinks pairs of whole
    // numbers.
    bool SetDataWithJson(const GRFX_JsonItem* value) override;
    GRFX_JsonItem* GetDataToJson() override;
    std::vector<unsigned char> Payload() const override;
    bool ReadBlock(const void* block, std::size_t size) override;

    MapToGraphValue graph;
};

// The layer id is kept in `value` (-1 for none).
class LayerDataHandler : public ControlsDataFunctions {
public:
    LayerDataHandler() { value = -1; }

    // Writes the layer id; with -1 writes nothing and returns PF_Err_BAD_CALLBACK_PARAM.
    A_Err SetParamValue(AEGP_StreamRefH stream, AEGP_PluginID pluginID, const SPBasicSuite* basic) override;
    A_Err GetParamValue(AEGP_StreamRefH stream, const A_Time& time, AEGP_PluginID pluginID,
                        const SPBasicSuite* basic) override;
    // The layer the preset's peripheral data maps the written id to; 0 (no layer) for an id of 0 or
    // less; -1 and false when the preset lists no such layer (or the value is not a number).
    bool SetDataWithJson(const GRFX_JsonItem* value) override;
    // Also lists a layer id above 0 in the preset's peripheral data when it is not listed yet.
    GRFX_JsonItem* GetDataToJson() override;

    std::int32_t LayerId() const { return value; }
    void SetLayerId(std::int32_t id) { value = id; }
};

// Origins: no value of their own; a preset element's point follows the composition size. They do
// not write preset values (`converts` clear): the point is written in the plain form.
class OriginXYDataHandler : public ControlsDataFunctions {
public:
    OriginXYDataHandler() { converts = 0; }
    A_Err SetParamValue(AEGP_StreamRefH, AEGP_PluginID, const SPBasicSuite*) override { return A_Err(0); }
    A_Err GetParamValue(AEGP_StreamRefH, const A_Time&, AEGP_PluginID, const SPBasicSuite*) override {
        return A_Err(0);
    }
    bool SetDataWithJson(const GRFX_JsonItem*) override { return true; }
    GRFX_JsonItem* GetDataToJson() override { return nullptr; }
    // When the preset's size and the composition's differ in either dimension, the point moves by
    // PresetSizeShift: half the width difference in x, half the height difference in y.
    void AdjustValueForLayer(GRFX_JsonItem* element) override;
};

class ControlsPresetEffectLayerHandler;

// The position of a peripheral layer: moves as the node origins do, with the sizes of the layer
// handler it belongs to (the bound preset handler when it has no owner).
class OriginXYZDataHandler : public OriginXYDataHandler {
public:
    explicit OriginXYZDataHandler(ControlsPresetEffectLayerHandler* owner = nullptr) : owner(owner) {}
    void AdjustValueForLayer(GRFX_JsonItem* element) override;

    ControlsPresetEffectLayerHandler* owner; // not owned
};

// A popup parameter's rows {value, name} (the popup tables derive from it).
class PresetPopupParamValues : public ControlsDataFunctions {
public:
    struct Row {
        std::int32_t value;
        char name[64];
    };

    void AddParamData(std::int32_t rowValue, const char* name);
    // The value of the first row with that name, or -1.
    std::int32_t ParamValNameToNum(const char* name) const;
    // The name of the first row with that value, or an empty text.
    std::string ParamValNumToName(std::int32_t rowValue) const;

    // Writes the kept value (stream value without keyframes, else a keyframe at the time); -1 writes
    // nothing and gives PF_Err_BAD_CALLBACK_PARAM.
    A_Err SetParamValue(AEGP_StreamRefH stream, AEGP_PluginID pluginID, const SPBasicSuite* basic) override;
    A_Err GetParamValue(AEGP_StreamRefH stream, const A_Time& time, AEGP_PluginID pluginID,
                        const SPBasicSuite* basic) override;
    // A number is truncated; a name is looked up, letter case counting. A name in no row, a negative
    // number or any other value keeps -1 and gives false.
    bool SetDataWithJson(const GRFX_JsonItem* value) override;
    // The kept value's name; a value without a name is written as its number, which reads back.
    GRFX_JsonItem* GetDataToJson() override;

    std::vector<Row> rows;
};
