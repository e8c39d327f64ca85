// DRAWBOT draw, supplier, path and surface suites over Cairo, and the custom-UI suite that hands out
// the drawing reference of a bound canvas.
#include "host/src/drawbot.h"

#include "framework/files/io/atomic_file.h"
#include "host/src/host_lock.h"

#include "host/include/AE_EffectSuites.h"
#include "host/src/host.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

namespace host {
namespace {

// Draws what plug-ins ask for through the suite tables onto Cairo contexts, one per DrawbotCanvas.
// References given out are plain addresses, so each one that comes back is looked up in g_canvases
// or g_objects before use, and an unknown one is answered with kBad. Pens, brushes, fonts, images
// and paths come from the supplier functions, are consumed by the surface functions and live until
// released singly or by releaseDrawbotObjects. Plug-ins get the draw reference from customGetRef,
// which succeeds only while a canvas is bound to the context, as sendDrawEvent arranges for one
// event.
constexpr SPErr kBad = PF_Err_BAD_CALLBACK_PARAM;
constexpr float kDefaultFontSize = 12.0f;

// Move and Line use v[0..1] as a point, Curve uses all six as two control points and the end
// point, Rect and Ellipse use left, top, width, height, and Close uses none.
struct PathOp {
    enum Kind { Move, Line, Curve, Rect, Ellipse, Close } kind;
    float v[6];
};

// One supplier object: pen, brush, font, image or path.
struct DrawObject {
    // The kind decides which fields count: a pen uses rgba and size, a brush rgba, a font size, an
    // image the surface and a path ops. objectOf compares it, so a brush passed where a path is
    // expected is refused.
    enum Kind { Pen, Brush, Font, Image, Path } kind;
    explicit DrawObject(Kind k) : kind(k) {}
    float rgba[4] = {0, 0, 0, 1};
    float size = 1;
    // Owned by this object and destroyed in freeObject; null for every kind but Image.
    cairo_surface_t* image = nullptr;
    std::vector<PathOp> ops;
};

// A canvas's drawing context; the draw, supplier and surface references all point at it.
struct CanvasState {
    DrawbotCanvas* owner = nullptr;
    cairo_t* cr = nullptr;
    // Kept here because in Cairo the filter belongs to a source pattern, not to the context, so
    // cairo_save would not preserve it. suDrawImage applies it to each image it paints.
    cairo_filter_t filter = CAIRO_FILTER_FAST;
    std::vector<cairo_filter_t> filters; // pushed with the state stack
};

// Guards the three registries below, not the contents of the objects in them. It is not recursive,
// so canvasOf, objectOf and newObject must not be called while it is held.
std::mutex g_mutex;
std::set<const CanvasState*> g_canvases;
std::set<const DrawObject*> g_objects;
// Does not own the canvases. Several contexts may point at the same one, and a canvas removes all
// its entries when it is destroyed.
std::map<PF_ContextH, DrawbotCanvas*> g_bound;

CanvasState* canvasOf(const void* ref) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* c = static_cast<const CanvasState*>(ref);
    // The address is only compared with the registered ones, not dereferenced, so a reference to a
    // destroyed canvas yields null instead of a read of freed memory.
    return g_canvases.count(c) ? const_cast<CanvasState*>(c) : nullptr;
}

DrawObject* objectOf(const void* ref, DrawObject::Kind kind) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* o = static_cast<const DrawObject*>(ref);
    // The registry test has to come first: kind may be read only once the address is known to be a
    // live object.
    return g_objects.count(o) && o->kind == kind ? const_cast<DrawObject*>(o) : nullptr;
}

DRAWBOT_ObjectRef newObject(DrawObject* o) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_objects.insert(o);
    return reinterpret_cast<DRAWBOT_ObjectRef>(o);
}

void freeObject(DrawObject* o) {
    // Expects an object already taken out of g_objects; otherwise the registry would keep offering
    // a freed address.
    if (o->image)
        cairo_surface_destroy(o->image);
    delete o;
}

