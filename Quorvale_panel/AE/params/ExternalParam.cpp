/*
 * Reads parameter values from controls effects and layers in the host, keeps them as samples over
 * time, writes them back, and delivers them to linked variables. ExternalControls finds its effect
 * or layer and owns a list of readers; a reader opens a host stream, converts the value into the
 * field of its kind and passes it on through HandToTargets. Streams need the owner's link first,
 * so a read without one takes both for its own duration, while SetupMassAccess holds them across
 * many reads. Caching sends the same reads through at fixed steps and then publishes the samples
 * as a constant, shared ParamTrack.
 */
#include "Quorvale_panel/AE/params/ExternalParam.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Quorvale_panel/AE/boxes/Quorvale_panel_UI_general_functions.h"
#include "Quorvale_panel/AE/core/KM_GlobalData.h"
#include "Quorvale_panel/AE/link/LayerContolEffects.h"
#include "Quorvale_panel/AE/link/QuorvaleTalkToEffect.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"

namespace {

// Missing global data and an unset suite both give null, so callers have a single case to test.
const SPBasicSuite* BasicOf(const KM_GlobalData* globalData) {
    return globalData != nullptr ? globalData->host.pica_basicP : nullptr;
}

// Host time of `seconds` with the global data's time scale (one unit per second when unset).
A_Time HostTime(float seconds, const KM_GlobalData* globalData) {
    // The stored scale is preferred, and in_data is asked when that is 0. The last fallback of 1
    // keeps a zero denominator out of the host time.
    std::int32_t scale = globalData != nullptr ? globalData->host.timeScale : 0;
    if (scale == 0 && globalData != nullptr && globalData->host.in_data != nullptr)
        scale = static_cast<std::int32_t>(globalData->host.in_data->time_scale);
    if (scale == 0)
        scale = 1;
    return Float2Time(seconds, scale);
}

// Calls fn(storage, samples, width) with the reader's storage of its kind and the cache array that
// keeps `width` elements of it per sample; nothing for a kind without storage.
template <class Fn> void WithSampleStore(ExternalParam& p, Fn&& fn) {
    // Sample i takes the elements from width * i up to width * i + width - 1 of its array. For a
    // colour, width is 4, so sample 3 is elements 12 to 15. Two- and three-dimensional points
    // share one storage field but have separate arrays, because their widths differ.
    switch (p.kind) {
    case kExternalCheckbox:
        fn(&p.checkbox, p.cache.bits, 1);
        break;
    case kExternalNumber:
    case kExternalAngle:
        fn(&p.number, p.cache.floats, 1);
        break;
    case kExternalPoint2D:
        fn(p.point, p.cache.points2, 2);
        break;
    case kExternalPoint3D:
        fn(p.point, p.cache.points3, 3);
        break;
    case kExternalPopup:
        fn(&p.popup, p.cache.popups, 1);
        break;
    case kExternalLayer:
        fn(&p.layerID, p.cache.layers, 1);
        break;
    case kExternalColour:
        fn(p.colour, p.cache.colours, 4);
        break;
    case kExternalArb:
        // One element here is a whole byte block, so the samples of an arbitrary parameter may
        // differ in length.
        fn(&p.arb, p.cache.blocks, 1);
        break;
    case kExternalMatrix:
        fn(p.matrix, p.cache.matrices, 16);
        break;
    default:
        break;
    }
}

// Empties the arrays of every kind, not just the current one, because GetRef may have changed the
// kind since the last fill.
void ClearSamples(ExternalParam::Cache& cache) {
    cache.bits.clear();
    cache.floats.clear();
    cache.points2.clear();
    cache.points3.clear();
    cache.popups.clear();
    cache.layers.clear();
    cache.colours.clear();
    cache.blocks.clear();
    cache.matrices.clear();
}

} // namespace

// The slider types fold into one number kind because their streams all deliver a single
// floating-point value. Types not listed, such as group markers, are unsupported and are never
// read.
std::int32_t ExternalKindForParamType(PF_ParamType type) {
    switch (type) {
    case PF_Param_CHECKBOX:
        return kExternalCheckbox;
    case PF_Param_SLIDER:
    case PF_Param_FIX_SLIDER:
    case PF_Param_FLOAT_SLIDER:
        return kExternalNumber;
    case PF_Param_ANGLE:
        return kExternalAngle;
    case PF_Param_POINT:
        return kExternalPoint2D;
    case PF_Param_POPUP:
        return kExternalPopup;
    case PF_Param_LAYER:
        return kExternalLayer;
    case PF_Param_COLOR:
        return kExternalColour;
    case PF_Param_ARBITRARY_DATA:
        return kExternalArb;
    default:
        return kExternalUnsupported;
    }
}

// A stream type says less than a parameter type: a checkbox, popup or angle is also
// one-dimensional, so a layer reader treats each of them as a plain number.
std::int32_t ExternalKindForStreamType(AEGP_StreamType type) {
    switch (type) {
    case AEGP_StreamType_ThreeD_SPATIAL:
    case AEGP_StreamType_ThreeD:
        return kExternalPoint3D;
    case AEGP_StreamType_TwoD_SPATIAL:
    case AEGP_StreamType_TwoD:
        return kExternalPoint2D;
    case AEGP_StreamType_OneD:
        return kExternalNumber;
    case AEGP_StreamType_COLOR:
        return kExternalColour;
    case AEGP_StreamType_ARB:
        return kExternalArb;
    case AEGP_StreamType_LAYER_ID:
        return kExternalLayer;
    default:
        return kExternalUnsupported;
    }
}

// ---------------------------------------------------------------------------------------------
// ExternalParam

ExternalParam::ExternalParam(ExternalControls* ownerControls, PF_ParamIndex paramIndex)
    : owner(ownerControls), index(paramIndex) {}

