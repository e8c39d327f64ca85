// The rules the peripheral layers and the preset apply share, on their own: how far points move when
// the composition size differs, preset masks turned into outlines, packed sizes, UTF-16 paths to
// UTF-8, light types, and the folders a preset's file paths may name.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/presets/CompLayerUtilities.h"
#include "framework/json/GRFX_JsonItem.h"
#include "nodes/data_handlers/FilePathDataHandler.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "nodes/data_handlers/PresetLayerHandler.h"
#include "tests/support/scratch_dir.h"

namespace {

// Runs tables of inputs and expected results through the free functions and data handlers of
// presets, without applying an effect. JSON inputs come from literals parsed by Json, which
// returns the owner of the whole tree; elements looked up in it are pointers into that tree, so
// the owner has to stay alive while they are used. Handlers get sizes and folders indirectly: a
// PresetsPeripheralsNodeData is set on a PresetEffectHandler, and the data handler holds a pointer
// to that one. The path test needs real files, so it works in a scratch directory.
std::unique_ptr<GRFX_JsonItem> Json(const std::string& text) {
    auto item = std::make_unique<GRFX_JsonItem>();
    EXPECT_TRUE(item->Parse(text)) << text;
    return item;
}

// The shift is (composition - preset) / 2 per axis, so content centred in the preset's size stays
// centred in the new one. 1280 - 1920 = -640 gives dx -320, and the two axes are independent of
// each other.
TEST(PresetSizeShift, HalfTheDifferenceWheneverEitherExtentDiffers) {
    struct Case {
        const char* what;
        int preset[2];
        int comp[2];
        int dx, dy;
    };
    // The odd cases pin the rounding. 1281 - 1920 = -639 must give -319, where rounding down would
    // give -320; 201 - 100 = 101 must give 50.
    const Case cases[] = {
        {"smaller", {1920, 1080}, {1280, 720}, -320, -180},
        {"taller only", {1920, 1080}, {1920, 1200}, 0, 60},
        {"wider only", {1920, 1080}, {2000, 1080}, 40, 0},
        {"same size", {1920, 1080}, {1920, 1080}, 0, 0},
        {"odd differences toward zero", {1920, 1080}, {1281, 721}, -319, -179},
        {"odd growth toward zero", {100, 50}, {201, 81}, 50, 15},
    };
    for (const Case& c : cases) {
        const PresetShift shift = PresetSizeShift(c.preset[0], c.preset[1], c.comp[0], c.comp[1]);
        EXPECT_EQ(shift.dx, c.dx) << c.what;
        EXPECT_EQ(shift.dy, c.dy) << c.what;
        // The overload that reads the peripheral data must agree with the one taking four numbers.
        // The extents are narrowed to 16 bits here, so values in the table must not exceed 32767.
        PresetsPeripheralsNodeData sizes;
        sizes.presetWidth = std::int16_t(c.preset[0]);
        sizes.presetHeight = std::int16_t(c.preset[1]);
        sizes.compWidth = std::int16_t(c.comp[0]);
        sizes.compHeight = std::int16_t(c.comp[1]);
        EXPECT_EQ(PresetSizeShift(sizes).dx, c.dx) << c.what;
        EXPECT_EQ(PresetSizeShift(sizes).dy, c.dy) << c.what;
    }
}

// Points move by the shift; z and values that are no point stay.
TEST(PresetSizeShift, MovesOnlyPoints) {
    struct Case {
        const char* element;
        const char* moved;
    };
    // With a shift of (-320, -180), [960, 540, 7] becomes [640, 360, 7]. A bare number, a list of
    // one, a list whose first member is text and an element without a value must come back
    // unchanged, so the function has to check the shape before it touches x and y.
    const Case cases[] = {
        {R"({"time": 0, "value": [960, 540, 7]})", R"({"time":0,"value":[640,360,7]})"},
        {R"({"time": 0, "value": [960, 540]})", R"({"time":0,"value":[640,360]})"},
        {R"({"time": 0, "value": 5})", R"({"time":0,"value":5})"},
        {R"({"time": 0, "value": [960]})", R"({"time":0,"value":[960]})"},
        {R"({"time": 0, "value": ["a", 1]})", R"({"time":0,"value":["a",1]})"},
        {R"({"time": 0})", R"({"time":0})"},
    };
    for (const Case& c : cases) {
        auto element = Json(c.element);
        PresetShiftPoint(element.get(), PresetShift{-320, -180});
        std::string text;
        // Both sides go through Parse and Stringify, so spacing in the literals does not count and
        // the whole element is compared, time included.
        element->Stringify(&text);
        std::string expected;
        Json(c.moved)->Stringify(&expected);
        EXPECT_EQ(text, expected) << c.element;
    }
}

// The node origins and the layer positions follow the same rule.
TEST(PresetSizeShift, OriginHandlersFollowTheRule) {
    // Only the height differs: (1200 - 1080) / 2 = 60. x therefore has to stay at 960 while y goes
    // from 540 to 600.
    PresetsPeripheralsNodeData sizes;
    sizes.presetWidth = 1920;
    sizes.presetHeight = 1080;
    sizes.compWidth = 1920;
    sizes.compHeight = 1200;
    PresetEffectHandler owner;
    owner.SetPeripheralData(&sizes);
    OriginXYDataHandler node;
    node.presetHandler = &owner;
    OriginXYZDataHandler layerPosition;
    layerPosition.presetHandler = &owner;
    for (ControlsDataFunctions* handler :
         {static_cast<ControlsDataFunctions*>(&node), static_cast<ControlsDataFunctions*>(&layerPosition)}) {
        // A new element for each handler, because the value is adjusted in place; a shared one
        // would reach y = 660 on the second pass.
        auto element = Json(R"({"time": 0, "value": [960, 540, 0]})");
        handler->AdjustValueForLayer(element.get());
        EXPECT_EQ((*(*element)("value"))[0]->number, 960);
        EXPECT_EQ((*(*element)("value"))[1]->number, 600);
    }
    // Without sizes nothing moves.
    OriginXYZDataHandler alone;
    // This handler was given no presetHandler, so it has nowhere to read sizes from and must leave
    // y at 2.
    auto element = Json(R"({"time": 0, "value": [1, 2]})");
    alone.AdjustValueForLayer(element.get());
    EXPECT_EQ((*(*element)("value"))[1]->number, 2);
}

// The width sits in the low 16 bits and the height above it: 1920 x 1080 packs to 1080 * 65536 +
// 1920 = 70780800. The lopsided pairs, 30000 x 1 and 1 x 30000, show up any mixing of the two
// halves.
TEST(PresetPackSize, WidthLowHeightHigh) {
    for (const auto& [w, hgt] :
         {std::pair{1920, 1080}, std::pair{0, 0}, std::pair{30000, 1}, std::pair{1, 30000}}) {
        const std::int32_t packed = PresetPackSize(w, hgt);
        // Checks the layout itself. The two accessors alone would still pass if packing and
        // unpacking swapped the halves together.
        EXPECT_EQ(packed & 0xFFFF, w);
        EXPECT_EQ(PresetPackedWidth(packed), w);
        EXPECT_EQ(PresetPackedHeight(packed), hgt);
    }
}

TEST(PresetMaskOutline, TurnsMasksIntoOutlinesOrRefusesThem) {
    struct Case {
        const char* what;
        const char* mask;
        bool accepted;
        bool open;
        std::vector<PF_PathVertex> vertices;
    };
    // The vertices move by the shift (5, -2), so [10, 20] becomes (15, 18), while the tangents are
    // copied as they are. A mask is refused when one of the three lists is absent, when their
    // lengths differ, or when a vertex is not exactly two numbers. Three empty lists of equal
    // length are a valid, empty outline.
    const Case cases[] = {
        {"closed, shifted, tangents kept",
         R"({"vertices": [[10, 20], [30, 40]], "in_tan": [[1, 2], [3, 4]], "out_tan": [[-1, -2], [-3, -4]]})",
         true,
         false,
         {{15, 18, 1, 2, -1, -2}, {35, 38, 3, 4, -3, -4}}},
        {"open",
         R"({"vertices": [[0, 0], [5, 5], [9, 0]], "in_tan": [[0, 0], [0, 0], [0, 0]],
                     "out_tan": [[0, 0], [0, 0], [0, 0]], "open": 1})",
         true,
         true,
         {{5, -2, 0, 0, 0, 0}, {10, 3, 0, 0, 0, 0}, {14, -2, 0, 0, 0, 0}}},
        {"empty", R"({"vertices": [], "in_tan": [], "out_tan": []})", true, false, {}},
        {"in_tan shorter",
         R"({"vertices": [[1, 1], [2, 2]], "in_tan": [[0, 0]], "out_tan": [[0, 0], [0, 0]]})",
         false,
         false,
         {}},
        {"out_tan longer",
         R"({"vertices": [[1, 1]], "in_tan": [[0, 0]], "out_tan": [[0, 0], [0, 0]]})",
         false,
         false,
         {}},
        {"no out_tan", R"({"vertices": [[1, 1]], "in_tan": [[0, 0]]})", false, false, {}},
        {"vertex no pair",
         R"({"vertices": [[1, 1, 1]], "in_tan": [[0, 0]], "out_tan": [[0, 0]]})",
         false,
         false,
         {}},
        {"vertex text",
         R"({"vertices": [["1", 1]], "in_tan": [[0, 0]], "out_tan": [[0, 0]]})",
         false,
         false,
         {}},
        {"no object", R"([[1, 1]])", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mask = Json(c.mask);
        Quorvale_path_data_per outline;
        // A vertex already in the outline tells three results apart: an accepted mask replaces it,
        // so "empty" ends with no vertices; appending would leave it in front; and a refused mask
        // must leave it there.
        outline.vertices.push_back(PF_PathVertex{99, 99, 0, 0, 0, 0});
        ASSERT_EQ(PresetMaskOutline(mask.get(), PresetShift{5, -2}, &outline), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(outline.vertices.size(), 1u); // untouched
            continue;
        }
        EXPECT_EQ(outline.open, c.open);
        ASSERT_EQ(outline.vertices.size(), c.vertices.size());
        for (std::size_t i = 0; i < c.vertices.size(); ++i) {
            const PF_PathVertex& a = outline.vertices[i];
            const PF_PathVertex& b = c.vertices[i];
            // Comparing six doubles as one array checks position and both tangents at once and
            // prints them together on failure.
            EXPECT_EQ((std::array<double, 6>{a.x, a.y, a.tan_in_x, a.tan_in_y, a.tan_out_x, a.tan_out_y}),
                      (std::array<double, 6>{b.x, b.y, b.tan_in_x, b.tan_in_y, b.tan_out_x, b.tan_out_y}))
                << i;
        }
    }
    // The null mask has to be refused before the outline is used, since that pointer is null here
    // too.
    EXPECT_FALSE(PresetMaskOutline(nullptr, PresetShift{}, nullptr));
}

