// The preset handler of one effect's parameters: turns the parameters registered with it into the
// parameter entries of a preset document ({"param", "values", "expression"}) and applies such entries
// back (static values, keyframes, expressions), converting a value through the parameter's data
// handler where it has one. Node kinds, the main effect and peripheral layers derive their handlers
// from it; one handler lives for one write or one apply.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/memory/GR_MemManagedClass.h"
#include "host/include/AE_GeneralPlug.h"
#include "nodes/data_handlers/ControlsDataFunctions.h"
#include "nodes/data_handlers/FilePathDataHandler.h"

class BasicNodeData;
class BasicNodeUI;
class GRFX_JsonItem;

// A host layer of a preset. While writing, both ids are the layer's own; while applying, `layerId`
// is the layer that stands for the preset's `presetUid` now.
struct KM_preset_layer_data {
    std::int32_t layerId = 0;
    AEGP_LayerH layer = nullptr;
    std::int32_t presetUid = 0;
};

// What a preset write or apply carries besides the parameters, built by the caller for one call.
class PresetsPeripheralsNodeData {
public:
    // The layer list and the files to collect (both the caller's; no copy list while applying).
    std::vector<KM_preset_layer_data>* layers = nullptr;
    std::vector<std::string>* copyList = nullptr;
    // Folders that paths in the preset are resolved against on apply.
    std::string presetsRoot;
    std::string resourceFolder;
    // The preset's "presetRes" and the main effect layer's source size now.
    std::int16_t presetWidth = 0;
    std::int16_t presetHeight = 0;
    std::int16_t compWidth = 0;
    std::int16_t compHeight = 0;

    // The first layer entry of the preset uid, or null.
    const KM_preset_layer_data* FindWritten(std::int32_t presetUid) const;
    // Appends the path to the copy list unless it is listed already; nothing without a copy list.
    void PresetsAddResourceToCopyList(const std::string& path);
};

// A stream of an effect parameter or of a layer, disposed with the holder; null when the host gives
// none (or the layer is null).
class PresetStream {
public:
    PresetStream(AEGP_SuiteHandler& suites, AEGP_EffectRefH effect, PF_ParamIndex index);
    PresetStream(AEGP_SuiteHandler& suites, AEGP_LayerH layer, A_long which);
    ~PresetStream();
    PresetStream(const PresetStream&) = delete;
    PresetStream& operator=(const PresetStream&) = delete;
    AEGP_StreamRefH get() const { return stream_; }

private:
    AEGP_SuiteHandler& suites_;
    AEGP_StreamRefH stream_ = nullptr;
};

// One registered parameter: its index, its preset key and its data handler (owned; may be null).
struct PresetParamData {
    PF_ParamIndex index = 0;
    std::string key;
    ControlsDataFunctions* handler = nullptr;
};

class PresetEffectHandler : public GR_MemManagedClass, public QuorvalePresetFolders {
public:
    PresetEffectHandler(AEGP_EffectRefH effect = nullptr, const SPBasicSuite* basic = nullptr);
    PresetEffectHandler(const PresetEffectHandler&) = delete;
    PresetEffectHandler& operator=(const PresetEffectHandler&) = delete;
    // Destroys every registered data handler.
    ~PresetEffectHandler() override;

    // ---- Operations the kinds may replace ----

    // Applies a node's "general" object (null when the node has none); nothing in the base.
    virtual void ProcessApplyGeneral(const GRFX_JsonItem* general);
    // The node's "general" object, or null; null in the base.
    virtual GRFX_JsonItem* ProcessCreateDataGeneral();
    // Applies a "values" array to one parameter. Every element is checked first: a damaged one (no
    // object, no value, a value the parameter cannot take) refuses the whole array with a report and
    // changes nothing. Two or more elements first put a keyframe at the first element's time.
    virtual void ProcessParamValues(const GRFX_JsonItem* values, PF_ParamIndex index);
    // The "values" array of one parameter: one element per keyframe, or one at time 0.
    virtual GRFX_JsonItem* ProcessParamValues(PF_ParamIndex index);
    // Applies one parameter entry; an entry whose "param" is no registered key is skipped.
    virtual void ProcessPresetParam(const GRFX_JsonItem* entry);
    // The parameter entry of one index; null for parameters without a value and indices without a
    // key.
    virtual GRFX_JsonItem* ProcessPresetParam(PF_ParamIndex index);
    // Lets the parameter's data handler write `value`; true when the handler takes the value (also
    // when it refuses it, which it reports).
    virtual bool SetParamFromJson(const GRFX_JsonItem* value, AEGP_StreamRefH stream, PF_ParamIndex index,
                                  double seconds);
    // The element the parameter's data handler makes of the stream's value at the time, carrying
    // that time; null without a handler or when the handler makes none.
    virtual GRFX_JsonItem* GetParamToJson(AEGP_StreamRefH stream, PF_ParamIndex index, double seconds);
    // Lets the parameter's data handler correct an element before it is applied.
    virtual void AdjustParamValue(GRFX_JsonItem* element, AEGP_StreamRefH stream, PF_ParamIndex index,
                                  double seconds);
    // Adds the files of a file parameter to the copy list: the path alone, or with the sequence flag
    // parameter on, every file of its numbered OBJ sequence (flag -1: none).
    virtual void ListResourcesForCollectionHandleFilesAndSequences(PF_ParamIndex pathIndex,
                                                                   PF_ParamIndex flagIndex);
    // Collects the files the written parameters name; nothing in the base.
    virtual void ListResourcesForCollection();

