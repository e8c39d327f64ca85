/*
 * Evaluates the in-memory project at a given time and builds or copies its layers. Keyframe lookup
 * is by bisection, so key lists must already be sorted with distinct times, as model.h states.
 * Numeric values go from locateKey through interpolateNumbers to valueAt, which turns comp time
 * into layer time, and layerToWorld multiplies the results into a matrix using row vectors.
 * outlineAt, textAt and findKeyAt take layer time as it is, so their callers subtract the in point
 * first.
 */
#include "host/src/model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace host {

// The pointer goes into the layer's stream vector, so adding a stream may leave it dangling; look
// it up again afterwards.
Stream* Layer::stream(A_long selector) {
    for (auto& [sel, s] : streams)
        if (sel == selector)
            return &s;
    return nullptr;
}

const Stream* Layer::stream(A_long selector) const {
    // Casting const away is sound here because the other overload only searches and changes
    // nothing.
    return const_cast<Layer*>(this)->stream(selector);
}

Mask::Mask() {
    auto init = [](Stream& s, AEGP_StreamType type, const char* name, double value) {
        s.type = type;
        s.name = name;
        // The value goes into the first two components so that the 2D feather gets both x and y;
        // the 1D streams use v[0] alone.
        s.value.v = {value, value, 0, 0};
    };
    init(feather, AEGP_StreamType_TwoD, "Mask Feather", 0);
    init(opacity, AEGP_StreamType_OneD, "Mask Opacity", 100);
    init(expansion, AEGP_StreamType_OneD, "Mask Expansion", 0);
}

Stream* Mask::stream(A_long selector) {
    switch (selector) {
    case AEGP_MaskStream_FEATHER:
        return &feather;
    case AEGP_MaskStream_OPACITY:
        return &opacity;
    case AEGP_MaskStream_EXPANSION:
        return &expansion;
    default:
        return nullptr;
    }
}

// Without keys both indices stay -1. At or beyond either end both name the end key, which holds
// its value. In between, left and right are neighbours and t is the fraction: with keys at 1 s and
// 3 s, time 1.5 gives left 0, right 1, t 0.25. A time exactly on an inner key makes that key the
// left one with t 0.
KeyPosition locateKey(const Stream& s, double time) {
    KeyPosition p;
    if (s.keys.empty())
        return p;
    if (time <= s.keys.front().time) {
        p.left = p.right = 0;
        return p;
    }
    if (time >= s.keys.back().time) {
        p.left = p.right = int(s.keys.size()) - 1;
        return p;
    }
    // The first key after `time`; the one before it is the left key.
    const auto right = std::upper_bound(s.keys.begin(), s.keys.end(), time,
                                        [](double t, const Keyframe& k) { return t < k.time; });
    // Such a time fails both end tests above, and the search then runs to the end. Leaving the
    // indices at -1 makes interpolateNumbers fall back to the stream's plain value.
    if (right == s.keys.begin() || right == s.keys.end())
        return p; // a time that is not a number
    const size_t i = size_t(right - s.keys.begin()) - 1;
    p.left = int(i);
    p.right = int(i + 1);
    // The divisor is above zero because keys are sorted and unique per time.
    p.t = (time - s.keys[i].time) / (s.keys[i + 1].time - s.keys[i].time);
    return p;
}

Outline outlineAt(const Mask& mask, double time) {
    const std::vector<OutlineKey>& keys = mask.outline_keys;
    if (keys.empty())
        return mask.outline;
    // The last key at or before the time (keys found by bisection).
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](double t, const OutlineKey& k) { return t < k.time; });
    if (after == keys.begin())
        return keys.front().outline;
    const OutlineKey& a = *(after - 1);
    // The end test must come first, since `after` may be dereferenced only when there is a later
    // key. Vertices are paired by index, so unequal counts leave nothing to blend.
    if (after == keys.end() || a.outline.vertices.size() != after->outline.vertices.size())
        return a.outline;
    const OutlineKey& b = *after;
    const double f = (time - a.time) / (b.time - a.time);
    // Starting from the earlier key keeps its open or closed flag through the whole span; only the
    // vertices are blended.
    Outline out = a.outline;
    for (size_t i = 0; i < out.vertices.size(); ++i) {
        const MaskVertex &u = a.outline.vertices[i], &v = b.outline.vertices[i];
        auto mix = [f](double x, double y) { return x + (y - x) * f; };
        out.vertices[i] = MaskVertex{mix(u.x, v.x),       mix(u.y, v.y),         mix(u.in_x, v.in_x),
                                     mix(u.in_y, v.in_y), mix(u.out_x, v.out_x), mix(u.out_y, v.out_y)};
    }
    return out;
}

