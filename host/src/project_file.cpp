// Project save and open: the host's own JSON format. Sequence data and arbitrary values are written
// flattened (base64) and come back through UNFLATTEN and SEQUENCE_RESETUP.
#include "host/src/project_model.h"

#include "framework/files/io/atomic_file.h"
#include "framework/files/io/checked_file.h"

#include "host/src/host.h"
#include "host/src/json.h"
#include "host/src/project_checks.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <type_traits>

namespace host {
namespace {

using namespace project_checks;

// projectText writes this text and checkHeader compares against it, so changing it would make
// files already saved with it unreadable.
const char* kFormat = "quorvale-project";
// A file with a higher number is refused before the current project is closed. A file that names
// no version is read as this one.
constexpr int kFormatVersion = 1;

// How many of a Value's numbers a stream type uses, counted from the front. Zero marks a type that
// is not kept as numbers. Arbitrary data and layer references have their own members in the file;
// for other types of width zero projectText writes no value and readValue ignores one.
int valueWidth(AEGP_StreamType t) {
    switch (t) {
    case AEGP_StreamType_OneD:
        return 1;
    case AEGP_StreamType_TwoD:
    case AEGP_StreamType_TwoD_SPATIAL:
        return 2;
    case AEGP_StreamType_ThreeD:
    case AEGP_StreamType_ThreeD_SPATIAL:
        return 3;
    case AEGP_StreamType_COLOR:
        return 4;
    default:
        return 0;
    }
}

// The order of the tests matters. The object type decides first, since cameras, lights and texts
// are known by it alone. The null flag comes before the source, so a null layer that has a source
// is still written as "null" and not as a solid or footage. A layer with no source at all ends up
// as "null" too. Each name returned here must be one that makeLayer accepts.
const char* layerKind(const Layer& l) {
    switch (l.object_type) {
    case AEGP_ObjectType_CAMERA:
        return "camera";
    case AEGP_ObjectType_LIGHT:
        return "light";
    case AEGP_ObjectType_TEXT:
        return "text";
    default:
        break;
    }
    if (l.flags & AEGP_LayerFlag_NULL_LAYER)
        return "null";
    if (l.source && l.source->comp)
        return "comp";
    if (l.source && l.source->footage)
        return l.source->footage->signature == AEGP_FOOTAGE_SIGNATURE_SOLID ? "solid" : "footage";
    return "null";
}

// Light and camera types by their name in the file, the value's place in the list.
constexpr const char* kLightTypes[] = {"parallel", "spot", "point", "ambient"};
// The place in the list is the stored value, so "perspective" is 0 and "orthographic" is 1;
// reordering the names would change what a saved value means. The first name also serves as the
// default when a file gives no camera_type.
constexpr const char* kCameraTypes[] = {"perspective", "orthographic"};

// The reverse of typeOf. A value outside the list falls back to the first name, so the file always
// gets a name that can be read: for lights, 1 gives "spot", while -1 or 7 gives "parallel".
template <std::size_t N> const char* typeName(const char* const (&names)[N], A_long type) {
    return type >= 0 && std::size_t(type) < N ? names[type] : names[0];
}

// A mask outline's vertices: lists of six numbers (x, y, in-tangent x, y, out-tangent x, y).
Json verticesJson(const Outline& o) {
    Json verts = Json::array();
    for (auto& v : o.vertices) {
        Json jv = Json::array();
        for (double x : {v.x, v.y, v.in_x, v.in_y, v.out_x, v.out_y})
            jv.push(x);
        verts.push(std::move(jv));
    }
    return verts;
}

// Appends to the outline, so the caller must pass one without vertices. It serves both a mask's
// own outline and each of its outline keys. When the member is left out the outline stays as it
// is.
void readVertices(const Json& jm, Outline& o, const std::string& mwhere) {
    const Json* verts = member(jm, "vertices", Json::Type::Array, mwhere);
    if (!verts)
        return;
    for (size_t vi = 0; vi < verts->items().size(); ++vi) {
        const Json& jv = verts->items()[vi];
        const std::string vwhere = at(at(mwhere, "vertices"), vi);
        if (!jv.isArray() || jv.items().size() != 6)
            bad(vwhere, "expected a list of 6 numbers");
        double x[6];
        for (size_t k = 0; k < 6; ++k) {
            if (!jv.items()[k].isNumber())
                bad(at(vwhere, k), expected(Json::Type::Number));
            x[k] = inRange(jv.items()[k].number(), ranges::kStreamValue.lo, ranges::kStreamValue.hi,
                           at(vwhere, k));
        }
        o.vertices.push_back(MaskVertex{x[0], x[1], x[2], x[3], x[4], x[5]});
    }
}

// Keys of outlines and texts sorted by time and unique per time: of keys less than 1e-9 s apart the
// one later in the file is kept.
template <class Key, class TimeOf> void settleTimedKeys(std::vector<Key>& keys, TimeOf&& timeOf) {
    // The sort is stable, so keys of exactly the same time keep their file order and the last of
    // them wins in the loop below.
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const Key& a, const Key& b) { return timeOf(a) < timeOf(b); });
    std::vector<Key> out;
    out.reserve(keys.size());
    for (auto& k : keys) {
        if (!out.empty() && timeOf(k) - timeOf(out.back()) < 1e-9) {
            // The move below overwrites the whole key, its time included, so the time already kept
            // is saved first and put back afterwards. The kept keys thus stay in order, and the
            // distance of the next key is measured from the same time as before.
            const double kept = timeOf(out.back());
            out.back() = std::move(k);
            // An outline key holds its time in a field, a text key is a pair with the time first.
            if constexpr (std::is_same_v<Key, OutlineKey>)
                out.back().time = kept;
            else
                out.back().first = kept;
            continue;
        }
        out.push_back(std::move(k));
    }
    keys = std::move(out);
}

Json numbersJson(const Value& v, int width) {
    Json a = Json::array();
    for (int i = 0; i < width; ++i)
        a.push(v.v[size_t(i)]);
    return a;
}

// A numeric layer or mask stream: {"value", "keyframes": [{"time", "value"}]}.
Json numericStreamJson(const Stream& s) {
    Json js = Json::object();
    js["value"] = numbersJson(s.value, valueWidth(s.type));
    if (!s.keys.empty()) {
        Json keys = Json::array();
        keys.items().reserve(s.keys.size());
        for (auto& k : s.keys) {
            Json jk = Json::object();
            jk["time"] = k.time;
            jk["value"] = numbersJson(k.value, valueWidth(s.type));
            keys.push(std::move(jk));
        }
        js["keyframes"] = std::move(keys);
    }
    return js;
}

