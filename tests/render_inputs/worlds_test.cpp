// Worlds made through the host's world suite for layer frames: empty and filled worlds of every
// depth, refused arguments, and that each world is given back.
#include "render_inputs_fixture.h"

#include <limits>

namespace render_inputs_test {
namespace {

using Worlds = RenderInputsHost;

// Looks the world suite up in the host itself rather than through the code under test, so the
// suite must be present when this runs. The handle is cleared whatever the suite returns, which
// keeps a test from giving the same world back twice.
A_Err Dispose(host::Host& h, AEGP_WorldH& world) {
    const auto* suite = static_cast<const AEGP_WorldSuite2*>(h.findSuite(kAEGPWorldSuite, 2));
    const A_Err err = suite->AEGP_Dispose(world);
    world = nullptr;
    return err;
}

TEST_F(Worlds, EmptyWorldsOfEveryDepthShowTheirPixels) {
    const float colour[4] = {1, 1, 1, 1};
    const struct {
        std::int32_t type;
        PF_WorldFlags depth;
        A_long pixelBytes;
    } cases[] = {{AEGP_WorldType_8, 0, 4},
                 {AEGP_WorldType_16, PF_WorldFlag_DEEP, 8},
                 {AEGP_WorldType_32, PF_WorldFlag_FLOAT, 16}};
    // Each pass ends by giving its world back, so a world left over from one depth would raise the
    // live count checked in the next.
    for (const auto& c : cases) {
        AEGP_WorldH world = nullptr;
        PF_LayerDef view{};
        ASSERT_EQ(CreateEmptyWorld(&in, c.type, 7, 3, colour, world, view), PF_Err_NONE) << c.type;
        ASSERT_NE(world, nullptr);
        EXPECT_NE(view.data, nullptr);
        EXPECT_EQ(view.width, 7);
        EXPECT_EQ(view.height, 3);
        // A row may be padded, so its length is only bounded from below: seven pixels need at
        // least 28, 56 and 112 bytes at the three depths.
        EXPECT_GE(view.rowbytes, 7 * c.pixelBytes);
        // The mask leaves just the depth bits, so other flags the host sets do not matter. At 8
        // bits neither bit may be set.
        EXPECT_EQ(view.world_flags & (PF_WorldFlag_DEEP | PF_WorldFlag_FLOAT), c.depth) << c.type;
        // The colour is not used: a new world is cleared.
        EXPECT_EQ(PixelOf(view, 6, 2), (std::array<float, 4>{0, 0, 0, 0})) << c.type;
        EXPECT_EQ(host::liveSuiteObjects(), 1u);
        EXPECT_EQ(Dispose(*h, world), PF_Err_NONE);
    }
}

TEST_F(Worlds, FilledWorldsTakeTheirDepthsFill) {
    const struct {
        const char* name;
        std::int32_t type;
        std::array<float, 4> colour;
        std::array<float, 4> expect;
    } cases[] = {
        {"8 bits ignore the colour",
         AEGP_WorldType_8,
         {0.5f, 0.5f, 0.5f, 0.5f},
         {1, 1 / 255.0f, 1 / 255.0f, 1 / 255.0f}},
        {"16 bits", AEGP_WorldType_16, {1, 0.5f, 0.25f, 0}, {1, 0.5f, 0.25f, 0}},
        {"16 bits clamp",
         AEGP_WorldType_16,
         {2, -1, std::numeric_limits<float>::quiet_NaN(), 1},
         {1, 0, 0, 1}},
        {"float", AEGP_WorldType_32, {1, 2.5f, -0.5f, 0.125f}, {1, 2.5f, -0.5f, 0.125f}},
    };
    // Only the float case keeps 2.5 and -0.5 as they are. The 16-bit clamp case turns 2 into 1,
    // and both -1 and NaN into 0.
    for (const auto& c : cases) {
        AEGP_WorldH world = nullptr;
        PF_LayerDef view{};
        ASSERT_EQ(CreateWrapAndFillWorld(&in, c.type, 5, 4, c.colour.data(), world, view), PF_Err_NONE)
            << c.name;
        ASSERT_NE(world, nullptr) << c.name;
        // Every pixel is compared, so a fill that stops short of the last row or column is
        // noticed.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(PixelOf(view, x, y), c.expect) << c.name << " at " << x << "," << y;
        EXPECT_EQ(Dispose(*h, world), PF_Err_NONE);
    }
}

TEST_F(Worlds, BadArgumentsMakeNoWorld) {
    const float colour[4] = {1, 1, 1, 1};
    const struct {
        const char* name;
        std::int32_t type, width, height;
    } cases[] = {{"no type", 0, 4, 4},
                 {"unknown type", 4, 4, 4},
                 {"no width", 1, 0, 4},
                 {"negative height", 1, 4, -1}};
    for (const auto& c : cases)
        for (bool fill : {false, true}) {
            // The handle starts non-null so that the null check below passes only if the call
            // cleared it.
            AEGP_WorldH world = reinterpret_cast<AEGP_WorldH>(&in); // overwritten
            PF_LayerDef view{};
            const A_Err err =
                fill ? CreateWrapAndFillWorld(&in, c.type, c.width, c.height, colour, world, view)
                     : CreateEmptyWorld(&in, c.type, c.width, c.height, colour, world, view);
            EXPECT_EQ(err, PF_Err_BAD_CALLBACK_PARAM) << c.name;
            EXPECT_EQ(world, nullptr) << c.name;
            EXPECT_EQ(host::liveSuiteObjects(), 0u) << c.name;
        }
    // Type and size are valid from here on, which leaves the null pointer as the one reason to
    // refuse.
    AEGP_WorldH world = nullptr;
    PF_LayerDef view{};
    EXPECT_EQ(CreateEmptyWorld(nullptr, 1, 4, 4, colour, world, view), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(CreateWrapAndFillWorld(&in, 1, 4, 4, nullptr, world, view), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

TEST_F(Worlds, AWorldThatCannotBeFilledIsGivenBack) {
    const float colour[4] = {1, 1, 1, 1};
    h->setSuiteMissing(kPFFillMatteSuite);
    AEGP_WorldH world = nullptr;
    PF_LayerDef view{};
    // Zero equals PF_Err_NONE, so a call that returns without throwing fails the check on the
    // code.
    int thrown = 0;
    try {
        // At 16 bits a missing fill suite is reported by a thrown int, not by the return value.
        // The caller gets no handle to dispose of, so no world may stay alive behind the
        // exception.
        CreateWrapAndFillWorld(&in, AEGP_WorldType_16, 4, 4, colour, world, view);
    } catch (int code) {
        thrown = code;
    }
    EXPECT_EQ(thrown, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
    // 8-bit worlds are filled without the suite.
    ASSERT_EQ(CreateWrapAndFillWorld(&in, AEGP_WorldType_8, 4, 4, colour, world, view), PF_Err_NONE);
    EXPECT_EQ(Dispose(*h, world), PF_Err_NONE);
    // With the suite back, the refusal below can only come from the memory budget.
    h->setSuiteMissing(kPFFillMatteSuite, false);

    // A budget without room refuses the world itself.
    h->renderer().setMemoryBudget(h->renderer().memoryInUse() + 16);
    // Only 16 more bytes are allowed, while 64 x 64 float pixels of 16 bytes need 65536. Unlike
    // the missing suite, this failure comes back as a return value.
    EXPECT_EQ(CreateWrapAndFillWorld(&in, AEGP_WorldType_32, 64, 64, colour, world, view),
              PF_Err_OUT_OF_MEMORY);
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

} // namespace
} // namespace render_inputs_test