// Disposing a stream needs the host suites, which are reached through the owner, so the owner must
// still be alive here.
ExternalParam::~ExternalParam() {
    if (stream != nullptr && owner != nullptr)
        ReleaseRef(owner->globalData);
    // Clears the caller's variable if it still names this reader; it may have been given another
    // one since. The variable must outlive the reader, as it is read here.
    if (outPointer != nullptr && *outPointer == this)
        *outPointer = nullptr;
}

// Asks for the parameter's type first, because the type sets the kind that later conversions and
// the cache go by. Already linked readers return at once. A result of 0 does not promise a stream,
// so callers also test unsupported and stream.
A_Err ExternalParam::GetRef(KM_GlobalData* globalData) {
    if (stream != nullptr || linked_)
        return A_Err(0);
    const SPBasicSuite* basic = BasicOf(globalData);
    AEGP_EffectRefH effect = owner != nullptr ? owner->Effect() : nullptr;
    if (basic == nullptr || effect == nullptr)
        return GR_AE_ERR_NOT_FOUND;
    AEGP_SuiteHandler suites(basic);
    PF_ParamType type = PF_Param_RESERVED;
    PF_ParamDefUnion value;
    std::memset(&value, 0, sizeof value);
    A_Err err = suites.EffectSuite3()->AEGP_GetEffectParamUnionByIndex(0, effect, index, &type, &value);
    if (err != A_Err(0))
        return err;
    kind = ExternalKindForParamType(type);
    if (kind == kExternalUnsupported) {
        // No stream is opened and linked_ stays 0, so the next GetRef asks for the type again.
        unsupported = 1;
        return A_Err(0);
    }
    unsupported = 0;
    err = suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream);
    // A failed call must not leave a value in stream, since a non-null stream is later taken as
    // open and disposed.
    if (err != A_Err(0))
        stream = nullptr;
    linked_ = stream != nullptr ? 1 : 0;
    return err;
}

// Uses the caller's global data for the suites and the owner's when that has none, which lets
// destructors call it with whatever they hold. On a reader without a stream it just resets the
// link flag.
void ExternalParam::ReleaseRef(KM_GlobalData* globalData) {
    if (stream != nullptr) {
        const SPBasicSuite* basic = BasicOf(globalData);
        if (basic == nullptr && owner != nullptr)
            basic = BasicOf(owner->globalData);
        if (basic != nullptr) {
            AEGP_SuiteHandler suites(basic);
            suites.StreamSuite9()->AEGP_DisposeStream(stream);
        }
    }
    stream = nullptr;
    linked_ = 0;
}