void readNumericStream(const Json& js, Stream& s, const ranges::Range& times, const std::string& where) {
    object(js, where);
    // A list shorter than the stream's width is accepted here, and numbers leaves the rest at 0:
    // [5] for a stream of three numbers reads as 5, 0, 0. Effect parameters are stricter, see
    // readValue. The lower bound of 1 keeps the maximum from falling below the minimum for a type
    // of width zero.
    const size_t wdt = size_t(std::max(valueWidth(s.type), 1));
    if (const Json* v = member(js, "value", Json::Type::Array, where))
        s.value.v = numbers(*v, at(where, "value"), 1, wdt, ranges::kStreamValue);
    if (const std::vector<Json>* keys = objects(js, "keyframes", where)) {
        for (size_t i = 0; i < keys->size(); ++i) {
            const Json& jk = (*keys)[i];
            std::string kwhere = at(at(where, "keyframes"), i);
            // A key without a "value" keeps a default Value here; in readParam it would take over
            // the stream's static value instead.
            Keyframe k{num(jk, "time", 0, times, kwhere), {}};
            if (const Json* v = member(jk, "value", Json::Type::Array, kwhere))
                k.value.v = numbers(*v, at(kwhere, "value"), 1, wdt, ranges::kStreamValue);
            s.keys.push_back(k);
        }
    }
    // Numeric values own no handles, so nothing has to be given back for the keys dropped.
    settleKeys(s.keys, [](Value&) {});
}

// A composition a layer shows, by its place in the file's list, and where that layer is.
struct Shown {
    // Must be a valid place in the list: refuseNesting uses it as an index without testing it
    // again. checkCompLayers has limited it to the list's size.
    size_t comp;
    std::string where;
};

// Refuses the first layer found that would put a composition inside itself, at any depth: one walk
// over the compositions and what their layers show.
void refuseNesting(const std::vector<std::vector<Shown>>& shows) {
    // kOpen means the composition is on the stack, so the walk is somewhere inside it; kDone means
    // all it shows has been walked without finding a loop. If 0 shows 1 and 1 shows 0, both are
    // open when the layer in 1 is reached, and it is refused with "composition 1 would contain
    // itself". Two layers showing the same composition are fine: the second finds it done and goes
    // on.
    enum : uint8_t { kNew, kOpen, kDone };
    std::vector<uint8_t> state(shows.size(), kNew);
    // An explicit stack instead of recursion, so a long chain of nested compositions in a file
    // uses heap memory and not the call stack. The second number tells where to go on once a
    // nested composition is done.
    std::vector<std::pair<size_t, size_t>> stack; // composition, next of its layers
    for (size_t root = 0; root < shows.size(); ++root) {
        if (state[root] != kNew)
            continue;
        state[root] = kOpen;
        stack.push_back({root, 0});
        while (!stack.empty()) {
            auto& [c, next] = stack.back();
            if (next == shows[c].size()) {
                state[c] = kDone;
                stack.pop_back();
                continue;
            }
            // The counter is advanced before anything is pushed: push_back may move the stack's
            // storage and leave c and next dangling, so neither may be used after it.
            const Shown& s = shows[c][next++];
            if (state[s.comp] == kOpen)
                bad(s.where, "composition " + std::to_string(c) + " would contain itself");
            if (state[s.comp] == kNew) {
                state[s.comp] = kOpen;
                stack.push_back({s.comp, 0});
            }
        }
    }
}

// The mask streams written under "streams". The outline is not among them because it is saved
// apart, as "vertices" and "outline_keyframes".
constexpr A_long kSavedMaskStreams[] = {AEGP_MaskStream_OPACITY, AEGP_MaskStream_FEATHER,
                                        AEGP_MaskStream_EXPANSION};

// ---- Opening: the file's text, the checks, then the project ----

