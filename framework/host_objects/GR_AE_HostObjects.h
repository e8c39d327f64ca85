#pragma once

#include "framework/host_objects/GR_AE_EffectIdentifier.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_GeneralPlug.h"
#include "host/include/SPBasic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AEGP_SuiteHandler;

// Thin holders of one host object each. Every acquiring operation releases what is held first, and
// the destructors release what is still held. Each operation makes a suite handler from the stored
// basic suite for the length of the call and returns the host's error code (0 = success; 516 for a
// missing suite). An operation that cannot give what was asked for holds nothing and says why in
// its error code. Not copyable: a copy would release the same host object twice.

// Error of an operation that found nothing to act on (an unresolved layer, an index out of range,
// no basic suite).
inline constexpr A_Err GR_AE_ERR_NOT_FOUND = PF_Err_BAD_CALLBACK_PARAM;
inline constexpr A_Err GR_AE_ERR_INDEX = PF_Err_INVALID_INDEX;

// A parameter value read from a stream.
class GR_AE_ValueObj {
public:
    GR_AE_ValueObj() = default;
    GR_AE_ValueObj(const GR_AE_ValueObj&) = delete;
    GR_AE_ValueObj& operator=(const GR_AE_ValueObj&) = delete;
    virtual ~GR_AE_ValueObj();

    // The basic suite and the stream read and written (not owned).
    void Setup(const SPBasicSuite* basic, AEGP_StreamRefH stream);
    // Releases, then reads the stream's value at layer time 0 with expressions applied.
    A_Err Aquire();
    // Disposes a held value record.
    A_Err Release();
    // Writes the value (as last read, possibly changed by the caller) to the stream, then disposes
    // the value record: nothing is held afterwards. Without a value read since the last write it
    // writes nothing and gives GR_AE_ERR_NOT_FOUND.
    A_Err Apply();

    bool IsHeld() const { return held_ != 0; }
    AEGP_StreamVal2& Value() { return value_.val; }
    const AEGP_StreamVal2& Value() const { return value_.val; }
    AEGP_StreamRefH Stream() const { return stream_; }

private:
    const SPBasicSuite* basic_ = nullptr;
    AEGP_StreamValue2 value_{};
    AEGP_StreamRefH stream_ = nullptr;
    std::uint8_t held_ = 0;
};

// One parameter stream of an effect, with its value.
class GR_AE_ParamObj {
public:
    GR_AE_ParamObj() = default;
    GR_AE_ParamObj(const SPBasicSuite* basic, AEGP_EffectRefH effect, PF_ParamIndex index) {
        Setup(basic, effect, index);
    }
    GR_AE_ParamObj(const GR_AE_ParamObj&) = delete;
    GR_AE_ParamObj& operator=(const GR_AE_ParamObj&) = delete;
    virtual ~GR_AE_ParamObj();

    // The basic suite, the effect (not owned) and the parameter index used by Aquire.
    void Setup(const SPBasicSuite* basic, AEGP_EffectRefH effect, PF_ParamIndex index);
    // Releases, then takes the effect's stream for the parameter index.
    A_Err Aquire();
    // Releases, then takes the effect's own stream among the layer's effects.
    A_Err AquireEffectParent();
    // Releases the value, then disposes the stream.
    A_Err Release();
    A_Err GetValue() { return value_.Aquire(); }
    A_Err SetValue() { return value_.Apply(); }
    // The held stream's keyframe count; 0 when the host call fails.
    A_long GetNumKeyframes();

    AEGP_StreamRefH Stream() const { return stream_; }
    GR_AE_ValueObj& ValueObj() { return value_; }
    AEGP_StreamVal2& Value() { return value_.Value(); }

private:
    const SPBasicSuite* basic_ = nullptr;
    AEGP_StreamRefH stream_ = nullptr;
    AEGP_EffectRefH effect_ = nullptr;
    PF_ParamIndex index_ = 0;
    GR_AE_ValueObj value_;
};

// Streams gathered from a host object's stream groups, each held with the value read from it, in the
// order added; the stream added last is the current one. Disposes the values and streams it holds.
class GR_AE_StreamListObj {
public:
    struct Entry {
        AEGP_StreamRefH stream = nullptr;
        AEGP_StreamValue2 value{};
    };

    GR_AE_StreamListObj() = default;
    explicit GR_AE_StreamListObj(const SPBasicSuite* basic) : basic_(basic) {}
    GR_AE_StreamListObj(const GR_AE_StreamListObj&) = delete;
    GR_AE_StreamListObj& operator=(const GR_AE_StreamListObj&) = delete;
    virtual ~GR_AE_StreamListObj();

