#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_effect/AE/main/RenderInstanceCopy.h"
#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/memory/GR_MemManagedClass.h"
#include "host/include/AE_Effect.h"
#include "simulation/SimInfo.h"

class EmitterNode;

// One smart render of the main effect: gathers what the simulation reads for one frame from the host
// and from the instance's node graph into a SimInfo, simulates and draws the frame into the output
// (or into a wider buffer that is resampled into the output when its pixels are not square), and
// gives back every host object it took when it is destroyed. Made, run once and destroyed within one
// smart-render command; the error code is taken before it is destroyed.
class SmartRenderJob : public GR_MemManagedClass {
public:
    // Returned when there is no output world, or its pixel format is none of 8-bit, 16-bit and
    // float: nothing is rendered without an output target.
    static constexpr PF_Err kUnsupportedFormatError = PF_Err_INTERNAL_STRUCT_DAMAGED;
    // The texture-cache limit in gigabytes; this large a limit pre-renders no layer frames.
    static constexpr float kTextureLimit = 1000000.0f;

    SmartRenderJob(PF_InData* in_data, PF_OutData* out_data, PF_SmartRenderExtra* extra);
    SmartRenderJob(const SmartRenderJob&) = delete;
    SmartRenderJob& operator=(const SmartRenderJob&) = delete;
    // Gives back every host object; errors met here are not reported.
    virtual ~SmartRenderJob();

    // The steps, in order, inside one handler: an integer thrown becomes the error code, a missing
    // companion suite 516, anything else 4 (out of memory). A cancelled simulation gives 517.
    void Run();
    PF_Err GetErrorCode() const noexcept { return err_; }
    // Hands `text` to the host as the render's error message.
    void ReportError(const char* text);
    // The title of the node whose simulation record is `record`; empty when none has it.
    std::string NodeNameOf(const void* record);

private:
    // ---- Steps ----
    void CheckoutWorlds();      // 1: worlds, identification, pixel format, key info
    void PrepareInstance();     // 2.1, 2.2: the instance's graph and timing
    void ReadOwnParameters();   // 2.3, 2.4: the main effect's parameters
    void SetupFrame();          // 2.5 - 2.8: layer, timing, caches, output target
    void ReadCamera();          // 3
    void ReadLightsAndLayers(); // 4
    void MakeRenderBundles();   // 5
    void CacheNodeParameters(); // 6
    void LinkEmitterLayers();   // 7
    void CacheLayerTextures();  // 8
    void Simulate();            // 9
    void Teardown() noexcept;

    // ---- Helpers ----
    // Records a host result while no error is set; true when the call succeeded.
    bool Check(A_Err result);
    // Throws the error code when one is set (a step that cannot go on).
    void ThrowIfFailed() const;
    A_Time CompTimeOf(A_long layerTime) const;
    // A new layer link in `list`, bound to the frame's instance data, for the layer with that ID.
    ExternalControlsLayer* NewLayerLink(std::vector<std::unique_ptr<ExternalControlsLayer>>& list,
                                        std::int32_t layerID);
    void BindOwnParameters();

    PF_InData* in_data_;
    PF_OutData* out_data_;
    PF_SmartRenderExtra* extra_;
    PF_Err err_ = PF_Err_NONE;
    AEGP_SuiteHandler suites_;
    KeyInfo keyInfo_;
    std::int32_t simResult_ = 0;

    // The frame's copy of the instance: its graph and instance data of its own.
    RenderInstanceCopy instance_;
    bool prepared_ = false;

    SimInfo simInfo_;
    std::unique_ptr<ExternalControls> ownControls_;
    ExternalParam* linkLayersParam_ = nullptr;

    PF_EffectWorld* inputWorld_ = nullptr;
    PF_EffectWorld* outputWorld_ = nullptr;

    float frameTime_ = 0.0f;       // unshifted, seconds
    float simulationTime_ = 0.0f;  // moved on by the shutter phase when motion blur is on
    A_long frameDuration_ = 0;     // host time units
    std::uint8_t cacheParams_ = 0; // "Cache Params"
    bool varyCache_ = false;
    float textureLimit_ = kTextureLimit;
    std::int32_t quality_ = 0; // "Quality Settings:"

    AEGP_LayerH layer_ = nullptr;
    AEGP_CompH comp_ = nullptr;

    std::vector<std::unique_ptr<ExternalControlsLayer>> lightLinks_;
    std::vector<std::unique_ptr<ExternalControlsLayer>> layerLinks_;
    std::vector<std::unique_ptr<ExternalControlsLayer>> emitterLayerLinks_;
    std::vector<EmitterNode*> emitters_; // nodes of the copied graph; not owned

    GR_HostImageBuffer stretchBuffer_;
};
