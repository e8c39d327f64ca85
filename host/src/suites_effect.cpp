// AEGP effect suite: effect references, parameters, flags, apply, duplicate, delete, reorder.
#include "host/src/host.h"
#include "host/src/host_lock.h"
#include "host/src/suite_handles.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

using namespace suite;

// ---- Effect ----

A_Err efNum(AEGP_LayerH lh, A_long* n) {
    // An injected error comes back before the layer or the output pointer is looked at, so even a
    // call with bad arguments reports that error and n stays unwritten.
    if (A_Err injectedErr = H().injected("AEGP_GetLayerNumEffects"))
        return injectedErr;
    Layer* l = lay(lh);
    if (!l || !n)
        return kBad;
    *n = A_long(l->effects.size());
    return 0;
}
A_Err efByIndex(AEGP_PluginID, AEGP_LayerH lh, AEGP_EffectIndex i, AEGP_EffectRefH* out) {
    // Valid indices run from 0 to the effect count less one. The sign test must come before the
    // cast to size_t, since a negative index would otherwise turn into a huge unsigned number. The
    // layer keeps ownership of the instance; what the caller gets is a handed-out reference, which
    // goes back through efDispose.
    Layer* l = lay(lh);
    if (!l || !out || i < 0 || size_t(i) >= l->effects.size())
        return kBad;
    *out = handOutEffect(l->effects[size_t(i)].get());
    return 0;
}
A_Err efKey(AEGP_EffectRefH h, AEGP_InstalledEffectKey* k) {
    EffectInstance* e = eff(h);
    if (!e || !k)
        return kBad;
    *k = e->plugin->key;
    return 0;
}
A_Err efUnion(AEGP_PluginID, AEGP_EffectRefH h, PF_ParamIndex i, PF_ParamType* t, PF_ParamDefUnion* u) {
    EffectInstance* e = eff(h);
    if (!e || i < 0 || size_t(i) >= e->streams.size())
        return kBad;
    // The current value through the same path as a parameter checkout: an interpolated arbitrary
    // value is the host's until the calling entry returns; outside an entry the union holds the
    // left key's own value.
    const double time = e->layer && e->layer->comp ? e->layer->comp->current_time - e->layer->in_point : 0;
    // The definition starts zeroed and is filled by the checkout. If that fails, its error is
    // returned before either output is written. Both outputs are optional, so a caller may ask for
    // the type alone or the value alone. The time passed in is layer time: with the composition at
    // 5 s and an in point of 2 s, the parameter is read at 3 s.
    PF_ParamDef d{};
    if (PF_Err err = H().dispatch().checkoutParam(*e, int(i), time, &d))
        return err;
    // Parameter 0, when it is a layer parameter, reports the layer id stored in its own stream in
    // place of whatever the checkout left in the union.
    if (i == 0 && d.param_type == PF_Param_LAYER)
        d.u.ld.layer_id = e->streams[0].value.layer_id;
    if (t)
        *t = d.param_type;
    if (u)
        *u = d.u;
    return 0;
}
A_Err efFlags(AEGP_EffectRefH h, AEGP_EffectFlags* f) {
    EffectInstance* e = eff(h);
    if (!e || !f)
        return kBad;
    *f = e->flags;
    return 0;
}
A_Err efSetFlags(AEGP_EffectRefH h, AEGP_EffectFlags mask, AEGP_EffectFlags f) {
    EffectInstance* e = eff(h);
    if (!e)
        return kBad;
    // The old flags have to be saved before the assignment, because the history entry below needs
    // them after they are overwritten.
    A_long before = e->flags;
    // Only bits in the mask can change; the rest keep their state. With flags 5, mask 3 and new
    // value 2, bit 4 survives and the result is 6.
    e->flags = (e->flags & ~mask) | (f & mask);
    H().history().recordGroupChange(*e, e->group_dyn_flags, before);
    H().model().touchStream(*e, -1);
    return 0;
}
A_Err efReorder(AEGP_EffectRefH h, A_long index) {
    EffectInstance* e = eff(h);
    if (!e || index < 0 || size_t(index) >= e->layer->effects.size())
        return kBad;
    auto& v = e->layer->effects;
    // The instance is found by address, then its owning pointer is moved out before the erase, so
    // that removing the emptied slot does not destroy the effect.
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == e; });
    auto owned = std::move(*it);
    v.erase(it);
    // The index is the final position, counted after the removal. Moving A to index 2 in A, B, C
    // first leaves B, C, then inserts at the end to give B, C, A. The check above keeps the index
    // at most one past the shortened list.
    v.insert(v.begin() + index, std::move(owned));
    return 0;
}
A_Err efCallGeneric(AEGP_PluginID, AEGP_EffectRefH h, const A_Time*, PF_Cmd cmd, void* extra) {
    EffectInstance* e = eff(h);
    // Recorded ahead of the handle check, so a refused call and one aimed at the calling instance
    // both leave a trace.
    H().record("AEGP_EffectCallGeneric", std::to_string(cmd));
    if (!e)
        return kBad;
    // A record sent to the calling instance itself is not delivered.
    if (e == CommandDispatch::callingInstance())
        return 0;
    return H().cmdCompletelyGeneral(*e, extra);
}
// A reference that was never handed out (or is given back twice) is refused.
A_Err efDispose(AEGP_EffectRefH h) {
    return disposeEffectRef(h) ? 0 : kBad;
}
A_Err efApply(AEGP_PluginID, AEGP_LayerH lh, AEGP_InstalledEffectKey key, AEGP_EffectRefH* out) {
    // The layer and the key are both resolved before anything is applied, so an unknown key is
    // refused with the layer unchanged.
    Layer* l = lay(lh);
    Plugin* p = H().registry().pluginByKey(key);
    if (!l || !p || !out)
        return kBad;
    EffectInstance* e = nullptr;
    A_Err err = H().applyEffect(*l, *p, &e);
    *out = handOutEffect(e);
    return err;
}
A_Err efDelete(AEGP_EffectRefH h) {
    EffectInstance* e = eff(h);
    if (!e)
        return kBad;
    return H().deleteEffect(*e);
}
A_Err efNumInstalled(A_long* n) {
    if (!n)
        return kBad;
    *n = A_long(H().plugins().size());
    return 0;
}
A_Err efNext(AEGP_InstalledEffectKey k, AEGP_InstalledEffectKey* next) {
    if (!next)
        return kBad;
    // Enumeration hands out keys up to the plug-in count. With three plug-ins, 0 gives 1, 2 gives
    // 3, and 3 gives NONE, which ends the walk with success and not an error.
    A_long n = A_long(H().plugins().size());
    *next = k < 0 || k >= n ? AEGP_InstalledEffectKey_NONE : k + 1;
    return 0;
}
A_Err copyName(AEGP_InstalledEffectKey k, A_char* out, int which) {
    Plugin* p = H().registry().pluginByKey(k);
    if (!p || !out)
        return kBad;
    // Selector 0 is the display name, 1 the match name, and any other value the category.
    const std::string& s = which == 0 ? p->name : which == 1 ? p->match_name : p->category;
    // One size limit serves all three strings, so each caller's buffer must hold that many bytes.
    // Longer text is cut and still terminated.
    std::snprintf(out, AEGP_MAX_EFFECT_MATCH_NAME_SIZE, "%s", s.c_str());
    return 0;
}
A_Err efName(AEGP_InstalledEffectKey k, A_char* o) {
    return copyName(k, o, 0);
}
A_Err efMatch(AEGP_InstalledEffectKey k, A_char* o) {
    return copyName(k, o, 1);
}
A_Err efCategory(AEGP_InstalledEffectKey k, A_char* o) {
    return copyName(k, o, 2);
}
A_Err efDuplicate(AEGP_EffectRefH h, AEGP_EffectRefH* out) {
    EffectInstance* e = eff(h);
    if (!e || !out)
        return kBad;
    EffectInstance* d = nullptr;
    A_Err err = H().duplicateEffect(*e, &d);
    *out = handOutEffect(d);
    return err;
}
// The entries are positional: their order must follow the members of the suite structure, or a
// plug-in would call the wrong function.
const AEGP_EffectSuite2 kEffect = {
    locked<efNum>,      locked<efByIndex>,      locked<efKey>,         locked<efUnion>,   locked<efFlags>,
    locked<efSetFlags>, locked<efReorder>,      locked<efCallGeneric>, locked<efDispose>, locked<efApply>,
    locked<efDelete>,   locked<efNumInstalled>, locked<efNext>,        locked<efName>,    locked<efMatch>,
    locked<efCategory>, locked<efDuplicate>};

} // namespace

void registerEffectSuites(SuiteTable& t) {
    // Both version numbers lead to the same table, so a change to kEffect reaches callers of
    // either one. The table has static storage, which keeps the stored pointer valid.
    t[{kAEGPEffectSuite, 2}] = &kEffect;
    t[{kAEGPEffectSuite, 3}] = &kEffect;
}

} // namespace host
