// Layer frames as texture cache entries, fetched through the host layer's render suites: which
// layers give an entry, the frame times of a source, pre-rendering against the size limit, one
// frame at a time, precomposition layers, and that every world, receipt and render option made is
// given back on every path.
#include "render_inputs_fixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace render_inputs_test {
namespace {

// Limits are compared in kilobytes: a million gigabytes is 1e12 kilobytes, while a signed 32-bit
// value ends near 2.1e9.
constexpr float kNoPreRender = 1000000.0f; // the render job's limit: beyond 32 bits, nothing fits
constexpr float kOneGigabyte = 1.0f;

using TextureCache = RenderInputsHost;

// The operations that find a texture layer, each with arguments that would give frames.
enum class Op { Fill, New, NewPreRendered, Frame };
const char* OpName(Op op) {
    switch (op) {
    case Op::Fill:
        return "FillTextureCacheData";
    case Op::New:
        return "cacheLayerIdTextureNew";
    case Op::NewPreRendered:
        return "cacheLayerIdTextureNew pre-rendering";
    default:
        return "cacheLayerIdTextureFrame";
    }
}

// New and NewPreRendered make the same call and differ only in the size limit, which decides
// whether the frames are rendered at once. Fill and Frame leave the frame rate to its default
// argument.
A_Err RunOp(Op op, const KeyInfo& key, std::int32_t id, TextureCacheData& entry) {
    switch (op) {
    case Op::Fill:
        return FillTextureCacheData(key, id, entry, 0.0f);
    case Op::New:
        return cacheLayerIdTextureNew(key, id, entry, 0.0f, 25.0f, kNoPreRender);
    case Op::NewPreRendered:
        return cacheLayerIdTextureNew(key, id, entry, 0.0f, 25.0f, kOneGigabyte);
    default:
        return cacheLayerIdTextureFrame(key, id, entry, 0.0f);
    }
}

// PixelOf scales each depth to 0..1, so one tolerance serves all three. One 8-bit step is needed
// because 0.5 has no exact 8-bit value: 127/255 is 0.498 and 128/255 is 0.502.
void ExpectColour(const PF_LayerDef& view, int x, int y, const std::array<float, 4>& argb, const char* what) {
    const std::array<float, 4> p = PixelOf(view, x, y);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(p[std::size_t(c)], argb[std::size_t(c)], 1.0f / 255.0f) << what << " channel " << c;
}

// The integer the operation threw, or 0 when it returned.
template <class F> int Thrown(F&& call) {
    // Only an int is caught; an exception of another type passes through and fails the test. A
    // thrown 0 could not be told from a normal return.
    try {
        call();
    } catch (int code) {
        return code;
    }
    return 0;
}

// ---- Which layers give an entry ----

TEST_F(TextureCache, LayersWithoutFramesGiveAnInvalidEntryAndNoError) {
    host::Layer* text = h->addLayer(*comp, AEGP_ObjectType_TEXT, "Text");
    host::Layer* shape = h->addLayer(*comp, AEGP_ObjectType_VECTOR, "Shape");
    host::Layer* camera = h->addLayer(*comp, AEGP_ObjectType_CAMERA, "Camera");
    host::Layer* light = h->addLayer(*comp, AEGP_ObjectType_LIGHT, "Light");
    host::Layer* null = h->addLayer(*comp, AEGP_ObjectType_AV, "Null");
    // A null layer has the same object type as an ordinary AV layer, and only this flag sets it
    // apart.
    null->flags |= AEGP_LayerFlag_NULL_LAYER;
    const struct {
        const char* name;
        std::int32_t id;
    } layers[] = {{"text", text->id},   {"shape", shape->id}, {"camera", camera->id},
                  {"light", light->id}, {"null", null->id},   {"not in the comp", 999}};
    for (const auto& l : layers) {
        // Each pairing of layer and operation starts from a fresh entry, so nothing left by an
        // earlier call can hide a missing reset.
        for (Op op : {Op::Fill, Op::New, Op::NewPreRendered, Op::Frame}) {
            TextureCacheData entry;
            EXPECT_EQ(RunOp(op, key, l.id, entry), PF_Err_NONE) << l.name << ", " << OpName(op);
            EXPECT_FALSE(entry.valid) << l.name << ", " << OpName(op);
            EXPECT_TRUE(entry.times.empty() && entry.worlds.empty() && entry.views.empty())
                << l.name << ", " << OpName(op);
            EXPECT_EQ(host::liveSuiteObjects(), 0u) << l.name << ", " << OpName(op);
        }
    }
}

// ---- Frame times of a source ----

struct FrameTimesCase {
    const char* name;
    double duration; // seconds of the source
    float fps;
    float start;
    // Expected number of frame times. The end of the source is not a frame: ten seconds at 25 fps
    // gives 250 times, the last at 249 x 4 = 996 and not at 1000.
    std::size_t count;
    A_long first, last; // on the source's scale (1/100 s)
};

TEST_F(TextureCache, FrameTimesCoverTheSourceWithoutWorldsWhenNothingFits) {
    // At 25 fps a frame lasts 4 units of 1/100 s. A source of 2 units, or of none, still gives one
    // time at 0, exactly 4 units also gives one, and 8 units give two, at 0 and 4. Starting at
    // half a second of a one-second source at 10 fps leaves five times, 50 to 90 in steps of 10.
    const FrameTimesCase cases[] = {
        {"ten seconds at 25 fps", 10.0, 25.0f, 0.0f, 250, 0, 996},
        {"one second at 10 fps", 1.0, 10.0f, 0.0f, 10, 0, 90},
        {"shorter than a frame", 0.02, 25.0f, 0.0f, 1, 0, 0},
        {"exactly one frame", 0.04, 25.0f, 0.0f, 1, 0, 0},
        {"no duration", 0.0, 25.0f, 0.0f, 1, 0, 0},
        {"two frames", 0.08, 25.0f, 0.0f, 2, 0, 4},
        {"from half a second", 1.0, 10.0f, 0.5f, 5, 50, 90},
    };
    host::Layer* texture = AddSolid("Texture", {1, 0, 1, 0}, 40, 30);
    for (const FrameTimesCase& c : cases) {
        // All the cases share one layer and only change the length of its source.
        texture->source->duration = c.duration;
        TextureCacheData entry;
        ASSERT_EQ(cacheLayerIdTextureNew(key, texture->id, entry, c.start, c.fps, kNoPreRender), PF_Err_NONE)
            << c.name;
        EXPECT_TRUE(entry.valid) << c.name;
        EXPECT_FALSE(entry.owns_worlds) << c.name;
        EXPECT_EQ(entry.item, reinterpret_cast<AEGP_ItemH>(texture->source)) << c.name;
        EXPECT_EQ(entry.layer_id, texture->id) << c.name;
        EXPECT_EQ(entry.width, 40) << c.name;
        EXPECT_EQ(entry.height, 30) << c.name;
        EXPECT_EQ(entry.frame_rate, c.fps) << c.name;
        // Rounded, because a product such as 0.02 * 100 need not come out as a whole number in
        // floating point, and a plain cast could lose a unit.
        EXPECT_EQ(entry.duration.value, A_long(std::lround(c.duration * 100))) << c.name;
        EXPECT_EQ(entry.duration.scale, 100u) << c.name;
        ASSERT_EQ(entry.times.size(), c.count) << c.name;
        EXPECT_EQ(entry.times.front().value, c.first) << c.name;
        EXPECT_EQ(entry.times.back().value, c.last) << c.name;
        for (const A_Time& t : entry.times)
            EXPECT_EQ(t.scale, 100u) << c.name;
        // Times, worlds and views are parallel lists. Without pre-rendering they still get a slot
        // for each time, holding a null world and a view without pixels.
        ASSERT_EQ(entry.worlds.size(), c.count) << c.name;
        ASSERT_EQ(entry.views.size(), c.count) << c.name;
        for (std::size_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(entry.worlds[i], nullptr) << c.name << " frame " << i;
            EXPECT_EQ(entry.views[i].data, nullptr) << c.name << " frame " << i;
        }
        EXPECT_EQ(host::liveSuiteObjects(), 0u) << c.name;
    }
}

// Every call leaves the entry holding the one frame time it was given: a render that fills the same
// entry frame after frame keeps it at one time, and the frame checked out is that frame's.
TEST_F(TextureCache, FillHoldsTheFrameTimeOfTheLastCallWithoutRendering) {
    host::Layer* texture = AddSolid("Texture", {1, 0, 1, 0}, 40, 30);
    // Counted before the first call and compared at the end, so the test sees any render the fills
    // would cause.
    const std::size_t rendersBefore = h->countCalls("AEGP_RenderAndCheckoutFrame");
    TextureCacheData entry;
    // Only this call passes a frame rate; after the hundred calls without one the entry must still
    // report 25.
    ASSERT_EQ(FillTextureCacheData(key, texture->id, entry, 0.5f, 25.0f), PF_Err_NONE);
    for (int frame = 0; frame < 100; ++frame)
        ASSERT_EQ(FillTextureCacheData(key, texture->id, entry, 1.25f), PF_Err_NONE);
    EXPECT_TRUE(entry.valid);
    EXPECT_FALSE(entry.owns_worlds);
    // A fill that appended its time would have 101 entries by now.
    ASSERT_EQ(entry.times.size(), 1u);
    // 1.25 s on the source's scale of 100 is 125, the time of the later calls and not the 50 of
    // the first.
    EXPECT_EQ(entry.times[0].value, 125);
    EXPECT_EQ(entry.times[0].scale, 100u);
    EXPECT_EQ(entry.worlds, (std::vector<AEGP_WorldH>{nullptr}));
    EXPECT_EQ(entry.views.size(), 1u);
    EXPECT_EQ(entry.width, 40);
    EXPECT_EQ(entry.height, 30);
    EXPECT_EQ(entry.duration.value, 1000);
    EXPECT_EQ(entry.frame_rate, 25.0f);
    EXPECT_EQ(entry.item, reinterpret_cast<AEGP_ItemH>(texture->source));
    EXPECT_EQ(h->countCalls("AEGP_RenderAndCheckoutFrame"), rendersBefore);

    // An entry that held pre-rendered frames gives them back and holds the one time.
    texture->source->duration = 0.2;
    ASSERT_EQ(cacheLayerIdTextureNew(key, texture->id, entry, 0.0f, 25.0f, kOneGigabyte), PF_Err_NONE);
    ASSERT_TRUE(entry.owns_worlds);
    // Without live worlds at this point, the zero expected after the next fill would prove
    // nothing.
    ASSERT_GT(host::liveSuiteObjects(), 0u);
    ASSERT_EQ(FillTextureCacheData(key, texture->id, entry, 0.0f), PF_Err_NONE);
    EXPECT_FALSE(entry.owns_worlds);
    EXPECT_EQ(entry.times.size(), 1u);
    EXPECT_EQ(entry.worlds, (std::vector<AEGP_WorldH>{nullptr}));
    EXPECT_EQ(host::liveSuiteObjects(), 0u);

    // A time beyond every host time is refused and leaves the entry invalid.
    EXPECT_EQ(FillTextureCacheData(key, texture->id, entry, 1e10f), PF_Err_BAD_CALLBACK_PARAM);
    // 1e10 seconds on a scale of 100 is 1e12, more than the 32-bit value of an A_Time holds. The
    // fill before this one succeeded, so the refused call itself has to clear the flag.
    EXPECT_FALSE(entry.valid);
}

// ---- Pre-rendering ----

class TextureCacheDepth : public RenderInputsHost, public ::testing::WithParamInterface<int> {};

TEST_P(TextureCacheDepth, PreRenderedFramesBelongToTheEntryUntilReleased) {
    // Sets the key and the project depth together, before anything is rendered.
    SetPixelKind(GetParam());
    host::Layer* texture = AddSolid("Texture", {1, 1, 0.5, 0}, 20, 10);
    // 0.2 s at 25 fps makes five frames, the count used throughout this test.
    texture->source->duration = 0.2;
    TextureCacheData entry;
    ASSERT_EQ(cacheLayerIdTextureNew(key, texture->id, entry, 0.0f, 25.0f, kOneGigabyte), PF_Err_NONE);
    EXPECT_TRUE(entry.valid);
    EXPECT_TRUE(entry.owns_worlds);
    ASSERT_EQ(entry.times.size(), 5u);
    ASSERT_EQ(entry.worlds.size(), 5u);
    ASSERT_EQ(entry.views.size(), 5u);
    // 8-bit worlds carry neither flag, so 0 is expected for pixel kind 1.
    const PF_WorldFlags depthFlag = GetParam() == 2   ? PF_WorldFlag_DEEP
                                    : GetParam() == 3 ? PF_WorldFlag_FLOAT
                                                      : 0;
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NE(entry.worlds[i], nullptr) << i;
        EXPECT_EQ(entry.views[i].width, 20) << i;
        EXPECT_EQ(entry.views[i].height, 10) << i;
        EXPECT_EQ(entry.views[i].world_flags & (PF_WorldFlag_DEEP | PF_WorldFlag_FLOAT), depthFlag) << i;
        // Pixel (19, 9) is the last one of a 20 x 10 frame, so a copy that stopped early or used a
        // wrong row length would show here.
        ExpectColour(entry.views[i], 19, 9, {1, 1, 0.5f, 0}, "pre-rendered frame");
    }
    EXPECT_EQ(host::liveSuiteObjects(), 5u); // the worlds, and nothing else
    ASSERT_EQ(ReleaseOwnedTextureWorlds(key, entry), PF_Err_NONE);
    EXPECT_FALSE(entry.owns_worlds);
    // Releasing clears the slots in place and the loop still reads all five, so no slot is left
    // pointing at a world already given back.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(entry.worlds[i], nullptr) << i;
        EXPECT_EQ(entry.views[i].data, nullptr) << i;
    }
}