// The file's text parsed into `root`; the error names the path.
PF_Err readProjectJson(const std::string& path, Json& root, std::string* error) {
    // Only a regular file is read, opened without blocking (a FIFO never hangs the host).
    std::string text, why;
    if (!qrv_io::readFile(path, text, &why)) {
        // readFile's message may already start with the path. That prefix, the path and ": ", is
        // cut off so that the path stands in the error once.
        if (error)
            *error = path +
                     ": cannot open: " + (why.rfind(path + ": ", 0) == 0 ? why.substr(path.size() + 2) : why);
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    std::vector<std::string> replaced;
    try {
        root = Json::parse(text, &replaced);
    } catch (const JsonError& e) {
        if (error)
            *error = path + ": " + e.what();
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    // Text an older save left that is no UTF-8 reads as U+FFFD; the next save writes it so.
    for (const std::string& note : replaced)
        std::fprintf(stderr, "quorvale: warning: %s: %s\n", path.c_str(), note.c_str());
    return PF_Err_NONE;
}

// The format, its version and the bit depth.
void checkHeader(const Json& root) {
    if (!root.isObject())
        bad("", "not a project");
    // The fallback is the expected text itself, so a file without "format" passes. The version and
    // the bit depth below have fallbacks that pass in the same way.
    std::string fmt = str(root, "format", kFormat, "");
    if (fmt != kFormat)
        bad("format", quoted(fmt) + " is not a project file format");
    // The upper bound is not kFormatVersion, so a newer file gets the message about its version
    // and not one about a range: version 2 passes whole and is then refused by the comparison.
    if (whole(root, "version", kFormatVersion, 1, INT32_MAX, "") > kFormatVersion)
        bad("version", "newer than this host reads (" + std::to_string(kFormatVersion) + ")");
    // The range alone lets 12 or 24 through, so the three depths are tested one by one below. A
    // depth of 64 already fails in whole as out of range.
    A_long depth = whole(root, "bit_depth", 8, 1, 32, "");
    if (depth != 8 && depth != 16 && depth != 32)
        bad("bit_depth", std::to_string(depth) + " is not 8, 16 or 32");
}

// A layer's effect list: only layers that render carry effects, and each effect is installed.
void checkLayerEffects(const Json& jl, const std::string& type, const std::string& lwhere, Host& host) {
    const std::vector<Json>* effects = objects(jl, "effects", lwhere);
    if (!effects)
        return;
    // An empty list has to pass for cameras and lights, because projectText writes "effects" for
    // every layer, even when there are none.
    if (!effects->empty() && (type == "camera" || type == "light"))
        bad(at(lwhere, "effects"), "a " + type + " carries no effects");
    for (size_t ei = 0; ei < effects->size(); ++ei) {
        std::string ewhere = at(at(lwhere, "effects"), ei);
        const Json* m = member((*effects)[ei], "match_name", Json::Type::String, ewhere);
        if (!m)
            bad(ewhere, "no match_name");
        // readEffect looks the same name up again and uses the result without a null test, so it
        // depends on this check having passed.
        if (!host.findPlugin(m->string()))
            bad(at(ewhere, "match_name"), "unknown effect " + quoted(m->string()));
    }
}

// The compositions a composition shows through its layers (of `count` in the file); its layers'
// effects checked on the way.
std::vector<Shown> checkCompLayers(const Json& jc, const std::string& cwhere, size_t count, Host& host) {
    std::vector<Shown> shows;
    const std::vector<Json>* layers = objects(jc, "layers", cwhere);
    for (size_t li = 0; layers && li < layers->size(); ++li) {
        const Json& jl = (*layers)[li];
        std::string lwhere = at(at(cwhere, "layers"), li);
        // The default type has to be the same as in makeLayer, or a layer without a "type" would
        // be checked as one kind and built as another.
        std::string type = str(jl, "type", "solid", lwhere);
        if (type == "comp") {
            if (!jl.has("composition"))
                bad(lwhere, "no \"composition\"");
            // The count is at least 1, since checkProject refuses an empty list. With three
            // compositions the value may be 0 to 2. It is checked this early because refuseNesting
            // uses it as an index.
            const A_long shown = whole(jl, "composition", 0, 0, A_long(count) - 1, lwhere);
            shows.push_back(Shown{size_t(shown), at(lwhere, "composition")});
        }
        checkLayerEffects(jl, type, lwhere, host);
    }
    return shows;
}

// What can be checked before the current project is touched: the header, the list of compositions,
// layers and effects, that every effect is installed and that no composition holds itself.
void checkProject(const Json& root, Host& host) {
    checkHeader(root);
    const std::vector<Json>* comps = objects(root, "compositions", "");
    // Later code builds on this: open follows the pointer to "compositions" without a null test,
    // and the highest allowed place, the count less 1, never becomes negative.
    if (!comps || comps->empty())
        bad("compositions", "no compositions");
    // The compositions each one shows, by place in the list, with the place of each layer in the file.
    std::vector<std::vector<Shown>> shows(comps->size());
    for (size_t c = 0; c < comps->size(); ++c)
        shows[c] = checkCompLayers((*comps)[c], at("compositions", c), comps->size(), host);
    refuseNesting(shows);
}

// Named streams of a layer or a mask ("streams": {"<selector>": ...}).
template <class Owner>
void readStreams(const Json& jo, Owner& owner, const char* unknown, const ranges::Range& times,
                 const std::string& where) {
    const Json* streams = member(jo, "streams", Json::Type::Object, where);
    if (!streams)
        return;
    for (auto& [key, js] : streams->members()) {
        std::string swhere = at(at(where, "streams"), quoted(key));
        std::optional<A_long> sel = selectorOf(key);
        // A key that is no whole number and a selector the owner does not have end in the same
        // fault. Streams the file does not mention are not touched and keep what the model gave
        // them when the layer or mask was made.
        Stream* s = sel ? owner.stream(*sel) : nullptr;
        if (!s)
            bad(swhere, unknown);
        readNumericStream(js, *s, times, swhere);
    }
}

// Reads a checked project's compositions into the (closed) project model. A fault in the file
// throws FileError; an effect that fails to set up is skipped and its error kept.
class ProjectReader {
public:
    // Keeps references, not copies, so model, host and path must outlive the reader. The path is
    // needed until the last layer is read, because footage paths may be relative to it.
    ProjectReader(ProjectModel& model, Host& host, const std::string& path)
        : model_(model), host_(host), path_(path) {}

    // Every composition first, so a layer may show one later in the list; then their layers.
    void readCompositions(const std::vector<Json>& comps) {
        for (size_t ci = 0; ci < comps.size(); ++ci)
            made_.push_back(readComposition(comps[ci], at("compositions", ci)));
        for (size_t ci = 0; ci < comps.size(); ++ci)
            readLayers(comps[ci], at("compositions", ci), *made_[ci]);
    }

    // The first error of an effect's setup, or none.
    PF_Err firstError() const { return first_err_; }

private:
    // Reads everything about a composition except its layers. The frame rate has to come before
    // the times and the duration, since their allowed ranges are computed from it. newComp is
    // called once size, rate and duration are known to be good; a fault in a later member leaves
    // the new composition in the model, where open removes it by closing the project.
    Item* readComposition(const Json& jc, const std::string& where) {
        const std::string name = str(jc, "name", "Comp", where);
        A_long w = whole(jc, "width", 0, ranges::kSide, where);
        A_long h = whole(jc, "height", 0, ranges::kSide, where);
        // whole does not check its fallback, so a missing side arrives here as 0 without a fault.
        // This test catches it before newComp is called.
        if (!jc.has("width") || !jc.has("height"))
            bad(where, "width and height must be 1 to " + std::to_string(kMaxCompSide));
        double fps = num(jc, "fps", 25, ranges::kFps, where);
        // Every time must fit the A_Time of the comp's time scale (100 units a frame).
        const ranges::Range times = ranges::time(fps);
        double dur = num(jc, "duration", 0, ranges::duration(fps), where);
        Item* item = model_.newComp(name, w, h, fps, dur);
        Comp& comp = *item->comp;
        comp.pixel_aspect = num(jc, "pixel_aspect", 1, ranges::kPixelAspect, where);
        comp.current_time = num(jc, "current_time", 0, times, where);
        if (const Json* wa = member(jc, "work_area", Json::Type::Array, where)) {
            // A list of exactly two numbers, start and duration. Both are read with the range for
            // times; the second is a length, so its sign is tested on its own.
            auto v = numbers(*wa, at(where, "work_area"), 2, 2, times);
            if (v[1] < 0)
                bad(at(at(where, "work_area"), 1), "a work area's duration must not be negative");
            comp.work_start = v[0];
            comp.work_duration = v[1];
        }
        if (const Json* bgj = member(jc, "background", Json::Type::Array, where))
            comp.bg = colour(*bgj, at(where, "background"));
        return item;
    }

    // The file lists layers bottom first, and they are made in that order. Within a layer the
    // order counts too: makeLayer creates it, then come its place, streams and masks, and the
    // effects last, so the rest of the layer has been read by the time its own effects are set up.
    // Layers further down the list do not exist yet at that point.
    void readLayers(const Json& jc, const std::string& where, Item& item) {
        const std::vector<Json>* layers = objects(jc, "layers", where);
        if (!layers)
            return;
        Comp& comp = *item.comp;
        const ranges::Range times = ranges::time(comp.fps);
        for (size_t li = 0; li < layers->size(); ++li) {
            const Json& jl = (*layers)[li];
            const std::string lwhere = at(at(where, "layers"), li);
            Layer* l = makeLayer(comp, item, jl, lwhere, times);
            readLayerPlace(comp, item, *l, jl, lwhere, times);
            readStreams(jl, *l, "unknown stream", times, lwhere);
            readMasks(*l, jl, lwhere, times);
            readEffects(*l, jl, lwhere, times);
        }
    }

    // The layer of the file's type, with its name and what its type carries.
    Layer* makeLayer(Comp& comp, const Item& item, const Json& jl, const std::string& lwhere,
                     const ranges::Range& times) {
        std::string type = str(jl, "type", "solid", lwhere);
        std::string lname = str(jl, "name", "", lwhere);
        Layer* l = nullptr;
        if (type == "solid") {
            // Without a "color" a solid is opaque white, and without a size it takes the size of
            // its composition.
            std::array<double, 4> c{1, 1, 1, 1};
            if (const Json* cj = member(jl, "color", Json::Type::Array, lwhere))
                c = colour(*cj, at(lwhere, "color"));
            A_long sw = whole(jl, "width", item.width, ranges::kSide, lwhere);
            A_long sh = whole(jl, "height", item.height, ranges::kSide, lwhere);
            l = model_.addSolid(comp, lname.empty() ? "Solid" : lname, c, sw, sh);
        } else if (type == "footage") {
            l = makeFootageLayer(comp, jl, lwhere);
            if (!lname.empty())
                l->name = lname;
        } else if (type == "null") {
            l = model_.addLayer(comp, AEGP_ObjectType_AV, lname.empty() ? "Null" : lname);
            l->flags |= AEGP_LayerFlag_NULL_LAYER;
        } else if (type == "camera") {
            const std::string kind = str(jl, "camera_type", kCameraTypes[0], lwhere);
            // The name is resolved before the layer is added, so an unknown one leaves no layer
            // behind.
            const A_long t = typeOf(kCameraTypes, kind, at(lwhere, "camera_type"), "camera");
            l = model_.addLayer(comp, AEGP_ObjectType_CAMERA, lname.empty() ? "Camera" : lname);
            l->camera_type = static_cast<AEGP_CameraType>(t);
        } else if (type == "light") {
            // Older files name no type: their lights were point lights.
            const std::string kind = str(jl, "light_type", "point", lwhere);
            const A_long t = typeOf(kLightTypes, kind, at(lwhere, "light_type"), "light");
            l = model_.addLayer(comp, AEGP_ObjectType_LIGHT, lname.empty() ? "Light" : lname);
            l->light_type = static_cast<AEGP_LightType>(t);
        } else if (type == "comp") {
            // Checked before: in the list, and no composition inside itself.
            Item& shown = *made_[size_t(whole(jl, "composition", 0, 0, A_long(made_.size()) - 1, lwhere))];
            l = model_.placeCompLayer(comp, shown);
            if (!lname.empty())
                l->name = lname;
        } else if (type == "text") {
            l = model_.addLayer(comp, AEGP_ObjectType_TEXT, lname.empty() ? "Text" : lname);
            readText(*l, jl, lwhere, times);
        } else {
            // bad throws, so l is set whenever the return below is reached. The caller, open, then
            // closes the project as far as it was read.
            bad(at(lwhere, "type"), "unknown layer type " + quoted(type));
        }
        return l;
    }

    Layer* makeFootageLayer(Comp& comp, const Json& jl, const std::string& lwhere) {
        std::string fp = str(jl, "path", "", lwhere);
        if (fp.empty())
            bad(lwhere, "no \"path\"");
        // A relative path is relative to the project file.
        if (fp[0] != '/') {
            // The project's folder, with its slash, is put in front: "/work/a.json" and
            // "clips/x.mov" give "/work/clips/x.mov". If the project path has no slash, the
            // footage path stays relative to the current directory.
            size_t slash = path_.find_last_of('/');
            if (slash != std::string::npos)
                fp = path_.substr(0, slash + 1) + fp;
        }
        std::string ferr;
        Layer* l = model_.addFootageLayer(comp, fp, &ferr);
        // A null layer means that the footage could not be added, and ferr then holds the reason.
        if (!l) {
            // The decoder's error starts with the path, which is quoted shortened.
            if (ferr.rfind(fp + ": ", 0) == 0)
                ferr.erase(0, fp.size() + 2);
            bad(at(lwhere, "path"), quoted(fp) + ": " + ferr);
        }
        return l;
    }

    // A text layer's text, its keys, size and colour.
    static void readText(Layer& l, const Json& jl, const std::string& lwhere, const ranges::Range& times) {
        l.text = str(jl, "text", "", lwhere);
        if (const std::vector<Json>* keys = objects(jl, "text_keyframes", lwhere)) {
            for (size_t i = 0; i < keys->size(); ++i) {
                const std::string kwhere = at(at(lwhere, "text_keyframes"), i);
                l.text_keys.emplace_back(num((*keys)[i], "time", 0, times, kwhere),
                                         str((*keys)[i], "text", "", kwhere));
            }
            settleTimedKeys(l.text_keys, [](auto& k) { return k.first; });
        }
        l.text_size = num(jl, "text_size", 48, ranges::kTextSize, lwhere);
        if (const Json* cj = member(jl, "text_color", Json::Type::Array, lwhere))
            l.text_colour = colour(*cj, at(lwhere, "text_color"));
    }

    // The layer's id (unique in its composition), flags and span.
    static void readLayerPlace(Comp& comp, const Item& item, Layer& l, const Json& jl,
                               const std::string& lwhere, const ranges::Range& times) {
        // A layer without an "id" keeps the one it got when the model created it.
        if (jl.has("id")) {
            A_long id = whole(jl, "id", 0, ranges::kId, lwhere);
            // The layer has already been added to the composition, so it has to be left out of the
            // comparison by its address.
            for (auto& other : comp.layers)
                if (other.get() != &l && other->id == id)
                    bad(at(lwhere, "id"), "duplicate layer id " + std::to_string(id));
            l.id = id;
            // The next id must stay above every id read: with 3 as the next one and a file id of
            // 7, it becomes 8. A smaller file id leaves it alone.
            comp.next_layer_id = std::max(comp.next_layer_id, id + 1);
        }
        if (jl.has("flags"))
            l.flags = whole(jl, "flags", 0, ranges::kFlags, lwhere);
        l.in_point = num(jl, "in_point", 0, times, lwhere);
        // Without its own duration a layer lasts as long as its composition.
        l.duration = num(jl, "duration", item.duration, ranges::duration(comp.fps), lwhere);
    }

    // Each mask is built completely while the local pointer owns it and joins the layer at the
    // end, so a fault on the way frees it and the layer never holds half a mask. The default name
    // counts the masks already read: an unnamed first mask becomes "Mask 1".
    static void readMasks(Layer& l, const Json& jl, const std::string& lwhere, const ranges::Range& times) {
        const std::vector<Json>* masks = objects(jl, "masks", lwhere);
        for (size_t mi = 0; masks && mi < masks->size(); ++mi) {
            const Json& jm = (*masks)[mi];
            const std::string mwhere = at(at(lwhere, "masks"), mi);
            auto m = std::make_unique<Mask>();
            m->id = whole(jm, "id", l.next_mask_id, ranges::kId, mwhere);
            m->name = str(jm, "name", "Mask " + std::to_string(l.masks.size() + 1), mwhere);
            m->outline.open = flag(jm, "open", false, mwhere);
            readVertices(jm, m->outline, mwhere);
            if (const std::vector<Json>* keys = objects(jm, "outline_keyframes", mwhere)) {
                for (size_t i = 0; i < keys->size(); ++i) {
                    const std::string kwhere = at(at(mwhere, "outline_keyframes"), i);
                    OutlineKey k;
                    k.time = num((*keys)[i], "time", 0, times, kwhere);
                    k.outline.open = flag((*keys)[i], "open", false, kwhere);
                    readVertices((*keys)[i], k.outline, kwhere);
                    m->outline_keys.push_back(std::move(k));
                }
                settleTimedKeys(m->outline_keys, [](auto& k) { return k.time; });
            }
            readStreams(jm, *m, "unknown mask stream", times, mwhere);
            // A mask without an "id" took the next one, so this also moves the counter on: from 1
            // to 2 in that case, or to 6 after a mask whose id is 5.
            l.next_mask_id = std::max(l.next_mask_id, m->id + 1);
            l.masks.push_back(std::move(m));
        }
    }

    // Effects: instance, values (arbitrary ones unflattened), then RESETUP with the flat data.
    void readEffects(Layer& l, const Json& jl, const std::string& lwhere, const ranges::Range& times) {
        const std::vector<Json>* effects = objects(jl, "effects", lwhere);
        for (size_t ei = 0; effects && ei < effects->size(); ++ei)
            readEffect(l, (*effects)[ei], at(at(lwhere, "effects"), ei), times);
    }

    // Builds one effect in a fixed order: the plug-in is set up, the instance is filled in and
    // handed to the layer, its streams are created, the saved parameters are read into them, and
    // the sequence set-up comes last. An error code from the plug-in is kept and reading goes on;
    // a fault in the file throws.
    void readEffect(Layer& l, const Json& je, const std::string& ewhere, const ranges::Range& times) {
        Plugin* p = host_.findPlugin(str(je, "match_name", "", ewhere));
        PF_Err err = host_.dispatch().ensureSetup(*p);
        // Without a working plug-in there is nothing to attach the saved values to, so the effect
        // is left out and the rest of the file is still read.
        if (err) {
            keepError(err);
            return;
        }
        auto e = std::make_unique<EffectInstance>();
        e->uid = model_.newUid();
        e->plugin = p;
        e->layer = &l;
        e->name = str(je, "name", p->name, ewhere);
        // The instance holds a pointer to itself. That stays right when the unique_ptr is moved
        // into the layer, because only the pointer moves and the object keeps its address.
        e->ref.instance = e.get();
        if (!flag(je, "active", true, ewhere))
            e->flags &= ~AEGP_EffectFlags_ACTIVE;
        e->group_dyn_flags = whole(je, "dynamic_flags", 0, ranges::kFlags, ewhere);
        const std::string seq = str(je, "sequence_data", "", ewhere);
        // e is empty once it has been moved into the layer, so the rest of the method works
        // through this plain pointer.
        EffectInstance* raw = e.get();
        // The instance is registered and owned by the layer before its streams or handles exist.
        // If a fault in a parameter throws later, closing the project finds the instance and
        // whatever it holds by then.
        model_.addLive(raw);
        l.effects.push_back(std::move(e));
        // Has to run before readParam, which looks its stream up in raw.streams and limits the
        // index by their number.
        host_.lifecycle().createStreams(*raw);
        const std::vector<Json>* params = objects(je, "params", ewhere);
        for (size_t pi = 0; params && pi < params->size(); ++pi)
            readParam(*raw, *p, (*params)[pi], at(at(ewhere, "params"), pi), times);
        // An error from the sequence set-up is only kept: the effect stays on the layer with the
        // parameters read so far.
        keepError(setUpSequence(*raw, seq, ewhere));
    }

    // One parameter's value, keys, expression and flags.
    void readParam(EffectInstance& raw, Plugin& p, const Json& jp, const std::string& pwhere,
                   const ranges::Range& times) {
        if (!jp.has("index"))
            bad(pwhere, "no index");
        // Place 0 is not accepted, as projectText never writes it. An effect with four streams
        // takes 1 to 3, so a file holding more parameters than the installed plug-in has is
        // refused.
        const int idx = whole(jp, "index", 0, 1, A_long(raw.streams.size()) - 1, pwhere);
        Stream& s = raw.streams[size_t(idx)];
        (void)str(jp, "name", "", pwhere); // for people reading the file: checked, not used
        // The static value is read before the keys, because each key starts as a copy of it and
        // overrides only what it names.
        readValue(p, idx, s, jp, s.value, pwhere);
        if (const std::vector<Json>* keys = objects(jp, "keyframes", pwhere)) {
            // Read in file order, then sorted once (settleKeys); the keys sit in the stream
            // meanwhile, so a fault on the way leaves nothing undisposed.
            s.keys.reserve(s.keys.size() + keys->size());
            for (size_t ki = 0; ki < keys->size(); ++ki) {
                const Json& jk = (*keys)[ki];
                const std::string kwhere = at(at(pwhere, "keyframes"), ki);
                Keyframe k{num(jk, "time", 0, times, kwhere), s.value};
                // Copying the static value also copied its handle. Left in place, the stream and
                // the key would share it, and readValue would dispose of the stream's own data
                // when it puts in the key's.
                k.value.arb = nullptr;
                s.keys.push_back(k);
                // The reference stays valid for the rest of this round, since the next push_back
                // comes only with the next key.
                Value& kv = s.keys.back().value;
                // An arbitrary key without data of its own gets a separate copy of the static
                // value, so each key holds its own handle. When "arb" is present, readValue below
                // makes the handle and no copy is needed.
                if (s.type == AEGP_StreamType_ARB && !jk.has("arb"))
                    host_.dispatch().arbCopy(p, idx, s.value.arb, &kv.arb);
                readValue(p, idx, s, jk, kv, kwhere);
            }
            // Keys dropped for being too close in time may hold a handle, which has to be disposed
            // of here because nothing refers to it afterwards.
            settleKeys(s.keys, [&](Value& v) {
                if (s.type == AEGP_StreamType_ARB)
                    host_.dispatch().arbDispose(p, idx, v.arb);
            });
        }
        // projectText writes the two expression members only when there is an expression, so
        // leaving both out means no expression, switched off.
        s.expression = str(jp, "expression", "", pwhere);
        s.expression_on = flag(jp, "expression_on", false, pwhere);
        if (jp.has("dynamic_flags"))
            s.dyn_flags = whole(jp, "dynamic_flags", 0, ranges::kFlags, pwhere);
        s.revision = model_.nextRevision();
    }

    // A value of the stream's type: arbitrary data unflattened, a layer reference or numbers.
    void readValue(Plugin& p, int idx, const Stream& s, const Json& j, Value& v, const std::string& vwhere) {
        // Fills in only what the file gives: when the member for the stream's type is missing, v
        // keeps what the caller put there. The static value then stays as the model created it,
        // and a key keeps its copy of the static value.
        if (s.type == AEGP_StreamType_ARB) {
            if (const Json* a = member(j, "arb", Json::Type::String, vwhere)) {
                std::vector<uint8_t> bytes;
                try {
                    bytes = base64Decode(a->string());
                } catch (const JsonError& x) {
                    bad(at(vwhere, "arb"), x.what());
                }
                PF_Handle hnd = nullptr;
                PF_Err aerr = host_.dispatch().arbUnflatten(p, idx, bytes, &hnd);
                // A call that reports no error but delivers no handle counts as damaged data too.
                // On this path v.arb has not been touched, so the stream or key still holds its
                // old handle when the fault is thrown.
                if (aerr || !hnd) {
                    host_.dispatch().arbDispose(p, idx, hnd);
                    bad(at(vwhere, "arb"), "damaged arbitrary data");
                }
                // The old handle is given up only now that the new one is known to be good.
                host_.dispatch().arbDispose(p, idx, v.arb);
                v.arb = hnd;
            }
        } else if (s.type == AEGP_StreamType_LAYER_ID) {
            v.layer_id = whole(j, "layer", v.layer_id, ranges::kLayerRef, vwhere);
        } else if (const Json* vj = member(j, "value", Json::Type::Array, vwhere)) {
            // The list must have exactly the stream's width, so a colour needs four numbers.
            // Unlike in readNumericStream, a short list is a fault here.
            const int wdt = valueWidth(s.type);
            if (wdt > 0)
                v.v = numbers(*vj, at(vwhere, "value"), size_t(wdt), size_t(wdt), ranges::kStreamValue);
        }
    }

    // RESETUP with the saved sequence data, or SETUP when there is none.
    PF_Err setUpSequence(EffectInstance& raw, const std::string& seq, const std::string& ewhere) {
        // projectText leaves "sequence_data" out when the flattened data is empty, so such an
        // effect starts with a fresh set-up.
        if (seq.empty())
            return host_.dispatch().cmdSequenceSetup(raw);
        std::vector<uint8_t> bytes;
        try {
            bytes = base64Decode(seq);
        } catch (const JsonError& x) {
            bad(at(ewhere, "sequence_data"), x.what());
        }
        // A null handle means that it could not be allocated. It is reported as an error code, not
        // thrown, so readEffect keeps it and the rest of the project is still read.
        PF_Handle flat = host_.handleFromBytes(bytes);
        return flat ? host_.dispatch().cmdSequenceResetup(raw, flat) : PF_Err_OUT_OF_MEMORY;
    }

    // Takes the result of any call, success included. The first error stays and later ones are
    // dropped, since open reports one code.
    void keepError(PF_Err err) {
        if (err && !first_err_)
            first_err_ = err;
    }

    ProjectModel& model_;
    Host& host_;
    const std::string& path_;
    // Parallel to the file's list: made_[i] is the composition read from compositions[i]. It is
    // filled completely before any layer is read, so a layer's "composition" can be used as an
    // index into it.
    std::vector<Item*> made_;
    PF_Err first_err_ = PF_Err_NONE;
};

} // namespace

// Builds the whole tree first and assigns text at the very end, so a failure leaves the caller's
// text as it was. The early returns all come from a plug-in that could not flatten its data. The
// member names and the order of numbers have to match what ProjectReader reads; a member added
// here needs a reader with a fallback, or files saved before it could no longer be opened.
PF_Err ProjectModel::projectText(std::string& text, std::string* error) {
    Json root = Json::object();
    root["format"] = kFormat;
    root["version"] = kFormatVersion;
    root["bit_depth"] = project_.bit_depth;
    Json comps = Json::array();
    // A layer names the composition it shows by its place in the list.
    std::vector<const Item*> comp_items;
    // Places count compositions only. If the project holds a solid, composition A, a footage item
    // and composition B, A is 0 and B is 1, the same places they get in the file's list.
    for (auto& item : project_.items)
        if (item->comp)
            comp_items.push_back(item.get());
    for (auto& item : project_.items) {
        if (!item->comp)
            continue;
        Comp& c = *item->comp;
        Json jc = Json::object();
        jc["name"] = item->name;
        jc["width"] = item->width;
        jc["height"] = item->height;
        jc["fps"] = c.fps;
        jc["duration"] = item->duration;
        jc["pixel_aspect"] = c.pixel_aspect;
        Json wa = Json::array();
        wa.push(c.work_start);
        wa.push(c.work_duration);
        jc["work_area"] = std::move(wa);
        jc["current_time"] = c.current_time;
        Json bg = Json::array();
        // Colours are held as alpha, red, green, blue and written as red, green, blue, alpha,
        // hence the order 1, 2, 3, 0. colour turns them back when reading.
        for (double v : {c.bg[1], c.bg[2], c.bg[3], c.bg[0]})
            bg.push(v);
        jc["background"] = std::move(bg);
        Json layers = Json::array();
        // Bottom first, so reopening stacks each new layer on top.
        for (auto it = c.layers.rbegin(); it != c.layers.rend(); ++it) {
            Layer& l = **it;
            Json jl = Json::object();
            jl["id"] = l.id;
            jl["name"] = l.name;
            jl["type"] = layerKind(l);
            jl["flags"] = l.flags;
            jl["in_point"] = l.in_point;
            jl["duration"] = l.duration;
            if (l.source && l.source->footage) {
                const Footage& f = *l.source->footage;
                // A solid has no file behind it, so its colour and size are written out. Other
                // footage is found again by its path and takes its size from there.
                if (f.signature == AEGP_FOOTAGE_SIGNATURE_SOLID) {
                    Json col = Json::array();
                    for (double v : {f.colour[1], f.colour[2], f.colour[3], f.colour[0]})
                        col.push(v);
                    jl["color"] = std::move(col);
                    jl["width"] = l.source->width;
                    jl["height"] = l.source->height;
                } else {
                    jl["path"] = f.path;
                }
            }
            if (l.source && l.source->comp)
                jl["composition"] =
                    int(std::find(comp_items.begin(), comp_items.end(), l.source) - comp_items.begin());
            if (l.object_type == AEGP_ObjectType_LIGHT)
                jl["light_type"] = typeName(kLightTypes, l.light_type);
            if (l.object_type == AEGP_ObjectType_CAMERA)
                jl["camera_type"] = typeName(kCameraTypes, l.camera_type);
            if (l.object_type == AEGP_ObjectType_TEXT) {
                jl["text"] = l.text;
                if (!l.text_keys.empty()) {
                    Json keys = Json::array();
                    for (auto& [time, text] : l.text_keys) {
                        Json jk = Json::object();
                        jk["time"] = time;
                        jk["text"] = text;
                        keys.push(std::move(jk));
                    }
                    jl["text_keyframes"] = std::move(keys);
                }
                jl["text_size"] = l.text_size;
                Json col = Json::array();
                for (double v : {l.text_colour[1], l.text_colour[2], l.text_colour[3], l.text_colour[0]})
                    col.push(v);
                jl["text_color"] = std::move(col);
            }
            Json transform = Json::object();
            // JSON member names are texts, so the selector is written as a decimal number, which
            // selectorOf turns back when the file is read.
            for (auto& [sel, s] : l.streams)
                transform[std::to_string(sel)] = numericStreamJson(s);
            jl["streams"] = std::move(transform);
            if (!l.masks.empty()) {
                Json masks = Json::array();
                for (auto& m : l.masks) {
                    Json jm = Json::object();
                    jm["id"] = m->id;
                    jm["name"] = m->name;
                    jm["open"] = m->outline.open;
                    jm["vertices"] = verticesJson(m->outline);
                    if (!m->outline_keys.empty()) {
                        Json keys = Json::array();
                        for (auto& k : m->outline_keys) {
                            Json jk = Json::object();
                            jk["time"] = k.time;
                            jk["open"] = k.outline.open;
                            jk["vertices"] = verticesJson(k.outline);
                            keys.push(std::move(jk));
                        }
                        jm["outline_keyframes"] = std::move(keys);
                    }
                    Json mstreams = Json::object();
                    // The result of stream is used without a null test, so every selector in the
                    // list must be one that a mask has.
                    for (A_long sel : kSavedMaskStreams)
                        mstreams[std::to_string(sel)] = numericStreamJson(*m->stream(sel));
                    jm["streams"] = std::move(mstreams);
                    masks.push(std::move(jm));
                }
                jl["masks"] = std::move(masks);
            }
            Json effects = Json::array();
            for (auto& e : l.effects) {
                Json je = Json::object();
                je["match_name"] = e->plugin->match_name;
                je["name"] = e->name;
                je["active"] = bool(e->flags & AEGP_EffectFlags_ACTIVE);
                je["dynamic_flags"] = e->group_dyn_flags;
                std::vector<uint8_t> flat;
                PF_Err err = host_.dispatch().flatSequenceData(*e, &flat);
                // The save stops here instead of writing a file that lacks this effect's data.
                if (err) {
                    if (error)
                        *error = e->plugin->match_name + ": cannot flatten its sequence data (error " +
                                 std::to_string(err) + ")";
                    return err;
                }
                // When the member is missing, setUpSequence runs a normal set-up instead of
                // restoring flat data.
                if (!flat.empty())
                    je["sequence_data"] = base64Encode(flat.data(), flat.size());
                Json params = Json::array();
                // Starts at 1, leaving out the stream at place 0. readParam refuses index 0 for
                // the same reason, so the two must change together.
                for (size_t i = 1; i < e->streams.size(); ++i) {
                    const Stream& s = e->streams[i];
                    Json jp = Json::object();
                    jp["index"] = int(i);
                    jp["name"] = s.name;
                    // Shared by the static value and the keys, so both have the same form. It adds
                    // at most one member, "arb", "layer" or "value", chosen by the stream's type;
                    // a type of width zero adds none. Only flattening can return an error.
                    auto valueJson = [&](const Value& v, Json& into) -> PF_Err {
                        if (s.type == AEGP_StreamType_ARB) {
                            std::vector<uint8_t> bytes;
                            PF_Err aerr = host_.dispatch().arbFlatten(*e->plugin, int(i), v.arb, &bytes);
                            if (aerr)
                                return aerr;
                            into["arb"] = base64Encode(bytes.data(), bytes.size());
                        } else if (s.type == AEGP_StreamType_LAYER_ID) {
                            into["layer"] = v.layer_id;
                        } else if (valueWidth(s.type) > 0) {
                            into["value"] = numbersJson(v, valueWidth(s.type));
                        }
                        return PF_Err_NONE;
                    };
                    if (PF_Err aerr = valueJson(s.value, jp)) {
                        if (error)
                            *error =
                                e->plugin->match_name + ": cannot flatten parameter " + std::to_string(i);
                        return aerr;
                    }
                    if (!s.keys.empty()) {
                        Json keys = Json::array();
                        keys.items().reserve(s.keys.size());
                        for (auto& k : s.keys) {
                            Json jk = Json::object();
                            jk["time"] = k.time;
                            // An error in one key gives up the whole text, like an error in the
                            // static value; the message says that it was a keyframe.
                            if (PF_Err aerr = valueJson(k.value, jk)) {
                                if (error)
                                    *error = e->plugin->match_name +
                                             ": cannot flatten a keyframe of parameter " + std::to_string(i);
                                return aerr;
                            }
                            keys.push(std::move(jk));
                        }
                        jp["keyframes"] = std::move(keys);
                    }
                    if (!s.expression.empty()) {
                        jp["expression"] = s.expression;
                        jp["expression_on"] = s.expression_on;
                    }
                    // Written only when not zero; without the member, readParam leaves the flags
                    // that the stream was created with.
                    if (s.dyn_flags)
                        jp["dynamic_flags"] = s.dyn_flags;
                    params.push(std::move(jp));
                }
                je["params"] = std::move(params);
                effects.push(std::move(je));
            }
            jl["effects"] = std::move(effects);
            layers.push(std::move(jl));
        }
        jc["layers"] = std::move(layers);
        comps.push(std::move(jc));
    }
    root["compositions"] = std::move(comps);
    text = root.dump(2) + "\n";
    return PF_Err_NONE;
}

// The text is complete before the file is touched, so an effect that cannot be flattened leaves
// the disk alone. Path and dirty flag change only after the write has succeeded; on failure the
// project still counts as unsaved under its old path.
PF_Err ProjectModel::save(const std::string& path, std::string* error) {
    std::string text;
    if (PF_Err err = projectText(text, error))
        return err;
    // Written whole under a temporary name and renamed into place: a failed write leaves the old file.
    std::string werr;
    if (!qrv_io::writeFileAtomically(path, text, &werr)) {
        if (error)
            *error = werr;
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    project_.path = absoluteProjectPath(path);
    project_.dirty = false;
    return PF_Err_NONE;
}

// Saves like save, but the new file replaces the old one only after it has been opened
// successfully from its temporary name. That opening closes the project in memory and loads it
// anew from the file, so every pointer to an item, layer or effect held from before the call is
// invalid afterwards, unless the method fails before it reaches open.
PF_Err ProjectModel::saveReadBack(const std::string& path, std::string* error) {
    std::string text;
    if (PF_Err err = projectText(text, error))
        return err;
    qrv_io::AtomicFile file(path);
    if (!file.open(error))
        return PF_Err_BAD_CALLBACK_PARAM;
    // A short write need not set errno, so it is cleared first, and EIO stands in when it is still
    // 0 afterwards.
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file.stream()) != text.size()) {
        file.fail("cannot write", errno ? errno : EIO, error);
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    // Closed before open reads the file, so that no bytes are still waiting in the stream's
    // buffer. The rename into place is a separate step, commit, further down.
    if (!file.close(error))
        return PF_Err_BAD_CALLBACK_PARAM;
    // Read back as any later open reads it; its faults name the file it was meant to be.
    const std::string temp = file.tempPath();
    std::string why;
    if (PF_Err err = open(temp, &why)) {
        file.discard();
        // Each search goes on after the path just put in, so replaced text is not searched again
        // and the loop ends even if the new path should contain the temporary one.
        for (size_t at = why.find(temp); at != std::string::npos; at = why.find(temp, at + path.size()))
            why.replace(at, temp.size(), path);
        // open starts its messages with the path, and the error below names it as well, so the
        // prefix is removed here.
        if (why.rfind(path + ": ", 0) == 0)
            why.erase(0, path.size() + 2);
        if (error)
            *error = path + ": not written, the project would not read back: " + why;
        return err;
    }
    if (!file.commit(error)) {
        // By now the model holds the project as read from the temporary file, under that file's
        // path. It is closed so that no project stays open under a name that was never put in
        // place.
        closeProject();
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    // open has set the path to the temporary name, so it is replaced by the real one.
    project_.path = absoluteProjectPath(path);
    project_.dirty = false;
    return PF_Err_NONE;
}

// Works in two phases. Parsing and checkProject run while the current project is still open, so a
// fault found there leaves it unchanged. After closeProject the new one is built, and a fault
// found then leaves no project open. An effect's error is different: the project stays open and
// the error is returned, so a result other than PF_Err_NONE does not by itself mean that nothing
// was opened.
PF_Err ProjectModel::open(const std::string& path, std::string* error, bool render_only) {
    Json root;
    if (PF_Err err = readProjectJson(path, root, error))
        return err;
    // Everything that can be checked is checked before the current project is touched.
    try {
        checkProject(root, host_);
    } catch (const FileError& e) {
        if (error)
            *error = path + ": " + e.what();
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    closeProject();
    // Set after closeProject and before the reader makes anything, so it belongs to the new
    // project from the start.
    project_.render_only = render_only;
    ProjectReader reader(*this, host_, path);
    try {
        project_.bit_depth = whole(root, "bit_depth", 8, 8, 32, "");
        // The pointer is used without a null test because checkProject has already refused a file
        // without compositions.
        reader.readCompositions(root.find("compositions")->items());
    } catch (const FileError& e) {
        if (error)
            *error = path + ": " + e.what();
        // Compositions, layers and effects read before the fault are already in the model; closing
        // removes them, so no half-read project stays open.
        closeProject();
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    project_.path = absoluteProjectPath(path);
    project_.dirty = false;
    // Asked for only after all layers have been read. The project is complete apart from effects
    // whose plug-in could not be set up, and its path is already in place.
    const PF_Err first_err = reader.firstError();
    if (first_err && error)
        *error = path + ": an effect failed to open (error " + std::to_string(first_err) + ")";
    return first_err;
}

} // namespace host
