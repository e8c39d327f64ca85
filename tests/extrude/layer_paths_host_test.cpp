// Masks and text read from the host layer, sampled by arc length, and extruded into meshes.
#include <cmath>
#include <string>

#include "host/src/text_layer.h"
#include "models/prepare/host_path_extrude.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "tests/render_inputs/render_inputs_fixture.h"
#include "tests/support/sim_params.h"

namespace {

// Puts masks or text on a layer of a test host, reads their outlines as sampled points and
// extrudes them into meshes, checking point counts, sizes, errors and releases. Read finds the
// layer, which sets the object type, then picks the mask or text reader by that type and takes the
// source size. Mesh tests go through Build, which fills the parameters and runs build_mesh on a
// fresh extrusion. Failures come from naming a host call in h->inject, with h->inject_skip letting
// some calls through first; a loop must clear both before its next case, or the old failure would
// still apply.
host::Outline rectangle(double x0, double y0, double x1, double y1, bool open = false) {
    host::Outline o;
    o.open = open;
    // The other four values of a vertex stay zero, so the sides are straight and the arc length of
    // a side is the distance between its corners.
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
        o.vertices.push_back(host::MaskVertex{x, y, 0, 0, 0, 0});
    return o;
}

class LayerPaths : public render_inputs_test::RenderInputsHost {
protected:
    // The effect is 200 x 100 and the solid 40 x 30, so a test can tell from source_width and
    // source_height which of the two the size was read from.
    void SetUp() override {
        RenderInputsHost::SetUp();
        in.width = 200;
        in.height = 100;
        key.in_data = &in;
        solid = AddSolid("Masks", {1, 1, 1, 1}, 40, 30);
    }

    host::Layer* AddText(const std::string& text) {
        host::Layer* l = h->addLayer(*comp, AEGP_ObjectType_TEXT, "Text");
        l->text = text;
        l->text_size = 40;
        return l;
    }

    // The object for a layer, found and read as the extrusion does.
    std::unique_ptr<particles::Quorvale_host_path_object> Read(const host::Layer* l, int samples = 50,
                                                               A_Err* err = nullptr) {
        auto o = std::make_unique<particles::Quorvale_host_path_object>(key, l->id);
        o->samples_per_segment = samples;
        // Has to come before the read, because it sets object_type, which picks the reader in the
        // next statement.
        EXPECT_EQ(o->find_source_layer(), A_Err(0));
        const A_Err e =
            o->object_type == AEGP_ObjectType_TEXT ? o->read_text_paths(0) : o->read_mask_paths(0);
        // The error is handed back instead of being expected to be zero, so a test can inspect the
        // object as a failed read left it. A caller that passes no err has to notice a failure
        // from the paths.
        if (err)
            *err = e;
        o->read_source_size();
        return o;
    }

    // Compared with the count of AEGP_DisposeMask calls; equal counts mean that the masks taken
    // were given back.
    std::size_t MasksTaken() const { return h->countCalls("AEGP_GetLayerMaskByIndex"); }