TEST_P(TextureCacheDepth, OneFrameIsTheCallersWorld) {
    SetPixelKind(GetParam());
    host::Layer* texture = AddSolid("Texture", {1, 0, 0.25, 1}, 20, 10);
    TextureCacheData entry;
    // Fills in one frame time first, so that the frame call has something to leave alone.
    ASSERT_EQ(FillTextureCacheData(key, texture->id, entry, 0.0f), PF_Err_NONE);
    ASSERT_EQ(cacheLayerIdTextureFrame(key, texture->id, entry, 0.5f, 25.0f), PF_Err_NONE);
    EXPECT_TRUE(entry.valid);
    // The entry does not own this world: ReleaseOwnedTextureWorlds is for pre-rendered frames, and
    // the caller ends this one with cleanup_cacheLayerIdTextureFrame.
    EXPECT_FALSE(entry.owns_worlds);
    EXPECT_EQ(entry.frame_rate, 25.0f);
    EXPECT_EQ(entry.times.size(), 1u); // the frame times stay
    ASSERT_EQ(entry.worlds.size(), 1u);
    ASSERT_EQ(entry.views.size(), 1u);
    ASSERT_NE(entry.worlds[0], nullptr);
    EXPECT_EQ(entry.width, 20);
    EXPECT_EQ(entry.height, 10);
    ExpectColour(entry.views[0], 0, 0, {1, 0, 0.25f, 1}, "frame");
    // The single live object is the world; the receipt and render options used to make it must
    // already have been given back.
    EXPECT_EQ(host::liveSuiteObjects(), 1u);
    ASSERT_EQ(cleanup_cacheLayerIdTextureFrame(key, entry), PF_Err_NONE);
    EXPECT_EQ(entry.worlds[0], nullptr);
    EXPECT_EQ(cleanup_cacheLayerIdTextureFrame(key, entry), PF_Err_NONE); // nothing left to give back
}

