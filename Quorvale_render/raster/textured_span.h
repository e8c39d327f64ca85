#pragma once

// Textured quads shaded a row at a time, eight pixels per step: every sample of the N x N grid of
// a pixel is one lane of a vector that holds the same sample of eight neighbouring pixels, so the
// texture fetch, the recolouring and the premultiplied sums run on eight pixels at once. The
// arithmetic is fetch_bilinear's and the scalar shading formulas', operation for operation (see
// simd.h), so the pixels come out bit for bit as one pixel at a time would give them.

#include "Quorvale_render/raster/edge_scan.h"
#include "Quorvale_render/raster/simd.h"
#include "Quorvale_render/raster/textured_quad.h"
#include "Quorvale_render/raster/transfer_modes.h"
#include "Quorvale_render/types/pixel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace particles {

// What the row kernel shades with, fixed for one draw and worked out once.
template <class P> struct textured_shading {
    // Texture: texel (x, y) at texels[x + y * stride], x in x0..x1, y in y0..y1.
    const P* texels = nullptr;
    std::ptrdiff_t stride = 0;
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    float width = 0.0f, height = 0.0f, left = 0.0f, top = 0.0f; // the rectangle as fetch_bilinear reads it
    bool has_texture = false;
    bool narrow = false;  // every texel offset fits 31 bits
    int32_t stride32 = 0; // the stride, when narrow
    simd::vi lanes_x0{}, lanes_y0{}, lanes_x1{}, lanes_y1{};

    int32_t colour_use = texture_colour_default;
    bool lit = false;
    float opacity = 0.0f;     // the colour's alpha
    float light[3] = {};      // colour channel + light level (lit)
    float add[3] = {};        // added colour + a tenth of the level (lit)
    float add_scaled[3] = {}; // the same times white (lit, integer pixels)
    float base[3] = {};       // the base colour as the alpha colour use takes it
    hsv_base hsv{};           // the base colour's hue and saturation (lightness colour use)
};

template <class P> textured_shading<P> make_textured_shading(const textured_params<P>& prm) {
    textured_shading<P> sh;
    const render::rectangle& rc = prm.texture.rect;
    sh.has_texture = !rc.empty() && prm.texture.data;
    sh.texels = prm.texture.data;
    sh.stride = prm.texture.stride;
    sh.x0 = rc.x0;
    sh.y0 = rc.y0;
    sh.x1 = rc.x1;
    sh.y1 = rc.y1;
    sh.width = static_cast<float>(rc.x1 - rc.x0 + 1);
    sh.height = static_cast<float>(rc.y1 - rc.y0 + 1);
    sh.left = static_cast<float>(rc.x0);
    sh.top = static_cast<float>(rc.y0);
    sh.lanes_x0 = simd::splat_i(rc.x0);
    sh.lanes_y0 = simd::splat_i(rc.y0);
    sh.lanes_x1 = simd::splat_i(rc.x1);
    sh.lanes_y1 = simd::splat_i(rc.y1);
    if (sh.has_texture) {
        // Offsets of texels reached from the origin with a non-negative stride, all below 2^31.
        const int64_t last = int64_t(rc.y1) * sh.stride + rc.x1;
        sh.narrow = rc.x0 >= 0 && rc.y0 >= 0 && sh.stride >= 0 && last < (int64_t(1) << 31);
        sh.stride32 = sh.narrow ? static_cast<int32_t>(sh.stride) : 0;
    }

    sh.colour_use = prm.colour_use;
    sh.lit = prm.lit;
    sh.opacity = prm.colour.alpha;
    const float level = prm.light_level;
    const float factor[3] = {prm.colour.red, prm.colour.green, prm.colour.blue};
    const float added[3] = {prm.added_colour.red, prm.added_colour.green, prm.added_colour.blue};
    const float base[3] = {prm.base_colour.red, prm.base_colour.green, prm.base_colour.blue};
    for (int c = 0; c < 3; ++c) {
        sh.light[c] = factor[c] + level;
        // Added colour plus a tenth of the level, in double, rounded to float.
        sh.add[c] = static_cast<float>(double(added[c]) + 0.1 * double(level));
        if constexpr (render::is_float_pixel<P>) {
            sh.base[c] = std::min(base[c], 1.0f);
        } else {
            constexpr float W = texture_detail::white<P>;
            sh.add_scaled[c] = sh.add[c] * W;
            sh.base[c] = static_cast<float>(
                std::min(typename render::pixel_traits<P>::channel(render::pixel_traits<P>::white),
                         texture_detail::to_channel<P>(base[c] * W)));
        }
    }
    sh.hsv = hue_saturation_of(prm.base_colour);
    return sh;
}