float clamp01(float v) {
    // NaN needs its own test because it compares false with both bounds and std::clamp would pass
    // it through.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

void setColour(cairo_t* cr, const float rgba[4]) {
    cairo_set_source_rgba(cr, clamp01(rgba[0]), clamp01(rgba[1]), clamp01(rgba[2]), clamp01(rgba[3]));
}

void replayPath(cairo_t* cr, const DrawObject& path) {
    // Drops whatever path the context still holds. The ops keep the raw coordinates, so they pass
    // through the transform in force now, at paint time, not the one in force when the path was
    // built.
    cairo_new_path(cr);
    for (const PathOp& op : path.ops) {
        switch (op.kind) {
        case PathOp::Move:
            cairo_move_to(cr, op.v[0], op.v[1]);
            break;
        case PathOp::Line:
            cairo_line_to(cr, op.v[0], op.v[1]);
            break;
        case PathOp::Curve:
            cairo_curve_to(cr, op.v[0], op.v[1], op.v[2], op.v[3], op.v[4], op.v[5]);
            break;
        case PathOp::Rect:
            cairo_rectangle(cr, op.v[0], op.v[1], op.v[2], op.v[3]);
            break;
        case PathOp::Ellipse:
            // Scaling by zero would make the matrix singular and put the context in an error state
            // that silences all later drawing. An ellipse with a zero or negative side therefore
            // adds nothing.
            if (op.v[2] > 0 && op.v[3] > 0) {
                // Without a new sub-path the arc would be joined by a line to the current point of
                // the previous op.
                cairo_new_sub_path(cr);
                cairo_save(cr);
                // A unit circle is moved and scaled into the box: left 10, top 20, width 40,
                // height 20 gives centre (30, 30) and radii 20 and 10.
                cairo_translate(cr, op.v[0] + op.v[2] / 2, op.v[1] + op.v[3] / 2);
                cairo_scale(cr, op.v[2] / 2, op.v[3] / 2);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                // Restoring brings back the matrix but keeps the path, which is not part of
                // Cairo's saved state. The later stroke thus has an even width instead of one
                // stretched with the ellipse.
                cairo_restore(cr);
                cairo_close_path(cr);
            }
            break;
        case PathOp::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

std::string utf16ToUtf8(const DRAWBOT_UTF16Char* s) {
    std::string out;
    for (size_t i = 0; s[i]; ++i) {
        uint32_t c = s[i];
        // Joins a surrogate pair: D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, written below
        // as F0 9F 98 80. Looking at s[i + 1] stays within the string because s[i] is not the
        // terminator. A surrogate without its partner becomes U+FFFD, as it has no valid UTF-8
        // form.
        if (c >= 0xD800 && c < 0xDC00 && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// ---- Draw suite ----
SPErr dbGetSupplier(DRAWBOT_DrawRef ref, DRAWBOT_SupplierRef* out) {
    CanvasState* c = canvasOf(ref);
    if (!c || !out)
        return kBad;
    *out = reinterpret_cast<DRAWBOT_SupplierRef>(c);
    return 0;
}
SPErr dbGetSurface(DRAWBOT_DrawRef ref, DRAWBOT_SurfaceRef* out) {
    CanvasState* c = canvasOf(ref);
    if (!c || !out)
        return kBad;
    *out = reinterpret_cast<DRAWBOT_SurfaceRef>(c);
    return 0;
}
const DRAWBOT_DrawbotSuite1 kDraw = {locked<dbGetSupplier>, locked<dbGetSurface>};

// ---- Supplier suite ----
SPErr spNewPen(DRAWBOT_SupplierRef s, const DRAWBOT_ColorRGBA* colour, float size, DRAWBOT_PenRef* out) {
    // The supplier only has to be a live canvas. The new object keeps no link to it, so it can be
    // used on other canvases and outlives this one until it is released.
    if (!canvasOf(s) || !colour || !out)
        return kBad;
    auto* o = new DrawObject(DrawObject::Pen);
    // Reads red and the three floats after it as one run, so the colour struct's field order must
    // match rgba.
    std::copy_n(&colour->red, 4, o->rgba);
    o->size = size;
    *out = newObject(o);
    return 0;
}
SPErr spNewBrush(DRAWBOT_SupplierRef s, const DRAWBOT_ColorRGBA* colour, DRAWBOT_BrushRef* out) {
    if (!canvasOf(s) || !colour || !out)
        return kBad;
    auto* o = new DrawObject(DrawObject::Brush);
    std::copy_n(&colour->red, 4, o->rgba);
    *out = newObject(o);
    return 0;
}
SPErr spSupportsText(DRAWBOT_SupplierRef s, SPBoolean* supports) {
    if (!canvasOf(s) || !supports)
        return kBad;
    *supports = 1;
    return 0;
}
SPErr spDefaultFontSize(DRAWBOT_SupplierRef s, float* size) {
    if (!canvasOf(s) || !size)
        return kBad;
    *size = kDefaultFontSize;
    return 0;
}
SPErr spNewDefaultFont(DRAWBOT_SupplierRef s, float size, DRAWBOT_FontRef* out) {
    if (!canvasOf(s) || !out)
        return kBad;
    auto* o = new DrawObject(DrawObject::Font);
    // Zero, negative and NaN sizes all fail the comparison and get the default of 12.
    o->size = size > 0 ? size : kDefaultFontSize;
    *out = newObject(o);
    return 0;
}
SPErr spNewFont(DRAWBOT_SupplierRef s, const char*, float size, DRAWBOT_FontRef* out) {
    return spNewDefaultFont(s, size, out); // every name maps to the default sans face
}
SPErr spNewImage(DRAWBOT_SupplierRef s, int32_t w, int32_t h, int32_t row_bytes, DRAWBOT_PixelLayout layout,
                 const void* data, DRAWBOT_ImageRef* out) {
    // Sizes are checked before any pixel is read. The row length is compared in 64 bits, and this
    // also turns away negative row_bytes, so rows can only run downwards from data.
    if (!canvasOf(s) || !data || !out || w <= 0 || h <= 0 || w > 32768 || h > 32768 ||
        row_bytes < int64_t(w) * 4 ||
        (layout != kDRAWBOT_PixelLayout_32BGRA_Straight && layout != kDRAWBOT_PixelLayout_32ARGB_Straight))
        return kBad;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo reports a failed creation through an error surface rather than a null pointer, so the
    // status has to be asked for, and the error surface is still destroyed.
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return PF_Err_OUT_OF_MEMORY;
    }
    // Straight pixels into Cairo's premultiplied native-order words.
    cairo_surface_flush(img);
    unsigned char* dst = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const uint8_t*>(data) + size_t(y) * size_t(row_bytes);
        // The two images have separate row lengths: the caller's row_bytes may include padding,
        // and Cairo picks its own stride.
        auto* drow = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + 4 * x;
            uint32_t a, r, g, b;
            if (layout == kDRAWBOT_PixelLayout_32BGRA_Straight)
                b = p[0], g = p[1], r = p[2], a = p[3];
            else
                a = p[0], r = p[1], g = p[2], b = p[3];
            // Scales each colour by alpha, with 127 added for rounding: 200 at alpha 128 gives
            // (25600 + 127) / 255 = 100. No channel can exceed alpha, which Cairo's premultiplied
            // format requires.
            r = (r * a + 127) / 255, g = (g * a + 127) / 255, b = (b * a + 127) / 255;
            drow[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Tells Cairo that the pixels were written directly, so that it does not rely on anything it
    // cached about the surface.
    cairo_surface_mark_dirty(img);
    auto* o = new DrawObject(DrawObject::Image);
    o->image = img;
    *out = newObject(o);
    return 0;
}
SPErr spNewPath(DRAWBOT_SupplierRef s, DRAWBOT_PathRef* out) {
    if (!canvasOf(s) || !out)
        return kBad;
    *out = newObject(new DrawObject(DrawObject::Path));
    return 0;
}
SPErr spRelease(DRAWBOT_ObjectRef ref) {
    DrawObject* o = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto* p = reinterpret_cast<const DrawObject*>(ref);
        // Erasing tests and unregisters in one step under the lock, so a second release of the
        // same reference finds nothing and gets kBad. The memory is freed after the lock is
        // dropped.
        if (!g_objects.erase(p))
            return kBad;
        o = const_cast<DrawObject*>(p);
    }
    freeObject(o);
    return 0;
}
const DRAWBOT_SupplierSuite1 kSupplier = {
    locked<spNewPen>,          locked<spNewBrush>,       locked<spSupportsText>,
    locked<spDefaultFontSize>, locked<spNewDefaultFont>, locked<spNewFont>,
    locked<spNewImage>,        locked<spNewPath>,        locked<spRelease>};

// ---- Path suite ----
SPErr addOp(DRAWBOT_PathRef ref, PathOp op) {
    // Every path call ends here. Ops are only appended, in call order, and the path can still be
    // extended after it has been painted.
    DrawObject* p = objectOf(ref, DrawObject::Path);
    if (!p)
        return kBad;
    p->ops.push_back(op);
    return 0;
}
SPErr paMove(DRAWBOT_PathRef p, float x, float y) {
    // The floats not listed are set to zero by the aggregate initialisation.
    return addOp(p, {PathOp::Move, {x, y}});
}
SPErr paLine(DRAWBOT_PathRef p, float x, float y) {
    return addOp(p, {PathOp::Line, {x, y}});
}
SPErr paBezier(DRAWBOT_PathRef p, const DRAWBOT_PointF32* c1, const DRAWBOT_PointF32* c2,
               const DRAWBOT_PointF32* end) {
    if (!c1 || !c2 || !end)
        return kBad;
    return addOp(p, {PathOp::Curve, {c1->x, c1->y, c2->x, c2->y, end->x, end->y}});
}
SPErr paRect(DRAWBOT_PathRef p, const DRAWBOT_RectF32* r) {
    if (!r)
        return kBad;
    return addOp(p, {PathOp::Rect, {r->left, r->top, r->width, r->height}});
}
SPErr paEllipse(DRAWBOT_PathRef p, const DRAWBOT_RectF32* r) {
    if (!r)
        return kBad;
    return addOp(p, {PathOp::Ellipse, {r->left, r->top, r->width, r->height}});
}
SPErr paClose(DRAWBOT_PathRef p) {
    return addOp(p, {PathOp::Close, {}});
}
const DRAWBOT_PathSuite1 kPath = {locked<paMove>, locked<paLine>,    locked<paBezier>,
                                  locked<paRect>, locked<paEllipse>, locked<paClose>};

// ---- Surface suite ----
SPErr suPush(DRAWBOT_SurfaceRef s) {
    CanvasState* c = canvasOf(s);
    if (!c)
        return kBad;
    // The Cairo state and the filter are pushed together, so the two stacks keep the same depth.
    cairo_save(c->cr);
    c->filters.push_back(c->filter);
    return 0;
}
SPErr suPop(DRAWBOT_SurfaceRef s) {
    CanvasState* c = canvasOf(s);
    // An empty stack means there is no push left to undo. Calling cairo_restore then would leave
    // the context in a lasting error state.
    if (!c || c->filters.empty())
        return kBad;
    cairo_restore(c->cr);
    c->filter = c->filters.back();
    c->filters.pop_back();
    return 0;
}
SPErr suClip(DRAWBOT_SurfaceRef s, DRAWBOT_Rect32* b) {
    // Reports the full canvas in its own pixels, whatever transform is set, and leaves the
    // context's clip alone.
    CanvasState* c = canvasOf(s);
    if (!c || !b)
        return kBad;
    *b = DRAWBOT_Rect32{0, 0, c->owner->width(), c->owner->height()};
    return 0;
}
SPErr suPaintRect(DRAWBOT_SurfaceRef s, const DRAWBOT_ColorRGBA* colour, const DRAWBOT_RectF32* r) {
    CanvasState* c = canvasOf(s);
    if (!c || !colour || !r)
        return kBad;
    setColour(c->cr, &colour->red);
    cairo_new_path(c->cr);
    cairo_rectangle(c->cr, r->left, r->top, r->width, r->height);
    cairo_fill(c->cr);
    return 0;
}
SPErr suFillPath(DRAWBOT_SurfaceRef s, DRAWBOT_BrushRef brush, DRAWBOT_PathRef path, DRAWBOT_FillType fill) {
    CanvasState* c = canvasOf(s);
    DrawObject* b = objectOf(brush, DrawObject::Brush);
    DrawObject* p = objectOf(path, DrawObject::Path);
    if (!c || !b || !p)
        return kBad;
    setColour(c->cr, b->rgba);
    replayPath(c->cr, *p);
    // The rule stays set in the context, so it is given on every fill. Anything other than EvenOdd
    // means winding.
    cairo_set_fill_rule(c->cr, fill == kDRAWBOT_FillType_EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                 : CAIRO_FILL_RULE_WINDING);
    cairo_fill(c->cr);
    return 0;
}
SPErr suStrokePath(DRAWBOT_SurfaceRef s, DRAWBOT_PenRef pen, DRAWBOT_PathRef path) {
    CanvasState* c = canvasOf(s);
    DrawObject* pn = objectOf(pen, DrawObject::Pen);
    DrawObject* p = objectOf(path, DrawObject::Path);
    if (!c || !pn || !p)
        return kBad;
    setColour(c->cr, pn->rgba);
    replayPath(c->cr, *p);
    // Square caps: a stroke through pixel centres covers both end pixels whole.
    cairo_set_line_cap(c->cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(c->cr, CAIRO_LINE_JOIN_MITER);
    // A size of zero or less draws one unit wide. The width is in user units, so the current
    // transform scales it along with the path.
    cairo_set_line_width(c->cr, pn->size > 0 ? pn->size : 1.0);
    cairo_stroke(c->cr);
    return 0;
}
SPErr suDrawString(DRAWBOT_SurfaceRef s, DRAWBOT_BrushRef brush, DRAWBOT_FontRef font,
                   const DRAWBOT_UTF16Char* text, const DRAWBOT_PointF32* origin, DRAWBOT_TextAlignment align,
                   DRAWBOT_TextTruncation, float) {
    CanvasState* c = canvasOf(s);
    DrawObject* b = objectOf(brush, DrawObject::Brush);
    DrawObject* f = objectOf(font, DrawObject::Font);
    if (!c || !b || !f || !text || !origin)
        return kBad;
    const std::string utf8 = utf16ToUtf8(text);
    cairo_select_font_face(c->cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c->cr, f->size);
    cairo_text_extents_t ext;
    cairo_text_extents(c->cr, utf8.c_str(), &ext);
    // The origin is the left edge, centre or right edge of the text by its advance. With an
    // advance of 40 and an origin at 100, text starts at 100, 80 or 60.
    double x = origin->x;
    if (align == kDRAWBOT_TextAlignment_Center)
        x -= ext.x_advance / 2;
    else if (align == kDRAWBOT_TextAlignment_Right)
        x -= ext.x_advance;
    setColour(c->cr, b->rgba);
    cairo_new_path(c->cr);
    cairo_move_to(c->cr, x, origin->y);
    cairo_show_text(c->cr, utf8.c_str());
    return 0;
}
SPErr suDrawImage(DRAWBOT_SurfaceRef s, DRAWBOT_ImageRef image, const DRAWBOT_PointF32* origin, float alpha) {
    CanvasState* c = canvasOf(s);
    DrawObject* img = objectOf(image, DrawObject::Image);
    if (!c || !img || !origin)
        return kBad;
    // The save keeps the image from staying behind as the context's source after the call.
    cairo_save(c->cr);
    cairo_new_path(c->cr);
    cairo_set_source_surface(c->cr, img->image, origin->x, origin->y);
    // Has to follow cairo_set_source_surface, which makes a new pattern with Cairo's default
    // filter.
    cairo_pattern_set_filter(cairo_get_source(c->cr), c->filter);
    cairo_paint_with_alpha(c->cr, clamp01(alpha));
    cairo_restore(c->cr);
    return 0;
}
SPErr suTransform(DRAWBOT_SurfaceRef s, const DRAWBOT_MatrixF32* m) {
    CanvasState* c = canvasOf(s);
    if (!c || !m)
        return kBad;
    // Row vectors, translation in the last row: x' = m00 x + m10 y + m20.
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m->mat[0][0], m->mat[0][1], m->mat[1][0], m->mat[1][1], m->mat[2][0],
                      m->mat[2][1]);
    if (cairo_matrix_invert(&cm) != CAIRO_STATUS_SUCCESS)
        return kBad; // a singular transform would poison the context
    // Built a second time because the successful inversion above overwrote the matrix in place.
    cairo_matrix_init(&cm, m->mat[0][0], m->mat[0][1], m->mat[1][0], m->mat[1][1], m->mat[2][0],
                      m->mat[2][1]);
    // Combines with the transform already set instead of replacing it: points go through the new
    // matrix first and then the old one. suPop is how a plug-in gets back.
    cairo_transform(c->cr, &cm);
    return 0;
}
SPErr suInterpolation(DRAWBOT_SurfaceRef s, DRAWBOT_InterpolationPolicy policy) {
    CanvasState* c = canvasOf(s);
    if (!c)
        return kBad;
    // Any policy besides High and Med falls to the fast filter, which is also the starting value
    // of a canvas.
    c->filter = policy == kDRAWBOT_InterpolationPolicy_High  ? CAIRO_FILTER_GOOD
                : policy == kDRAWBOT_InterpolationPolicy_Med ? CAIRO_FILTER_BILINEAR
                                                             : CAIRO_FILTER_FAST;
    return 0;
}
SPErr suFlush(DRAWBOT_SurfaceRef s) {
    CanvasState* c = canvasOf(s);
    if (!c)
        return kBad;
    cairo_surface_flush(c->owner->surface());
    Host::current()->record("DRAWBOT_Flush");
    return 0;
}
const DRAWBOT_SurfaceSuite1 kSurface = {locked<suPush>,          locked<suPop>,       locked<suClip>,
                                        locked<suPaintRect>,     locked<suFillPath>,  locked<suStrokePath>,
                                        locked<suDrawString>,    locked<suDrawImage>, locked<suTransform>,
                                        locked<suInterpolation>, locked<suFlush>};

// ---- Custom-UI suite: the drawing reference of the context's bound canvas ----
PF_Err customGetRef(PF_ContextH context, DRAWBOT_DrawRef* ref) {
    // The call is recorded before anything can fail, so refused requests show up as well. The
    // output is nulled next, so an injected error or an unbound context leaves no stale reference
    // behind.
    if (Host* h = Host::current())
        h->record("PF_GetDrawingReference");
    if (!ref)
        return kBad;
    *ref = nullptr;
    if (Host* h = Host::current())
        if (A_Err err = h->injected("PF_GetDrawingReference"))
            return err;
    DrawbotCanvas* canvas = boundCanvas(context);
    if (!canvas)
        return kBad;
    *ref = canvas->ref();
    return 0;
}
const PF_EffectCustomUISuite1 kCustomUI = {locked<customGetRef>};

} // namespace

// ---- Canvas ----
DrawbotCanvas::DrawbotCanvas(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)) {
    // Sizes below 1 were raised to 1 by the initialisers, which run in the order the members are
    // declared, so the surface already sees the corrected numbers.
    auto* c = new CanvasState;
    c->owner = this;
    c->cr = cairo_create(surface_);
    state_ = c;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Registered last, once owner and context are set, because from here on canvasOf accepts the
    // reference.
    g_canvases.insert(c);
}

DrawbotCanvas::~DrawbotCanvas() {
    auto* c = static_cast<CanvasState*>(state_);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Leaves the registries before anything is destroyed, so that later lookups of the
        // reference or of a bound context no longer find this canvas.
        g_canvases.erase(c);
        for (auto it = g_bound.begin(); it != g_bound.end();)
            it = it->second == this ? g_bound.erase(it) : std::next(it);
    }
    cairo_destroy(c->cr);
    delete c;
    cairo_surface_destroy(surface_);
}

DRAWBOT_DrawRef DrawbotCanvas::ref() const {
    return reinterpret_cast<DRAWBOT_DrawRef>(state_);
}

void DrawbotCanvas::clear(float r, float g, float b, float a) {
    cairo_t* cr = static_cast<CanvasState*>(state_)->cr;
    // Clearing ignores the transform and clip in force, and the restore hands them back unchanged.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    // SOURCE replaces the pixels, alpha included. The default operator would blend a translucent
    // colour with what was there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, clamp01(r), clamp01(g), clamp01(b), clamp01(a));
    cairo_paint(cr);
    cairo_restore(cr);
}

void DrawbotCanvas::paste(const DrawbotCanvas& from, int x, int y) {
    cairo_surface_flush(from.surface_);
    cairo_t* cr = static_cast<CanvasState*>(state_)->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, from.surface_, x, y);
    // The rectangle limits the copy to the other canvas's area, so the pixels around it stay as
    // they are. Transparent pixels inside it overwrite the target too.
    cairo_rectangle(cr, x, y, from.width_, from.height_);
    cairo_fill(cr);
    cairo_restore(cr);
}

namespace {

// The face of suDrawString.
void selectTextFace(cairo_t* cr, double size, bool bold) {
    // The family must stay the same as in suDrawString, or the host's text would no longer look
    // like the plug-ins' text.
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

} // namespace

void DrawbotCanvas::text(double x, double baseline, const std::string& utf8, double size,
                         const std::array<float, 4>& rgba, bool bold) {
    cairo_t* cr = static_cast<CanvasState*>(state_)->cr;
    // Font, colour and matrix all belong to the saved state, so the host's text leaves no trace in
    // what a plug-in has set.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    selectTextFace(cr, size, bold);
    cairo_set_source_rgba(cr, clamp01(rgba[0]), clamp01(rgba[1]), clamp01(rgba[2]), clamp01(rgba[3]));
    cairo_new_path(cr);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, utf8.c_str());
    cairo_restore(cr);
}

double DrawbotCanvas::textRight(const std::string& utf8, double size, bool bold) {
    // Measuring text needs a context, and a one-pixel surface is enough since nothing is drawn.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    selectTextFace(cr, size, bold);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, utf8.c_str(), &ext);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // Ink that starts 1 right of the origin and is 30 wide reaches to 31. Empty text, or ink
    // wholly left of the origin, gives 0.
    return std::max(0.0, ext.x_bearing + ext.width);
}

std::array<uint8_t, 4> DrawbotCanvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const uint32_t w = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x];
    const uint32_t a = w >> 24;
    // Undoes the premultiplication with rounding. Precision is lost at low alpha: a red of 200 at
    // alpha 128 is stored as 100 and comes back as (25500 + 64) / 128 = 199. Alpha 0 yields 0 and
    // avoids the division.
    auto un = [a](uint32_t v) { return uint8_t(a ? std::min<uint32_t>(255, (v * 255 + a / 2) / a) : 0); };
    return {un((w >> 16) & 255), un((w >> 8) & 255), un(w & 255), uint8_t(a)};
}