namespace {

// The host's stream value into the kind's field of `out` (a block into its copy). False for a kind
// without storage.
bool ConvertStreamValue(std::int32_t kind, const AEGP_StreamVal2& value, const SPBasicSuite* basic,
                        ParamValue& out) {
    // The kind must be the one GetRef found for this stream, since it decides which member of the
    // host's union is read.
    switch (kind) {
    case kExternalCheckbox:
        out.checkbox = value.one_d != 0 ? 1 : 0;
        return true;
    case kExternalNumber:
    case kExternalAngle:
        out.number = static_cast<float>(value.one_d);
        return true;
    case kExternalPoint2D:
        out.point[0] = static_cast<float>(value.two_d.x);
        out.point[1] = static_cast<float>(value.two_d.y);
        return true;
    case kExternalPoint3D:
        out.point[0] = static_cast<float>(value.three_d.x);
        out.point[1] = static_cast<float>(value.three_d.y);
        out.point[2] = static_cast<float>(value.three_d.z);
        return true;
    case kExternalPopup:
        // The host delivers popup choices as floating point, so choice 3 arrives as 3.0 and is
        // stored as 3.
        out.popup = static_cast<std::int32_t>(value.one_d);
        return true;
    case kExternalLayer:
        out.layerID = static_cast<std::int32_t>(value.layer_id);
        return true;
    case kExternalColour:
        // Stored in the order red, green, blue, alpha. ConvertValueToExternal relies on the same
        // positions when it writes a colour back.
        out.colour[0] = static_cast<float>(value.color.redF);
        out.colour[1] = static_cast<float>(value.color.greenF);
        out.colour[2] = static_cast<float>(value.color.blueF);
        out.colour[3] = static_cast<float>(value.color.alphaF);
        return true;
    case kExternalArb: {
        // Cleared first, so a null handle or a failed lock gives an empty block and not the bytes
        // of an earlier read. That still counts as a successful read.
        out.arbCopy.clear();
        if (value.arbH != nullptr && basic != nullptr) {
            AEGP_SuiteHandler suites(basic);
            PF_HandleSuite1* handles = suites.HandleSuite1();
            const A_u_longlong size = handles->host_get_handle_size(value.arbH);
            if (const void* bytes = handles->host_lock_handle(value.arbH)) {
                // The bytes are copied because the handle belongs to the stream value, which the
                // caller disposes right after the conversion.
                out.arbCopy.assign(static_cast<const std::uint8_t*>(bytes),
                                   static_cast<const std::uint8_t*>(bytes) + size);
                handles->host_unlock_handle(value.arbH);
            }
        }
        out.arb = out.arbCopy.empty() ? nullptr : out.arbCopy.data();
        out.arbLength = out.arbCopy.size();
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Takes a value the caller has already got from the host. When the kind cannot be converted, the
// stored fields and the targets keep what they had.
void ExternalParam::ConvertValue(const AEGP_StreamVal2& value, KM_GlobalData* globalData) {
    ParamValue converted;
    if (!ConvertStreamValue(kind, value, BasicOf(globalData), converted))
        return;
    TakeValue(converted);
    HandToTargets(globalData);
}

// Copies just the field of the reader's kind and leaves the others alone. It does not notify
// anyone: callers follow it with HandToTargets.
void ExternalParam::TakeValue(ParamValue& value) {
    switch (kind) {
    case kExternalCheckbox:
        checkbox = value.checkbox;
        break;
    case kExternalNumber:
    case kExternalAngle:
        number = value.number;
        break;
    case kExternalPoint2D:
        // The third coordinate is not touched for a two-dimensional point.
        std::copy_n(value.point, 2, point);
        break;
    case kExternalPoint3D:
        std::copy_n(value.point, 3, point);
        break;
    case kExternalPopup:
        popup = value.popup;
        break;
    case kExternalLayer:
        layerID = value.layerID;
        break;
    case kExternalColour:
        std::copy_n(value.colour, 4, colour);
        break;
    case kExternalArb:
        // The block is moved, so the caller's ParamValue gives up its bytes and should not be used
        // for them again.
        arb = std::move(value.arbCopy);
        break;
    case kExternalMatrix:
        if (value.matrix != nullptr)
            std::copy_n(value.matrix, 16, matrix);
        break;
    default:
        break;
    }
}

// The matrix is handed out as a pointer to this reader's own storage, so the result must not
// outlive the reader, and its matrix changes with the next read.
ParamValue ExternalParam::StoredValue() const {
    ParamValue value;
    value.checkbox = checkbox;
    value.number = number;
    std::copy_n(point, 3, value.point);
    value.popup = popup;
    value.layerID = layerID;
    std::copy_n(colour, 4, value.colour);
    value.matrix = matrix;
    value.arb = ArbData();
    value.arbLength = ArbLength();
    return value;
}

// Runs after each stored value, whether it came live or from the cache, so targets see both in the
// same way. Null targets are skipped.
void ExternalParam::HandToTargets(KM_GlobalData* globalData) {
    // Renewed every time, because a new block may sit at another address. An empty block gives
    // targets a null pointer.
    arbPointer = arb.empty() ? nullptr : arb.data();
    // The storage of the kind and its size, copied as it stands to a target without converter; an
    // arbitrary target receives the pointer to the block.
    const void* stored = nullptr;
    std::size_t size = 0;
    if (kind == kExternalArb) {
        stored = &arbPointer;
        size = sizeof arbPointer;
    } else {
        WithSampleStore(*this, [&](auto* storage, auto&, std::size_t width) {
            stored = storage;
            // A target without converter receives this many bytes, so it must have room for the
            // whole kind: two elements for a 2D point, four for a colour, sixteen for a matrix.
            size = width * sizeof *storage;
        });
    }
    if (stored == nullptr)
        return;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i] == nullptr)
            continue;
        // The two lists run in parallel, so converter i belongs to target i. A converter gets the
        // address of the stored value and its kind, and does the writing itself.
        if (converters[i] != nullptr)
            converters[i](stored, kind, targets[i], globalData);
        else
            std::memcpy(targets[i], stored, size);
    }
}

// The reverse of ConvertStreamValue, reading the stored fields. For an arbitrary block it
// allocates a host handle that passes to the caller, and SetValue disposes it after use.
void ExternalParam::ConvertValueToExternal(AEGP_StreamVal2& value, KM_GlobalData* globalData) {
    switch (kind) {
    case kExternalCheckbox:
        value.one_d = checkbox != 0 ? 1 : 0;
        break;
    case kExternalNumber:
    case kExternalAngle:
        value.one_d = number;
        break;
    case kExternalPoint2D:
        value.two_d.x = point[0];
        value.two_d.y = point[1];
        break;
    case kExternalPoint3D:
        value.three_d.x = point[0];
        value.three_d.y = point[1];
        value.three_d.z = point[2];
        break;
    case kExternalPopup:
        value.one_d = popup;
        break;
    case kExternalLayer:
        value.layer_id = layerID;
        break;
    case kExternalColour:
        value.color.alphaF = colour[3];
        value.color.redF = colour[0];
        value.color.greenF = colour[1];
        value.color.blueF = colour[2];
        break;
    case kExternalArb: {
        // Set before the early exits, so a null handle tells the caller that nothing was
        // allocated.
        value.arbH = nullptr;
        const SPBasicSuite* basic = BasicOf(globalData);
        if (basic == nullptr)
            break;
        AEGP_SuiteHandler suites(basic);
        PF_HandleSuite1* handles = suites.HandleSuite1();
        PF_Handle h = handles->host_new_handle(arb.size());
        if (h == nullptr)
            break;
        if (!arb.empty()) {
            if (void* bytes = handles->host_lock_handle(h)) {
                std::memcpy(bytes, arb.data(), arb.size());
                handles->host_unlock_handle(h);
            }
        }
        value.arbH = h;
        break;
    }
    default:
        break;
    }
}

namespace {

// Links the owner's controls effect for one call when it holds none; releases it at the end.
class OwnerLink {
public:
    // A null owner is allowed and makes the object do nothing; callers pass null when their reader
    // is already linked. CheckRef is asked first because GetRef gives the same result for a new
    // link as for one already held, and the destructor has to know the difference.
    explicit OwnerLink(ExternalControls* owner) : owner_(owner) {
        if (owner_ != nullptr && !owner_->CheckRef()) {
            owner_->GetRef();
            taken_ = true;
        }
    }
    ~OwnerLink() {
        // Nested scopes work out by themselves: an inner one finds the link held, takes none, and
        // leaves the release to the outermost.
        if (taken_)
            owner_->ReleaseRef();
    }
    // A copy would release the owner's link a second time.
    OwnerLink(const OwnerLink&) = delete;
    OwnerLink& operator=(const OwnerLink&) = delete;

private:
    ExternalControls* owner_;
    bool taken_ = false;
};

} // namespace

// Fills `out` without touching the stored fields or the targets. Returns false when no value was
// obtained, and undoes any link it made on the way out.
bool ExternalParam::ReadLiveInto(float time, KM_GlobalData* globalData, ParamValue& out) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return false;
    // Remembered before linking, so a stream opened by SetupMassAccess stays open and one opened
    // here is closed again.
    const bool wasLinked = linked_ != 0;
    // Must come before GetRef, which asks the owner for its effect. As a local object it is
    // released last, after the stream.
    OwnerLink ownerLink(wasLinked ? nullptr : owner);
    if (!wasLinked && GetRef(globalData) != A_Err(0))
        return false;
    // GetRef reports success for an unsupported parameter without opening a stream, so this case
    // needs its own exit.
    if (unsupported || stream == nullptr) {
        if (!wasLinked)
            ReleaseRef(globalData);
        return false;
    }
    bool read = false;
    {
        AEGP_SuiteHandler suites(basic);
        const A_Time t = HostTime(time, globalData);
        AEGP_StreamValue2 value;
        std::memset(&value, 0, sizeof value);
        // The time is layer time, and the 0 after it asks for the value with expressions applied.
        // The host's value is disposed only when the call delivered one.
        if (suites.StreamSuite7()->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_LayerTime, &t, 0,
                                                          &value) == A_Err(0)) {
            read = ConvertStreamValue(kind, value.val, basic, out);
            suites.StreamSuite7()->AEGP_DisposeStreamValue(&value);
        }
    }
    if (!wasLinked)
        ReleaseRef(globalData);
    return read;
}