    void SetFacilities(const SPBasicSuite* basic) { basic_ = basic; }
    const SPBasicSuite* Facilities() const { return basic_; }
    // Takes over a stream and the value read from it; the stream becomes the current one.
    void Append(AEGP_StreamRefH stream, const AEGP_StreamValue2& value);
    // Disposes every value and stream; nothing is current afterwards. Returns the first host error.
    A_Err Release();

    const std::vector<Entry>& Streams() const { return streams_; }
    // The current stream's entry, or null when none is held.
    const Entry* Current() const {
        return current_ >= 0 ? &streams_[static_cast<std::size_t>(current_)] : nullptr;
    }

private:
    const SPBasicSuite* basic_ = nullptr;
    std::vector<Entry> streams_;
    std::int32_t current_ = -1;
};

// One effect instance. CreateNew is how an effect applies another effect to a layer.
class GR_AE_EffectObj {
public:
    GR_AE_EffectObj() = default;
    explicit GR_AE_EffectObj(const SPBasicSuite* basic) : basic_(basic) {}
    GR_AE_EffectObj(const GR_AE_EffectObj&) = delete;
    GR_AE_EffectObj& operator=(const GR_AE_EffectObj&) = delete;
    virtual ~GR_AE_EffectObj();

    void SetFacilities(const SPBasicSuite* basic) { basic_ = basic; }
    // Releases, then takes the layer's effect at that index.
    A_Err GetFromLayer(AEGP_LayerH layer, AEGP_EffectIndex index);
    // Releases, then applies the installed effect to the layer and holds the new instance.
    A_Err CreateNew(AEGP_LayerH layer, AEGP_InstalledEffectKey key);
    // Releases, resolves the identifier's layer and takes its effect at the identifier's index. An
    // unresolved layer gives GR_AE_ERR_NOT_FOUND, an index out of range GR_AE_ERR_INDEX.
    A_Err GetByIdentifier();
    // Releases, then takes the calling effect instance and its layer (into the identifier).
    A_Err GetCurrent(const PF_InData* in_data);
    // Disposes a held effect.
    A_Err Release();

    AEGP_EffectRefH Effect() const { return effect_; }
    GR_AE_EffectIdentifier& Identifier() { return identifier_; }
    const GR_AE_EffectIdentifier& Identifier() const { return identifier_; }

private:
    const SPBasicSuite* basic_ = nullptr;
    AEGP_EffectRefH effect_ = nullptr;
    GR_AE_EffectIdentifier identifier_;
};

// The result of one script run. The texts stay valid until the object is destroyed or runs again.
class GR_AE_Javascript {
public:
    GR_AE_Javascript() = default;
    GR_AE_Javascript(const GR_AE_Javascript&) = delete;
    GR_AE_Javascript& operator=(const GR_AE_Javascript&) = delete;
    ~GR_AE_Javascript();

    // Runs a UTF-8 script text. The script's own outcome is not tested: a script error leaves its
    // message in ErrorText() and the result as the host filled it.
    A_Err Run(const char* script, const SPBasicSuite* basic);

    // Never null: empty when the host gave no text.
    const char* Result() const { return result_ ? result_ : ""; }
    const char* ErrorText() const { return error_ ? error_ : ""; }

private:
    void Free() noexcept;

    const SPBasicSuite* basic_ = nullptr;
    AEGP_MemHandle resultH_ = nullptr;
    AEGP_MemHandle errorH_ = nullptr;
    const char* result_ = nullptr;
    const char* error_ = nullptr;
};

// The text as a single-quoted script string literal, quotes included: backslash, apostrophe, line
// feed, carriage return and U+2028/U+2029 are escaped (\\, \', \n, \r, \u2028, \u2029), so that no
// character of the text can end the literal or the line. Every other byte is kept as it is.
std::string GR_ScriptString(std::string_view text);

// A host collection, owned until it is handed to a composition.
class GR_AE_Collection {
public:
    GR_AE_Collection();
    GR_AE_Collection(const GR_AE_Collection&) = delete;
    GR_AE_Collection& operator=(const GR_AE_Collection&) = delete;
    ~GR_AE_Collection();

    // Makes the collection's suite handler.
    A_Err Setup(const SPBasicSuite* basic);
    // A new empty collection.
    A_Err CreateNew();
    // A new collection of the composition's current selection.
    A_Err GetCompCollection(AEGP_CompH comp);
    // Appends a layer item.
    A_Err AddLayer(AEGP_LayerH layer);
    // Appends the layer of every layer item, in collection order.
    A_Err GetLayers(std::vector<AEGP_LayerH>& layers);
    // Makes the collection the composition's selection; the host owns it from then on.
    A_Err Apply(AEGP_CompH comp);

