// AEGP suites over the project model: memory, utility, effect, stream, dynamic stream, keyframe,
// layer, item, comp, project, PF interface, world, command.
#include "host/src/host.h"
#include "host/src/suite_handles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace host {
namespace {

using namespace suite;


// ---- Memory ----
A_Err memNew(AEGP_PluginID, const A_char* what, AEGP_MemSize size, AEGP_MemFlag flags, AEGP_MemHandle* out) {
    if (!out)
        return kBad;
    *out = nullptr;
    // The call is logged before the injected error is looked up, so a test that makes it fail
    // still finds it in the record. The out handle is already null by then, so each failure below
    // leaves the caller with null and not with a stale handle.
    H().record("AEGP_NewMemHandle", std::string(what ? what : "") + "," + std::to_string(size));
    if (A_Err e = H().injected("AEGP_NewMemHandle"))
        return e;
    // The clear bit of the flags is passed on as a yes or no. The caller sees the block as an
    // opaque handle made by toMem; the functions below turn it back with fromMem after valid() has
    // accepted it.
    Block* b = H().memory().allocate(size_t(size), flags & AEGP_MemFlag_CLEAR, true, what);
    if (!b)
        return PF_Err_OUT_OF_MEMORY;
    *out = toMem(b);
    return 0;
}
// Frees a live handle and refuses one the memory pool does not know. The lock count is not looked
// at here, so a block that is still locked is passed on for disposal too.
A_Err memFree(AEGP_MemHandle h) {
    if (!H().memory().valid(h))
        return kBad;
    H().memory().dispose(fromMem(h));
    return 0;
}
// Locks are counted, not switched: two calls to memLock need two calls to memUnlock before the
// count is back at zero. The same data pointer is handed out whether or not the block was locked
// before.
A_Err memLock(AEGP_MemHandle h, void** p) {
    if (!p || !H().memory().valid(h))
        return kBad;
    ++fromMem(h)->locks;
    *p = fromMem(h)->data;
    return 0;
}
A_Err memUnlock(AEGP_MemHandle h) {
    // The count is tested before it is lowered, so it cannot go below zero. After one lock and one
    // unlock, a second unlock gets kBad.
    if (!H().memory().valid(h) || fromMem(h)->locks <= 0)
        return kBad;
    --fromMem(h)->locks;
    return 0;
}
A_Err memSize(AEGP_MemHandle h, AEGP_MemSize* s) {
    if (!s || !H().memory().valid(h))
        return kBad;
    *s = fromMem(h)->size;
    return 0;
}
// The handle stays the same across a resize, while its data and size belong to the pool. A caller
// should fetch the pointer again with memLock afterwards and not keep an old one. A refused resize
// is reported as out of memory.
A_Err memResize(const A_char*, AEGP_MemSize size, AEGP_MemHandle h) {
    if (!H().memory().valid(h))
        return kBad;
    return H().memory().resize(fromMem(h), size_t(size)) ? 0 : PF_Err_OUT_OF_MEMORY;
}
A_Err memReporting(A_Boolean) { return 0; }
// Either out pointer may be null when the caller wants just one figure. Both totals cover the
// whole pool, as the plug-in id is ignored, and are narrowed to A_long.
A_Err memStats(AEGP_PluginID, A_long* count, A_long* size) {
    if (count)
        *count = A_long(H().memory().liveCount());
    if (size)
        *size = A_long(H().memory().liveBytes());
    return 0;
}
// Suite tables are filled by position, so the order here must follow the order of the members in
// the suite struct. memFree and memUnlock have the same signature, so swapping them would still
// compile and then free blocks on unlock. The same holds for the tables further down.
const AEGP_MemorySuite1 kMemory = {memNew, memFree, memLock, memUnlock, memSize, memResize, memReporting, memStats};

// ---- Utility ----
A_Err utReport(AEGP_PluginID, const A_char* info) {
    // The message is kept twice: in alerts as a plain list of texts, and in the call record under
    // its suite name. A null text is stored as an empty string, so the number of alerts still
    // matches the number of calls.
    H().alerts.push_back(info ? info : "");
    H().record("AEGP_ReportInfo", info ? info : "");
    return 0;
}
A_Err utStartUndo(const A_char* name) {
    H().startUndoGroup(name ? name : "");
    return 0;
}
A_Err utEndUndo() {
    H().endUndoGroup();
    return 0;
}
A_Err utRegister(void*, const A_char* name, AEGP_PluginID* id) {
    if (!id)
        return kBad;
    // The counter lives as long as the process and is not tied to the name. The first caller gets
    // 1, the next 2, and registering the same name again gives a new id.
    static A_long next = 1;
    *id = next++;
    H().record("AEGP_RegisterWithAEGP", name ? name : "");
    return 0;
}
// Runs a script and returns its result and error as text handles. A script that fails does not
// make this call fail: its message arrives in the error text while the return value stays 0. A
// caller must therefore read the error handle, and may pass null for a text it does not want.
A_Err utExecute(AEGP_PluginID, const A_char* script, A_Boolean, AEGP_MemHandle* result, AEGP_MemHandle* error) {
    if (!script)
        return kBad;
    std::string r, e;
    H().runScript(script, &r, &e);
    if (result)
        *result = textHandle(r);
    if (error)
        *error = textHandle(e);
    // A handle that was asked for but is null means its allocation failed. If just one of the two
    // failed, the other has already been handed over and still has to be freed by the caller.
    if ((result && !*result) || (error && !*error))
        return PF_Err_OUT_OF_MEMORY;
    return 0;
}
// The host answers yes whatever thread asks; no thread check is made.
A_Err utIsMain(A_Boolean* m) {
    if (!m)
        return kBad;
    *m = 1;
    return 0;
}
A_Err utHwnd(void* hwnd) {
    // The argument is typed as a plain void pointer but is used as the address of a window handle
    // variable, which is why it is cast before the write.
    if (!hwnd)
        return kBad;
    *static_cast<void**>(hwnd) = nullptr; // no main window in this host
    return 0;
}
// Console text goes to status_texts, apart from the alerts that utReport fills, and is not added
// to the call record.
A_Err utConsole(const A_char* text) {
    H().status_texts.push_back(text ? text : "");
    return 0;
}
const AEGP_UtilitySuite6 kUtility = {utReport, utStartUndo, utEndUndo, utRegister, utExecute, utIsMain, utHwnd, utConsole};

// ---- Effect ----

A_Err efNum(AEGP_LayerH lh, A_long* n) {
    Layer* l = lay(lh);
    if (!l || !n)
        return kBad;
    *n = A_long(l->effects.size());
    return 0;
}
A_Err efByIndex(AEGP_PluginID, AEGP_LayerH lh, AEGP_EffectIndex i, AEGP_EffectRefH* out) {
    // The index is tested for being negative before it is cast to size_t, since a negative number
    // would turn into a huge one. The reference comes from handOutEffect and has to be given back
    // once through efDispose.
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
    // Time is wanted in layer time: a comp at 5 s with a layer starting at 2 s checks out the
    // value at 3 s. An effect without a layer or comp is read at 0.
    PF_ParamDef d{};
    if (PF_Err err = H().dispatch().checkoutParam(*e, int(i), time, &d))
        return err;
    // For the input layer the checked-out union has its layer id replaced by the one stored in
    // stream 0, so the caller can tell which layer is meant. Other layer parameters keep what the
    // checkout gave.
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
// Changes just the bits named in mask. With flags 0101, mask 0011 and new bits 0010, the upper
// bits stay 01 and the lower become 10, giving 0110.
A_Err efSetFlags(AEGP_EffectRefH h, AEGP_EffectFlags mask, AEGP_EffectFlags f) {
    EffectInstance* e = eff(h);
    if (!e)
        return kBad;
    A_long before = e->flags;
    e->flags = (e->flags & ~mask) | (f & mask);
    // A group change is recorded with the old values of both flag words. Here the dynamic stream
    // flags did not change, so their current value serves as the old one; dsSetFlag does the
    // reverse. The -1 in the next call stands in place of a parameter index, as no single
    // parameter changed.
    H().history().recordGroupChange(*e, e->group_dyn_flags, before);
    H().model().touchStream(*e, -1);
    return 0;
}
// Moves an effect within its layer; index is the position it has afterwards. The pointer to the
// instance does not change, since the list holds owning pointers and just these are moved, so
// effect handles stay usable.
A_Err efReorder(AEGP_EffectRefH h, A_long index) {
    EffectInstance* e = eff(h);
    if (!e || index < 0 || size_t(index) >= e->layer->effects.size())
        return kBad;
    auto& v = e->layer->effects;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == e; });
    // Ownership is taken out before the slot is erased; erasing first would destroy the effect.
    // Since the list is then one shorter, the highest accepted index lands at its end: with three
    // effects and index 2, two remain and the insert goes after both.
    auto owned = std::move(*it);
    v.erase(it);
    v.insert(v.begin() + index, std::move(owned));
    return 0;
}
A_Err efCallGeneric(AEGP_PluginID, AEGP_EffectRefH h, const A_Time*, PF_Cmd cmd, void* extra) {
    EffectInstance* e = eff(h);
    // Recorded before the handle is checked, so calls with a bad reference show up in the log as
    // well.
    H().record("AEGP_EffectCallGeneric", std::to_string(cmd));
    if (!e)
        return kBad;
    // A record sent to the calling instance itself is not delivered.
    if (e == CommandDispatch::callingInstance())
        return 0;
    return H().cmdCompletelyGeneral(*e, extra);
}
// A reference that was never handed out (or is given back twice) is refused.
A_Err efDispose(AEGP_EffectRefH h) { return disposeEffectRef(h) ? 0 : kBad; }
A_Err efApply(AEGP_PluginID, AEGP_LayerH lh, AEGP_InstalledEffectKey key, AEGP_EffectRefH* out) {
    Layer* l = lay(lh);
    // The plug-in is looked up by its installed key, the number that efNext and efKey give out. An
    // unknown key is refused before anything is added to the layer.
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
// Steps through the installed effects, whose keys run from 1 to the count. With three plug-ins, 0
// gives 1, 1 gives 2, 2 gives 3, and 3 gives the NONE key that ends the loop. With no plug-ins, 0
// gives NONE at once.
A_Err efNext(AEGP_InstalledEffectKey k, AEGP_InstalledEffectKey* next) {
    if (!next)
        return kBad;
    A_long n = A_long(H().plugins().size());
    *next = k < 0 || k >= n ? AEGP_InstalledEffectKey_NONE : k + 1;
    return 0;
}
// Shared by the three name getters: which is 0 for the display name, 1 for the match name and
// anything else for the category. All three are cut to the match name size, terminator included,
// so the caller's buffer must have that size whichever name is asked for.
A_Err copyName(AEGP_InstalledEffectKey k, A_char* out, int which) {
    Plugin* p = H().registry().pluginByKey(k);
    if (!p || !out)
        return kBad;
    const std::string& s = which == 0 ? p->name : which == 1 ? p->match_name : p->category;
    std::snprintf(out, AEGP_MAX_EFFECT_MATCH_NAME_SIZE, "%s", s.c_str());
    return 0;
}
A_Err efName(AEGP_InstalledEffectKey k, A_char* o) { return copyName(k, o, 0); }
A_Err efMatch(AEGP_InstalledEffectKey k, A_char* o) { return copyName(k, o, 1); }
A_Err efCategory(AEGP_InstalledEffectKey k, A_char* o) { return copyName(k, o, 2); }
// The copy is a new instance with its own reference, which the caller gives back apart from the
// one passed in.
A_Err efDuplicate(AEGP_EffectRefH h, AEGP_EffectRefH* out) {
    EffectInstance* e = eff(h);
    if (!e || !out)
        return kBad;
    EffectInstance* d = nullptr;
    A_Err err = H().duplicateEffect(*e, &d);
    *out = handOutEffect(d);
    return err;
}
const AEGP_EffectSuite2 kEffect = {efNum,    efByIndex,   efKey,          efUnion,  efFlags,  efSetFlags,
                                   efReorder, efCallGeneric, efDispose,   efApply,  efDelete, efNumInstalled,
                                   efNext,   efName,      efMatch,        efCategory, efDuplicate};

// ---- Streams ----
A_Err stLayer(AEGP_PluginID, AEGP_LayerH lh, AEGP_LayerStream which, AEGP_StreamRefH* out) {
    // A reference is built from its kind, effect, layer, index and, for mask kinds, the mask. For
    // a layer stream the index is the stream selector itself. A selector the layer has no stream
    // for is refused here, so no reference to a missing stream is made.
    Layer* l = lay(lh);
    if (!l || !out || !l->stream(which))
        return kBad;
    *out = newRef({StreamRef::LayerStream, nullptr, l, which});
    return 0;
}
A_Err stNumParams(AEGP_EffectRefH h, A_long* n) {
    EffectInstance* e = eff(h);
    if (!e || !n)
        return kBad;
    *n = A_long(e->streams.size());
    return 0;
}
A_Err stEffect(AEGP_PluginID, AEGP_EffectRefH h, PF_ParamIndex i, AEGP_StreamRefH* out) {
    // Indexes are those of the effect's parameter list, with 0 for the input layer. The layer is
    // stored beside the effect so that the tree functions can step up from the parameter.
    EffectInstance* e = eff(h);
    if (!e || !out || i < 0 || size_t(i) >= e->streams.size())
        return kBad;
    *out = newRef({StreamRef::EffectParam, e, e->layer, i});
    return 0;
}
A_Err stMask(AEGP_PluginID, AEGP_MaskRefH mh, A_long which, AEGP_StreamRefH* out) {
    Layer* l = nullptr;
    Mask* m = maskOf(mh, &l);
    // The outline is kept as a plain member of the mask and not as a Stream, so it is not looked
    // up with m->stream. It gets a kind of its own, which the value functions test before they ask
    // for a stream.
    if (!m || !out || (which != AEGP_MaskStream_OUTLINE && !m->stream(which)))
        return kBad;
    *out = newRef({which == AEGP_MaskStream_OUTLINE ? StreamRef::MaskOutline : StreamRef::MaskStream, nullptr,
                   l, which, m});
    return 0;
}
// Gives back one reference; an unknown one, or one already disposed, is refused. The stream behind
// it is not changed by this call.
A_Err stDispose(AEGP_StreamRefH h) { return disposeRef(h) ? 0 : kBad; }
A_Err stName(AEGP_StreamRefH h, A_Boolean, A_char* name) {
    StreamRef* r = ref(h);
    if (!r || !name)
        return kBad;
    std::string n;
    // Groups and outlines have no Stream to take a name from. Effects, layers and masks answer
    // with their own names, the collecting groups with fixed labels. Parameters, layer streams and
    // mask streams fall to the default and use the stream's name, or an empty text if the stream
    // is gone.
    switch (r->kind) {
    case StreamRef::EffectGroup:
        n = r->effect->name;
        break;
    case StreamRef::MaskOutline:
        n = "Mask Path";
        break;
    case StreamRef::LayerRoot:
        n = r->layer->name;
        break;
    case StreamRef::MaskParade:
        n = "Masks";
        break;
    case StreamRef::MaskAtom:
        n = r->mask->name;
        break;
    case StreamRef::EffectParade:
        n = "Effects";
        break;
    default:
        n = streamOf(r) ? streamOf(r)->name : "";
    }
    std::snprintf(name, AEGP_MAX_STREAM_NAME_SIZE, "%s", n.c_str());
    return 0;
}
// Units are reported as an empty text for each live reference, so a caller can print them after a
// value without a special case.
A_Err stUnits(AEGP_StreamRefH h, A_Boolean, A_char* u) {
    if (!ref(h) || !u)
        return kBad;
    u[0] = 0;
    return 0;
}
A_Err stType(AEGP_StreamRefH h, AEGP_StreamType* t) {
    StreamRef* r = ref(h);
    if (!r || !t)
        return kBad;
    // streamOf gives no stream for groups, which therefore report NO_DATA. The outline has no
    // stream either but does have a value, so its kind is tested first.
    Stream* s = streamOf(r);
    *t = r->kind == StreamRef::MaskOutline ? AEGP_StreamType_MASK : s ? s->type : AEGP_StreamType_NO_DATA;
    return 0;
}
// Writes a value into the suite's union. Colours are stored with alpha first, so v[0] is alpha. An
// arbitrary value is passed as the same handle, not a copy; callers that give it away must replace
// it with a copy, as stValue and kfValue do.
void toVal(const Stream& s, const Value& v, AEGP_StreamVal2& out) {
    std::memset(&out, 0, sizeof out);
    switch (s.type) {
    case AEGP_StreamType_COLOR: out.color = {v.v[0], v.v[1], v.v[2], v.v[3]}; break;
    case AEGP_StreamType_ARB: out.arbH = v.arb; break;
    case AEGP_StreamType_LAYER_ID: out.layer_id = v.layer_id; break;
    // All other numeric types are written as four doubles. The one, two and three dimensional
    // members of the union start at the same address, so each reads its own leading components.
    default: out.four_d = {v.v[0], v.v[1], v.v[2], v.v[3]};
    }
}
// The reverse of toVal, except that it reads just the components the type has. A caller who filled
// in one_d may have left the rest of the union unset, and those bytes must not reach the model.
Value fromVal(const Stream& s, const AEGP_StreamVal2& in) {
    Value v;
    switch (s.type) {
    case AEGP_StreamType_COLOR: v.v = {in.color.alphaF, in.color.redF, in.color.greenF, in.color.blueF}; break;
    case AEGP_StreamType_ARB: v.arb = in.arbH; break;
    case AEGP_StreamType_LAYER_ID: v.layer_id = in.layer_id; break;
    case AEGP_StreamType_OneD: v.v[0] = in.one_d; break;
    case AEGP_StreamType_TwoD:
    case AEGP_StreamType_TwoD_SPATIAL: v.v = {in.two_d.x, in.two_d.y, 0, 0}; break;
    default: v.v = {in.three_d.x, in.three_d.y, in.three_d.z, 0};
    }
    return v;
}
// Turns a suite time into seconds on the layer's own clock, the one key times use. Comp time 5 s
// on a layer that starts at 2 s gives 3 s. A null time counts as 0, which in comp mode becomes
// minus the in point.
double layerTime(StreamRef* r, AEGP_LTimeMode mode, const A_Time* t) {
    double time = t ? timeOf(*t) : 0;
    Layer* l = r->effect ? r->effect->layer : r->layer;
    if (mode == AEGP_LTimeMode_CompTime && l)
        time -= l->in_point;
    return time;
}
A_Err stValue(AEGP_PluginID, AEGP_StreamRefH h, AEGP_LTimeMode mode, const A_Time* t, A_Boolean,
              AEGP_StreamValue2* out) {
    if (A_Err e = H().injected("AEGP_GetNewStreamValue"))
        return e;
    StreamRef* r = ref(h);
    // Handled before streamOf is asked, since an outline has no Stream and would be refused below.
    if (r && out && r->kind == StreamRef::MaskOutline) {
        H().record("AEGP_GetNewStreamValue",
                   "outline," + std::to_string(mode) + "," +
                       (t ? std::to_string(t->value) + "/" + std::to_string(t->scale) : "null"));
        // The caller owns the outline value until it disposes the value.
        std::memset(out, 0, sizeof *out);
        out->streamH = h;
        out->val.mask = reinterpret_cast<AEGP_MaskOutlineValH>(newOutline(r->mask->outline));
        return 0;
    }
    // streamOf is called with a reference that may be null, and its null result covers both a bad
    // handle and a group, so one test is enough.
    Stream* s = streamOf(r);
    if (!s || !out)
        return kBad;
    // streamValueAt sets owned when the handle it returns was made for this call, as with a value
    // interpolated between two keys. Such a handle goes straight to the caller. Streams without an
    // effect hold numbers and need no plug-in to interpolate them.
    bool owned = false;
    Value v = r->effect ? H().streamValueAt(*r->effect, r->index, layerTime(r, mode, t), &owned)
                        : interpolateNumbers(*s, layerTime(r, mode, t));
    out->streamH = h;
    toVal(*s, v, out->val);
    // Without the copy, stDisposeValue would later free a handle that the stream or one of its
    // keys still uses. The field is nulled first so that it does not keep the shared handle if the
    // copy writes nothing.
    if (s->type == AEGP_StreamType_ARB && r->effect && !owned) {
        // The caller owns the value: a key's or the stream's own value is given as a copy.
        out->val.arbH = nullptr;
        H().arbCopy(*r->effect->plugin, r->index, v.arb, &out->val.arbH);
    }
    return 0;
}
// Frees what stValue or kfValue gave out. An outline is recognised by its handle alone, while an
// arbitrary value also needs its stream reference: the plug-in and the parameter index for the
// dispose come from there. Dispose the value first, then the stream reference.
A_Err stDisposeValue(AEGP_StreamValue2* v) {
    if (!v)
        return kBad;
    if (outlineOf(v->val.mask)) {
        disposeOutline(v->val.mask);
        std::memset(&v->val, 0, sizeof v->val);
        return 0;
    }
    StreamRef* r = ref(v->streamH);
    Stream* s = streamOf(r);
    if (s && s->type == AEGP_StreamType_ARB && r->effect && v->val.arbH)
        H().arbDispose(*r->effect->plugin, r->index, v->val.arbH);
    // Clearing the union drops the handle, so disposing of the same arbitrary value a second time
    // does not free it again. Plain numbers own nothing and are just zeroed.
    std::memset(&v->val, 0, sizeof v->val);
    return 0;
}
// Sets the stream's static value; its keys are left as they are. Outlines are copied into the
// mask, effect parameters go through the undo history, and the remaining layer and mask streams
// are written directly with no history entry.
A_Err stSet(AEGP_PluginID, AEGP_StreamRefH h, AEGP_StreamValue2* value) {
    StreamRef* r = ref(h);
    if (r && value && r->kind == StreamRef::MaskOutline) {
        Outline* o = outlineOf(value->val.mask);
        if (!o)
            return kBad;
        // The outline is copied by value, so the caller still owns the handle passed in and has to
        // dispose of it.
        r->mask->outline = *o;
        H().project().dirty = true;
        return 0;
    }
    Stream* s = streamOf(r);
    if (!s || !value)
        return kBad;
    Value v = fromVal(*s, value->val);
    if (r->kind == StreamRef::EffectParam) {
        // Parameter 0 is the input layer, which is fixed by the layer the effect sits on, so it
        // cannot be assigned.
        if (r->index == 0)
            return kBad;
        // Effect parameters change through the driver (undo, supervision); the value is copied.
        EffectInstance& e = *r->effect;
        int index = r->index;
        Stream before;
        before.type = s->type;
        if (s->type == AEGP_StreamType_ARB) {
            PF_Handle copy = nullptr;
            // The new handle is copied before the old one is freed further down. If the caller
            // passes in the very handle the stream holds, it is still alive at this point.
            H().arbCopy(*e.plugin, index, v.arb, &copy);
            // The assignment copies the key list but shares its handles, so the stream's value and
            // each key's value are then replaced by copies. That is needed because the live value
            // is freed before the history entry is written, and the entry must not read a freed
            // handle.
            before = *s;
            H().arbCopy(*e.plugin, index, s->value.arb, &before.value.arb);
            for (size_t k = 0; k < before.keys.size(); ++k)
                H().arbCopy(*e.plugin, index, s->keys[k].value.arb, &before.keys[k].value.arb);
            H().arbDispose(*e.plugin, index, s->value.arb);
            s->value.arb = copy;
        } else {
            before = *s;
            s->value = v;
        }
        H().model().touchStream(e, index);
        H().history().recordChange(&e, nullptr, index, before);
        // The history keeps copies of its own, so the ones made for the snapshot are freed here,
        // the static value and each key alike. A plain numeric snapshot owns no handles.
        if (s->type == AEGP_StreamType_ARB) {
            H().arbDispose(*e.plugin, index, before.value.arb);
            for (auto& k : before.keys)
                H().arbDispose(*e.plugin, index, k.value.arb);
        }
        return 0;
    }
    // With no effect to notify, raising the revision is what marks the stream as changed.
    s->value = v;
    s->revision++;
    return 0;
}
// Reads a layer stream without a stream reference. The value goes straight into the caller's union
// and carries nothing that has to be disposed. The shift to layer time is done by hand because
// layerTime works on a reference.
A_Err stLayerValue(AEGP_LayerH lh, AEGP_LayerStream which, AEGP_LTimeMode mode, const A_Time* t, A_Boolean,
                   AEGP_StreamVal2* out, AEGP_StreamType* type) {
    Layer* l = lay(lh);
    Stream* s = l ? l->stream(which) : nullptr;
    if (!s || !out)
        return kBad;
    double time = t ? timeOf(*t) : 0;
    if (mode == AEGP_LTimeMode_CompTime)
        time -= l->in_point;
    toVal(*s, interpolateNumbers(*s, time), *out);
    if (type)
        *type = s->type;
    return 0;
}
// A stream varies if it has at least one key, even a single one, or an expression that is both
// switched on and not empty. Text kept while the expression is off does not count.
A_Err stTimevarying(AEGP_StreamRefH h, A_Boolean* v) {
    Stream* s = streamOf(ref(h));
    if (!s || !v)
        return kBad;
    *v = !s->keys.empty() || (s->expression_on && !s->expression.empty());
    return 0;
}
A_Err stCanVary(AEGP_StreamRefH h, A_Boolean* v) {
    Stream* s = streamOf(ref(h));
    if (!s || !v)
        return kBad;
    *v = s->can_vary;
    return 0;
}
A_Err stExprState(AEGP_PluginID, AEGP_StreamRefH h, A_Boolean* on) {
    Stream* s = streamOf(ref(h));
    if (!s || !on)
        return kBad;
    *on = s->expression_on;
    return 0;
}
// Reports the changed parameter to the model, so it is called after the new state has been
// written. Layer and mask streams have no effect and are passed over.
void exprChanged(StreamRef* r) {
    if (r->effect)
        H().model().touchStream(*r->effect, r->index);
}
// Switches the expression on or off and leaves its text alone, so it can be switched on again
// later without setting the text anew.
A_Err stSetExprState(AEGP_PluginID, AEGP_StreamRefH h, A_Boolean on) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s)
        return kBad;
    Stream before = *s;
    before.value.arb = nullptr;
    before.keys.clear();
    s->expression_on = on;
    exprChanged(r);
    return 0;
}
// The text comes in a new memory handle that the caller frees. A stream without an expression
// gives an empty text, not a null handle.
A_Err stExpr(AEGP_PluginID, AEGP_StreamRefH h, AEGP_MemHandle* out) {
    Stream* s = streamOf(ref(h));
    if (!s || !out)
        return kBad;
    *out = textHandle(s->expression);
    return *out ? 0 : PF_Err_OUT_OF_MEMORY;
}
A_Err stSetExpr(AEGP_PluginID, AEGP_StreamRefH h, const A_char* text) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s || !text)
        return kBad;
    s->expression = text;
    // Setting a text also switches the expression on, and setting an empty one switches it off. A
    // caller who wants text that stays inactive has to call stSetExprState with off afterwards.
    s->expression_on = !s->expression.empty();
    exprChanged(r);
    return 0;
}
// The copy points at the same stream but is a reference of its own, so both have to be disposed.
A_Err stDup(AEGP_PluginID, AEGP_StreamRefH h, AEGP_StreamRefH* out) {
    StreamRef* r = ref(h);
    if (!r || !out)
        return kBad;
    *out = newRef(*r);
    return 0;
}
const AEGP_StreamSuite7 kStream = {stLayer,    stNumParams,    stEffect,   stMask,        stDispose,
                                   stName,     stUnits,        stType,     stValue,       stDisposeValue,
                                   stSet,      stLayerValue,   stTimevarying, stCanVary,  stExprState,
                                   stSetExprState, stExpr,     stSetExpr,  stDup};

