// AEGP and PF suites over layer parts and rendering: layer masks, mask outlines, path data,
// collections, cameras, footage, render options, rendering and compositing.
#include "host/src/host.h"
#include "host/src/host_lock.h"
#include "host/src/suite_handles.h"
#include "host/src/text_layer.h"
#include "host/src/world_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

using namespace suite;

// ---- Layer masks ----
A_Err lmNum(AEGP_LayerH h, A_long* n) {
    // The injected error is looked up before the arguments are checked, so a forced failure wins
    // even over a bad handle.
    if (A_Err injectedErr = H().injected("AEGP_GetLayerNumMasks"))
        return injectedErr;
    Layer* l = lay(h);
    if (!l || !n)
        return kBad;
    *n = A_long(l->masks.size());
    return 0;
}
A_Err lmByIndex(AEGP_LayerH h, A_long i, AEGP_MaskRefH* out) {
    if (A_Err injectedErr = H().injected("AEGP_GetLayerMaskByIndex"))
        return injectedErr;
    Layer* l = lay(h);
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // number.
    if (!l || !out || i < 0 || size_t(i) >= l->masks.size())
        return kBad;
    *out = reinterpret_cast<AEGP_MaskRefH>(l->masks[size_t(i)].get());
    // Only a successful lookup is recorded; a bad layer or index returns earlier and leaves no
    // entry.
    H().record("AEGP_GetLayerMaskByIndex", std::to_string(i));
    return 0;
}
// Mask references point into the project: nothing to free, but counted so tests can pair them.
A_Err lmDispose(AEGP_MaskRefH) {
    // The call is recorded even when an error is injected, so pairing counts still match in
    // failure tests.
    H().record("AEGP_DisposeMask");
    return H().injected("AEGP_DisposeMask");
}
A_Err lmID(AEGP_MaskRefH h, AEGP_MaskIDVal* id) {
    Mask* m = maskOf(h);
    if (!m || !id)
        return kBad;
    *id = m->id;
    return 0;
}
A_Err lmCreate(AEGP_LayerH h, AEGP_MaskRefH* out, A_long* index) {
    Layer* l = lay(h);
    if (!l || !out)
        return kBad;
    *out = reinterpret_cast<AEGP_MaskRefH>(H().addMask(*l));
    // The index is taken as the last position, which relies on addMask appending. With two masks
    // already on the layer, the new one is reported as 2.
    if (index)
        *index = A_long(l->masks.size() - 1);
    return 0;
}
A_Err lmDelete(AEGP_MaskRefH h) {
    Layer* l = nullptr;
    Mask* m = maskOf(h, &l);
    if (!m)
        return kBad;
    // maskOf has filled l with the owning layer. The mask is matched by address, not by id or
    // name, and dropping its entry from the list moves later masks down one index.
    l->masks.erase(std::remove_if(l->masks.begin(), l->masks.end(), [&](auto& p) { return p.get() == m; }),
                   l->masks.end());
    return 0;
}
A_Err lmName(AEGP_MaskRefH h, A_char* name) {
    Mask* m = maskOf(h);
    if (!m || !name)
        return kBad;
    // The caller's buffer must hold AEGP_MAX_ITEM_NAME_SIZE bytes. A longer name is cut to fit,
    // and the terminator is always written.
    std::snprintf(name, AEGP_MAX_ITEM_NAME_SIZE, "%s", m->name.c_str());
    return 0;
}
A_Err lmSetName(AEGP_MaskRefH h, const A_char* name) {
    Mask* m = maskOf(h);
    if (!m || !name)
        return kBad;
    m->name = name;
    return 0;
}
const AEGP_LayerMaskSuite6 kLayerMask = {locked<lmNum>,  locked<lmByIndex>, locked<lmDispose>,
                                         locked<lmID>,   locked<lmCreate>,  locked<lmDelete>,
                                         locked<lmName>, locked<lmSetName>};

