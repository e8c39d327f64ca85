// PF suites over the host: app, adv app, adv item, fill matte, world, pixel format, world transform,
// param utils, overlay theme, iterate; handles and ANSI as the utility callbacks have them (host.cpp);
// the custom-UI suite is in drawbot.cpp.
#include "host/src/drawbot.h"
#include "host/src/host.h"
#include "host/src/host_lock.h"
#include "host/src/world_ops.h"

#include <cstring>

namespace host {
namespace {

// Dereferences the current host without a test, so a host must be current before a suite function
// that uses it is called.
Host& H() {
    return *Host::current();
}

PF_Err appGetMouse(PF_ContextH, PF_Point* m) {
    if (!m)
        return PF_Err_BAD_CALLBACK_PARAM;
    *m = inputState().location; // the window shows the desktop's pixels one to one
    // Recorded after the pointer test, so a call with a null pointer leaves no record.
    H().record("PF_GetMouse");
    return PF_Err_NONE;
}
PF_Err appInvalidate(PF_ContextH ctx, const PF_Rect* r) {
    // The record is the window type, then the rectangle: window type 2 with a rectangle 0,0,10,20
    // gives "2,0,0,10,20". A null context counts as type -1 and a null rectangle ends the record
    // with ",all".
    H().record("PF_InvalidateRect",
               std::to_string(ctx ? ctx->w_type : -1) +
                   (r ? ',' + std::to_string(r->left) + "," + std::to_string(r->top) + "," +
                            std::to_string(r->right) + "," + std::to_string(r->bottom)
                      : ",all"));
    // The record is already made here, so a call that is told to fail still shows up in it.
    return H().injected("PF_InvalidateRect");
}
PF_Err appSetCursor(PF_CursorType c) {
    H().record("PF_SetCursor", std::to_string(c));
    return PF_Err_NONE;
}
PF_Err appColorPicker(const A_char* title, const PF_PixelFloat* start, PF_Boolean, PF_PixelFloat* out) {
    // Recorded before the output pointer is tested, unlike PF_GetMouse, so a refused call is on
    // record too.
    H().record("PF_AppColorPickerDialog", title ? title : "");
    if (!out)
        return PF_Err_BAD_CALLBACK_PARAM;
    auto& q = H().colour_answers;
    // The dialog is answered from a queue, one entry per call from the front. With nothing queued
    // it acts as a cancelled dialog, yet out still receives the start colour if there is one.
    if (q.empty()) {
        if (start)
            *out = *start;
        return PF_Interrupt_CANCEL;
    }
    auto a = q.front();
    q.pop_front();
    // A queued entry without a colour is a cancel as well. It has been used up by now, and out
    // keeps what it held.
    if (!a)
        return PF_Interrupt_CANCEL;
    *out = *a;
    return PF_Err_NONE;
}
PF_Err appRefreshAll() {
    H().record("PF_RefreshAllWindows");
    return PF_Err_NONE;
}
PF_Err appBg(PF_PixelFloat* c) {
    if (!c)
        return PF_Err_BAD_CALLBACK_PARAM;
    *c = PF_PixelFloat{1, 0.16f, 0.16f, 0.16f};
    return PF_Err_NONE;
}
PF_Err appLanguage(A_long* l) {
    if (!l)
        return PF_Err_BAD_CALLBACK_PARAM;
    *l = 0;
    return PF_Err_NONE;
}
const PF_AppSuite6 kApp = {locked<appGetMouse>,    locked<appInvalidate>, locked<appSetCursor>,
                           locked<appColorPicker>, locked<appRefreshAll>, locked<appBg>,
                           locked<appLanguage>};

PF_Err advInfo(const A_char* a, const A_char* b) {
    // Null lines are recorded as empty text with the bar kept, so "a" and null give "a|".
    H().record("PF_InfoDrawText", std::string(a ? a : "") + "|" + (b ? b : ""));
    return PF_Err_NONE;
}
PF_Err advDirty() {
    H().record("PF_SetProjectDirty");
    // This is the flag that advIsDirty reads back; setting a stream in the stream suite can raise
    // it too.
    H().project().dirty = true;
    return PF_Err_NONE;
}
PF_Err advIsDirty(PF_Boolean* d) {
    if (!d)
        return PF_Err_BAD_CALLBACK_PARAM;
    *d = H().project().dirty;
    return PF_Err_NONE;
}
const PF_AdvAppSuite2 kAdvApp = {locked<advInfo>, locked<advDirty>, locked<advIsDirty>};

PF_Err stepComp(Comp* c, PF_Step dir, A_long n) {
    if (!c)
        return PF_Err_BAD_CALLBACK_PARAM;
    // Steps are frames turned into seconds, and any direction but PF_Step_BACKWARD goes forward.
    // At 24 fps, 12 steps back from 0.25 s give -0.25 s, which the next test raises to 0. There is
    // no matching limit at the comp's end.
    c->current_time += (dir == PF_Step_BACKWARD ? -1 : 1) * double(n) / c->fps;
    if (c->current_time < 0)
        c->current_time = 0;
    return PF_Err_NONE;
}
PF_Err advMove(PF_ProgPtr ref, PF_Step dir, A_long n) {
    EffectInstance* e = Host::instanceOf(ref);
    H().record("PF_MoveTimeStep", std::to_string(dir) + "," + std::to_string(n));
    // An unknown instance or one without a layer becomes a null comp, which stepComp turns into
    // the error, so the test stands in one place.
    return stepComp(e && e->layer ? e->layer->comp : nullptr, dir, n);
}
PF_Err advMoveActive(PF_Step dir, A_long n) {
    H().record("PF_MoveTimeStepActiveItem", std::to_string(dir) + "," + std::to_string(n));
    Item* a = H().project().active;
    // Falls back to the first comp when no item is active or the active one is not a comp;
    // stepComp still refuses if that gives null.
    return stepComp(a && a->comp ? a->comp.get() : H().firstComp(), dir, n);
}
PF_Err advTouch() {
    H().record("PF_TouchActiveItem");
    return PF_Err_NONE;
}
PF_Err advRerender(PF_ProgPtr ref) {
    EffectInstance* e = Host::instanceOf(ref);
    if (!e)
        return PF_Err_BAD_CALLBACK_PARAM;
    // No stream has the index -1, so the touch is not tied to one parameter.
    H().model().touchStream(*e, -1);
    return PF_Err_NONE;
}
const PF_AdvItemSuite1 kAdvItem = {locked<advMove>, locked<advMoveActive>, locked<advTouch>,
                                   locked<advRerender>};

PF_Err themeHandle(PF_PixelFloat* c) {
    if (!c)
        return PF_Err_BAD_CALLBACK_PARAM;
    *c = PF_PixelFloat{1, 0.9f, 0.8f, 0.2f};
    return PF_Err_NONE;
}
PF_Err themeFg(PF_PixelFloat* c) {
    if (!c)
        return PF_Err_BAD_CALLBACK_PARAM;
    *c = PF_PixelFloat{1, 1, 1, 1};
    return PF_Err_NONE;
}
PF_Err themeShadow(PF_PixelFloat* c) {
    if (!c)
        return PF_Err_BAD_CALLBACK_PARAM;
    *c = PF_PixelFloat{0.5f, 0, 0, 0};
    return PF_Err_NONE;
}
const PF_EffectCustomUIOverlayThemeSuite1 kTheme = {locked<themeHandle>, locked<themeFg>,
                                                    locked<themeShadow>};

PF_Err fill8(PF_ProgPtr, const PF_Pixel* c, const PF_Rect* r, PF_EffectWorld* w) {
    // Channels are ordered alpha, red, green, blue, as worldFill takes them. A null colour leaves
    // all four at 0, which fills with transparent black.
    float argb[4] = {0, 0, 0, 0};
    if (c)
        argb[0] = c->alpha / 255.f, argb[1] = c->red / 255.f, argb[2] = c->green / 255.f,
        argb[3] = c->blue / 255.f;
    return worldFill(w, argb, r);
}
PF_Err fill16(PF_ProgPtr, const PF_Pixel16* c, const PF_Rect* r, PF_EffectWorld* w) {
    float argb[4] = {0, 0, 0, 0};
    // Full scale at 16 bits is 32768, not 65535: a channel of 16384 becomes 0.5.
    if (c)
        argb[0] = c->alpha / 32768.f, argb[1] = c->red / 32768.f, argb[2] = c->green / 32768.f,
        argb[3] = c->blue / 32768.f;
    return worldFill(w, argb, r);
}
PF_Err fillF(PF_ProgPtr, const PF_PixelFloat* c, const PF_Rect* r, PF_EffectWorld* w) {
    float argb[4] = {0, 0, 0, 0};
    // Float channels are already in worldFill's scale and go through unclamped, so values above 1
    // reach it as they are.
    if (c)
        argb[0] = c->alpha, argb[1] = c->red, argb[2] = c->green, argb[3] = c->blue;
    return worldFill(w, argb, r);
}
const PF_FillMatteSuite2 kFill = {locked<fill8>, locked<fill16>, locked<fillF>};

PF_Err worldNew(PF_ProgPtr, A_long w, A_long h, PF_Boolean, PF_PixelFormat f, PF_EffectWorld* out) {
    // The range test lets the choice of bpc below treat whatever is neither ARGB32 nor ARGB64 as
    // four bytes per channel.
    if (!out || w <= 0 || h <= 0 || f < PF_PixelFormat_ARGB32 || f > PF_PixelFormat_ARGB128)
        return PF_Err_BAD_CALLBACK_PARAM;
    int bpc = f == PF_PixelFormat_ARGB32 ? 1 : f == PF_PixelFormat_ARGB64 ? 2 : 4;
    const uint64_t bytes = imageBytes(w, h, bpc * 8);
    // The renderer is asked about the size before any memory is taken. Both this failure and a
    // failed allocation return before out is written, so the caller's struct is unchanged.
    if (!H().renderer().fits(bytes))
        return PF_Err_OUT_OF_MEMORY;
    Block* b = H().memory().allocate(size_t(bytes), true, false, "PF world");
    if (!b)
        return PF_Err_OUT_OF_MEMORY;
    std::memset(out, 0, sizeof *out);
    out->world_flags =
        PF_WorldFlag_WRITEABLE | (bpc == 2 ? PF_WorldFlag_DEEP : 0) | (bpc == 4 ? PF_WorldFlag_FLOAT : 0);
    out->data = b->data;
    // Rows are packed, four channels of bpc bytes each: a world 100 pixels wide at 16 bits has
    // rows of 100 * 4 * 2 = 800 bytes.
    out->rowbytes = w * 4 * bpc;
    out->width = w;
    out->height = h;
    out->extent_hint = PF_LRect{0, 0, w, h};
    out->pix_aspect_ratio = PF_RationalScale{1, 1};
    // worldDispose finds the memory through this pointer, so the caller must hand back the struct
    // with it intact.
    out->host_private = b;
    return PF_Err_NONE;
}
PF_Err worldDispose(PF_ProgPtr, PF_EffectWorld* w) {
    // A world whose host_private is not a live block of this host's memory is refused, which keeps
    // worlds made elsewhere from being freed here.
    if (!w || !H().memory().valid(w->host_private))
        return PF_Err_BAD_CALLBACK_PARAM;
    H().memory().dispose(static_cast<Block*>(w->host_private));
    // Clears the pixel and block pointers, so the caller's struct no longer refers to the freed
    // memory.
    std::memset(w, 0, sizeof *w);
    return PF_Err_NONE;
}
PF_Err worldFormat(const PF_EffectWorld* w, PF_PixelFormat* f) {
    if (!w || !f)
        return PF_Err_BAD_CALLBACK_PARAM;
    // The format is worked out from the world's depth; any depth other than 8 or 16 is reported as
    // ARGB128.
    int d = worldDepth(*w);
    *f = d == 8 ? PF_PixelFormat_ARGB32 : d == 16 ? PF_PixelFormat_ARGB64 : PF_PixelFormat_ARGB128;
    return PF_Err_NONE;
}
const PF_WorldSuite2 kWorld = {locked<worldNew>, locked<worldDispose>, locked<worldFormat>};

PF_Err pxAdd(PF_ProgPtr, PF_PixelFormat) {
    // Accepts whatever format is named and keeps no list of them, so pxClear has nothing to undo.
    return PF_Err_NONE;
}
PF_Err pxClear(PF_ProgPtr) {
    return PF_Err_NONE;
}
const PF_PixelFormatSuite1 kPixelFormat = {locked<pxAdd>, locked<pxClear>};

PF_Err xfCopy(PF_ProgPtr, PF_EffectWorld* s, PF_EffectWorld* d, PF_Rect* sr, PF_Rect* dr) {
    return worldCopy(s, d, sr, dr, false);
}
PF_Err xfCopyHq(PF_ProgPtr, PF_EffectWorld* s, PF_EffectWorld* d, PF_Rect* sr, PF_Rect* dr) {
    // Differs from xfCopy in the last argument alone, which asks worldCopy for the high-quality
    // copy.
    return worldCopy(s, d, sr, dr, true);
}
const PF_WorldTransformSuite1 kTransform = {locked<xfCopy>, locked<xfCopyHq>};

PF_Err puUpdate(PF_ProgPtr ref, PF_ParamIndex index, const PF_ParamDef* def) {
    EffectInstance* e = Host::instanceOf(ref);
    if (!e || !def || index < 0 || size_t(index) >= e->streams.size())
        return PF_Err_BAD_CALLBACK_PARAM;
    H().record("PF_UpdateParamUI", std::to_string(index) + "," + std::to_string(def->ui_flags));
    // The table is shared by every instance, so UI flags live in the instance's stream flags.
    Stream& s = e->streams[size_t(index)];
    // Visibility is the one UI flag that takes effect; the others are just part of the record.
    // Clearing the flag in a later call shows the parameter again.
    if (def->ui_flags & PF_PUI_INVISIBLE)
        s.dyn_flags |= AEGP_DynStreamFlag_HIDDEN;
    else
        s.dyn_flags &= ~AEGP_DynStreamFlag_HIDDEN;
    return PF_Err_NONE;
}
PF_Err puState(PF_ProgPtr ref, PF_ParamIndex index, const A_Time*, const A_Time*, PF_State* st) {
    EffectInstance* e = Host::instanceOf(ref);
    // Some negative indexes are valid here, as they ask about many parameters at once. The stream
    // count is therefore cast to the signed index type: compared as size_t, an index of -2 would
    // turn into a huge number and be refused.
    if (!e || !st || index >= PF_ParamIndex(e->streams.size()) ||
        index < PF_ParamIndex_CHECK_ALL_HONOR_EXCLUDE || index == PF_ParamIndex_NONE)
        return PF_Err_BAD_CALLBACK_PARAM;
    *st = H().paramState(*e, index);
    return PF_Err_NONE;
}
// States are compared byte by byte as opaque data, so a single differing byte makes them
// different.
PF_Err puIdentical(PF_ProgPtr, const PF_State* a, const PF_State* b, A_Boolean* same) {
    if (!a || !b || !same)
        return PF_Err_BAD_CALLBACK_PARAM;
    *same = std::memcmp(a, b, sizeof *a) == 0;
    return PF_Err_NONE;
}
PF_Err puKeys(PF_ProgPtr ref, PF_ParamIndex index, A_long* n) {
    EffectInstance* e = Host::instanceOf(ref);
    if (!e || !n || index < 0 || size_t(index) >= e->streams.size())
        return PF_Err_BAD_CALLBACK_PARAM;
    *n = A_long(e->streams[size_t(index)].keys.size());
    return PF_Err_NONE;
}
const PF_ParamUtilsSuite3 kParamUtils = {locked<puUpdate>, locked<puState>, locked<puIdentical>,
                                         locked<puKeys>};

// Reports one thread, in step with itGeneric, which runs the iterations in turn on the caller's
// thread and passes 0 as the thread index.
A_Err itThreads(A_long* n) {
    if (!n)
        return PF_Err_BAD_CALLBACK_PARAM;
    *n = 1;
    return 0;
}
A_Err itGeneric(A_long iterations, void* refcon, AEGP_IterateFunc fn) {
    if (!fn)
        return PF_Err_BAD_CALLBACK_PARAM;
    // The plug-in's function runs without the host lock.
    HostLock::Release plugin_code;
    // The first error ends the loop and is returned, so later iterations do not run. A count of 3
    // calls fn with 0, 1 and 2; a count of zero or less never calls it and succeeds.
    for (A_long i = 0; i < iterations; ++i)
        if (A_Err err = fn(refcon, 0, i, iterations))
            return err;
    return 0;
}
const AEGP_IterateSuite1 kIterate = {locked<itThreads>, locked<itGeneric>};

} // namespace

void registerPFSuites(std::map<std::pair<std::string, int32_t>, const void*>& t) {
    // Both versions of the handle suite share one table. The map keeps plain addresses, which stay
    // good because the tables are namespace-scope objects.
    t[{kPFHandleSuite, 1}] = &kPFHandleFunctions;
    t[{kPFHandleSuite, 2}] = &kPFHandleFunctions;
    t[{kPFANSISuite, 1}] = &kPFAnsiFunctions;
    // The pointer loses its type in the map, so the name and version in the key are all that tells
    // a caller which struct to read it as.
    t[{kPFAppSuite, 6}] = &kApp;
    t[{kPFAdvAppSuite, 2}] = &kAdvApp;
    t[{kPFAdvItemSuite, 1}] = &kAdvItem;
    t[{kPFEffectCustomUIOverlayThemeSuite, 1}] = &kTheme;
    t[{kPFFillMatteSuite, 2}] = &kFill;
    t[{kPFWorldSuite, 2}] = &kWorld;
    t[{kPFPixelFormatSuite, 1}] = &kPixelFormat;
    t[{kPFWorldTransformSuite, 1}] = &kTransform;
    t[{kPFParamUtilsSuite, 3}] = &kParamUtils;
    t[{kAEGPIterateSuite, 1}] = &kIterate;
}

} // namespace host
