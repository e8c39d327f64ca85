#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/params/ParamTrack.h"

#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/memory/GR_MemManagedClass.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"

class KM_GlobalData;
class ExternalControls;
class ExternalParam;

// Value kinds of a reader: what the host parameter (or layer stream) holds, and so which storage
// field carries the last value read.
enum ExternalParamKind : std::int32_t {
    kExternalUnsupported = 0,
    kExternalCheckbox = 3, // 1 byte
    kExternalNumber = 4,   // float
    kExternalAngle = 5,    // float
    kExternalPoint2D = 6,  // 2 floats
    kExternalPoint3D = 7,  // 3 floats (layer streams only)
    kExternalPopup = 8,    // int32, 1-based
    kExternalLayer = 9,    // int32 layer ID
    kExternalColour = 10,  // 4 floats: red, green, blue, alpha
    kExternalArb = 11,     // pointer to an owned copy of the block
    kExternalMatrix = 12,  // 16 doubles (layer matrix readers only)
};

// The kind a parameter of that host type is read as; kExternalUnsupported for any other type.
std::int32_t ExternalKindForParamType(PF_ParamType type);
// The kind a layer stream of that stream type is read as.
std::int32_t ExternalKindForStreamType(AEGP_StreamType type);

// Hands a reader's stored value to one linked target: `value` points at the kind's storage (for
// kExternalArb, at the pointer to the block). Without a converter the storage is copied unchanged.
using ExternalValueConverter = void (*)(const void* value, std::int32_t kind, void* target,
                                        KM_GlobalData* globalData);

// One parameter of a controls effect (or property of a layer) that a node reads. It converts the
// host's stream value into its storage and into the node fields linked to it, and can cache the
// values over a time span so that later reads come from memory. Filling the cache (or finding the
// parameter animated and uncached) publishes the parameter's track, which the simulation reads at
// its times without writing anything here. Every other read is for the command thread.
class ExternalParam : public GR_MemManagedClass {
public:
    ExternalParam(ExternalControls* owner, PF_ParamIndex index);
    ExternalParam(const ExternalParam&) = delete;
    ExternalParam& operator=(const ExternalParam&) = delete;
    virtual ~ExternalParam();

    // Takes the stream (learning the kind from the parameter's type); nothing when one is held. An
    // unsupported type makes the reader inert.
    virtual A_Err GetRef(KM_GlobalData* globalData);
    virtual void ReleaseRef(KM_GlobalData* globalData);
    // Stream value -> storage -> every linked target.
    virtual void ConvertValue(const AEGP_StreamVal2& value, KM_GlobalData* globalData);
    // Storage -> stream value (an arbitrary block into a new host handle the caller disposes).
    virtual void ConvertValueToExternal(AEGP_StreamVal2& value, KM_GlobalData* globalData);
    // The value at `time` seconds: from the cache when it is filled, else read from the host.
    virtual void GetValue(float time, KM_GlobalData* globalData);
    // Writes the stored value into the stream; the time is not used.
    virtual void SetValue(float time, KM_GlobalData* globalData);
    virtual void AddValueLink(void* target, ExternalValueConverter converter);
    // With `interpolate` and a filled cache, the interpolated cached value; otherwise always the
    // host's exact value, even when cached.
    virtual void GetValue(float time, KM_GlobalData* globalData, bool interpolate);

    // Reads the host value at `time` into `value` (its kind's field; the stored fields stay as they are).
    // The stream is linked for the call when it is not held. False when nothing was read.
    virtual bool ReadLiveInto(float time, KM_GlobalData* globalData, ParamValue& value);

    // ---- Cache ----
    void SetCacheSpan(float start, float end, float rate, KM_GlobalData* globalData);
    void CacheValues(float start, float end, float rate, KM_GlobalData* globalData);
    void CacheNonVaryValues(float start, float end, float rate, KM_GlobalData* globalData);
    void CacheSomeValues(float from, float to, float rate, KM_GlobalData* globalData);
    int GetCacheIndexForTime(float time) const;
    int GetGloorIndexForTime(float time) const;
    void GetCachedValue(float time, KM_GlobalData* globalData);
    void GetInerpolatedCachedValue(float time, KM_GlobalData* globalData);
    void GetIndexedCachedValue(int index, KM_GlobalData* globalData);
    void ClearCache();

