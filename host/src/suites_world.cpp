// AEGP PF interface, world and command suites.
#include "host/src/host.h"
#include "host/src/host_lock.h"
#include "host/src/suite_handles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

using namespace suite;

// ---- PF Interface ----
A_Err pfiLayer(PF_ProgPtr r, AEGP_LayerH* out) {
    // Asked for before the arguments are looked at, so an injected error wins over kBad.
    if (A_Err injectedErr = H().injected("AEGP_GetEffectLayer"))
        return injectedErr;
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
    if (A_Err injectedErr = H().injected("AEGP_ConvertEffectToCompTime"))
        return injectedErr;
    EffectInstance* e = Host::instanceOf(r);
    // The scale is a divisor below, so zero is refused. With 48 at scale 24 and an in point of 1
    // s, the result is 48 / 24 + 1 = 3 s, expressed in the same scale.
    if (!e || !out || !scale)
        return kBad;
    *out = toTime(double(what) / scale + e->layer->in_point, scale);
    return 0;
}
A_Err pfiCamera(PF_ProgPtr r, const A_Time* t, AEGP_LayerH* out) {
    EffectInstance* e = Host::instanceOf(r);
    // Having no active camera is not an error: the layer handle comes back null with a success
    // code, and the caller has to test it.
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
    // Used as the distance unless an active camera replaces it with its own zoom.
    double zoom = defaultCameraDistance(*c);
    if (cam) {
        if (m)
            *m = layerToWorld(*cam, time);
        // The zoom stream is read in layer time while layerToWorld above takes comp time. For a
        // camera that starts at 2 s, comp time 5 s reads the zoom at 3 s.
        zoom = interpolateNumbers(*cam->stream(AEGP_LayerStream_ZOOM), time - cam->in_point).v[0];
    } else if (m) {
        // The comp's default camera: at the centre, looking down +z from -zoom.
        A_Matrix4 id{};
        for (int i = 0; i < 4; ++i)
            id.mat[i][i] = 1;
        // The translation sits in the last row. A 1920 x 1080 comp with a distance of 2000 gets
        // 960, 540, -2000 there, over an identity rotation.
        id.mat[3][0] = cw / 2;
        id.mat[3][1] = ch / 2;
        id.mat[3][2] = -zoom;
        *m = id;
    }
    // The matrix, distance, width and height are each optional, so a caller can pass null for what
    // it does not need.
    if (dist)
        *dist = zoom;
    if (w)
        *w = A_short(cw);
    if (h)
        *h = A_short(ch);
    return 0;
}
const AEGP_PFInterfaceSuite1 kPFInterface = {locked<pfiLayer>, locked<pfiEffect>, locked<pfiToComp>,
                                             locked<pfiCamera>, locked<pfiCameraMatrix>};

// ---- AEGP worlds ----
A_Err wNew(AEGP_PluginID, AEGP_WorldType t, A_long w, A_long h, AEGP_WorldH* out) {
    if (!out || w <= 0 || h <= 0 || t < AEGP_WorldType_8 || t > AEGP_WorldType_32)
        return kBad;
    *out = nullptr;
    Image img;
    // A failed allocation must reach the plug-in as an error code, not as an exception. The image
    // is built in a local first, so failure leaves no world to dispose and out stays null.
    try {
        H().renderer().allocate(img, w, h, depthOf(t));
    } catch (const std::bad_alloc&) {
        return PF_Err_OUT_OF_MEMORY;
    }
    AegpWorld* wd = newWorld();
    wd->image = std::move(img);
    *out = reinterpret_cast<AEGP_WorldH>(wd);
    return 0;
}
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
    // Either size may be left out with a null pointer; asking for neither still tests the handle.
    if (wd)
        *wd = w->image.width;
    if (ht)
        *ht = w->image.height;
    return 0;
}
A_Err wRow(AEGP_WorldH h, A_u_long* r) {
    AegpWorld* w = world(h);
    if (!w || !r)
        return kBad;
    *r = A_u_long(w->image.rowbytes());
    return 0;
}
A_Err wBase8(AEGP_WorldH h, PF_Pixel8** p) {
    AegpWorld* w = world(h);
    // The depth has to match the pixel type, or the caller would step through the buffer with the
    // wrong pixel size. wBase16 and wBase32 keep the same rule. The pointer leads into the world's
    // own buffer and is not to be used after wDispose.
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
const AEGP_WorldSuite2 kWorld = {locked<wNew>,    locked<wDispose>, locked<wType>,
                                 locked<wSize>,   locked<wRow>,     locked<wBase8>,
                                 locked<wBase16>, locked<wBase32>,  locked<wFill>};

A_Err cmdDo(AEGP_Command c) {
    // The command number is recorded and nothing is carried out, so any number succeeds.
    H().record("AEGP_DoCommand", std::to_string(c));
    return 0;
}
const AEGP_CommandSuite1 kCommand = {locked<cmdDo>};

} // namespace

void registerWorldSuites(SuiteTable& t) {
    t[{kAEGPPFInterfaceSuite, 1}] = &kPFInterface;
    // Versions 2 and 3 share one table, so its entries must suit callers of both.
    t[{kAEGPWorldSuite, 2}] = &kWorld;
    t[{kAEGPWorldSuite, 3}] = &kWorld;
    t[{kAEGPCommandSuite, 1}] = &kCommand;
}

} // namespace host