// When the read fails, the last value stays in the fields and the targets are not called.
void ExternalParam::ReadLive(float time, KM_GlobalData* globalData) {
    ParamValue value;
    if (!ReadLiveInto(time, globalData, value))
        return;
    TakeValue(value);
    HandToTargets(globalData);
}

// A filled cache answers without going to the host, so a change made in the host shows up after
// the cache is refilled or cleared.
void ExternalParam::GetValue(float time, KM_GlobalData* globalData) {
    if (unsupported)
        return;
    if (cache.cached) {
        GetCachedValue(time, globalData);
        return;
    }
    ReadLive(time, globalData);
}

// With `interpolate` false the value is read live even when a cache exists, unlike the overload
// without the flag. With it true, an uncached reader also reads live.
void ExternalParam::GetValue(float time, KM_GlobalData* globalData, bool interpolate) {
    if (unsupported)
        return;
    if (interpolate && cache.cached) {
        GetInerpolatedCachedValue(time, globalData);
        return;
    }
    ReadLive(time, globalData);
}

// Writes what the reader's own fields hold, not what its targets hold, so the field of its kind
// has to be set beforehand. The time is ignored.
void ExternalParam::SetValue(float, KM_GlobalData* globalData) {
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return;
    const bool wasLinked = linked_ != 0;
    OwnerLink ownerLink(wasLinked ? nullptr : owner);
    if (!wasLinked && GetRef(globalData) != A_Err(0))
        return;
    if (!unsupported && stream != nullptr) {
        AEGP_SuiteHandler suites(basic);
        AEGP_StreamValue2 value;
        std::memset(&value, 0, sizeof value);
        value.streamH = stream;
        ConvertValueToExternal(value.val, globalData);
        suites.StreamSuite7()->AEGP_SetStreamValue(0, stream, &value);
        // This handle was allocated by ConvertValueToExternal for the call above, so it is
        // released here and not by the host.
        if (kind == kExternalArb && value.val.arbH != nullptr)
            suites.HandleSuite1()->host_dispose_handle(value.val.arbH);
    }
    if (!wasLinked)
        ReleaseRef(globalData);
}

// Targets are not owned and must outlive the reader or its reads. Linking delivers nothing at
// once: the target gets its first value with the next read. A target added twice is written twice.
void ExternalParam::AddValueLink(void* target, ExternalValueConverter converter) {
    targets.push_back(target);
    converters.push_back(converter);
}

// Every doubtful case counts as varying: no suite, no stream, a failed call, or a matrix, which
// has no stream to ask. Sampling a constant too often costs time, while taking a moving value for
// a constant would freeze it.
bool ExternalParam::StreamVaries(KM_GlobalData* globalData) {
    if (kind == kExternalUnsupported || kind == kExternalMatrix)
        return true;
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr || stream == nullptr)
        return true;
    AEGP_SuiteHandler suites(basic);
    A_Boolean varies = 1;
    if (suites.StreamSuite7()->AEGP_IsStreamTimevarying(stream, &varies) != A_Err(0))
        return true;
    return varies != 0;
}

// Prepares an empty cache. The reader should be linked already, since the kind chooses the array
// and the stream tells whether the value varies.
void ExternalParam::SetCacheSpan(float start, float end, float rate, KM_GlobalData* globalData) {
    // The published track describes the old samples and is dropped before they go.
    track_.reset();
    cache.cached = 0;
    cache.varies = StreamVaries(globalData) ? 1 : 0;
    cache.start = start;
    cache.end = end;
    cache.rate = rate;
    std::int32_t count = 1;
    if (cache.varies) {
        const float span = (end - start) * rate;
        // From 0 to 2 seconds at 30 samples per second the span is 60, so 61 samples are kept and
        // both ends have one. A constant gets one sample, as does an empty, negative or non-finite
        // span, which also keeps an invalid number out of the integer conversion.
        count = std::isfinite(span) && span > 0 ? static_cast<std::int32_t>(std::floor(span)) + 1 : 1;
    }
    cache.count = count;
    const std::size_t n = static_cast<std::size_t>(count);
    ClearSamples(cache);
    WithSampleStore(*this, [n](auto*, auto& samples, std::size_t width) { samples.resize(width * n); });
}

