#pragma once

// Eight-lane vectors for the rasteriser's inner loops (GCC/clang vector extensions), and the
// dispatch that runs a kernel built for AVX2 where the processor has it. Every helper performs
// exactly the IEEE operations of the scalar code it stands for, lane by lane, so that a kernel
// gives the same bits in either build and as the scalar formulas: with contraction off, SSE2 and
// AVX2 round every add, multiply, divide, square root and conversion identically.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Quorvale_render/types/pixel.h"

// Vector arguments of the always-inlined helpers never cross a call, so GCC's note that 32-byte
// vector arguments are passed differently with and without AVX is noise. It is reported where
// templates are instantiated, at the end of the including file, so it stays off from here on.
#pragma GCC diagnostic ignored "-Wpsabi"

#if defined(__x86_64__) || defined(__i386__)
#define QUORVALE_SIMD_X86 1
#include <xmmintrin.h>
#else
#define QUORVALE_SIMD_X86 0
#endif

#define QUORVALE_SIMD_INLINE [[gnu::always_inline]] inline

namespace particles::simd {

inline constexpr int lanes = 8;

using vf = float __attribute__((vector_size(32)));
using vi = std::int32_t __attribute__((vector_size(32)));
using vu = std::uint32_t __attribute__((vector_size(32)));
using vd = double __attribute__((vector_size(64)));
using vf4 = float __attribute__((vector_size(16)));

QUORVALE_SIMD_INLINE vf splat(float v) {
    return vf{} + v;
}
QUORVALE_SIMD_INLINE vi splat_i(std::int32_t v) {
    return vi{} + v;
}
QUORVALE_SIMD_INLINE vi iota() {
    return vi{0, 1, 2, 3, 4, 5, 6, 7};
}

// Unaligned loads and stores of one vector's bytes.
template <class V = vf> QUORVALE_SIMD_INLINE V load(const void* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V> QUORVALE_SIMD_INLINE void store(void* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

QUORVALE_SIMD_INLINE vf to_float(const vi& v) {
    return __builtin_convertvector(v, vf);
}
QUORVALE_SIMD_INLINE vf to_float(const vu& v) {
    return __builtin_convertvector(__builtin_convertvector(v, vi), vf);
}
// Non-negative integer values held as floats, as unsigned integers.
QUORVALE_SIMD_INLINE vu to_unsigned(const vf& v) {
    return __builtin_convertvector(__builtin_convertvector(v, vi), vu);
}
QUORVALE_SIMD_INLINE vd to_double(const vf& v) {
    return __builtin_convertvector(v, vd);
}

// mask ? a : b, lane by lane (mask lanes all ones or zero).
QUORVALE_SIMD_INLINE vf select(const vi& mask, const vf& a, const vf& b) {
    return mask ? a : b;
}
QUORVALE_SIMD_INLINE vi select(const vi& mask, const vi& a, const vi& b) {
    return mask ? a : b;
}
QUORVALE_SIMD_INLINE vu select(const vi& mask, const vu& a, const vu& b) {
    return mask ? a : b;
}

// std::min(a, b) and std::max(a, b): (b < a) ? b : a and (a < b) ? b : a, NaN included.
QUORVALE_SIMD_INLINE vf min_of(const vf& a, const vf& b) {
    return b < a ? b : a;
}
QUORVALE_SIMD_INLINE vf max_of(const vf& a, const vf& b) {
    return a < b ? b : a;
}
QUORVALE_SIMD_INLINE vd min_of(const vd& a, const vd& b) {
    return b < a ? b : a;
}
QUORVALE_SIMD_INLINE vi min_of(const vi& a, const vi& b) {
    return b < a ? b : a;
}
QUORVALE_SIMD_INLINE vi max_of(const vi& a, const vi& b) {
    return a < b ? b : a;
}

// The lanes of a mask as bits, lane 0 lowest.
QUORVALE_SIMD_INLINE unsigned mask_bits(const vi& mask) {
#if QUORVALE_SIMD_X86
    const vf4 lo = __builtin_bit_cast(vf4, __builtin_shufflevector(mask, mask, 0, 1, 2, 3));
    const vf4 hi = __builtin_bit_cast(vf4, __builtin_shufflevector(mask, mask, 4, 5, 6, 7));
    return static_cast<unsigned>(_mm_movemask_ps(lo) | (_mm_movemask_ps(hi) << 4));
#else
    unsigned bits = 0;
    for (int i = 0; i < lanes; ++i)
        bits |= mask[i] ? 1u << i : 0u;
    return bits;
#endif
}

QUORVALE_SIMD_INLINE bool any(const vi& mask) {
    return mask_bits(mask) != 0;
}

// Rows to columns: m[r][c] becomes m[c][r].
QUORVALE_SIMD_INLINE void transpose(vf (&m)[lanes]) {
    const vf t0 = __builtin_shufflevector(m[0], m[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const vf t1 = __builtin_shufflevector(m[0], m[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const vf t2 = __builtin_shufflevector(m[2], m[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const vf t3 = __builtin_shufflevector(m[2], m[3], 2, 10, 3, 11, 6, 14, 7, 15);
    const vf t4 = __builtin_shufflevector(m[4], m[5], 0, 8, 1, 9, 4, 12, 5, 13);
    const vf t5 = __builtin_shufflevector(m[4], m[5], 2, 10, 3, 11, 6, 14, 7, 15);
    const vf t6 = __builtin_shufflevector(m[6], m[7], 0, 8, 1, 9, 4, 12, 5, 13);
    const vf t7 = __builtin_shufflevector(m[6], m[7], 2, 10, 3, 11, 6, 14, 7, 15);
    const vf s0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    const vf s1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    const vf s2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    const vf s3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    const vf s4 = __builtin_shufflevector(t4, t6, 0, 1, 8, 9, 4, 5, 12, 13);
    const vf s5 = __builtin_shufflevector(t4, t6, 2, 3, 10, 11, 6, 7, 14, 15);
    const vf s6 = __builtin_shufflevector(t5, t7, 0, 1, 8, 9, 4, 5, 12, 13);
    const vf s7 = __builtin_shufflevector(t5, t7, 2, 3, 10, 11, 6, 7, 14, 15);
    m[0] = __builtin_shufflevector(s0, s4, 0, 1, 2, 3, 8, 9, 10, 11);
    m[1] = __builtin_shufflevector(s1, s5, 0, 1, 2, 3, 8, 9, 10, 11);
    m[2] = __builtin_shufflevector(s2, s6, 0, 1, 2, 3, 8, 9, 10, 11);
    m[3] = __builtin_shufflevector(s3, s7, 0, 1, 2, 3, 8, 9, 10, 11);
    m[4] = __builtin_shufflevector(s0, s4, 4, 5, 6, 7, 12, 13, 14, 15);
    m[5] = __builtin_shufflevector(s1, s5, 4, 5, 6, 7, 12, 13, 14, 15);
    m[6] = __builtin_shufflevector(s2, s6, 4, 5, 6, 7, 12, 13, 14, 15);
    m[7] = __builtin_shufflevector(s3, s7, 4, 5, 6, 7, 12, 13, 14, 15);
}

// Square roots, correctly rounded as std::sqrt's.
QUORVALE_SIMD_INLINE vf sqrt(const vf& v) {
#if QUORVALE_SIMD_X86
    const vf4 lo = __builtin_shufflevector(v, v, 0, 1, 2, 3);
    const vf4 hi = __builtin_shufflevector(v, v, 4, 5, 6, 7);
    const vf4 rl = _mm_sqrt_ps(lo), rh = _mm_sqrt_ps(hi);
    return __builtin_shufflevector(rl, rh, 0, 1, 2, 3, 4, 5, 6, 7);
#else
    vf r;
    for (int i = 0; i < lanes; ++i)
        r[i] = std::sqrt(v[i]);
    return r;
#endif
}

// Lanes holding a finite value.
QUORVALE_SIMD_INLINE vi finite(const vf& v) {
    return (v - v) == 0.0f;
}

// truncate_to_int: toward zero, beyond +-2^30 (and NaN, to the low end) saturating.
QUORVALE_SIMD_INLINE vi truncate_to_int(const vf& f) {
    constexpr float limit = 1073741824.0f;
    const vf low = f > -limit ? f : splat(-limit);
    const vf held = low >= limit ? splat(limit) : low;
    return __builtin_convertvector(held, vi);
}

// A float value already inside the int range, truncated toward zero and back to float.
QUORVALE_SIMD_INLINE vf truncate(const vf& f) {
    return to_float(__builtin_convertvector(f, vi));
}

// Float to an integer channel of P toward zero, held inside the channel's range (0 for NaN and
// values not above 0), as a float.
template <class P> QUORVALE_SIMD_INLINE vf to_channel(const vf& v) {
    constexpr float top = static_cast<float>(static_cast<typename render::pixel_traits<P>::channel>(~0u));
    const vf positive = v > 0.0f ? v : splat(0.0f);
    return positive >= top ? splat(top) : truncate(positive);
}

// Eight pixels as four channel vectors; integer channels hold their values.
struct pixel_lanes {
    vf alpha, red, green, blue;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel lanes assume little-endian channel order");

// Eight 8-bit pixels held as 32-bit words, as lanes.
QUORVALE_SIMD_INLINE pixel_lanes unpack(const vu& v) {
    return {to_float(v & 255u), to_float((v >> 8) & 255u), to_float((v >> 16) & 255u), to_float(v >> 24)};
}

// Eight 16-bit pixels held as pairs of 32-bit words (alpha | red, green | blue), as lanes.
QUORVALE_SIMD_INLINE pixel_lanes unpack(const vu& lo, const vu& hi) {
    const vu ar = __builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14);
    const vu gb = __builtin_shufflevector(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
    return {to_float(ar & 0xffffu), to_float(ar >> 16), to_float(gb & 0xffffu), to_float(gb >> 16)};
}

// Eight float pixels held as four vectors of two pixels each, as lanes.
QUORVALE_SIMD_INLINE pixel_lanes unpack(const vf& q0, const vf& q1, const vf& q2, const vf& q3) {
    const vf t0 = __builtin_shufflevector(q0, q1, 0, 4, 8, 12, 1, 5, 9, 13);   // a0..a3 r0..r3
    const vf t1 = __builtin_shufflevector(q0, q1, 2, 6, 10, 14, 3, 7, 11, 15); // g0..g3 b0..b3
    const vf t2 = __builtin_shufflevector(q2, q3, 0, 4, 8, 12, 1, 5, 9, 13);
    const vf t3 = __builtin_shufflevector(q2, q3, 2, 6, 10, 14, 3, 7, 11, 15);
    return {__builtin_shufflevector(t0, t2, 0, 1, 2, 3, 8, 9, 10, 11),
            __builtin_shufflevector(t0, t2, 4, 5, 6, 7, 12, 13, 14, 15),
            __builtin_shufflevector(t1, t3, 0, 1, 2, 3, 8, 9, 10, 11),
            __builtin_shufflevector(t1, t3, 4, 5, 6, 7, 12, 13, 14, 15)};
}

// Eight consecutive pixels to and from lanes.
QUORVALE_SIMD_INLINE pixel_lanes load_pixels(const render::uint_rgba<unsigned char>* p) {
    return unpack(load<vu>(p));
}
QUORVALE_SIMD_INLINE void store_pixels(render::uint_rgba<unsigned char>* p, const pixel_lanes& l) {
    store(p, to_unsigned(l.alpha) | (to_unsigned(l.red) << 8) | (to_unsigned(l.green) << 16) |
                 (to_unsigned(l.blue) << 24));
}

QUORVALE_SIMD_INLINE pixel_lanes load_pixels(const render::uint_rgba<unsigned short>* p) {
    return unpack(load<vu>(p), load<vu>(p + 4));
}
QUORVALE_SIMD_INLINE void store_pixels(render::uint_rgba<unsigned short>* p, const pixel_lanes& l) {
    const vu ar = to_unsigned(l.alpha) | (to_unsigned(l.red) << 16);
    const vu gb = to_unsigned(l.green) | (to_unsigned(l.blue) << 16);
    const vu lo = __builtin_shufflevector(ar, gb, 0, 8, 1, 9, 2, 10, 3, 11);
    const vu hi = __builtin_shufflevector(ar, gb, 4, 12, 5, 13, 6, 14, 7, 15);
    store(p, lo);
    store(p + 4, hi);
}

QUORVALE_SIMD_INLINE pixel_lanes load_pixels(const render::rgba<float>* p) {
    return unpack(load(p), load(p + 2), load(p + 4), load(p + 6));
}
QUORVALE_SIMD_INLINE void store_pixels(render::rgba<float>* p, const pixel_lanes& l) {
    const vf t0 = __builtin_shufflevector(l.alpha, l.red, 0, 1, 2, 3, 8, 9, 10, 11);
    const vf t2 = __builtin_shufflevector(l.alpha, l.red, 4, 5, 6, 7, 12, 13, 14, 15);
    const vf t1 = __builtin_shufflevector(l.green, l.blue, 0, 1, 2, 3, 8, 9, 10, 11);
    const vf t3 = __builtin_shufflevector(l.green, l.blue, 4, 5, 6, 7, 12, 13, 14, 15);
    store(p + 0, __builtin_shufflevector(t0, t1, 0, 4, 8, 12, 1, 5, 9, 13));
    store(p + 2, __builtin_shufflevector(t0, t1, 2, 6, 10, 14, 3, 7, 11, 15));
    store(p + 4, __builtin_shufflevector(t2, t3, 0, 4, 8, 12, 1, 5, 9, 13));
    store(p + 6, __builtin_shufflevector(t2, t3, 2, 6, 10, 14, 3, 7, 11, 15));
}

// Eight 8-bit pixels at base + offset[lane], as 32-bit words.
template <class Offset>
QUORVALE_SIMD_INLINE vu gather_words(const render::uint_rgba<unsigned char>* base,
                                     const Offset (&offset)[lanes]) {
    vu v{};
    for (int l = 0; l < lanes; ++l)
        v[l] = load<std::uint32_t>(base + offset[l]);
    return v;
}

// Eight pixels at base + offset[lane], as lanes.
template <class Offset>
QUORVALE_SIMD_INLINE pixel_lanes gather_pixels(const render::uint_rgba<unsigned char>* base,
                                               const Offset (&offset)[lanes]) {
    vu v{};
    for (int l = 0; l < lanes; ++l)
        v[l] = load<std::uint32_t>(base + offset[l]);
    return unpack(v);
}
template <class Offset>
QUORVALE_SIMD_INLINE pixel_lanes gather_pixels(const render::uint_rgba<unsigned short>* base,
                                               const Offset (&offset)[lanes]) {
    using vq = std::uint64_t __attribute__((vector_size(32)));
    vq lo{}, hi{};
    for (int l = 0; l < 4; ++l) {
        lo[l] = load<std::uint64_t>(base + offset[l]);
        hi[l] = load<std::uint64_t>(base + offset[l + 4]);
    }
    return unpack(__builtin_bit_cast(vu, lo), __builtin_bit_cast(vu, hi));
}
template <class Offset>
QUORVALE_SIMD_INLINE pixel_lanes gather_pixels(const render::rgba<float>* base,
                                               const Offset (&offset)[lanes]) {
    vf4 t[lanes];
    for (int l = 0; l < lanes; ++l)
        t[l] = load<vf4>(base + offset[l]);
    return unpack(__builtin_shufflevector(t[0], t[1], 0, 1, 2, 3, 4, 5, 6, 7),
                  __builtin_shufflevector(t[2], t[3], 0, 1, 2, 3, 4, 5, 6, 7),
                  __builtin_shufflevector(t[4], t[5], 0, 1, 2, 3, 4, 5, 6, 7),
                  __builtin_shufflevector(t[6], t[7], 0, 1, 2, 3, 4, 5, 6, 7));
}

// Eight pairs of neighbouring 8-bit pixels at base + offset[lane]: the first of each pair in lo,
// the second in hi, as 32-bit words.
template <class Offset>
QUORVALE_SIMD_INLINE void gather_pairs(const render::uint_rgba<unsigned char>* base,
                                       const Offset (&offset)[lanes], vu& lo, vu& hi) {
    using vq = std::uint64_t __attribute__((vector_size(32)));
    vq first{}, second{};
    for (int l = 0; l < 4; ++l) {
        first[l] = load<std::uint64_t>(base + offset[l]);
        second[l] = load<std::uint64_t>(base + offset[l + 4]);
    }
    const vu a = __builtin_bit_cast(vu, first), b = __builtin_bit_cast(vu, second);
    lo = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
    hi = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15);
}

// Eight pairs of neighbouring float pixels at base + offset[lane], the first of each pair in lo
// and the second in hi.
template <class Offset>
QUORVALE_SIMD_INLINE void gather_pairs(const render::rgba<float>* base, const Offset (&offset)[lanes],
                                       pixel_lanes& lo, pixel_lanes& hi) {
    vf m[lanes];
    for (int l = 0; l < lanes; ++l)
        m[l] = load(base + offset[l]);
    transpose(m);
    lo = {m[0], m[1], m[2], m[3]};
    hi = {m[4], m[5], m[6], m[7]};
}

// Runs Kernel::run(args...) built for AVX2 when the processor has it, otherwise for the
// baseline instruction set; both builds give the same results.
#if QUORVALE_SIMD_X86
inline bool has_avx2() {
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available;
}

template <class Kernel> struct dispatch {
    template <class... Args> static void baseline(Args&... args) { Kernel::run(args...); }
    template <class... Args> [[gnu::target("avx2")]] static void wide(Args&... args) { Kernel::run(args...); }
};

template <class Kernel, class... Args> void run(Args&... args) {
    if (has_avx2())
        dispatch<Kernel>::wide(args...);
    else
        dispatch<Kernel>::baseline(args...);
}
#else
template <class Kernel, class... Args> void run(Args&... args) {
    Kernel::run(args...);
}
#endif

} // namespace particles::simd