namespace texture_lanes {

using simd::pixel_lanes;
using simd::vf;
using simd::vi;

// Element offsets of texels (x, y) (inside the texture) from the texture's origin: unsigned 32-bit
// ones when every texel's offset fits (the usual case, which spares the sign extensions).
template <class P>
QUORVALE_SIMD_INLINE void texel_offsets(const textured_shading<P>& sh, const vi& x, const vi& y,
                                        std::uint32_t (&offset)[simd::lanes]) {
    const vi index = y * sh.stride32 + x;
    for (int l = 0; l < simd::lanes; ++l)
        offset[l] = static_cast<std::uint32_t>(index[l]);
}
template <class P>
QUORVALE_SIMD_INLINE void texel_offsets(const textured_shading<P>& sh, const vi& x, const vi& y,
                                        std::ptrdiff_t (&offset)[simd::lanes]) {
    for (int l = 0; l < simd::lanes; ++l)
        offset[l] = static_cast<std::ptrdiff_t>(y[l]) * sh.stride + x[l];
}

// Where fetch_bilinear reads for texture positions (u, v): the bilinear cell's columns and rows
// and the weights within it, and whether the position is finite.
struct texel_site {
    vf ax, ay;
    vi ok, xa, xb, ya, yb;
};

template <class P>
QUORVALE_SIMD_INLINE void locate(const textured_shading<P>& sh, const vf& u, const vf& v, texel_site& site) {
    const vf fx = sh.width * u + sh.left;
    const vf fy = sh.height * v + sh.top;
    site.ok = simd::finite(fx) & simd::finite(fy); // a corner at w = 0 gives no texture position
    const vi ix = simd::truncate_to_int(fx), iy = simd::truncate_to_int(fy);
    site.ax = fx - simd::to_float(ix);
    site.ay = fy - simd::to_float(iy);
    site.xa = simd::min_of(simd::max_of(ix, sh.lanes_x0), sh.lanes_x1);
    site.xb = simd::min_of(simd::max_of(ix + 1, sh.lanes_x0), sh.lanes_x1);
    site.ya = simd::min_of(simd::max_of(iy, sh.lanes_y0), sh.lanes_y1);
    site.yb = simd::min_of(simd::max_of(iy + 1, sh.lanes_y0), sh.lanes_y1);
}

// The four texels of each lane's bilinear cell: (xa, ya), (xb, ya), (xa, yb) and (xb, yb).
struct texel_cell {
    pixel_lanes a0, b0, a1, b1;
};

// The same as fetched: 8-bit texels stay packed in 32-bit words until they are mixed.
template <class P> struct fetched_cell : texel_cell {};
template <> struct fetched_cell<render::uint_rgba<unsigned char>> { simd::vu a0, b0, a1, b1; };

template <class P> QUORVALE_SIMD_INLINE const texel_cell& unpacked(const fetched_cell<P>& cell, texel_cell&) {
    return cell;
}
QUORVALE_SIMD_INLINE const texel_cell& unpacked(const fetched_cell<render::uint_rgba<unsigned char>>& cell,
                                                texel_cell& out) {
    out = {simd::unpack(cell.a0), simd::unpack(cell.b0), simd::unpack(cell.a1), simd::unpack(cell.b1)};
    return out;
}

QUORVALE_SIMD_INLINE pixel_lanes select_texel(const vi& first, const pixel_lanes& lo, const pixel_lanes& hi) {
    return {simd::select(first, lo.alpha, hi.alpha), simd::select(first, lo.red, hi.red),
            simd::select(first, lo.green, hi.green), simd::select(first, lo.blue, hi.blue)};
}

template <class P, class Offset>
QUORVALE_SIMD_INLINE void gather_cell(const textured_shading<P>& sh, const texel_site& site,
                                      fetched_cell<P>& cell) {
    Offset offset[simd::lanes];
    const vi& xa = site.xa;
    const vi& xb = site.xb;
    if constexpr (sizeof(P) == 4) {
        if (sh.x1 > sh.x0) {
            // xb is xa or xa + 1: one 8-byte load per lane and row holds both texels.
            const vi pair_x = simd::min_of(xa, simd::splat_i(sh.x1 - 1));
            const vi a_first = xa == pair_x, b_first = xb == pair_x;
            simd::vu lo, hi;
            texel_offsets(sh, pair_x, site.ya, offset);
            simd::gather_pairs(sh.texels, offset, lo, hi);
            cell.a0 = simd::select(a_first, lo, hi);
            cell.b0 = simd::select(b_first, lo, hi);
            texel_offsets(sh, pair_x, site.yb, offset);
            simd::gather_pairs(sh.texels, offset, lo, hi);
            cell.a1 = simd::select(a_first, lo, hi);
            cell.b1 = simd::select(b_first, lo, hi);
        } else {
            texel_offsets(sh, xa, site.ya, offset);
            cell.a0 = simd::gather_words(sh.texels, offset);
            texel_offsets(sh, xb, site.ya, offset);
            cell.b0 = simd::gather_words(sh.texels, offset);
            texel_offsets(sh, xa, site.yb, offset);
            cell.a1 = simd::gather_words(sh.texels, offset);
            texel_offsets(sh, xb, site.yb, offset);
            cell.b1 = simd::gather_words(sh.texels, offset);
        }
        return;
    } else if constexpr (render::is_float_pixel<P>) {
        if (sh.x1 > sh.x0) {
            // xb is xa or xa + 1: one 32-byte load per lane and row holds both texels.
            const vi pair_x = simd::min_of(xa, simd::splat_i(sh.x1 - 1));
            texel_offsets(sh, pair_x, site.ya, offset);
            simd::gather_pairs(sh.texels, offset, cell.a0, cell.b0);
            texel_offsets(sh, pair_x, site.yb, offset);
            simd::gather_pairs(sh.texels, offset, cell.a1, cell.b1);
            // Usually xa is the pair's first texel and xb its second; at the texture's edges
            // either may be the other one.
            const vi a_first = xa == pair_x, b_first = xb == pair_x;
            if (simd::any(~a_first | b_first)) {
                const texel_cell pairs = cell;
                cell.a0 = select_texel(a_first, pairs.a0, pairs.b0);
                cell.b0 = select_texel(b_first, pairs.a0, pairs.b0);
                cell.a1 = select_texel(a_first, pairs.a1, pairs.b1);
                cell.b1 = select_texel(b_first, pairs.a1, pairs.b1);
            }
            return;
        }
    }
    if constexpr (sizeof(P) != 4) {
        texel_offsets(sh, xa, site.ya, offset);
        cell.a0 = simd::gather_pixels(sh.texels, offset);
        texel_offsets(sh, xb, site.ya, offset);
        cell.b0 = simd::gather_pixels(sh.texels, offset);
        texel_offsets(sh, xa, site.yb, offset);
        cell.a1 = simd::gather_pixels(sh.texels, offset);
        texel_offsets(sh, xb, site.yb, offset);
        cell.b1 = simd::gather_pixels(sh.texels, offset);
    }
}

// The texels of a located site's cell (none without a texture).
template <class P>
QUORVALE_SIMD_INLINE void gather(const textured_shading<P>& sh, const texel_site& site,
                                 fetched_cell<P>& cell) {
    if (!sh.has_texture)
        return;
    if (sh.narrow)
        gather_cell<P, std::uint32_t>(sh, site, cell);
    else
        gather_cell<P, std::ptrdiff_t>(sh, site, cell);
}

// One texture row of the bilinear fetch: the two texels' alpha-weighted mix.
struct row_mix {
    vf a; // float pixels: the mixed alpha; integer pixels: that alpha quantised to the pixel type
    vf r, g, b;
};

template <class P>
QUORVALE_SIMD_INLINE void mix_row(const pixel_lanes& pa, const pixel_lanes& pb, const vf& ax, row_mix& m) {
    const vf one = simd::splat(1.0f);
    const vf zero = simd::splat(0.0f);
    if constexpr (render::is_float_pixel<P>) {
        const vf wa = (one - ax) * pa.alpha;
        const vf wb = ax * pb.alpha;
        m.a = wa + wb;
        const vi mixed = m.a != 0.0f;
        m.r = simd::select(mixed, (pa.red * wa + pb.red * wb) / m.a, zero);
        m.g = simd::select(mixed, (pa.green * wa + pb.green * wb) / m.a, zero);
        m.b = simd::select(mixed, (pa.blue * wa + pb.blue * wb) / m.a, zero);
    } else {
        // Alpha on the 0..1 scale, quantised to the pixel type; colours truncated in pixel units.
        constexpr float W = texture_detail::white<P>;
        const vf wa = (one - ax) * (pa.alpha / W);
        const vf wb = ax * (pb.alpha / W);
        const vf ma = wa + wb;
        m.a = simd::to_float(simd::truncate_to_int(ma * W)) / W;
        const vi mixed = ma != 0.0f;
        m.r = simd::select(mixed, simd::to_channel<P>((pa.red * wa + pb.red * wb) / ma), zero);
        m.g = simd::select(mixed, simd::to_channel<P>((pa.green * wa + pb.green * wb) / ma), zero);
        m.b = simd::select(mixed, simd::to_channel<P>((pa.blue * wa + pb.blue * wb) / ma), zero);
    }
}

// A mix of opaque texels: for 0 <= ax < 1, (1 - ax) + ax is exactly 1 in float (checked for every
// such float), so both alpha weights and their sum are what the full mix computes, and dividing
// by the unit sum changes nothing. Integer channels stay within 0..top, where to_channel is
// truncation.
template <class P>
QUORVALE_SIMD_INLINE vf opaque_channel(const vf& a, const vf& b, const vf& wa, const vf& wb) {
    if constexpr (render::is_float_pixel<P>)
        return a * wa + b * wb;
    else
        return simd::truncate(a * wa + b * wb);
}

// fetch_bilinear at a located site from its gathered cell, lane by lane.
template <class P>
QUORVALE_SIMD_INLINE void mix(const textured_shading<P>& sh, const texel_site& site,
                              const fetched_cell<P>& fetched, pixel_lanes& out) {
    const vf zero = simd::splat(0.0f);
    if (!sh.has_texture) {
        out = {zero, zero, zero, zero};
        return;
    }
    const vi& ok = site.ok;
    const vf& ax = site.ax;
    const vf& ay = site.ay;
    texel_cell unpacked_cell;
    const texel_cell& cell = unpacked(fetched, unpacked_cell);

    // Cells of four opaque texels (weights in [0, 1)) and cells of four clear ones (which mix to
    // transparent black at any finite weights) need none of the divisions.
    constexpr float W = texture_detail::white<P>;
    const vf one = simd::splat(1.0f);
    const vi in_cell = (ax >= 0.0f) & (ax < 1.0f) & (ay >= 0.0f) & (ay < 1.0f);
    const vi opaque =
        in_cell & (cell.a0.alpha == W) & (cell.b0.alpha == W) & (cell.a1.alpha == W) & (cell.b1.alpha == W);
    const vi clear =
        (cell.a0.alpha == 0.0f) & (cell.b0.alpha == 0.0f) & (cell.a1.alpha == 0.0f) & (cell.b1.alpha == 0.0f);
    if (!simd::any(ok & ~(opaque | clear))) {
        const vi keep = ok & opaque;
        const vf wa = one - ax, wt = one - ay;
        const vf top_r = opaque_channel<P>(cell.a0.red, cell.b0.red, wa, ax);
        const vf top_g = opaque_channel<P>(cell.a0.green, cell.b0.green, wa, ax);
        const vf top_b = opaque_channel<P>(cell.a0.blue, cell.b0.blue, wa, ax);
        const vf bot_r = opaque_channel<P>(cell.a1.red, cell.b1.red, wa, ax);
        const vf bot_g = opaque_channel<P>(cell.a1.green, cell.b1.green, wa, ax);
        const vf bot_b = opaque_channel<P>(cell.a1.blue, cell.b1.blue, wa, ax);
        out.alpha = simd::select(keep, simd::splat(W), zero);
        out.red = simd::select(keep, opaque_channel<P>(top_r, bot_r, wt, ay), zero);
        out.green = simd::select(keep, opaque_channel<P>(top_g, bot_g, wt, ay), zero);
        out.blue = simd::select(keep, opaque_channel<P>(top_b, bot_b, wt, ay), zero);
        return;
    }

    row_mix top, bot;
    mix_row<P>(cell.a0, cell.b0, ax, top);
    mix_row<P>(cell.a1, cell.b1, ax, bot);
    const vf wt = (one - ay) * top.a;
    const vf wb = ay * bot.a;
    const vf a = wt + wb;
    const vi keep = ok & (a != 0.0f);
    if constexpr (render::is_float_pixel<P>) {
        out.alpha = simd::select(keep, a, zero);
        out.red = simd::select(keep, (wt * top.r + wb * bot.r) / a, zero);
        out.green = simd::select(keep, (wt * top.g + wb * bot.g) / a, zero);
        out.blue = simd::select(keep, (wt * top.b + wb * bot.b) / a, zero);
    } else {
        out.alpha = simd::select(keep, simd::to_channel<P>(a * W), zero);
        out.red = simd::select(keep, simd::to_channel<P>((wt * top.r + wb * bot.r) / a), zero);
        out.green = simd::select(keep, simd::to_channel<P>((wt * top.g + wb * bot.g) / a), zero);
        out.blue = simd::select(keep, simd::to_channel<P>((wt * top.b + wb * bot.b) / a), zero);
    }
}

// with_value, lane by lane: the colour of the base's hue and saturation at `value`.
QUORVALE_SIMD_INLINE void with_value(const hsv_base& base, const vf& value, vf& red, vf& green, vf& blue) {
    const vf v = value < 0.0f ? simd::splat(0.0f) : (value > 1.0f ? simd::splat(100.0f) : value);
    const vf p = base.p * v;
    const vf q = base.q * v;
    const vf r = base.r * v;
    switch (base.sextant) {
    case 1:
        red = q, green = v, blue = p;
        break;
    case 2:
        red = p, green = v, blue = r;
        break;
    case 3:
        red = p, green = q, blue = v;
        break;
    case 4:
        red = r, green = p, blue = v;
        break;
    case 5:
        red = v, green = p, blue = q;
        break;
    default:
        red = v, green = r, blue = p;
        break;
    }
}

// colorize_hue_saturation, lane by lane.
template <class P> QUORVALE_SIMD_INLINE void colorize(const hsv_base& base, pixel_lanes& t) {
    vf red, green, blue;
    if constexpr (render::is_float_pixel<P>) {
        // std::max of the three: the first largest.
        vf value = t.red;
        value = value < t.green ? t.green : value;
        value = value < t.blue ? t.blue : value;
        with_value(base, value, red, green, blue);
        const vf one = simd::splat(1.0f);
        t.red = simd::min_of(red, one);
        t.green = simd::min_of(green, one);
        t.blue = simd::min_of(blue, one);
    } else {
        constexpr float W = texture_detail::white<P>;
        const vf value = simd::max_of(simd::max_of(t.red, t.green), t.blue) / W;
        with_value(base, value, red, green, blue);
        const vf white = simd::splat(W);
        t.red = simd::min_of(white, simd::to_channel<P>(red * W));
        t.green = simd::min_of(white, simd::to_channel<P>(green * W));
        t.blue = simd::min_of(white, simd::to_channel<P>(blue * W));
    }
}

// uint(sa) * uint(c) / white on the integer scale, as a float. For 8 bits the product is exact
// in float and (p / 255 + 1 / 510) lands in the right integer for every pair of channels.
template <class P> QUORVALE_SIMD_INLINE vf premultiplied(const vf& sa, const vf& c) {
    if constexpr (render::pixel_traits<P>::white == 32768) {
        return simd::to_float((simd::to_unsigned(sa) * simd::to_unsigned(c)) >> 15);
    } else {
        static_assert(render::pixel_traits<P>::white == 255);
        return simd::truncate(sa * c * (1.0f / 255.0f) + 0.5f / 255.0f);
    }
}

// Running sums of one pixel's samples: alpha and premultiplied colour.
struct sample_sums {
    vf a, r, g, b;
};

// One sample of eight pixels: its texel recoloured and lit, clamped, with the pixel's coverage
// and the opacity in its alpha, added to the sums with premultiplied colour.
template <class P>
QUORVALE_SIMD_INLINE void add_sample(const textured_shading<P>& sh, pixel_lanes& t, const vf& coverage,
                                     sample_sums& sum) {
    if (sh.colour_use == texture_colour_lightness) {
        colorize<P>(sh.hsv, t);
    } else if (sh.colour_use == texture_colour_alpha) {
        t.red = simd::splat(sh.base[0]);
        t.green = simd::splat(sh.base[1]);
        t.blue = simd::splat(sh.base[2]);
    }
    if constexpr (render::is_float_pixel<P>) {
        const vf one = simd::splat(1.0f);
        vf sa = sh.opacity * coverage * t.alpha;
        vf sr = t.red, sg = t.green, sb = t.blue;
        if (sh.lit) {
            sr = sh.light[0] * t.red + sh.add[0];
            sg = sh.light[1] * t.green + sh.add[1];
            sb = sh.light[2] * t.blue + sh.add[2];
        }
        sa = simd::min_of(sa, one);
        sr = simd::min_of(sr, one);
        sg = simd::min_of(sg, one);
        sb = simd::min_of(sb, one);
        sum.a += sa;
        sum.r += sr * sa;
        sum.g += sg * sa;
        sum.b += sb * sa;
    } else {
        const vf white = simd::splat(texture_detail::white<P>);
        const vf sa = simd::min_of(white, simd::to_channel<P>(t.alpha * coverage * sh.opacity));
        vf sr, sg, sb;
        if (sh.lit) {
            sr = simd::min_of(white, simd::to_channel<P>(sh.add_scaled[0] + t.red * sh.light[0]));
            sg = simd::min_of(white, simd::to_channel<P>(sh.add_scaled[1] + t.green * sh.light[1]));
            sb = simd::min_of(white, simd::to_channel<P>(sh.add_scaled[2] + t.blue * sh.light[2]));
        } else {
            sr = simd::min_of(white, t.red);
            sg = simd::min_of(white, t.green);
            sb = simd::min_of(white, t.blue);
        }
        sum.a += sa;
        sum.r += premultiplied<P>(sa, sr);
        sum.g += premultiplied<P>(sa, sg);
        sum.b += premultiplied<P>(sa, sb);
    }
}

// The pixels from their sums over `samples` samples: straight colour, the mean alpha.
template <class P>
QUORVALE_SIMD_INLINE void average(const sample_sums& sum, float samples, pixel_lanes& out) {
    const vf zero = simd::splat(0.0f);
    if constexpr (render::is_float_pixel<P>) {
        const vf a = sum.a / samples;
        const vi keep = a != 0.0f;
        out.alpha = simd::select(keep, a, zero);
        out.red = simd::select(keep, (sum.r / samples) / a, zero);
        out.green = simd::select(keep, (sum.g / samples) / a, zero);
        out.blue = simd::select(keep, (sum.b / samples) / a, zero);
    } else {
        // min(W, c * W / a) in integers: a quotient below 2^24 of integers exact in float (8 bits)
        // or double (16 bits) lands in its integer when truncated.
        constexpr float W = texture_detail::white<P>;
        const vf a = simd::to_channel<P>(sum.a / samples);
        const vi keep = a != 0.0f;
        const vf divisor = simd::select(keep, a, simd::splat(1.0f));
        const vf white = simd::splat(W);
        vf c[3] = {simd::to_channel<P>(sum.r / samples), simd::to_channel<P>(sum.g / samples),
                   simd::to_channel<P>(sum.b / samples)};
        for (vf& ch : c) {
            vf q;
            if constexpr (render::pixel_traits<P>::white == 32768) {
                const simd::vd n = simd::to_double(ch) * 32768.0;
                q = simd::to_float(__builtin_convertvector(n / simd::to_double(divisor), vi));
            } else {
                q = simd::truncate(ch * W / divisor);
            }
            ch = simd::select(keep, simd::min_of(white, q), zero);
        }
        out.alpha = simd::select(keep, a, zero);
        out.red = c[0];
        out.green = c[1];
        out.blue = c[2];
    }
}

} // namespace texture_lanes

