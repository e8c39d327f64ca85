// Glyph outlines of text layers (Text Layer suite), keyframed mask outlines and texts, and failure
// injection on the calls the outline readers make.
#include "host_fixture.h"

#include "host/src/text_layer.h"

#include <cmath>
#include <filesystem>

namespace {

// Corners run from (x0, y0) to (x0 + side, y0), (x0 + side, y0 + side) and (x0, y0 + side). The
// checks on vertex 1's x and vertex 2's y depend on this order.
host::Outline square(double x0, double y0, double side) {
    host::Outline o;
    for (auto [x, y] : {std::pair{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}})
        o.vertices.push_back(host::MaskVertex{x, y, 0, 0, 0, 0});
    return o;
}

} // namespace

TEST_F(HostFixture, TextOutlinesAreClosedContoursOfTheLaidOutGlyphs) {
    // Contour counts and positions below come from real glyphs, so the test needs an installed
    // font.
    if (host::textFontPath().empty())
        GTEST_SKIP() << "no text font installed";
    auto* tl = suite<AEGP_TextLayerSuite1>(kAEGPTextLayerSuite, 1);
    auto* pd = suite<PF_PathDataSuite1>(kPFPathDataSuite, 1);
    host::Layer* text = h->addLayer(*comp, AEGP_ObjectType_TEXT, "Text");
    text->text = "O";
    text->text_size = 24;
    // Text keys hold their value until the next key. At 0.5 the layer still shows "O", giving 2
    // contours; at 1.0 it switches to "OO", giving 4, and 1.5 lies past the last key and keeps
    // that text.
    text->text_keys = {{0.0, "O"}, {1.0, "OO"}};
    struct Case {
        double time;
        A_long outlines;
    };
    for (Case c : {Case{0.5, 2}, Case{1.0, 4}, Case{1.5, 4}}) {
        SCOPED_TRACE(c.time);
        A_Time t = host::toTime(c.time, 100);
        AEGP_TextOutlinesH set = nullptr;
        ASSERT_EQ(tl->AEGP_GetNewTextOutlines(reinterpret_cast<AEGP_LayerH>(text), &t, &set), 0);
        A_long n = 0;
        ASSERT_EQ(tl->AEGP_GetNumTextOutlines(set, &n), 0);
        EXPECT_EQ(n, c.outlines); // an "O" is an outer and an inner contour
        for (A_long i = 0; i < n; ++i) {
            PF_PathOutlinePtr path = nullptr;
            ASSERT_EQ(tl->AEGP_GetIndexedTextOutline(set, i, &path), 0);
            // Starts at 1, the opposite of the expected answer, so a call that returns 0 without
            // writing the flag still fails the test.
            PF_Boolean open = 1;
            A_long segments = 0;
            ASSERT_EQ(pd->PF_PathIsOpen(nullptr, path, &open), 0);
            ASSERT_EQ(pd->PF_PathNumSegments(nullptr, path, &segments), 0);
            EXPECT_FALSE(open);
            EXPECT_GT(segments, 2);
            // Inside the comp (64 x 32), centred.
            PF_PathVertex v{};
            // On a closed path the segment count equals the number of distinct vertices, so
            // stopping before segments visits each one once. The limits are symmetric about the
            // comp's centre (32, 16): 22 either way in x and 12 in y.
            for (A_long j = 0; j < segments; ++j) {
                ASSERT_EQ(pd->PF_PathVertexInfo(nullptr, path, j, &v), 0);
                EXPECT_GT(v.x, 10);
                EXPECT_LT(v.x, 54);
                EXPECT_GT(v.y, 4);
                EXPECT_LT(v.y, 28);
            }
        }
        // Valid indices are 0 to n - 1, so n is the first one that must be refused.
        PF_PathOutlinePtr none = nullptr;
        EXPECT_EQ(tl->AEGP_GetIndexedTextOutline(set, n, &none), PF_Err_BAD_CALLBACK_PARAM);
        // A nonzero count here gives the zero after the dispose its meaning: the outlines were
        // being counted and were then released.
        EXPECT_GT(host::liveSuiteObjects(), 0u);
        ASSERT_EQ(tl->AEGP_DisposeTextOutlines(set), 0);
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
    }
    // Only text layers have text outlines.
    A_Time t{0, 100};
    AEGP_TextOutlinesH set = nullptr;
    EXPECT_EQ(tl->AEGP_GetNewTextOutlines(reinterpret_cast<AEGP_LayerH>(layer), &t, &set),
              PF_Err_BAD_CALLBACK_PARAM);
    // A dispose made to fail still gives the outlines back.
    ASSERT_EQ(tl->AEGP_GetNewTextOutlines(reinterpret_cast<AEGP_LayerH>(text), &t, &set), 0);
    // Injection is keyed by the callback's name and sets the error it returns.
    h->inject["AEGP_DisposeTextOutlines"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    EXPECT_EQ(tl->AEGP_DisposeTextOutlines(set), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

TEST_F(HostFixture, MaskOutlineKeyframesInterpolateAndAreSavedWithTextKeys) {
    host::Mask* m = h->addMask(*layer);
    host::Outline big = square(0, 0, 20), five = square(0, 0, 10);
    // The fifth vertex gives the last key a different vertex count from the one before it, so
    // those two outlines can't be paired vertex by vertex.
    five.vertices.push_back(host::MaskVertex{5, 15, 0, 0, 0, 0});
    m->outline_keys = {{1.0, square(0, 0, 10)}, {2.0, big}, {3.0, five}};
    struct Case {
        double time;
        size_t vertices;
        double x1; // x of vertex 1
    };
    // Time 0 holds the first key, and 1.5 is halfway between x = 10 and x = 20, hence 15. At 2.5
    // the neighbours have 4 and 5 vertices, so the earlier outline is held until 3.0; time 9 keeps
    // the last key.
    for (Case c : {Case{0, 4, 10}, Case{1.5, 4, 15}, Case{2.5, 4, 20}, Case{3.0, 5, 10}, Case{9, 5, 10}}) {
        SCOPED_TRACE(c.time);
        host::Outline o = host::outlineAt(*m, c.time);
        // Must stop the test on a mismatch, since the next line indexes vertex 1.
        ASSERT_EQ(o.vertices.size(), c.vertices);
        EXPECT_DOUBLE_EQ(o.vertices[1].x, c.x1);
    }
    // Through the stream suite, at a comp time.
    auto* ss = suite<AEGP_StreamSuite7>(kAEGPStreamSuite, 7);
    auto* mo = suite<AEGP_MaskOutlineSuite3>(kAEGPMaskOutlineSuite, 3);
    AEGP_StreamRefH s = nullptr;
    ASSERT_EQ(ss->AEGP_GetNewMaskStream(0, reinterpret_cast<AEGP_MaskRefH>(m), AEGP_MaskStream_OUTLINE, &s),
              0);
    AEGP_StreamValue2 v{};
    A_Time t = host::toTime(1.5, 100);
    ASSERT_EQ(ss->AEGP_GetNewStreamValue(0, s, AEGP_LTimeMode_CompTime, &t, 0, &v), 0);
    AEGP_MaskVertex vert{};
    ASSERT_EQ(mo->AEGP_GetMaskOutlineVertexInfo(v.val.mask, 2, &vert), 0);
    // Vertex 2 is the corner at (side, side), so its y runs from 10 to 20 and is 15 at the
    // midpoint.
    EXPECT_DOUBLE_EQ(vert.y, 15);
    // Disposing made to fail still releases the value and the stream.
    h->inject["AEGP_DisposeStreamValue"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    h->inject["AEGP_DisposeStream"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    EXPECT_NE(ss->AEGP_DisposeStreamValue(&v), 0);
    EXPECT_NE(ss->AEGP_DisposeStream(s), 0);
    EXPECT_EQ(host::liveSuiteObjects(), 0u);

    host::Layer* text = h->addLayer(*comp, AEGP_ObjectType_TEXT, "Text");
    // "A" differs from both keys, so the checks show that keys override the plain text, even at
    // -1, before the first key.
    text->text = "A";
    text->text_keys = {{0.0, "B"}, {1.0, "C"}};
    EXPECT_EQ(host::textAt(*text, -1), "B");
    EXPECT_EQ(host::textAt(*text, 0.99), "B");
    EXPECT_EQ(host::textAt(*text, 1.0), "C");

    const std::string dir = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host";
    std::filesystem::create_directories(dir);
    std::string err;
    ASSERT_EQ(h->save(dir + "/outline_keys.json", &err), PF_Err_NONE) << err;
    ASSERT_EQ(h->open(dir + "/outline_keys.json", &err), PF_Err_NONE) << err;
    // Layers are looked up afresh from the reopened project, not through the pointers taken before
    // open.
    host::Comp* c = h->firstComp();
    host::Layer* solid = nullptr;
    host::Layer* text2 = nullptr;
    // Sorts layers by type alone and keeps the last match, which is enough for a comp with one
    // text layer and one other layer.
    for (auto& l : c->layers)
        (l->object_type == AEGP_ObjectType_TEXT ? text2 : solid) = l.get();
    ASSERT_TRUE(solid && text2);
    ASSERT_EQ(solid->masks.size(), 1u);
    ASSERT_EQ(solid->masks[0]->outline_keys.size(), 3u);
    EXPECT_EQ(solid->masks[0]->outline_keys[2].outline.vertices.size(), 5u);
    // Repeats the midpoint check on the reloaded mask: getting 15 again needs both the key times
    // and the outlines to survive the round trip.
    EXPECT_DOUBLE_EQ(host::outlineAt(*solid->masks[0], 1.5).vertices[1].x, 15);
    ASSERT_EQ(text2->text_keys.size(), 2u);
    EXPECT_EQ(host::textAt(*text2, 2.0), "C");
}