bool DrawbotCanvas::writePng(const std::string& path, std::string* error) const {
    cairo_surface_flush(surface_);
    // Under a temporary name, renamed into place once complete.
    qrv_io::AtomicFile file(path);
    if (!file.open(error))
        return false;
    // Cairo passes the encoded bytes to the callback in pieces, with the FILE pointer as its
    // closure. A short write is turned into a Cairo error, which ends up in st.
    cairo_status_t st = cairo_surface_write_to_png_stream(
        surface_,
        [](void* closure, const unsigned char* data, unsigned int length) {
            return std::fwrite(data, 1, length, static_cast<std::FILE*>(closure)) == length
                       ? CAIRO_STATUS_SUCCESS
                       : CAIRO_STATUS_WRITE_ERROR;
        },
        file.stream());
    if (st != CAIRO_STATUS_SUCCESS) {
        if (error)
            *error = path + ": " + cairo_status_to_string(st);
        return false;
    }
    return file.commit(error);
}

void bindDrawingCanvas(PF_ContextH context, DrawbotCanvas* canvas) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A context has at most one canvas, so a second bind replaces the first.
    if (canvas)
        g_bound[context] = canvas;
    else
        g_bound.erase(context);
}

DrawbotCanvas* boundCanvas(PF_ContextH context) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_bound.find(context);
    return it == g_bound.end() ? nullptr : it->second;
}

