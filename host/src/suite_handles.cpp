/*
 * Backs the handles the AEGP suites exchange with plug-ins. Effects, layers, comps, items and
 * masks are handed out as plain pointers and checked by searching the live project, while stream
 * references, outlines and worlds are heap objects owned here and recognised by membership in a
 * set. A handle passes through its look-up first, and only the pointer that returns may be
 * dereferenced. Stream values then travel through the conversion and range helpers below. Effect
 * references are merely counted, under a mutex, because the instances belong to the model.
 */
#include "host/src/suite_handles.h"

#include <cstring>
#include <map>
#include <mutex>

namespace host::suite {
namespace {

std::set<StreamRef*> g_refs;
std::set<AegpWorld*> g_worlds;
std::set<Outline*> g_outlines;
std::mutex g_effect_refs_mutex;
// An entry exists only while its count is above zero, so a missing key means nothing is left to
// give back.
std::map<const void*, size_t> g_effect_refs; // live references per instance

} // namespace

AEGP_MemHandle textHandle(const std::string& s) {
    // The extra byte is for the terminator, which c_str() supplies to the copy.
    Block* b = H().memory().allocate(s.size() + 1, true, true, "text");
    if (b)
        std::memcpy(b->data, s.c_str(), s.size() + 1);
    return b ? toMem(b) : nullptr;
}

AEGP_MemHandle utf16Handle(const std::string& s) {
    // UTF-8 to UTF-16.
    std::u16string u;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        char32_t cp = c;
        size_t n = 1;
        // A sequence is decoded only when all its bytes are present. A lead byte cut off by the
        // end of the string falls through with n = 1 and becomes one unit of its own value, so no
        // read passes the end.
        if (c >= 0xF0 && i + 3 < s.size() + 0) {
            cp = ((c & 7u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) |
                 (s[i + 3] & 0x3Fu);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < s.size()) {
            cp = ((c & 0xFu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            n = 2;
        }
        if (cp >= 0x10000) {
            // Code points above the 16-bit range become a surrogate pair. U+1F600 leaves 0xF600
            // here, whose upper ten bits give 0xD83D and lower ten 0xDE00.
            cp -= 0x10000;
            u += char16_t(0xD800 + (cp >> 10));
            u += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            u += char16_t(cp);
        }
        i += n;
    }
    Block* b = H().memory().allocate((u.size() + 1) * 2, true, true, "utf16");
    if (b)
        std::memcpy(b->data, u.c_str(), (u.size() + 1) * 2);
    return b ? toMem(b) : nullptr;
}

std::string fromUtf16(const A_UTF16Char* p) {
    std::string s;
    // A null pointer gives an empty string.
    for (; p && *p; ++p) {
        char32_t c = *p;
        // Reading p[1] stays within the text because *p is not the terminator. A surrogate without
        // its partner is not joined and goes out below as a three-byte sequence.
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        if (c < 0x80) {
            s += char(c);
        } else if (c < 0x800) {
            s += char(0xC0 | (c >> 6));
            s += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        } else {
            s += char(0xF0 | (c >> 18));
            s += char(0x80 | ((c >> 12) & 0x3F));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        }
    }
    return s;
}

// The cast pointer is only handed to the model for the check, not dereferenced here.
EffectInstance* eff(AEGP_EffectRefH h) {
    auto* e = reinterpret_cast<EffectInstance*>(h);
    return H().model().isLiveInstance(e) ? e : nullptr;
}

// Compares addresses across every comp of the project, so a stale handle is rejected without being
// read. The cost grows with the number of layers.
Layer* lay(AEGP_LayerH h) {
    auto* l = reinterpret_cast<Layer*>(h);
    if (!l)
        return nullptr;
    for (auto& item : H().project().items)
        if (item->comp)
            for (auto& p : item->comp->layers)
                if (p.get() == l)
                    return l;
    return nullptr;
}

Comp* compOf(AEGP_CompH h) {
    auto* c = reinterpret_cast<Comp*>(h);
    // The test of c matters: an item without a comp holds a null pointer, which a null handle
    // would otherwise match.
    for (auto& i : H().project().items)
        if (i->comp.get() == c && c)
            return c;
    return nullptr;
}

Item* itemOf(AEGP_ItemH h) {
    auto* it = reinterpret_cast<Item*>(h);
    for (auto& i : H().project().items)
        if (i.get() == it && it)
            return it;
    return nullptr;
}

// Also reports the layer that owns the mask when layer_out is given; on failure layer_out is left
// untouched.
Mask* maskOf(AEGP_MaskRefH h, Layer** layer_out) {
    auto* m = reinterpret_cast<Mask*>(h);
    if (!m)
        return nullptr;
    for (auto& item : H().project().items)
        if (item->comp)
            for (auto& l : item->comp->layers)
                for (auto& mask : l->masks)
                    if (mask.get() == m) {
                        if (layer_out)
                            *layer_out = l.get();
                        return m;
                    }
    return nullptr;
}

// Null passes through uncounted. Each call for the same instance adds one, so two hand-outs need
// two disposals.
AEGP_EffectRefH handOutEffect(EffectInstance* e) {
    if (e) {
        std::lock_guard lock(g_effect_refs_mutex);
        ++g_effect_refs[e];
    }
    return refOf(e);
}

bool disposeEffectRef(AEGP_EffectRefH h) {
    std::lock_guard lock(g_effect_refs_mutex);
    // Looks up the count alone and not the model, so a reference can still be given back after its
    // instance has gone.
    auto it = g_effect_refs.find(h);
    if (it == g_effect_refs.end())
        return false;
    if (--it->second == 0)
        g_effect_refs.erase(it);
    return true;
}

AEGP_StreamRefH newRef(StreamRef r) {
    auto* p = new StreamRef(r);
    g_refs.insert(p);
    return reinterpret_cast<AEGP_StreamRefH>(p);
}

StreamRef* ref(AEGP_StreamRefH h) {
    auto* r = reinterpret_cast<StreamRef*>(h);
    // Membership comes first, since the fields may be read only once the pointer is known to be
    // one of ours.
    if (!g_refs.count(r))
        return nullptr;
    // The reference can outlive what it names, so its target is checked again on each look-up: the
    // effect, the mask if set, and the layer when neither is.
    if (r->effect && !H().model().isLiveInstance(r->effect))
        return nullptr;
    if (r->mask && !maskOf(reinterpret_cast<AEGP_MaskRefH>(r->mask)))
        return nullptr;
    if (!r->effect && !r->mask && !lay(reinterpret_cast<AEGP_LayerH>(r->layer)))
        return nullptr;
    return r;
}

// Expects a reference that ref() has just accepted, as the effect and mask are dereferenced
// without another check.
Stream* streamOf(StreamRef* r) {
    if (!r)
        return nullptr;
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    if (r->kind == StreamRef::EffectParam)
        return size_t(r->index) < r->effect->streams.size() ? &r->effect->streams[size_t(r->index)] : nullptr;
    // The layer is looked up again because ref() skips it when an effect or mask is set.
    if (r->kind == StreamRef::LayerStream)
        return lay(reinterpret_cast<AEGP_LayerH>(r->layer)) ? r->layer->stream(r->index) : nullptr;
    if (r->kind == StreamRef::MaskStream)
        return r->mask->stream(r->index);
    return nullptr;
}

std::string placeOf(const Layer* layer, const Mask* mask) {
    std::string out = "layer \"" + (layer ? layer->name : std::string()) + "\"";
    if (mask)
        out += " mask \"" + mask->name + "\"";
    return out;
}

// Clamps only as many numbers as the stream type uses; other types, such as arbitrary data and
// layer ids, come back unchanged. A null r is accepted and only makes the record less specific.
Value keptInRange(StreamRef* r, const Stream& s, const Value& v) {
    int width = 0;
    switch (s.type) {
    case AEGP_StreamType_OneD:
        width = 1;
        break;
    case AEGP_StreamType_TwoD:
    case AEGP_StreamType_TwoD_SPATIAL:
        width = 2;
        break;
    case AEGP_StreamType_ThreeD:
    case AEGP_StreamType_ThreeD_SPATIAL:
        width = 3;
        break;
    case AEGP_StreamType_COLOR:
        width = 4;
        break;
    default:
        return v;
    }
    Value out = v;
    for (int i = 0; i < width; ++i) {
        const double in = v.v[size_t(i)];
        out.v[size_t(i)] = ranges::kStreamValue.clamp(in);
        if (out.v[size_t(i)] == in)
            continue;
        // One record for the value, naming its first number out of range.
        H().keepInRange(ranges::kStreamValue, in,
                        placeOf(r ? r->layer : nullptr, r ? r->mask : nullptr) + " stream " +
                            std::to_string(r ? r->index : 0) + " (\"" + s.name + "\")" +
                            (width > 1 ? " [" + std::to_string(i) + "]" : ""));
        // The remaining numbers are clamped silently. If the second of three is out of range, the
        // record names [1] and the third is still clamped here.
        for (int k = i + 1; k < width; ++k)
            out.v[size_t(k)] = ranges::kStreamValue.clamp(v.v[size_t(k)]);
        break;
    }
    return out;
}

void keepInRange(Outline& o, const std::string& what) {
    for (size_t i = 0; i < o.vertices.size(); ++i) {
        MaskVertex& m = o.vertices[i];
        // Reset for each vertex, so several bad coordinates in one vertex make one record carrying
        // the first bad value.
        bool noted = false;
        for (double* x : {&m.x, &m.y, &m.in_x, &m.in_y, &m.out_x, &m.out_y}) {
            const double kept = ranges::kStreamValue.clamp(*x);
            if (kept == *x)
                continue;
            if (!noted)
                H().keepInRange(ranges::kStreamValue, *x, what + " vertex " + std::to_string(i));
            noted = true;
            *x = kept;
        }
    }
}

bool disposeRef(AEGP_StreamRefH h) {
    auto* r = reinterpret_cast<StreamRef*>(h);
    // Erasing by address fails for null, foreign or already disposed handles, so delete runs at
    // most once per reference.
    if (!g_refs.erase(r))
        return false;
    delete r;
    return true;
}

// Stores a copy, so later changes to the source do not reach the outline handed out. It lives
// until disposeOutline or releaseSuiteObjects.
Outline* newOutline(const Outline& o) {
    auto* p = new Outline(o);
    g_outlines.insert(p);
    return p;
}

Outline* outlineOf(const void* h) {
    auto* o = static_cast<Outline*>(const_cast<void*>(h));
    return g_outlines.count(o) ? o : nullptr;
}

void disposeOutline(const void* h) {
    if (Outline* o = outlineOf(h)) {
        g_outlines.erase(o);
        delete o;
    }
}

AegpWorld* newWorld() {
    auto* w = new AegpWorld;
    g_worlds.insert(w);
    return w;
}

AegpWorld* world(AEGP_WorldH h) {
    auto* w = reinterpret_cast<AegpWorld*>(h);
    return g_worlds.count(w) ? w : nullptr;
}

// A pointer not in the set, null included, is ignored.
void disposeWorld(AegpWorld* w) {
    if (g_worlds.erase(w))
        delete w;
}

void toVal(const Stream& s, const Value& v, AEGP_StreamVal2& out) {
    // Clears the whole record first, so bytes outside the member written for this type are zero.
    std::memset(&out, 0, sizeof out);
    switch (s.type) {
    case AEGP_StreamType_COLOR:
        out.color = {v.v[0], v.v[1], v.v[2], v.v[3]};
        break;
    case AEGP_StreamType_ARB:
        out.arbH = v.arb;
        break;
    case AEGP_StreamType_LAYER_ID:
        out.layer_id = v.layer_id;
        break;
    default:
        // Writes all four numbers whatever the dimension; narrower types read the leading ones.
        out.four_d = {v.v[0], v.v[1], v.v[2], v.v[3]};
    }
}
Value fromVal(const Stream& s, const AEGP_StreamVal2& in) {
    Value v;
    switch (s.type) {
    case AEGP_StreamType_COLOR:
        // Colour numbers are kept alpha first, then red, green and blue.
        v.v = {in.color.alphaF, in.color.redF, in.color.greenF, in.color.blueF};
        break;
    case AEGP_StreamType_ARB:
        v.arb = in.arbH;
        break;
    case AEGP_StreamType_LAYER_ID:
        v.layer_id = in.layer_id;
        break;
    case AEGP_StreamType_OneD:
        v.v[0] = in.one_d;
        break;
    case AEGP_StreamType_TwoD:
    case AEGP_StreamType_TwoD_SPATIAL:
        v.v = {in.two_d.x, in.two_d.y, 0, 0};
        break;
    default:
        // Only the members that belong to the type are read, and the unused fourth number is set
        // to zero.
        v.v = {in.three_d.x, in.three_d.y, in.three_d.z, 0};
    }
    return v;
}
// A null time counts as 0. In comp time the layer's in point is subtracted: comp time 5 on a layer
// starting at 2 gives 3. An effect's own layer takes precedence over the one in the reference.
double layerTime(StreamRef* r, AEGP_LTimeMode mode, const A_Time* t) {
    double time = t ? timeOf(*t) : 0;
    Layer* l = r->effect ? r->effect->layer : r->layer;
    if (mode == AEGP_LTimeMode_CompTime && l)
        time -= l->in_point;
    return time;
}

} // namespace host::suite

namespace host {

// Effect references are not included; liveEffectRefs counts those.
size_t liveSuiteObjects() {
    using namespace suite;
    return g_refs.size() + g_worlds.size() + g_outlines.size() + livePartObjects();
}

size_t liveWorlds() {
    return suite::g_worlds.size();
}

size_t liveEffectRefs() {
    using namespace suite;
    std::lock_guard lock(g_effect_refs_mutex);
    size_t n = 0;
    // Sums the counts rather than the entries, so one instance handed out three times adds 3.
    for (auto& [e, count] : g_effect_refs)
        n += count;
    return n;
}

void registerAEGPSuites(SuiteTable& t) {
    registerMemorySuites(t);
    registerEffectSuites(t);
    registerStreamSuites(t);
    registerDynamicStreamSuites(t);
    registerKeyframeSuites(t);
    registerLayerSuites(t);
    registerItemSuites(t);
    registerCompSuites(t);
    registerWorldSuites(t);
}

// Every reference, world and outline handle given out earlier is invalid afterwards, and its
// look-up returns null unless a new object reuses the address. The returned count leaves out the
// effect references dropped here.
size_t releaseSuiteObjects() {
    using namespace suite;
    const size_t n = deleteAll(g_refs) + deleteAll(g_worlds) + deleteAll(g_outlines);
    std::lock_guard lock(g_effect_refs_mutex);
    g_effect_refs.clear(); // references name instances, which hold no memory of their own
    return n;
}

} // namespace host