// Returns a reference into the layer, so it holds only until the text or its keys are changed.
const std::string& textAt(const Layer& layer, double time) {
    const auto& keys = layer.text_keys;
    if (keys.empty())
        return layer.text;
    auto after =
        std::upper_bound(keys.begin(), keys.end(), time,
                         [](double t, const std::pair<double, std::string>& k) { return t < k.first; });
    return after == keys.begin() ? keys.front().second : (after - 1)->second;
}

// The search starts one tolerance early so that a key slightly before `time` is found too. For a
// key at 2 s and a time of 2.0000000005, it starts at 1.9999999995, lands on the key, and the gap
// of 5e-10 is under 1e-9. A gap of the full tolerance is no match.
std::ptrdiff_t findKeyAt(const std::vector<Keyframe>& keys, double time) {
    const auto it = std::lower_bound(keys.begin(), keys.end(), time - kKeyTimeTolerance,
                                     [](const Keyframe& k, double t) { return k.time < t; });
    if (it != keys.end() && std::fabs(it->time - time) < kKeyTimeTolerance)
        return it - keys.begin();
    return -1;
}

Value interpolateNumbers(const Stream& s, double time) {
    KeyPosition p = locateKey(s, time);
    if (p.left < 0)
        return s.value;
    const Value& a = s.keys[size_t(p.left)].value;
    const Value& b = s.keys[size_t(p.right)].value;
    // Copying the left key brings its layer id and arbitrary data handle along. The handle is
    // copied as a pointer, so it still belongs to the stream and the receiver must not dispose of
    // it.
    Value out = a;
    if (p.left == p.right)
        return out;
    // A layer id or arbitrary data has no meaningful number between two keys, so the left key's
    // value stays until the next key.
    if (s.type == AEGP_StreamType_LAYER_ID || s.type == AEGP_StreamType_ARB)
        return out; // held
    for (int i = 0; i < 4; ++i)
        out.v[size_t(i)] = a.v[size_t(i)] + (b.v[size_t(i)] - a.v[size_t(i)]) * p.t;
    return out;
}

namespace {

A_Matrix4 identity() {
    A_Matrix4 m{};
    for (int i = 0; i < 4; ++i)
        m.mat[i][i] = 1;
    return m;
}

// With row vectors the left factor acts first: a point times multiply(a, b) goes through a, then
// b.
A_Matrix4 multiply(const A_Matrix4& a, const A_Matrix4& b) {
    A_Matrix4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.mat[i][k] * b.mat[k][j];
            r.mat[i][j] = sum;
        }
    return r;
}

// Axis 0, 1, 2 is x, y, z; a and b are the two axes after it in cyclic order, so axis 1 turns z
// towards x. For axis 2 at 90 degrees, row 0 becomes (0, 1, 0): +x is carried to +y.
A_Matrix4 rotation(int axis, double degrees) {
    A_Matrix4 m = identity();
    double r = degrees * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
    int a = (axis + 1) % 3, b = (axis + 2) % 3;
    m.mat[a][a] = c;
    m.mat[a][b] = s;
    m.mat[b][a] = -s;
    m.mat[b][b] = c;
    return m;
}

// Keys are in layer time, hence the in point is taken off. A selector the layer lacks reads as
// zeros.
Value valueAt(const Layer& l, A_long sel, double comp_time) {
    const Stream* s = l.stream(sel);
    if (!s)
        return {};
    return interpolateNumbers(*s, comp_time - l.in_point);
}

// A camera's or light's turn towards its point of interest: local +z along the line of sight, local
// +y as close to the world's +y (down) as it allows. Identity when the two points coincide.
A_Matrix4 lookAt(const Value& from, const Value& to) {
    double z[3] = {to.v[0] - from.v[0], to.v[1] - from.v[1], to.v[2] - from.v[2]};
    double len = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    // Written as a negated test so that a length that is not a number gives the identity too.
    if (!(len > 0))
        return identity();
    for (double& c : z)
        c /= len;
    // x = down × z; looking straight up or down, x stays the world's x.
    double x[3] = {z[2], 0, -z[0]};
    double xl = std::sqrt(x[0] * x[0] + x[2] * x[2]);
    // Here z is almost parallel to the vertical, so the cross product has no usable direction and
    // dividing by its length would blow up.
    if (xl < 1e-12) {
        x[0] = 1, x[1] = 0, x[2] = 0;
    } else {
        x[0] /= xl, x[2] /= xl;
    }
    // y = z × x, already of unit length because z and x are perpendicular unit vectors.
    double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    A_Matrix4 m = identity();
    // Each row is where a local axis ends up in the world, as row vectors need. Looking from (0,
    // 0, -10) to the origin gives the identity.
    for (int i = 0; i < 3; ++i) {
        m.mat[0][i] = x[i];
        m.mat[1][i] = y[i];
        m.mat[2][i] = z[i];
    }
    return m;
}

} // namespace

