// AEGP comp suite: comp settings, work area, selection, duplicate and new layers.
#include "host/src/host.h"
#include "host/src/host_lock.h"
#include "host/src/suite_handles.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

using namespace suite;

// ---- Comp (part) ----
A_Err cpFromItem(AEGP_ItemH h, AEGP_CompH* out) {
    // An item that holds no comp, such as footage, is refused. The handle is the bare address of
    // the Comp the item owns, so it is good only while the item keeps that comp.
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
// The stored start is turned into a value over a scale, with the scale taken from the comp's frame
// rate. cpWorkDur does the same for the length.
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
    // An A_Time means value divided by scale, so a zero scale has no meaning and is refused before
    // timeOf sees it. A negative duration is refused as well, while a negative start is left to
    // the range step below.
    if (!s->scale || !d->scale || d->value < 0)
        return kBad;
    // This text tells keepInRange which setting it is handling. A comp without an item gets an
    // empty name.
    const std::string what = "composition \"" + (c->item ? c->item->name : std::string()) + "\" work area ";
    // Start and duration are each held to limits derived from the frame rate, and are not compared
    // with each other here.
    H().setWorkArea(*c, H().keepInRange(ranges::time(c->fps), timeOf(*s), what + "start"),
                    H().keepInRange(ranges::duration(c->fps), timeOf(*d), what + "duration"));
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
    // Recorded before the injected error is looked up, so a call that is made to fail still shows
    // in the record.
    H().record("AEGP_DuplicateComp", c->item ? c->item->name : "");
    if (A_Err e = H().injected("AEGP_DuplicateComp"))
        return e;
    // Starts as null and is copied to *out whatever the result, so a duplicate that fails without
    // setting it hands back null.
    Comp* copy = nullptr;
    A_Err err = H().duplicateComp(*c, &copy);
    *out = reinterpret_cast<AEGP_CompH>(copy);
    return err;
}
A_Err cpNull(const A_char* name, AEGP_CompH h, const A_Time* duration, AEGP_LayerH* out) {
    Comp* c = compOf(h);
    if (!c || !out)
        return kBad;
    // The duration is optional. It is checked before addLayer runs, so a bad time leaves the comp
    // without a half-made layer.
    if (duration && (!duration->scale || duration->value < 0))
        return kBad;
    if (A_Err e = H().injected("AEGP_CreateNullInComp"))
        return e;
    Layer* l = H().addLayer(*c, AEGP_ObjectType_AV, name ? name : "Null");
    // A null is an AV layer with this extra flag. The flags addLayer gave it are kept.
    l->flags |= AEGP_LayerFlag_NULL_LAYER;
    // With no duration given, the one set by addLayer stands.
    if (duration)
        l->duration = H().keepInRange(ranges::duration(c->fps), timeOf(*duration), placeOf(l) + " duration");
    *out = reinterpret_cast<AEGP_LayerH>(l);
    return 0;
}
A_Err cpSolid(const A_char* name, A_long w, A_long ht, const PF_Pixel* col, AEGP_CompH h, const A_Time*,
              AEGP_LayerH* out) {
    Comp* c = compOf(h);
    // Sides of zero or less are an error, while positive ones are passed through keepInRange
    // below.
    if (!c || !out || w <= 0 || ht <= 0)
        return kBad;
    // The default is opaque white. A given colour is scaled from 0..255 to 0..1 in alpha, red,
    // green, blue order, so 51 becomes 0.2.
    std::array<double, 4> argb{1, 1, 1, 1};
    if (col)
        argb = {col->alpha / 255.0, col->red / 255.0, col->green / 255.0, col->blue / 255.0};
    const std::string what = "solid \"" + std::string(name ? name : "Solid") + "\" ";
    w = A_long(H().keepInRange(ranges::kSide, w, what + "width"));
    ht = A_long(H().keepInRange(ranges::kSide, ht, what + "height"));
    *out = reinterpret_cast<AEGP_LayerH>(H().addSolid(*c, name ? name : "Solid", argb, w, ht));
    return 0;
}
// When centre is null the light keeps the position addLayer gave it.
A_Err cpLight(const A_char* name, AEGP_CompH h, const A_FloatPoint* centre, AEGP_LayerH* out) {
    Comp* c = compOf(h);
    if (!c || !out)
        return kBad;
    Layer* l = H().addLayer(*c, AEGP_ObjectType_LIGHT, name ? name : "Light");
    if (centre) {
        // A local reference that tells keptInRange which stream of which layer the value is for.
        // It is not handed to the caller.
        StreamRef r{StreamRef::LayerStream, nullptr, l, AEGP_LayerStream_POSITION};
        Stream& s = *l->stream(AEGP_LayerStream_POSITION);
        // The caller gives only x and y. The z of -500 puts the light in front of the comp's plane
        // at z = 0, since negative z points towards the viewer.
        s.value = keptInRange(&r, s, Value{{centre->x, centre->y, -500, 0}});
    }
    *out = reinterpret_cast<AEGP_LayerH>(l);
    return 0;
}
A_Err cpCamera(const A_char* name, AEGP_CompH h, const A_FloatPoint* centre, AEGP_LayerH* out) {
    Comp* c = compOf(h);
    if (!c || !out)
        return kBad;
    // At the default camera distance in front of the centre (the comp's when none is given),
    // looking at it; its Zoom is that distance.
    Layer* l = H().addLayer(*c, AEGP_ObjectType_CAMERA, name ? name : "Camera");
    if (centre) {
        const double distance = defaultCameraDistance(*c);
        // Both points share x and y, so the camera looks straight along z. With centre (960, 540)
        // and a distance of 1000, the position is (960, 540, -1000) and the anchor point is (960,
        // 540, 0).
        const std::pair<A_long, double> placed[] = {{AEGP_LayerStream_POSITION, -distance},
                                                    {AEGP_LayerStream_ANCHORPOINT, 0.0}};
        for (auto [which, z] : placed) {
            StreamRef r{StreamRef::LayerStream, nullptr, l, which};
            Stream& s = *l->stream(which);
            s.value = keptInRange(&r, s, Value{{centre->x, centre->y, z, 0}});
        }
    }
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
// One frame is 100 units of the comp's time scale. This equals 1/fps seconds when the scale is fps
// times 100, for example 100/2500 at 25 fps.
A_Err cpFrameDur(AEGP_CompH h, A_Time* t) {
    Comp* c = compOf(h);
    if (!c || !t)
        return kBad;
    *t = A_Time{100, timeScaleOf(c->fps)};
    return 0;
}
// Filled by position, so a new entry must go where the suite struct declares it.
const AEGP_CompSuite14 kComp = {locked<cpFromItem>, locked<cpItem>,    locked<cpFps>,     locked<cpWorkStart>,
                                locked<cpWorkDur>,  locked<cpSetWork>, locked<cpSel>,     locked<cpSetSel>,
                                locked<cpDup>,      locked<cpNull>,    locked<cpSolid>,   locked<cpLight>,
                                locked<cpCamera>,   locked<cpBg>,      locked<cpFrameDur>};

} // namespace

// The table stores the address of kComp, which has static storage and so outlives each user of the
// pointer.
void registerCompSuites(SuiteTable& t) {
    t[{kAEGPCompSuite, 14}] = &kComp;
}

} // namespace host