    AEGP_Collection2H Collection() const { return collection_; }
    bool IsOwned() const { return owning_ != 0; }

private:
    A_Err Dispose() noexcept;

    std::unique_ptr<AEGP_SuiteHandler> handler_;
    AEGP_Collection2H collection_ = nullptr;
    std::uint8_t owning_ = 1;
};

// Pixel types of host images (the host's world types).
inline constexpr std::int32_t GR_PIXEL_TYPE_8 = 1;
inline constexpr std::int32_t GR_PIXEL_TYPE_16 = 2;
inline constexpr std::int32_t GR_PIXEL_TYPE_32 = 3;

// A host image: a world the buffer made itself (and disposes), or a view of one described by a
// PF_LayerDef.
class GR_HostImageBuffer {
public:
    GR_HostImageBuffer() = default;
    GR_HostImageBuffer(const PF_LayerDef& world, std::int32_t pixelType);
    GR_HostImageBuffer(const SPBasicSuite* basic, const PF_LayerDef& world, std::int32_t pixelType);
    // Create; throws GR_EXCEPTION (code 1) when the world cannot be made.
    GR_HostImageBuffer(const SPBasicSuite* basic, std::int32_t width, std::int32_t height,
                       std::int32_t pixelType);
    GR_HostImageBuffer(const GR_HostImageBuffer&) = delete;
    GR_HostImageBuffer& operator=(const GR_HostImageBuffer&) = delete;
    ~GR_HostImageBuffer();

    // Makes a host world of that size and type (disposing one made earlier). Throws GR_EXCEPTION
    // (code 1) when the world cannot be made or described.
    void Create(const SPBasicSuite* basic, std::int32_t width, std::int32_t height, std::int32_t pixelType);
    // Derives row length, bytes per pixel and data from the stored record and pixel type.
    void Setup();
    // Zeroes height × row bytes bytes.
    void CleanBuffer();
    // No bounds test.
    std::uint8_t* GetPixel(std::int32_t x, std::int32_t y) const {
        return pixels + static_cast<std::int64_t>(y) * world.rowbytes +
               static_cast<std::int64_t>(x) * bytesPerPixel;
    }

    // Draws a float source over this float buffer through a source-to-destination matrix, inside
    // the rectangle (null = the whole buffer). The final argument is not read. Returns the host error
    // (516 for a missing iterate suite, or when either buffer is not 32-bit float).
    A_Err CompositeTransform2D(const GR_HostImageBuffer& source, const PF_FloatMatrix& matrix,
                               const PF_LRect* rect, float opacity, std::int32_t unused = 0);
    // The same, placed by position, scale and angle (degrees) about the source's centre. The two
    // floats before the angle and the final integer are not read.
    A_Err CompositeTransform2D(const GR_HostImageBuffer& source, float x, float y, float scaleX, float scaleY,
                               float unused1, float unused2, float angle, float opacity,
                               std::int32_t unused = 0);
    // Copies source pixels through M (destination position to source position) inside the rectangle
    // (null = the whole buffer); alpha is multiplied by the opacity. Both buffers 32-bit float.
    A_Err RenderTransform3D(const GR_HostImageBuffer& source, const A_Matrix4& matrix, const PF_LRect* rect,
                            float opacity);

    std::uint32_t rowLength = 0;    // pixels per row
    std::int32_t bytesPerPixel = 0; // 4, 8 or 16
    std::uint8_t* pixels = nullptr;
    const SPBasicSuite* basic = nullptr;
    PF_LayerDef world{};
    AEGP_WorldH worldH = nullptr; // only when Create made it
    std::int32_t pixelType = 0;

private:
    void DisposeWorld() noexcept;
};

// A rendered frame of a project item, held until Release.
class ItemBufferGrab {
public:
    ItemBufferGrab() = default;
    ItemBufferGrab(const ItemBufferGrab&) = delete;
    ItemBufferGrab& operator=(const ItemBufferGrab&) = delete;
    ~ItemBufferGrab();

    // Releases, then renders the item's frame at the time, type and downsampling set, and holds it.
    A_Err GrabItemBuffer();
    // Checks a held frame back in.
    A_Err Release();

    const SPBasicSuite* basic = nullptr;
    A_short downsampleX = 1, downsampleY = 1;
    std::int32_t worldType = GR_PIXEL_TYPE_8;
    A_Time time{0, 1};
    AEGP_ItemH item = nullptr;
    PF_LayerDef world{};
    AEGP_WorldH worldH = nullptr;
    AEGP_FrameReceiptH receipt = nullptr;
};