// Example without rotation or parent: anchor (50, 50), scale 50 %, position (100, 100). The point
// (70, 50) becomes (20, 0), then (10, 0), and lands on (110, 100).
A_Matrix4 layerToWorld(const Layer& layer, double comp_time) {
    // Anchor back to the origin, scale, rotate (X, Y, Z, then orientation), move to the position.
    // Cameras and lights have no anchor: their first stream is the point of interest, which they
    // turn towards after their own rotations.
    const bool aims =
        layer.object_type == AEGP_ObjectType_CAMERA || layer.object_type == AEGP_ObjectType_LIGHT;
    Value anchor = valueAt(layer, AEGP_LayerStream_ANCHORPOINT, comp_time);
    Value pos = valueAt(layer, AEGP_LayerStream_POSITION, comp_time);
    Value scale = valueAt(layer, AEGP_LayerStream_SCALE, comp_time);
    A_Matrix4 m = identity();
    if (!aims) {
        m.mat[3][0] = -anchor.v[0];
        m.mat[3][1] = -anchor.v[1];
        m.mat[3][2] = -anchor.v[2];
    }
    A_Matrix4 s = identity();
    for (int i = 0; i < 3; ++i)
        s.mat[i][i] = scale.v[size_t(i)] / 100.0;
    m = multiply(m, s);
    m = multiply(m, rotation(0, valueAt(layer, AEGP_LayerStream_ROTATE_X, comp_time).v[0]));
    m = multiply(m, rotation(1, valueAt(layer, AEGP_LayerStream_ROTATE_Y, comp_time).v[0]));
    m = multiply(m, rotation(2, valueAt(layer, AEGP_LayerStream_ROTATE_Z, comp_time).v[0]));
    Value orient = valueAt(layer, AEGP_LayerStream_ORIENTATION, comp_time);
    m = multiply(m, rotation(0, orient.v[0]));
    m = multiply(m, rotation(1, orient.v[1]));
    m = multiply(m, rotation(2, orient.v[2]));
    // The aim uses the layer's own position and point of interest, both before the parent's
    // matrix, and so must come ahead of the parent step.
    if (aims)
        m = multiply(m, lookAt(pos, anchor));
    A_Matrix4 t = identity();
    // Translation sits in the last row because points are row vectors.
    t.mat[3][0] = pos.v[0];
    t.mat[3][1] = pos.v[1];
    t.mat[3][2] = pos.v[2];
    m = multiply(m, t);
    // The parent gets comp time, not layer time, since it subtracts its own in point. The test
    // stops a layer that is its own parent; the chain must otherwise be free of loops for the
    // recursion to end.
    if (layer.parent && layer.parent != &layer)
        m = multiply(m, layerToWorld(*layer.parent, comp_time));
    return m;
}

Layer* activeCamera(Comp* comp, double comp_time) {
    if (!comp)
        return nullptr;
    // Layers run from the top down, so the first match is the topmost. The end is exclusive: a
    // camera with in point 2 and duration 3 is seen at 2 s but no longer at 5 s.
    for (auto& l : comp->layers)
        if (l->object_type == AEGP_ObjectType_CAMERA && (l->flags & AEGP_LayerFlag_VIDEO_ACTIVE) &&
            comp_time >= l->in_point && comp_time < l->in_point + l->duration)
            return l.get();
    return nullptr;
}

double defaultCameraDistance(const Comp& comp) {
    const double w = comp.item ? comp.item->width : 0;
    // 39.6 * π / 360 is half the view angle in radians. A width of 1920 gives 960 / tan(19.8°),
    // about 2666.5; a comp without an item gives 0.
    return w * 0.5 / std::tan(39.6 * M_PI / 360.0);
}

