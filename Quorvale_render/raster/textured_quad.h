#pragma once

// Textured quads: perspective-correct texture lookup on an N x N grid of sub-samples per
// pixel, optional recolouring and light shading, anti-aliased edges from the scan's
// coverage, and the transfer-mode blend. This file holds the texture view, the bilinear
// fetch and the recolouring; textured_span.h shades whole rows, textured_quad_draw.h draws
// (directly, or blurred for a blur radius above zero).

#include "Quorvale_render/raster/edge_scan.h"
#include "Quorvale_render/raster/raster_target.h"
#include "Quorvale_render/raster/raster_vertex.h"
#include "Quorvale_render/raster/transfer_modes.h"
#include "Quorvale_render/types/bitmap_info.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/surface.h"
#include "Quorvale_render/types/vec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace particles {

// Texture colour use: how the texel's colour is used.
enum texture_colour_use : int32_t {
    texture_colour_default = 1,   // the texel unchanged
    texture_colour_alpha = 2,     // colour from the base colour, alpha from the texel
    texture_colour_lightness = 3, // hue and saturation from the base colour, value from the texel
};

// Everything a textured pixel is shaded with, fixed for one draw.
template <class P> struct textured_params {
    render::surface<const P> texture;
    render::rgba<float> colour; // alpha: opacity; red, green, blue: light factors when lit
    float light_level = 0.0f;
    bool lit = false;
    int32_t colour_use = texture_colour_default;
    render::rgba<float> base_colour;
    render::rgba<float> added_colour;
};

// The texture record as a view of pixels of type P; width or height of 0 (or no data)
// gives an empty rectangle, which fetches read as transparent.
template <class P> render::surface<const P> texture_view(const bitmap_info& texture) {
    render::surface<const P> s;
    if (texture.width <= 0 || texture.height <= 0 || !texture.data)
        return s;
    s.rect = {0, 0, texture.width - 1, texture.height - 1};
    s.stride = texture.rowbytes >> render::pixel_traits<P>::size_shift;
    s.data = static_cast<const P*>(texture.data);
    return s;
}

namespace texture_detail {

template <class P> constexpr float white = static_cast<float>(render::pixel_traits<P>::white);

// Float to an integer channel toward zero, kept inside the channel's range.
template <class P> typename render::pixel_traits<P>::channel to_channel(float v) {
    using C = typename render::pixel_traits<P>::channel;
    if (!(v > 0.0f))
        return 0;
    constexpr float top = static_cast<float>(std::numeric_limits<C>::max());
    return v >= top ? std::numeric_limits<C>::max() : static_cast<C>(v);
}

inline int32_t clamp_index(int32_t i, int32_t lo, int32_t hi) {
    return std::min(std::max(i, lo), hi);
}

} // namespace texture_detail

// Bilinear texel at texture position (u, v): u = 0 is the left edge of the first column
// and u = 1 the right edge of the last, so texel k is returned unblended at u = k / width.
// Edge texels repeat outside the texture. Colour is weighted by alpha, so transparent
// texels do not tint the result.
template <class P> P fetch_bilinear(const render::surface<const P>& tex, float u, float v) {
    const render::rectangle& rc = tex.rect;
    if (rc.empty() || !tex.data)
        return P{};
    const float fx = static_cast<float>(rc.x1 - rc.x0 + 1) * u + static_cast<float>(rc.x0);
    const float fy = static_cast<float>(rc.y1 - rc.y0 + 1) * v + static_cast<float>(rc.y0);
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return P{}; // a corner at w = 0 gives no texture position
    const int32_t ix = truncate_to_int(fx), iy = truncate_to_int(fy);
    const float ax = fx - static_cast<float>(ix);
    const float ay = fy - static_cast<float>(iy);
    using texture_detail::clamp_index;
    const int32_t xa = clamp_index(ix, rc.x0, rc.x1), xb = clamp_index(ix + 1, rc.x0, rc.x1);
    const int32_t ya = clamp_index(iy, rc.y0, rc.y1), yb = clamp_index(iy + 1, rc.y0, rc.y1);

    if constexpr (render::is_float_pixel<P>) {
        struct row_mix {
            float a, r, g, b;
        };
        auto mix_row = [&](int32_t y) {
            const P& pa = tex.at(xa, y);
            const P& pb = tex.at(xb, y);
            const float wa = (1.0f - ax) * pa.alpha;
            const float wb = ax * pb.alpha;
            row_mix m{wa + wb, 0.0f, 0.0f, 0.0f};
            if (m.a != 0.0f) {
                m.r = (pa.red * wa + pb.red * wb) / m.a;
                m.g = (pa.green * wa + pb.green * wb) / m.a;
                m.b = (pa.blue * wa + pb.blue * wb) / m.a;
            }
            return m;
        };
        const row_mix top = mix_row(ya), bot = mix_row(yb);
        const float a = (1.0f - ay) * top.a + ay * bot.a;
        if (a == 0.0f)
            return P{};
        const float wt = (1.0f - ay) * top.a, wb = ay * bot.a;
        auto channel = [&](float ct, float cb) { return (wt * ct + wb * cb) / a; };
        return {a, channel(top.r, bot.r), channel(top.g, bot.g), channel(top.b, bot.b)};
    } else {
        // Integer texels: alpha on the 0..1 scale, each row's alpha quantised to the pixel
        // type before the vertical blend, colours truncated in pixel units.
        constexpr float W = texture_detail::white<P>;
        struct row_mix {
            float a, quantised;
            float r, g, b;
        };
        auto mix_row = [&](int32_t y) {
            const P& pa = tex.at(xa, y);
            const P& pb = tex.at(xb, y);
            const float wa = (1.0f - ax) * (static_cast<float>(pa.alpha) / W);
            const float wb = ax * (static_cast<float>(pb.alpha) / W);
            row_mix m{wa + wb, 0.0f, 0.0f, 0.0f, 0.0f};
            m.quantised = static_cast<float>(truncate_to_int(m.a * W)) / W;
            if (m.a != 0.0f) {
                auto ch = [&](float ca, float cb) {
                    return static_cast<float>(texture_detail::to_channel<P>((ca * wa + cb * wb) / m.a));
                };
                m.r = ch(pa.red, pb.red);
                m.g = ch(pa.green, pb.green);
                m.b = ch(pa.blue, pb.blue);
            }
            return m;
        };
        const row_mix top = mix_row(ya), bot = mix_row(yb);
        const float a = (1.0f - ay) * top.quantised + ay * bot.quantised;
        if (a == 0.0f)
            return P{};
        const float wt = (1.0f - ay) * top.quantised, wb = ay * bot.quantised;
        auto channel = [&](float ct, float cb) {
            return texture_detail::to_channel<P>((wt * ct + wb * cb) / a);
        };
        P out;
        out.alpha = texture_detail::to_channel<P>(a * W);
        out.red = channel(top.r, bot.r);
        out.green = channel(top.g, bot.g);
        out.blue = channel(top.b, bot.b);
        return out;
    }
}