    // The track of the last sampling: null when the parameter was not sampled since its cache was cleared.
    const ParamTrack* Track() const { return track_.get(); }
    // The stored values as a read leaves them.
    ParamValue StoredValue() const;
    // Gives a live track the host's values at `times`, read now on the calling thread, so that the
    // track's reads at them call no host (see ParamTrack). True when the track then answers every
    // one of the times without the host; false without a track.
    bool SampleTrackAhead(const std::vector<float>& times);

    bool IsLinked() const { return linked_ != 0; }
    bool IsCached() const { return cache.cached != 0; }
    std::int32_t Kind() const { return kind; }
    std::int32_t SampleCount() const { return cache.count; }

    // The stored (last read) values.
    bool Checkbox() const { return checkbox != 0; }
    float Number() const { return number; }
    std::int32_t Popup() const { return popup; }
    std::int32_t LayerID() const { return layerID; }
    const float* Point() const { return point; }
    const float* Colour() const { return colour; }
    const double* Matrix() const { return matrix; }
    const std::uint8_t* ArbData() const { return arb.empty() ? nullptr : arb.data(); }
    std::size_t ArbLength() const { return arb.size(); }

    // Sets the stored value (used before SetValue).
    void SetStoredNumber(float value) { number = value; }
    void SetStoredPopup(std::int32_t value) { popup = value; }
    void SetStoredCheckbox(bool value) { checkbox = value ? 1 : 0; }

    ExternalControls* owner = nullptr;
    PF_ParamIndex index = 0; // for layer readers: the layer-stream selector
    std::int32_t kind = kExternalUnsupported;
    AEGP_StreamRefH stream = nullptr;
    std::uint8_t unsupported = 0;

    using Cache = ParamSamples;
    Cache cache;

    // Storage of every kind.
    std::uint8_t checkbox = 0;
    float number = 0;
    float point[3] = {0, 0, 0};
    std::int32_t popup = 0;
    std::int32_t layerID = 0;
    float colour[4] = {0, 0, 0, 0};
    std::vector<std::uint8_t> arb;
    const std::uint8_t* arbPointer = nullptr; // what an arbitrary target receives
    double matrix[16] = {};

    std::vector<void*> targets;
    std::vector<ExternalValueConverter> converters;
    // The node's pointer to this reader, when it asked for one; cleared when the reader is deleted.
    ExternalParam** outPointer = nullptr;

protected:
    // Storage of the kind into sample i, and back.
    void StoreSample(int i);
    void LoadSample(int i);
    // Hands the storage to the linked targets.
    void HandToTargets(KM_GlobalData* globalData);
    // Reads the host value at the time, bypassing the cache, into the storage and the targets.
    void ReadLive(float time, KM_GlobalData* globalData);
    // Stores the kind's field of a value read from the host.
    void TakeValue(ParamValue& value);
    bool StreamVaries(KM_GlobalData* globalData);
    friend class ExternalControls;
    // Publishes the track of the cache just filled, or a live track when the cache stays empty for an
    // animated parameter.
    void PublishTrack();

    std::uint8_t linked_ = 0;
    std::shared_ptr<const ParamTrack> track_;
};

// A reader of one property of the owner's layer (ExternalControlsLayer): the index is the host's
// layer-stream selector, and the kind follows the stream's type.
class ExternalParamLayer : public ExternalParam {
public:
    using ExternalParam::ExternalParam;
    A_Err GetRef(KM_GlobalData* globalData) override;
};

// The owner layer's layer-to-world matrix at a time (kind 12; no stream).
class ExternalParamLayerMatrix : public ExternalParamLayer {
public:
    ExternalParamLayerMatrix(ExternalControls* owner, PF_ParamIndex index);
    A_Err GetRef(KM_GlobalData* globalData) override;
    void ReleaseRef(KM_GlobalData* globalData) override;
    bool ReadLiveInto(float time, KM_GlobalData* globalData, ParamValue& value) override;
};

// A node's link to its controls effect: finds the effect on the main effect's layer by UID and owns
// the readers of the parameters the node uses. The reader table has room for kMaxParams readers;
// further ones are refused (AddParam gives null), never written past the table.
class ExternalControls : public GR_MemManagedClass {
public:
    static constexpr std::size_t kMaxParams = 120;

    ExternalControls();
    ExternalControls(const ExternalControls&) = delete;
    ExternalControls& operator=(const ExternalControls&) = delete;
    virtual ~ExternalControls();