// ---- Mask outlines ----
Outline* ol(AEGP_MaskOutlineValH h) {
    return outlineOf(h);
}
// A closed outline has one more segment, from the last vertex back to the first: four vertices
// give 4 segments closed and 3 open. The early return for an empty outline keeps the open case
// from giving -1.
A_long segments(const Outline& o) {
    A_long n = A_long(o.vertices.size());
    if (n == 0)
        return 0;
    return o.open ? n - 1 : n;
}
A_Err moIsOpen(AEGP_MaskOutlineValH h, A_Boolean* open) {
    if (A_Err injectedErr = H().injected("AEGP_IsMaskOutlineOpen"))
        return injectedErr;
    Outline* o = ol(h);
    if (!o || !open)
        return kBad;
    *open = o->open;
    return 0;
}
A_Err moSetOpen(AEGP_MaskOutlineValH h, A_Boolean open) {
    Outline* o = ol(h);
    if (!o)
        return kBad;
    // Only the flag changes, not the vertices, but the segment count follows it: opening a closed
    // outline of four vertices takes it from 4 segments to 3.
    o->open = open;
    return 0;
}
A_Err moNumSegments(AEGP_MaskOutlineValH h, A_long* n) {
    if (A_Err injectedErr = H().injected("AEGP_GetMaskOutlineNumSegments"))
        return injectedErr;
    Outline* o = ol(h);
    if (!o || !n)
        return kBad;
    *n = segments(*o);
    return 0;
}
// Shared by moVertex and pdVertex, which each look up their own injected error first, so both
// suites apply the same index rules. Tangents are copied as stored, as offsets from the vertex
// rather than positions.
A_Err vertexOf(AEGP_MaskOutlineValH h, A_long i, AEGP_MaskVertex* v) {
    Outline* o = ol(h);
    if (!o || !v || i < 0 || size_t(i) >= o->vertices.size())
        return kBad;
    const MaskVertex& m = o->vertices[size_t(i)];
    *v = PF_PathVertex{m.x, m.y, m.in_x, m.in_y, m.out_x, m.out_y};
    return 0;
}
A_Err moVertex(AEGP_MaskOutlineValH h, A_long i, AEGP_MaskVertex* v) {
    if (A_Err injectedErr = H().injected("AEGP_GetMaskOutlineVertexInfo"))
        return injectedErr;
    return vertexOf(h, i, v);
}
A_Err moSetVertex(AEGP_MaskOutlineValH h, A_long i, const AEGP_MaskVertex* v) {
    Outline* o = ol(h);
    if (!o || !v || i < 0 || size_t(i) >= o->vertices.size())
        return kBad;
    o->vertices[size_t(i)] = MaskVertex{v->x, v->y, v->tan_in_x, v->tan_in_y, v->tan_out_x, v->tan_out_y};
    return 0;
}
A_Err moCreateVertex(AEGP_MaskOutlineValH h, A_long i) {
    Outline* o = ol(h);
    // Unlike the other vertex calls, an index equal to the size is allowed here and appends. With
    // three vertices, 0 to 3 are accepted.
    if (!o || i < 0 || size_t(i) > o->vertices.size())
        return kBad;
    // The new vertex starts with default values, and vertices from i onwards move up one. The
    // caller gives it a position with moSetVertex.
    o->vertices.insert(o->vertices.begin() + i, MaskVertex{});
    return 0;
}
A_Err moDeleteVertex(AEGP_MaskOutlineValH h, A_long i) {
    Outline* o = ol(h);
    if (!o || i < 0 || size_t(i) >= o->vertices.size())
        return kBad;
    // Later vertices move down one index, so a caller deleting several should work from the
    // highest index to the lowest.
    o->vertices.erase(o->vertices.begin() + i);
    return 0;
}
A_Err moNumVertices(AEGP_MaskOutlineValH h, A_long* n) {
    Outline* o = ol(h);
    if (!o || !n)
        return kBad;
    *n = A_long(o->vertices.size());
    return 0;
}
const AEGP_MaskOutlineSuite3 kMaskOutline = {
    locked<moIsOpen>,    locked<moSetOpen>,      locked<moNumSegments>,  locked<moVertex>,
    locked<moSetVertex>, locked<moCreateVertex>, locked<moDeleteVertex>, locked<moNumVertices>};

// ---- PF Path Data: cubic segments evaluated by arc length ----
struct SegPrep {
    uint32_t magic = 0x51534547; // 'QSEG'
    // p[0] and p[3] are the segment's end points, and p[1] and p[2] are the absolute positions of
    // its two handles.
    double p[4][2];
    // The two arrays run in parallel and both begin with 0. The lengths never decrease, which the
    // binary search in pdEval depends on.
    std::vector<double> t, length; // cumulative length at each sample
};
// Holds the preparations still alive. It is what makes a handle valid, and it lets leftovers be
// counted and freed at the end.
std::vector<SegPrep*> g_preps;

// Takes the address of the caller's handle, as the path data calls pass it. The pointer is only
// compared with the registry and not read through, so a handle that was already cleaned up gives
// null.
SegPrep* prepOf(PF_PathSegPrepPtr* p) {
    if (!p || !*p)
        return nullptr;
    auto* s = reinterpret_cast<SegPrep*>(*p);
    return std::find(g_preps.begin(), g_preps.end(), s) != g_preps.end() ? s : nullptr;
}

void bezier(const double p[4][2], double t, double& x, double& y) {
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    x = a * p[0][0] + b * p[1][0] + c * p[2][0] + d * p[3][0];
    y = a * p[0][1] + b * p[1][1] + c * p[2][1] + d * p[3][1];
}