TEST(PresetUTF8, CodePointsAndSurrogates) {
    struct Point {
        std::uint32_t codePoint;
        std::string utf8;
    };
    // The points sit on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800,
    // 0xFFFF and 0x10000. Surrogates and numbers above 0x10FFFF are no characters and must add
    // nothing.
    const Point points[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, ""},
        {0xD800, ""},
        {0xDFFF, ""},
    };
    for (const Point& p : points) {
        // Text already in the string shows that the bytes are appended, and that a refused code
        // point leaves the string as it was.
        std::string out = "x";
        AppendUTF8(p.codePoint, out);
        EXPECT_EQ(out, "x" + p.utf8) << std::hex << p.codePoint;
    }

    struct Path {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    };
    // A high and a low surrogate combine: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. A half without its partner disappears, with no replacement character, and the text
    // around it stays. After two highs the first is dropped and the second must still pair with
    // the low one.
    const Path paths[] = {
        {"plain", u"/a/clip.mov", "/a/clip.mov"},
        {"accents", u"/caf\u00e9/\u20ac.mov", "/caf\xC3\xA9/\xE2\x82\xAC.mov"},
        {"pair", u"/\U0001F600.png", "/\xF0\x9F\x98\x80.png"},
        {"lone high dropped", std::u16string{u'a', char16_t(0xD83D), u'b'}, "ab"},
        {"lone low dropped", std::u16string{u'a', char16_t(0xDE00), u'b'}, "ab"},
        {"high at the end dropped", std::u16string{u'a', char16_t(0xD83D)}, "a"},
        {"two highs, then low", std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
         "\xF0\x9F\x98\x80"},
    };
    for (const Path& p : paths)
        EXPECT_EQ(PresetUTF16ToUTF8(p.utf16), p.utf8) << p.what;
}