// Shades the columns of one span row, eight at a time, and hands every pixel that passes the
// depth test (depth_row, indexed by column, or null for none: 1/w of sample row 0 at the
// column's left edge must be strictly greater) to sink.put(x, r, pixel).
template <class P, int N, class Sink> struct textured_row_kernel {
    QUORVALE_SIMD_INLINE static void run(const textured_shading<P>& sh, const span_row<N>& row,
                                         const float* const& depth_row, Sink& sink) {
        using simd::vf;
        using simd::vi;
        constexpr int L = simd::lanes;
        constexpr float samples = static_cast<float>(N * N);
        // The attributes at each column's left edge are a running sum along the row, one step at
        // a time: chain c = f * N + k holds field f (1/w, u/w, v/w) of sample row k, eight chains
        // to a vector.
        constexpr int chains = 3 * N;
        constexpr int groups = (chains + L - 1) / L;
        vf chain[groups] = {}, step[groups] = {};
        for (int k = 0; k < N; ++k) {
            const int c[3] = {k, N + k, 2 * N + k};
            const float value[3] = {row.value[k].inv_w, row.value[k].u_over_w, row.value[k].v_over_w};
            const float by[3] = {row.step[k].inv_w, row.step[k].u_over_w, row.step[k].v_over_w};
            for (int f = 0; f < 3; ++f) {
                chain[c[f] / L][c[f] % L] = value[f];
                step[c[f] / L][c[f] % L] = by[f];
            }
        }
        const vi lane = simd::iota();
        for (int32_t x = row.x0; x <= row.x1; x += L) {
            const int n = std::min(L, row.x1 - x + 1);
            // Column p's values, then columns to lanes: column[g][c] holds chain g * 8 + c.
            vf column[groups][L];
            for (int p = 0; p < L; ++p)
                for (int g = 0; g < groups; ++g) {
                    column[g][p] = chain[g];
                    chain[g] += step[g];
                }
            for (int g = 0; g < groups; ++g)
                simd::transpose(column[g]);
            vi drawn = lane < n;
            if (depth_row) {
                float stored[L] = {};
                std::copy_n(depth_row + x, n, stored);
                drawn &= column[0][0] > simd::load(stored);
            }
            if (!simd::any(drawn))
                continue;
            float cover[L] = {};
            std::copy_n(row.coverage + (x - row.x0), n, cover);
            const vf coverage = simd::load(cover);

            // Sample (i, k) lies at sub-column i of sample row k: the column's values advanced
            // by i sub-steps.
            vf cur_inv_w[N], cur_u[N], cur_v[N];
            for (int k = 0; k < N; ++k) {
                cur_inv_w[k] = column[k / L][k % L];
                cur_u[k] = column[(N + k) / L][(N + k) % L];
                cur_v[k] = column[(2 * N + k) / L][(2 * N + k) % L];
            }
            // First where every sample reads, then the reads: the samples' texture positions do
            // not depend on one another, so they are worked out ahead of the fetches.
            texture_lanes::texel_site site[N * N];
            for (int i = 0; i < N; ++i) {
                for (int k = 0; k < N; ++k) {
                    const vf w = 1.0f / cur_inv_w[k];
                    texture_lanes::locate(sh, cur_u[k] * w, cur_v[k] * w, site[i * N + k]);
                }
                for (int k = 0; k < N; ++k) {
                    cur_inv_w[k] += row.sub_step[k].inv_w;
                    cur_u[k] += row.sub_step[k].u_over_w;
                    cur_v[k] += row.sub_step[k].v_over_w;
                }
            }
            texture_lanes::sample_sums sum{simd::splat(0.0f), simd::splat(0.0f), simd::splat(0.0f),
                                           simd::splat(0.0f)};
            // Packed 8-bit texels are gathered eight samples ahead of their mixing; wider
            // texels would take more room than that saves.
            constexpr int block = sizeof(P) == 4 ? std::min(L, N * N) : 1;
            for (int j0 = 0; j0 < N * N; j0 += block) {
                texture_lanes::fetched_cell<P> cell[block];
                for (int j = 0; j < block; ++j)
                    texture_lanes::gather(sh, site[j0 + j], cell[j]);
                for (int j = 0; j < block; ++j) {
                    simd::pixel_lanes t;
                    texture_lanes::mix(sh, site[j0 + j], cell[j], t);
                    texture_lanes::add_sample(sh, t, coverage, sum);
                }
            }
            simd::pixel_lanes shaded;
            texture_lanes::average<P>(sum, samples, shaded);
            P pixel[L];
            simd::store_pixels(pixel, shaded);
            for (unsigned bits = simd::mask_bits(drawn); bits; bits &= bits - 1) {
                const int p = __builtin_ctz(bits);
                sink.put(x + p, row.r, pixel[p]);
            }
        }
    }
};

// Shades one pixel of a textured quad: N x N texture samples at the columns X + i / N
// (starting from the values at the column's left edge, advanced by the sub-step) and the
// N sample rows, averaged with premultiplied colour; returns straight colour with the
// pixel's coverage and the opacity in its alpha.
template <int N, class P>
P shade_textured_pixel(float coverage, const raster_vertex* values, const raster_vertex* sub_step,
                       const textured_params<P>& prm) {
    struct keep_pixel {
        P pixel{};
        void put(int32_t, int32_t, const P& p) { pixel = p; }
    } sink;
    span_row<N> row;
    row.x0 = row.x1 = 0;
    row.coverage = &coverage;
    for (int k = 0; k < N; ++k) {
        row.value[k] = values[k];
        row.step[k] = {};
        row.sub_step[k] = sub_step[k];
    }
    const textured_shading<P> sh = make_textured_shading(prm);
    const float* no_depth = nullptr;
    textured_row_kernel<P, N, keep_pixel>::run(sh, row, no_depth, sink);
    return sink.pixel;
}

} // namespace particles