PF_Err pdIsOpen(PF_ProgPtr, PF_PathOutlinePtr path, PF_Boolean* open) {
    Outline* o = outlineOf(path);
    if (!o || !open)
        return kBad;
    *open = o->open;
    return PF_Err_NONE;
}
PF_Err pdNumSegments(PF_ProgPtr, PF_PathOutlinePtr path, A_long* n) {
    if (A_Err injectedErr = H().injected("PF_PathNumSegments"))
        return injectedErr;
    Outline* o = outlineOf(path);
    if (!o || !n)
        return kBad;
    *n = segments(*o);
    return PF_Err_NONE;
}
PF_Err pdVertex(PF_ProgPtr, PF_PathOutlinePtr path, A_long i, PF_PathVertex* v) {
    if (A_Err injectedErr = H().injected("PF_PathVertexInfo"))
        return injectedErr;
    return vertexOf(reinterpret_cast<AEGP_MaskOutlineValH>(path), i, v);
}
// Copies the segment's control points and builds a table of length against t. Later calls read
// only this copy, so editing the outline afterwards does not change a preparation already made.
PF_Err pdPrepare(PF_ProgPtr, PF_PathOutlinePtr path, A_long seg, A_long frequency, PF_PathSegPrepPtr* out) {
    if (A_Err injectedErr = H().injected("PF_PathPrepareSegLength"))
        return injectedErr;
    Outline* o = outlineOf(path);
    if (!o || !out || seg < 0 || seg >= segments(*o))
        return kBad;
    const MaskVertex& a = o->vertices[size_t(seg)];
    // The modulo closes the outline: with four vertices, segment 3 runs from vertex 3 to vertex 0.
    // For an open outline segments() stops one earlier, so the wrap is not reached.
    const MaskVertex& b = o->vertices[(size_t(seg) + 1) % o->vertices.size()];
    auto* s = new SegPrep;
    // Tangents are offsets, so they are added to their vertex. A vertex at (10, 0) with an out
    // tangent of (5, 0) gives a handle at (15, 0).
    double pts[4][2] = {{a.x, a.y}, {a.x + a.out_x, a.y + a.out_y}, {b.x + b.in_x, b.y + b.in_y}, {b.x, b.y}};
    std::memcpy(s->p, pts, sizeof pts);
    // The clamp keeps n between 16 and 65536. A frequency of zero or less still gives 16 steps, so
    // the division by n below is valid and the table has a bounded size.
    int n = std::clamp(int(frequency), 1, 4096) * 16;
    double px = a.x, py = a.y, total = 0;
    s->t.push_back(0);
    s->length.push_back(0);
    // Adds up straight chords between neighbouring samples, so the total comes out at or slightly
    // under the true arc length and gets closer as the frequency rises. The finished table has n +
    // 1 entries.
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, x, y;
        bezier(s->p, t, x, y);
        total += std::hypot(x - px, y - py);
        px = x;
        py = y;
        s->t.push_back(t);
        s->length.push_back(total);
    }
    g_preps.push_back(s);
    *out = reinterpret_cast<PF_PathSegPrepPtr>(s);
    return PF_Err_NONE;
}
// The path and segment arguments are ignored, as the preparation already holds the whole curve.
// The answer is the last running total, and the table always has at least its starting 0.
PF_Err pdLength(PF_ProgPtr, PF_PathOutlinePtr, A_long, PF_PathSegPrepPtr* prep, PF_FpLong* length) {
    if (A_Err injectedErr = H().injected("PF_PathGetSegLength"))
        return injectedErr;
    SegPrep* s = prepOf(prep);
    if (!s || !length)
        return kBad;
    *length = s->length.back();
    return PF_Err_NONE;
}
// Turns a distance along the curve into t by searching the length table, then evaluates the curve
// itself at that t. The point therefore lies on the curve, not on a chord between samples.
PF_Err pdEval(PF_ProgPtr, PF_PathOutlinePtr, PF_PathSegPrepPtr* prep, A_long, PF_FpLong length, PF_FpLong* x,
              PF_FpLong* y) {
    if (A_Err injectedErr = H().injected("PF_PathEvalSegLength"))
        return injectedErr;
    SegPrep* s = prepOf(prep);
    if (!s || !x || !y)
        return kBad;
    // Distances outside the segment are pulled to its ends: a negative one gives the start point,
    // and one past the total gives the end point.
    double len = std::clamp(length, 0.0, s->length.back());
    // Finds the first sample whose length is not less than len, so the wanted point lies between
    // samples i - 1 and i. A len of 0 matches the first entry and gives i = 0, which has no
    // earlier sample to interpolate from.
    size_t i = size_t(std::lower_bound(s->length.begin(), s->length.end(), len) - s->length.begin());
    double t = 0;
    if (i == 0) {
        t = 0;
    } else if (i >= s->length.size()) {
        t = 1;
    } else {
        // Interpolates linearly between the two samples. With lengths 10 and 20 at t 0.25 and 0.5,
        // a len of 15 gives f = 0.5 and t = 0.375.
        double l0 = s->length[i - 1], l1 = s->length[i];
        double f = l1 > l0 ? (len - l0) / (l1 - l0) : 0;
        t = s->t[i - 1] + (s->t[i] - s->t[i - 1]) * f;
    }
    bezier(s->p, t, *x, *y);
    return PF_Err_NONE;
}
PF_Err pdCleanup(PF_ProgPtr, PF_PathOutlinePtr, A_long, PF_PathSegPrepPtr* prep) {
    SegPrep* s = prepOf(prep);
    if (!s)
        return kBad;
    // The entry leaves the registry before the memory is freed, so a second cleanup through a copy
    // of the handle is refused.
    g_preps.erase(std::find(g_preps.begin(), g_preps.end(), s));
    delete s;
    *prep = nullptr;
    // The injected error is returned only after the work is done, so a forced failure here does
    // not leave a preparation alive.
    return H().injected("PF_PathCleanupSegLength");
}
const PF_PathDataSuite1 kPathData = {locked<pdIsOpen>,  locked<pdNumSegments>, locked<pdVertex>,
                                     locked<pdPrepare>, locked<pdLength>,      locked<pdEval>,
                                     locked<pdCleanup>};

