#pragma once

#include <cstdint>

#include "framework/memory/GR_MemManagedClass.h"
#include "host/include/AE_GeneralPlug.h"

class GRFX_JsonItem;
class PresetEffectHandler;

// The data handler of one controls parameter: converts its value between the host stream, the
// handler's own copy and the {"time", "value"} element of a preset.
class ControlsDataFunctions : public GR_MemManagedClass {
public:
    virtual ~ControlsDataFunctions() = default;

    // Writes the handler's copy into the stream (the plug-in id is passed on to the host): as the
    // stream's value when it has no keyframes, else as the value of a keyframe at `time`. Returns
    // the host error. A handler whose copy holds no value it can write leaves the stream untouched
    // and returns PF_Err_BAD_CALLBACK_PARAM.
    virtual A_Err SetParamValue(AEGP_StreamRefH stream, AEGP_PluginID pluginID,
                                const SPBasicSuite* basic) = 0;
    // Reads the stream's value at a layer time into the copy; returns the host error, or
    // PF_Err_INTERNAL_STRUCT_DAMAGED for a stored value that cannot be read (the copy is then
    // unchanged unless the handler says otherwise).
    virtual A_Err GetParamValue(AEGP_StreamRefH stream, const A_Time& time, AEGP_PluginID pluginID,
                                const SPBasicSuite* basic) = 0;
    // Takes the "value" member of a preset element. False when the value could not be converted;
    // the copy is then left as it was (or marked as holding nothing to write).
    virtual bool SetDataWithJson(const GRFX_JsonItem* value) = 0;
    // A new element owned by the caller; null when the handler gives none.
    virtual GRFX_JsonItem* GetDataToJson() = 0;
    virtual int Query() { return 0; }
    // Moves a preset element's point to follow the composition size (origin handlers only).
    virtual void AdjustValueForLayer(GRFX_JsonItem* element) { (void)element; }
    // Empties the copy before a preset element is taken, for handlers that merge a preset value
    // into what they hold (the graphs), so that one keyframe's value does not leak into the next.
    virtual void ClearForPresetValue() {}

    // A 32-bit value of the handler's own (the layer handler keeps its layer id here).
    std::int32_t value = 0;
    // The preset handler this handler works for (set by it; not owned).
    PresetEffectHandler* presetHandler = nullptr;
    // Whether the handler writes preset values into the stream itself; clear for handlers that only
    // adjust a value the plain form then writes (the origins).
    std::uint8_t converts = 1;
    // The layer time SetParamValue writes a keyframe at when the stream has keyframes.
    A_Time time{0, 1};
};
