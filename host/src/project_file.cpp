// Project save and open: the host's own JSON format. Sequence data and arbitrary values are written
// flattened (base64) and come back through UNFLATTEN and SEQUENCE_RESETUP.
#include "host/src/project_model.h"

#include "host/src/host.h"
#include "host/src/json.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace host {
namespace {

const char* kFormat = "quorvale-project";
constexpr int kFormatVersion = 1;

int valueWidth(AEGP_StreamType t) {
    switch (t) {
    case AEGP_StreamType_OneD: return 1;
    case AEGP_StreamType_TwoD:
    case AEGP_StreamType_TwoD_SPATIAL: return 2;
    case AEGP_StreamType_ThreeD:
    case AEGP_StreamType_ThreeD_SPATIAL: return 3;
    case AEGP_StreamType_COLOR: return 4;
    default: return 0;
    }
}

const char* layerKind(const Layer& l) {
    switch (l.object_type) {
    case AEGP_ObjectType_CAMERA: return "camera";
    case AEGP_ObjectType_LIGHT: return "light";
    case AEGP_ObjectType_TEXT: return "text";
    default: break;
    }
    if (l.flags & AEGP_LayerFlag_NULL_LAYER)
        return "null";
    if (l.source && l.source->footage)
        return l.source->footage->signature == AEGP_FOOTAGE_SIGNATURE_SOLID ? "solid" : "footage";
    return "null";
}

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void bad(const std::string& where, const std::string& why) { throw FileError(where + ": " + why); }

double num(const Json& j, const std::string& key, double fallback, const std::string& where) {
    const Json* v = j.find(key);
    if (!v)
        return fallback;
    if (!v->isNumber())
        bad(where, "\"" + key + "\" is not a number");
    return v->number();
}

std::string str(const Json& j, const std::string& key, const std::string& fallback, const std::string& where) {
    const Json* v = j.find(key);
    if (!v)
        return fallback;
    if (!v->isString())
        bad(where, "\"" + key + "\" is not a text");
    return v->string();
}

std::array<double, 4> numbers(const Json& j, const std::string& where, size_t min, size_t max) {
    if (!j.isArray() || j.items().size() < min || j.items().size() > max)
        bad(where, "expected " + std::to_string(min) + " to " + std::to_string(max) + " numbers");
    std::array<double, 4> v{};
    for (size_t i = 0; i < j.items().size(); ++i) {
        if (!j.items()[i].isNumber())
            bad(where, "expected numbers");
        v[i] = j.items()[i].number();
    }
    return v;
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
        for (auto& k : s.keys) {
            Json jk = Json::object();
            jk["time"] = k.time;
            jk["value"] = numbersJson(k.value, valueWidth(s.type));
            keys.push(jk);
        }
        js["keyframes"] = keys;
    }
    return js;
}