    host::Layer* solid = nullptr;
};

// A segment gives one point per sample and the outline ends with one more point. Four closed
// segments at 50 samples give 4 x 50 + 1 = 201 points, the three segments of the open outline give
// 3 x 50 + 1 = 151, and the repeated vertex leaves 4 x 10 + 1 = 41.
TEST_F(LayerPaths, MasksAreSampledByArcLengthOpenOnesEndOnTheirLastVertex) {
    struct Case {
        const char* name;
        host::Outline outline;
        int samples;
        std::size_t points;
        // A closed outline comes back to its first vertex, (0, 0), while the open one stops at its
        // fourth, (0, 10).
        render::vec2 last;
    };
    host::Outline repeated = rectangle(0, 0, 20, 10);
    // Puts a second (20, 0) right after the first, so the outline has five vertices and one
    // segment of no length.
    repeated.vertices.insert(repeated.vertices.begin() + 1, repeated.vertices[1]);
    const Case cases[] = {
        {"closed", rectangle(0, 0, 20, 10), 50, 201, {0, 0}},
        {"open", rectangle(0, 0, 20, 10, true), 50, 151, {0, 10}},
        {"one sample per segment", rectangle(0, 0, 20, 10), 1, 5, {0, 0}},
        {"a repeated vertex skips its segment", repeated, 10, 41, {0, 0}}, // 4 of 5 segments
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the masks of earlier cases would stay on the solid and there would be more
        // than one path.
        solid->masks.clear();
        h->addMask(*solid)->outline = c.outline;
        auto o = Read(solid, c.samples);
        EXPECT_EQ(o->object_type, AEGP_ObjectType_AV);
        ASSERT_EQ(o->paths.size(), 1u);
        const auto& p = o->paths[0];
        EXPECT_EQ(p.open, c.outline.open);
        // One vertex is stored per segment that is sampled: 4 for the closed rectangle, 3 for the
        // open one, whose last vertex starts no segment, and 4 of 5 for the outline with the
        // repeat, the one case with five vertices.
        EXPECT_EQ(p.path_vertices.size(), c.outline.vertices.size() - (c.outline.open ? 1 : 0) -
                                              (c.outline.vertices.size() == 5 ? 1 : 0));
        ASSERT_EQ(p.points.size(), c.points);
        EXPECT_EQ(o->all_points.size(), c.points);
        EXPECT_NEAR(p.points.back().x, c.last.x, 1e-4);
        EXPECT_NEAR(p.points.back().y, c.last.y, 1e-4);
        // With one sample per segment the points are the corners in order, so point 1 is (20, 0)
        // and point 2 is (20, 10).
        if (c.samples == 1) {
            // Only the start points.
            EXPECT_NEAR(p.points[1].x, 20, 1e-4);
            EXPECT_NEAR(p.points[2].y, 10, 1e-4);
        }
        // The source size is the solid's.
        EXPECT_EQ(o->source_width, 40);
        EXPECT_EQ(o->source_height, 30);
        EXPECT_EQ(MasksTaken(), h->countCalls("AEGP_DisposeMask"));
    }
}

// A repeat is dropped wherever its twin lies in the outline, not just next to it. The limit on
// comparisons is 4 x 600 = 2400, against about 180000 if each vertex were compared with all
// earlier ones, so a plain double loop would fail here.
TEST_F(LayerPaths, RepeatedVerticesAreFoundWithoutComparingEachWithAllEarlierOnes) {
    // A closed polygon of many distinct vertices, then the same polygon with every fourth vertex
    // repeating one stored long before (and one repeat written with -0 for 0).
    const int kVertices = 600;
    host::Outline distinct;
    for (int i = 0; i < kVertices; ++i) {
        const double a = 2.0 * M_PI * i / kVertices;
        // The points lie on an ellipse around (20, 15) with radii 15 and 10, so x stays at 5 or
        // more and the (0, 0) vertices put in below match none of them.
        distinct.vertices.push_back(
            host::MaskVertex{20 + 15 * std::cos(a), 15 + 10 * std::sin(a), 0, 0, 0, 0});
    }
    host::Outline repeats = distinct;
    std::size_t repeated = 0;
    // Runs over i = 300, 304, ... 596, which is 75 vertices, and copies from indices 15 to 89. The
    // sources are distinct, lie before index 300 and are not among the vertices 1, 2, 3 and 5
    // changed below, so each copy counts as exactly one repeat.
    for (int i = kVertices / 2; i < kVertices; i += 4, ++repeated)
        repeats.vertices[std::size_t(i)] = distinct.vertices[std::size_t(i / 4 - 60)];
    repeats.vertices[1] = host::MaskVertex{0, 0, 0, 0, 0, 0};
    // -0.0 equals 0.0 but has different bits, so a lookup that hashes or compares raw bytes would
    // miss this repeat. It brings the number of repeats to 76.
    repeats.vertices[2] = host::MaskVertex{-0.0, 0, 0, -0.0, 0, 0};
    ++repeated;
    // A vertex with a value that is not a number repeats nothing, not even itself.
    repeats.vertices[3] = host::MaskVertex{std::nan(""), 0, 0, 0, 0, 0};
    // Vertices 3 and 5 hold the same bits, yet NaN compares unequal to itself, so both are kept
    // and repeated is not raised.
    repeats.vertices[5] = repeats.vertices[3];

    for (const auto* outline : {&distinct, &repeats}) {
        SCOPED_TRACE(outline == &distinct ? "distinct" : "repeats");
        solid->masks.clear();
        h->addMask(*solid)->outline = *outline;
        auto o = Read(solid, 1);
        ASSERT_EQ(o->paths.size(), 1u);
        // 600 vertices stay for the distinct polygon and 600 - 76 = 524 for the other; at one
        // sample per segment the closing point makes that 601 and 525 points.
        const std::size_t kept = std::size_t(kVertices) - (outline == &distinct ? 0 : repeated);
        EXPECT_EQ(o->paths[0].path_vertices.size(), kept);
        EXPECT_EQ(o->paths[0].points.size(), kept + 1);
        // Each lookup compares a few stored vertices, not all earlier ones (about n * n / 2).
        EXPECT_LE(o->vertex_comparisons, std::size_t(4 * kVertices));
    }
}

TEST_F(LayerPaths, TextOutlinesAreClosedAndSizedByTheEffectLayer) {
    if (host::textFontPath().empty())
        GTEST_SKIP() << "no text font installed";
    auto o = Read(AddText("O"), 4);
    EXPECT_EQ(o->object_type, AEGP_ObjectType_TEXT);
    ASSERT_EQ(o->paths.size(), 2u); // outer and inner contour
    for (const auto& p : o->paths) {
        ASSERT_GT(p.points.size(), 8u);
        // Compared exactly, not within a tolerance: the last point of a text contour has to be the
        // first one again.
        EXPECT_EQ(p.points.front().x, p.points.back().x);
        EXPECT_EQ(p.points.front().y, p.points.back().y);
    }
    // For text the size is that of the effect's input, 200 x 100, where a mask takes the size of
    // its solid.
    EXPECT_EQ(o->source_width, 200);
    EXPECT_EQ(o->source_height, 100);
}

// Text is asked for at the text layer's own time, so a layer that starts later shows its keyed text
// from its own start.
TEST_F(LayerPaths, TextIsReadAtTheTextLayersTimeWithItsKeyedText) {
    if (host::textFontPath().empty())
        GTEST_SKIP() << "no text font installed";
    host::Layer* text = AddText("O");
    text->text_keys = {{0.0, "O"}, {1.0, "OO"}}; // two contours an "O"
    // Layer time is effect time less 0.5. At 1.2 the text layer is at 0.7, before the key at 1.0,
    // and still shows "O"; at 1.6 it is at 1.1 and shows "OO" with four contours. Reading at the
    // effect's time would give four contours at 1.2 already.
    text->in_point = 0.5;
    struct Case {
        float time; // of the effect (its layer starts with the composition)
        std::size_t outlines;
    } cases[] = {{0.2f, 2}, {1.2f, 2}, {1.6f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        particles::Quorvale_host_path_object o(key, text->id);
        o.samples_per_segment = 2;
        ASSERT_EQ(o.find_source_layer(), A_Err(0));
        ASSERT_EQ(o.read_text_paths(c.time), A_Err(0));
        EXPECT_EQ(o.paths.size(), c.outlines);
    }
    // A refused conversion reads nothing.
    h->inject["AEGP_ConvertCompToLayerTime"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    // A new object is needed, as the ones in the loop already hold paths and could not show that a
    // refused conversion leaves them empty.
    particles::Quorvale_host_path_object o(key, text->id);
    ASSERT_EQ(o.find_source_layer(), A_Err(0));
    EXPECT_EQ(o.read_text_paths(1.6f), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_TRUE(o.paths.empty());
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
    h->inject.clear();
}

// Masks are all or nothing: an error at any of these calls has to empty both paths and all_points,
// even if an outline was already converted, and still release the host's objects. The dispose
// calls are in the list too, so a failing release must not stop the others.
TEST_F(LayerPaths, AFailingMaskCallEndsTheReadAndReleasesWhatItTook) {
    const char* calls[] = {"AEGP_GetLayerNumMasks",
                           "AEGP_GetLayerMaskByIndex",
                           "AEGP_GetNewMaskStream",
                           "AEGP_GetNewStreamValue",
                           "AEGP_IsMaskOutlineOpen",
                           "AEGP_GetMaskOutlineNumSegments",
                           "AEGP_GetMaskOutlineVertexInfo",
                           "PF_PathPrepareSegLength",
                           "PF_PathGetSegLength",
                           "PF_PathEvalSegLength",
                           "PF_PathCleanupSegLength",
                           "AEGP_DisposeStreamValue",
                           "AEGP_DisposeStream",
                           "AEGP_DisposeMask"};
    h->addMask(*solid)->outline = rectangle(0, 0, 20, 10);
    h->addMask(*solid)->outline = rectangle(5, 5, 10, 10, true);
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        h->inject[call] = PF_Err_INTERNAL_STRUCT_DAMAGED;
        // The skip is the number of calls that succeed before the failure. With 1, the read
        // already holds something when it fails; the mask count gets 0, so its first call fails.
        h->inject_skip[call] =
            std::string(call) == "AEGP_GetLayerNumMasks" ? 0 : 1; // fail in the second mask
        A_Err err = 0;
        auto o = Read(solid, 4, &err);
        EXPECT_EQ(err, PF_Err_INTERNAL_STRUCT_DAMAGED);
        EXPECT_TRUE(o->paths.empty()); // never a partial outline set
        EXPECT_TRUE(o->all_points.empty());
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
        EXPECT_EQ(MasksTaken(), h->countCalls("AEGP_DisposeMask"));
        h->inject.clear();
        h->inject_skip.clear();
    }
    // Without failures both masks are read.
    A_Err err = 0;
    // Shows that the errors above came from the injected failures and not from the two outlines
    // themselves.
    EXPECT_EQ(Read(solid, 4, &err)->paths.size(), 2u);
    EXPECT_EQ(err, A_Err(0));
}

// Unlike masks, text keeps its partial result: the paths and points taken before the error stay in
// the object, next to the error code. A caller that wants whole outlines has to check the error.
TEST_F(LayerPaths, AFailingTextCallStopsTheReadKeepingThePointsTaken) {
    if (host::textFontPath().empty())
        GTEST_SKIP() << "no text font installed";
    host::Layer* text = AddText("O");
    struct Case {
        const char* call;
        int skip;
        std::size_t paths;
        // Zero means that the count is not checked, not that the outline must be empty.
        std::size_t first_points; // of the first outline
    };
    const Case cases[] = {
        {"AEGP_GetNewTextOutlines", 0, 0, 0},    {"AEGP_GetNumTextOutlines", 0, 0, 0},
        {"AEGP_GetIndexedTextOutline", 1, 2, 0}, {"PF_PathNumSegments", 0, 2, 0},
        {"PF_PathEvalSegLength", 3, 2, 6}, // 3 points, 2 repeated, closed
        {"AEGP_DisposeTextOutlines", 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        h->inject[c.call] = PF_Err_INTERNAL_STRUCT_DAMAGED;
        h->inject_skip[c.call] = c.skip;
        A_Err err = 0;
        auto o = Read(text, 5, &err);
        EXPECT_EQ(err, PF_Err_INTERNAL_STRUCT_DAMAGED);
        ASSERT_EQ(o->paths.size(), c.paths);
        // A failing dispose comes after the points have been read, so it is left out here and
        // checked below for the opposite: its second outline does have points.
        if (c.paths == 2 && std::string(c.call) != "AEGP_DisposeTextOutlines") {
            EXPECT_TRUE(o->paths[1].points.empty()); // later outlines get nothing
            if (c.first_points > 0) {
                // Five samples were asked for and the fourth evaluation fails. Points 0 to 2 are
                // real, 3 and 4 repeat point 2, and the closing point makes six.
                const auto& p = o->paths[0].points;
                ASSERT_EQ(p.size(), c.first_points);
                EXPECT_EQ(p[3].x, p[2].x);
                EXPECT_EQ(p[4].y, p[2].y);
            }
        }
        if (std::string(c.call) == "AEGP_DisposeTextOutlines") {
            EXPECT_FALSE(o->paths[1].points.empty());
        }
        EXPECT_EQ(host::liveSuiteObjects(), 0u);
        h->inject.clear();
        h->inject_skip.clear();
    }
}

// A missing layer is not an error: both calls return zero, and the sign of it is object_type
// staying at -1 with no paths.
TEST_F(LayerPaths, ALayerThatIsNotThereReadsNothing) {
    particles::Quorvale_host_path_object o(key, 999);
    EXPECT_EQ(o.find_source_layer(), A_Err(0));
    EXPECT_EQ(o.object_type, -1);
    EXPECT_EQ(o.read_mask_paths(0), A_Err(0));
    EXPECT_TRUE(o.paths.empty());
}

// ---- Meshes ----

class LayerMesh : public LayerPaths {
protected:
    // Returns what build_mesh returns: true means that no mesh was built, so tests of a good mesh
    // assert false. The result stays in extrude for the test to look at.
    bool Build(const host::Layer* l, float depth, float bevel_depth, float bevel_distance, float segments = 2,
               float subdivision = 2) {
        data.layerDepth = pool.Number(depth);
        data.extrudeBevelDepth = pool.Number(bevel_depth);
        data.extrudeBevelDistance = pool.Number(bevel_distance);
        data.extrudeBevelSegments = pool.Number(segments);
        data.layerSubdivision = pool.Number(subdivision);
        data.layerPathOffset = pool.Number(0);
        // Made anew on each call, so no outlines or faces of an earlier Build carry over.
        extrude = std::make_unique<particles::Quorvale_host_path_extrude>(key, l->id);
        extrude->use_quads = true;
        return extrude->build_mesh(data, 0);
    }

    // Declared before data and extrude, so it is destroyed after them and the parameters it handed
    // out outlast their users.
    test_support::SimParamPool pool;
    SimModelData data;
    std::unique_ptr<particles::Quorvale_host_path_extrude> extrude;
};

TEST_F(LayerMesh, ARectangularMaskBecomesACapWallAndBackCap) {
    h->addMask(*solid)->outline = rectangle(5, 5, 35, 25);
    ASSERT_FALSE(Build(solid, 50, 0, 0));
    const obj_reader::object& o = extrude->object;
    EXPECT_EQ(o.materials, (std::vector<std::string>{"A", "A", "A", "B"}));
    ASSERT_EQ(o.material_starts.size(), 4u);
    EXPECT_EQ(o.mtllibs, (std::vector<std::string>{"B"}));
    ASSERT_GE(o.texcoords.size(), 3u);
    // The last three texture coordinates are a fixed triple, appended after those of the mesh.
    const auto* t = &o.texcoords[o.texcoords.size() - 3];
    EXPECT_EQ(t[0].x, 0.0f);
    EXPECT_EQ(t[1].x, 0.5f);
    EXPECT_EQ(t[2].y, 1.0f);
    // A finished mesh has a closing entry in face_starts, equal to the number of corners, so the
    // end of the last face can be read like that of the others.
    EXPECT_EQ(o.face_starts.back(), std::int32_t(o.triplets.size()));
    // The last material start equals the face count, so the fourth entry, "B", covers no faces and
    // marks where the third group ends.
    EXPECT_EQ(o.material_starts.back(), o.face_count());
    for (const auto& p : o.positions)
        EXPECT_TRUE(p.z == 0 || p.z == 50);
}

// A subdivision of 0.5 is raised to one sample per segment, which gives 4 + 1 = 5 points. Bevel
// segments of 0 and 1 both end at two rings: 4 points x (cap + 2 rings) = 12 positions.
TEST_F(LayerMesh, BevelSegmentsAndSubdivisionAreLimited) {
    h->addMask(*solid)->outline = rectangle(5, 5, 35, 25);
    for (float segments : {0.0f, 1.0f}) {
        SCOPED_TRACE(segments);
        ASSERT_FALSE(Build(solid, 0, 5, 5, segments, 0.5f));
        // One point per segment: four contour points; two bevel rings after the cap.
        EXPECT_EQ(extrude->path_object.paths[0].points.size(), 5u);
        EXPECT_EQ(extrude->object.positions.size(), 4u * 3u);
    }
}

// Six corners per outline point and ring, over the rings plus four: the largest mesh that keeps
// 32-bit indices is built, one point more is refused.
TEST(ExtrusionIndices, MeshesPast32BitIndicesAreRefused) {
    // The corner count is 6 x points x (rings + 4). The second row gives 6 x 262137 x 65538, about
    // 1.03e11, which cut to 32 bits would be 393132 and seem to fit, so the check needs wider
    // arithmetic. The fourth row is 36 x 59652324 = 2^31 + 16, just too many. No points fit with
    // any number of rings.
    const struct {
        std::size_t points;
        int rings;
        bool fits;
    } cases[] = {
        {4, 65534, true},              // a rectangle in the most rings
        {4 * 65534 + 1, 65534, false}, // its outline at the most samples per segment
        {59652323, 2, true},           // 36 x 59652323 = 2^31 - 20
        {59652324, 2, false},
        {0, 65534, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(particles::extrusion_fits_32bit_indices(c.points, c.rings), c.fits)
            << c.points << " " << c.rings;
}

TEST_F(LayerMesh, NoOutlinesLeaveTheCallerItsBox) {
    EXPECT_TRUE(Build(AddText(" "), 10, 0, 0));
    EXPECT_TRUE(Build(solid, 10, 0, 0)); // no masks
    // Uses the parameters that the Build calls above left in data, so it has to come after them.
    particles::Quorvale_host_path_extrude missing(key, 999);
    EXPECT_TRUE(missing.build_mesh(data, 0));
    h->addMask(*solid)->outline = rectangle(5, 5, 35, 25);
    // The mask added just before is valid, so the refusal that follows comes from the failing
    // vertex call alone.
    h->inject["AEGP_GetMaskOutlineVertexInfo"] = PF_Err_INTERNAL_STRUCT_DAMAGED;
    EXPECT_TRUE(Build(solid, 10, 0, 0)); // an outline set that could not be read whole
    EXPECT_EQ(host::liveSuiteObjects(), 0u);
}

} // namespace