    // ---- Key list ----

    // Appends an entry and takes the data handler (bound to this handler).
    void AddParamData(PF_ParamIndex index, const char* key, ControlsDataFunctions* handler);
    // The index of the first entry with the key (letter case counting); -1 when none.
    PF_ParamIndex GetParamIndex(const char* key) const;
    // The key of the first entry with the index; empty when none.
    std::string GetParamName(PF_ParamIndex index) const;
    // The data handler of the first entry with the index (null without entry or handler), and the
    // entry's position (-1 without entry).
    ControlsDataFunctions* GetParamHandler(PF_ParamIndex index, int* position = nullptr) const;
    const std::vector<PresetParamData>& Entries() const { return entries_; }

    void SetPeripheralData(PresetsPeripheralsNodeData* data) { peripheral = data; }
    // The layer the peripheral data lists for the preset uid; -1 when none is listed.
    std::int32_t SearchPresetLayerIds(std::int32_t presetUid) const;

    // ---- Documents ----

    // Applies every entry of a "params" array, in order.
    void ProcessApply(const GRFX_JsonItem* params);
    // Appends the entry of every parameter index from 1 on that gives one.
    virtual void ProcessCreateParams(GRFX_JsonItem* params);
    // {"nodeType", "nodeName", "general" (when there is one), "params"}.
    GRFX_JsonItem* ProcessCreateData();
    // ProcessCreateData with "presetType" = the type name.
    GRFX_JsonItem* ProcessCreatePreset();
    // The first parameter index whose stream has the name (English); 0 when none.
    PF_ParamIndex FindParamIndexByName(const char* name);

    // ---- Conversions ----

    // The stream value of a plain preset value: a number sets the first component, an array of one to
    // four numbers that many in order. False for anything else.
    static bool ConvertJsonToStreamVal(const GRFX_JsonItem* value, AEGP_StreamVal2* out);
    // The plain preset value of a stream value: a number, or an array of 2, 3 or 4 (alpha first)
    // numbers; null for stream types without a plain form.
    static GRFX_JsonItem* ConvertStreamValToJson(AEGP_StreamType type, const AEGP_StreamVal2& value);
    // Applies one checked value element.
    void ApplyParamValue(const GRFX_JsonItem* element, AEGP_StreamRefH stream, PF_ParamIndex index);
    // The value element of keyframe `keyframe` (-1: the stream without keyframes); null when the
    // value has no form.
    GRFX_JsonItem* GetParamValue(AEGP_KeyframeIndex keyframe, AEGP_StreamRefH stream, PF_ParamIndex index);

    // The preset folders that file paths of the preset are resolved against.
    std::string FirstPresetFolder() const override;
    std::string SecondPresetFolder() const override;

    const SPBasicSuite* basic = nullptr; // not owned
    AEGP_EffectRefH effect = nullptr;    // not owned
    AEGP_SuiteHandler suites;
    BasicNodeData* node = nullptr;                    // set by the caller for node handlers
    BasicNodeUI* nodeUI = nullptr;                    // set by the caller for node handlers
    std::string sectionName;                          // written as "nodeType" and "presetType"
    std::string nodeName;                             // written as "nodeName"
    PresetsPeripheralsNodeData* peripheral = nullptr; // the caller's

protected:
    // The stream-level halves of the operations above, for handlers whose parameters are other
    // streams than the effect's (the peripheral layers).
    // Applies a "values" array to the stream (checked first as ProcessParamValues does).
    void ApplyValuesToStream(const GRFX_JsonItem* values, AEGP_StreamRefH stream, PF_ParamIndex index);
    // The "values" array of the stream: one element per keyframe, or one for the stream's value.
    GRFX_JsonItem* StreamValuesToJson(AEGP_StreamRefH stream, PF_ParamIndex index);
    // Adds "expression" to the entry when the stream can vary and its expression is on.
    void AddStreamExpression(GRFX_JsonItem* entry, AEGP_StreamRefH stream);
    // Sets and enables the entry's "expression" on the stream, when the entry has one (reported when
    // it is no text or the stream cannot vary).
    void ApplyStreamExpression(const GRFX_JsonItem* entry, AEGP_StreamRefH stream, PF_ParamIndex index);

private:
    // Whether the element can be applied to the parameter; `type` is the stream's type.
    bool CheckParamValue(const GRFX_JsonItem* element, AEGP_StreamRefH stream, AEGP_StreamType type,
                         PF_ParamIndex index);

    std::vector<PresetParamData> entries_;
    // The host time of the value GetParamValue is writing and its seconds.
    A_Time readTime_{0, 1};
    double readSeconds_ = 0;
};

// Expression escapes undone: a backslash before n, r, t, b, v or an apostrophe gives that character,
// two backslashes one, a backslash at the very end stays, a backslash before any other character is
// dropped with it.
std::string unescape(const std::string& text);

// Seconds as a host time of scale 3600, to the nearest unit.
A_Time PresetSecondsToTime(double seconds);
