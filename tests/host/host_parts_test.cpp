// Masks, outlines and path data, collections, cameras, footage and the render suites.
#include "host_fixture.h"

#include <cmath>
#include <filesystem>

// Drives one mask through the suites a plug-in would use. The mask suite makes it, the stream
// suite hands out its outline as a value, the outline suite fills that value, and SetStreamValue
// gives it back to the stream. A second reading of the same stream then feeds the path data suite,
// which counts, measures and evaluates segments. The save and open at the end show that the
// outline is part of the project file.
TEST_F(HostFixture, MasksOutlinesAndPathData) {
    auto* lm = suite<AEGP_LayerMaskSuite6>(kAEGPLayerMaskSuite, 6);
    auto* mo = suite<AEGP_MaskOutlineSuite3>(kAEGPMaskOutlineSuite, 3);
    auto* ss = suite<AEGP_StreamSuite7>(kAEGPStreamSuite, 9);
    auto* pd = suite<PF_PathDataSuite1>(kPFPathDataSuite, 1);
    AEGP_LayerH lh = reinterpret_cast<AEGP_LayerH>(layer);
    AEGP_MaskRefH mask = nullptr;
    A_long index = -1;
    ASSERT_EQ(lm->AEGP_CreateNewMask(lh, &mask, &index), 0);
    // The index counts from 0 while the default name counts from 1, so the first mask is index 0
    // and "Mask 1".
    EXPECT_EQ(index, 0);
    char name[AEGP_MAX_ITEM_NAME_SIZE];
    lm->AEGP_GetMaskName(mask, name);
    EXPECT_STREQ(name, "Mask 1");

    // A 10 x 10 square through the outline stream's value.
    AEGP_StreamRefH s = nullptr;
    ASSERT_EQ(ss->AEGP_GetNewMaskStream(0, mask, AEGP_MaskStream_OUTLINE, &s), 0);
    AEGP_StreamType type = 0;
    ss->AEGP_GetStreamType(s, &type);
    EXPECT_EQ(type, AEGP_StreamType_MASK);
    AEGP_StreamValue2 v{};
    A_Time t{0, 100};
    ASSERT_EQ(ss->AEGP_GetNewStreamValue(0, s, AEGP_LTimeMode_CompTime, &t, 0, &v), 0);
    // The corners run in order round the square, so side i goes from corner i to corner i + 1, and
    // side 3 closes the square from (0,10) back to (0,0).
    const double square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (int i = 0; i < 4; ++i) {
        // The new outline is empty, so position i equals the current vertex count and the vertex
        // goes on the end. It has to exist before its coordinates can be set.
        ASSERT_EQ(mo->AEGP_CreateVertex(v.val.mask, i), 0);
        // The four zeros are the in and out tangents; without tangents the sides are straight
        // lines.
        AEGP_MaskVertex vert{square[i][0], square[i][1], 0, 0, 0, 0};
        ASSERT_EQ(mo->AEGP_SetMaskOutlineVertexInfo(v.val.mask, i, &vert), 0);
    }
    ASSERT_EQ(ss->AEGP_SetStreamValue(0, s, &v), 0);
    ss->AEGP_DisposeStreamValue(&v);
    // Looks at the host's own mask and not at the value, which shows that SetStreamValue reached
    // the layer.
    ASSERT_EQ(layer->masks[0]->outline.vertices.size(), 4u);

    AEGP_StreamValue2 again{};
    ASSERT_EQ(ss->AEGP_GetNewStreamValue(0, s, AEGP_LTimeMode_CompTime, &t, 0, &again), 0);
    // The path suite takes the value's mask handle under another type. Both suites therefore work
    // on one outline, and a change made through the outline suite shows at once in the segment
    // counts below.
    auto path = reinterpret_cast<PF_PathOutlinePtr>(again.val.mask);
    A_long segs = 0;
    ASSERT_EQ(pd->PF_PathNumSegments(nullptr, path, &segs), 0);
    EXPECT_EQ(segs, 4); // closed
    mo->AEGP_SetMaskOutlineOpen(again.val.mask, 1);
    pd->PF_PathNumSegments(nullptr, path, &segs);
    EXPECT_EQ(segs, 3); // open: n - 1
    // Closed again on purpose: segment 3 runs from the last vertex back to the first, and an open
    // outline of four vertices has just segments 0 to 2.
    mo->AEGP_SetMaskOutlineOpen(again.val.mask, 0);

    // Segment 1 runs (10,0) to (10,10); the curved segment 3 is longer than its chord.
    PF_PathSegPrepPtr prep = nullptr;
    // The prepared data belong to one segment. They are passed to the length and evaluation calls
    // for that segment and cleaned up before prep is used again for segment 3.
    ASSERT_EQ(pd->PF_PathPrepareSegLength(nullptr, path, 1, 50, &prep), 0);
    PF_FpLong len = 0, x = 0, y = 0;
    pd->PF_PathGetSegLength(nullptr, path, 1, &prep, &len);
    EXPECT_NEAR(len, 10, 1e-9);
    // A distance of 2.5 along segment 1, starting at (10,0) and going towards (10,10), lands on
    // (10, 2.5).
    pd->PF_PathEvalSegLength(nullptr, path, &prep, 1, 2.5, &x, &y);
    EXPECT_NEAR(x, 10, 1e-9);
    EXPECT_NEAR(y, 2.5, 1e-4); // arc length from 800 samples
    pd->PF_PathCleanupSegLength(nullptr, path, 1, &prep);
    AEGP_MaskVertex curved{0, 10, 0, 0, 0, -5};
    mo->AEGP_SetMaskOutlineVertexInfo(again.val.mask, 3, &curved);
    ASSERT_EQ(pd->PF_PathPrepareSegLength(nullptr, path, 3, 50, &prep), 0);
    pd->PF_PathGetSegLength(nullptr, path, 3, &prep, &len);
    EXPECT_GT(len, 10.0);
    // Evaluating at the full length must give the end of the segment. For segment 3 that is vertex
    // 0 at (0,0), so this also covers the wrap from the last vertex to the first.
    pd->PF_PathEvalSegLength(nullptr, path, &prep, 3, len, &x, &y);
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    pd->PF_PathCleanupSegLength(nullptr, path, 3, &prep);
    EXPECT_EQ(pd->PF_PathNumSegments(nullptr, nullptr, &segs), PF_Err_BAD_CALLBACK_PARAM);
    ss->AEGP_DisposeStreamValue(&again);
    ss->AEGP_DisposeStream(s);

    // Masks are saved and opened.
    std::string file = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host/masks.json";
    std::filesystem::create_directories(std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host");
    std::string err;
    ASSERT_EQ(h->save(file, &err), PF_Err_NONE) << err;
    ASSERT_EQ(h->open(file, &err), PF_Err_NONE) << err;
    // Opening a file replaces the project, so the layer is looked up again from the first
    // composition and the fixture's pointer is left alone.
    host::Layer* l2 = h->firstComp()->layers[0].get();
    ASSERT_EQ(l2->masks.size(), 1u);
    EXPECT_EQ(l2->masks[0]->outline.vertices.size(), 4u);
    EXPECT_EQ(l2->masks[0]->outline.vertices[2].x, 10);
    h->exit();
    // The streamed front() runs just when the expectation fails, which means the list has an entry
    // by then; it is not reached on an empty list.
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
}

// A layer's stream tree through the dynamic stream suite: root -> masks group and effects group;
// each mask a group of its outline, feather, opacity and expansion streams over the mask's own data.
TEST_F(HostFixture, LayerStreamGroupsHoldMasksAndEffects) {
    auto* ds = suite<AEGP_DynamicStreamSuite5>(kAEGPDynamicStreamSuite, 5);
    auto* ss = suite<AEGP_StreamSuite9>(kAEGPStreamSuite, 9);
    auto* lm = suite<AEGP_LayerMaskSuite6>(kAEGPLayerMaskSuite, 6);
    auto* mo = suite<AEGP_MaskOutlineSuite3>(kAEGPMaskOutlineSuite, 3);
    AEGP_LayerH lh = reinterpret_cast<AEGP_LayerH>(layer);
    // Two masks are needed so that a wrong index shows. The details below go on the second one,
    // while the first keeps its empty outline.
    for (int i = 0; i < 2; ++i) {
        AEGP_MaskRefH m = nullptr;
        ASSERT_EQ(lm->AEGP_CreateNewMask(lh, &m, nullptr), 0);
    }
    // Written straight into the host's object, so that the suite calls further down have to find
    // this data and not something they stored themselves.
    layer->masks[1]->outline.vertices = {{1, 2, 0, 0, 0, 0}, {3, 4, 0, 0, 0, 0}, {5, 6, 0, 0, 0, 0}};
    layer->in_point = 0.5;
    // Opacity rises from 20 at layer time 0 to 60 at layer time 1. With the in point at 0.5 a
    // mix-up of comp time and layer time gives a different number.
    layer->masks[1]->opacity.keys = {{0, {{20, 0, 0, 0}}}, {1, {{60, 0, 0, 0}}}};
    host::EffectInstance* e = apply();
    ASSERT_NE(e, nullptr);

    // These helpers report a failed call with EXPECT and carry on with their starting value.
    // Counts and indices start at -1, so a failed call can't pass for an empty group or a first
    // child.
    auto grouping = [&](AEGP_StreamRefH s) {
        AEGP_StreamGroupingType t = AEGP_StreamGroupingType_NONE;
        EXPECT_EQ(ds->AEGP_GetStreamGroupingType(s, &t), 0);
        return t;
    };
    auto count = [&](AEGP_StreamRefH s) {
        A_long n = -1;
        EXPECT_EQ(ds->AEGP_GetNumStreamsInGroup(s, &n), 0);
        return n;
    };
    auto match = [&](AEGP_StreamRefH s) {
        char m[AEGP_MAX_EFFECT_MATCH_NAME_SIZE] = {};
        EXPECT_EQ(ds->AEGP_GetMatchName(s, m), 0);
        return std::string(m);
    };
    // Returns a new stream reference, which the caller has to dispose of.
    auto child = [&](AEGP_StreamRefH s, A_long i) {
        AEGP_StreamRefH c = nullptr;
        EXPECT_EQ(ds->AEGP_GetNewStreamRefByIndex(0, s, i, &c), 0);
        return c;
    };
    auto indexInParent = [&](AEGP_StreamRefH s) {
        A_long i = -1;
        EXPECT_EQ(ds->AEGP_GetStreamIndexInParent(s, &i), 0);
        return i;
    };

    AEGP_StreamRefH root = nullptr;
    ASSERT_EQ(ds->AEGP_GetNewStreamRefForLayer(0, lh, &root), 0);
    EXPECT_EQ(grouping(root), AEGP_StreamGroupingType_NAMED_GROUP);
    // Child 0 is the masks group and child 1 the effects group.
    EXPECT_EQ(count(root), 2);
    EXPECT_EQ(match(root), "HOST AV Layer");
    AEGP_StreamRefH none = nullptr;
    // Index 2 is one past the last child and is refused. The root is the top of the tree, so
    // asking for its parent is refused too.
    EXPECT_EQ(ds->AEGP_GetNewStreamRefByIndex(0, root, 2, &none), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(ds->AEGP_GetNewParentStreamRef(0, root, &none), PF_Err_BAD_CALLBACK_PARAM);

    AEGP_StreamRefH masks = child(root, 0);
    EXPECT_EQ(grouping(masks), AEGP_StreamGroupingType_INDEXED_GROUP);
    EXPECT_EQ(match(masks), "HOST Masks");
    EXPECT_EQ(count(masks), 2);
    AEGP_StreamType type = -1;
    EXPECT_EQ(ss->AEGP_GetStreamType(masks, &type), 0);
    // A group carries no value of its own, so its stream type is NO_DATA.
    EXPECT_EQ(type, AEGP_StreamType_NO_DATA);

    // Each mask: its name, its place, and its four streams in order.
    struct Leaf {
        const char* match;
        AEGP_StreamType type;
        const char* name;
    };
    // Entry i describes child i of a mask group. The same order gives the indices used further
    // down: 0 for the outline, 1 for feather and 2 for opacity.
    const Leaf leaves[] = {{"HOST Mask Outline", AEGP_StreamType_MASK, "Mask Path"},
                           {"HOST Mask Feather", AEGP_StreamType_TwoD, "Mask Feather"},
                           {"HOST Mask Opacity", AEGP_StreamType_OneD, "Mask Opacity"},
                           {"HOST Mask Expansion", AEGP_StreamType_OneD, "Mask Expansion"}};
    for (A_long m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        AEGP_StreamRefH atom = child(masks, m);
        EXPECT_EQ(grouping(atom), AEGP_StreamGroupingType_NAMED_GROUP);
        EXPECT_EQ(match(atom), "HOST Mask");
        EXPECT_EQ(indexInParent(atom), m);
        char name[AEGP_MAX_STREAM_NAME_SIZE] = {};
        ss->AEGP_GetStreamName(atom, 0, name);
        EXPECT_EQ(std::string(name), "Mask " + std::to_string(m + 1));
        ASSERT_EQ(count(atom), 4);
        for (A_long i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            AEGP_StreamRefH leaf = child(atom, i);
            EXPECT_EQ(grouping(leaf), AEGP_StreamGroupingType_LEAF);
            // Asking a leaf for its children is no error; the answer is 0.
            EXPECT_EQ(count(leaf), 0);
            EXPECT_EQ(match(leaf), leaves[i].match);
            EXPECT_EQ(indexInParent(leaf), i);
            ss->AEGP_GetStreamType(leaf, &type);
            EXPECT_EQ(type, leaves[i].type);
            ss->AEGP_GetStreamName(leaf, 0, name);
            EXPECT_STREQ(name, leaves[i].name);
            // Walks back up from the leaf. Both mask groups share one match name, so the index in
            // the parent is what proves that the walk came back to mask m and not to its
            // neighbour.
            AEGP_StreamRefH parent = nullptr;
            ASSERT_EQ(ds->AEGP_GetNewParentStreamRef(0, leaf, &parent), 0);
            EXPECT_EQ(match(parent), "HOST Mask");
            EXPECT_EQ(indexInParent(parent), m);
            ss->AEGP_DisposeStream(parent);
            ss->AEGP_DisposeStream(leaf);
        }
        ss->AEGP_DisposeStream(atom);
    }

    // The second mask's outline read at a comp time is the mask's own outline; its opacity is read at
    // layer time (comp time minus the in point) and written back into the mask.
    AEGP_StreamRefH atom = child(masks, 1);
    AEGP_StreamRefH outline = child(atom, 0);
    AEGP_StreamValue2 v{};
    const A_Time t{100, 100}; // comp 1 s = layer 0.5 s
    ASSERT_EQ(ss->AEGP_GetNewStreamValue(0, outline, AEGP_LTimeMode_CompTime, &t, 0, &v), 0);
    A_long vertices = 0;
    mo->AEGP_GetMaskOutlineNumVertices(v.val.mask, &vertices);
    // The first mask has no vertices, so a count of 3 also proves that the right mask was read.
    EXPECT_EQ(vertices, 3);
    AEGP_MaskVertex vertex{};
    mo->AEGP_GetMaskOutlineVertexInfo(v.val.mask, 2, &vertex);
    EXPECT_EQ(vertex.x, 5);
    EXPECT_EQ(vertex.y, 6);
    ss->AEGP_DisposeStreamValue(&v);
    AEGP_StreamRefH opacity = child(atom, 2);
    ASSERT_EQ(ss->AEGP_GetNewStreamValue(0, opacity, AEGP_LTimeMode_CompTime, &t, 0, &v), 0);
    // Comp time 1 s less the in point of 0.5 s is layer time 0.5 s, halfway between the keys: 20 +
    // 0.5 * (60 - 20) = 40. Read at comp time the value would be 60.
    EXPECT_DOUBLE_EQ(v.val.one_d, 40);
    ss->AEGP_DisposeStreamValue(&v);
    AEGP_StreamRefH feather = child(atom, 1);
    // Feather has no keys, so the value set here becomes its constant value. The second number is
    // checked now and the first after the project is opened again.
    v.val.two_d = {3, 4};
    ASSERT_EQ(ss->AEGP_SetStreamValue(0, feather, &v), 0);
    EXPECT_EQ(layer->masks[1]->feather.value.v[1], 4);
    for (AEGP_StreamRefH s : {outline, opacity, feather, atom})
        ss->AEGP_DisposeStream(s);

    // The mask suite reaches the same streams, expansion included.
    AEGP_MaskRefH mask = nullptr;
    ASSERT_EQ(lm->AEGP_GetLayerMaskByIndex(lh, 1, &mask), 0);
    AEGP_StreamRefH expansion = nullptr;
    ASSERT_EQ(ss->AEGP_GetNewMaskStream(0, mask, AEGP_MaskStream_EXPANSION, &expansion), 0);
    EXPECT_EQ(match(expansion), "HOST Mask Expansion");
    // 404 names no mask stream, and the suite refuses it instead of returning some default stream.
    EXPECT_EQ(ss->AEGP_GetNewMaskStream(0, mask, 404, &none), PF_Err_BAD_CALLBACK_PARAM);
    ss->AEGP_DisposeStream(expansion);

    // The effects group holds the layer's effects, and an effect group's parent is that group.
    AEGP_StreamRefH effects = child(root, 1);
    EXPECT_EQ(grouping(effects), AEGP_StreamGroupingType_INDEXED_GROUP);
    EXPECT_EQ(match(effects), "HOST Effects");
    ASSERT_EQ(count(effects), 1);
    AEGP_StreamRefH group = child(effects, 0);
    EXPECT_EQ(match(group), kTestEffect);
    // An effect's group has P_COUNT children, the same count as its parameter list.
    EXPECT_EQ(count(group), P_COUNT);
    AEGP_StreamRefH parent = nullptr;
    ASSERT_EQ(ds->AEGP_GetNewParentStreamRef(0, group, &parent), 0);
    EXPECT_EQ(match(parent), "HOST Effects");
    ss->AEGP_DisposeStream(parent);
    ss->AEGP_DisposeStream(group);
    ss->AEGP_DisposeStream(effects);

    // A deleted mask's group is gone; the masks group counts what is left.
    AEGP_StreamRefH first = child(masks, 0);
    // This reference is taken before the mask is deleted, so that the test holds one that outlives
    // its mask. Using it must then give an error, but it still has to be disposed of.
    AEGP_MaskRefH firstMask = nullptr;
    ASSERT_EQ(lm->AEGP_GetLayerMaskByIndex(lh, 0, &firstMask), 0);
    ASSERT_EQ(lm->AEGP_DeleteMaskFromLayer(firstMask), 0);
    AEGP_StreamGroupingType gone = 0;
    EXPECT_EQ(ds->AEGP_GetStreamGroupingType(first, &gone), PF_Err_BAD_CALLBACK_PARAM);
    // The masks reference is older than the deletion as well, so a count of 1 shows that children
    // are counted at the time of the call.
    EXPECT_EQ(count(masks), 1);
    ss->AEGP_DisposeStream(first);
    ss->AEGP_DisposeStream(masks);
    ss->AEGP_DisposeStream(root);

    // Mask streams are saved and opened with the mask.
    std::string file = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host/mask_streams.json";
    std::filesystem::create_directories(std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host");
    std::string err;
    ASSERT_EQ(h->save(file, &err), PF_Err_NONE) << err;
    ASSERT_EQ(h->open(file, &err), PF_Err_NONE) << err;
    host::Layer* reopened = h->firstComp()->layers[0].get();
    ASSERT_EQ(reopened->masks.size(), 1u);
    // With the first mask deleted, the former second mask is now masks[0], so the feather and
    // opacity set above are expected here.
    EXPECT_EQ(reopened->masks[0]->feather.value.v[0], 3);
    ASSERT_EQ(reopened->masks[0]->opacity.keys.size(), 2u);
    EXPECT_EQ(reopened->masks[0]->opacity.keys[1].value.v[0], 60);
    EXPECT_EQ(reopened->masks[0]->expansion.value.v[0], 0);
    h->exit();
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
}

TEST_F(HostFixture, SelectionCollectionsCamerasAndFootage) {
    auto* cs = suite<AEGP_CompSuite14>(kAEGPCompSuite, 14);
    auto* co = suite<AEGP_CollectionSuite2>(kAEGPCollectionSuite, 2);
    AEGP_CompH ch = reinterpret_cast<AEGP_CompH>(comp);
    AEGP_Collection2H c = nullptr;
    ASSERT_EQ(co->AEGP_NewCollection(0, &c), 0);
    AEGP_CollectionItemV2 item{};
    item.type = AEGP_CollectionItemType_EFFECT;
    item.u.effect.layer.layerH = reinterpret_cast<AEGP_LayerH>(layer);
    item.u.effect.index = 0;
    ASSERT_EQ(co->AEGP_CollectionPushBack(c, &item), 0);
    ASSERT_EQ(cs->AEGP_SetSelection(ch, c), 0); // the host takes the collection
    // After SetSelection the caller no longer owns the collection, and disposing of it is an
    // error.
    EXPECT_EQ(co->AEGP_DisposeCollection(c), PF_Err_BAD_CALLBACK_PARAM);
    AEGP_Collection2H sel = nullptr;
    // This is a new collection owned by the caller, hence the dispose call below.
    ASSERT_EQ(cs->AEGP_GetNewCollectionFromCompSelection(0, ch, &sel), 0);
    A_u_long n = 0;
    co->AEGP_GetCollectionNumItems(sel, &n);
    ASSERT_EQ(n, 1u);
    AEGP_CollectionItemV2 got{};
    co->AEGP_GetCollectionItemByIndex(sel, 0, &got);
    EXPECT_EQ(got.type, AEGP_CollectionItemType_EFFECT);
    co->AEGP_DisposeCollection(sel);

    // Cameras: none until one is made; film size kept.
    auto* cam = suite<AEGP_CameraSuite2>(kAEGPCameraSuite, 2);
    host::EffectInstance* e = apply();
    AEGP_LayerH camera = nullptr;
    A_Time t{0, 100};
    cam->AEGP_GetCamera(host::Host::refOf(*e), &t, &camera);
    // With no camera layer the call leaves the handle null, which is how a plug-in learns that
    // there is none.
    EXPECT_EQ(camera, nullptr);
    A_FloatPoint centre{32, 16};
    ASSERT_EQ(cs->AEGP_CreateCameraInComp("Camera", ch, &centre, &camera), 0);
    AEGP_LayerH active = nullptr;
    cam->AEGP_GetCamera(host::Host::refOf(*e), &t, &active);
    EXPECT_EQ(active, camera);
    A_FpLong size = 24;
    ASSERT_EQ(cam->AEGP_SetCameraFilmSize(camera, AEGP_FilmSizeUnits_VERTICAL, &size), 0);
    AEGP_FilmSizeUnits units = 0;
    // Cleared so that the 24 expected below has to come from the getter.
    size = 0;
    cam->AEGP_GetCameraFilmSize(camera, &units, &size);
    EXPECT_EQ(units, AEGP_FilmSizeUnits_VERTICAL);
    EXPECT_EQ(size, 24);
    A_FpLong dist = 0;
    cam->AEGP_GetDefaultCameraDistanceToImagePlane(ch, &dist);
    // The image plane distance is half the width over the tangent of half the view angle. The comp
    // is 64 wide, and 39.6 * pi / 360 is 19.8 degrees in radians, so the result is 32 /
    // tan(19.8°), about 88.9.
    EXPECT_NEAR(dist, 32 / std::tan(39.6 * M_PI / 360.0), 1e-9);

    // Footage: a solid's signature; a PNG read, added to the project, rendered through the render suite.
    auto* fs = suite<AEGP_FootageSuite5>(kAEGPFootageSuite, 5);
    AEGP_FootageH solid = nullptr;
    ASSERT_EQ(fs->AEGP_GetMainFootageFromItem(reinterpret_cast<AEGP_ItemH>(layer->source), &solid), 0);
    A_u_long sig = 0;
    fs->AEGP_GetFootageSignature(solid, &sig);
    EXPECT_EQ(sig, AEGP_FOOTAGE_SIGNATURE_SOLID);

    // Alpha comes first, then red, green and blue: opaque pure green.
    const float green[4] = {1, 0, 1, 0};
    std::string png = std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host/green.png";
    std::filesystem::create_directories(std::string(QUORVALE_TEST_OUTPUT_DIR) + "/host");
    ASSERT_TRUE(writeFlatPng(png, 4, 2, green));
    // Widens the path char by char, which gives correct UTF-16 for ASCII paths.
    std::u16string upath(png.begin(), png.end());
    AEGP_FootageH foot = nullptr;
    ASSERT_EQ(fs->AEGP_NewFootage(0, reinterpret_cast<const A_UTF16Char*>(upath.c_str()), nullptr, nullptr, 0,
                                  nullptr, &foot),
              0);
    AEGP_ItemH fitem = nullptr;
    // The project item comes from this call, not from NewFootage, and the render options below are
    // built from an item.
    ASSERT_EQ(fs->AEGP_AddFootageToProject(foot, nullptr, &fitem), 0);
    std::u16string missing = u"/no/such.png";
    AEGP_FootageH none = nullptr;
    EXPECT_EQ(fs->AEGP_NewFootage(0, reinterpret_cast<const A_UTF16Char*>(missing.c_str()), nullptr, nullptr,
                                  0, nullptr, &none),
              PF_Err_BAD_CALLBACK_PARAM);

    auto* ro = suite<AEGP_RenderOptionsSuite4>(kAEGPRenderOptionsSuite, 4);
    auto* rs = suite<AEGP_RenderSuite4>(kAEGPRenderSuite, 4);
    auto* ws = suite<AEGP_WorldSuite2>(kAEGPWorldSuite, 3);
    // One case renders the 4 x 2 PNG as a 16-bit world, the other the whole 64 x 32 composition as
    // an 8-bit one. Size comes from the item, depth from the options.
    struct Case {
        AEGP_ItemH item;
        AEGP_WorldType type;
        A_long w, hgt;
        float expect_green;
    } cases[] = {{fitem, AEGP_WorldType_16, 4, 2, 1.f},
                 {reinterpret_cast<AEGP_ItemH>(comp->item), AEGP_WorldType_8, 64, 32, 1.f}};
    for (auto& c2 : cases) {
        AEGP_RenderOptionsH opts = nullptr;
        ASSERT_EQ(ro->AEGP_NewFromItem(0, c2.item, &opts), 0);
        ro->AEGP_SetWorldType(opts, c2.type);
        AEGP_FrameReceiptH receipt = nullptr;
        ASSERT_EQ(rs->AEGP_RenderAndCheckoutFrame(opts, nullptr, nullptr, &receipt), 0);
        AEGP_WorldH w = nullptr;
        // The world is reached through the receipt, so it is inspected before the frame is checked
        // in.
        ASSERT_EQ(rs->AEGP_GetReceiptWorld(receipt, &w), 0);
        A_long ww = 0, hh = 0;
        ws->AEGP_GetSize(w, &ww, &hh);
        EXPECT_EQ(ww, c2.w);
        EXPECT_EQ(hh, c2.hgt);
        AEGP_WorldType type = 0;
        ws->AEGP_GetType(w, &type);
        EXPECT_EQ(type, c2.type);
        PF_EffectWorld pw{};
        ws->AEGP_FillOutPFEffectWorld(w, &pw);
        EXPECT_EQ(pw.width, c2.w);
        rs->AEGP_CheckinFrame(receipt);
        // A receipt can be checked in once; the second attempt must be refused.
        EXPECT_EQ(rs->AEGP_CheckinFrame(receipt), PF_Err_BAD_CALLBACK_PARAM);
        ro->AEGP_Dispose(opts);
    }
    h->exit();
    EXPECT_TRUE(h->errors.empty()) << h->errors.front();
}