PF_Err sendDrawEvent(Host& host, EffectInstance& e, PF_EventExtra& event, DrawbotCanvas& canvas) {
    if (!event.contextH)
        return kBad;
    // Overwrites the type in the caller's event.
    event.e_type = PF_Event_DRAW;
    bindDrawingCanvas(event.contextH, &canvas);
    PF_Err err = host.cmdEvent(e, event);
    // Unbinds even when the event failed. A binding the context had before the call is not put
    // back.
    bindDrawingCanvas(event.contextH, nullptr);
    return err;
}

size_t liveDrawbotObjects() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_objects.size();
}

size_t releaseDrawbotObjects() {
    std::set<const DrawObject*> objects;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Empties the registry under the lock and frees outside it. References that plug-ins still
        // hold are unknown from this point and get kBad.
        objects.swap(g_objects);
    }
    for (const DrawObject* o : objects)
        freeObject(const_cast<DrawObject*>(o));
    return objects.size();
}

void registerDrawbotSuites(std::map<std::pair<std::string, int32_t>, const void*>& t) {
    // The table stores addresses of constants that live as long as the program. Assigning through
    // the key replaces an entry registered earlier under the same name and version.
    t[{kDRAWBOT_DrawSuite, kDRAWBOT_DrawSuite_Version1}] = &kDraw;
    t[{kDRAWBOT_SupplierSuite, kDRAWBOT_SupplierSuite_Version1}] = &kSupplier;
    t[{kDRAWBOT_PathSuite, kDRAWBOT_PathSuite_Version1}] = &kPath;
    t[{kDRAWBOT_SurfaceSuite, kDRAWBOT_SurfaceSuite_Version1}] = &kSurface;
    t[{kPFEffectCustomUISuite, kPFEffectCustomUISuiteVersion1}] = &kCustomUI;
    registerUiPlatformSuite(t);
}

} // namespace host

// Fontconfig, which Cairo's text uses, keeps its configuration and caches for the life of the process;
// leak checks in sanitizer builds leave them out.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by name, which is why it has C linkage and default
    // visibility.
    return "leak:libfontconfig.so\n";
}