// ---- Text layers: glyph outlines at a time ----
struct TextOutlines {
    std::vector<Outline*> outlines; // handed out through the outline registry: usable as PF paths
};
// Registry of live sets, used in the same way as g_preps: a handle is valid only while its pointer
// is in the list.
std::vector<TextOutlines*> g_text_outlines;
TextOutlines* textOutlinesOf(AEGP_TextOutlinesH h) {
    auto* t = reinterpret_cast<TextOutlines*>(h);
    return std::find(g_text_outlines.begin(), g_text_outlines.end(), t) != g_text_outlines.end() ? t
                                                                                                 : nullptr;
}
A_Err tlNew(AEGP_LayerH h, const A_Time* t, AEGP_TextOutlinesH* out) {
    if (A_Err injectedErr = H().injected("AEGP_GetNewTextOutlines"))
        return injectedErr;
    Layer* l = lay(h);
    // A zero time scale is refused here, before the time is converted to seconds, and so is a
    // layer that is not a text layer.
    if (!l || !t || !out || !t->scale || l->object_type != AEGP_ObjectType_TEXT)
        return kBad;
    *out = nullptr;
    std::vector<Outline> outlines;
    std::string error;
    // The outlines are built in a local vector, so on failure there is no set or registered
    // outline to undo. The reason goes into the error record, as the caller only gets a code.
    if (!textLayerOutlines(*l, textAt(*l, timeOf(*t)), outlines, &error)) {
        H().recordError("AEGP_GetNewTextOutlines: " + error);
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    auto* set = new TextOutlines;
    // Each outline is registered separately through newOutline, and the set keeps just the
    // pointers. That is why disposing of a set must also dispose of every outline in it.
    for (const Outline& o : outlines)
        set->outlines.push_back(newOutline(o));
    g_text_outlines.push_back(set);
    *out = reinterpret_cast<AEGP_TextOutlinesH>(set);
    // The time is recorded as given, value over scale, so 50 at a scale of 25 reads "50/25".
    H().record("AEGP_GetNewTextOutlines", std::to_string(t->value) + "/" + std::to_string(t->scale));
    return 0;
}
// Frees the outlines before the set that lists them. The set must still be in g_text_outlines,
// because the result of find goes straight to erase; tlDispose checks this through textOutlinesOf.
void dropTextOutlines(TextOutlines* set) {
    for (Outline* o : set->outlines)
        disposeOutline(o);
    g_text_outlines.erase(std::find(g_text_outlines.begin(), g_text_outlines.end(), set));
    delete set;
}
A_Err tlDispose(AEGP_TextOutlinesH h) {
    TextOutlines* set = textOutlinesOf(h);
    if (!set)
        return kBad;
    dropTextOutlines(set);
    H().record("AEGP_DisposeTextOutlines");
    // As in pdCleanup, the set is already gone when an injected error is returned, so the caller
    // must not dispose of it again.
    return H().injected("AEGP_DisposeTextOutlines");
}
A_Err tlNum(AEGP_TextOutlinesH h, A_long* n) {
    if (A_Err injectedErr = H().injected("AEGP_GetNumTextOutlines"))
        return injectedErr;
    TextOutlines* set = textOutlinesOf(h);
    if (!set || !n)
        return kBad;
    *n = A_long(set->outlines.size());
    return 0;
}
// The path handed out is borrowed from the set. It stops being usable once the set is disposed of,
// and the caller does not free it separately.
A_Err tlIndexed(AEGP_TextOutlinesH h, A_long i, PF_PathOutlinePtr* path) {
    if (A_Err injectedErr = H().injected("AEGP_GetIndexedTextOutline"))
        return injectedErr;
    TextOutlines* set = textOutlinesOf(h);
    if (!set || !path || i < 0 || size_t(i) >= set->outlines.size())
        return kBad;
    *path = reinterpret_cast<PF_PathOutlinePtr>(set->outlines[size_t(i)]);
    return 0;
}
const AEGP_TextLayerSuite1 kTextLayer = {locked<tlNew>, locked<tlDispose>, locked<tlNum>, locked<tlIndexed>};

// ---- Collections ----
struct Collection {
    std::vector<AEGP_CollectionItemV2> items;
};
// Live collections. Those made by plug-ins and those made by the host from a selection both go in
// here, so coll accepts either.
std::vector<Collection*> g_collections;
Collection* coll(AEGP_Collection2H h) {
    auto* c = reinterpret_cast<Collection*>(h);
    return std::find(g_collections.begin(), g_collections.end(), c) != g_collections.end() ? c : nullptr;
}
A_Err coNew(AEGP_PluginID, AEGP_Collection2H* out) {
    if (!out)
        return kBad;
    auto* c = new Collection;
    g_collections.push_back(c);
    *out = reinterpret_cast<AEGP_Collection2H>(c);
    return 0;
}
// Shared by coDispose and collectionToSelection. The collection must be registered, which both
// ensure by getting it from coll first.
void dropCollection(Collection* c) {
    g_collections.erase(std::find(g_collections.begin(), g_collections.end(), c));
    delete c;
}
A_Err coDispose(AEGP_Collection2H h) {
    Collection* c = coll(h);
    if (!c)
        return kBad;
    dropCollection(c);
    return 0;
}
A_Err coNum(AEGP_Collection2H h, A_u_long* n) {
    Collection* c = coll(h);
    if (!c || !n)
        return kBad;
    *n = A_u_long(c->items.size());
    return 0;
}
A_Err coItem(AEGP_Collection2H h, A_u_long i, AEGP_CollectionItemV2* out) {
    Collection* c = coll(h);
    // The index is unsigned, so the upper bound is the only range test needed.
    if (!c || !out || i >= c->items.size())
        return kBad;
    *out = c->items[i];
    return 0;
}
A_Err coPush(AEGP_Collection2H h, const AEGP_CollectionItemV2* item) {
    Collection* c = coll(h);
    // Accepts a range of types, which relies on LAYER being the lowest and KEYFRAME the highest
    // enumerator. An item with another type never gets into a collection this way.
    if (!c || !item || item->type < AEGP_CollectionItemType_LAYER ||
        item->type > AEGP_CollectionItemType_KEYFRAME)
        return kBad;
    c->items.push_back(*item);
    return 0;
}
A_Err coErase(AEGP_Collection2H h, A_u_long first, A_u_long last) {
    Collection* c = coll(h);
    // The range is half open: first 1 and last 3 remove items 1 and 2. Equal values remove nothing
    // and still succeed, and last may equal the size.
    if (!c || first > last || last > c->items.size())
        return kBad;
    c->items.erase(c->items.begin() + first, c->items.begin() + last);
    return 0;
}
const AEGP_CollectionSuite2 kCollection = {locked<coNew>,  locked<coDispose>, locked<coNum>,
                                           locked<coItem>, locked<coPush>,    locked<coErase>};

// ---- Cameras ----
A_Err caGet(PF_ProgPtr ref, const A_Time* t, AEGP_LayerH* out) {
    // The comp is found through the effect instance's own layer, so the caller passes no comp. A
    // null time is read as time 0.
    EffectInstance* e = Host::instanceOf(ref);
    if (!e || !out)
        return kBad;
    *out = reinterpret_cast<AEGP_LayerH>(activeCamera(e->layer->comp, t ? timeOf(*t) : 0));
    return 0;
}
A_Err caType(AEGP_LayerH h, AEGP_CameraType* t) {
    Layer* l = lay(h);
    if (!l || !t || l->object_type != AEGP_ObjectType_CAMERA)
        return kBad;
    *t = l->camera_type;
    return 0;
}
A_Err caDistance(AEGP_CompH h, A_FpLong* d) {
    Comp* c = compOf(h);
    if (!c || !d)
        return kBad;
    *d = defaultCameraDistance(*c);
    return 0;
}
A_Err caFilm(AEGP_LayerH h, AEGP_FilmSizeUnits* units, A_FpLong* size) {
    Layer* l = lay(h);
    if (!l || l->object_type != AEGP_ObjectType_CAMERA)
        return kBad;
    // Each output is optional, so a caller may ask for the units or the size alone.
    if (units)
        *units = l->film_units;
    if (size)
        *size = l->film_size;
    return 0;
}
A_Err caSetFilm(AEGP_LayerH h, AEGP_FilmSizeUnits units, const A_FpLong* size) {
    Layer* l = lay(h);
    // Written as !(*size > 0) rather than *size <= 0 so that a NaN is refused too.
    if (!l || !size || l->object_type != AEGP_ObjectType_CAMERA || !(*size > 0))
        return kBad;
    l->film_units = units;
    l->film_size = *size;
    return 0;
}
const AEGP_CameraSuite2 kCamera = {locked<caGet>, locked<caType>, locked<caDistance>, locked<caFilm>,
                                   locked<caSetFilm>};

// ---- Footage ----
std::vector<Footage*> g_footage; // made by AEGP_NewFootage, not yet in the project
// Footage has one of two owners: g_footage before ftAdd, a project item after it. Both are
// searched by address, so a handle keeps working across the move. *item is written only when a
// project item owns the footage.
Footage* footageOf(AEGP_FootageH h, Item** item = nullptr) {
    auto* f = reinterpret_cast<Footage*>(h);
    if (!f)
        return nullptr;
    if (std::find(g_footage.begin(), g_footage.end(), f) != g_footage.end())
        return f;
    for (auto& i : H().project().items)
        if (i->footage.get() == f) {
            if (item)
                *item = i.get();
            return f;
        }
    return nullptr;
}
A_Err ftMain(AEGP_ItemH h, AEGP_FootageH* out) {
    Item* i = itemOf(h);
    if (!i || !out || !i->footage)
        return kBad;
    *out = reinterpret_cast<AEGP_FootageH>(i->footage.get());
    return 0;
}
A_Err ftSignature(AEGP_FootageH h, A_u_long* sig) {
    Footage* f = footageOf(h);
    if (!f || !sig)
        return kBad;
    *sig = f->signature;
    return 0;
}
A_Err ftPath(AEGP_FootageH h, A_long, A_long, AEGP_MemHandle* out) {
    Footage* f = footageOf(h);
    if (!f || !out)
        return kBad;
    *out = utf16Handle(f->path);
    return *out ? 0 : PF_Err_OUT_OF_MEMORY;
}
A_Err ftNew(AEGP_PluginID, const A_UTF16Char* path, const void*, const void*, A_long, void*,
            AEGP_FootageH* out) {
    if (!path || !out)
        return kBad;
    // The unique_ptr owns the footage until release() below, so a file that cannot be decoded
    // leaves nothing behind.
    auto f = std::make_unique<Footage>();
    f->signature = AEGP_FOOTAGE_SIGNATURE_FILE;
    f->path = fromUtf16(path);
    std::string err;
    // Recorded before decoding, so a path that fails to load appears in the record as well.
    H().record("AEGP_NewFootage", f->path);
    if (!decodeImageFile(f->path, *f, &err, H().options().footage))
        return kBad;
    *out = reinterpret_cast<AEGP_FootageH>(f.get());
    g_footage.push_back(f.release());
    return 0;
}
A_Err ftAdd(AEGP_FootageH h, AEGP_ItemH folder, AEGP_ItemH* out) {
    auto it = std::find(g_footage.begin(), g_footage.end(), reinterpret_cast<Footage*>(h));
    // A null folder means the project root. A folder handle that does not resolve is an error and
    // does not fall back to the root.
    Item* parent = folder ? itemOf(folder) : H().project().root();
    if (it == g_footage.end() || !parent || parent->type != AEGP_ItemType_FOLDER)
        return kBad;
    auto item = std::make_unique<Item>();
    item->id = H().project().next_item_id++;
    item->type = AEGP_ItemType_FOOTAGE;
    // The item is named after the last part of the path: "clips/a.png" gives "a.png", and a path
    // without a slash is used whole.
    size_t slash = (*it)->path.find_last_of('/');
    item->name = slash == std::string::npos ? (*it)->path : (*it)->path.substr(slash + 1);
    item->parent = parent;
    item->width = (*it)->width;
    item->height = (*it)->height;
    // Ownership passes to the item here. This must come before the erase, which invalidates it,
    // and the erase must follow so that ftDispose can no longer delete footage the project owns.
    item->footage.reset(*it);
    g_footage.erase(it);
    // The raw pointer is taken while item still holds the object; after the move below item would
    // be null.
    if (out)
        *out = reinterpret_cast<AEGP_ItemH>(item.get());
    H().project().items.push_back(std::move(item));
    return 0;
}
A_Err ftDispose(AEGP_FootageH h) {
    auto it = std::find(g_footage.begin(), g_footage.end(), reinterpret_cast<Footage*>(h));
    if (it == g_footage.end())
        return kBad; // footage in the project belongs to it
    delete *it;
    g_footage.erase(it);
    return 0;
}
const AEGP_FootageSuite5 kFootage = {locked<ftMain>, locked<ftSignature>, locked<ftPath>,
                                     locked<ftNew>,  locked<ftAdd>,       locked<ftDispose>};

// ---- Render options and rendering ----
struct RenderOptions {
    // Only one of item and layer is set, by roNew or lroNew. rdFrame requires the item and
    // rdLayerFrame the layer, so options of the wrong kind are refused there.
    Item* item = nullptr;
    Layer* layer = nullptr;
    A_Time time{0, 100};
    AEGP_WorldType type = AEGP_WorldType_8;
    A_short dx = 1, dy = 1;
};
// Holds both item and layer options. They are the same struct, which lets the layer calls cast
// their handle and forward to the item calls.
std::vector<RenderOptions*> g_options;
RenderOptions* opts(const void* h) {
    auto* o = static_cast<RenderOptions*>(const_cast<void*>(h));
    return std::find(g_options.begin(), g_options.end(), o) != g_options.end() ? o : nullptr;
}
AEGP_WorldType projectWorldType() {
    return worldTypeOf(H().project().bit_depth);
}
A_Err roNew(AEGP_PluginID, AEGP_ItemH h, AEGP_RenderOptionsH* out) {
    Item* i = itemOf(h);
    if (!i || !out || i->type == AEGP_ItemType_FOLDER)
        return kBad;
    auto* o = new RenderOptions;
    o->item = i;
    // New options start with the project's current bit depth. A later change to the project does
    // not alter them; roSetType does.
    o->type = projectWorldType();
    g_options.push_back(o);
    *out = reinterpret_cast<AEGP_RenderOptionsH>(o);
    return 0;
}
A_Err roDispose(AEGP_RenderOptionsH h) {
    RenderOptions* o = opts(h);
    if (!o)
        return kBad;
    g_options.erase(std::find(g_options.begin(), g_options.end(), o));
    delete o;
    return 0;
}
A_Err roSetTime(AEGP_RenderOptionsH h, A_Time t) {
    RenderOptions* o = opts(h);
    if (!o || !t.scale)
        return kBad;
    o->time = t;
    return 0;
}
A_Err roGetTime(AEGP_RenderOptionsH h, A_Time* t) {
    RenderOptions* o = opts(h);
    if (!o || !t)
        return kBad;
    *t = o->time;
    return 0;
}
A_Err roSetType(AEGP_RenderOptionsH h, AEGP_WorldType t) {
    RenderOptions* o = opts(h);
    // The range test relies on the world types being numbered in order from 8 to 32.
    if (!o || t < AEGP_WorldType_8 || t > AEGP_WorldType_32)
        return kBad;
    o->type = t;
    return 0;
}
A_Err roGetType(AEGP_RenderOptionsH h, AEGP_WorldType* t) {
    RenderOptions* o = opts(h);
    if (!o || !t)
        return kBad;
    *t = o->type;
    return 0;
}
A_Err roDownsample(AEGP_RenderOptionsH h, A_short x, A_short y) {
    RenderOptions* o = opts(h);
    // A factor of 1 means full size. Refusing anything lower keeps the divisions in finishRender
    // away from zero and negative values.
    if (!o || x < 1 || y < 1)
        return kBad;
    o->dx = x;
    o->dy = y;
    return 0;
}
const AEGP_RenderOptionsSuite4 kRenderOptions = {locked<roNew>,       locked<roDispose>, locked<roSetTime>,
                                                 locked<roGetTime>,   locked<roSetType>, locked<roGetType>,
                                                 locked<roDownsample>};

A_Err lroNew(AEGP_PluginID, AEGP_LayerH h, AEGP_LayerRenderOptionsH* out) {
    Layer* l = lay(h);
    if (!l || !out)
        return kBad;
    auto* o = new RenderOptions;
    o->layer = l;
    o->type = projectWorldType();
    g_options.push_back(o);
    *out = reinterpret_cast<AEGP_LayerRenderOptionsH>(o);
    return 0;
}
A_Err lroDispose(AEGP_LayerRenderOptionsH h) {
    // The cast is valid because opts looks the pointer up in the registry that lroNew also fills.
    return roDispose(reinterpret_cast<AEGP_RenderOptionsH>(h));
}
A_Err lroSetTime(AEGP_LayerRenderOptionsH h, A_Time t) {
    return roSetTime(reinterpret_cast<AEGP_RenderOptionsH>(h), t);
}
A_Err lroSetType(AEGP_LayerRenderOptionsH h, AEGP_WorldType t) {
    return roSetType(reinterpret_cast<AEGP_RenderOptionsH>(h), t);
}
A_Err lroDownsample(AEGP_LayerRenderOptionsH h, A_short x, A_short y) {
    return roDownsample(reinterpret_cast<AEGP_RenderOptionsH>(h), x, y);
}
const AEGP_LayerRenderOptionsSuite2 kLayerRenderOptions = {
    locked<lroNew>, locked<lroDispose>, locked<lroSetTime>, locked<lroSetType>, locked<lroDownsample>};

// A receipt owns the world it hands out.
struct Receipt {
    AegpWorld* world = nullptr;
};
std::vector<Receipt*> g_receipts;

// Last step of both render calls: shrinks the image if the options ask for it, moves it into a new
// world and registers a receipt. The image is moved, not copied, so img must not be used by the
// caller afterwards.
A_Err finishRender(RenderOptions* o, Image& img, AEGP_FrameReceiptH* out) {
    // Downsampling: a smaller copy.
    if (o->dx > 1 || o->dy > 1) {
        Image small;
        try {
            // Sizes are divided as integers and kept to at least 1: a width of 1921 with dx 2
            // becomes 960, and a width of 3 with dx 4 becomes 1, not 0.
            H().renderer().allocate(small, std::max(1, img.width / o->dx), std::max(1, img.height / o->dy),
                                    img.depth);
        } catch (const std::bad_alloc&) {
            // No receipt exists yet at this point, so there is nothing to release, and *out keeps
            // the null the render call put there.
            return PF_Err_OUT_OF_MEMORY;
        }
        PF_EffectWorld s = img.world(), d = small.world();
        worldCopy(&s, &d, nullptr, nullptr, true);
        img = std::move(small);
    }
    auto* r = new Receipt;
    r->world = newWorld();
    r->world->image = std::move(img);
    g_receipts.push_back(r);
    *out = reinterpret_cast<AEGP_FrameReceiptH>(r);
    return 0;
}

// The plug-in's cancel check, run without the host lock.
A_Err cancelAsked(AEGP_RenderSuiteCheckForCancel cancel, void* refcon, A_Boolean* stop) {
    // This must be a named local: a temporary would end at the semicolon, before the callback
    // runs.
    HostLock::Release plugin_code;
    return cancel(refcon, stop);
}

A_Err rdFrame(AEGP_RenderOptionsH h, AEGP_RenderSuiteCheckForCancel cancel, void* refcon,
              AEGP_FrameReceiptH* out) {
    RenderOptions* o = opts(h);
    if (!o || !o->item || !out)
        return kBad;
    *out = nullptr;
    A_Boolean stop = 0;
    // Rendering stops only if the callback returns no error and also sets stop. If the callback
    // itself fails, its flag is ignored and the render goes on.
    if (cancel && !cancelAsked(cancel, refcon, &stop) && stop)
        return PF_Interrupt_CANCEL;
    Image img;
    int depth = depthOf(o->type);
    double t = timeOf(o->time);
    // Rendered at full resolution, then made smaller by the options' own downsample.
    if (o->item->comp) {
        if (PF_Err err = H().renderer().renderFrame(*o->item->comp, t, img, depth, Downsample{}))
            return err;
    } else if (o->item->footage) {
        // A footage item through a temporary layerless source copy.
        Comp tmp;
        // Layer rendering needs a layer and a comp, so both are made on the stack for this one
        // call. The frame is taken at time 0 whatever time the options hold, and the long duration
        // keeps that time inside the layer.
        Layer l;
        l.source = o->item;
        l.comp = &tmp;
        l.duration = 1e9;
        if (PF_Err err = H().renderer().renderLayerFrame(l, 0, img, depth, Downsample{}))
            return err;
    } else {
        return kBad;
    }
    return finishRender(o, img, out);
}
A_Err rdLayerFrame(AEGP_LayerRenderOptionsH h, AEGP_RenderSuiteCheckForCancel cancel, void* refcon,
                   AEGP_FrameReceiptH* out) {
    RenderOptions* o = opts(h);
    // The stored layer goes through lay again because the options can outlive it: a layer may be
    // gone by the time the frame is asked for.
    if (!o || !o->layer || !out || !lay(reinterpret_cast<AEGP_LayerH>(o->layer)))
        return kBad;
    *out = nullptr;
    A_Boolean stop = 0;
    if (cancel && !cancelAsked(cancel, refcon, &stop) && stop)
        return PF_Interrupt_CANCEL;
    Image img;
    if (PF_Err err =
            H().renderer().renderLayerFrame(*o->layer, timeOf(o->time), img, depthOf(o->type), Downsample{}))
        return err;
    if (img.width == 0)
        return kBad; // nothing to render: a null, camera or light
    return finishRender(o, img, out);
}
// Returns the receipt together with its world, so a handle obtained from rdWorld must not be used
// after this.
A_Err rdCheckin(AEGP_FrameReceiptH h) {
    auto it = std::find(g_receipts.begin(), g_receipts.end(), reinterpret_cast<Receipt*>(h));
    if (it == g_receipts.end())
        return kBad;
    disposeWorld((*it)->world);
    delete *it;
    g_receipts.erase(it);
    return 0;
}
// The world is lent, not given: the receipt still owns it, and the caller ends its use with
// rdCheckin.
A_Err rdWorld(AEGP_FrameReceiptH h, AEGP_WorldH* out) {
    auto it = std::find(g_receipts.begin(), g_receipts.end(), reinterpret_cast<Receipt*>(h));
    if (it == g_receipts.end() || !out)
        return kBad;
    *out = reinterpret_cast<AEGP_WorldH>((*it)->world);
    return 0;
}
const AEGP_RenderSuite4 kRender = {locked<rdFrame>, locked<rdLayerFrame>, locked<rdCheckin>, locked<rdWorld>};

A_Err cbCopy(const PF_EffectWorld* src, PF_EffectWorld* dst) {
    return worldCopy(src, dst, nullptr, nullptr, true);
}
const AEGP_CompositeSuite2 kComposite = {locked<cbCopy>};

} // namespace

