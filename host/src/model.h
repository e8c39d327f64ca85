// The in-memory project: items, compositions, layers, masks, effect instances and their streams.
// Held by host::ProjectModel; suite handles given to plug-ins point at these objects.
#pragma once

#include "host/include/AE_GeneralPlug.h"
#include "host/src/value_ranges.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

// Widest and highest a composition, a solid or footage may be.
constexpr A_long kMaxCompSide = A_long(ranges::kSide.hi);

struct Plugin;
struct Layer;
struct Comp;
struct Item;

// One stream value. Numbers in v (1D: v[0]; 2D/3D: x, y, z; colour: A, R, G, B in 0..1).
struct Value {
    std::array<double, 4> v{};
    PF_Handle arb = nullptr; // arbitrary data, owned by the stream (disposed through the plug-in)
    A_long layer_id = 0;
    bool operator==(const Value& o) const { return v == o.v && arb == o.arb && layer_id == o.layer_id; }
};

struct Keyframe {
    double time = 0; // layer time, seconds
    Value value;
};

struct MaskVertex {
    double x = 0, y = 0, in_x = 0, in_y = 0, out_x = 0, out_y = 0;
};

struct Stream {
    AEGP_StreamType type = AEGP_StreamType_NO_DATA;
    std::string name;
    Value value;
    std::vector<Keyframe> keys; // sorted by time, unique per time
    std::string expression;
    bool expression_on = false;
    A_long dyn_flags = 0;
    bool can_vary = true;
    uint64_t revision = 0; // raised on every value, keyframe or expression change
};

// A mask outline value, also the backing of PF path handles.
struct Outline {
    std::vector<MaskVertex> vertices;
    bool open = false;
};

// An outline keyframe: the outline from this layer time (seconds) on.
struct OutlineKey {
    double time = 0;
    Outline outline;
};

struct Mask {
    Mask();
    A_long id = 0;
    std::string name;
    Outline outline; // the outline stream's value (AEGP_MaskStream_OUTLINE) while it has no keyframes
    std::vector<OutlineKey> outline_keys; // sorted by time, unique per time
    // The mask's other streams: feather (2D, pixels), opacity (1D, percent), expansion (1D, pixels).
    Stream feather, opacity, expansion;
    // By mask stream selector; null for the outline and unknown selectors.
    Stream* stream(A_long selector);
};

struct EffectInstance;

// The handle a PF_ProgPtr points at: one per instance.
struct EffectRefCell {
    uint32_t magic = 0x51524546; // 'QREF'
    EffectInstance* instance = nullptr;
};

struct EffectInstance {
    uint64_t uid = 0; // unique per process, never reused
    Plugin* plugin = nullptr;
    Layer* layer = nullptr;
    std::string name; // group stream name
    A_long flags = AEGP_EffectFlags_ACTIVE;
    A_long group_dyn_flags = 0;
    std::vector<Stream> streams; // index 0 = the input layer
    PF_Handle sequence_data = nullptr;
    EffectRefCell ref;
};

struct Layer {
    A_long id = 0;
    std::string name;
    AEGP_ObjectType object_type = AEGP_ObjectType_AV;
    A_long flags = AEGP_LayerFlag_VIDEO_ACTIVE;
    Item* source = nullptr; // footage item, or null for null/camera/light/text
    Comp* comp = nullptr;
    double in_point = 0; // comp seconds
    double duration = 0;
    Layer* parent = nullptr;
    // Transform streams by selector (anchor, position, scale %, rotations, opacity %, light and camera).
    std::vector<std::pair<A_long, Stream>> streams;
    std::vector<std::unique_ptr<Mask>> masks;
    std::vector<std::unique_ptr<EffectInstance>> effects;
    std::string text;
    std::vector<std::pair<double, std::string>> text_keys; // (layer time, text), sorted, unique per time
    double text_size = 48;                                 // pixels per em
    std::array<double, 4> text_colour{1, 1, 1, 1};         // ARGB 0..1
    AEGP_LightType light_type = AEGP_LightType_POINT;
    AEGP_CameraType camera_type = AEGP_CameraType_PERSPECTIVE;
    AEGP_FilmSizeUnits film_units = AEGP_FilmSizeUnits_HORIZONTAL;
    double film_size = 36; // mm
    A_long next_mask_id = 1;
    Stream* stream(A_long selector);
    const Stream* stream(A_long selector) const;
};

