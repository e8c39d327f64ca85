#pragma once

// What a frame reads of the host besides the node graph: access to layer frames (KeyInfo,
// TextureCacheData), the composition's 3D null layers and its lights. The render job fills these
// records; the simulation, the manipulators and the model deformers read them and fetch layer frames
// through the texture-cache operations while a frame renders. Every operation makes its own suite
// handler for the length of the call and returns the first host error it met (0 on success).

#include <cstdint>
#include <vector>

#include "framework/math/GR_ARGB.h"
#include "host/include/AE_Effect.h"
#include "host/include/AE_EffectSuites.h"
#include "host/include/AE_GeneralPlug.h"

class AEGP_SuiteHandler;

// The host access of one render: the effect reference, the input world, the input data (suites,
// time scale, downsample factors, utility callbacks) and the pixel format of the worlds.
struct KeyInfo {
    PF_ProgPtr effect_ref = nullptr;
    PF_EffectWorld* input_world = nullptr;
    PF_InData* in_data = nullptr;
    PF_PixelFormat pixel_format = PF_PixelFormat_INVALID;
    std::int32_t pixel_kind = 0; // 1 8-bit, 2 16-bit, 3 32-bit float (also the host's world type); 0 none
};

// One layer's frames. Entries are made anew by every render; the worlds of an entry whose
// owns_worlds flag is set were made by cacheLayerIdTextureNew and are disposed of by the render job.
struct TextureCacheData {
    std::vector<PF_LayerDef> views;  // one per frame time: pixels, row bytes, width, height
    std::vector<AEGP_WorldH> worlds; // one per frame time; null = frame not rendered
    std::vector<A_Time> times;       // frame times on the source duration's scale
    std::int32_t width = 0;          // the layer's source size, or the frame last checked out
    std::int32_t height = 0;
    bool valid = false;        // the layer was found and is an audio/video layer
    AEGP_ItemH item = nullptr; // the layer's source item
    bool owns_worlds = false;
    A_Time duration{0, 1};    // the source item's duration
    bool no_checkout = false; // frames are held; draws never check out or release
    float frame_rate = 0.0f;  // the rate the frame times were made at
    std::int32_t layer_id = 0;
};

constexpr A_Matrix4 kIdentityMatrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// A 3D null layer of the composition at the frame time.
struct Quorvale_Layer_generic {
    A_Matrix4 matrix = kIdentityMatrix4; // layer to world, row vectors, translation in the last row
    std::int32_t layer_id = 0;
    char name[32] = {}; // NUL-terminated; the source name when the layer has none
};

// A light layer of the composition at the frame time.
struct Quorvale_Light {
    std::uint64_t reserved0 = 0;
    std::int32_t type = 0;         // host light type
    GR_ARGB colour;                // colour stream
    double intensity = 1.0;        // intensity stream / 100
    double shadow_diffusion = 0.0; // read only for types other than 0
    double shadow_darkness = 0.0;  // stream / 100
    double position[3] = {0, 0, 0};
    double direction[3] = {0, 0, 1};
    double right[3] = {1, 0, 0};
    double cone_angle = 0.0;       // degrees
    double cone_feather = 0.0;     // percent
    double falloff_distance = 0.0; // layer stream 42
    double falloff_radius = 0.0;   // layer stream 41
    std::uint8_t reserved1 = 0;
    bool casts_shadows = false;
    A_Matrix4 matrix = kIdentityMatrix4; // light to world, row vectors, translation in the last row
    std::int32_t reserved2 = 0;
    std::int32_t layer_id = 0;
    char name[32] = {};  // NUL-terminated; the source name when the layer has none
    bool active = false; // video active at the time
};

// Texture cache. A layer id that is not in the effect's composition, or that names a camera, light,
// text or shape layer, or a layer without a source, leaves the entry invalid and is no error. A
// missing host suite throws the suite handler's missing-suite error (516). Whatever an operation makes
// and does not hand to the entry or the caller is given back before it returns, on every path.

// Finds the layer and records its source item, size, duration and the frame time of `time` (seconds),
// without rendering: the entry then holds that one frame time, with one empty world and view (worlds
// it owned are given back first).
A_Err FillTextureCacheData(const KeyInfo& key, std::int32_t layer_id, TextureCacheData& entry, float time,
                           float frame_rate = 0.0f);
// Every frame time of the layer's source from `start` at `frames_per_second` (at least one time),
// while a whole frame remains before the source's end; the entry's earlier frames are dropped. The
// frames are pre-rendered into worlds the entry owns when their estimated size lies below
// `limit_gb`; otherwise one frame is rendered to learn the frame size and the entry holds no worlds.
A_Err cacheLayerIdTextureNew(const KeyInfo& key, std::int32_t layer_id, TextureCacheData& entry, float start,
                             float frames_per_second, float limit_gb);