// Copies the current field into sample i. SetCacheSpan must have sized the array for this kind,
// and i must be below the count.
void ExternalParam::StoreSample(int i) {
    const std::size_t k = static_cast<std::size_t>(i);
    WithSampleStore(*this, [k](auto* storage, auto& samples, std::size_t width) {
        std::copy_n(storage, width, samples.begin() + static_cast<std::ptrdiff_t>(width * k));
    });
}

// The inverse of StoreSample: the field is overwritten, and targets hear of it when the caller
// runs HandToTargets.
void ExternalParam::LoadSample(int i) {
    const std::size_t k = static_cast<std::size_t>(i);
    WithSampleStore(*this, [k](auto* storage, auto& samples, std::size_t width) {
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(width * k), width, storage);
    });
}

// Samples the whole span, or takes a single sample when the stream does not vary.
void ExternalParam::CacheValues(float start, float end, float rate, KM_GlobalData* globalData) {
    const bool wasLinked = linked_ != 0;
    OwnerLink ownerLink(wasLinked ? nullptr : owner);
    if (!wasLinked)
        GetRef(globalData);
    SetCacheSpan(start, end, rate, globalData);
    if (!unsupported) {
        for (std::int32_t i = 0; i < cache.count; ++i) {
            // The time is computed from the index and not by adding steps, so rounding does not
            // build up over a long span. These reads also reach the targets, which end up holding
            // the last sample.
            ReadLive(start + static_cast<float>(i) / rate, globalData);
            StoreSample(i);
        }
    }
    // Set before PublishTrack, which uses this flag to choose between a track of samples and a
    // live one.
    cache.cached = 1;
    PublishTrack();
    if (!wasLinked)
        ReleaseRef(globalData);
}

// Caches constants and leaves varying parameters to live reads, so one call over many readers
// saves host calls without sampling over time.
void ExternalParam::CacheNonVaryValues(float start, float end, float rate, KM_GlobalData* globalData) {
    const bool wasLinked = linked_ != 0;
    OwnerLink ownerLink(wasLinked ? nullptr : owner);
    if (!wasLinked)
        GetRef(globalData);
    SetCacheSpan(start, end, rate, globalData);
    if (cache.varies) {
        // Read live at every request.
        cache.cached = 0;
    } else {
        if (!unsupported) {
            ReadLive(start, globalData);
            // SetCacheSpan gives a constant exactly one sample, so index 0 is the complete cache.
            StoreSample(0);
        }
        cache.cached = 1;
    }
    PublishTrack();
    if (!wasLinked)
        ReleaseRef(globalData);
}

// Renews part of a filled cache, both ends included. The rate must be the one the cache was filled
// with, because sample times are rebuilt from it. With a start of 0 and rate 10, the range 0.25 to
// 0.45 renews samples 3 and 4.
void ExternalParam::CacheSomeValues(float from, float to, float rate, KM_GlobalData* globalData) {
    if (!cache.cached || unsupported || rate <= 0)
        return;
    for (std::int32_t i = 0; i < cache.count; ++i) {
        const float t = cache.start + static_cast<float>(i) / rate;
        if (t >= from && t <= to) {
            ReadLive(t, globalData);
            StoreSample(i);
        }
    }
    // Builds a new track, so code still holding the former one goes on seeing the former samples.
    PublishTrack();
}

int ExternalParam::GetCacheIndexForTime(float time) const {
    return ParamSampleIndex(cache, time, false);
}

int ExternalParam::GetGloorIndexForTime(float time) const {
    return ParamSampleIndex(cache, time, true);
}

// Indices beyond the ends take the first or last sample, so index -3 loads sample 0. With an empty
// cache nothing is loaded and the targets are not called.
void ExternalParam::GetIndexedCachedValue(int i, KM_GlobalData* globalData) {
    if (cache.count <= 0 || kind == kExternalUnsupported)
        return;
    LoadSample(std::clamp(i, 0, cache.count - 1));
    HandToTargets(globalData);
}

void ExternalParam::GetCachedValue(float time, KM_GlobalData* globalData) {
    GetIndexedCachedValue(GetCacheIndexForTime(time), globalData);
}

// Outside the span, at its ends, or for a constant there is nothing to blend, so the plain cached
// lookup answers.
void ExternalParam::GetInerpolatedCachedValue(float time, KM_GlobalData* globalData) {
    if (time <= cache.start || time >= cache.end || !cache.varies || cache.count <= 1) {
        GetCachedValue(time, globalData);
        return;
    }
    // Seeded with the current fields, so what the interpolation does not write comes back
    // unchanged, such as a coordinate a 2D point does not use.
    ParamValue value = StoredValue();
    LoadInterpolatedParamSample(cache, kind, time, value);
    switch (kind) {
    case kExternalNumber:
    case kExternalAngle:
        number = value.number;
        break;
    case kExternalPoint2D:
    case kExternalPoint3D:
        std::copy_n(value.point, 3, point);
        break;
    default:
        // Other kinds, colours included, are not blended here and take one stored sample whole.
        LoadSample(GetGloorIndexForTime(time));
        break;
    }
    HandToTargets(globalData);
}

// A filled cache gives a track of its samples, and a supported, varying parameter without one
// gives a live track. An uncached constant or an unsupported parameter has no track. Must be
// called again after the samples change, since a published track is constant.
void ExternalParam::PublishTrack() {
    if (cache.cached)
        track_ = std::make_shared<const ParamTrack>(*this, false);
    else if (cache.varies && !unsupported)
        track_ = std::make_shared<const ParamTrack>(*this, true);
    else
        track_.reset();
}

