// Pixels of worlds: the 8-bit fill and the conversions of 8-bit frames to deeper worlds.
#include "Quorvale_panel/AE/render/RenderHostCalls.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace render_inputs;

namespace {

bool Is8Bit(const PF_EffectWorld& w) {
    return (w.world_flags & (PF_WorldFlag_DEEP | PF_WorldFlag_FLOAT)) == 0;
}

// Pixels to walk, or false when a world has none or rows too short for its width.
bool SharedArea(const PF_EffectWorld& source, std::size_t source_pixel, const PF_EffectWorld& destination,
                std::size_t destination_pixel, A_long& width, A_long& height) {
    const auto usable = [](const PF_EffectWorld& w, std::size_t pixel) {
        return w.data != nullptr && w.width > 0 && w.height > 0 &&
               std::size_t(std::abs(static_cast<long long>(w.rowbytes))) >= std::size_t(w.width) * pixel;
    };
    if (!usable(source, source_pixel) || !usable(destination, destination_pixel))
        return false;
    width = std::min(source.width, destination.width);
    height = std::min(source.height, destination.height);
    return true;
}

// The value of an 8-bit channel in a 16-bit world (truncated) and in a float world.
A_u_short Channel16(int v) {
    return static_cast<A_u_short>(v / 255.0 * 32768.0);
}
PF_FpShort ChannelFloat(int v) {
    return static_cast<PF_FpShort>(v) / 255.0f;
}

// An 8-bit source into a destination of pixel type Out whose world flags hold DepthFlag: each channel
// through a table of what Channel gives for the 256 values, over the rows the two worlds share.
template <class Out, auto Channel, auto DepthFlag>
A_Err ConvertFrom8Bit(const PF_EffectWorld& source, PF_EffectWorld& destination) {
    A_long width = 0, height = 0;
    if (!Is8Bit(source) || (destination.world_flags & DepthFlag) == 0 ||
        !SharedArea(source, sizeof(PF_Pixel8), destination, sizeof(Out), width, height))
        return kBadParam;
    static const auto table = [] {
        std::array<decltype(Channel(0)), 256> t{};
        for (int v = 0; v < 256; ++v)
            t[std::size_t(v)] = Channel(v);
        return t;
    }();
    const auto* sourceRow = static_cast<const std::uint8_t*>(source.data);
    auto* destinationRow = static_cast<std::uint8_t*>(destination.data);
    for (A_long y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const PF_Pixel8*>(sourceRow);
        auto* out = reinterpret_cast<Out*>(destinationRow);
        for (A_long x = 0; x < width; ++x) {
            out[x].alpha = table[in[x].alpha];
            out[x].red = table[in[x].red];
            out[x].green = table[in[x].green];
            out[x].blue = table[in[x].blue];
        }
        sourceRow += source.rowbytes;
        destinationRow += destination.rowbytes;
    }
    return PF_Err_NONE;
}

} // namespace

A_Err RenderCircleOnBuffer(PF_InData*, PF_EffectWorld& world) {
    A_long width = 0, height = 0;
    if (!Is8Bit(world) || !SharedArea(world, sizeof(PF_Pixel8), world, sizeof(PF_Pixel8), width, height))
        return kBadParam;
    auto* row = static_cast<std::uint8_t*>(world.data);
    for (A_long y = 0; y < height; ++y, row += world.rowbytes)
        std::fill_n(reinterpret_cast<PF_Pixel8*>(row), width, PF_Pixel8{255, 1, 1, 1});
    return PF_Err_NONE;
}

// ---- Pixel conversion ----

A_Err convert16To8bpc(const PF_EffectWorld& source, PF_EffectWorld& destination) {
    return ConvertFrom8Bit<PF_Pixel16, Channel16, PF_WorldFlag_DEEP>(source, destination);
}

A_Err convert32To8bpc(const PF_EffectWorld& source, PF_EffectWorld& destination) {
    return ConvertFrom8Bit<PF_PixelFloat, ChannelFloat, PF_WorldFlag_FLOAT>(source, destination);
}