// The layer takes an id from the comp and points back at it but is not put into comp.layers; the
// caller does that, and the comp must outlive the layer.
std::unique_ptr<Layer> makeLayer(Comp& comp, AEGP_ObjectType type, const std::string& name) {
    auto l = std::make_unique<Layer>();
    l->id = comp.next_layer_id++;
    l->name = name;
    l->object_type = type;
    l->comp = &comp;
    l->duration = comp.item ? comp.item->duration : 0;
    double w = comp.item ? comp.item->width : 0, h = comp.item ? comp.item->height : 0;
    auto add = [&](A_long sel, AEGP_StreamType t, const char* n, std::array<double, 4> v) {
        Stream s;
        s.type = t;
        s.name = n;
        s.value.v = v;
        l->streams.emplace_back(sel, s);
    };
    // Anchor and position both start at the comp's centre, so they cancel out and a new AV layer's
    // matrix is the identity. For a light the two points coincide, and lookAt then adds no turn.
    add(AEGP_LayerStream_ANCHORPOINT, AEGP_StreamType_ThreeD_SPATIAL,
        type == AEGP_ObjectType_CAMERA || type == AEGP_ObjectType_LIGHT ? "Point of Interest"
                                                                        : "Anchor Point",
        {w / 2, h / 2, 0, 0});
    add(AEGP_LayerStream_POSITION, AEGP_StreamType_ThreeD_SPATIAL, "Position", {w / 2, h / 2, 0, 0});
    add(AEGP_LayerStream_SCALE, AEGP_StreamType_ThreeD, "Scale", {100, 100, 100, 0});
    add(AEGP_LayerStream_ORIENTATION, AEGP_StreamType_ThreeD_SPATIAL, "Orientation", {0, 0, 0, 0});
    add(AEGP_LayerStream_ROTATE_X, AEGP_StreamType_OneD, "X Rotation", {0, 0, 0, 0});
    add(AEGP_LayerStream_ROTATE_Y, AEGP_StreamType_OneD, "Y Rotation", {0, 0, 0, 0});
    add(AEGP_LayerStream_ROTATE_Z, AEGP_StreamType_OneD, "Z Rotation", {0, 0, 0, 0});
    add(AEGP_LayerStream_OPACITY, AEGP_StreamType_OneD, "Opacity", {100, 0, 0, 0});
    if (type == AEGP_ObjectType_CAMERA) {
        // A new camera sits where the comp's default camera is: the zoom in front of the centre.
        const double zoom = defaultCameraDistance(comp);
        // Overwrites the position added above, so it has to follow that add; otherwise the lookup
        // would return null.
        l->stream(AEGP_LayerStream_POSITION)->value.v = {w / 2, h / 2, -zoom, 0};
        add(AEGP_LayerStream_ZOOM, AEGP_StreamType_OneD, "Zoom", {zoom, 0, 0, 0});
        add(AEGP_LayerStream_DEPTH_OF_FIELD, AEGP_StreamType_OneD, "Depth of Field", {0, 0, 0, 0});
        add(AEGP_LayerStream_FOCUS_DISTANCE, AEGP_StreamType_OneD, "Focus Distance", {1000, 0, 0, 0});
        add(AEGP_LayerStream_APERTURE, AEGP_StreamType_OneD, "Aperture", {25, 0, 0, 0});
        add(AEGP_LayerStream_BLUR_LEVEL, AEGP_StreamType_OneD, "Blur Level", {100, 0, 0, 0});
    }
    if (type == AEGP_ObjectType_LIGHT) {
        add(AEGP_LayerStream_INTENSITY, AEGP_StreamType_OneD, "Intensity", {100, 0, 0, 0});
        add(AEGP_LayerStream_COLOR, AEGP_StreamType_COLOR, "Color", {1, 1, 1, 1});
        add(AEGP_LayerStream_CONE_ANGLE, AEGP_StreamType_OneD, "Cone Angle", {90, 0, 0, 0});
        add(AEGP_LayerStream_CONE_FEATHER, AEGP_StreamType_OneD, "Cone Feather", {50, 0, 0, 0});
        add(AEGP_LayerStream_SHADOW_DARKNESS, AEGP_StreamType_OneD, "Shadow Darkness", {100, 0, 0, 0});
        add(AEGP_LayerStream_SHADOW_DIFFUSION, AEGP_StreamType_OneD, "Shadow Diffusion", {0, 0, 0, 0});
        add(AEGP_LayerStream_CASTS_SHADOWS, AEGP_StreamType_OneD, "Casts Shadows", {0, 0, 0, 0});
        add(AEGP_LayerStream_LIGHT_FALLOFF_RADIUS, AEGP_StreamType_OneD, "Radius", {500, 0, 0, 0});
        add(AEGP_LayerStream_LIGHT_FALLOFF_DISTANCE, AEGP_StreamType_OneD, "Falloff Distance",
            {500, 0, 0, 0});
    }
    if (type == AEGP_ObjectType_CAMERA || type == AEGP_ObjectType_LIGHT)
        l->flags |= AEGP_LayerFlag_LAYER_IS_3D;
    return l;
}