struct Footage {
    A_u_long signature = AEGP_FOOTAGE_SIGNATURE_SOLID;
    std::string path;
    std::array<double, 4> colour{1, 1, 1, 1}; // solid ARGB 0..1
    // Decoded on demand: straight 8-bit ARGB.
    int width = 0, height = 0;
    std::vector<uint8_t> argb;
    bool decoded = false;
};

struct Comp {
    Item* item = nullptr;
    double fps = 25;
    double current_time = 0;
    double work_start = 0, work_duration = 0;
    double pixel_aspect = 1;
    std::vector<std::unique_ptr<Layer>> layers; // 0 = top
    A_long next_layer_id = 1;
    std::array<double, 4> bg{0, 0, 0, 0};
    std::vector<AEGP_CollectionItemV2> selection;
};

struct Item {
    AEGP_ItemID id = 0;
    AEGP_ItemType type = AEGP_ItemType_FOLDER;
    std::string name;
    Item* parent = nullptr;
    A_long width = 0, height = 0;
    double duration = 0;
    std::unique_ptr<Comp> comp;
    std::unique_ptr<Footage> footage;
};

struct Project {
    std::string path; // empty while never saved
    A_long bit_depth = 8;
    bool render_only = false;
    bool dirty = false;
    std::vector<std::unique_ptr<Item>> items; // items[0] is the root folder
    Item* active = nullptr;
    AEGP_ItemID next_item_id = 1;
    Item* root() const { return items.empty() ? nullptr : items.front().get(); }
};

// Linear between keyframes, held outside them (arbitrary data is interpolated by the host through
// the plug-in, not here: this gives the left keyframe and the fraction).
struct KeyPosition {
    int left = -1, right = -1;
    double t = 0;
};
KeyPosition locateKey(const Stream& s, double time);
// Numeric stream values a project file holds: finite and far inside float.
constexpr double kMaxStreamValue = ranges::kStreamValue.hi;
// Keys less than this far apart (seconds) are at one time.
constexpr double kKeyTimeTolerance = 1e-9;
// The index of the key at `time` among keys sorted by time, or -1; found without a scan.
std::ptrdiff_t findKeyAt(const std::vector<Keyframe>& keys, double time);
Value interpolateNumbers(const Stream& s, double time);

// A mask's outline at a layer time: its value without keyframes; with them the first before the first
// key, the last after the last, linear between two keys of equal vertex count and the earlier key held
// otherwise.
Outline outlineAt(const Mask& mask, double layer_time);
// A text layer's text at a layer time: its text without keyframes, else held from key to key (the first
// key's before it).
const std::string& textAt(const Layer& layer, double layer_time);

// Layer-to-world matrix (row vectors) from the transform streams and the parent chain.
A_Matrix4 layerToWorld(const Layer& layer, double comp_time);

// The camera a comp is seen through at a comp time: the topmost camera layer that is switched on
// and whose time span [in point, in point + duration) holds the time; null = the default camera.
Layer* activeCamera(Comp* comp, double comp_time);

// The default camera's distance to the image plane: width / 2 / tan(19.8°), a 39.6° view across the
// comp's width. The default camera sits at (width / 2, height / 2, -distance).
double defaultCameraDistance(const Comp& comp);

// A new layer with its default transform streams.
std::unique_ptr<Layer> makeLayer(Comp& comp, AEGP_ObjectType type, const std::string& name);

// Whether `outer` is `inner` or holds it, through layers whose source is a composition, at any depth.
// A layer whose source is `source` may go into `comp` only when source does not nest comp.
bool nestsComp(const Comp& outer, const Comp& inner);

// A copy of a layer for another comp: everything but its effects; the parent is left null.
std::unique_ptr<Layer> copyLayer(const Layer& src, Comp& comp);

// Conversions between parameter definitions and stream values.
AEGP_StreamType streamTypeFor(PF_ParamType t);
double timeOf(const A_Time& t);
A_Time toTime(double seconds, A_u_long scale);
// The time scale of a frame rate: 100 units a frame.
A_u_long timeScaleOf(double fps);

} // namespace host