TEST(PresetLightType, ExactNamesElsePoint) {
    // Matching is by the whole text: another case or a trailing space is enough to miss. What
    // matches nothing, the empty text included, falls back to 2, the number of "point".
    const std::pair<const char*, int> cases[] = {{"parallel", 0}, {"spot", 1},  {"point", 2},
                                                 {"ambient", 3},  {"Point", 2}, {"", 2},
                                                 {"SPOT", 2},     {"spot ", 2}, {"camera", 2}};
    for (const auto& [text, type] : cases)
        EXPECT_EQ(preset_to_light_type(text), type) << '"' << text << '"';
}

// The folders of the applied preset, on top of the two preset folders: its own resource folder and
// the presets root; nothing else, and nothing that leads out of them.
class PresetFilePaths : public test_support::ScratchDirTest {};

TEST_F(PresetFilePaths, AcceptsTheAppliedPresetsFoldersOnly) {
    namespace fs = std::filesystem;
    // The resource folder lies inside the presets root, as a preset's own folder would, while
    // "outside" is a sibling of the root.
    const fs::path root = dir_ / "root";
    const fs::path resource = dir_ / "root" / "Fire";
    const fs::path outside = dir_ / "outside";
    for (const fs::path& folder : {root / "All presets/Materials/Objects",
                                   resource / "All presets/Materials/Objects", resource / "sub", outside})
        fs::create_directories(folder);
    write("root/All presets/Materials/Objects/rock.obj", "o");
    write("root/Fire/All presets/Materials/Objects/tree.obj", "o");
    write("root/Fire/leaf.obj", "o");
    write("outside/secret.obj", "o");
    std::error_code ec;
    // The link's own path is inside the resource folder and only its target is outside, so
    // checking the path's text alone would accept it.
    fs::create_symlink(outside / "secret.obj", resource / "All presets/Materials/Objects/link.obj", ec);
    // Without the link the case below would be refused merely because the file is missing, and
    // would prove nothing.
    ASSERT_FALSE(ec) << ec.message();

    PresetsPeripheralsNodeData folders;
    folders.presetsRoot = root.string();
    folders.resourceFolder = resource.string();
    PresetEffectHandler owner;
    owner.SetPeripheralData(&folders);

    struct Case {
        const char* what;
        std::string value;
        std::string path; // empty: refused
    };
    // The leaf.obj cases show the fallback to the bare file name in the resource folder when the
    // longer path does not exist there. The dot-dot value, taken from the presets root, resolves
    // to the existing outside/secret.obj, so its refusal is due to where it leads.
    const Case cases[] = {
        {"in the resource folder", "/All presets/Materials/Objects/tree.obj",
         (resource / "All presets/Materials/Objects/tree.obj").string()},
        {"by its name in the resource folder", "/All presets/Materials/Objects/leaf.obj",
         (resource / "leaf.obj").string()},
        {"by its name, folder with a separator", "leaf.obj", (resource / "leaf.obj").string()},
        {"under the presets root", "/All presets/Materials/Objects/rock.obj",
         (root / "All presets/Materials/Objects/rock.obj").string()},
        {"dot-dot out of both", "/All presets/../../outside/secret.obj", ""},
        {"a link leading out", "/All presets/Materials/Objects/link.obj", ""},
    };
    for (const Case& c : cases) {
        FilePathDataHandler handler(&owner);
        // A path set beforehand shows that a refused value also clears the old one: the expected
        // path is then empty, not /before.obj.
        handler.SetPath("/before.obj");
        auto value = Json("\"" + c.value + "\"");
        EXPECT_EQ(handler.SetDataWithJson(value.get()), !c.path.empty()) << c.what;
        EXPECT_EQ(handler.filePath.path, c.path) << c.what;
    }

    // Without folders of the applied preset, none of them is accepted.
    PresetsPeripheralsNodeData none;
    PresetEffectHandler bare;
    bare.SetPeripheralData(&none);
    FilePathDataHandler handler(&bare);
    // The full path of a file that exists, so that the refusal comes from the folders and not from
    // a missing file.
    auto value = Json("\"" + (root / "All presets/Materials/Objects/rock.obj").string() + "\"");
    EXPECT_FALSE(handler.SetDataWithJson(value.get()));
    // An empty or a relative folder must admit nothing; treated as a prefix, the empty one would
    // match any path.
    const std::string unusable[] = {"", "relative"};
    EXPECT_EQ(AcceptPresetPathIn((root / "x.obj").string(), unusable), "");
    const std::string rootOnly[] = {root.string()};
    // x.obj was never created, so acceptance depends on the location and not on the file being
    // there.
    EXPECT_EQ(AcceptPresetPathIn((root / "x.obj").string(), rootOnly), (root / "x.obj").string());
}

} // namespace