// ---- Dynamic streams ----
// A layer's stream tree: its root group holds the masks group and the effects group; each mask is a
// group of its outline, feather, opacity and expansion streams (see StreamRef).
constexpr A_long kMaskAtomStreams[] = {AEGP_MaskStream_OUTLINE, AEGP_MaskStream_FEATHER,
                                       AEGP_MaskStream_OPACITY, AEGP_MaskStream_EXPANSION};
// This count must agree with dsIndex and dsByIndex, which place the masks group at 0 and the
// effects group at 1. A new group needs a change in all three places.
constexpr A_long kLayerRootChildren = 2; // masks group, effects group

// Finds the position by comparing addresses, so two masks with the same name are still told apart.
// A mask no longer in the layer gives -1.
A_long indexOfMask(const Layer& l, const Mask* m) {
    for (size_t i = 0; i < l.masks.size(); ++i)
        if (l.masks[i].get() == m)
            return A_long(i);
    return -1;
}
A_long indexOfEffect(const Layer& l, const EffectInstance* e) {
    for (size_t i = 0; i < l.effects.size(); ++i)
        if (l.effects[i].get() == e)
            return A_long(i);
    return -1;
}

// The way into the stream tree from the top; dsByIndex goes down from here, and dsEffect enters at
// an effect's group instead.
A_Err dsLayer(AEGP_PluginID, AEGP_LayerH lh, AEGP_StreamRefH* out) {
    Layer* l = lay(lh);
    if (!l || !out)
        return kBad;
    *out = newRef({StreamRef::LayerRoot, nullptr, l, 0});
    return 0;
}
A_Err dsEffect(AEGP_PluginID, AEGP_EffectRefH h, AEGP_StreamRefH* out) {
    EffectInstance* e = eff(h);
    if (!e || !out)
        return kBad;
    *out = newRef({StreamRef::EffectGroup, e, e->layer, 0});
    return 0;
}
// Goes one level up and returns a new reference for the caller to dispose. From a parameter the
// steps are its effect, the effects group and the layer root, where the next call gets kBad. A
// loop towards the root can stop at that error.
A_Err dsParent(AEGP_PluginID, AEGP_StreamRefH h, AEGP_StreamRefH* out) {
    StreamRef* r = ref(h);
    if (!r || !out)
        return kBad;
    StreamRef parent;
    switch (r->kind) {
    case StreamRef::EffectParam:
        parent = {StreamRef::EffectGroup, r->effect, r->layer, 0};
        break;
    case StreamRef::EffectGroup:
        parent = {StreamRef::EffectParade, nullptr, r->effect->layer, 0};
        break;
    case StreamRef::MaskParade:
    case StreamRef::EffectParade:
        parent = {StreamRef::LayerRoot, nullptr, r->layer, 0};
        break;
    case StreamRef::MaskAtom:
        parent = {StreamRef::MaskParade, nullptr, r->layer, 0};
        break;
    case StreamRef::MaskOutline:
    case StreamRef::MaskStream:
        parent = {StreamRef::MaskAtom, nullptr, r->layer, 0, r->mask};
        break;
    default:
        return kBad; // the root, and transform streams (no transform group here)
    }
    *out = newRef(parent);
    return 0;
}
// Gives the position within the parent, so that dsByIndex on the parent with this number leads
// back to the same node. Effects and masks are searched for on each call, since their positions
// shift when the lists are edited.
A_Err dsIndex(AEGP_StreamRefH h, A_long* i) {
    StreamRef* r = ref(h);
    if (!r || !i)
        return kBad;
    switch (r->kind) {
    case StreamRef::EffectGroup:
        *i = indexOfEffect(*r->effect->layer, r->effect);
        break;
    case StreamRef::MaskAtom:
        *i = indexOfMask(*r->layer, r->mask);
        break;
    case StreamRef::MaskParade:
        *i = 0;
        break;
    case StreamRef::EffectParade:
        *i = 1;
        break;
    case StreamRef::LayerRoot:
        *i = 0;
        break;
    // The reference stores the stream's selector, not its position, so the position is looked up
    // in the array. The outline comes first and gives 0, feather gives 1.
    case StreamRef::MaskOutline:
    case StreamRef::MaskStream:
        *i = A_long(std::find(std::begin(kMaskAtomStreams), std::end(kMaskAtomStreams), r->index) -
                    std::begin(kMaskAtomStreams));
        break;
    // For a parameter the index is its place in the effect. A layer stream has no group here and
    // returns its selector.
    default:
        *i = r->index;
    }
    return 0;
}
// Named groups have a fixed make-up, and indexed groups hold a list whose length can change.
// Parameters, layer streams, mask streams and outlines are leaves.
A_Err dsGrouping(AEGP_StreamRefH h, AEGP_StreamGroupingType* t) {
    StreamRef* r = ref(h);
    if (!r || !t)
        return kBad;
    switch (r->kind) {
    case StreamRef::LayerRoot:
    case StreamRef::MaskAtom:
    case StreamRef::EffectGroup:
        *t = AEGP_StreamGroupingType_NAMED_GROUP;
        break;
    case StreamRef::MaskParade:
    case StreamRef::EffectParade:
        *t = AEGP_StreamGroupingType_INDEXED_GROUP;
        break;
    default:
        *t = AEGP_StreamGroupingType_LEAF;
    }
    return 0;
}
// Leaves report 0 children and not an error. dsByIndex uses this number as its upper bound, so
// asking a leaf for a child is refused there with no further test.
A_Err dsNum(AEGP_StreamRefH h, A_long* n) {
    StreamRef* r = ref(h);
    if (!r || !n)
        return kBad;
    switch (r->kind) {
    case StreamRef::LayerRoot:
        *n = kLayerRootChildren;
        break;
    case StreamRef::MaskParade:
        *n = A_long(r->layer->masks.size());
        break;
    case StreamRef::MaskAtom:
        *n = A_long(std::size(kMaskAtomStreams));
        break;
    case StreamRef::EffectParade:
        *n = A_long(r->layer->effects.size());
        break;
    case StreamRef::EffectGroup:
        *n = A_long(r->effect->streams.size());
        break;
    default:
        *n = 0;
    }
    return 0;
}
A_Err dsFlags(AEGP_StreamRefH h, AEGP_DynStreamFlags* f) {
    StreamRef* r = ref(h);
    if (!r || !f)
        return kBad;
    if (r->kind == StreamRef::EffectGroup)
        *f = r->effect->group_dyn_flags |
             ((r->effect->flags & AEGP_EffectFlags_ACTIVE) ? AEGP_DynStreamFlag_ACTIVE_EYEBALL : 0);
    else if (Stream* s = streamOf(r))
        *f = s->dyn_flags;
    else if (r->kind == StreamRef::EffectParam || r->kind == StreamRef::LayerStream)
        return kBad;
    else
        *f = 0; // layer groups and mask outlines carry no flags here
    return 0;
}
// Sets or clears the given bits in an effect group or in a stream; other groups and outlines have
// no flags to change and get kBad. The call is logged for each live reference, including those
// that are then refused.
A_Err dsSetFlag(AEGP_StreamRefH h, AEGP_DynStreamFlags flag, A_Boolean undoable, A_Boolean set) {
    StreamRef* r = ref(h);
    if (!r)
        return kBad;
    H().record("AEGP_SetDynamicStreamFlag", std::to_string(flag) + "," + std::to_string(set));
    if (r->kind == StreamRef::EffectGroup) {
        A_long before = r->effect->group_dyn_flags;
        r->effect->group_dyn_flags = set ? before | flag : before & ~flag;
        // The old dynamic flags are recorded with the effect's own flags, which this call leaves
        // unchanged. When undoable is off the flags still change, but no history entry is made.
        if (undoable)
            H().history().recordGroupChange(*r->effect, before, r->effect->flags);
        return 0;
    }
    Stream* s = streamOf(r);
    if (!s)
        return kBad;
    Stream before = *s;
    s->dyn_flags = set ? s->dyn_flags | flag : s->dyn_flags & ~flag;
    // Entries are made just for effect parameters. Arbitrary parameters are left out, and layer
    // and mask streams have no effect to record the change against.
    if (undoable && r->effect && s->type != AEGP_StreamType_ARB)
        H().history().recordChange(r->effect, nullptr, r->index, before);
    return 0;
}
// Goes one level down and returns a new reference for the caller to dispose. The injected error is
// checked first, so a test can make it fail even with a good reference.
A_Err dsByIndex(AEGP_PluginID, AEGP_StreamRefH h, A_long i, AEGP_StreamRefH* out) {
    if (A_Err e = H().injected("AEGP_GetNewStreamRefByIndex"))
        return e;
    StreamRef* r = ref(h);
    A_long n = 0;
    // dsNum gives the number of children for this kind of node, so after this line i is a usable
    // index for each list below, the mask stream array included.
    if (!r || !out || i < 0 || dsNum(h, &n) != 0 || i >= n)
        return kBad;
    StreamRef child;
    switch (r->kind) {
    case StreamRef::LayerRoot:
        child = {i == 0 ? StreamRef::MaskParade : StreamRef::EffectParade, nullptr, r->layer, 0};
        break;
    case StreamRef::MaskParade:
        child = {StreamRef::MaskAtom, nullptr, r->layer, 0, r->layer->masks[size_t(i)].get()};
        break;
    case StreamRef::MaskAtom: {
        // Turns the position into the mask's stream selector, the reverse of the search in
        // dsIndex. Child 0 is the outline, which needs its own kind; children 1 to 3 are ordinary
        // mask streams.
        const A_long which = kMaskAtomStreams[i];
        child = {which == AEGP_MaskStream_OUTLINE ? StreamRef::MaskOutline : StreamRef::MaskStream, nullptr,
                 r->layer, which, r->mask};
        break;
    }
    case StreamRef::EffectParade:
        child = {StreamRef::EffectGroup, r->layer->effects[size_t(i)].get(), r->layer, 0};
        break;
    case StreamRef::EffectGroup:
        child = {StreamRef::EffectParam, r->effect, r->layer, i};
        break;
    default:
        return kBad;
    }
    *out = newRef(child);
    return 0;
}
// Effects are the one kind of node that can be renamed this way. It takes the null that ref gives
// for a bad handle, so both callers pass it on unchecked. The new name is the one stName reports
// for the group.
A_Err setGroupName(StreamRef* r, const std::string& name) {
    if (!r || r->kind != StreamRef::EffectGroup)
        return kBad;
    // The limit counts bytes of UTF-8, not characters.
    r->effect->name = name.substr(0, 255);
    H().project().dirty = true;
    return 0;
}
// Converts the UTF-16 name to the UTF-8 the model stores, then shares the renaming with
// dsSetNameUtf8. The name must end with a zero unit, which is what stops the loop.
A_Err dsSetName(AEGP_StreamRefH h, const A_UTF16Char* name) {
    if (!name)
        return kBad;
    std::string s;
    for (const A_UTF16Char* p = name; *p; ++p) {
        char32_t c = *p;
        if (c < 0x80) {
            // Values below 0x80 are the same single byte in UTF-8.
            s += char(c);
        } else if (c < 0x800) {
            // Two bytes: the upper five bits go after the prefix 110, the lower six after 10. The
            // unit 0xE9 becomes C3 A9.
            s += char(0xC0 | (c >> 6));
            s += char(0x80 | (c & 0x3F));
        } else {
            // Three bytes carrying four, six and six bits. The unit 0x20AC becomes E2 82 AC.
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        }
    }
    return setGroupName(ref(h), s);
}
// Match names are fixed identifiers and do not follow a rename: an effect group answers with its
// plug-in's match name, while stName gives the name the user may have changed.
A_Err dsMatch(AEGP_StreamRefH h, A_char* out) {
    StreamRef* r = ref(h);
    if (!r || !out)
        return kBad;
    std::string m;
    switch (r->kind) {
    case StreamRef::EffectGroup:
        m = r->effect->plugin->match_name;
        break;
    case StreamRef::LayerRoot:
        // Layer types other than camera, light and text are reported as AV layers, so null and
        // solid layers fall under that name too.
        m = r->layer->object_type == AEGP_ObjectType_CAMERA  ? "HOST Camera Layer"
            : r->layer->object_type == AEGP_ObjectType_LIGHT ? "HOST Light Layer"
            : r->layer->object_type == AEGP_ObjectType_TEXT  ? "HOST Text Layer"
                                                             : "HOST AV Layer";
        break;
    case StreamRef::MaskParade:
        m = "HOST Masks";
        break;
    case StreamRef::MaskAtom:
        m = "HOST Mask";
        break;
    case StreamRef::MaskOutline:
        m = "HOST Mask Outline";
        break;
    case StreamRef::MaskStream:
        m = r->index == AEGP_MaskStream_FEATHER   ? "HOST Mask Feather"
            : r->index == AEGP_MaskStream_OPACITY ? "HOST Mask Opacity"
                                                  : "HOST Mask Expansion";
        break;
    case StreamRef::EffectParade:
        m = "HOST Effects";
        break;
    // Parameters and layer streams have no match name here. The caller gets an empty text and a
    // success code.
    default:
        break;
    }
    std::snprintf(out, AEGP_MAX_EFFECT_MATCH_NAME_SIZE, "%s", m.c_str());
    return 0;
}
// Works for an effect group and for its parameters, as both carry the effect. The result is a new
// effect reference that must be given back through efDispose.
A_Err dsEffectFor(AEGP_PluginID, AEGP_StreamRefH h, AEGP_EffectRefH* out) {
    StreamRef* r = ref(h);
    if (!r || !r->effect || !out)
        return kBad;
    *out = handOutEffect(r->effect);
    return 0;
}
A_Err dsSetNameUtf8(AEGP_StreamRefH h, const A_char* name) { return name ? setGroupName(ref(h), name) : kBad; }
const AEGP_DynamicStreamSuite2 kDynamic = {dsLayer, dsEffect, dsParent, dsIndex,   dsGrouping,  dsNum,        dsFlags,
                                           dsSetFlag, dsByIndex, dsSetName, dsMatch, dsEffectFor, dsSetNameUtf8};

