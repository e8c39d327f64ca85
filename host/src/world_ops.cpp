/*
 * Reads, writes, copies and fills rectangles of pixel worlds stored as 8-bit, 16-bit or float
 * ARGB. Float channels with white at 1 are the common form between depths: a general copy reads
 * each pixel into that form and writes it back in the destination's depth. Copy and fill check the
 * world first and cut rectangles to its bounds, because the pixel accessors check nothing
 * themselves. Same-size copies of one depth and fills move whole rows of bytes instead.
 */
#include "host/src/world_ops.h"

#include "host/src/row_bands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace host {

// The float flag is tested first, so a world carrying both flags counts as 32-bit; one with
// neither is 8-bit.
int worldDepth(const PF_EffectWorld& w) {
    if (w.world_flags & PF_WorldFlag_FLOAT)
        return 32;
    if (w.world_flags & PF_WorldFlag_DEEP)
        return 16;
    return 8;
}

// The caller must pass a valid world and coordinates inside it. Rows are found through rowbytes,
// not width, since rows may be padded.
void worldGet(const PF_EffectWorld& w, int x, int y, float argb[4]) {
    const uint8_t* row = static_cast<const uint8_t*>(w.data) + ptrdiff_t(y) * w.rowbytes;
    switch (worldDepth(w)) {
    case 8: {
        const PF_Pixel* p = reinterpret_cast<const PF_Pixel*>(row) + x;
        argb[0] = unit8(p->alpha), argb[1] = unit8(p->red), argb[2] = unit8(p->green),
        argb[3] = unit8(p->blue);
        break;
    }
    // Code 16384 reads as 0.5; a code above 32768 reads as more than 1 and is not clamped here.
    case 16: {
        const PF_Pixel16* p = reinterpret_cast<const PF_Pixel16*>(row) + x;
        argb[0] = p->alpha / 32768.f, argb[1] = p->red / 32768.f, argb[2] = p->green / 32768.f,
        argb[3] = p->blue / 32768.f;
        break;
    }
    default: {
        const PF_PixelFloat* p = reinterpret_cast<const PF_PixelFloat*>(row) + x;
        argb[0] = p->alpha, argb[1] = p->red, argb[2] = p->green, argb[3] = p->blue;
    }
    }
}

// Integer depths clamp to 0..1 through the quantizers, while a float world stores the values
// unchanged, including negative ones and those above 1.
void worldSet(PF_EffectWorld& w, int x, int y, const float argb[4]) {
    uint8_t* row = static_cast<uint8_t*>(w.data) + ptrdiff_t(y) * w.rowbytes;
    switch (worldDepth(w)) {
    case 8: {
        PF_Pixel* p = reinterpret_cast<PF_Pixel*>(row) + x;
        p->alpha = quantize8(argb[0]), p->red = quantize8(argb[1]), p->green = quantize8(argb[2]),
        p->blue = quantize8(argb[3]);
        break;
    }
    case 16: {
        PF_Pixel16* p = reinterpret_cast<PF_Pixel16*>(row) + x;
        p->alpha = quantize16(argb[0]), p->red = quantize16(argb[1]), p->green = quantize16(argb[2]),
        p->blue = quantize16(argb[3]);
        break;
    }
    default: {
        PF_PixelFloat* p = reinterpret_cast<PF_PixelFloat*>(row) + x;
        p->alpha = argb[0], p->red = argb[1], p->green = argb[2], p->blue = argb[3];
    }
    }
}

// A row must hold at least its own pixels: a 100 pixel wide world needs 400, 800 or 1600 bytes by
// depth. Negative rowbytes fail this test too.
static bool validWorld(const PF_EffectWorld* w) {
    return w && w->data && w->width > 0 && w->height > 0 &&
           w->rowbytes >= w->width * 4 *
                              (worldDepth(*w) == 8    ? 1
                               : worldDepth(*w) == 16 ? 2
                                                      : 4);
}

// Edges are clamped one by one, so a rectangle outside the world, or an inverted one, comes out
// with no positive width or height; callers test for that before using it.
static PF_Rect clampRect(const PF_EffectWorld& w, const PF_Rect* r) {
    PF_Rect out{0, 0, w.width, w.height};
    if (r) {
        out.left = std::clamp(r->left, 0, w.width);
        out.right = std::clamp(r->right, 0, w.width);
        out.top = std::clamp(r->top, 0, w.height);
        out.bottom = std::clamp(r->bottom, 0, w.height);
    }
    return out;
}

// Whether two worlds' pixel memory overlaps (a copy within one world goes pixel by pixel).
static bool sharesMemory(const PF_EffectWorld& a, const PF_EffectWorld& b) {
    // Addresses are compared as integers because ordering pointers into unrelated buffers is not
    // defined by the language. The ranges span whole worlds, padding included, so disjoint
    // rectangles of one world still count as shared.
    const auto first = [](const PF_EffectWorld& w) { return reinterpret_cast<uintptr_t>(w.data); };
    const auto end = [&](const PF_EffectWorld& w) {
        return first(w) + uintptr_t(w.rowbytes) * uintptr_t(w.height);
    };
    return first(a) < end(b) && first(b) < end(a);
}

