#pragma once

#include <algorithm>
#include <cstdint>

#include "Quorvale_render/raster/simd.h"
#include "Quorvale_render/types/pixel.h"

// Pixel arithmetic of the transfer modes. Two families:
// - blend_normal, blend_add, blend_screen, blend_stencil (modes 1 to 4) combine a source pixel
//   that already carries its coverage in alpha with the destination; quads and triangles pick
//   one per draw (blend_function) and call it per pixel. Integer pixels blend in integers.
// - disc_blend<Mode> (modes 1, 2, 3, 4 and 6) applies a disc's coverage-weighted colour to eight
//   pixels at once; it has its own thresholds and treats an empty destination (alpha exactly 0)
//   specially.

namespace particles {

template <class P> using blend_function = void (*)(const P& src, P& dst);

// ---- Float pixels (W = 1) ---------------------------------------------------------------------

namespace blend_detail {
inline constexpr float float_epsilon = 1e-7f;
}

inline void blend_normal(const render::rgba<float>& src, render::rgba<float>& dst) {
    constexpr float W = 1.0f;
    const float sa = src.alpha;
    if (sa <= blend_detail::float_epsilon)
        return;
    if (sa >= W) {
        dst = src;
        return;
    }
    const float d = W * W - (W - dst.alpha) * (W - sa);
    dst.alpha = d / W;
    const float f = W * W * sa / d;
    dst.red = ((W - f) * dst.red + f * src.red) / W;
    dst.green = ((W - f) * dst.green + f * src.green) / W;
    dst.blue = ((W - f) * dst.blue + f * src.blue) / W;
}

inline void blend_add(const render::rgba<float>& src, render::rgba<float>& dst) {
    constexpr float W = 1.0f;
    const float sa = src.alpha;
    if (sa <= blend_detail::float_epsilon)
        return;
    const float da = dst.alpha;
    const float d = W * W - (W - da) * (W - sa);
    const float fs = W * W * sa / d;
    const float fd = W * W * da / d;
    dst.alpha = d / W;
    dst.red = std::min(W, (fs * src.red + fd * dst.red) / W);
    dst.green = std::min(W, (fs * src.green + fd * dst.green) / W);
    dst.blue = std::min(W, (fs * src.blue + fd * dst.blue) / W);
}

inline void blend_screen(const render::rgba<float>& src, render::rgba<float>& dst) {
    constexpr float W = 1.0f;
    const float da = dst.alpha;
    if (da <= blend_detail::float_epsilon) {
        dst = src;
        return;
    }
    const float sa = src.alpha;
    const float t = W * (W * W - (W - da) * (W - sa));
    const float w2 = W * W;
    const float w4 = w2 * w2;
    dst.red = std::min(W, (w4 - (w2 - src.red * sa) * (w2 - dst.red * da)) / t);
    dst.green = std::min(W, (w4 - (w2 - src.green * sa) * (w2 - dst.green * da)) / t);
    dst.blue = std::min(W, (w4 - (w2 - src.blue * sa) * (w2 - dst.blue * da)) / t);
    dst.alpha = t / w2;
}

inline void blend_stencil(const render::rgba<float>& src, render::rgba<float>& dst) {
    constexpr float W = 1.0f;
    const float sa = src.alpha;
    if (sa <= blend_detail::float_epsilon)
        return;
    if (sa >= W) {
        dst.alpha = 0.0f;
        return;
    }
    dst.alpha = (W - sa) * dst.alpha / W;
}

// ---- Integer pixels: the same formulas on unsigned integers, divisions truncating -------------

namespace blend_detail {

// A destination channel as the integer blends read it: never above white, so that the
// unsigned differences W - x cannot wrap on out-of-range host values.
template <class P> constexpr typename render::pixel_traits<P>::wide read_channel(unsigned v) {
    return std::min<typename render::pixel_traits<P>::wide>(v, render::pixel_traits<P>::white);
}

} // namespace blend_detail

template <class T> void blend_normal(const render::uint_rgba<T>& src, render::uint_rgba<T>& dst) {
    using P = render::uint_rgba<T>;
    using blend_detail::read_channel;
    using U = typename render::pixel_traits<P>::wide;
    using C = typename render::pixel_traits<P>::channel;
    constexpr U W = render::pixel_traits<P>::white;
    const U sa = read_channel<P>(src.alpha);
    if (sa == 0)
        return;
    if (sa >= W) {
        dst = src;
        return;
    }
    const U d = W * W - (W - read_channel<P>(dst.alpha)) * (W - sa);
    dst.alpha = static_cast<C>(d / W);
    const U f = W * W * sa / d;
    dst.red = static_cast<C>(((W - f) * read_channel<P>(dst.red) + f * read_channel<P>(src.red)) / W);
    dst.green = static_cast<C>(((W - f) * read_channel<P>(dst.green) + f * read_channel<P>(src.green)) / W);
    dst.blue = static_cast<C>(((W - f) * read_channel<P>(dst.blue) + f * read_channel<P>(src.blue)) / W);
}

template <class T> void blend_add(const render::uint_rgba<T>& src, render::uint_rgba<T>& dst) {
    using P = render::uint_rgba<T>;
    using blend_detail::read_channel;
    using U = typename render::pixel_traits<P>::wide;
    using C = typename render::pixel_traits<P>::channel;
    constexpr U W = render::pixel_traits<P>::white;
    const U sa = read_channel<P>(src.alpha);
    if (sa == 0)
        return;
    const U da = read_channel<P>(dst.alpha);
    const U d = W * W - (W - da) * (W - sa);
    const U fs = W * W * sa / d;
    const U fd = W * W * da / d;
    dst.alpha = static_cast<C>(d / W);
    auto mix = [&](unsigned s, unsigned t) {
        return static_cast<C>(std::min<U>(W, (fs * read_channel<P>(s) + fd * read_channel<P>(t)) / W));
    };
    dst.red = mix(src.red, dst.red);
    dst.green = mix(src.green, dst.green);
    dst.blue = mix(src.blue, dst.blue);
}

template <class T> void blend_screen(const render::uint_rgba<T>& src, render::uint_rgba<T>& dst) {
    using P = render::uint_rgba<T>;
    using blend_detail::read_channel;
    using U = typename render::pixel_traits<P>::wide;
    using C = typename render::pixel_traits<P>::channel;
    constexpr U W = render::pixel_traits<P>::white;
    constexpr U W2 = W * W;
    constexpr U W4 = W2 * W2;
    const U da = read_channel<P>(dst.alpha);
    if (da == 0) {
        dst = src;
        return;
    }
    const U sa = read_channel<P>(src.alpha);
    const U t = W * (W2 - (W - da) * (W - sa));
    auto mix = [&](unsigned s, unsigned d) {
        return static_cast<C>(
            std::min<U>(W, (W4 - (W2 - read_channel<P>(s) * sa) * (W2 - read_channel<P>(d) * da)) / t));
    };
    dst.red = mix(src.red, dst.red);
    dst.green = mix(src.green, dst.green);
    dst.blue = mix(src.blue, dst.blue);
    dst.alpha = static_cast<C>(t / W2);
}

template <class T> void blend_stencil(const render::uint_rgba<T>& src, render::uint_rgba<T>& dst) {
    using P = render::uint_rgba<T>;
    using blend_detail::read_channel;
    using U = typename render::pixel_traits<P>::wide;
    using C = typename render::pixel_traits<P>::channel;
    constexpr U W = render::pixel_traits<P>::white;
    const U sa = read_channel<P>(src.alpha);
    if (sa == 0)
        return;
    if (sa >= W) {
        dst.alpha = 0;
        return;
    }
    dst.alpha = static_cast<C>((W - sa) * read_channel<P>(dst.alpha) / W);
}

// The blend function of transfer mode 1 to 4, or nullptr (draw nothing) for any other mode.
template <class P> blend_function<P> blend_for_mode(int mode) {
    switch (mode) {
    case 1:
        return static_cast<blend_function<P>>(&blend_normal);
    case 2:
        return static_cast<blend_function<P>>(&blend_add);
    case 3:
        return static_cast<blend_function<P>>(&blend_screen);
    case 4:
        return static_cast<blend_function<P>>(&blend_stencil);
    default:
        return nullptr;
    }
}

// The blend of transfer mode 1 to 4, chosen at compile time.
template <int Mode, class P> void blend_with_mode(const P& src, P& dst) {
    static_assert(Mode >= 1 && Mode <= 4);
    if constexpr (Mode == 1)
        blend_normal(src, dst);
    else if constexpr (Mode == 2)
        blend_add(src, dst);
    else if constexpr (Mode == 3)
        blend_screen(src, dst);
    else
        blend_stencil(src, dst);
}

// ---- Disc blends ------------------------------------------------------------------------------

namespace blend_detail {

// Stores a disc result: float as computed; integers clamped to [0, W] and truncated.
template <class P> typename render::pixel_traits<P>::channel store(float v) {
    using C = typename render::pixel_traits<P>::channel;
    if constexpr (render::is_float_pixel<P>) {
        return v;
    } else {
        constexpr float W = static_cast<float>(render::pixel_traits<P>::white);
        if (!(v > 0.0f))
            return 0;
        return static_cast<C>(std::min(v, W));
    }
}

// The same, lane by lane, for channels held as floats (integer channels as their values).
template <class P> QUORVALE_SIMD_INLINE simd::vf store_lanes(const simd::vf& v) {
    if constexpr (render::is_float_pixel<P>) {
        return v;
    } else {
        constexpr float W = static_cast<float>(render::pixel_traits<P>::white);
        const simd::vf held = W < v ? simd::splat(W) : v;
        return simd::truncate(v > 0.0f ? held : simd::splat(0.0f));
    }
}
template <class P> QUORVALE_SIMD_INLINE simd::vf store_lanes(const simd::vd& v) {
    if constexpr (render::is_float_pixel<P>) {
        return __builtin_convertvector(v, simd::vf);
    } else {
        constexpr double W = static_cast<double>(render::pixel_traits<P>::white);
        const simd::vd held = W < v ? simd::vd{} + W : v;
        const simd::vi whole = __builtin_convertvector(v > 0.0 ? held : simd::vd{}, simd::vi);
        return simd::to_float(whole);
    }
}

} // namespace blend_detail

// A disc's colour for the disc blends: its channels on the 0..1 scale and, for a transparent
// destination, the stored colour channels.
template <class P> struct disc_paint {
    float red, green, blue;
    float empty_red, empty_green, empty_blue;
};

template <class P> disc_paint<P> make_disc_paint(const render::rgba<float>& colour) {
    using blend_detail::store;
    constexpr float W = static_cast<float>(render::pixel_traits<P>::white);
    return {colour.red,
            colour.green,
            colour.blue,
            static_cast<float>(store<P>(std::min(W, colour.red * W))),
            static_cast<float>(store<P>(std::min(W, colour.green * W))),
            static_cast<float>(store<P>(std::min(W, colour.blue * W)))};
}

// Disc transfer modes on eight pixels at once. a = each pixel's coverage times the particle's
// alpha, colour on the 0..1 scale; W is the pixel type's white. Mode 1 normal, 2 add, 3 screen,
// 4 stencil, 6 colour only. The destination comes in as float channels (integer channels as their
// values) and is replaced by the result.
template <int Mode> struct disc_blend {
    static_assert(Mode == 1 || Mode == 2 || Mode == 3 || Mode == 4 || Mode == 6);

    template <class P>
    QUORVALE_SIMD_INLINE static void apply(simd::pixel_lanes& dst, const simd::vf& a,
                                           const disc_paint<P>& paint) {
        using blend_detail::store_lanes;
        using simd::vf;
        constexpr float W = static_cast<float>(render::pixel_traits<P>::white);
        const simd::vi empty = dst.alpha == 0.0f;
        const vf one = simd::splat(1.0f);
        const vf da = dst.alpha / W;
        simd::pixel_lanes out = dst;
        if constexpr (Mode == 1) {
            const vf A = one - (one - da) * (one - a);
            const vf f = a / A;
            const vf keep = one - f;
            out.red = store_lanes<P>(held<P>(dst.red * keep + paint.red * f * W));
            out.green = store_lanes<P>(held<P>(dst.green * keep + paint.green * f * W));
            out.blue = store_lanes<P>(held<P>(dst.blue * keep + paint.blue * f * W));
            out.alpha = store_lanes<P>(A * W);
        } else if constexpr (Mode == 2) {
            const vf A = one - (one - da) * (one - a);
            out.red = store_lanes<P>(held<P>((dst.red * da + paint.red * a * W) / A));
            out.green = store_lanes<P>(held<P>((dst.green * da + paint.green * a * W) / A));
            out.blue = store_lanes<P>(held<P>((dst.blue * da + paint.blue * a * W) / A));
            out.alpha = store_lanes<P>(A * W);
        } else if constexpr (Mode == 3) {
            const vf A = one - (one - da) * (one - a);
            const simd::vd da_d = simd::to_double(da), a_d = simd::to_double(a), A_d = simd::to_double(A);
            out.red = screen<P>(dst.red, paint.red, da_d, a_d, A_d);
            out.green = screen<P>(dst.green, paint.green, da_d, a_d, A_d);
            out.blue = screen<P>(dst.blue, paint.blue, da_d, a_d, A_d);
            out.alpha = store_lanes<P>(A * W);
        } else if constexpr (Mode == 4) {
            out.alpha = store_lanes<P>(W * da * (one - a));
        } else {
            const vf keep = one - a;
            out.red = store_lanes<P>(held<P>(dst.red * keep + paint.red * a * W));
            out.green = store_lanes<P>(held<P>(dst.green * keep + paint.green * a * W));
            out.blue = store_lanes<P>(held<P>(dst.blue * keep + paint.blue * a * W));
        }
        if constexpr (Mode == 4 || Mode == 6) {
            // A transparent destination stays as it is.
            dst.alpha = simd::select(empty, dst.alpha, out.alpha);
            dst.red = simd::select(empty, dst.red, out.red);
            dst.green = simd::select(empty, dst.green, out.green);
            dst.blue = simd::select(empty, dst.blue, out.blue);
        } else {
            // A transparent destination takes the colour unblended.
            dst.alpha = simd::select(empty, store_lanes<P>(a * W), out.alpha);
            dst.red = simd::select(empty, simd::splat(paint.empty_red), out.red);
            dst.green = simd::select(empty, simd::splat(paint.empty_green), out.green);
            dst.blue = simd::select(empty, simd::splat(paint.empty_blue), out.blue);
        }
    }

private:
    // std::min(W, v).
    template <class P> QUORVALE_SIMD_INLINE static simd::vf held(const simd::vf& v) {
        return simd::min_of(simd::splat(static_cast<float>(render::pixel_traits<P>::white)), v);
    }
    // Screen of one channel, in double.
    template <class P>
    QUORVALE_SIMD_INLINE static simd::vf screen(const simd::vf& d, float c, const simd::vd& da,
                                                const simd::vd& a, const simd::vd& A) {
        const double w = static_cast<double>(render::pixel_traits<P>::white);
        const simd::vd v =
            w * (1.0 - (1.0 - da * simd::to_double(d) / w) * (1.0 - a * static_cast<double>(c))) / A;
        return blend_detail::store_lanes<P>(simd::min_of(simd::vd{} + w, v));
    }
};

} // namespace particles