// ---- Keyframes ----
A_Err kfNum(AEGP_StreamRefH h, A_long* n) {
    StreamRef* r = ref(h);
    // A group has no keys by nature, so it answers 0 and a walk over the whole tree need not skip
    // it. A parameter or layer stream whose stream is missing is a real fault and falls through to
    // kBad.
    if (r && n && !streamOf(r) && r->kind != StreamRef::EffectParam && r->kind != StreamRef::LayerStream) {
        *n = 0; // groups and mask outlines hold no keyframes here
        return 0;
    }
    Stream* s = streamOf(r);
    if (!s || !n)
        return kBad;
    *n = A_long(s->keys.size());
    return 0;
}
A_Err kfTime(AEGP_StreamRefH h, AEGP_KeyframeIndex i, AEGP_LTimeMode mode, A_Time* t) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s || !t || i < 0 || size_t(i) >= s->keys.size())
        return kBad;
    // Keys are stored in layer time, so comp time means adding the in point: a key at 3 s on a
    // layer starting at 2 s is reported at 5 s. This is the opposite of layerTime.
    double time = s->keys[size_t(i)].time;
    Layer* l = r->effect ? r->effect->layer : r->layer;
    if (mode == AEGP_LTimeMode_CompTime && l)
        time += l->in_point;
    // The frame rate sets the scale of the returned time. Without a comp, 25 is used.
    double fps = l && l->comp ? l->comp->fps : 25;
    *t = toTime(time, timeScaleOf(fps));
    return 0;
}
// Adds a key without changing the value at that moment: the new key takes what the stream gives
// there. Streams that cannot vary or carry no data are refused.
A_Err kfInsert(AEGP_StreamRefH h, AEGP_LTimeMode mode, const A_Time* t, AEGP_KeyframeIndex* index) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s || !t || !s->can_vary || s->type == AEGP_StreamType_NO_DATA)
        return kBad;
    double time = layerTime(r, mode, t);
    for (size_t i = 0; i < s->keys.size(); ++i)
        if (std::fabs(s->keys[i].time - time) < 1e-9) {
            if (index)
                *index = A_long(i);
            return 0;
        }
    // `before` shares the stream's handles, which stay alive until the change is recorded.
    Stream before = *s;
    // For numbers this is already the finished key. For an arbitrary stream just the time is kept
    // and the handle is replaced below.
    Keyframe k{time, interpolateNumbers(*s, time)};
    if (s->type == AEGP_StreamType_ARB) {
        if (!r->effect)
            return kBad;
        // The key holds the value at its time: the interpolated handle, or a copy of the held one.
        bool owned = false;
        Value v = H().streamValueAt(*r->effect, r->index, time, &owned);
        // The handle set so far may belong to another key, so it is dropped before the new one is
        // made; two keys sharing a handle would free it twice. On a failed copy, whatever the
        // plug-in left in the field is freed and the stream is still unchanged.
        k.value.arb = nullptr;
        if (owned)
            k.value.arb = v.arb;
        else if (PF_Err err = H().arbCopy(*r->effect->plugin, r->index, v.arb, &k.value.arb)) {
            H().arbDispose(*r->effect->plugin, r->index, k.value.arb);
            return err;
        }
    }
    // Finds the first later key, so the list stays sorted by time. With keys at 0, 1 and 2, a key
    // at 1.5 goes in front of the last one and gets index 2; the keys after it move up by one.
    auto pos = std::upper_bound(s->keys.begin(), s->keys.end(), time,
                                [](double tt, const Keyframe& kk) { return tt < kk.time; });
    size_t at = size_t(pos - s->keys.begin());
    s->keys.insert(pos, k);
    if (index)
        *index = A_long(at);
    // The stream is changed and reported to the model before the history entry is made, so the
    // entry can hold the state before next to the one now in the stream.
    if (r->effect) {
        H().model().touchStream(*r->effect, r->index);
        H().history().recordChange(r->effect, nullptr, r->index, before);
    }
    return 0;
}
// Removes one key; the indexes of later keys drop by one. A caller who deletes several should
// start from the highest index.
A_Err kfDelete(AEGP_StreamRefH h, AEGP_KeyframeIndex i) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s || i < 0 || size_t(i) >= s->keys.size())
        return kBad;
    // The removed key's handle is given back once the change has copied it.
    Stream before = *s;
    // Noted before the erase, because afterwards the key is gone from the stream. The snapshot
    // still refers to this handle, so it must stay alive until the change has been recorded.
    PF_Handle removed = s->keys[size_t(i)].value.arb;
    s->keys.erase(s->keys.begin() + i);
    if (r->effect) {
        H().model().touchStream(*r->effect, r->index);
        H().history().recordChange(r->effect, nullptr, r->index, before);
        if (s->type == AEGP_StreamType_ARB)
            H().arbDispose(*r->effect->plugin, r->index, removed);
    }
    return 0;
}
// Gives a key's own value with no interpolation. An arbitrary value is copied, so the caller
// disposes of it with stDisposeValue just like one from stValue.
A_Err kfValue(AEGP_PluginID, AEGP_StreamRefH h, AEGP_KeyframeIndex i, AEGP_StreamValue2* out) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s || !out || i < 0 || size_t(i) >= s->keys.size())
        return kBad;
    out->streamH = h;
    toVal(*s, s->keys[size_t(i)].value, out->val);
    if (s->type == AEGP_StreamType_ARB && r->effect) {
        out->val.arbH = nullptr;
        H().arbCopy(*r->effect->plugin, r->index, s->keys[size_t(i)].value.arb, &out->val.arbH);
    }
    return 0;
}
// Replaces the value of one key and leaves its time alone. The caller keeps ownership of an
// arbitrary handle passed in, since the key gets a copy.
A_Err kfSetValue(AEGP_StreamRefH h, AEGP_KeyframeIndex i, const AEGP_StreamValue2* v) {
    StreamRef* r = ref(h);
    Stream* s = streamOf(r);
    if (!s || !v || i < 0 || size_t(i) >= s->keys.size())
        return kBad;
    if (s->type == AEGP_StreamType_ARB) {
        if (!r->effect)
            return kBad;
        // The copy is made before anything in the stream changes, so a plug-in that fails to copy
        // leaves the key with its old value and no history entry.
        PF_Handle copy = nullptr;
        if (PF_Err err = H().arbCopy(*r->effect->plugin, r->index, v->val.arbH, &copy)) {
            H().arbDispose(*r->effect->plugin, r->index, copy);
            return err;
        }
        Stream before = *s; // shares the handles; the old one is given back after the record
        PF_Handle old = s->keys[size_t(i)].value.arb;
        s->keys[size_t(i)].value.arb = copy;
        H().model().touchStream(*r->effect, r->index);
        H().history().recordChange(r->effect, nullptr, r->index, before);
        H().arbDispose(*r->effect->plugin, r->index, old);
        return 0;
    }
    // Numeric values hold no handles, so a plain snapshot is enough. Keys on layer and mask
    // streams are changed without a history entry.
    Stream before = *s;
    s->keys[size_t(i)].value = fromVal(*s, v->val);
    if (r->effect) {
        H().model().touchStream(*r->effect, r->index);
        H().history().recordChange(r->effect, nullptr, r->index, before);
    }
    return 0;
}
const AEGP_KeyframeSuite3 kKeyframe = {kfNum, kfTime, kfInsert, kfDelete, kfValue, kfSetValue};