// Makes sure the track can answer for the given times. False means there is no track, or that it
// still lacks some of them after the attempt.
bool ExternalParam::SampleTrackAhead(const std::vector<float>& times) {
    if (track_ == nullptr)
        return false;
    if (track_->Holds(times))
        return true;
    // One link for all the reads.
    KM_GlobalData* globalData = owner != nullptr ? owner->globalData : nullptr;
    const bool wasLinked = linked_ != 0;
    OwnerLink ownerLink(wasLinked ? nullptr : owner);
    if (!wasLinked)
        GetRef(globalData);
    // The extended track is a new object built from the former one, so others sharing the former
    // are not disturbed. Reader and owner are linked beforehand so that the times need not be
    // linked one by one.
    track_ = std::make_shared<const ParamTrack>(*track_, times);
    if (!wasLinked)
        ReleaseRef(globalData);
    return track_->Holds(times);
}

// Varying is the state assumed for an unsampled parameter, so PublishTrack makes a live track for
// a supported reader after this.
void ExternalParam::ClearCache() {
    track_.reset();
    cache.cached = 0;
    cache.varies = 1;
    cache.count = 0;
    ClearSamples(cache);
}

// ---------------------------------------------------------------------------------------------
// Layer readers

A_Err ExternalParamLayer::GetRef(KM_GlobalData* globalData) {
    // Opens the stream first and takes the kind from the stream's type, the opposite order to the
    // effect reader. An unsupported stream stays open with linked_ set until ReleaseRef, and reads
    // turn it away by the unsupported flag.
    if (stream != nullptr || linked_)
        return A_Err(0);
    const SPBasicSuite* basic = BasicOf(globalData);
    AEGP_LayerH layer = owner != nullptr ? owner->layer : nullptr;
    if (basic == nullptr || layer == nullptr)
        return GR_AE_ERR_NOT_FOUND;
    AEGP_SuiteHandler suites(basic);
    A_Err err = suites.StreamSuite9()->AEGP_GetNewLayerStream(0, layer, index, &stream);
    if (err != A_Err(0)) {
        stream = nullptr;
        return err;
    }
    AEGP_StreamType type = AEGP_StreamType_NO_DATA;
    suites.StreamSuite9()->AEGP_GetStreamType(stream, &type);
    kind = ExternalKindForStreamType(type);
    unsupported = kind == kExternalUnsupported ? 1 : 0;
    linked_ = 1;
    return A_Err(0);
}

ExternalParamLayerMatrix::ExternalParamLayerMatrix(ExternalControls* ownerControls, PF_ParamIndex paramIndex)
    : ExternalParamLayer(ownerControls, paramIndex) {
    // Fixed here, as there is no stream whose type could set it later.
    kind = kExternalMatrix;
}

// The matrix comes from a layer call and not from a stream, so marking the reader as linked is
// enough, and ReleaseRef has nothing to dispose.
A_Err ExternalParamLayerMatrix::GetRef(KM_GlobalData*) {
    linked_ = 1;
    return A_Err(0);
}

void ExternalParamLayerMatrix::ReleaseRef(KM_GlobalData*) {
    linked_ = 0;
}

bool ExternalParamLayerMatrix::ReadLiveInto(float time, KM_GlobalData* globalData, ParamValue& out) {
    // Taken even when this reader counts as linked, because its flag says nothing about whether
    // the owner holds the layer.
    OwnerLink ownerLink(owner);
    const SPBasicSuite* basic = BasicOf(globalData);
    AEGP_LayerH layer = owner != nullptr ? owner->layer : nullptr;
    if (basic == nullptr || layer == nullptr)
        return false;
    AEGP_SuiteHandler suites(basic);
    // The offset is converted to this time's scale before it is added: an offset of 50/25 at a
    // scale of 100 adds 200 units. Either scale being 0 skips the step, which avoids a division by
    // zero.
    A_Time t = HostTime(time, globalData);
    // The main effect's layer may sit at an offset in its composition.
    if (globalData != nullptr && globalData->host.compTime.scale != 0 && t.scale != 0)
        t.value +=
            static_cast<A_long>(std::llround(static_cast<double>(globalData->host.compTime.value) * t.scale /
                                             static_cast<double>(globalData->host.compTime.scale)));
    A_Matrix4 m;
    if (suites.LayerSuite13()->AEGP_GetLayerToWorldXform(layer, &t, &m) != A_Err(0))
        return false;
    // Stored row by row, so row 1, column 2 becomes element 6.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.matrixCopy[4 * r + c] = m.mat[r][c];
    // Points into `out` itself, so it is valid as long as that object stays in place; TakeValue
    // copies the numbers.
    out.matrix = out.matrixCopy;
    return true;
}

// ---------------------------------------------------------------------------------------------
// ExternalControls

ExternalControls::ExternalControls() {
    refSlot_ = &ownRef_;
}

ExternalControls::~ExternalControls() {
    for (ExternalParam* p : params_) {
        // Readers go first, while the global data and this owner can still serve the release of
        // their streams. Releasing before the delete also reaches an overriding ReleaseRef, which
        // a base destructor would not.
        p->ReleaseRef(globalData);
        delete p;
    }
    params_.clear();
    ReleaseRef();
    delete effectObj;
}

void ExternalControls::UseOwnRefSlot() {
    refSlot_ = &ownRef_;
}

// The old link is dropped before the new handle is stored, because ReleaseRef empties the slot and
// the flag. The given effect is not placed in effectObj, so releasing it later only forgets it.
// Null just unlinks.
void ExternalControls::SetExternalRef(AEGP_EffectRefH effect, KM_GlobalData* data) {
    globalData = data;
    ReleaseRef();
    *refSlot_ = effect;
    externalRef_ = effect != nullptr ? 1 : 0;
}

