// AEGP layer and light suites.
#include "host/src/host.h"
#include "host/src/host_lock.h"
#include "host/src/suite_handles.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

using namespace suite;

// ---- Layers ----
A_Err lyNum(AEGP_CompH h, A_long* n) {
    // The injected error takes precedence over argument checks, and the output is left alone.
    if (A_Err injectedErr = H().injected("AEGP_GetCompNumLayers"))
        return injectedErr;
    Comp* c = compOf(h);
    if (!c || !n)
        return kBad;
    *n = A_long(c->layers.size());
    return 0;
}
A_Err lyByIndex(AEGP_CompH h, A_long i, AEGP_LayerH* out) {
    if (A_Err injectedErr = H().injected("AEGP_GetCompLayerByIndex"))
        return injectedErr;
    Comp* c = compOf(h);
    // Index 0 is the front of the layer list, the same layer that lyActive reports when this is
    // the first composition.
    if (!c || !out || i < 0 || size_t(i) >= c->layers.size())
        return kBad;
    *out = reinterpret_cast<AEGP_LayerH>(c->layers[size_t(i)].get());
    return 0;
}
A_Err lyActive(AEGP_LayerH* out) {
    if (!out)
        return kBad;
    // No selection is consulted: the answer is the front layer of the host's first composition.
    // Having no composition or no layers is not an error and gives null with success.
    Comp* c = H().firstComp();
    *out = c && !c->layers.empty() ? reinterpret_cast<AEGP_LayerH>(c->layers.front().get()) : nullptr;
    return 0;
}
A_Err lyIndex(AEGP_LayerH h, A_long* i) {
    Layer* l = lay(h);
    if (!l || !i)
        return kBad;
    // The inverse of lyByIndex: the position is found by comparing addresses, so it shifts when
    // layers are added, removed or moved. lyID gives a value that lyFromID can look up again.
    auto& v = l->comp->layers;
    *i = A_long(std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == l; }) - v.begin());
    return 0;
}
A_Err lySource(AEGP_LayerH h, AEGP_ItemH* out) {
    if (A_Err injectedErr = H().injected("AEGP_GetLayerSourceItem"))
        return injectedErr;
    // A layer without a source gives null with success, so callers must test the handle as well as
    // the error code.
    Layer* l = lay(h);
    if (!l || !out)
        return kBad;
    *out = reinterpret_cast<AEGP_ItemH>(l->source);
    return 0;
}
A_Err lyComp(AEGP_LayerH h, AEGP_CompH* out) {
    if (A_Err injectedErr = H().injected("AEGP_GetLayerParentComp"))
        return injectedErr;
    Layer* l = lay(h);
    if (!l || !out)
        return kBad;
    *out = reinterpret_cast<AEGP_CompH>(l->comp);
    return 0;
}
A_Err lyName(AEGP_LayerH h, A_char* name, A_char* source) {
    Layer* l = lay(h);
    if (!l)
        return kBad;
    // Each buffer is optional, and each one supplied must hold the full name limit. A layer with
    // no source gets an empty source name.
    if (name)
        std::snprintf(name, AEGP_MAX_LAYER_NAME_SIZE, "%s", l->name.c_str());
    if (source)
        std::snprintf(source, AEGP_MAX_LAYER_NAME_SIZE, "%s", l->source ? l->source->name.c_str() : "");
    return 0;
}
A_Err lyFlags(AEGP_LayerH h, AEGP_LayerFlags* f) {
    Layer* l = lay(h);
    if (!l || !f)
        return kBad;
    *f = l->flags;
    return 0;
}
A_Err lySetFlag(AEGP_LayerH h, AEGP_LayerFlags flag, A_Boolean on) {
    if (A_Err e = H().injected("AEGP_SetLayerFlag"))
        return e;
    Layer* l = lay(h);
    if (!l)
        return kBad;
    const AEGP_LayerFlags before = l->flags;
    // The argument is a bit mask, so several flags can be switched at once while the others stay
    // as they were. With flags 5, switching off 4 leaves 1.
    l->flags = on ? l->flags | flag : l->flags & ~flag;
    // The project is marked dirty even when the flags end up the same, but layersChanged below is
    // called only for a real difference.
    H().project().dirty = true;
    if (l->flags != before && l->comp)
        H().model().layersChanged(*l->comp);
    return 0;
}
A_Err lyVideoActive(AEGP_LayerH h, AEGP_LTimeMode mode, const A_Time* t, A_Boolean* a) {
    Layer* l = lay(h);
    if (!l || !a)
        return kBad;
    // A missing time counts as 0, which is then read in the given mode like any other time.
    double time = t ? timeOf(*t) : 0;
    // The comparison is made in composition time, so layer time is shifted by the in point first.
    // The span includes its start and excludes its end: with an in point of 2 s and a duration of
    // 3 s, layer time 0 becomes 2 and is active, while composition time 5 is not.
    if (mode == AEGP_LTimeMode_LayerTime)
        time += l->in_point;
    *a = (l->flags & AEGP_LayerFlag_VIDEO_ACTIVE) && time >= l->in_point && time < l->in_point + l->duration;
    return 0;
}
A_Err lyInPoint(AEGP_LayerH h, AEGP_LTimeMode, A_Time* t) {
    Layer* l = lay(h);
    if (!l || !t)
        return kBad;
    *t = toTime(l->in_point, timeScaleOf(l->comp->fps));
    return 0;
}
A_Err lyDuration(AEGP_LayerH h, AEGP_LTimeMode, A_Time* t) {
    Layer* l = lay(h);
    if (!l || !t)
        return kBad;
    *t = toTime(l->duration, timeScaleOf(l->comp->fps));
    return 0;
}
A_Err lyXform(AEGP_LayerH h, const A_Time* t, A_Matrix4* m) {
    // A null time evaluates the transform at time 0.
    Layer* l = lay(h);
    if (!l || !m)
        return kBad;
    *m = layerToWorld(*l, t ? timeOf(*t) : 0);
    return 0;
}
A_Err lyXformView(AEGP_LayerH h, const A_Time*, const A_Time* t, A_Matrix4* m) {
    return lyXform(h, t, m);
}
A_Err lyID(AEGP_LayerH h, AEGP_LayerIDVal* id) {
    if (A_Err injectedErr = H().injected("AEGP_GetLayerID"))
        return injectedErr;
    Layer* l = lay(h);
    if (!l || !id)
        return kBad;
    *id = l->id;
    return 0;
}
A_Err lyFromID(AEGP_CompH h, AEGP_LayerIDVal id, AEGP_LayerH* out) {
    Comp* c = compOf(h);
    if (!c || !out)
        return kBad;
    // Ids are matched within the given composition only. A miss both clears the output and returns
    // an error, unlike a bad composition handle, which leaves the output untouched.
    for (auto& l : c->layers)
        if (l->id == id) {
            *out = reinterpret_cast<AEGP_LayerH>(l.get());
            return 0;
        }
    *out = nullptr;
    return kBad;
}
A_Err lyType(AEGP_LayerH h, AEGP_ObjectType* t) {
    if (A_Err injectedErr = H().injected("AEGP_GetLayerObjectType"))
        return injectedErr;
    Layer* l = lay(h);
    if (!l || !t)
        return kBad;
    *t = l->object_type;
    return 0;
}
// Footage, or a composition that does not hold the comp (a comp inside itself is refused).
bool addable(const Item* i, const Comp* c) {
    // Null arguments give false, which lets callers pass lookup results straight in. Footage
    // passes without a nesting test. If A already holds B, adding A to B is refused, since the two
    // would contain each other without end. Items that are neither footage nor a composition, such
    // as folders, fail both tests.
    return i && c && (i->type == AEGP_ItemType_FOOTAGE || (i->comp && !nestsComp(*i->comp, *c)));
}
A_Err lyAddValid(AEGP_ItemH ih, AEGP_CompH ch, A_Boolean* v) {
    if (!v)
        return kBad;
    *v = addable(itemOf(ih), compOf(ch));
    return 0;
}
A_Err lyAdd(AEGP_ItemH ih, AEGP_CompH ch, AEGP_LayerH* out) {
    Item* i = itemOf(ih);
    Comp* c = compOf(ch);
    // The same test as lyAddValid is repeated, so a caller that skipped that query still cannot
    // create a cycle.
    if (!out || !addable(i, c))
        return kBad;
    Layer* l = i->comp ? H().addCompLayer(*c, *i) : H().addLayer(*c, AEGP_ObjectType_AV, i->name);
    if (!l)
        return kBad;
    // addLayer receives only the footage's name, so the link to the item is made here. The
    // composition branch has already passed the item itself.
    if (!i->comp)
        l->source = i;
    // Comes after the source is set, so the model is told about a layer that is already complete.
    H().model().layersChanged(*c);
    *out = reinterpret_cast<AEGP_LayerH>(l);
    return 0;
}
A_Err lyParent(AEGP_LayerH h, AEGP_LayerH* p) {
    Layer* l = lay(h);
    if (!l || !p)
        return kBad;
    *p = reinterpret_cast<AEGP_LayerH>(l->parent);
    return 0;
}
A_Err lySetName(AEGP_LayerH h, const A_char* n) {
    Layer* l = lay(h);
    if (!l || !n)
        return kBad;
    // Setting the name it already has returns early, so no layer change is reported for it.
    if (l->name == n)
        return 0;
    l->name = n;
    if (l->comp)
        H().model().layersChanged(*l->comp);
    return 0;
}
A_Err lyDelete(AEGP_LayerH h) {
    Layer* l = lay(h);
    if (!l)
        return kBad;
    // Recorded first, so an attempt that an injected error stops is still logged. The name also
    // has to be read while the layer is certain to exist.
    H().record("AEGP_DeleteLayer", l->name);
    if (A_Err e = H().injected("AEGP_DeleteLayer"))
        return e;
    // Removal goes through the history object and not by erasing from the composition's list here,
    // and its error code is passed on.
    return H().history().deleteLayer(*l);
}
A_Err lyCompToLayerTime(AEGP_LayerH h, const A_Time* comp_time, A_Time* layer_time) {
    if (A_Err e = H().injected("AEGP_ConvertCompToLayerTime"))
        return e;
    Layer* l = lay(h);
    // A zero scale is refused because the time is a fraction with the scale as its denominator.
    if (!l || !comp_time || !layer_time || !comp_time->scale)
        return kBad;
    *layer_time = toTime(timeOf(*comp_time) - l->in_point, comp_time->scale);
    return 0;
}
// Entries are matched to the suite structure by position, so a new function must go where the
// structure declares it.
const AEGP_LayerSuite5 kLayer = {locked<lyNum>,         locked<lyByIndex>,        locked<lyActive>,
                                 locked<lyIndex>,       locked<lySource>,         locked<lyComp>,
                                 locked<lyName>,        locked<lyFlags>,          locked<lySetFlag>,
                                 locked<lyVideoActive>, locked<lyInPoint>,        locked<lyDuration>,
                                 locked<lyXform>,       locked<lyXformView>,      locked<lyID>,
                                 locked<lyFromID>,      locked<lyType>,           locked<lyAddValid>,
                                 locked<lyAdd>,         locked<lyParent>,         locked<lySetName>,
                                 locked<lyDelete>,      locked<lyCompToLayerTime>};

A_Err lightType(AEGP_LayerH h, AEGP_LightType* t) {
    Layer* l = lay(h);
    if (!l || !t || l->object_type != AEGP_ObjectType_LIGHT)
        return kBad;
    *t = l->light_type;
    return 0;
}
A_Err lightSetType(AEGP_LayerH h, AEGP_LightType t) {
    Layer* l = lay(h);
    // The type must lie between PARALLEL and AMBIENT inclusive. A layer that is not a light is
    // refused, just as in lightType, so light_type is neither read nor written for other layers.
    if (!l || l->object_type != AEGP_ObjectType_LIGHT || t < AEGP_LightType_PARALLEL ||
        t > AEGP_LightType_AMBIENT)
        return kBad;
    l->light_type = t;
    return 0;
}
const AEGP_LightSuite2 kLight = {locked<lightType>, locked<lightSetType>};

} // namespace

void registerLayerSuites(SuiteTable& t) {
    // All four version numbers share one table, so an edit to kLayer affects every plug-in
    // whichever of them it asks for.
    for (int v : {5, 10, 11, 13})
        t[{kAEGPLayerSuite, v}] = &kLayer;
    t[{kAEGPLightSuite, 2}] = &kLight;
}

} // namespace host