// Renders the frame at `time` (seconds) into a world of its own and makes it the entry's only world;
// the world is the caller's (cleanup_cacheLayerIdTextureFrame gives it back before the next call).
// Worlds the entry owned are disposed of first. `scale`, when positive, is kept as the entry's frame
// rate. The frame times stay as they were.
A_Err cacheLayerIdTextureFrame(const KeyInfo& key, std::int32_t layer_id, TextureCacheData& entry, float time,
                               float scale = 0.0f);
// New render options for the item in the key's pixel kind and downsampling. On failure nothing is
// left to dispose and `options` is null.
A_Err prepareRenderOptions(const KeyInfo& key, AEGP_ItemH item, AEGP_RenderOptionsH& options);
// Renders and checks out the item's frame at `time`: `receipt` owns `world`, and `view` shows its
// pixels. A receipt that was checked out is handed back in `receipt` even when a later step fails.
A_Err getWorldForTime(const KeyInfo& key, AEGP_ItemH item, AEGP_RenderOptionsH options,
                      AEGP_FrameReceiptH& receipt, const A_Time& time, AEGP_WorldH& world, PF_LayerDef& view);
// Give back what they are given, when it is set, and clear the handle.
A_Err clearRecieptOptions(const KeyInfo& key, AEGP_RenderOptionsH& options);
A_Err clearReciept(const KeyInfo& key, AEGP_FrameReceiptH& receipt);
// Disposes of the entry's first world, when there is one, and clears its handle.
A_Err cleanup_cacheLayerIdTextureFrame(const KeyInfo& key, TextureCacheData& entry);
// Disposes of every world an entry owns (pre-rendered by cacheLayerIdTextureNew), clearing each
// handle; the first failure is returned and the remaining worlds are still disposed of.
A_Err ReleaseOwnedTextureWorlds(const KeyInfo& key, TextureCacheData& entry);

// A world of the world type (1 8-bit, 2 16-bit, 3 float) through the world suite, and a view of
// its pixels. `colour` (alpha, red, green, blue) is not used. On failure `world` is null.
A_Err CreateEmptyWorld(PF_InData* in_data, std::int32_t world_type, std::int32_t width, std::int32_t height,
                       const float colour[4], AEGP_WorldH& world, PF_LayerDef& view);
// The same, then filled: 8-bit worlds as RenderCircleOnBuffer does, 16-bit and float worlds with the
// colour (alpha, red, green, blue; 16-bit channels clamped to 0..1 before scaling to 32768).
A_Err CreateWrapAndFillWorld(PF_InData* in_data, std::int32_t world_type, std::int32_t width,
                             std::int32_t height, const float colour[4], AEGP_WorldH& world,
                             PF_LayerDef& view);
// Sets every pixel of an 8-bit world to alpha 255, red, green and blue 1. Other depths are refused.
A_Err RenderCircleOnBuffer(PF_InData* in_data, PF_EffectWorld& world);

// Layers and lights. A `time` whose scale is 0 means the effect's current time; any other is a
// composition time. The caller empties the lists first.
// Appends one record per 3D null layer of the effect's composition, in composition order.
A_Err GetLayerGenericData(PF_InData* in_data, std::vector<Quorvale_Layer_generic>& list, const A_Time& time);
// Fills the record of the 3D layer (never a null) whose id the record holds, at the effect's current
// time; the record is left as it is when there is none.
A_Err GetLayerGenericDataById(PF_InData* in_data, Quorvale_Layer_generic& record);
// Appends one record per light layer, in composition order. A light whose reads fail is left out.
A_Err GetLightData(PF_InData* in_data, std::vector<Quorvale_Light>& list, const A_Time& time);
// The light reader of both: appends one record per light layer of the composition, in layer order,
// read at the composition time; the first failing host call ends the reading (a light read only in
// part is left out).
A_Err GetLightDataGeneric(AEGP_SuiteHandler& suites, AEGP_CompH comp, std::vector<Quorvale_Light>& list,
                          const A_Time& comp_time = A_Time{0, 25});
// Fills the record from the light layer at the composition time (values after expressions): its
// layer ID, name (the source name when the layer has none), type, streams, on state and matrix. The
// first failing host call ends the reading; what was read stays in the record.
A_Err Quorvale_BuildLight_generic(AEGP_SuiteHandler& suites, AEGP_LayerH layer, Quorvale_Light& light,
                                  const A_Time& comp_time);

// Appends `item` unless the list holds it already; true when appended.
template <class T> bool AddToStdVectorOnce(std::vector<T*>& list, T* item) {
    for (T* p : list)
        if (p == item)
            return false;
    list.push_back(item);
    return true;
}

// An 8-bit source world into a 16-bit destination (each channel v as trunc(v / 255 x 32768)) and into
// a float destination (v / 255). Both walk the rows the two worlds share, each row one row-bytes step
// of its own world after the previous; worlds of other depths or without pixels are refused.
A_Err convert16To8bpc(const PF_EffectWorld& source, PF_EffectWorld& destination);
A_Err convert32To8bpc(const PF_EffectWorld& source, PF_EffectWorld& destination);
