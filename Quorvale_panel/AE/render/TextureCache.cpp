// The texture cache: a layer's frames found, timed and rendered for the frame that reads them.
#include "Quorvale_panel/AE/render/RenderHostCalls.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

using namespace render_inputs;

namespace {

// Fills a TextureCacheData entry from a layer of the effect's composition, picked by layer ID. The
// fill functions give back worlds the entry owns, get the source item from FindSourceLayer,
// convert seconds to host time and, except in FillTextureCacheData, render through options made
// for that item. The lists worlds and views run in parallel by index. owns_worlds decides the way
// back: frames cacheLayerIdTextureNew renders ahead are owned and go through ReleaseOwnedWorlds,
// while the single frame of cacheLayerIdTextureFrame stays unowned and goes back through
// cleanup_cacheLayerIdTextureFrame.
A_Err ReleaseOwnedWorlds(AEGP_SuiteHandler& suites, TextureCacheData& entry) {
    A_Err err = PF_Err_NONE;
    if (!entry.owns_worlds)
        return err;
    for (std::size_t i = 0; i < entry.worlds.size(); ++i) {
        if (entry.worlds[i] == nullptr)
            continue;
        Note(err, DisposeWorld(suites, entry.worlds[i]));
        if (i < entry.views.size())
            entry.views[i] = PF_LayerDef{};
    }
    entry.owns_worlds = false;
    return err;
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
    found = false;
    entry.valid = false;
    entry.layer_id = layer_id;
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    AEGP_LayerH own = nullptr;
    AEGP_CompH comp = nullptr;
    A_long count = 0;
    A_Err err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(EffectOf(key), &own);
    if (err == PF_Err_NONE)
        err = layers->AEGP_GetLayerParentComp(own, &comp);
    if (err == PF_Err_NONE)
        err = layers->AEGP_GetCompNumLayers(comp, &count);
    AEGP_LayerH layer = nullptr;
    // The walk stops at the first matching ID or the first error. An ID that is not in the
    // composition ends it with layer still null and no error, which callers see as found being
    // false.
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
    // Callers divide by the scale to get seconds and frame sizes, so a zero scale is refused here
    // once for all of them.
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
    // Capacity goes 0, 8, 16, 32, so a long run of frames reallocates rarely. The allocation may
    // throw here, before a world exists, rather than in the push_back that would lose it.
    if (list.size() == list.capacity())
        list.reserve(std::max<std::size_t>(8, list.capacity() * 2));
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
    // Four bytes are counted for a pixel, whatever the depth of the frames. Ten seconds of 1920 by
    // 1080 at 25 frames per second give 250 * 2073600 * 4 / 1000 = 2073600 kilobytes.
    const float kb =
        float(duration.value) * float(height) * float(width) * fps / float(duration.scale) * 4.0f / 1000.0f;
    // The bounds are tested before the cast because converting NaN or an out-of-range float to an
    // integer is undefined. The largest 32-bit integer has no exact float, so the test uses the
    // next power of two.
    if (std::isnan(kb) || kb >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (kb <= -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(kb); // truncated
}

// The limit in kilobytes; beyond the 32-bit range it stands for the smallest 32-bit value, below
// every estimate.
std::int32_t LimitKilobytes(float limit_gb) {
    const double kb = double(limit_gb * 1000000.0f);
    // The negated test also catches NaN. A limit of 2 gives 2000000 kilobytes, while 3000 gives
    // 3000000000, which does not fit and so turns rendering ahead off.
    if (!(kb >= double(std::numeric_limits<std::int32_t>::min()) &&
          kb <= double(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(kb);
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
    // FindSourceLayer has already marked the entry valid, so a time that cannot be converted has
    // to take that back.
    if (!ToHostTime(time, source.duration.scale, at)) {
        entry.valid = false;
        return kBadParam;
    }
    // The entry holds this one frame time, without a world: worlds it owned are given back.
    err = ReleaseOwnedWorlds(suites, entry);
    entry.times.assign(1, at);
    entry.worlds.assign(1, nullptr);
    entry.views.assign(1, PF_LayerDef{});
    // These are the source item's own dimensions, since nothing is rendered here to measure.
    entry.width = source.width;
    entry.height = source.height;
    // A rate of zero or less, or NaN, keeps the rate the entry already had.
    if (frame_rate > 0.0f)
        entry.frame_rate = frame_rate;
    if (err != PF_Err_NONE)
        entry.valid = false;
    return err;
}

// Lists the frame times from start to the source's end, then either renders them all into owned
// worlds or, when the estimate is not below limit_gb, leaves null worlds beside the times and
// renders one frame for its size.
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
    // The first test is negated so that NaN fails it too. An infinite rate would make the step
    // zero and the loop below endless.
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
    // The last frame starts one step before the source ends, and the microsecond keeps rounding
    // from dropping it. Two seconds at 25 frames per second give end = 1.960001, so with start 0
    // the indices 0 to 49 pass. A source shorter than one step still gets its frame at 0.
    const double end = std::max(seconds, step) - step + 0.000001;
    if ((end - double(start)) * double(frames_per_second) >
        double(std::numeric_limits<std::int32_t>::max())) {
        entry.valid = false; // more frame times than a count holds
        return kBadParam;
    }
    entry.width = source.width;
    entry.height = source.height;
    entry.frame_rate = frames_per_second;

    // The comparison is strict: an estimate equal to the limit is not rendered ahead.
    const bool preRender = FramesKilobytes(source.duration, source.width, source.height, frames_per_second) <
                           LimitKilobytes(limit_gb);
    AEGP_RenderOptionsH options = nullptr;
    err = NewOptions(suites, key, source.item, options);
    // Covers the early return and an exception from a growing list. The explicit call near the end
    // is the one whose error reaches the caller.
    ReleaseOnExit disposeOptions([&] { DisposeOptions(suites, options); });
    if (err != PF_Err_NONE)
        return err;

    // Set before the first render, so that worlds already stored count as owned if a later frame
    // fails or a list throws.
    entry.owns_worlds = preRender;
    for (long long i = 0; err == PF_Err_NONE; ++i) {
        // Multiplying the index, instead of adding the step each time, keeps rounding errors from
        // piling up over a long source.
        const double t = double(start) + double(i) * step;
        if (!(t < end))
            break;
        A_Time at{};
        if (!ToHostTime(t, source.duration.scale, at)) {
            err = kBadParam;
            break;
        }
        entry.times.push_back(at);
        if (!preRender)
            continue;
        RoomForOneMore(entry.worlds); // the world is the entry's once made
        RoomForOneMore(entry.views);
        AEGP_WorldH world = nullptr;
        PF_LayerDef view{};
        err = RenderFrameCopy(suites, key, options, at, world, view);
        if (err == PF_Err_NONE) {
            entry.worlds.push_back(world);
            entry.views.push_back(view);
            // The rendered size replaces the item's dimensions, as the two can differ.
            entry.width = view.width;
            entry.height = view.height;
        }
    }
    if (!preRender && err == PF_Err_NONE) {
        // One frame tells the size of the frames to come.
        AEGP_FrameReceiptH receipt = nullptr;
        AEGP_WorldH world = nullptr;
        PF_LayerDef view{};
        err = RenderFrame(suites, options, receipt, A_Time{0, 25}, world, view);
        if (err == PF_Err_NONE) {
            entry.width = view.width;
            entry.height = view.height;
        }
        // Only the two numbers are kept from this frame, so its receipt goes back at once, after a
        // failed render as well.
        Note(err, CheckIn(suites, receipt));
    }
    if (err != PF_Err_NONE)
        ReleaseOwnedWorlds(suites, entry); // frames made before the failure
    // Pads both lists to one slot per time: null worlds when nothing was rendered ahead, and a
    // slot for a time whose render failed.
    entry.worlds.resize(entry.times.size(), nullptr);
    entry.views.resize(entry.times.size(), PF_LayerDef{});
    Note(err, DisposeOptions(suites, options));
    return err;
}

// Renders the frame at one time into a world copy. owns_worlds stays false, so the caller has to
// call cleanup_cacheLayerIdTextureFrame before reusing the entry; the clear below drops the handle
// without disposing of it.
A_Err cacheLayerIdTextureFrame(const KeyInfo& key, std::int32_t layer_id, TextureCacheData& entry, float time,
                               float scale) {
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    AcquireFrameSuites(suites);
    A_Err err = ReleaseOwnedWorlds(suites, entry);
    if (err != PF_Err_NONE)
        return err;
    SourceLayer source;
    bool found = false;
    err = FindSourceLayer(suites, key, layer_id, entry, source, found);
    if (err != PF_Err_NONE || !found)
        return err;
    // Despite its name, scale is stored as the frame rate and does not affect the size of the
    // render.
    if (scale > 0.0f)
        entry.frame_rate = scale;
    entry.valid = false; // until the frame is copied
    entry.worlds.clear();
    entry.views.clear();
    // Room is made before rendering, so that storing the finished world cannot throw and lose it.
    RoomForOneMore(entry.worlds);
    RoomForOneMore(entry.views);
    A_Time at{};
    if (!ToHostTime(time, source.duration.scale, at))
        return kBadParam;
    AEGP_RenderOptionsH options = nullptr;
    err = NewOptions(suites, key, source.item, options);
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
    Note(err, DisposeOptions(suites, options));
    return err;
}

A_Err cleanup_cacheLayerIdTextureFrame(const KeyInfo& key, TextureCacheData& entry) {
    // An entry that holds no frame succeeds before the key is looked at, so it can be cleaned up
    // even with an unusable key.
    if (entry.worlds.empty() || entry.worlds.front() == nullptr)
        return PF_Err_NONE;
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    const A_Err err = DisposeWorld(suites, entry.worlds.front());
    // The view is blanked even if disposal reports an error. TextureFrameBitmap then finds null
    // data and returns a description without pixels.
    if (!entry.views.empty())
        entry.views.front() = PF_LayerDef{};
    return err;
}

A_Err ReleaseOwnedTextureWorlds(const KeyInfo& key, TextureCacheData& entry) {
    // With nothing owned, the key need not be usable. After a release the lists keep their
    // lengths, so indices still match the times.
    if (!entry.owns_worlds)
        return PF_Err_NONE;
    if (!UsableKey(key))
        return kBadParam;
    AEGP_SuiteHandler suites(key.in_data->pica_basicP);
    return ReleaseOwnedWorlds(suites, entry);
}