// ---- Layers ----
A_Err lyNum(AEGP_CompH h, A_long* n) {
    Comp* c = compOf(h);
    if (!c || !n)
        return kBad;
    *n = A_long(c->layers.size());
    return 0;
}
A_Err lyByIndex(AEGP_CompH h, A_long i, AEGP_LayerH* out) {
    // A layer handle is the layer's address, not a counted reference as with effects and streams,
    // so there is nothing to give back. Index 0 is the first entry of the comp's list.
    Comp* c = compOf(h);
    if (!c || !out || i < 0 || size_t(i) >= c->layers.size())
        return kBad;
    *out = reinterpret_cast<AEGP_LayerH>(c->layers[size_t(i)].get());
    return 0;
}
// There is no real selection behind this: the first layer of the first comp counts as active. With
// no comp or an empty one the call succeeds and gives null.
A_Err lyActive(AEGP_LayerH* out) {
    if (!out)
        return kBad;
    Comp* c = H().firstComp();
    *out = c && !c->layers.empty() ? reinterpret_cast<AEGP_LayerH>(c->layers.front().get()) : nullptr;
    return 0;
}
A_Err lyIndex(AEGP_LayerH h, A_long* i) {
    Layer* l = lay(h);
    if (!l || !i)
        return kBad;
    auto& v = l->comp->layers;
    *i = A_long(std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == l; }) - v.begin());
    return 0;
}
// A layer need not have a source item. The call then succeeds and gives null, so callers have to
// test the handle.
A_Err lySource(AEGP_LayerH h, AEGP_ItemH* out) {
    Layer* l = lay(h);
    if (!l || !out)
        return kBad;
    *out = reinterpret_cast<AEGP_ItemH>(l->source);
    return 0;
}
A_Err lyComp(AEGP_LayerH h, AEGP_CompH* out) {
    Layer* l = lay(h);
    if (!l || !out)
        return kBad;
    *out = reinterpret_cast<AEGP_CompH>(l->comp);
    return 0;
}
// Either buffer may be null. The layer's own name and its source's name are kept apart, and a
// layer without a source gives an empty source name.
A_Err lyName(AEGP_LayerH h, A_char* name, A_char* source) {
    Layer* l = lay(h);
    if (!l)
        return kBad;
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
    Layer* l = lay(h);
    if (!l)
        return kBad;
    l->flags = on ? l->flags | flag : l->flags & ~flag;
    H().project().dirty = true;
    return 0;
}
// True when the layer's video switch is on and the time lies within its span. The end does not
// count: a layer starting at 2 s and lasting 3 s is active at 2 s but not at 5 s, so two layers
// placed end to end do not overlap.
A_Err lyVideoActive(AEGP_LayerH h, AEGP_LTimeMode mode, const A_Time* t, A_Boolean* a) {
    Layer* l = lay(h);
    if (!l || !a)
        return kBad;
    double time = t ? timeOf(*t) : 0;
    // The test is made in comp time, so a layer time is moved forward by the in point: layer time
    // 0 is the layer's first moment.
    if (mode == AEGP_LTimeMode_LayerTime)
        time += l->in_point;
    *a = (l->flags & AEGP_LayerFlag_VIDEO_ACTIVE) && time >= l->in_point && time < l->in_point + l->duration;
    return 0;
}
// The in point is given in comp time whatever time mode is asked for.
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
    Layer* l = lay(h);
    if (!l || !m)
        return kBad;
    *m = layerToWorld(*l, t ? timeOf(*t) : 0);
    return 0;
}
// The first time, which belongs to the view, has no influence here; the result is the same matrix
// as from lyXform.
A_Err lyXformView(AEGP_LayerH h, const A_Time*, const A_Time* t, A_Matrix4* m) { return lyXform(h, t, m); }
A_Err lyID(AEGP_LayerH h, AEGP_LayerIDVal* id) {
    Layer* l = lay(h);
    if (!l || !id)
        return kBad;
    *id = l->id;
    return 0;
}
// Searches the comp's own layers, so an id from another comp is not found. A miss gives kBad and
// also sets the handle to null.
A_Err lyFromID(AEGP_CompH h, AEGP_LayerIDVal id, AEGP_LayerH* out) {
    Comp* c = compOf(h);
    if (!c || !out)
        return kBad;
    for (auto& l : c->layers)
        if (l->id == id) {
            *out = reinterpret_cast<AEGP_LayerH>(l.get());
            return 0;
        }
    *out = nullptr;
    return kBad;
}
A_Err lyType(AEGP_LayerH h, AEGP_ObjectType* t) {
    Layer* l = lay(h);
    if (!l || !t)
        return kBad;
    *t = l->object_type;
    return 0;
}
// Bad handles count as an answer of no and not as an error; just a missing out pointer fails. The
// test is the same one lyAdd applies, so a yes here means lyAdd will accept the pair.
A_Err lyAddValid(AEGP_ItemH ih, AEGP_CompH ch, A_Boolean* v) {
    Item* i = itemOf(ih);
    Comp* c = compOf(ch);
    if (!v)
        return kBad;
    *v = i && c && i->type == AEGP_ItemType_FOOTAGE;
    return 0;
}
A_Err lyAdd(AEGP_ItemH ih, AEGP_CompH ch, AEGP_LayerH* out) {
    Item* i = itemOf(ih);
    Comp* c = compOf(ch);
    if (!i || !c || !out || i->type != AEGP_ItemType_FOOTAGE)
        return kBad;
    // The new layer takes the item's name at this moment; renaming the item later does not rename
    // the layer.
    Layer* l = H().addLayer(*c, AEGP_ObjectType_AV, i->name);
    l->source = i;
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
    l->name = n;
    return 0;
}
const AEGP_LayerSuite5 kLayer = {lyNum,    lyByIndex, lyActive,     lyIndex,     lySource,  lyComp,   lyName,
                                 lyFlags,  lySetFlag, lyVideoActive, lyInPoint,  lyDuration, lyXform, lyXformView,
                                 lyID,     lyFromID,  lyType,       lyAddValid,  lyAdd,     lyParent, lySetName};

