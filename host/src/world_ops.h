// Pixel access, copy and fill on PF worlds of any depth (8-bit, 16-bit white 32768, float).
#pragma once

#include "host/include/AE_Effect.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

// A float channel (white 1) to an integer code of white `white`: clamped to 0..1, scaled in float and
// rounded half away from zero; NaN gives 0. The rounding adds 0.5 in double, where the float sum is
// exact, so it equals lroundf of the same scaled value without a library call.
inline uint32_t quantize(float v, float white) {
    if (!(v > 0.f))
        return 0;
    const float scaled = (v < 1.f ? v : 1.f) * white;
    return uint32_t(double(scaled) + 0.5);
}
inline A_u_char quantize8(float v) {
    return A_u_char(quantize(v, 255.f));
}
inline A_u_short quantize16(float v) {
    return A_u_short(quantize(v, 32768.f));
}
// An 8-bit code as a float channel: the same value as code / 255.f, from a table.
inline constexpr std::array<float, 256> kUnit8 = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = float(i) / 255.f;
    return t;
}();
inline float unit8(A_u_char v) {
    return kUnit8[v];
}

int worldDepth(const PF_EffectWorld& w);
void worldGet(const PF_EffectWorld& w, int x, int y, float argb[4]);
void worldSet(PF_EffectWorld& w, int x, int y, const float argb[4]);
// Copies src_r of src into dst_r of dst (NULL = whole), scaling; bilinear when `smooth`.
PF_Err worldCopy(const PF_EffectWorld* src, PF_EffectWorld* dst, const PF_Rect* src_r, const PF_Rect* dst_r,
                 bool smooth);
PF_Err worldFill(PF_EffectWorld* w, const float argb[4], const PF_Rect* rect);

} // namespace host
