// AEGP dynamic stream suite: a layer's stream tree of groups and leaves.
#include "host/src/host.h"
#include "host/src/host_lock.h"
#include "host/src/suite_handles.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

using namespace suite;

// ---- Dynamic streams ----
// A layer's stream tree: its root group holds the masks group and the effects group; each mask is a
// group of its outline, feather, opacity and expansion streams (see StreamRef).
constexpr A_long kMaskAtomStreams[] = {AEGP_MaskStream_OUTLINE, AEGP_MaskStream_FEATHER,
                                       AEGP_MaskStream_OPACITY, AEGP_MaskStream_EXPANSION};
// Must agree with the LayerRoot case of dsByIndex and with dsIndex, where 0 is the masks group and
// 1 the effects group.
constexpr A_long kLayerRootChildren = 2; // masks group, effects group

// Finds the mask by address, so two masks with equal contents are still told apart. Returns -1
// when the layer does not hold it.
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
// Goes one step up the tree: parameter to effect, effect to effects group, effects group to root,
// and likewise for masks. The parent is built as a plain value first, so a refused kind creates no
// new reference.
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
        // The layer is taken from the effect itself, not from the reference.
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
        // The mask pointer is carried along, because the layer alone does not say which of its
        // masks the group stands for.
        parent = {StreamRef::MaskAtom, nullptr, r->layer, 0, r->mask};
        break;
    default:
        return kBad; // the root, and transform streams (no transform group here)
    }
    *out = newRef(parent);
    return 0;
}
// The inverse of dsByIndex: for a child obtained there, it gives back the index that was asked
// for, as long as the layer's lists have not changed since.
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
    // The root has no siblings, so it reports 0.
    case StreamRef::LayerRoot:
        *i = 0;
        break;
    // These references hold the suite's stream constant, not a position, so the position is looked
    // up in kMaskAtomStreams. Feather, the second entry, gives 1.
    case StreamRef::MaskOutline:
    case StreamRef::MaskStream:
        *i = A_long(std::find(std::begin(kMaskAtomStreams), std::end(kMaskAtomStreams), r->index) -
                    std::begin(kMaskAtomStreams));
        break;
    // Effect parameters already hold their position, as dsByIndex stores it in index.
    default:
        *i = r->index;
    }
    return 0;
}
// Groups with a fixed role are named groups, while the two lists that grow and shrink with the
// layer's masks and effects are indexed groups. The remaining kinds are leaves.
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
// A leaf reports 0 children and succeeds, which lets dsByIndex refuse each index on a leaf by its
// range check alone.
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
    // The eyeball flag is not read from a stored copy but derived on each call from the effect's
    // own ACTIVE flag, so the two cannot drift apart. The effect group is tested first because its
    // flags live on the effect and not on a stream.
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
// An effect group keeps its flags on the effect and other references on their stream, so the two
// cases change and record different things.
A_Err dsSetFlag(AEGP_StreamRefH h, AEGP_DynStreamFlags flag, A_Boolean undoable, A_Boolean set) {
    StreamRef* r = ref(h);
    if (!r)
        return kBad;
    H().record("AEGP_SetDynamicStreamFlag", std::to_string(flag) + "," + std::to_string(set));
    if (r->kind == StreamRef::EffectGroup) {
        A_long before = r->effect->group_dyn_flags;
        // Setting adds the bits and clearing removes just those bits: with 5 stored, clearing 4
        // leaves 1, and clearing 2 leaves 5.
        r->effect->group_dyn_flags = set ? before | flag : before & ~flag;
        // History gets the group flags from before the change, together with the effect's ordinary
        // flags, which this call does not alter.
        if (undoable)
            H().history().recordGroupChange(*r->effect, before, r->effect->flags);
        return 0;
    }
    Stream* s = streamOf(r);
    if (!s)
        return kBad;
    // The whole stream is copied before the change, because history needs the earlier state.
    Stream before = *s;
    s->dyn_flags = set ? s->dyn_flags | flag : s->dyn_flags & ~flag;
    // A history entry is made only for an effect's stream, and not when its type is ARB.
    if (undoable && r->effect && s->type != AEGP_StreamType_ARB)
        H().history().recordChange(r->effect, nullptr, r->index, before);
    return 0;
}
A_Err dsByIndex(AEGP_PluginID, AEGP_StreamRefH h, A_long i, AEGP_StreamRefH* out) {
    // An injected error comes before the argument checks, so it is returned even for a bad handle
    // or index.
    if (A_Err e = H().injected("AEGP_GetNewStreamRefByIndex"))
        return e;
    StreamRef* r = ref(h);
    A_long n = 0;
    // dsNum supplies the child count for each kind, so the subscripts below stay within 0..n-1.
    // With 3 masks, indexes 0 to 2 pass and 3 is refused. A group kind added here needs its count
    // in dsNum too.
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
        // The child stores the suite's constant and not i, since the stream is later identified by
        // that constant. The outline also gets a kind of its own, which dsFlags and dsMatch depend
        // on.
        const A_long which = kMaskAtomStreams[i];
        child = {which == AEGP_MaskStream_OUTLINE ? StreamRef::MaskOutline : StreamRef::MaskStream, nullptr,
                 r->layer, which, r->mask};
        break;
    }
    case StreamRef::EffectParade:
        child = {StreamRef::EffectGroup, r->layer->effects[size_t(i)].get(), r->layer, 0};
        break;
    case StreamRef::EffectGroup:
        // Here the index is simply the position in the effect's stream list.
        child = {StreamRef::EffectParam, r->effect, r->layer, i};
        break;
    default:
        return kBad;
    }
    *out = newRef(child);
    return 0;
}
// Shared end of dsSetName and dsSetNameUtf8. Only an effect group can be renamed, and a null
// reference is refused here, so the callers can pass on ref(h) unchecked.
A_Err setGroupName(StreamRef* r, const std::string& name) {
    if (!r || r->kind != StreamRef::EffectGroup)
        return kBad;
    // The limit counts bytes, not characters.
    r->effect->name = name.substr(0, 255);
    H().project().dirty = true;
    return 0;
}
// Converts the zero-terminated UTF-16 name to UTF-8, the form setGroupName stores.
A_Err dsSetName(AEGP_StreamRefH h, const A_UTF16Char* name) {
    if (!name)
        return kBad;
    std::string s;
    for (const A_UTF16Char* p = name; *p; ++p) {
        char32_t c = *p;
        if (c < 0x80) {
            s += char(c);
        } else if (c < 0x800) {
            // Two bytes hold 5 and 6 bits of the character: 0xE9 becomes C3 A9.
            s += char(0xC0 | (c >> 6));
            s += char(0x80 | (c & 0x3F));
        } else {
            // Three bytes hold 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        }
    }
    return setGroupName(ref(h), s);
}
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
        // Layer types other than camera, light and text share the AV name.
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
        // The outline has its own kind, so expansion is what remains after feather and opacity.
        m = r->index == AEGP_MaskStream_FEATHER   ? "HOST Mask Feather"
            : r->index == AEGP_MaskStream_OPACITY ? "HOST Mask Opacity"
                                                  : "HOST Mask Expansion";
        break;
    case StreamRef::EffectParade:
        m = "HOST Effects";
        break;
    // Kinds without a match name here, such as effect parameters, give an empty string and still
    // succeed.
    default:
        break;
    }
    // The caller's buffer must hold AEGP_MAX_EFFECT_MATCH_NAME_SIZE bytes. A longer name is cut to
    // fit and still ends in a zero.
    std::snprintf(out, AEGP_MAX_EFFECT_MATCH_NAME_SIZE, "%s", m.c_str());
    return 0;
}
// Works from an effect group and also from its parameters, since both carry the effect pointer.
// References built for the root, the masks and the effects group hold none and are refused.
A_Err dsEffectFor(AEGP_PluginID, AEGP_StreamRefH h, AEGP_EffectRefH* out) {
    StreamRef* r = ref(h);
    if (!r || !r->effect || !out)
        return kBad;
    *out = handOutEffect(r->effect);
    return 0;
}
A_Err dsSetNameUtf8(AEGP_StreamRefH h, const A_char* name) {
    // Null must be caught before the call, because building a std::string from a null pointer is
    // undefined.
    return name ? setGroupName(ref(h), name) : kBad;
}
const AEGP_DynamicStreamSuite2 kDynamic = {
    locked<dsLayer>, locked<dsEffect>,    locked<dsParent>,     locked<dsIndex>,   locked<dsGrouping>,
    locked<dsNum>,   locked<dsFlags>,     locked<dsSetFlag>,    locked<dsByIndex>, locked<dsSetName>,
    locked<dsMatch>, locked<dsEffectFor>, locked<dsSetNameUtf8>};

} // namespace

// Both versions share one table, so a caller asking for 2 or 5 gets the same functions in the same
// layout.
void registerDynamicStreamSuites(SuiteTable& t) {
    t[{kAEGPDynamicStreamSuite, 2}] = &kDynamic;
    t[{kAEGPDynamicStreamSuite, 5}] = &kDynamic;
}

} // namespace host