// ---- Items ----
A_Err itFirst(AEGP_ProjectH, AEGP_ItemH* out) {
    if (!out)
        return kBad;
    // The walk starts at the second entry of the list, so the first is not reported. A project
    // with just that one entry gives null, the same end mark that itNext uses.
    auto& v = H().project().items;
    *out = v.size() > 1 ? reinterpret_cast<AEGP_ItemH>(v[1].get()) : nullptr;
    return 0;
}
A_Err itNext(AEGP_ProjectH, AEGP_ItemH h, AEGP_ItemH* out) {
    if (!out)
        return kBad;
    // The handle is just compared with the addresses in the list and not followed, so one whose
    // item has been removed gives kBad. After the last item the call succeeds with null. Each step
    // searches from the start.
    auto& v = H().project().items;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == reinterpret_cast<Item*>(h)) {
            *out = i + 1 < v.size() ? reinterpret_cast<AEGP_ItemH>(v[i + 1].get()) : nullptr;
            return 0;
        }
    return kBad;
}
A_Err itActive(AEGP_ItemH* out) {
    if (!out)
        return kBad;
    *out = reinterpret_cast<AEGP_ItemH>(H().project().active);
    return 0;
}
A_Err itType(AEGP_ItemH h, AEGP_ItemType* t) {
    Item* i = itemOf(h);
    if (!i || !t)
        return kBad;
    *t = i->type;
    return 0;
}
A_Err itID(AEGP_ItemH h, AEGP_ItemID* id) {
    Item* i = itemOf(h);
    if (!i || !id)
        return kBad;
    *id = i->id;
    return 0;
}
A_Err itName(AEGP_ItemH h, A_char* n) {
    Item* i = itemOf(h);
    if (!i || !n)
        return kBad;
    std::snprintf(n, AEGP_MAX_ITEM_NAME_SIZE, "%s", i->name.c_str());
    return 0;
}
A_Err itSetName(AEGP_ItemH h, const A_char* n) {
    Item* i = itemOf(h);
    if (!i || !n)
        return kBad;
    i->name = n;
    return 0;
}
// Times of a comp use a scale that follows its frame rate. Other items have no frame rate and use
// hundredths of a second.
A_Err itDuration(AEGP_ItemH h, A_Time* t) {
    Item* i = itemOf(h);
    if (!i || !t)
        return kBad;
    *t = toTime(i->duration, i->comp ? timeScaleOf(i->comp->fps) : 100);
    return 0;
}
// An item that is not a comp has no current time and reports 0.
A_Err itTime(AEGP_ItemH h, A_Time* t) {
    Item* i = itemOf(h);
    if (!i || !t)
        return kBad;
    *t = toTime(i->comp ? i->comp->current_time : 0, i->comp ? timeScaleOf(i->comp->fps) : 100);
    return 0;
}
A_Err itDims(AEGP_ItemH h, A_long* w, A_long* ht) {
    Item* i = itemOf(h);
    if (!i)
        return kBad;
    if (w)
        *w = i->width;
    if (ht)
        *ht = i->height;
    return 0;
}
A_Err itPar(AEGP_ItemH h, A_Ratio* r) {
    Item* i = itemOf(h);
    if (!i || !r)
        return kBad;
    *r = A_Ratio{A_long(std::lround((i->comp ? i->comp->pixel_aspect : 1) * 1000)), 1000};
    return 0;
}
A_Err itParent(AEGP_ItemH h, AEGP_ItemH* p) {
    Item* i = itemOf(h);
    if (!i || !p)
        return kBad;
    *p = reinterpret_cast<AEGP_ItemH>(i->parent);
    return 0;
}
// The new parent must be a folder. The item keeps its place in the flat project list, so the order
// of itFirst and itNext does not change.
A_Err itSetParent(AEGP_ItemH h, AEGP_ItemH p) {
    Item* i = itemOf(h);
    Item* f = itemOf(p);
    if (!i || !f || f->type != AEGP_ItemType_FOLDER)
        return kBad;
    i->parent = f;
    return 0;
}
A_Err itNewFolder(const A_char* name, AEGP_ItemH parent, AEGP_ItemH* out) {
    // A null parent means the root folder, while a parent handle that is not a known item is
    // refused.
    Item* p = parent ? itemOf(parent) : H().project().root();
    if (!p || !out)
        return kBad;
    auto item = std::make_unique<Item>();
    item->id = H().project().next_item_id++;
    item->type = AEGP_ItemType_FOLDER;
    item->name = name ? name : "";
    item->parent = p;
    *out = reinterpret_cast<AEGP_ItemH>(item.get());
    H().project().items.push_back(std::move(item));
    return 0;
}
const AEGP_ItemSuite7 kItem = {itFirst, itNext,  itActive, itType,  itID,      itName,      itSetName,
                               itDuration, itTime, itDims, itPar,  itParent,  itSetParent, itNewFolder};