void readNumericStream(const Json& js, Stream& s, const std::string& where) {
    int wdt = valueWidth(s.type);
    if (const Json* v = js.find("value"))
        s.value.v = numbers(*v, where, 1, size_t(std::max(wdt, 1)));
    if (const Json* keys = js.find("keyframes"))
        for (auto& jk : keys->items()) {
            Keyframe k{num(jk, "time", 0, where), {}};
            if (const Json* v = jk.find("value"))
                k.value.v = numbers(*v, where, 1, size_t(std::max(wdt, 1)));
            s.keys.push_back(k);
        }
    std::sort(s.keys.begin(), s.keys.end(),
              [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

constexpr A_long kSavedMaskStreams[] = {AEGP_MaskStream_OPACITY, AEGP_MaskStream_FEATHER,
                                        AEGP_MaskStream_EXPANSION};

} // namespace

PF_Err ProjectModel::save(const std::string& path, std::string* error) {
    Json root = Json::object();
    root["format"] = kFormat;
    root["version"] = kFormatVersion;
    root["bit_depth"] = project_.bit_depth;
    Json comps = Json::array();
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
        jc["work_area"] = wa;
        jc["current_time"] = c.current_time;
        Json bg = Json::array();
        for (double v : {c.bg[1], c.bg[2], c.bg[3], c.bg[0]})
            bg.push(v);
        jc["background"] = bg;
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
                if (f.signature == AEGP_FOOTAGE_SIGNATURE_SOLID) {
                    Json col = Json::array();
                    for (double v : {f.colour[1], f.colour[2], f.colour[3], f.colour[0]})
                        col.push(v);
                    jl["color"] = col;
                    jl["width"] = l.source->width;
                    jl["height"] = l.source->height;
                } else {
                    jl["path"] = f.path;
                }
            }
            if (l.object_type == AEGP_ObjectType_TEXT) {
                jl["text"] = l.text;
                jl["text_size"] = l.text_size;
            }
            Json transform = Json::object();
            for (auto& [sel, s] : l.streams)
                transform[std::to_string(sel)] = numericStreamJson(s);
            jl["streams"] = transform;
            if (!l.masks.empty()) {
                Json masks = Json::array();
                for (auto& m : l.masks) {
                    Json jm = Json::object();
                    jm["id"] = m->id;
                    jm["name"] = m->name;
                    jm["open"] = m->outline.open;
                    Json verts = Json::array();
                    for (auto& v : m->outline.vertices) {
                        Json jv = Json::array();
                        for (double x : {v.x, v.y, v.in_x, v.in_y, v.out_x, v.out_y})
                            jv.push(x);
                        verts.push(jv);
                    }
                    jm["vertices"] = verts;
                    Json mstreams = Json::object();
                    for (A_long sel : kSavedMaskStreams)
                        mstreams[std::to_string(sel)] = numericStreamJson(*m->stream(sel));
                    jm["streams"] = mstreams;
                    masks.push(jm);
                }
                jl["masks"] = masks;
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
                if (err) {
                    if (error)
                        *error = e->plugin->match_name + ": cannot flatten its sequence data (error " +
                                 std::to_string(err) + ")";
                    return err;
                }
                if (!flat.empty())
                    je["sequence_data"] = base64Encode(flat.data(), flat.size());
                Json params = Json::array();
                for (size_t i = 1; i < e->streams.size(); ++i) {
                    const Stream& s = e->streams[i];
                    Json jp = Json::object();
                    jp["index"] = int(i);
                    jp["name"] = s.name;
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
                            *error = e->plugin->match_name + ": cannot flatten parameter " + std::to_string(i);
                        return aerr;
                    }
                    if (!s.keys.empty()) {
                        Json keys = Json::array();
                        for (auto& k : s.keys) {
                            Json jk = Json::object();
                            jk["time"] = k.time;
                            if (PF_Err aerr = valueJson(k.value, jk)) {
                                if (error)
                                    *error = e->plugin->match_name + ": cannot flatten a keyframe of parameter " +
                                             std::to_string(i);
                                return aerr;
                            }
                            keys.push(jk);
                        }
                        jp["keyframes"] = keys;
                    }
                    if (!s.expression.empty()) {
                        jp["expression"] = s.expression;
                        jp["expression_on"] = s.expression_on;
                    }
                    if (s.dyn_flags)
                        jp["dynamic_flags"] = s.dyn_flags;
                    params.push(jp);
                }
                je["params"] = params;
                effects.push(je);
            }
            jl["effects"] = effects;
            layers.push(jl);
        }
        jc["layers"] = layers;
        comps.push(jc);
    }
    root["compositions"] = comps;
    std::string text = root.dump(2) + "\n";
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        if (!out || !(out << text) || !out.flush()) {
            if (error)
                *error = path + ": cannot write";
            return PF_Err_BAD_CALLBACK_PARAM;
        }
    }
    // Replace the old file only once the new one is complete.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        if (error)
            *error = path + ": cannot write";
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    project_.path = path;
    project_.dirty = false;
    return PF_Err_NONE;
}