INSTANTIATE_TEST_SUITE_P(Depths, TextureCacheDepth, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& i) {
                             // The name becomes part of the test's name, where googletest accepts
                             // only letters, digits and underscores.
                             return std::string(i.param == 1 ? "Bits8" : i.param == 2 ? "Bits16" : "Float");
                         });

TEST_F(TextureCache, FramesArePreRenderedOnlyWhenTheirEstimateLiesBelowTheLimit) {
    // 100 x 100 pixels, one second at 25 fps: an estimate of 1000 kilobytes.
    host::Layer* texture = AddSolid("Texture", {1, 1, 1, 1}, 100, 100);
    texture->source->duration = 1.0;
    // The estimate is 100 x 100 pixels x 4 bytes x 25 frames, or 1,000,000 bytes. A limit of 0.001
    // gigabytes is the same 1000 kilobytes and is not enough, since the estimate must lie strictly
    // below it. 2147 gigabytes is 2,147,000,000 kilobytes, just under the signed 32-bit maximum of
    // 2,147,483,647. Limits past that, negative ones and NaN turn pre-rendering off without an
    // error.
    const struct {
        const char* name;
        float limit; // gigabytes
        bool preRendered;
    } cases[] = {
        {"estimate equal to the limit", 0.001f, false},
        {"estimate below the limit", 0.002f, true},
        {"largest limit within 32 bits", 2147.0f, true},
        {"limit beyond 32 bits", kNoPreRender, false},
        {"negative limit", -1.0f, false},
        {"limit not a number", std::numeric_limits<float>::quiet_NaN(), false},
        {"infinite limit", std::numeric_limits<float>::infinity(), false},
    };
    for (const auto& c : cases) {
        TextureCacheData entry;
        ASSERT_EQ(cacheLayerIdTextureNew(key, texture->id, entry, 0.0f, 25.0f, c.limit), PF_Err_NONE)
            << c.name;
        EXPECT_EQ(entry.owns_worlds, c.preRendered) << c.name;
        ASSERT_EQ(entry.worlds.size(), 25u) << c.name;
        // The last world stands for the whole run, since frames are made in order and a run cut
        // short would leave it null.
        EXPECT_EQ(entry.worlds.back() != nullptr, c.preRendered) << c.name;
        EXPECT_EQ(host::liveSuiteObjects(), c.preRendered ? 25u : 0u) << c.name;
        // Also called for entries that own nothing, where it must succeed without doing anything.
        EXPECT_EQ(ReleaseOwnedTextureWorlds(key, entry), PF_Err_NONE) << c.name;
    }
}

