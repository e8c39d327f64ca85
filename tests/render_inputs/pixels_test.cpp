// Pixel work on plain buffers: 8-bit frames widened to 16 bits and float, each world walked with
// its own row bytes, and the 8-bit fill.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Quorvale_panel/AE/render/RenderInputs.h"

namespace {

constexpr std::uint8_t kGuard = 0xAB;

// A world over a buffer of its own: `rowPixels` pixels a row (at least the width), guard bytes
// around every row's pixels.
struct Buffer {
    Buffer(int width, int height, int rowPixels, std::size_t pixelBytes, PF_WorldFlags flags)
        : bytes(std::size_t(rowPixels) * pixelBytes * std::size_t(height) + 64, kGuard) {
        world.world_flags = flags | PF_WorldFlag_WRITEABLE;
        world.width = width;
        world.height = height;
        world.rowbytes = A_long(std::size_t(rowPixels) * pixelBytes);
        world.data = bytes.data();
        used = std::size_t(width) * pixelBytes;
    }
    std::uint8_t* Row(int y) { return bytes.data() + std::ptrdiff_t(y) * world.rowbytes; }
    // True when every byte outside the first `rows` x `usedBytes` is still the guard.
    bool GuardsIntact(int rows, std::size_t usedBytes) const {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const std::size_t y = i / std::size_t(world.rowbytes), x = i % std::size_t(world.rowbytes);
            const bool inside = y < std::size_t(rows) && x < usedBytes;
            if (!inside && bytes[i] != kGuard)
                return false;
        }
        return true;
    }
    std::vector<std::uint8_t> bytes;
    PF_EffectWorld world{};
    std::size_t used = 0;
};

// An 8-bit source whose channels run through the values of the table.
const std::uint8_t kValues[] = {0, 1, 127, 128, 254, 255};
const A_u_short kAs16[] = {0, 128, 16319, 16448, 32639, 32768}; // trunc(v / 255 x 32768)

Buffer Source(int width, int height, int rowPixels) {
    Buffer b(width, height, rowPixels, sizeof(PF_Pixel8), PF_WorldFlag_NONE);
    for (int y = 0; y < height; ++y) {
        auto* p = reinterpret_cast<PF_Pixel8*>(b.Row(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t k = std::size_t(y * width + x);
            p[x] =
                PF_Pixel8{kValues[k % 6], kValues[(k + 1) % 6], kValues[(k + 2) % 6], kValues[(k + 3) % 6]};
        }
    }
    return b;
}

TEST(PixelConversion, EightBitChannelsWidenToSixteenBitsAndFloat) {
    // Rows of different lengths in the two worlds: each is walked with its own row bytes.
    const struct {
        const char* name;
        int sourceRow, destinationRow;
    } layouts[] = {{"packed", 3, 3}, {"padded source", 5, 3}, {"padded destination", 3, 7}};
    for (const auto& l : layouts) {
        Buffer source = Source(3, 4, l.sourceRow);
        Buffer deep(3, 4, l.destinationRow, sizeof(PF_Pixel16), PF_WorldFlag_DEEP);
        Buffer wide(3, 4, l.destinationRow, sizeof(PF_PixelFloat), PF_WorldFlag_FLOAT);
        ASSERT_EQ(convert16To8bpc(source.world, deep.world), PF_Err_NONE) << l.name;
        ASSERT_EQ(convert32To8bpc(source.world, wide.world), PF_Err_NONE) << l.name;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x) {
                const std::size_t k = std::size_t(y * 3 + x);
                const auto& d = reinterpret_cast<const PF_Pixel16*>(deep.Row(y))[x];
                const auto& f = reinterpret_cast<const PF_PixelFloat*>(wide.Row(y))[x];
                const A_u_short got16[4] = {d.alpha, d.red, d.green, d.blue};
                const float gotF[4] = {f.alpha, f.red, f.green, f.blue};
                for (std::size_t c = 0; c < 4; ++c) {
                    EXPECT_EQ(got16[c], kAs16[(k + c) % 6])
                        << l.name << " " << x << "," << y << " channel " << c;
                    EXPECT_FLOAT_EQ(gotF[c], kValues[(k + c) % 6] / 255.0f)
                        << l.name << " " << x << "," << y << " channel " << c;
                }
            }
        EXPECT_TRUE(deep.GuardsIntact(4, deep.used)) << l.name;
        EXPECT_TRUE(wide.GuardsIntact(4, wide.used)) << l.name;
    }
}