// Finds the effect anew from the layer: the main effect by its index, a controls effect by its
// UID. A link already held, including one set from outside, is kept.
A_Err ExternalControls::GetRef() {
    if (CheckRef())
        return A_Err(0);
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr)
        return GR_AE_ERR_NOT_FOUND;
    // Created on first use and kept for later links; ReleaseRef empties it and the destructor
    // deletes it.
    if (effectObj == nullptr)
        effectObj = new GR_AE_EffectObj(basic);
    effectObj->SetFacilities(basic);
    AEGP_LayerH hostLayer = globalData->host.layer;
    if (hostLayer == nullptr)
        return GR_AE_ERR_NOT_FOUND;

    if (standsForMain) {
        const A_Err err = effectObj->GetFromLayer(hostLayer, globalData->host.effectIndex);
        if (err == A_Err(0))
            *refSlot_ = effectObj->Effect();
        return err;
    }

    A_long found = -1;
    const A_Err err =
        LayerContolEffects::FindByUID(globalData, hostLayer, uid, effectIndex, -1, *effectObj, &found);
    if (found >= 0) {
        // The index is stored because an effect can move within its layer while its UID stays, and
        // the next search is given this position.
        effectIndex = static_cast<std::int32_t>(found);
        *refSlot_ = effectObj->Effect();
        return A_Err(0);
    }
    *refSlot_ = nullptr;
    // Callers that need the effect go by CheckRef, as isEffectActive does, since the slot is what
    // shows whether one was found.
    return err;
}

bool ExternalControls::CheckRef() {
    return refSlot_ != nullptr && *refSlot_ != nullptr;
}

// Does not close the readers' streams; SetdownMassAccess does that before calling it. Calling it
// without a link is harmless.
void ExternalControls::ReleaseRef() {
    if (effectObj != nullptr)
        effectObj->Release();
    if (refSlot_ != nullptr)
        *refSlot_ = nullptr;
    externalRef_ = 0;
}

ExternalParam* ExternalControls::CreateParam(PF_ParamIndex index) {
    return new ExternalParam(this, index);
}

// The new reader belongs to this object, and callers must not delete it. Null is returned once
// kMaxParams readers exist.
ExternalParam* ExternalControls::AddParam(PF_ParamIndex index) {
    if (params_.size() >= kMaxParams)
        return nullptr;
    ExternalParam* p = CreateParam(index);
    p->owner = this;
    params_.push_back(p);
    return p;
}

ExternalParam* ExternalControls::AddParam(PF_ParamIndex index, ExternalParam** out) {
    ExternalParam* p = AddParam(index);
    if (out != nullptr) {
        *out = p;
        // The reader remembers the variable so that its destructor can set it to null, which keeps
        // the caller from using a removed reader.
        if (p != nullptr)
            p->outPointer = out;
    }
    return p;
}

// A null target still creates the reader, which can be given targets later through LinkParam.
ExternalParam* ExternalControls::AddAndLinkParam(void* target, ExternalValueConverter converter,
                                                 PF_ParamIndex index) {
    ExternalParam* p = AddParam(index);
    if (p != nullptr && target != nullptr)
        p->AddValueLink(target, converter);
    return p;
}

// With duplicate indices the first one added is found, and LinkParam and RemoveParam act on that
// same one.
ExternalParam* ExternalControls::FindParam(PF_ParamIndex index) const {
    for (ExternalParam* p : params_)
        if (p->index == index)
            return p;
    return nullptr;
}

void ExternalControls::LinkParam(void* target, ExternalValueConverter converter, PF_ParamIndex index) {
    if (ExternalParam* p = FindParam(index))
        p->AddValueLink(target, converter);
}

void ExternalControls::RemoveParam(PF_ParamIndex index) {
    auto it =
        std::find_if(params_.begin(), params_.end(), [index](ExternalParam* p) { return p->index == index; });
    if (it == params_.end())
        return;
    ExternalParam* p = *it;
    // Taken off the list before it is deleted, so the list does not hold a dead pointer. One
    // reader is removed per call.
    params_.erase(it);
    p->ReleaseRef(globalData);
    delete p;
}

std::size_t ExternalControls::ListParamIndices(A_long* list, std::size_t room) const {
    if (list == nullptr || room == 0)
        return 0;
    std::size_t n = 0;
    // One place is kept for the closing 0: with room for 4 and five readers, three indices and the
    // 0 are written and 3 is returned.
    for (; n < params_.size() && n + 1 < room; ++n)
        list[n] = params_[n]->index;
    list[n] = 0;
    return n;
}

// Holds the effect and the readers' streams open until SetdownMassAccess, so the reads in between
// skip opening and closing. The owner is linked first because its readers ask it for the effect.
A_Err ExternalControls::SetupMassAccess() {
    A_Err err = GetRef();
    for (ExternalParam* p : params_)
        err = p->GetRef(globalData);
    return err;
}

void ExternalControls::SetdownMassAccess() {
    // Streams are closed while the effect they belong to is still linked.
    for (ExternalParam* p : params_)
        p->ReleaseRef(globalData);
    ReleaseRef();
}

void ExternalControls::GetAllValues(float time) {
    // One link covers the whole loop: the readers' own OwnerLink objects find it held and do not
    // search for the effect again.
    OwnerLink link(this);
    for (ExternalParam* p : params_)
        p->GetValue(time, globalData);
}

void ExternalControls::CacheAllValues(float start, float end, float rate) {
    OwnerLink link(this);
    // The small addition guards the last sample against rounding. A span that comes out as 59.9999
    // instead of 60 would otherwise be cut to 59 and lose the sample at the end.
    for (ExternalParam* p : params_)
        p->CacheValues(start, end + 0.00001f, rate, globalData);
}

void ExternalControls::CacheNonVaryValues(float start, float end, float rate) {
    OwnerLink link(this);
    for (ExternalParam* p : params_)
        p->CacheNonVaryValues(start, end + 0.00001f, rate, globalData);
}