size_t liveReceipts() {
    return g_receipts.size();
}

// Counts objects of all six registries that plug-ins still hold, so zero means everything was
// given back. The outlines inside a text set are not counted separately.
size_t livePartObjects() {
    return g_collections.size() + g_options.size() + g_receipts.size() + g_preps.size() + g_footage.size() +
           g_text_outlines.size();
}

// Collections, render options, receipts, preparations and footage the plug-ins did not give back.
size_t releasePartObjects() {
    using suite::deleteAll; // receipts' worlds go with the suite objects
    // A text outline set's outlines are in the outline registry, which frees them.
    return deleteAll(g_collections) + deleteAll(g_options) + deleteAll(g_receipts) + deleteAll(g_preps) +
           deleteAll(g_footage) + deleteAll(g_text_outlines);
}

// The comp selection as collections.
A_Err selectionToCollection(Comp& comp, AEGP_Collection2H* out) {
    A_Err err = coNew(0, out);
    // The selection is copied, so changes to the collection do not reach the comp until
    // collectionToSelection is called. A null out has already failed in coNew, which makes *out
    // valid here.
    if (!err)
        coll(*out)->items = comp.selection;
    return err;
}

A_Err collectionToSelection(Comp& comp, AEGP_Collection2H h) {
    Collection* c = coll(h);
    if (!c)
        return kBad;
    // The items must be copied before the collection is dropped, since that frees them. After
    // success the handle is no longer registered, and a plug-in that disposes of it gets an error.
    comp.selection = c->items;
    dropCollection(c); // the host owns it now
    return 0;
}

// Each entry is keyed by suite name and version together, so a request for another version of the
// same suite does not match. The stored pointers refer to static tables and are not freed.
void registerPartSuites(std::map<std::pair<std::string, int32_t>, const void*>& t) {
    t[{kAEGPLayerMaskSuite, 6}] = &kLayerMask;
    t[{kAEGPMaskOutlineSuite, 3}] = &kMaskOutline;
    t[{kPFPathDataSuite, 1}] = &kPathData;
    t[{kAEGPTextLayerSuite, 1}] = &kTextLayer;
    t[{kAEGPCollectionSuite, 2}] = &kCollection;
    t[{kAEGPCameraSuite, 2}] = &kCamera;
    t[{kAEGPFootageSuite, 5}] = &kFootage;
    t[{kAEGPRenderOptionsSuite, 4}] = &kRenderOptions;
    t[{kAEGPLayerRenderOptionsSuite, 2}] = &kLayerRenderOptions;
    t[{kAEGPRenderSuite, 4}] = &kRender;
    t[{kAEGPCompositeSuite, 2}] = &kComposite;
}

} // namespace host