PF_Err ProjectModel::open(const std::string& path, std::string* error, bool render_only) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = path + ": cannot open";
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    Json root;
    try {
        root = Json::parse(ss.str());
    } catch (const JsonError& e) {
        if (error)
            *error = path + ": " + e.what();
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    // Check everything that can be checked before the current project is touched.
    try {
        if (!root.isObject())
            bad(path, "not a project");
        std::string fmt = str(root, "format", kFormat, path);
        if (fmt != kFormat)
            bad(path, "not a project file");
        int depth = int(num(root, "bit_depth", 8, path));
        if (depth != 8 && depth != 16 && depth != 32)
            bad(path, "bit_depth must be 8, 16 or 32");
        const Json* comps = root.find("compositions");
        if (!comps || !comps->isArray() || comps->items().empty())
            bad(path, "no compositions");
        for (auto& jc : comps->items())
            if (const Json* layers = jc.find("layers"))
                for (auto& jl : layers->items())
                    if (const Json* effects = jl.find("effects"))
                        for (auto& je : effects->items()) {
                            std::string m = str(je, "match_name", "", path);
                            if (!host_.findPlugin(m))
                                bad(path, "unknown effect \"" + m + "\"");
                        }
    } catch (const FileError& e) {
        if (error)
            *error = e.what();
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    closeProject();
    project_.render_only = render_only;
    PF_Err first_err = PF_Err_NONE;
    try {
        project_.bit_depth = A_long(num(root, "bit_depth", 8, path));
        for (auto& jc : root.find("compositions")->items()) {
            std::string where = path + ": composition \"" + str(jc, "name", "Comp", path) + "\"";
            A_long w = A_long(num(jc, "width", 0, where)), h = A_long(num(jc, "height", 0, where));
            double fps = num(jc, "fps", 25, where), dur = num(jc, "duration", 0, where);
            if (w <= 0 || h <= 0 || w > 30000 || h > 30000)
                bad(where, "width and height must be 1 to 30000");
            if (!(fps > 0 && fps <= 1000))
                bad(where, "fps must be above 0");
            if (!(dur >= 0))
                bad(where, "duration must not be negative");
            Item* item = newComp(str(jc, "name", "Comp", where), w, h, fps, dur);
            Comp& comp = *item->comp;
            comp.pixel_aspect = num(jc, "pixel_aspect", 1, where);
            comp.current_time = num(jc, "current_time", 0, where);
            if (const Json* wa = jc.find("work_area")) {
                auto v = numbers(*wa, where + ": work_area", 2, 2);
                comp.work_start = v[0];
                comp.work_duration = v[1];
            }
            if (const Json* bgj = jc.find("background")) {
                auto v = numbers(*bgj, where + ": background", 3, 4);
                comp.bg = {bgj->items().size() > 3 ? v[3] : 1.0, v[0], v[1], v[2]};
            }
            const Json* layers = jc.find("layers");
            if (!layers)
                continue;
            if (!layers->isArray())
                bad(where, "\"layers\" is not a list");
            for (auto& jl : layers->items()) {
                std::string lwhere = where + ": layer \"" + str(jl, "name", "", where) + "\"";
                std::string type = str(jl, "type", "solid", lwhere);
                std::string name = str(jl, "name", "", lwhere);
                Layer* l = nullptr;
                if (type == "solid") {
                    std::array<double, 4> c{1, 1, 1, 1};
                    if (const Json* cj = jl.find("color")) {
                        auto v = numbers(*cj, lwhere + ": color", 3, 4);
                        c = {cj->items().size() > 3 ? v[3] : 1.0, v[0], v[1], v[2]};
                    }
                    A_long sw = A_long(num(jl, "width", w, lwhere)), sh = A_long(num(jl, "height", h, lwhere));
                    if (sw <= 0 || sh <= 0 || sw > 30000 || sh > 30000)
                        bad(lwhere, "width and height must be 1 to 30000");
                    l = addSolid(comp, name.empty() ? "Solid" : name, c, sw, sh);
                } else if (type == "footage") {
                    std::string fp = str(jl, "path", "", lwhere);
                    if (fp.empty())
                        bad(lwhere, "no \"path\"");
                    // A relative path is relative to the project file.
                    if (fp[0] != '/') {
                        size_t slash = path.find_last_of('/');
                        if (slash != std::string::npos)
                            fp = path.substr(0, slash + 1) + fp;
                    }
                    std::string ferr;
                    l = addFootageLayer(comp, fp, &ferr);
                    if (!l)
                        bad(lwhere, ferr);
                    if (!name.empty())
                        l->name = name;
                } else if (type == "null") {
                    l = addLayer(comp, AEGP_ObjectType_AV, name.empty() ? "Null" : name);
                    l->flags |= AEGP_LayerFlag_NULL_LAYER;
                } else if (type == "camera") {
                    l = addLayer(comp, AEGP_ObjectType_CAMERA, name.empty() ? "Camera" : name);
                } else if (type == "light") {
                    l = addLayer(comp, AEGP_ObjectType_LIGHT, name.empty() ? "Light" : name);
                } else if (type == "text") {
                    l = addLayer(comp, AEGP_ObjectType_TEXT, name.empty() ? "Text" : name);
                    l->text = str(jl, "text", "", lwhere);
                    l->text_size = num(jl, "text_size", 48, lwhere);
                } else {
                    bad(lwhere, "unknown layer type \"" + type + "\"");
                }
                if (jl.has("id")) {
                    A_long id = A_long(num(jl, "id", 0, lwhere));
                    if (id <= 0)
                        bad(lwhere, "id must be positive");
                    for (auto& other : comp.layers)
                        if (other.get() != l && other->id == id)
                            bad(lwhere, "duplicate layer id " + std::to_string(id));
                    l->id = id;
                    comp.next_layer_id = std::max(comp.next_layer_id, id + 1);
                }
                if (jl.has("flags"))
                    l->flags = A_long(num(jl, "flags", 0, lwhere));
                l->in_point = num(jl, "in_point", 0, lwhere);
                l->duration = num(jl, "duration", dur, lwhere);
                if (const Json* streams = jl.find("streams")) {
                    for (auto& [key, js] : streams->members()) {
                        Stream* s = l->stream(std::atoi(key.c_str()));
                        if (!s)
                            bad(lwhere, "unknown stream " + key);
                        readNumericStream(js, *s, lwhere + ": stream " + key);
                    }
                }
                if (const Json* masks = jl.find("masks")) {
                    if (!masks->isArray())
                        bad(lwhere, "\"masks\" is not a list");
                    for (auto& jm : masks->items()) {
                        auto m = std::make_unique<Mask>();
                        m->id = A_long(num(jm, "id", l->next_mask_id, lwhere));
                        m->name = str(jm, "name", "Mask " + std::to_string(l->masks.size() + 1), lwhere);
                        const Json* open_flag = jm.find("open");
                        m->outline.open = open_flag && open_flag->isBool() && open_flag->boolean();
                        if (const Json* verts = jm.find("vertices")) {
                            if (!verts->isArray())
                                bad(lwhere, "mask vertices are not a list");
                            for (auto& jv : verts->items()) {
                                if (!jv.isArray() || jv.items().size() != 6)
                                    bad(lwhere, "a mask vertex needs 6 numbers");
                                double x[6];
                                for (size_t k = 0; k < 6; ++k) {
                                    if (!jv.items()[k].isNumber())
                                        bad(lwhere, "a mask vertex needs 6 numbers");
                                    x[k] = jv.items()[k].number();
                                }
                                m->outline.vertices.push_back(MaskVertex{x[0], x[1], x[2], x[3], x[4], x[5]});
                            }
                        }
                        if (const Json* mstreams = jm.find("streams")) {
                            for (auto& [key, js] : mstreams->members()) {
                                Stream* s = m->stream(std::atoi(key.c_str()));
                                if (!s)
                                    bad(lwhere, "unknown mask stream " + key);
                                readNumericStream(js, *s, lwhere + ": mask stream " + key);
                            }
                        }
                        l->next_mask_id = std::max(l->next_mask_id, m->id + 1);
                        l->masks.push_back(std::move(m));
                    }
                }
                // Effects: instance, values (arbitrary ones unflattened), then RESETUP with the flat data.
                const Json* effects = jl.find("effects");
                if (!effects)
                    continue;
                for (auto& je : effects->items()) {
                    Plugin* p = host_.findPlugin(str(je, "match_name", "", lwhere));
                    std::string ewhere = lwhere + ": effect \"" + p->match_name + "\"";
                    PF_Err err = host_.dispatch().ensureSetup(*p);
                    if (err) {
                        first_err = first_err ? first_err : err;
                        continue;
                    }
                    auto e = std::make_unique<EffectInstance>();
                    e->uid = next_uid_++;
                    e->plugin = p;
                    e->layer = l;
                    e->name = str(je, "name", p->name, ewhere);
                    e->ref.instance = e.get();
                    const Json* active = je.find("active");
                    if (active && active->isBool() && !active->boolean())
                        e->flags &= ~AEGP_EffectFlags_ACTIVE;
                    e->group_dyn_flags = A_long(num(je, "dynamic_flags", 0, ewhere));
                    EffectInstance* raw = e.get();
                    live_instances_.insert(raw);
                    l->effects.push_back(std::move(e));
                    host_.lifecycle().createStreams(*raw);
                    if (const Json* params = je.find("params")) {
                        for (auto& jp : params->items()) {
                            int idx = int(num(jp, "index", -1, ewhere));
                            if (idx <= 0 || size_t(idx) >= raw->streams.size())
                                bad(ewhere, "parameter index " + std::to_string(idx) + " out of range");
                            Stream& s = raw->streams[size_t(idx)];
                            std::string pwhere = ewhere + ": parameter " + std::to_string(idx);
                            auto readValue = [&](const Json& j, Value& v) {
                                if (s.type == AEGP_StreamType_ARB) {
                                    if (const Json* a = j.find("arb")) {
                                        if (!a->isString())
                                            bad(pwhere, "\"arb\" is not a text");
                                        std::vector<uint8_t> bytes;
                                        try {
                                            bytes = base64Decode(a->string());
                                        } catch (const JsonError& x) {
                                            bad(pwhere, x.what());
                                        }
                                        PF_Handle h = nullptr;
                                        PF_Err aerr = host_.dispatch().arbUnflatten(*p, idx, bytes, &h);
                                        if (aerr || !h) {
                                            host_.dispatch().arbDispose(*p, idx, h);
                                            bad(pwhere, "damaged arbitrary data");
                                        }
                                        host_.dispatch().arbDispose(*p, idx, v.arb);
                                        v.arb = h;
                                    }
                                } else if (s.type == AEGP_StreamType_LAYER_ID) {
                                    v.layer_id = A_long(num(j, "layer", v.layer_id, pwhere));
                                } else if (const Json* vj = j.find("value")) {
                                    int wdt = valueWidth(s.type);
                                    if (wdt > 0)
                                        v.v = numbers(*vj, pwhere, size_t(wdt), size_t(wdt));
                                }
                            };
                            readValue(jp, s.value);
                            if (const Json* keys = jp.find("keyframes")) {
                                for (auto& jk : keys->items()) {
                                    Keyframe k{num(jk, "time", 0, pwhere), {}};
                                    k.value = s.value;
                                    k.value.arb = nullptr;
                                    if (s.type == AEGP_StreamType_ARB && !jk.has("arb"))
                                        host_.dispatch().arbCopy(*p, idx, s.value.arb, &k.value.arb);
                                    readValue(jk, k.value);
                                    // Keys are unique per time: a later key at a time replaces the earlier.
                                    auto same = std::find_if(s.keys.begin(), s.keys.end(), [&](const Keyframe& kk) {
                                        return std::fabs(kk.time - k.time) < 1e-9;
                                    });
                                    if (same != s.keys.end()) {
                                        if (s.type == AEGP_StreamType_ARB)
                                            host_.dispatch().arbDispose(*p, idx, same->value.arb);
                                        same->value = k.value;
                                        continue;
                                    }
                                    auto pos = std::upper_bound(
                                        s.keys.begin(), s.keys.end(), k.time,
                                        [](double t, const Keyframe& kk) { return t < kk.time; });
                                    s.keys.insert(pos, k);
                                }
                            }
                            s.expression = str(jp, "expression", "", pwhere);
                            if (const Json* on = jp.find("expression_on"))
                                s.expression_on = on->isBool() && on->boolean();
                            if (jp.has("dynamic_flags"))
                                s.dyn_flags = A_long(num(jp, "dynamic_flags", 0, pwhere));
                            s.revision = ++revision_;
                        }
                    }
                    std::string seq = str(je, "sequence_data", "", ewhere);
                    if (!seq.empty()) {
                        std::vector<uint8_t> bytes;
                        try {
                            bytes = base64Decode(seq);
                        } catch (const JsonError& x) {
                            bad(ewhere, x.what());
                        }
                        PF_Handle flat = host_.handleFromBytes(bytes);
                        err = flat ? host_.dispatch().cmdSequenceResetup(*raw, flat) : PF_Err_OUT_OF_MEMORY;
                    } else {
                        err = host_.dispatch().cmdSequenceSetup(*raw);
                    }
                    if (err && !first_err)
                        first_err = err;
                }
            }
        }
    } catch (const FileError& e) {
        if (error)
            *error = e.what();
        closeProject();
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    project_.path = path;
    project_.dirty = false;
    if (first_err && error)
        *error = path + ": an effect failed to open (error " + std::to_string(first_err) + ")";
    return first_err;
}

} // namespace host