// Gives live tracks to varying readers that have none. Existing tracks are kept, along with any
// times already sampled into them.
void ExternalControls::TrackLiveValues() {
    for (ExternalParam* p : params_)
        if (p->Track() == nullptr)
            p->PublishTrack();
}

void ExternalControls::ClearCacheAll() {
    for (ExternalParam* p : params_)
        p->ClearCache();
}

// When the effect or its flags cannot be read the answer is true, so a failed query does not
// switch anything off. A link taken here stays held until ReleaseRef.
bool ExternalControls::isEffectActive() {
    GetRef();
    const SPBasicSuite* basic = BasicOf(globalData);
    if (!CheckRef() || basic == nullptr)
        return true;
    AEGP_SuiteHandler suites(basic);
    AEGP_EffectFlags flags = 0;
    if (suites.EffectSuite3()->AEGP_GetEffectFlags(Effect(), &flags) != A_Err(0))
        return true;
    return (flags & AEGP_EffectFlags_ACTIVE) != 0;
}

void ExternalControls::setEffectActive(bool active) {
    GetRef();
    const SPBasicSuite* basic = BasicOf(globalData);
    if (!CheckRef() || basic == nullptr)
        return;
    AEGP_SuiteHandler suites(basic);
    // The first flag argument is the mask, so the effect's other flags keep their state.
    suites.EffectSuite3()->AEGP_SetEffectFlags(Effect(), AEGP_EffectFlags_ACTIVE,
                                               active ? AEGP_EffectFlags_ACTIVE : AEGP_EffectFlags_NONE);
}

void ExternalControls::ShowParam(AEGP_EffectRefH effect, PF_ParamIndex index, KM_GlobalData* data) {
    const SPBasicSuite* basic = BasicOf(data);
    if (effect == nullptr || basic == nullptr)
        return;
    AEGP_SuiteHandler suites(basic);
    AEGP_StreamRefH stream = nullptr;
    if (suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream) != A_Err(0) ||
        stream == nullptr)
        return;
    // The last argument clears the hidden flag, and the one before it keeps the change out of the
    // undo list. The stream was opened here, so it is disposed here too.
    suites.DynamicStreamSuite5()->AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_HIDDEN, 0, 0);
    suites.StreamSuite9()->AEGP_DisposeStream(stream);
}

// ---------------------------------------------------------------------------------------------
// ExternalControlsLayer

void ExternalControlsLayer::UseOwnRefSlot() {
    refSlot_ = &ownRef_;
}

// Finds the layer by its ID in the composition and reads its timing, type and source size once, so
// these stay as they were until the link is released and taken again.
A_Err ExternalControlsLayer::GetRef() {
    if (layer != nullptr)
        return A_Err(0);
    const SPBasicSuite* basic = BasicOf(globalData);
    if (basic == nullptr || globalData->host.comp == nullptr)
        return GR_AE_ERR_NOT_FOUND;
    AEGP_SuiteHandler suites(basic);
    AEGP_LayerH found = nullptr;
    A_Err err = suites.LayerSuite13()->AEGP_GetLayerFromLayerID(globalData->host.comp, layerIDWanted, &found);
    // The call can succeed without giving a layer, which is reported as not found.
    if (err != A_Err(0) || found == nullptr)
        return err != A_Err(0) ? err : GR_AE_ERR_NOT_FOUND;
    layer = found;
    A_Time in{0, 1}, duration{0, 1};
    if (suites.LayerSuite13()->AEGP_GetLayerInPoint(found, AEGP_LTimeMode_CompTime, &in) == A_Err(0) &&
        suites.LayerSuite13()->AEGP_GetLayerDuration(found, AEGP_LTimeMode_CompTime, &duration) == A_Err(0)) {
        // Times are in composition seconds: an in point of 48/24 and a duration of 120/24 give 2
        // and 7. If either call fails, both points keep their previous values.
        inPoint = in.scale != 0 ? static_cast<float>(in.value) / static_cast<float>(in.scale) : 0.0f;
        outPoint = inPoint + (duration.scale != 0
                                  ? static_cast<float>(duration.value) / static_cast<float>(duration.scale)
                                  : 0.0f);
    }
    AEGP_ObjectType type = AEGP_ObjectType_AV;
    suites.LayerSuite11()->AEGP_GetLayerObjectType(found, &type);
    objectType = static_cast<std::int32_t>(type);
    // Reset first, so a layer without a readable source reports a size of 0 and not that of an
    // earlier layer.
    sourceWidth = 0;
    sourceHeight = 0;
    if (type == AEGP_ObjectType_AV) {
        AEGP_ItemH item = nullptr;
        if (suites.LayerSuite13()->AEGP_GetLayerSourceItem(found, &item) == A_Err(0) && item != nullptr) {
            A_long w = 0, h = 0;
            if (suites.ItemSuite7()->AEGP_GetItemDimensions(item, &w, &h) == A_Err(0)) {
                sourceWidth = w;
                sourceHeight = h;
            }
        }
    }
    return A_Err(0);
}

// The layer handle is lent by the host and needs no disposal, so forgetting it is enough. The next
// GetRef then looks it up again.
void ExternalControlsLayer::ReleaseRef() {
    layer = nullptr;
}

// AddParam calls this, so a parameter added to a layer's controls reads a layer stream with
// `index` as the stream number.
ExternalParam* ExternalControlsLayer::CreateParam(PF_ParamIndex index) {
    return new ExternalParamLayer(this, index);
}

ExternalParam* ExternalControlsLayer::AddMatrixParam() {
    if (params_.size() >= kMaxParams)
        return nullptr;
    // Built directly because CreateParam would make a stream reader. The index -1 names no stream,
    // as the matrix has none.
    ExternalParam* p = new ExternalParamLayerMatrix(this, -1);
    params_.push_back(p);
    return p;
}
