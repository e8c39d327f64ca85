/*
 * Renders frames of a layer's source into the worlds of a TextureCacheData entry, and also makes
 * filled worlds, reads 3D layer and light records and converts 8-bit pixels to deeper worlds. The
 * cache functions find the layer in the effect's composition, make render options for its source,
 * then render and copy frames. `owns_worlds` decides who gives worlds back:
 * ReleaseOwnedTextureWorlds acts only when it is set, while the single frame of
 * cacheLayerIdTextureFrame goes back through cleanup_cacheLayerIdTextureFrame. Callers that render
 * by themselves call prepareRenderOptions, getWorldForTime, clearReciept and clearRecieptOptions
 * in that order. A layer that is not found is no error, so `entry.valid` has to be looked at too.
 */
#include "Quorvale_panel/AE/render/RenderInputs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "framework/host_sdk/AEGP_SuiteHandler.h"

namespace {

constexpr AEGP_PluginID kPluginId = 0;
constexpr A_Err kBadParam = PF_Err_BAD_CALLBACK_PARAM;
constexpr std::int32_t kWorld8 = AEGP_WorldType_8;
constexpr std::int32_t kWorld16 = AEGP_WorldType_16;
constexpr std::int32_t kWorld32 = AEGP_WorldType_32;

// Lets cleanup run after a failure without its result hiding the error that came first; a cleanup
// error is kept only when all went well before it.
void Note(A_Err& first, A_Err err) {
    if (first == PF_Err_NONE)
        first = err;
}

// Runs `release` when the scope ends unless the object was handed on. A release never throws out of
// a destructor: the suites it needs were acquired when the object was made.
template <class F> class ReleaseOnExit {
public:
    // The callables used here capture handles by reference, so the guard must be declared after
    // the variables it releases; it is then destroyed before them.
    explicit ReleaseOnExit(F release) : release_(std::move(release)) {}
    ~ReleaseOnExit() {
        if (armed_) {
            try {
                release_();
            } catch (...) {
            }
        }
    }
    // Copying is barred because two guards would run the same release twice.
    ReleaseOnExit(const ReleaseOnExit&) = delete;
    ReleaseOnExit& operator=(const ReleaseOnExit&) = delete;
    void HandOn() { armed_ = false; }

private:
    F release_;
    bool armed_ = true;
};

// A key without its own reference falls back on `in_data`, which must then not be null; the entry
// points test UsableKey before they get here.
PF_ProgPtr EffectOf(const KeyInfo& key) {
    return key.effect_ref != nullptr ? key.effect_ref : key.in_data->effect_ref;
}

// Seconds on a time scale, rounded; false when the value does not fit a host time.
bool ToHostTime(double seconds, A_u_long scale, A_Time& out) {
    // One and a half seconds on a scale of 30 gives 45/30. An infinite or NaN input stays
    // non-finite through the product and is refused below, before the cast that would be undefined
    // for it.
    const double value = std::round(seconds * double(scale));
    if (scale == 0 || !std::isfinite(value) || value < double(std::numeric_limits<A_long>::min()) ||
        value > double(std::numeric_limits<A_long>::max()))
        return false;
    out = A_Time{static_cast<A_long>(value), scale};
    return true;
}

// Up to 31 bytes of the layer's name, else of its source name, never splitting a UTF-8 sequence.
void CopyName(char (&out)[32], const char* name, const char* source) {
    // An empty layer name falls back on the source name, and if that is empty too the output is
    // all zeros.
    const char* text = name[0] != '\0' ? name : source;
    std::size_t n = std::min<std::size_t>(std::strlen(text), sizeof out - 1);
    // Backing up is needed only when the text was cut. If a three-byte character starts at byte
    // 29, n goes from 31 to 30 to 29, where the lead byte stops the loop, and 29 bytes are kept.
    if (n < std::strlen(text))
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n; // text[n] continues a sequence that would be cut
    std::memcpy(out, text, n);
    std::memset(out + n, 0, sizeof out - n);
}

// ---- Worlds ----

A_Err NewWorld(AEGP_SuiteHandler& suites, std::int32_t type, std::int32_t width, std::int32_t height,
               AEGP_WorldH& world, PF_LayerDef& view) {
    world = nullptr;
    view = PF_LayerDef{};
    if (type < kWorld8 || type > kWorld32 || width <= 0 || height <= 0)
        return kBadParam;
    AEGP_WorldSuite2* worlds = suites.AEGPWorldSuite2();
    AEGP_WorldH made = nullptr;
    A_Err err = worlds->AEGP_New(kPluginId, type, width, height, &made);
    if (err == PF_Err_NONE)
        err = worlds->AEGP_FillOutPFEffectWorld(made, &view);
    if (err != PF_Err_NONE) {
        // AEGP_New may have worked and only the description failed; the world has not reached the
        // caller yet, so it is given back here.
        if (made != nullptr)
            worlds->AEGP_Dispose(made);
        view = PF_LayerDef{};
        return err;
    }
    world = made;
    return PF_Err_NONE;
}

// The handle is nulled even when the host reports an error, so that a later release cannot dispose
// of it again.
A_Err DisposeWorld(AEGP_SuiteHandler& suites, AEGP_WorldH& world) {
    if (world == nullptr)
        return PF_Err_NONE;
    const A_Err err = suites.AEGPWorldSuite2()->AEGP_Dispose(world);
    world = nullptr;
    return err;
}

// Gives back the worlds of an entry that owns them and does nothing for one that does not. An
// error does not stop the loop: the remaining worlds are still disposed and the first error is
// returned. The lists keep their length, with null handles and empty views in place.
A_Err ReleaseOwnedWorlds(AEGP_SuiteHandler& suites, TextureCacheData& entry) {
    A_Err err = PF_Err_NONE;
    if (!entry.owns_worlds)
        return err;
    for (std::size_t i = 0; i < entry.worlds.size(); ++i) {
        if (entry.worlds[i] == nullptr)
            continue;
        Note(err, DisposeWorld(suites, entry.worlds[i]));
        // The two lists can differ in length, for instance when filling stopped between its two
        // push_back calls, so the view index is checked separately.
        if (i < entry.views.size())
            entry.views[i] = PF_LayerDef{};
    }
    // Cleared even after an error, since each handle is null by now and nothing is left to own.
    entry.owns_worlds = false;
    return err;
}

// ---- Render options and frames ----

A_Err DisposeOptions(AEGP_SuiteHandler& suites, AEGP_RenderOptionsH& options) {
    if (options == nullptr)
        return PF_Err_NONE;
    const A_Err err = suites.RenderOptionsSuite4()->AEGP_Dispose(options);
    options = nullptr;
    return err;
}

// Once the receipt is checked in, the world and view taken from it must no longer be used.
A_Err CheckIn(AEGP_SuiteHandler& suites, AEGP_FrameReceiptH& receipt) {
    if (receipt == nullptr)
        return PF_Err_NONE;
    const A_Err err = suites.RenderSuite4()->AEGP_CheckinFrame(receipt);
    receipt = nullptr;
    return err;
}

// On success the options belong to the caller. They carry the item, the pixel kind and the
// downsampling, and RenderFrame sets the time for each frame, so one set of options serves a whole
// run of frames.
A_Err NewOptions(AEGP_SuiteHandler& suites, const KeyInfo& key, AEGP_ItemH item, AEGP_RenderOptionsH& options) {
    options = nullptr;
    AEGP_RenderOptionsSuite4* suite = suites.RenderOptionsSuite4();
    AEGP_RenderOptionsH made = nullptr;
    A_Err err = suite->AEGP_NewFromItem(kPluginId, item, &made);
    if (err == PF_Err_NONE)
        err = suite->AEGP_SetWorldType(made, key.pixel_kind);
    if (err == PF_Err_NONE) {
        // The host's downsampling: the denominators of its ratios.
        const auto factor = [](A_u_long den) {
            // A quarter-resolution ratio of 1/4 gives factor 4. The clamp turns 0 into 1 and keeps
            // large denominators within A_short.
            return static_cast<A_short>(std::clamp<A_u_long>(den, 1, std::numeric_limits<A_short>::max()));
        };
        err = suite->AEGP_SetDownsampleFactor(made, factor(key.in_data->downsample_x.den),
                                              factor(key.in_data->downsample_y.den));
    }
    if (err != PF_Err_NONE) {
        if (made != nullptr)
            suite->AEGP_Dispose(made);
        return err;
    }
    options = made;
    return PF_Err_NONE;
}

// Sets the time on the shared options, renders, and describes the receipt's world in `view`. The
// receipt must be checked in whatever the result, because a step after the checkout can fail. The
// world is borrowed from the receipt and must not be passed to DisposeWorld.
A_Err RenderFrame(AEGP_SuiteHandler& suites, AEGP_RenderOptionsH options, AEGP_FrameReceiptH& receipt,
                  const A_Time& time, AEGP_WorldH& world, PF_LayerDef& view) {
    receipt = nullptr;
    world = nullptr;
    A_Err err = suites.RenderOptionsSuite4()->AEGP_SetTime(options, time);
    AEGP_RenderSuite4* render = suites.RenderSuite4();
    if (err == PF_Err_NONE)
        err = render->AEGP_RenderAndCheckoutFrame(options, nullptr, nullptr, &receipt);
    if (err == PF_Err_NONE)
        err = render->AEGP_GetReceiptWorld(receipt, &world);
    if (err == PF_Err_NONE)
        err = suites.AEGPWorldSuite2()->AEGP_FillOutPFEffectWorld(world, &view);
    return err;
}

// Renders the frame at `time` and copies it into a new world of the key's pixel kind, which is the
// caller's on success; the receipt is always checked in.
A_Err RenderFrameCopy(AEGP_SuiteHandler& suites, const KeyInfo& key, AEGP_RenderOptionsH options,
                      const A_Time& time, AEGP_WorldH& world, PF_LayerDef& view) {
    world = nullptr;
    view = PF_LayerDef{};
    AEGP_FrameReceiptH receipt = nullptr;
    AEGP_WorldH rendered = nullptr;
    PF_LayerDef renderedView{};
    A_Err err = RenderFrame(suites, options, receipt, time, rendered, renderedView);
    AEGP_WorldH copy = nullptr;
    PF_LayerDef copyView{};
    // The copy takes its size from the rendered frame, not from the source item, because
    // downsampling can make the frame smaller.
    if (err == PF_Err_NONE)
        err = NewWorld(suites, key.pixel_kind, renderedView.width, renderedView.height, copy, copyView);
    // Null rectangles copy the whole frame. The callback is tested first because it is reached
    // through two pointers that the host supplies.
    if (err == PF_Err_NONE)
        err = key.in_data->utils != nullptr && key.in_data->utils->copy != nullptr
                  ? key.in_data->utils->copy(EffectOf(key), &renderedView, &copyView, nullptr, nullptr)
                  : kBadParam;
    // The receipt goes back after the copy and on failure too, when it may be null. If the
    // check-in is what fails, the finished copy is disposed and the caller gets no world.
    Note(err, CheckIn(suites, receipt));
    if (err != PF_Err_NONE) {
        DisposeWorld(suites, copy);
        return err;
    }
    world = copy;
    view = copyView;
    return PF_Err_NONE;
}

// ---- Finding the texture layer ----

struct SourceLayer {
    AEGP_ItemH item = nullptr;
    A_Time duration{0, 1};
    A_long width = 0;
    A_long height = 0;
};

// Walks the effect's composition for the layer. `found` is set, and the entry made valid with the
// layer's source, only for an audio/video layer with a source item; an error leaves it invalid.
A_Err FindSourceLayer(AEGP_SuiteHandler& suites, const KeyInfo& key, std::int32_t layer_id,
                      TextureCacheData& entry, SourceLayer& source, bool& found) {
    // The entry is invalid from the start and holds the requested id whatever the outcome, so the
    // early returns below need no cleanup.
    found = false;
    entry.valid = false;
    entry.layer_id = layer_id;
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    AEGP_LayerH own = nullptr;
    AEGP_CompH comp = nullptr;
    A_long count = 0;
    // The effect comes from EffectOf, so a reference in the key takes precedence over the one in
    // `in_data`; EffectComp uses the latter alone.
    A_Err err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(EffectOf(key), &own);
    if (err == PF_Err_NONE)
        err = layers->AEGP_GetLayerParentComp(own, &comp);
    if (err == PF_Err_NONE)
        err = layers->AEGP_GetCompNumLayers(comp, &count);
    AEGP_LayerH layer = nullptr;
    // Stops at the first layer with the id, or at the first host error. If no id matches, the
    // function returns PF_Err_NONE with `found` false.
    for (A_long i = 0; err == PF_Err_NONE && i < count && layer == nullptr; ++i) {
        AEGP_LayerH candidate = nullptr;
        AEGP_LayerIDVal id = 0;
        err = layers->AEGP_GetCompLayerByIndex(comp, i, &candidate);
        if (err == PF_Err_NONE)
            err = layers->AEGP_GetLayerID(candidate, &id);
        if (err == PF_Err_NONE && id == layer_id)
            layer = candidate;
    }
    if (err != PF_Err_NONE || layer == nullptr)
        return err;
    AEGP_ObjectType type = AEGP_ObjectType_NONE;
    err = layers->AEGP_GetLayerObjectType(layer, &type);
    if (err == PF_Err_NONE && type == AEGP_ObjectType_AV)
        err = layers->AEGP_GetLayerSourceItem(layer, &source.item);
    if (err != PF_Err_NONE || type != AEGP_ObjectType_AV || source.item == nullptr)
        return err; // cameras, lights, text and shape layers, and layers without a source
    AEGP_ItemSuite7* items = suites.ItemSuite7();
    err = items->AEGP_GetItemDuration(source.item, &source.duration);
    if (err == PF_Err_NONE)
        err = items->AEGP_GetItemDimensions(source.item, &source.width, &source.height);
    // The scale is a divisor in the duration and size calculations and the time base for frame
    // times, so 0 is refused before the entry becomes valid.
    if (err == PF_Err_NONE && source.duration.scale == 0)
        err = kBadParam;
    if (err != PF_Err_NONE)
        return err;
    found = true;
    entry.valid = true;
    entry.item = source.item;
    entry.duration = source.duration;
    return PF_Err_NONE;
}

// Grows a list ahead of a push_back that must not throw.
template <class T> void RoomForOneMore(std::vector<T>& list) {
    if (list.size() == list.capacity())
        list.reserve(std::max<std::size_t>(8, list.capacity() * 2));
}

// The entry points test this first, because the suite handler, the downsampling and the fallback
// effect reference are all read through `in_data`.
bool UsableKey(const KeyInfo& key) {
    return key.in_data != nullptr;
}

// Every suite the frame operations call, acquired before anything is made, so that a missing suite
// throws while nothing needs giving back.
void AcquireFrameSuites(AEGP_SuiteHandler& suites) {
    suites.PFInterfaceSuite1();
    suites.LayerSuite5();
    suites.ItemSuite7();
    suites.RenderOptionsSuite4();
    suites.RenderSuite4();
    suites.AEGPWorldSuite2();
}

// The size estimate of all frames in kilobytes, in single precision, held in 32 bits.
std::int32_t FramesKilobytes(const A_Time& duration, A_long width, A_long height, float fps) {
    // Fifty units on a scale of 25 at 1920 by 1080 and 25 frames per second are 50 frames: 50 *
    // 1080 * 1920 * 25 / 25 * 4 / 1000 = 414720. The factor 4 counts four bytes a pixel.
    const float kb = float(duration.value) * float(height) * float(width) * fps / float(duration.scale) * 4.0f /
                     1000.0f;
    // The bound is 2^31, the first float above the 32-bit range. NaN counts as the largest size,
    // so the comparison with the limit then never chooses to render ahead.
    if (std::isnan(kb) || kb >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (kb <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(kb); // truncated
}

// The limit in kilobytes; beyond the 32-bit range it stands for the smallest 32-bit value, below
// every estimate.
std::int32_t LimitKilobytes(float limit_gb) {
    // A limit of 0.5 becomes 500000, above the 414720 of the example in FramesKilobytes, so those
    // frames would be rendered ahead. 3000 becomes 3000000000, which does not fit, and gives the
    // minimum.
    const double kb = double(limit_gb * 1000000.0f);
    // Written as a negated range test so that NaN fails it as well and takes the minimum.
    if (!(kb >= double(std::numeric_limits<std::int32_t>::min()) &&
          kb <= double(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(kb);
}

// ---- Layers and lights ----

A_Err EffectComp(AEGP_SuiteHandler& suites, PF_InData* in_data, AEGP_CompH& comp, A_long& count) {
    AEGP_LayerH own = nullptr;
    A_Err err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in_data->effect_ref, &own);
    if (err == PF_Err_NONE)
        err = suites.LayerSuite5()->AEGP_GetLayerParentComp(own, &comp);
    if (err == PF_Err_NONE)
        err = suites.LayerSuite5()->AEGP_GetCompNumLayers(comp, &count);
    return err;
}

// The given composition time, or the effect's current time in composition time when its scale is 0.
A_Err CompTime(AEGP_SuiteHandler& suites, PF_InData* in_data, const A_Time& given, A_Time& out) {
    // A scale of 0 could not describe a real time, so it serves as the mark for the current one;
    // the value beside it is ignored.
    if (given.scale != 0) {
        out = given;
        return PF_Err_NONE;
    }
    return suites.PFInterfaceSuite1()->AEGP_ConvertEffectToCompTime(in_data->effect_ref, in_data->current_time,
                                                                    in_data->time_scale, &out);
}

A_Err LayerName(AEGP_SuiteHandler& suites, AEGP_LayerH layer, char (&out)[32]) {
    std::array<A_char, AEGP_MAX_LAYER_NAME_SIZE> name{};
    std::array<A_char, AEGP_MAX_LAYER_NAME_SIZE> source{};
    const A_Err err = suites.LayerSuite5()->AEGP_GetLayerName(layer, name.data(), source.data());
    if (err == PF_Err_NONE) {
        // The last byte of each buffer is set to zero before CopyName runs strlen over them, which
        // bounds the search whatever the host wrote.
        name.back() = source.back() = '\0';
        CopyName(out, name.data(), source.data());
    }
    return err;
}

// Fills a local first and assigns it at the end, so that a host error cannot leave the caller with
// a half-written record or a changed id.
A_Err FillLayerRecord(AEGP_SuiteHandler& suites, AEGP_LayerH layer, const A_Time& comp_time,
                      Quorvale_Layer_generic& record) {
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    AEGP_LayerIDVal id = 0;
    A_Err err = layers->AEGP_GetLayerID(layer, &id);
    Quorvale_Layer_generic made;
    made.layer_id = id;
    if (err == PF_Err_NONE)
        err = LayerName(suites, layer, made.name);
    if (err == PF_Err_NONE)
        err = layers->AEGP_GetLayerToWorldXform(layer, &comp_time, &made.matrix);
    if (err == PF_Err_NONE)
        record = made;
    return err;
}

// One layer stream's value at a composition time; stream and value are given back on every path.
A_Err ReadLayerStream(AEGP_SuiteHandler& suites, AEGP_LayerH layer, AEGP_LayerStream which,
                      const A_Time& comp_time, AEGP_StreamVal2& out) {
    AEGP_StreamSuite7* streams = suites.StreamSuite7();
    AEGP_StreamRefH stream = nullptr;
    // If this fails there is no stream to give back, so the function returns at once; past this
    // point the stream has to be disposed.
    A_Err err = streams->AEGP_GetNewLayerStream(kPluginId, layer, which, &stream);
    if (err != PF_Err_NONE)
        return err;
    AEGP_StreamValue2 value{};
    // The `false` asks for the value with expressions applied, and the time is read as composition
    // time.
    err = streams->AEGP_GetNewStreamValue(kPluginId, stream, AEGP_LTimeMode_CompTime, &comp_time, false, &value);
    if (err == PF_Err_NONE) {
        // Copied out before the value is disposed. The callers take numbers and colours from it,
        // which are held inside the union itself and so survive the disposal. The value goes back
        // before the stream it came from.
        out = value.val;
        Note(err, streams->AEGP_DisposeStreamValue(&value));
    }
    Note(err, streams->AEGP_DisposeStream(stream));
    return err;
}

// ---- Pixels ----

bool Is8Bit(const PF_EffectWorld& w) {
    return (w.world_flags & (PF_WorldFlag_DEEP | PF_WorldFlag_FLOAT)) == 0;
}

// Pixels to walk, or false when a world has none or rows too short for its width.
bool SharedArea(const PF_EffectWorld& source, std::size_t source_pixel, const PF_EffectWorld& destination,
                std::size_t destination_pixel, A_long& width, A_long& height) {
    const auto usable = [](const PF_EffectWorld& w, std::size_t pixel) {
        // Row bytes can be negative for a world stored bottom up, so their size is compared. The
        // widening to long long keeps abs defined for the smallest value. A row of 100 pixels of 8
        // bytes each needs at least 800 bytes.
        return w.data != nullptr && w.width > 0 && w.height > 0 &&
               std::size_t(std::abs(static_cast<long long>(w.rowbytes))) >= std::size_t(w.width) * pixel;
    };
    if (!usable(source, source_pixel) || !usable(destination, destination_pixel))
        return false;
    // Worlds of different size share their top-left part: 100 by 50 and 80 by 60 give 80 by 50,
    // and the rest of the destination is not written.
    width = std::min(source.width, destination.width);
    height = std::min(source.height, destination.height);
    return true;
}

// Writes `height` rows of `width` pixels, turning each 8-bit channel into the table's value for
// it. The table needs 256 entries so that no channel value falls outside it. The function tests
// nothing itself: SharedArea has to have accepted both worlds for these pixel types.
template <class Out, class Table>
void ConvertRows(const PF_EffectWorld& source, PF_EffectWorld& destination, A_long width, A_long height,
                 const Table& table) {
    const auto* sourceRow = static_cast<const std::uint8_t*>(source.data);
    auto* destinationRow = static_cast<std::uint8_t*>(destination.data);
    for (A_long y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const PF_Pixel8*>(sourceRow);
        auto* out = reinterpret_cast<Out*>(destinationRow);
        for (A_long x = 0; x < width; ++x) {
            out[x].alpha = table[in[x].alpha];
            out[x].red = table[in[x].red];
            out[x].green = table[in[x].green];
            out[x].blue = table[in[x].blue];
        }
        // Rows are stepped in bytes, by each world's own row size, because rows may be padded and
        // the two worlds have different pixel sizes.
        sourceRow += source.rowbytes;
        destinationRow += destination.rowbytes;
    }
}

} // namespace

// ---- Texture cache ----

A_Err FillTextureCacheData(const KeyInfo& key, std::int32_t layer_id, TextureCacheData& entry, float time,
                           float frame_rate) {
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    SourceLayer source;
    bool found = false;
    A_Err err = FindSourceLayer(suites, key, layer_id, entry, source, found);
    if (err != PF_Err_NONE || !found)
        return err;
    A_Time at{};
    // The time is put on the scale of the source's duration: 2 seconds on a scale of 24 become
    // 48/24.
    if (!ToHostTime(time, source.duration.scale, at)) {
        entry.valid = false;
        return kBadParam;
    }
    // The entry holds this one frame time, without a world: worlds it owned are given back.
    err = ReleaseOwnedWorlds(suites, entry);
    // The three lists are kept at the same length, so that one index names a time, its world and
    // its view.
    entry.times.assign(1, at);
    entry.worlds.assign(1, nullptr);
    entry.views.assign(1, PF_LayerDef{});
    entry.width = source.width;
    entry.height = source.height;
    // Zero, a negative rate or NaN fails this test, and the entry keeps the rate it had.
    if (frame_rate > 0.0f)
        entry.frame_rate = frame_rate;
    // The new values are in place by now, but a failed release still marks the entry invalid.
    if (err != PF_Err_NONE)
        entry.valid = false;
    return err;
}

// Lists the frame times of the layer's source from `start` on, and renders them all into worlds of
// the entry if their estimated size is below the limit. Otherwise the entry gets the times with
// null worlds, and one sample frame gives the size. Both choices leave `times`, `worlds` and
// `views` equally long when the function runs to its end.
A_Err cacheLayerIdTextureNew(const KeyInfo& key, std::int32_t layer_id, TextureCacheData& entry, float start,
                             float frames_per_second, float limit_gb) {
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    AcquireFrameSuites(suites);
    // The entry starts again: worlds it owned are given back.
    A_Err err = ReleaseOwnedWorlds(suites, entry);
    entry.times.clear();
    entry.worlds.clear();
    entry.views.clear();
    entry.valid = false;
    if (err != PF_Err_NONE)
        return err;
    // The first test is negated so that NaN is refused with zero and negative rates. Infinity has
    // to be excluded as well, since it would make the step 0 and the loop below would not advance.
    if (!(frames_per_second > 0.0f) || !std::isfinite(frames_per_second) || !std::isfinite(start)) {
        return kBadParam;
    }
    SourceLayer source;
    bool found = false;
    err = FindSourceLayer(suites, key, layer_id, entry, source, found);
    if (err != PF_Err_NONE || !found)
        return err;
    const double step = 1.0 / double(frames_per_second);
    const double seconds = double(source.duration.value) / double(source.duration.scale);
    // The end is one step before the end of the source, plus a small margin against rounding. Two
    // seconds at 25 frames per second give 2 - 0.04 + 0.000001 = 1.960001, so from 0 the last time
    // is 1.96 and there are 50 frames. A source shorter than one step still gives the frame at 0.
    const double end = std::max(seconds, step) - step + 0.000001;
    if ((end - double(start)) * double(frames_per_second) > double(std::numeric_limits<std::int32_t>::max())) {
        entry.valid = false; // more frame times than a count holds
        return kBadParam;
    }
    entry.width = source.width;
    entry.height = source.height;
    entry.frame_rate = frames_per_second;

    // The comparison is strict, so an estimate equal to the limit is not rendered ahead.
    const bool preRender = FramesKilobytes(source.duration, source.width, source.height, frames_per_second) <
                           LimitKilobytes(limit_gb);
    AEGP_RenderOptionsH options = nullptr;
    err = NewOptions(suites, key, source.item, options);
    // Covers the early return below and an exception from a growing list. On the normal path the
    // options are disposed explicitly at the end, which nulls the handle and leaves the guard
    // nothing to do.
    ReleaseOnExit disposeOptions([&] { DisposeOptions(suites, options); });
    if (err != PF_Err_NONE)
        return err;

    // Set before the first world is made, so that worlds stored before an exception already count
    // as the entry's and can still be released through it.
    entry.owns_worlds = preRender;
    for (long long i = 0; err == PF_Err_NONE; ++i) {
        // Each time is computed from the index instead of adding the step repeatedly, so rounding
        // errors do not build up over a long source.
        const double t = double(start) + double(i) * step;
        if (!(t < end))
            break;
        A_Time at{};
        if (!ToHostTime(t, source.duration.scale, at)) {
            err = kBadParam;
            break;
        }
        // The time is added before its frame is rendered, so after a failed render there is one
        // more time than there are worlds; the resize below evens this out.
        entry.times.push_back(at);
        if (!preRender)
            continue;
        // Both lists get their room before the render, so that neither push_back can throw while
        // the new world is held by a local handle alone.
        RoomForOneMore(entry.worlds); // the world is the entry's once made
        RoomForOneMore(entry.views);
        AEGP_WorldH world = nullptr;
        PF_LayerDef view{};
        err = RenderFrameCopy(suites, key, options, at, world, view);
        if (err == PF_Err_NONE) {
            entry.worlds.push_back(world);
            entry.views.push_back(view);
            // The rendered size replaces the source's, as downsampling can make frames smaller.
            entry.width = view.width;
            entry.height = view.height;
        }
    }
    if (!preRender && err == PF_Err_NONE) {
        // One frame tells the size of the frames to come.
        AEGP_FrameReceiptH receipt = nullptr;
        AEGP_WorldH world = nullptr;
        PF_LayerDef view{};
        // Time zero is enough here, as only the frame's size is wanted. The frame is not copied,
        // and its receipt goes back whether or not the render worked.
        err = RenderFrame(suites, options, receipt, A_Time{0, 25}, world, view);
        if (err == PF_Err_NONE) {
            entry.width = view.width;
            entry.height = view.height;
        }
        Note(err, CheckIn(suites, receipt));
    }
    // If the third frame fails, the two worlds already made are disposed and the ownership flag is
    // cleared. The three times stay, and the resize leaves three null worlds beside them.
    if (err != PF_Err_NONE)
        ReleaseOwnedWorlds(suites, entry); // frames made before the failure
    entry.worlds.resize(entry.times.size(), nullptr);
    entry.views.resize(entry.times.size(), PF_LayerDef{});
    // Disposed here and not left to the guard, because the guard drops the error while this call
    // can report it.
    Note(err, DisposeOptions(suites, options));
    return err;
}

// Renders one frame of the layer's source and leaves it as the entry's only world. `owns_worlds`
// stays false, so the world has to go back through cleanup_cacheLayerIdTextureFrame, and before
// the entry is filled again, because clearing the list does not dispose of what it holds. The
// entry's `times` are not touched.
A_Err cacheLayerIdTextureFrame(const KeyInfo& key, std::int32_t layer_id, TextureCacheData& entry, float time,
                               float scale) {
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    AcquireFrameSuites(suites);
    // This gives back worlds of an earlier cacheLayerIdTextureNew; it also leaves the ownership
    // flag false for the frame made below.
    A_Err err = ReleaseOwnedWorlds(suites, entry);
    if (err != PF_Err_NONE)
        return err;
    SourceLayer source;
    bool found = false;
    err = FindSourceLayer(suites, key, layer_id, entry, source, found);
    if (err != PF_Err_NONE || !found)
        return err;
    if (scale > 0.0f)
        entry.frame_rate = scale;
    // FindSourceLayer has just set this to true for the layer, but without a frame the entry is
    // not usable, so the returns below leave it false.
    entry.valid = false; // until the frame is copied
    entry.worlds.clear();
    entry.views.clear();
    // Room is made before rendering, so that storing the finished frame cannot throw and lose its
    // world.
    RoomForOneMore(entry.worlds);
    RoomForOneMore(entry.views);
    A_Time at{};
    if (!ToHostTime(time, source.duration.scale, at))
        return kBadParam;
    AEGP_RenderOptionsH options = nullptr;
    err = NewOptions(suites, key, source.item, options);
    // Releases the options if something throws during the render; after the explicit disposal
    // below it finds a null handle.
    ReleaseOnExit disposeOptions([&] { DisposeOptions(suites, options); });
    AEGP_WorldH world = nullptr;
    PF_LayerDef view{};
    if (err == PF_Err_NONE)
        err = RenderFrameCopy(suites, key, options, at, world, view);
    if (err == PF_Err_NONE) {
        entry.worlds.push_back(world);
        entry.views.push_back(view);
        entry.width = view.width;
        entry.height = view.height;
        entry.valid = true;
    }
    // A frame that was copied stays in the entry even if disposing of the options fails and that
    // error is returned.
    Note(err, DisposeOptions(suites, options));
    return err;
}

// Makes options that the caller keeps for several getWorldForTime calls and gives back with
// clearRecieptOptions. On failure the handle is null, which clearRecieptOptions accepts.
A_Err prepareRenderOptions(const KeyInfo& key, AEGP_ItemH item, AEGP_RenderOptionsH& options) {
    options = nullptr;
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    return NewOptions(suites, key, item, options);
}

// Renders one frame without copying it. The world and the view last only until the receipt is
// passed to clearReciept, which is needed after a failure as well, since the receipt can be set
// then. The item is not needed, because the options were made from it.
A_Err getWorldForTime(const KeyInfo& key, AEGP_ItemH, AEGP_RenderOptionsH options, AEGP_FrameReceiptH& receipt,
                      const A_Time& time, AEGP_WorldH& world, PF_LayerDef& view) {
    receipt = nullptr;
    world = nullptr;
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    // Fetched ahead of the render so that a missing suite throws before a frame has been checked
    // out.
    suites.RenderOptionsSuite4();
    suites.RenderSuite4();
    suites.AEGPWorldSuite2();
    return RenderFrame(suites, options, receipt, time, world, view);
}

A_Err clearRecieptOptions(const KeyInfo& key, AEGP_RenderOptionsH& options) {
    // Null is tested before the key, so clearing twice succeeds even with an unusable key. With
    // live options and such a key the handle is kept, and the caller can try again.
    if (options == nullptr)
        return PF_Err_NONE;
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    return DisposeOptions(suites, options);
}

// To be called once the caller is done with the frame from getWorldForTime. The receipt is nulled
// by CheckIn, and a null receipt is a success whatever the key holds.
A_Err clearReciept(const KeyInfo& key, AEGP_FrameReceiptH& receipt) {
    if (receipt == nullptr)
        return PF_Err_NONE;
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    return CheckIn(suites, receipt);
}

// Gives back the first world only, which is all that cacheLayerIdTextureFrame stores, and does not
// look at `owns_worlds`. The slot stays in the list with a null handle, so a second call finds
// nothing to do, and ReleaseOwnedWorlds would skip it.
A_Err cleanup_cacheLayerIdTextureFrame(const KeyInfo& key, TextureCacheData& entry) {
    if (entry.worlds.empty() || entry.worlds.front() == nullptr)
        return PF_Err_NONE;
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    const A_Err err = DisposeWorld(suites, entry.worlds.front());
    if (!entry.views.empty())
        entry.views.front() = PF_LayerDef{};
    return err;
}

// The release for entries filled by cacheLayerIdTextureNew. Without ownership it succeeds before
// the key is looked at; with ownership and an unusable key it fails and the entry keeps its
// worlds.
A_Err ReleaseOwnedTextureWorlds(const KeyInfo& key, TextureCacheData& entry) {
    if (!entry.owns_worlds)
        return PF_Err_NONE;
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    return ReleaseOwnedWorlds(suites, entry);
}

// The caller owns the new world and gives it back. The size has to be positive and the type one of
// the three depths, or NewWorld refuses it and both outputs are empty.
A_Err CreateEmptyWorld(PF_InData* in_data, std::int32_t world_type, std::int32_t width, std::int32_t height,
                       const float*, AEGP_WorldH& world, PF_LayerDef& view) {
    world = nullptr;
    if (in_data == nullptr)
        return kBadParam;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    return NewWorld(suites, world_type, width, height, world, view);
}

A_Err CreateWrapAndFillWorld(PF_InData* in_data, std::int32_t world_type, std::int32_t width,
                             std::int32_t height, const float colour[4], AEGP_WorldH& world, PF_LayerDef& view) {
    world = nullptr;
    if (in_data == nullptr || colour == nullptr)
        return kBadParam;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    // Fetched before the world is made, so that a missing suite throws while there is nothing to
    // give back. The 8-bit fill does not use it.
    if (world_type != kWorld8)
        suites.FillMatteSuite2();
    AEGP_WorldH made = nullptr;
    A_Err err = NewWorld(suites, world_type, width, height, made, view);
    if (err != PF_Err_NONE)
        return err;
    // Owns the world while the fill can still fail or throw; the early return for an error relies
    // on it for the disposal.
    ReleaseOnExit disposeWorld([&] { DisposeWorld(suites, made); });
    if (world_type == kWorld8) {
        err = RenderCircleOnBuffer(in_data, view);
    } else if (world_type == kWorld16) {
        const auto channel = [](float v) {
            // Scales to the 16-bit range, where 32768 is full: 0.5 gives 16384 and 2.0 is clamped
            // to 32768. NaN passes through clamp unchanged and would make the cast undefined, so
            // it becomes 0 first.
            return static_cast<A_u_short>(std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f) * 32768.0f);
        };
        // The pixel's fields run alpha, red, green, blue, so `colour[0]` is the alpha.
        const PF_Pixel16 pixel{channel(colour[0]), channel(colour[1]), channel(colour[2]), channel(colour[3])};
        err = suites.FillMatteSuite2()->fill16(in_data->effect_ref, &pixel, nullptr, &view);
    } else {
        // Float channels are passed on unclamped, since a float world can hold values outside 0 to
        // 1.
        const PF_PixelFloat pixel{colour[0], colour[1], colour[2], colour[3]};
        err = suites.FillMatteSuite2()->fill_float(in_data->effect_ref, &pixel, nullptr, &view);
    }
    if (err != PF_Err_NONE) {
        view = PF_LayerDef{};
        return err;
    }
    // The guard is disarmed before the world goes to the caller; otherwise it would dispose of it
    // on return.
    disposeWorld.HandOn();
    world = made;
    return PF_Err_NONE;
}

A_Err RenderCircleOnBuffer(PF_InData*, PF_EffectWorld& world) {
    A_long width = 0, height = 0;
    // The world is compared with itself, which checks its pointer, size and row length and gives
    // its full width and height.
    if (!Is8Bit(world) || !SharedArea(world, sizeof(PF_Pixel8), world, sizeof(PF_Pixel8), width, height))
        return kBadParam;
    auto* row = static_cast<std::uint8_t*>(world.data);
    // Each row is filled separately so that padding between rows is not written. The pixel's first
    // field is alpha, here 255 for opaque.
    for (A_long y = 0; y < height; ++y, row += world.rowbytes)
        std::fill_n(reinterpret_cast<PF_Pixel8*>(row), width, PF_Pixel8{255, 1, 1, 1});
    return PF_Err_NONE;
}

// ---- Layers and lights ----

namespace {

// Layer i of the composition when it is a 3D audio/video layer (else `layer` stays null), and
// whether it is a null layer.
A_Err Layer3DAt(AEGP_LayerSuite5* layers, AEGP_CompH comp, A_long i, AEGP_LayerH& layer, bool& null) {
    AEGP_LayerH found = nullptr;
    AEGP_ObjectType type = AEGP_ObjectType_NONE;
    AEGP_LayerFlags flags = 0;
    A_Err err = layers->AEGP_GetCompLayerByIndex(comp, i, &found);
    if (err == PF_Err_NONE)
        err = layers->AEGP_GetLayerObjectType(found, &type);
    if (err == PF_Err_NONE)
        err = layers->AEGP_GetLayerFlags(found, &flags);
    // The flags are tested only for audio/video layers, so cameras and lights are passed over
    // without an error. The outputs are not reset here, and the callers start each round with null
    // and false.
    if (err == PF_Err_NONE && type == AEGP_ObjectType_AV && (flags & AEGP_LayerFlag_LAYER_IS_3D) != 0) {
        layer = found;
        null = (flags & AEGP_LayerFlag_NULL_LAYER) != 0;
    }
    return err;
}

} // namespace

// Collects the composition's 3D null layers in layer order, appended to what `list` already holds.
// Names are cut to fit the record, and matrices are those at the given time. On an error the walk
// ends and the records read so far remain.
A_Err GetLayerGenericData(PF_InData* in_data, std::vector<Quorvale_Layer_generic>& list, const A_Time& time) {
    if (in_data == nullptr)
        return kBadParam;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    AEGP_CompH comp = nullptr;
    A_long count = 0;
    A_Time compTime{};
    A_Err err = EffectComp(suites, in_data, comp, count);
    if (err == PF_Err_NONE)
        err = CompTime(suites, in_data, time, compTime);
    for (A_long i = 0; err == PF_Err_NONE && i < count; ++i) {
        AEGP_LayerH layer = nullptr;
        bool null = false;
        err = Layer3DAt(layers, comp, i, layer, null);
        if (err != PF_Err_NONE || layer == nullptr || !null)
            continue;
        Quorvale_Layer_generic record;
        err = FillLayerRecord(suites, layer, compTime, record);
        if (err == PF_Err_NONE)
            list.push_back(record);
    }
    return err;
}

// Looks up the 3D layer whose id is in `record.layer_id` and completes the record for the effect's
// current time. Null layers are not matched; GetLayerGenericData reports those. Without a match
// the record stays as it was and the result is PF_Err_NONE.
A_Err GetLayerGenericDataById(PF_InData* in_data, Quorvale_Layer_generic& record) {
    if (in_data == nullptr)
        return kBadParam;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    AEGP_CompH comp = nullptr;
    A_long count = 0;
    A_Err err = EffectComp(suites, in_data, comp, count);
    for (A_long i = 0; err == PF_Err_NONE && i < count; ++i) {
        AEGP_LayerH layer = nullptr;
        bool null = false;
        AEGP_LayerIDVal id = 0;
        err = Layer3DAt(layers, comp, i, layer, null);
        if (err != PF_Err_NONE || layer == nullptr || null)
            continue;
        err = layers->AEGP_GetLayerID(layer, &id);
        if (err != PF_Err_NONE || id != record.layer_id)
            continue;
        A_Time compTime{};
        err = CompTime(suites, in_data, A_Time{0, 0}, compTime);
        if (err == PF_Err_NONE)
            err = FillLayerRecord(suites, layer, compTime, record);
        // A match ends the walk, whether or not the record could be filled; the error, if there
        // was one, is returned below.
        break;
    }
    return err;
}

// Finds the composition and the time, then leaves the walk to GetLightDataGeneric, which can also
// be called directly with a composition at hand. The lights are appended to `list`.
A_Err GetLightData(PF_InData* in_data, std::vector<Quorvale_Light>& list, const A_Time& time) {
    if (in_data == nullptr)
        return kBadParam;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    AEGP_CompH comp = nullptr;
    A_long count = 0;
    A_Time compTime{};
    A_Err err = EffectComp(suites, in_data, comp, count);
    if (err == PF_Err_NONE)
        err = CompTime(suites, in_data, time, compTime);
    if (err == PF_Err_NONE)
        err = GetLightDataGeneric(suites, comp, list, compTime);
    return err;
}

// Fills the light field by field in the caller's object, so after an error it is only partly set
// and has to be discarded, as GetLightDataGeneric does. `comp_time` is used as it stands; a scale
// of 0 has no special meaning here.
A_Err Quorvale_BuildLight_generic(AEGP_SuiteHandler& suites, AEGP_LayerH layer, Quorvale_Light& light,
                                  const A_Time& comp_time) {
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    AEGP_LayerIDVal id = 0;
    A_Err err = layers->AEGP_GetLayerID(layer, &id);
    light.layer_id = id;
    if (err == PF_Err_NONE)
        err = LayerName(suites, layer, light.name);
    AEGP_LightType type = AEGP_LightType_NONE;
    if (err == PF_Err_NONE)
        err = suites.LightSuite2()->AEGP_GetLightType(layer, &type);
    light.type = type;
    AEGP_StreamVal2 v{};
    // Once a step has failed, this asks the host nothing more and returns false, so the fields
    // after it keep their values and the first error is the one returned. `v` is reused and holds
    // only the latest stream's value.
    const auto read = [&](AEGP_LayerStream which) {
        if (err == PF_Err_NONE)
            err = ReadLayerStream(suites, layer, which, comp_time, v);
        return err == PF_Err_NONE;
    };
    // The stream is in percent and the record holds a fraction: 75 becomes 0.75. Values above 100
    // stay above 1.
    if (read(AEGP_LayerStream_INTENSITY))
        light.intensity = v.one_d / 100.0;
    if (read(AEGP_LayerStream_COLOR))
        light.colour = GR_ARGB{float(v.color.alphaF), float(v.color.redF), float(v.color.greenF),
                               float(v.color.blueF)};
    if (read(AEGP_LayerStream_CONE_ANGLE))
        light.cone_angle = v.one_d;
    if (read(AEGP_LayerStream_CONE_FEATHER))
        light.cone_feather = v.one_d;
    if (read(AEGP_LayerStream_SHADOW_DARKNESS))
        light.shadow_darkness = v.one_d / 100.0;
    // Not read for a parallel light, whose field keeps the value the record started with. The type
    // is tested first, so that the stream is not even asked for.
    if (type != AEGP_LightType_PARALLEL && read(AEGP_LayerStream_SHADOW_DIFFUSION))
        light.shadow_diffusion = v.one_d;
    // The switch arrives as a number like the other one-value streams, so anything but 0 counts as
    // on.
    if (read(AEGP_LayerStream_CASTS_SHADOWS))
        light.casts_shadows = v.one_d != 0.0;
    if (read(AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE))
        light.falloff_distance = v.one_d;
    if (read(AEGP_LayerStream_LIGHT_FALLOFF_RADIUS))
        light.falloff_radius = v.one_d;
    A_Boolean active = 0;
    // Asks for the given time, so a light that is switched off or outside its time span is still
    // listed, but with `active` false.
    if (err == PF_Err_NONE)
        err = layers->AEGP_IsVideoActive(layer, AEGP_LTimeMode_CompTime, &comp_time, &active);
    light.active = active != 0;
    if (err == PF_Err_NONE)
        err = layers->AEGP_GetLayerToWorldXform(layer, &comp_time, &light.matrix);
    return err;
}

// Walks the composition's layers and appends a record for each light. A host error ends the walk
// and is returned, and the lights completed before it stay in the list.
A_Err GetLightDataGeneric(AEGP_SuiteHandler& suites, AEGP_CompH comp, std::vector<Quorvale_Light>& list,
                          const A_Time& comp_time) {
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    A_long count = 0;
    A_Err err = layers->AEGP_GetCompNumLayers(comp, &count);
    for (A_long i = 0; err == PF_Err_NONE && i < count; ++i) {
        AEGP_LayerH layer = nullptr;
        AEGP_ObjectType type = AEGP_ObjectType_NONE;
        err = layers->AEGP_GetCompLayerByIndex(comp, i, &layer);
        if (err == PF_Err_NONE)
            err = layers->AEGP_GetLayerObjectType(layer, &type);
        if (err != PF_Err_NONE || type != AEGP_ObjectType_LIGHT)
            continue;
        Quorvale_Light light;
        err = Quorvale_BuildLight_generic(suites, layer, light, comp_time);
        if (err == PF_Err_NONE)
            list.push_back(light); // a light read only in part is left out
    }
    return err;
}

// ---- Pixel conversion ----

A_Err convert16To8bpc(const PF_EffectWorld& source, PF_EffectWorld& destination) {
    A_long width = 0, height = 0;
    if (!Is8Bit(source) || (destination.world_flags & PF_WorldFlag_DEEP) == 0 ||
        !SharedArea(source, sizeof(PF_Pixel8), destination, sizeof(PF_Pixel16), width, height))
        return kBadParam;
    // Built on the first call and kept, so later calls only look values up. 255 gives 32768, and
    // 128 gives 16448.25, stored as 16448.
    static const auto table = [] {
        std::array<A_u_short, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[std::size_t(v)] = static_cast<A_u_short>(v / 255.0 * 32768.0); // truncated
        return t;
    }();
    ConvertRows<PF_Pixel16>(source, destination, width, height, table);
    return PF_Err_NONE;
}

// Works like convert16To8bpc, but the destination has to carry the float flag and gets values from
// 0 to 1.
A_Err convert32To8bpc(const PF_EffectWorld& source, PF_EffectWorld& destination) {
    A_long width = 0, height = 0;
    if (!Is8Bit(source) || (destination.world_flags & PF_WorldFlag_FLOAT) == 0 ||
        !SharedArea(source, sizeof(PF_Pixel8), destination, sizeof(PF_PixelFloat), width, height))
        return kBadParam;
    // The division is done once for each of the 256 values and not for each pixel: 0 gives 0, 51
    // gives 0.2 and 255 gives exactly 1.
    static const auto table = [] {
        std::array<PF_FpShort, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[std::size_t(v)] = static_cast<PF_FpShort>(v) / 255.0f;
        return t;
    }();
    ConvertRows<PF_PixelFloat>(source, destination, width, height, table);
    return PF_Err_NONE;
}