// ---- Comp (part) ----
A_Err cpFromItem(AEGP_ItemH h, AEGP_CompH* out) {
    Item* i = itemOf(h);
    if (!i || !out || !i->comp)
        return kBad;
    *out = reinterpret_cast<AEGP_CompH>(i->comp.get());
    return 0;
}
A_Err cpItem(AEGP_CompH h, AEGP_ItemH* out) {
    Comp* c = compOf(h);
    if (!c || !out)
        return kBad;
    *out = reinterpret_cast<AEGP_ItemH>(c->item);
    return 0;
}
A_Err cpFps(AEGP_CompH h, A_FpLong* f) {
    Comp* c = compOf(h);
    if (!c || !f)
        return kBad;
    *f = c->fps;
    return 0;
}
A_Err cpWorkStart(AEGP_CompH h, A_Time* t) {
    Comp* c = compOf(h);
    if (!c || !t)
        return kBad;
    *t = toTime(c->work_start, timeScaleOf(c->fps));
    return 0;
}
A_Err cpWorkDur(AEGP_CompH h, A_Time* t) {
    Comp* c = compOf(h);
    if (!c || !t)
        return kBad;
    *t = toTime(c->work_duration, timeScaleOf(c->fps));
    return 0;
}
A_Err cpSetWork(AEGP_CompH h, const A_Time* s, const A_Time* d) {
    Comp* c = compOf(h);
    if (!c || !s || !d)
        return kBad;
    // A scale of zero would make the division in timeOf meaningless, so it is caught first. A
    // duration of zero is let through, and so is a negative start.
    if (!s->scale || !d->scale || d->value < 0)
        return kBad;
    H().setWorkArea(*c, timeOf(*s), timeOf(*d));
    return 0;
}
A_Err cpSel(AEGP_PluginID, AEGP_CompH h, AEGP_Collection2H* out) {
    Comp* c = compOf(h);
    if (!c || !out)
        return kBad;
    return selectionToCollection(*c, out);
}
A_Err cpSetSel(AEGP_CompH h, AEGP_Collection2H coll) {
    Comp* c = compOf(h);
    if (!c)
        return kBad;
    return collectionToSelection(*c, coll);
}
A_Err cpDup(AEGP_CompH h, AEGP_CompH* out) {
    Comp* c = compOf(h);
    if (!c || !out)
        return kBad;
    *out = nullptr;
    H().record("AEGP_DuplicateComp", c->item ? c->item->name : "");
    if (A_Err e = H().injected("AEGP_DuplicateComp"))
        return e;
    Comp* copy = nullptr;
    A_Err err = H().duplicateComp(*c, &copy);
    *out = reinterpret_cast<AEGP_CompH>(copy);
    return err;
}
// A null layer is an ordinary AV layer with one extra flag. It has no source of its own set here.
A_Err cpNull(const A_char* name, AEGP_CompH h, const A_Time*, AEGP_LayerH* out) {
    Comp* c = compOf(h);
    if (!c || !out)
        return kBad;
    Layer* l = H().addLayer(*c, AEGP_ObjectType_AV, name ? name : "Null");
    l->flags |= AEGP_LayerFlag_NULL_LAYER;
    *out = reinterpret_cast<AEGP_LayerH>(l);
    return 0;
}
A_Err cpSolid(const A_char* name, A_long w, A_long ht, const PF_Pixel* col, AEGP_CompH h, const A_Time*,
              AEGP_LayerH* out) {
    Comp* c = compOf(h);
    if (!c || !out || w <= 0 || ht <= 0)
        return kBad;
    // Colours in the model run from 0 to 1 with alpha first, so each 8-bit channel is divided by
    // 255: 128 becomes about 0.502. Without a colour the solid is opaque white.
    std::array<double, 4> argb{1, 1, 1, 1};
    if (col)
        argb = {col->alpha / 255.0, col->red / 255.0, col->green / 255.0, col->blue / 255.0};
    *out = reinterpret_cast<AEGP_LayerH>(H().addSolid(*c, name ? name : "Solid", argb, w, ht));
    return 0;
}
A_Err cpLight(const A_char* name, AEGP_CompH h, const A_FloatPoint* centre, AEGP_LayerH* out) {
    Comp* c = compOf(h);
    if (!c || !out)
        return kBad;
    Layer* l = H().addLayer(*c, AEGP_ObjectType_LIGHT, name ? name : "Light");
    // A centre places the light in front of the comp's plane, at z -500. Without one, the position
    // that addLayer gave the layer stays.
    if (centre)
        l->stream(AEGP_LayerStream_POSITION)->value.v = {centre->x, centre->y, -500, 0};
    *out = reinterpret_cast<AEGP_LayerH>(l);
    return 0;
}
A_Err cpCamera(const A_char* name, AEGP_CompH h, const A_FloatPoint* centre, AEGP_LayerH* out) {
    Comp* c = compOf(h);
    if (!c || !out)
        return kBad;
    Layer* l = H().addLayer(*c, AEGP_ObjectType_CAMERA, name ? name : "Camera");
    // As with lights, but further back, at z -1000. This sets just the position; the zoom keeps
    // the value from addLayer.
    if (centre)
        l->stream(AEGP_LayerStream_POSITION)->value.v = {centre->x, centre->y, -1000, 0};
    *out = reinterpret_cast<AEGP_LayerH>(l);
    return 0;
}
A_Err cpBg(AEGP_CompH h, AEGP_ColorVal* col) {
    Comp* c = compOf(h);
    if (!c || !col)
        return kBad;
    *col = AEGP_ColorVal{c->bg[0], c->bg[1], c->bg[2], c->bg[3]};
    return 0;
}
A_Err cpFrameDur(AEGP_CompH h, A_Time* t) {
    Comp* c = compOf(h);
    if (!c || !t)
        return kBad;
    *t = A_Time{100, timeScaleOf(c->fps)};
    return 0;
}
const AEGP_CompSuite14 kComp = {cpFromItem, cpItem, cpFps,  cpWorkStart, cpWorkDur, cpSetWork, cpSel, cpSetSel,
                                cpDup,      cpNull, cpSolid, cpLight,    cpCamera,  cpBg,      cpFrameDur};