    // ---- Reference to the controls effect ----
    virtual void UseOwnRefSlot();
    // Holds a reference the caller owns (not disposed here) in place of a found one.
    virtual void SetExternalRef(AEGP_EffectRefH effect, KM_GlobalData* globalData);
    // Finds the controls effect: the remembered index first, then a scan for the wanted UID (or,
    // standing for the main effect, the main effect's index). Returns the last host error.
    virtual A_Err GetRef();
    virtual bool CheckRef();
    virtual void ReleaseRef();
    virtual ExternalParam* CreateParam(PF_ParamIndex index);

    // ---- Readers ----
    // A new reader for the index; null when the table is full.
    ExternalParam* AddParam(PF_ParamIndex index);
    // Also stores the reader (or null) in *out and remembers `out` in the reader.
    ExternalParam* AddParam(PF_ParamIndex index, ExternalParam** out);
    ExternalParam* AddAndLinkParam(void* target, ExternalValueConverter converter, PF_ParamIndex index);
    ExternalParam* FindParam(PF_ParamIndex index) const;
    void LinkParam(void* target, ExternalValueConverter converter, PF_ParamIndex index);
    void RemoveParam(PF_ParamIndex index);

    std::size_t ParamCount() const { return params_.size(); }
    ExternalParam* Param(std::size_t i) const { return params_[i]; }
    PF_ParamIndex ParamIndex(std::size_t i) const { return params_[i]->index; }
    // Writes at most `room - 1` indices and a closing 0; returns how many were written.
    std::size_t ListParamIndices(A_long* list, std::size_t room) const;

    // ---- Reads ----
    A_Err SetupMassAccess();
    void SetdownMassAccess();
    void GetAllValues(float time);
    void CacheAllValues(float start, float end, float rate);
    void CacheNonVaryValues(float start, float end, float rate);
    // Gives every reader without a track a live one, so that the simulation reads the host's values at
    // its times without storing them (readers whose every value is needed exactly).
    void TrackLiveValues();
    void ClearCacheAll();

    // The controls effect's active flag; true when no controls effect is found.
    bool isEffectActive();
    void setEffectActive(bool active);
    // Clears the hidden flag of one parameter stream of the effect (not undoable).
    static void ShowParam(AEGP_EffectRefH effect, PF_ParamIndex index, KM_GlobalData* globalData);

    AEGP_EffectRefH Effect() const { return refSlot_ != nullptr ? *refSlot_ : nullptr; }

    KM_GlobalData* globalData = nullptr;
    GR_AE_EffectObj* effectObj = nullptr; // made on first use; owned
    AEGP_LayerH layer = nullptr;          // ExternalControlsLayer's layer
    std::int32_t effectIndex = 0;         // the remembered index on the layer
    std::uint64_t uid = 0;                // the wanted UID
    std::uint8_t standsForMain = 0;       // the controls are the main effect's own parameters

protected:
    AEGP_EffectRefH ownRef_ = nullptr;
    AEGP_EffectRefH* refSlot_ = nullptr;
    std::uint8_t externalRef_ = 0;
    std::vector<ExternalParam*> params_; // owned, at most kMaxParams
};

// Holds a controls reference for a scope when it was not held before, and lets go of it at the end.
class HeldControlsRef {
public:
    explicit HeldControlsRef(ExternalControls& controls) : controls_(controls) {
        if (!controls_.CheckRef()) {
            controls_.GetRef();
            taken_ = controls_.CheckRef();
        }
    }
    ~HeldControlsRef() {
        if (taken_)
            controls_.ReleaseRef();
    }
    HeldControlsRef(const HeldControlsRef&) = delete;
    HeldControlsRef& operator=(const HeldControlsRef&) = delete;

private:
    ExternalControls& controls_;
    bool taken_ = false;
};

// The properties of another layer of the composition (a layer emitter's layer), found by layer ID.
class ExternalControlsLayer : public ExternalControls {
public:
    ExternalControlsLayer() = default;

    void UseOwnRefSlot() override;
    A_Err GetRef() override;
    bool CheckRef() override { return layer != nullptr; }
    void ReleaseRef() override;
    ExternalParam* CreateParam(PF_ParamIndex index) override;
    // A reader of the layer's layer-to-world matrix.
    ExternalParam* AddMatrixParam();

    std::int32_t layerIDWanted = 0;
    float inPoint = 0;
    float outPoint = 0;
    std::int32_t sourceWidth = 0;
    std::int32_t sourceHeight = 0;
    std::int32_t objectType = 0;
};