TEST(PixelConversion, OnlyTheAreaBothWorldsShareIsWritten) {
    Buffer source = Source(6, 5, 6);
    Buffer small(4, 2, 4, sizeof(PF_Pixel16), PF_WorldFlag_DEEP);
    ASSERT_EQ(convert16To8bpc(source.world, small.world), PF_Err_NONE);
    EXPECT_TRUE(small.GuardsIntact(2, small.used));
    EXPECT_EQ(reinterpret_cast<const PF_Pixel16*>(small.Row(1))[3].alpha, kAs16[(1 * 6 + 3) % 6]);

    Buffer tiny = Source(2, 1, 2);
    Buffer large(5, 3, 5, sizeof(PF_PixelFloat), PF_WorldFlag_FLOAT);
    ASSERT_EQ(convert32To8bpc(tiny.world, large.world), PF_Err_NONE);
    EXPECT_TRUE(large.GuardsIntact(1, 2 * sizeof(PF_PixelFloat)));
}

TEST(PixelConversion, WorldsOfTheWrongKindAreRefusedUntouched) {
    Buffer source = Source(2, 2, 2);
    Buffer deepSource(2, 2, 2, sizeof(PF_Pixel16), PF_WorldFlag_DEEP);
    Buffer eight(2, 2, 2, sizeof(PF_Pixel8), PF_WorldFlag_NONE);
    Buffer deep(2, 2, 2, sizeof(PF_Pixel16), PF_WorldFlag_DEEP);
    Buffer wide(2, 2, 2, sizeof(PF_PixelFloat), PF_WorldFlag_FLOAT);
    Buffer shortRows(2, 2, 1, sizeof(PF_Pixel16), PF_WorldFlag_DEEP); // rows narrower than the width
    PF_EffectWorld noPixels = deep.world;
    noPixels.data = nullptr;
    const struct {
        const char* name;
        const PF_EffectWorld* source;
        PF_EffectWorld* destination;
        bool toFloat;
    } cases[] = {
        {"16-bit source", &deepSource.world, &deep.world, false},
        {"8-bit destination for 16 bits", &source.world, &eight.world, false},
        {"float destination for 16 bits", &source.world, &wide.world, false},
        {"16-bit destination for float", &source.world, &deep.world, true},
        {"destination without pixels", &source.world, &noPixels, false},
        {"rows shorter than the width", &source.world, &shortRows.world, false},
    };
    for (const auto& c : cases) {
        const A_Err err = c.toFloat ? convert32To8bpc(*c.source, *c.destination)
                                    : convert16To8bpc(*c.source, *c.destination);
        EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM) << c.name;
    }
    EXPECT_TRUE(eight.GuardsIntact(0, 0));
    EXPECT_TRUE(deep.GuardsIntact(0, 0));
    EXPECT_TRUE(wide.GuardsIntact(0, 0));
    EXPECT_TRUE(shortRows.GuardsIntact(0, 0));
}

TEST(PixelConversion, TheEightBitFillSetsEveryPixelAndRefusesOtherDepths) {
    Buffer eight(3, 2, 5, sizeof(PF_Pixel8), PF_WorldFlag_NONE);
    ASSERT_EQ(RenderCircleOnBuffer(nullptr, eight.world), PF_Err_NONE);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const PF_Pixel8& p = reinterpret_cast<const PF_Pixel8*>(eight.Row(y))[x];
            EXPECT_EQ(p.alpha, 255);
            EXPECT_EQ(p.red, 1);
            EXPECT_EQ(p.green, 1);
            EXPECT_EQ(p.blue, 1);
        }
    EXPECT_TRUE(eight.GuardsIntact(2, eight.used));
    for (PF_WorldFlags flags : {PF_WorldFlag_DEEP, PF_WorldFlag_FLOAT}) {
        Buffer other(3, 2, 3, 16, flags);
        EXPECT_EQ(RenderCircleOnBuffer(nullptr, other.world), PF_Err_BAD_CALLBACK_PARAM) << flags;
        EXPECT_TRUE(other.GuardsIntact(0, 0)) << flags;
    }
}

TEST(RenderInputUtilities, AddToStdVectorOnceKeepsOneEntryEach) {
    int a = 0, b = 0;
    std::vector<int*> list;
    EXPECT_TRUE(AddToStdVectorOnce(list, &a));
    EXPECT_FALSE(AddToStdVectorOnce(list, &a));
    EXPECT_TRUE(AddToStdVectorOnce(list, &b));
    EXPECT_FALSE(AddToStdVectorOnce(list, &b));
    EXPECT_EQ(list, (std::vector<int*>{&a, &b}));
}

} // namespace