// Colour with the hue and saturation of `base` and value v (the texel's largest channel
// on the 0..1 scale), as (red, green, blue) before the final clamp. A saturation or value
// above 1 becomes 100, so over-bright texels come out white after the clamp.
struct hsv_colour {
    float red, green, blue;
};

// The part that depends on the base colour alone: with saturation s and the hue's sextant i and
// fraction f, a value v gives p = (1 - s) v, q = (1 - s f) v and r = (1 - (1 - f) s) v, arranged
// by the sextant.
struct hsv_base {
    float p, q, r; // the factors of v
    int sextant;
};

inline hsv_base hue_saturation_of(const render::rgba<float>& b) {
    const float mx = std::max({b.red, b.green, b.blue});
    const float mn = std::min({b.red, b.green, b.blue});
    float hue = 0.0f;
    if (mx == mn)
        hue = 0.0f;
    else if (mx == b.red) {
        hue = 60.0f * (b.green - b.blue) / (mx - mn);
        if (hue < 0.0f)
            hue += 360.0f;
        if (hue >= 360.0f)
            hue -= 360.0f;
    } else if (mx == b.green)
        hue = 60.0f * (b.blue - b.red) / (mx - mn) + 120.0f;
    else if (mx == b.blue)
        hue = 60.0f * (b.red - b.green) / (mx - mn) + 240.0f;
    float s = mx == 0.0f ? 0.0f : 1.0f - mn / mx;

    if (hue < 0.0f)
        hue = 0.0f;
    if (s < 0.0f)
        s = 0.0f;
    else if (s > 1.0f)
        s = 100.0f;

    const float h = hue > 359.0f ? 5.9833333f : hue / 60.0f;
    const float fi = std::floor(h);
    const float f = h - fi;
    const int i = std::isfinite(fi) ? static_cast<int>(std::clamp(fi, -1.0f, 7.0f)) : 0;
    return {1.0f - s, 1.0f - s * f, 1.0f - (1.0f - f) * s, i};
}

// The value as the colour takes it: below 0 it is 0, above 1 it is 100.
inline float hsv_value(float v) {
    if (v < 0.0f)
        return 0.0f;
    if (v > 1.0f)
        return 100.0f;
    return v;
}

inline hsv_colour with_value(const hsv_base& base, float value) {
    const float v = hsv_value(value);
    const float p = base.p * v;
    const float q = base.q * v;
    const float r = base.r * v;
    switch (base.sextant) {
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, r};
    case 3:
        return {p, q, v};
    case 4:
        return {r, p, v};
    case 5:
        return {v, p, q};
    default:
        return {v, r, p};
    }
}

inline hsv_colour hue_saturation_with_value(const render::rgba<float>& b, float value) {
    return with_value(hue_saturation_of(b), value);
}

// The texel recoloured with the hue and saturation of the base colour, keeping its own
// value (largest channel) and alpha.
template <class P> P colorize_hue_saturation(const P& t, const render::rgba<float>& base) {
    if constexpr (render::is_float_pixel<P>) {
        const hsv_colour c = hue_saturation_with_value(base, std::max({t.red, t.green, t.blue}));
        return {t.alpha, std::min(c.red, 1.0f), std::min(c.green, 1.0f), std::min(c.blue, 1.0f)};
    } else {
        constexpr float W = texture_detail::white<P>;
        const float value = static_cast<float>(std::max({t.red, t.green, t.blue})) / W;
        const hsv_colour c = hue_saturation_with_value(base, value);
        using C = typename render::pixel_traits<P>::channel;
        auto out = [&](float ch) {
            return std::min(C(render::pixel_traits<P>::white), texture_detail::to_channel<P>(ch * W));
        };
        P r;
        r.alpha = t.alpha;
        r.red = out(c.red);
        r.green = out(c.green);
        r.blue = out(c.blue);
        return r;
    }
}

} // namespace particles