// A copy without scaling between worlds of one depth, with the values a pixel-by-pixel conversion
// gives: 8-bit and float pixels as they are, 16-bit channels at most 32768.
static void copySameDepth(const PF_EffectWorld& src, PF_EffectWorld& dst, const PF_Rect& s,
                          const PF_Rect& d) {
    // Needs rectangles of equal size, already cut to their worlds, and memory that does not
    // overlap, as memcpy requires.
    const int depth = worldDepth(src);
    const size_t channels = size_t(s.right - s.left) * 4;
    for (int y = 0; y < s.bottom - s.top; ++y) {
        const uint8_t* from = static_cast<const uint8_t*>(src.data) + ptrdiff_t(s.top + y) * src.rowbytes;
        uint8_t* to = static_cast<uint8_t*>(dst.data) + ptrdiff_t(d.top + y) * dst.rowbytes;
        if (depth == 16) {
            const A_u_short* a = reinterpret_cast<const A_u_short*>(from) + size_t(s.left) * 4;
            A_u_short* b = reinterpret_cast<A_u_short*>(to) + size_t(d.left) * 4;
            // Matches the slow path, where 40000 reads as about 1.22 and is quantized back to
            // 32768.
            for (size_t i = 0; i < channels; ++i)
                b[i] = std::min<A_u_short>(a[i], 32768);
        } else {
            const size_t bytes = depth == 8 ? 1 : 4;
            std::memcpy(to + size_t(d.left) * 4 * bytes, from + size_t(s.left) * 4 * bytes, channels * bytes);
        }
    }
}

PF_Err worldCopy(const PF_EffectWorld* src, PF_EffectWorld* dst, const PF_Rect* src_r, const PF_Rect* dst_r,
                 bool smooth) {
    if (!validWorld(src) || !validWorld(dst))
        return PF_Err_BAD_CALLBACK_PARAM;
    PF_Rect s = clampRect(*src, src_r), d = clampRect(*dst, dst_r);
    int sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
    // An empty rectangle is a successful copy of nothing; the destination stays untouched.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return PF_Err_NONE;
    if (sw == dw && sh == dh && worldDepth(*src) == worldDepth(*dst) && !sharesMemory(*src, *dst)) {
        copySameDepth(*src, *dst, s, d);
        return PF_Err_NONE;
    }
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            float px[4];
            // Maps pixel centres, not corners, so scaling stays symmetric. Enlarging 2 pixels to 4
            // gives fx = -0.25, 0.25, 0.75 and 1.25.
            double fx = (x + 0.5) * sw / dw - 0.5, fy = (y + 0.5) * sh / dh - 0.5;
            // At equal size fx is exactly x, so blending would change nothing and the nearest
            // pixel is taken.
            if (!smooth || (sw == dw && sh == dh)) {
                int ix = std::clamp(int(std::floor(fx + 0.5)), 0, sw - 1);
                int iy = std::clamp(int(std::floor(fy + 0.5)), 0, sh - 1);
                worldGet(*src, s.left + ix, s.top + iy, px);
            } else {
                int x0 = std::clamp(int(std::floor(fx)), 0, sw - 1),
                    y0 = std::clamp(int(std::floor(fy)), 0, sh - 1);
                // The neighbour stops at the rectangle's last pixel, so fx = 1.25 in a 2 pixel
                // source blends pixel 1 with itself and nothing outside the rectangle bleeds in.
                int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
                // For fx = -0.25, x0 is clamped to 0 and the weight would be -0.25; clamping it to
                // 0 gives the plain edge pixel instead of an extrapolated value.
                float tx = float(std::clamp(fx - x0, 0.0, 1.0)), ty = float(std::clamp(fy - y0, 0.0, 1.0));
                float a[4], b[4], c[4], e[4];
                worldGet(*src, s.left + x0, s.top + y0, a);
                worldGet(*src, s.left + x1, s.top + y0, b);
                worldGet(*src, s.left + x0, s.top + y1, c);
                worldGet(*src, s.left + x1, s.top + y1, e);
                for (int k = 0; k < 4; ++k)
                    px[k] = (a[k] * (1 - tx) + b[k] * tx) * (1 - ty) + (c[k] * (1 - tx) + e[k] * tx) * ty;
            }
            worldSet(*dst, d.left + x, d.top + y, px);
        }
    }
    return PF_Err_NONE;
}

PF_Err worldFill(PF_EffectWorld* w, const float argb[4], const PF_Rect* rect) {
    if (!validWorld(w))
        return PF_Err_BAD_CALLBACK_PARAM;
    PF_Rect r = clampRect(*w, rect);
    if (r.right <= r.left || r.bottom <= r.top)
        return PF_Err_NONE;
    // The pixel once, then copied along the first row and the row down the rest.
    const size_t pixel = size_t(4) * (worldDepth(*w) == 8 ? 1 : worldDepth(*w) == 16 ? 2 : 4);
    const size_t span = size_t(r.right - r.left) * pixel;
    uint8_t* first = static_cast<uint8_t*>(w->data) + ptrdiff_t(r.top) * w->rowbytes + size_t(r.left) * pixel;
    // Conversion to the world's depth happens just here; everything after copies the resulting
    // bytes.
    worldSet(*w, r.left, r.top, argb);
    for (size_t at = pixel; at < span; at += pixel)
        std::memcpy(first + at, first, pixel);
    // The rows below in bands on the frame workers: a new frame's pages are faulted in side by side.
    const int rows = r.bottom - r.top - 1;
    // Bands count from the row below the first, hence the shift by one: a band from 0 to 3 writes
    // rows 1 to 3. Row 0 must be complete before this starts, as every band reads it and none
    // writes it.
    forRowBands(rows, rowBandCount(rows, span, frameWorkers()), [&](int, int from, int to) {
        for (int y = from + 1; y <= to; ++y)
            std::memcpy(first + ptrdiff_t(y) * w->rowbytes, first, span);
    });
    return PF_Err_NONE;
}

} // namespace host