TEST_F(TextureCache, ASizeEstimateBeyond32BitsNeverPreRenders) {
    // 1000 x 1000 pixels for a million seconds: some 4e9 kilobytes, more than 32 bits hold.
    host::Layer* texture = AddSolid("Texture", {1, 1, 1, 1}, 1000, 1000);
    // A frame takes 4000 kilobytes and a million of them, at one a second, 4e9. Wrapped to a
    // signed 32-bit value that would be about -295 million, which lies below the limit of
    // 2,000,000,000 and would start the pre-render. The estimate covers the whole source even
    // though the call asks for its last second only.
    texture->source->duration = 1000000.0;
    TextureCacheData entry;
    // A limit of 2000 gigabytes lies within 32 bits; the estimate, held at the largest 32-bit
    // value, stays above it. Only the last second is asked for.
    ASSERT_EQ(cacheLayerIdTextureNew(key, texture->id, entry, 999999.0f, 1.0f, 2000.0f), PF_Err_NONE);
    EXPECT_FALSE(entry.owns_worlds);
    ASSERT_EQ(entry.times.size(), 1u);
    // 999999 s on the scale of 100.
    EXPECT_EQ(entry.times[0].value, 99999900);
    EXPECT_EQ(entry.worlds[0], nullptr);
}

TEST_F(TextureCache, AFailedPreRenderGivesBackTheFramesMadeSoFar) {
    host::Layer* texture = AddSolid("Texture", {1, 1, 1, 1}, 100, 100);
    texture->source->duration = 1.0;
    // Room for three frames of 100 x 100 at 8 bits, so the third frame's copy cannot be made.
    const std::size_t frame = 100 * 100 * 4;
    // The room left is 140,000 bytes. Two finished copies take 80,000 and the third render 40,000
    // more; its copy would bring the total to 160,000. The extra half frame leaves some slack
    // without making room for another whole frame.
    h->renderer().setMemoryBudget(h->renderer().memoryInUse() + 3 * frame + frame / 2);
    TextureCacheData entry;
    EXPECT_EQ(cacheLayerIdTextureNew(key, texture->id, entry, 0.0f, 25.0f, kOneGigabyte),
              PF_Err_OUT_OF_MEMORY);
    EXPECT_FALSE(entry.owns_worlds);
    // After the failure the three lists must still have one common length, shorter than the 25
    // frames asked for, so code that walks them by index stays in range.
    EXPECT_EQ(entry.worlds.size(), entry.times.size());
    EXPECT_EQ(entry.views.size(), entry.times.size());
    EXPECT_LT(entry.times.size(), 25u);
    for (AEGP_WorldH w : entry.worlds)
        EXPECT_EQ(w, nullptr);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

TEST_F(TextureCache, AFrameReplacesTheWorldsAnEntryOwned) {
    host::Layer* texture = AddSolid("Texture", {1, 1, 1, 1}, 20, 10);
    texture->source->duration = 0.2;
    TextureCacheData entry;
    ASSERT_EQ(cacheLayerIdTextureNew(key, texture->id, entry, 0.0f, 25.0f, kOneGigabyte), PF_Err_NONE);
    ASSERT_TRUE(entry.owns_worlds);
    // The five owned worlds have to be given back before the new one takes their place; otherwise
    // six objects would be live below.
    ASSERT_EQ(cacheLayerIdTextureFrame(key, texture->id, entry, 0.1f), PF_Err_NONE);
    EXPECT_FALSE(entry.owns_worlds);
    EXPECT_EQ(entry.worlds.size(), 1u);
    EXPECT_EQ(host::liveSuiteObjects(), 1u);
    EXPECT_EQ(cleanup_cacheLayerIdTextureFrame(key, entry), PF_Err_NONE);
}

// ---- Precomposition layers ----

TEST_F(TextureCache, APrecompositionLayerRendersItsOwnFrames) {
    // The inner comp shows a red solid from 1 s on, transparent black before.
    host::Item* inner = h->newComp("Inner", 40, 20, 25, 4);
    host::Layer* red = h->addSolid(*inner->comp, "Red", {1, 1, 0, 0}, 40, 20);
    // From 1 s for 3 s, so the solid lasts to the end of the four-second comp.
    red->in_point = 1.0;
    red->duration = 3.0;
    host::Layer* pre = h->addLayer(*comp, AEGP_ObjectType_AV, "Pre");
    // What makes this a precomposition layer is its source: an ordinary AV layer whose source item
    // is a comp.
    pre->source = inner;

    TextureCacheData entry;
    // One time before the solid starts, one inside it, and 3.96 s, which is frame 99 at 25 fps and
    // so the last of the comp's 100 frames.
    const struct {
        float time;
        std::array<float, 4> argb;
    } frames[] = {{0.5f, {0, 0, 0, 0}}, {1.5f, {1, 1, 0, 0}}, {3.96f, {1, 1, 0, 0}}};
    for (const auto& f : frames) {
        ASSERT_EQ(cacheLayerIdTextureFrame(key, pre->id, entry, f.time), PF_Err_NONE) << f.time;
        ASSERT_TRUE(entry.valid) << f.time;
        ASSERT_EQ(entry.views.size(), 1u) << f.time;
        EXPECT_EQ(entry.views[0].width, 40) << f.time;
        EXPECT_EQ(entry.views[0].height, 20) << f.time;
        ExpectColour(entry.views[0], 10, 10, f.argb, "precomposition frame");
        // The entry does not own the frame, so it is given back before the next pass uses the same
        // entry.
        ASSERT_EQ(cleanup_cacheLayerIdTextureFrame(key, entry), PF_Err_NONE);
    }

    // Pre-rendered at one frame a second: times on the comp's own scale, each frame its own.
    ASSERT_EQ(cacheLayerIdTextureNew(key, pre->id, entry, 0.0f, 1.0f, kOneGigabyte), PF_Err_NONE);
    ASSERT_TRUE(entry.owns_worlds);
    ASSERT_EQ(entry.times.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // A comp's times use its own scale of 2500, so whole seconds are 0, 2500, 5000 and 7500,
        // where a solid's would be 0, 100, 200 and 300.
        EXPECT_EQ(entry.times[i].value, A_long(2500 * i)) << i;
        EXPECT_EQ(entry.times[i].scale, 2500u) << i;
        // Frame 1 falls exactly on the solid's in point and must already be red, so only frame 0
        // is transparent.
        ExpectColour(entry.views[i], 5, 5,
                     i == 0 ? std::array<float, 4>{0, 0, 0, 0} : std::array<float, 4>{1, 1, 0, 0},
                     "pre-rendered precomposition frame");
    }
    EXPECT_EQ(ReleaseOwnedTextureWorlds(key, entry), PF_Err_NONE);
}

// ---- The host steps ----

TEST_F(TextureCache, RenderOptionsFollowTheHostsDownsampling) {
    host::Layer* texture = AddSolid("Texture", {1, 1, 1, 1}, 40, 30);
    const AEGP_ItemH source = reinterpret_cast<AEGP_ItemH>(texture->source);
    // Each axis is divided by its own denominator: 40 x 30 becomes 20 x 15 at 2 and 2, and 10 x 30
    // at 4 and 1. A denominator of 0 counts as full size instead of dividing by zero.
    const struct {
        A_u_long x, y;
        A_long width, height;
    } cases[] = {{1, 1, 40, 30}, {2, 2, 20, 15}, {4, 1, 10, 30}, {0, 1, 40, 30}};
    for (const auto& c : cases) {
        in.downsample_x = PF_RationalScale{1, c.x};
        in.downsample_y = PF_RationalScale{1, c.y};
        AEGP_RenderOptionsH options = nullptr;
        // The steps go in a fixed order: options first, then the receipt with its world, then the
        // receipt is cleared, then the options. The world is part of the receipt and has no
        // release of its own, so the view must be read before the receipt is cleared.
        ASSERT_EQ(prepareRenderOptions(key, source, options), PF_Err_NONE) << c.x << "x" << c.y;
        ASSERT_NE(options, nullptr);
        AEGP_FrameReceiptH receipt = nullptr;
        AEGP_WorldH world = nullptr;
        PF_LayerDef view{};
        EXPECT_EQ(getWorldForTime(key, source, options, receipt, A_Time{0, 100}, world, view), PF_Err_NONE);
        EXPECT_NE(receipt, nullptr);
        EXPECT_NE(world, nullptr);
        EXPECT_EQ(view.width, c.width) << c.x << "x" << c.y;
        EXPECT_EQ(view.height, c.height) << c.x << "x" << c.y;
        EXPECT_EQ(clearReciept(key, receipt), PF_Err_NONE);
        EXPECT_EQ(receipt, nullptr);
        EXPECT_EQ(clearRecieptOptions(key, options), PF_Err_NONE);
        EXPECT_EQ(options, nullptr);
        // Cleared handles have nothing to give back.
        EXPECT_EQ(clearReciept(key, receipt), PF_Err_NONE);
        EXPECT_EQ(clearRecieptOptions(key, options), PF_Err_NONE);
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
}

TEST_F(TextureCache, RefusedRenderOptionsLeaveNothingToGiveBack) {
    host::Layer* texture = AddSolid("Texture", {1, 1, 1, 1}, 40, 30);
    // Only the key is changed; the project keeps its 8-bit depth, so the refusal comes from the
    // key's pixel kind.
    key.pixel_kind = 0; // a pixel format the render job does not know
    AEGP_RenderOptionsH options = nullptr;
    EXPECT_NE(prepareRenderOptions(key, reinterpret_cast<AEGP_ItemH>(texture->source), options), PF_Err_NONE);
    EXPECT_EQ(options, nullptr);
    TextureCacheData entry;
    // The same refusal reached through the whole frame call: the error must come back to the
    // caller and the entry must stay empty.
    EXPECT_NE(cacheLayerIdTextureFrame(key, texture->id, entry, 0.0f), PF_Err_NONE);
    EXPECT_FALSE(entry.valid);
    EXPECT_TRUE(entry.worlds.empty());
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

TEST_F(TextureCache, BadArgumentsAreRefused) {
    host::Layer* texture = AddSolid("Texture", {1, 1, 1, 1}, 40, 30);
    // NaN compares false with everything, so a test for fps <= 0 alone would let it through, and
    // infinity would make the time between frames zero.
    for (float fps :
         {0.0f, -25.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        TextureCacheData entry;
        EXPECT_EQ(cacheLayerIdTextureNew(key, texture->id, entry, 0.0f, fps, kOneGigabyte),
                  PF_Err_BAD_CALLBACK_PARAM)
            << fps;
        EXPECT_FALSE(entry.valid) << fps;
        EXPECT_TRUE(entry.times.empty()) << fps;
    }
    // So many frame times that no count holds them.
    {
        TextureCacheData entry;
        // 1e30 is positive and finite, so it passes a check of the rate alone. Even one second at
        // that rate means 1e30 frames, far more than a 64-bit count holds, so the count has to be
        // checked before it is converted to an integer.
        EXPECT_EQ(cacheLayerIdTextureNew(key, texture->id, entry, 0.0f, 1e30f, kNoPreRender),
                  PF_Err_BAD_CALLBACK_PARAM);
        EXPECT_FALSE(entry.valid);
        EXPECT_TRUE(entry.times.empty());
    }
    // A key the fixture has not filled in, without effect reference or input data. Each operation
    // must refuse it by returning an error, not by throwing.
    KeyInfo none;
    TextureCacheData entry;
    EXPECT_EQ(FillTextureCacheData(none, texture->id, entry, 0.0f), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(cacheLayerIdTextureNew(none, texture->id, entry, 0.0f, 25.0f, 1.0f), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(cacheLayerIdTextureFrame(none, texture->id, entry, 0.0f), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_FALSE(entry.valid);
}

TEST_F(TextureCache, AMissingSuiteIsTheMissingSuiteErrorAndLeavesNothingBehind) {
    host::Layer* texture = AddSolid("Texture", {1, 1, 1, 1}, 20, 10);
    texture->source->duration = 0.2;
    const struct {
        const char* suite;
        Op op;
        // Whether the operation throws the error as an int. Fill gets by without the render suite
        // because it never renders, while cacheLayerIdTextureNew needs that suite even when the
        // limit rules pre-rendering out.
        bool throws;
    } cases[] = {
        {kAEGPRenderSuite, Op::NewPreRendered, true},
        {kAEGPRenderSuite, Op::New, true},
        {kAEGPRenderSuite, Op::Frame, true},
        {kAEGPRenderSuite, Op::Fill, false},
        {kAEGPWorldSuite, Op::Frame, true},
        {kAEGPRenderOptionsSuite, Op::NewPreRendered, true},
        {kAEGPLayerSuite, Op::Fill, true},
        {kAEGPItemSuite, Op::Fill, true},
    };
    for (const auto& c : cases) {
        h->setSuiteMissing(c.suite);
        TextureCacheData entry;
        A_Err err = PF_Err_NONE;
        // A throw skips the assignment, so err then keeps its starting value; the check of err
        // below therefore bears on the row where the call returns.
        EXPECT_EQ(Thrown([&] { err = RunOp(c.op, key, texture->id, entry); }),
                  c.throws ? PF_Err_BAD_CALLBACK_PARAM : 0)
            << c.suite << ", " << OpName(c.op);
        EXPECT_EQ(err, PF_Err_NONE) << c.suite << ", " << OpName(c.op);
        // Matters most for the rows where a later suite is missing, such as the world suite, since
        // anything made before the throw has to be given back while it unwinds.
        EXPECT_EQ(host::liveSuiteObjects(), 0u) << c.suite << ", " << OpName(c.op);
        // Puts the suite back, so each row runs with exactly one suite missing.
        h->setSuiteMissing(c.suite, false);
    }
}

} // namespace
} // namespace render_inputs_test
