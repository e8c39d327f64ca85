// Handles the AEGP suites give out and check: stream references, masks, outlines, worlds,
// collections. Shared by the suite groups; all look-ups validate against the live project.
#pragma once

#include "host/src/host.h"

#include <set>
#include <string>
#include <vector>

namespace host::suite {

inline Host& H() {
    return *Host::current();
}
constexpr A_Err kBad = PF_Err_BAD_CALLBACK_PARAM;

// A NUL-terminated UTF-8 (or UTF-16) copy in a new AEGP memory handle, or null when refused.
AEGP_MemHandle textHandle(const std::string& s);
AEGP_MemHandle utf16Handle(const std::string& s);
std::string fromUtf16(const A_UTF16Char* s);

// The live object behind a handle, or null.
EffectInstance* eff(AEGP_EffectRefH h);
Layer* lay(AEGP_LayerH h);
Comp* compOf(AEGP_CompH h);
Item* itemOf(AEGP_ItemH h);
Mask* maskOf(AEGP_MaskRefH h, Layer** layer = nullptr);
inline AEGP_EffectRefH refOf(EffectInstance* e) {
    return reinterpret_cast<AEGP_EffectRefH>(e);
}
// An effect reference given to a plug-in ("dispose"): counted until AEGP_DisposeEffect gives it back.
AEGP_EffectRefH handOutEffect(EffectInstance* e);
// False when the reference was never handed out (or already given back).
bool disposeEffectRef(AEGP_EffectRefH h);

// A stream reference. Groups of a layer's stream tree: LayerRoot (its children MaskParade, then
// EffectParade), MaskParade (one MaskAtom per mask), MaskAtom (outline, feather, opacity,
// expansion), EffectParade (one EffectGroup per effect), EffectGroup (its parameters). Leaves:
// EffectParam (index = parameter), LayerStream (index = layer selector), MaskOutline and MaskStream
// (index = mask selector).
struct StreamRef {
    enum Kind {
        EffectParam,
        EffectGroup,
        LayerStream,
        MaskOutline,
        LayerRoot,
        MaskParade,
        MaskAtom,
        MaskStream,
        EffectParade
    } kind = EffectParam;
    EffectInstance* effect = nullptr;
    Layer* layer = nullptr;
    A_long index = 0;
    Mask* mask = nullptr;
};
AEGP_StreamRefH newRef(StreamRef r);
StreamRef* ref(AEGP_StreamRefH h);
// The stream behind a reference (null for groups and mask outlines).
Stream* streamOf(StreamRef* r);
bool disposeRef(AEGP_StreamRefH h);

// Stream values in the suites' record and back, by the stream's type.
void toVal(const Stream& s, const Value& v, AEGP_StreamVal2& out);
Value fromVal(const Stream& s, const AEGP_StreamVal2& in);
// A layer or mask stream's value as the project keeps it: every number within the project reader's
// range (ranges::kStreamValue); a value changed is recorded once (Host::keepInRange), named by the
// layer, mask and stream. Effect parameters are kept by EffectLifecycle::clampToParam.
Value keptInRange(StreamRef* r, const Stream& s, const Value& v);
// An outline's vertices within the same range, one record for each vertex changed.
void keepInRange(Outline& o, const std::string& what);
// "layer "NAME"", and for a mask stream "layer "NAME" mask "NAME"", naming a value in a record.
std::string placeOf(const Layer* layer, const Mask* mask = nullptr);
// A time given to a stream call as the reference's layer time.
double layerTime(StreamRef* r, AEGP_LTimeMode mode, const A_Time* t);

// Outline values handed out (mask stream values, text outlines): owned by whoever disposes them.
Outline* newOutline(const Outline& o);
Outline* outlineOf(const void* h);
void disposeOutline(const void* h);

// Deletes the objects a container holds and empties it; returns how many there were.
template <class Container> size_t deleteAll(Container& c) {
    const size_t n = c.size();
    for (auto* p : c)
        delete p;
    c.clear();
    return n;
}

// AEGP world types and their bits per channel (8, 16, 32).
inline int depthOf(AEGP_WorldType t) {
    return t == AEGP_WorldType_16 ? 16 : t == AEGP_WorldType_32 ? 32 : 8;
}
inline AEGP_WorldType worldTypeOf(int depth) {
    return depth == 16 ? AEGP_WorldType_16 : depth == 32 ? AEGP_WorldType_32 : AEGP_WorldType_8;
}

struct AegpWorld {
    Image image;
};
AegpWorld* newWorld();
AegpWorld* world(AEGP_WorldH h);
void disposeWorld(AegpWorld* w);

} // namespace host::suite

namespace host {

// The AEGP suites, registered by suite group (each beside its suite functions).
void registerMemorySuites(SuiteTable& table);
void registerEffectSuites(SuiteTable& table);
void registerStreamSuites(SuiteTable& table);
void registerDynamicStreamSuites(SuiteTable& table);
void registerKeyframeSuites(SuiteTable& table);
void registerLayerSuites(SuiteTable& table);
void registerItemSuites(SuiteTable& table);
void registerCompSuites(SuiteTable& table);
void registerWorldSuites(SuiteTable& table);

} // namespace host