// ---- Project ----
AEGP_ProjectH kTheProject = reinterpret_cast<AEGP_ProjectH>(uintptr_t(1));
// The host has one open project, so the count is 1 and prByIndex accepts index 0 alone. Its handle
// is a made-up non-null number that is compared but never followed; the data comes from
// H().project().
A_Err prNum(A_long* n) {
    if (!n)
        return kBad;
    *n = 1;
    return 0;
}
A_Err prByIndex(A_long i, AEGP_ProjectH* p) {
    if (!p || i != 0)
        return kBad;
    *p = kTheProject;
    return 0;
}
A_Err prName(AEGP_ProjectH p, A_char* n) {
    if (p != kTheProject || !n)
        return kBad;
    const std::string& path = H().project().path;
    // With no slash in the path, find_last_of gives npos, and adding 1 wraps it to 0, so the whole
    // path is used. A path such as /a/b gives b, and a project that was never saved is called
    // Untitled.
    size_t slash = path.find_last_of('/');
    std::snprintf(n, AEGP_MAX_ITEM_NAME_SIZE, "%s", path.empty() ? "Untitled" : path.substr(slash + 1).c_str());
    return 0;
}
A_Err prPath(AEGP_ProjectH p, AEGP_MemHandle* out) {
    if (p != kTheProject || !out)
        return kBad;
    *out = utf16Handle(H().project().path);
    return *out ? 0 : PF_Err_OUT_OF_MEMORY;
}
A_Err prRoot(AEGP_ProjectH p, AEGP_ItemH* out) {
    if (p != kTheProject || !out)
        return kBad;
    *out = reinterpret_cast<AEGP_ItemH>(H().project().root());
    return 0;
}
A_Err prDepth(AEGP_ProjectH p, A_long* bits) {
    if (p != kTheProject || !bits)
        return kBad;
    *bits = H().project().bit_depth;
    return 0;
}
A_Err prDirty(AEGP_ProjectH p, A_Boolean* d) {
    if (p != kTheProject || !d)
        return kBad;
    *d = H().project().dirty;
    return 0;
}
const AEGP_ProjSuite9 kProject = {prNum, prByIndex, prName, prPath, prRoot, prDepth, prDirty};