// Walks the nested comps with an explicit stack instead of recursion. The comparison comes before
// the seen test, so a comp counts as nesting itself.
bool nestsComp(const Comp& outer, const Comp& inner) {
    // Each comp walked once, so a cycle already in the project still ends.
    std::vector<const Comp*> todo{&outer};
    std::unordered_set<const Comp*> seen;
    while (!todo.empty()) {
        const Comp* c = todo.back();
        todo.pop_back();
        if (c == &inner)
            return true;
        if (!seen.insert(c).second)
            continue;
        for (auto& l : c->layers)
            if (l->source && l->source->comp)
                todo.push_back(l->source->comp.get());
    }
    return false;
}

std::unique_ptr<Layer> copyLayer(const Layer& src, Comp& comp) {
    auto l = std::make_unique<Layer>();
    // The id is carried over, not drawn from comp.next_layer_id, so keeping ids unique in the
    // target comp is up to the caller.
    l->id = src.id;
    l->name = src.name;
    l->object_type = src.object_type;
    l->flags = src.flags;
    // The source item is shared by both layers; only the pointer is copied.
    l->source = src.source;
    l->comp = &comp;
    l->in_point = src.in_point;
    l->duration = src.duration;
    l->streams = src.streams; // transform, camera and light streams hold numbers only
    // Each mask is cloned into its own object, so editing the copy leaves the source layer's masks
    // alone.
    for (auto& m : src.masks)
        l->masks.push_back(std::make_unique<Mask>(*m));
    l->text = src.text;
    l->text_keys = src.text_keys;
    l->text_size = src.text_size;
    l->text_colour = src.text_colour;
    l->light_type = src.light_type;
    l->camera_type = src.camera_type;
    l->film_units = src.film_units;
    l->film_size = src.film_size;
    // Carried over with the masks so that the counter continues from where the source's stands.
    l->next_mask_id = src.next_mask_id;
    return l;
}

// A zero scale reads as time 0 instead of dividing by zero.
double timeOf(const A_Time& t) {
    return t.scale ? double(t.value) / double(t.scale) : 0.0;
}
A_Time toTime(double seconds, A_u_long scale) {
    // Saturates: a time beyond A_long's range holds at its end.
    double units = seconds * double(scale);
    // True only for not-a-number, which clamp would let through to the rounding. Infinite values
    // are handled by the clamp. Example: 1.5 s at scale 2500 gives 3750 units.
    if (!(units == units))
        units = 0;
    return A_Time{A_long(std::llround(std::clamp(units, double(INT32_MIN), double(INT32_MAX)))), scale};
}
A_u_long timeScaleOf(double fps) {
    // Rounding to a whole scale keeps rates to two decimals: 29.97 gives 2997, while 23.976 gives
    // 2398.
    return A_u_long(std::lround(fps * 100));
}

// Angles, checkboxes and popups count as plain numbers beside the sliders. Parameter types not
// listed get NO_DATA, meaning no stream value.
AEGP_StreamType streamTypeFor(PF_ParamType t) {
    switch (t) {
    case PF_Param_SLIDER:
    case PF_Param_FIX_SLIDER:
    case PF_Param_FLOAT_SLIDER:
    case PF_Param_ANGLE:
    case PF_Param_CHECKBOX:
    case PF_Param_POPUP:
        return AEGP_StreamType_OneD;
    case PF_Param_COLOR:
        return AEGP_StreamType_COLOR;
    case PF_Param_POINT:
        return AEGP_StreamType_TwoD_SPATIAL;
    case PF_Param_POINT_3D:
        return AEGP_StreamType_ThreeD_SPATIAL;
    case PF_Param_ARBITRARY_DATA:
        return AEGP_StreamType_ARB;
    case PF_Param_LAYER:
        return AEGP_StreamType_LAYER_ID;
    default:
        return AEGP_StreamType_NO_DATA;
    }
}

} // namespace host