// ---- PF Interface ----
A_Err pfiLayer(PF_ProgPtr r, AEGP_LayerH* out) {
    EffectInstance* e = Host::instanceOf(r);
    if (!e || !out)
        return kBad;
    *out = reinterpret_cast<AEGP_LayerH>(e->layer);
    return 0;
}
A_Err pfiEffect(AEGP_PluginID, PF_ProgPtr r, AEGP_EffectRefH* out) {
    EffectInstance* e = Host::instanceOf(r);
    if (!e || !out)
        return kBad;
    *out = handOutEffect(e);
    return 0;
}
A_Err pfiToComp(PF_ProgPtr r, A_long what, A_u_long scale, A_Time* out) {
    EffectInstance* e = Host::instanceOf(r);
    // A scale of zero would divide by zero below, so it is refused. With 50 units at scale 25 the
    // layer time is 2 s; a layer starting at 1 s makes it 3 s in comp time, returned at the same
    // scale.
    if (!e || !out || !scale)
        return kBad;
    *out = toTime(double(what) / scale + e->layer->in_point, scale);
    return 0;
}
// A null layer with a success code means no camera is active at that time. pfiCameraMatrix then
// falls back to a default camera.
A_Err pfiCamera(PF_ProgPtr r, const A_Time* t, AEGP_LayerH* out) {
    EffectInstance* e = Host::instanceOf(r);
    if (!e || !out)
        return kBad;
    *out = reinterpret_cast<AEGP_LayerH>(activeCamera(e->layer->comp, t ? timeOf(*t) : 0));
    return 0;
}
A_Err pfiCameraMatrix(PF_ProgPtr r, const A_Time* t, A_Matrix4* m, A_FpLong* dist, A_short* w, A_short* h) {
    EffectInstance* e = Host::instanceOf(r);
    if (!e)
        return kBad;
    Comp* c = e->layer->comp;
    double time = t ? timeOf(*t) : 0;
    Layer* cam = activeCamera(c, time);
    double cw = c->item->width, ch = c->item->height;
    // The default zoom is the distance at which a view 39.6 degrees wide just covers the comp's
    // width: half the width over the tangent of half the angle, with 360 in place of 180 doing the
    // halving. For a width of 1920 that is 960 / 0.36, about 2667.
    double zoom = cw * 0.5 / std::tan(39.6 * M_PI / 360.0);
    if (cam) {
        if (m)
            *m = layerToWorld(*cam, time);
        // Keys of the zoom stream are in layer time, so the camera's in point is taken off, while
        // layerToWorld above is given comp time. The camera's own zoom then replaces the default.
        zoom = interpolateNumbers(*cam->stream(AEGP_LayerStream_ZOOM), time - cam->in_point).v[0];
    } else if (m) {
        // The comp's default camera: at the centre, looking down +z from -zoom.
        A_Matrix4 id{};
        for (int i = 0; i < 4; ++i)
            id.mat[i][i] = 1;
        // The position sits in the last row of the matrix. For 1920 by 1080 it is 960, 540, -2667:
        // at that distance the plane z = 0 fills the view, so flat layers look the same as without
        // a camera.
        id.mat[3][0] = cw / 2;
        id.mat[3][1] = ch / 2;
        id.mat[3][2] = -zoom;
        *m = id;
    }
    // The distance, width and height are each optional, and the distance is the zoom chosen above,
    // from the camera or the default.
    if (dist)
        *dist = zoom;
    if (w)
        *w = A_short(cw);
    if (h)
        *h = A_short(ch);
    return 0;
}
const AEGP_PFInterfaceSuite1 kPFInterface = {pfiLayer, pfiEffect, pfiToComp, pfiCamera, pfiCameraMatrix};

// ---- AEGP worlds ----
A_Err wNew(AEGP_PluginID, AEGP_WorldType t, A_long w, A_long h, AEGP_WorldH* out) {
    // The range test relies on the three world types being numbered in order from 8 to 32 bits.
    // Sizes of zero or less are refused before any memory is taken.
    if (!out || w <= 0 || h <= 0 || t < AEGP_WorldType_8 || t > AEGP_WorldType_32)
        return kBad;
    AegpWorld* wd = newWorld();
    wd->image.allocate(w, h, depthOf(t));
    *out = reinterpret_cast<AEGP_WorldH>(wd);
    return 0;
}
// Frees the world together with its pixels, so base addresses taken from it must not be used
// afterwards.
A_Err wDispose(AEGP_WorldH h) {
    AegpWorld* w = world(h);
    if (!w)
        return kBad;
    disposeWorld(w);
    return 0;
}
A_Err wType(AEGP_WorldH h, AEGP_WorldType* t) {
    AegpWorld* w = world(h);
    if (!w || !t)
        return kBad;
    *t = worldTypeOf(w->image.depth);
    return 0;
}
A_Err wSize(AEGP_WorldH h, A_long* wd, A_long* ht) {
    AegpWorld* w = world(h);
    if (!w)
        return kBad;
    if (wd)
        *wd = w->image.width;
    if (ht)
        *ht = w->image.height;
    return 0;
}
// Step from row to row with this number and not with the width times the pixel size, as it is the
// image's own row length.
A_Err wRow(AEGP_WorldH h, A_u_long* r) {
    AegpWorld* w = world(h);
    if (!w || !r)
        return kBad;
    *r = A_u_long(w->image.rowbytes());
    return 0;
}
// The three base address calls each accept just their own depth, so a plug-in cannot walk 16-bit
// or float pixels with an 8-bit pointer. The address points into the world's own buffer and is not
// a copy.
A_Err wBase8(AEGP_WorldH h, PF_Pixel8** p) {
    AegpWorld* w = world(h);
    if (!w || !p || w->image.depth != 8)
        return kBad;
    *p = reinterpret_cast<PF_Pixel8*>(w->image.bytes.data());
    return 0;
}
A_Err wBase16(AEGP_WorldH h, PF_Pixel16** p) {
    AegpWorld* w = world(h);
    if (!w || !p || w->image.depth != 16)
        return kBad;
    *p = reinterpret_cast<PF_Pixel16*>(w->image.bytes.data());
    return 0;
}
A_Err wBase32(AEGP_WorldH h, PF_PixelFloat** p) {
    AegpWorld* w = world(h);
    if (!w || !p || w->image.depth != 32)
        return kBad;
    *p = reinterpret_cast<PF_PixelFloat*>(w->image.bytes.data());
    return 0;
}
A_Err wFill(AEGP_WorldH h, PF_EffectWorld* out) {
    AegpWorld* w = world(h);
    if (!w || !out)
        return kBad;
    *out = w->image.world();
    return 0;
}
const AEGP_WorldSuite2 kWorld = {wNew, wDispose, wType, wSize, wRow, wBase8, wBase16, wBase32, wFill};

// Menu commands are not carried out; the number is recorded and success returned, so a test can
// see which commands were asked for.
A_Err cmdDo(AEGP_Command c) {
    H().record("AEGP_DoCommand", std::to_string(c));
    return 0;
}
const AEGP_CommandSuite1 kCommand = {cmdDo};

// Other layers also have the field, but it has a meaning for lights alone, so the layer's type is
// checked in both the getter and the setter.
A_Err lightType(AEGP_LayerH h, AEGP_LightType* t) {
    Layer* l = lay(h);
    if (!l || !t || l->object_type != AEGP_ObjectType_LIGHT)
        return kBad;
    *t = l->light_type;
    return 0;
}
A_Err lightSetType(AEGP_LayerH h, AEGP_LightType t) {
    Layer* l = lay(h);
    // The range test relies on the light types being numbered without gaps from parallel to
    // ambient.
    if (!l || l->object_type != AEGP_ObjectType_LIGHT || t < AEGP_LightType_PARALLEL || t > AEGP_LightType_AMBIENT)
        return kBad;
    l->light_type = t;
    return 0;
}
const AEGP_LightSuite2 kLight = {lightType, lightSetType};

} // namespace

// Fills the lookup from suite name and version to function table. The tables are static, so the
// pointers stay good for the life of the program. Where several versions share a table, callers of
// each get the same functions in the same order, so a change to that table's layout reaches all of
// its versions.
void registerAEGPSuites(std::map<std::pair<std::string, int32_t>, const void*>& t) {
    t[{kAEGPMemorySuite, 1}] = &kMemory;
    t[{kAEGPUtilitySuite, 6}] = &kUtility;
    t[{kAEGPUtilitySuite, 11}] = &kUtility;
    t[{kAEGPEffectSuite, 2}] = &kEffect;
    t[{kAEGPEffectSuite, 3}] = &kEffect;
    t[{kAEGPStreamSuite, 7}] = &kStream;
    t[{kAEGPStreamSuite, 9}] = &kStream;
    t[{kAEGPDynamicStreamSuite, 2}] = &kDynamic;
    t[{kAEGPDynamicStreamSuite, 5}] = &kDynamic;
    t[{kAEGPKeyframeSuite, 3}] = &kKeyframe;
    t[{kAEGPKeyframeSuite, 4}] = &kKeyframe;
    // Four versions of the layer suite are served by one table; to offer another one with the same
    // layout, add its number to this list.
    for (int v : {5, 10, 11, 13})
        t[{kAEGPLayerSuite, v}] = &kLayer;
    t[{kAEGPItemSuite, 7}] = &kItem;
    t[{kAEGPItemSuite, 13}] = &kItem;
    t[{kAEGPCompSuite, 14}] = &kComp;
    t[{kAEGPProjSuite, 9}] = &kProject;
    t[{kAEGPPFInterfaceSuite, 1}] = &kPFInterface;
    t[{kAEGPWorldSuite, 2}] = &kWorld;
    t[{kAEGPWorldSuite, 3}] = &kWorld;
    t[{kAEGPCommandSuite, 1}] = &kCommand;
    t[{kAEGPLightSuite, 2}] = &kLight;
}

} // namespace host
