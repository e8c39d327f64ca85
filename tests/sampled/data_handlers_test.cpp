// Parameter data handlers without a host: the stored payloads byte by byte, the checks on stored
// payloads, colour-graph entries, and the preset values of graphs, texts, layers, popups and origins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/json/GRFX_JsonItem.h"
#include "nodes/data_handlers/ParamDataHandlers.h"
#include "nodes/data_handlers/PresetPeripherals.h"
#include "tests/sampled/sampled_test_util.h"

namespace {

std::vector<unsigned char> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<unsigned char> bytes(words.size() * 4);
    std::size_t i = 0;
    for (std::uint32_t w : words) {
        std::memcpy(bytes.data() + i, &w, 4);
        i += 4;
    }
    return bytes;
}

std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// An entry's fields in stored order: position, red, green, blue, alpha.
std::vector<float> Components(const ColorGraphEntry& e) {
    return {e.position, e.red, e.green, e.blue, e.alpha};
}

std::unique_ptr<GRFX_JsonItem> Json(const char* text) {
    auto item = std::make_unique<GRFX_JsonItem>();
    EXPECT_TRUE(item->Parse(text)) << text;
    return item;
}

std::string Text(GRFX_JsonItem* item) {
    std::unique_ptr<GRFX_JsonItem> owned(item);
    std::string out;
    if (owned)
        owned->Stringify(&out);
    return out;
}

} // namespace

// Stored payloads and handle sizes.
TEST(DataHandlerPayloads, GoldenBytes) {
    LineGraphDataHandler line;
    line.mode = 1;
    line.MergePoint(0.0f, 0.5f);
    line.MergePoint(1.0f, 2.0f);
    EXPECT_EQ(line.Payload(), Words({1, 2, Bits(0), Bits(0.5f), Bits(1), Bits(2)}));
    EXPECT_EQ(line.StoredBlock(1).size(), 8u * 2 + 64);
    LineGraphDataHandler emptyLine;
    EXPECT_EQ(emptyLine.Payload(), Words({0, 0, 0, 0}));
    EXPECT_EQ(emptyLine.StoredBlock(1).size(), 72u);

    // Floats are written in their shortest form.
    LineGraphDataHandler tenth;
    tenth.MergePoint(0.1f, 0.3f);
    EXPECT_EQ(Text(tenth.GetDataToJson()),
              Text(Json("{\"time\": 0, \"value\": {\"type\": 0, \"points\": [[0.1, 0.3]]}}").release()));

    ColorGraphDataHandler colour;
    colour.mode = 3;
    colour.entries.push_back({0.5f, 1, 0.25f, 0.5f, 0.75f}); // red, green, blue, alpha
    EXPECT_EQ(colour.Payload(),
              Words({1, 1, 31415926, 3, 1, Bits(0.5f), Bits(1), Bits(0.25f), Bits(0.5f), Bits(0.75f)}));
    EXPECT_EQ(colour.StoredBlock(1).size(), 20u + 76);
    ColorGraphDataHandler emptyColour;
    EXPECT_EQ(emptyColour.Payload().size(), 40u);
    EXPECT_EQ(emptyColour.StoredBlock(1).size(), 96u);

    TextDataHandler text;
    text.text = "Layer";
    EXPECT_EQ(text.Payload(), (std::vector<unsigned char>{'L', 'a', 'y', 'e', 'r', 0}));
    EXPECT_EQ(text.StoredBlock(1).size(), 5u + 57);

    // The header: 1, 1, magic, content kind 0, the unique number, the length, inline.
    const std::vector<unsigned char> block = line.StoredBlock(0x1122334455667788ull);
    GRFX_ArbBlockView view;
    ASSERT_EQ(GRFX_ReadArbBlock(block.data(), block.size(), &view), GRFX_ArbCheck::ok);
    EXPECT_EQ(view.header.format, 1);
    EXPECT_EQ(view.header.version, 1);
    EXPECT_EQ(view.header.kind, 0);
    EXPECT_EQ(view.header.uid, 0x1122334455667788ull);
    EXPECT_EQ(view.length, 24u);
    EXPECT_EQ(view.header.inlineFlag, 1);
}

// Stored payloads are checked before use: sound ones at their limits read, the rest are refused
// and leave the value unchanged.
TEST(DataHandlerPayloads, PayloadChecks) {
    struct Case {
        const char* what;
        int kind; // 0 line, 1 colour, 2 text
        std::vector<unsigned char> payload;
        bool accepted;
        std::size_t count;
    };
    const std::vector<unsigned char> entry(20, 0);
    auto plus = [](std::vector<unsigned char> a, const std::vector<unsigned char>& b, int times) {
        for (int i = 0; i < times; ++i)
            a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"line: 8n + 8 exactly", 0, Words({0, 2, 0, 0, 0, 0}), true, 2},
        {"line: one point short", 0, Words({0, 2, 0, 0, 0}), false, 0},
        {"line: negative count", 0, Words({0, 0xFFFFFFFFu, 0, 0}), false, 0},
        {"line: huge count", 0, Words({0, 0x7FFFFFFFu, 0, 0}), false, 0},
        {"line: shorter than its count", 0, Words({0}), false, 0},
        {"colour tagged: 20n + 20 exactly", 1, plus(Words({1, 1, 31415926, 0, 2}), entry, 2), true, 2},
        {"colour tagged: an entry short", 1, plus(Words({1, 1, 31415926, 0, 2}), entry, 1), false, 0},
        {"colour tagged: negative count", 1, plus(Words({1, 1, 31415926, 0, 0xFFFFFFFFu}), entry, 1), false,
         0},
        {"colour older: 20n + 4 exactly", 1, plus(Words({2}), entry, 2), true, 2},
        {"colour older: an entry short", 1, plus(Words({2}), entry, 1), false, 0},
        {"colour older: empty", 1, plus(Words({0}), entry, 1), true, 0},
        {"text: NUL inside", 2, {'a', 0, 'b'}, true, 1},
        {"text: no NUL", 2, {'a', 'b'}, false, 0},
        {"text: length 0", 2, {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> block = BlockOf(c.payload, 5);
        switch (c.kind) {
        case 0: {
            LineGraphDataHandler h;
            h.MergePoint(0.5f, 9);
            EXPECT_EQ(h.ReadBlock(block.data(), block.size()), c.accepted);
            EXPECT_EQ(h.points.size(), c.accepted ? c.count : 1u);
            EXPECT_EQ(h.count, static_cast<std::int32_t>(h.points.size()));
            break;
        }
        case 1: {
            ColorGraphDataHandler h;
            h.entries.push_back({0.5f});
            EXPECT_EQ(h.ReadBlock(block.data(), block.size()), c.accepted);
            EXPECT_EQ(h.entries.size(), c.accepted ? c.count : 1u);
            break;
        }
        default: {
            TextDataHandler h;
            h.text = "kept";
            EXPECT_EQ(h.ReadBlock(block.data(), block.size()), c.accepted);
            EXPECT_EQ(h.text, c.accepted ? std::string(c.count, 'a') : std::string("kept"));
            break;
        }
        }
    }
    // A block whose length runs past its bytes is refused before its payload is looked at.
    std::vector<std::uint8_t> block = BlockOf(Words({0, 0, 0, 0}), 5);
    block.resize(GRFX_ARB_HEADER_SIZE + 8);
    LineGraphDataHandler h;
    EXPECT_FALSE(h.ReadBlock(block.data(), block.size()));
    // A value of length 0 is not read: a graph keeps its copy, a text becomes empty.
    const std::vector<std::uint8_t> none = BlockOf({}, 0);
    h.MergePoint(0, 0);
    EXPECT_TRUE(h.ReadBlock(none.data(), none.size()));
    EXPECT_EQ(h.points.size(), 1u);
    ColorGraphDataHandler colour;
    colour.entries.push_back({0.5f});
    EXPECT_TRUE(colour.ReadBlock(none.data(), none.size()));
    EXPECT_EQ(colour.entries.size(), 1u);
    TextDataHandler text;
    text.text = "old";
    EXPECT_TRUE(text.ReadBlock(none.data(), none.size()));
    EXPECT_EQ(text.text, "");
}

// Where ReadColorGraphData ends: 20n + 20 past the start for the tagged form (40 when empty), 20n + 4
// for the older one (24 when empty).
TEST(DataHandlerPayloads, ReadColorGraphDataPosition) {
    ColorGraphValue g;
    SetColorGraphPoint(&g, 0, 1, 1, 1, 1);
    SetColorGraphPoint(&g, 1, 1, 1, 1, 1);
    const std::vector<unsigned char> tagged = ColorGraphPayload(g);
    ColorGraphValue out;
    EXPECT_EQ(ReadColorGraphData(&out, tagged.data(), tagged.size()), tagged.data() + 60);
    const std::vector<unsigned char> empty = ColorGraphPayload(ColorGraphValue());
    EXPECT_EQ(ReadColorGraphData(&out, empty.data(), empty.size()), empty.data() + 40);
    EXPECT_TRUE(out.entries.empty());
    std::vector<unsigned char> older = Words({0, 0, 0, 0, 0, 0});
    EXPECT_EQ(ReadColorGraphData(&out, older.data(), older.size()), older.data() + 24);
    older = Words({1, 0, 0, 0, 0, 0});
    EXPECT_EQ(ReadColorGraphData(&out, older.data(), older.size()), older.data() + 24);
    EXPECT_EQ(out.entries.size(), 1u);
    EXPECT_EQ(out.mode, 0);
}

TEST(DataHandlerPayloads, SetColorGraphPoint) {
    ColorGraphValue g;
    EXPECT_EQ(SetColorGraphPoint(&g, 0.5f, 1, 1, 1, 1), 0);
    EXPECT_EQ(SetColorGraphPoint(&g, 0.2f, 2, 2, 2, 2), 0);
    EXPECT_EQ(SetColorGraphPoint(&g, 0.9f, 3, 3, 3, 3), 2);
    EXPECT_EQ(SetColorGraphPoint(&g, 0.5f, 4, 5, 6, 7), 1);
    ASSERT_EQ(g.entries.size(), 3u);
    EXPECT_EQ(g.entries[0].position, 0.2f);
    EXPECT_EQ(Components(g.entries[1]), (std::vector<float>{0.5f, 4, 5, 6, 7}));
    EXPECT_EQ(g.entries[2].position, 0.9f);
}

// Merging a whole list at once gives what setting its points one at a time gives: sorted held lists,
// equal keys (-0 and 0 among them), keys that are not numbers held or added, held lists out of order.
TEST(DataHandlerPresets, GraphListsMergeAsPointByPoint) {
    const float nan = std::nanf("");
    using Points = std::vector<GR_PointTemplate<float>>;
    struct Case {
        const char* name;
        Points held;
        Points added;
    };
    Points many;
    for (int i = 0; i < 300; ++i)
        many.push_back({float((i * 37) % 101) / 8.0f, float(i)}); // every key about three times
    const Case cases[] = {
        {"into nothing", {}, {{0.5f, 1}, {0.25f, 2}, {0.5f, 3}, {1, 4}}},
        {"into a sorted list",
         {{0, 0}, {0.5f, 1}, {1, 2}},
         {{0.75f, 3}, {0.5f, 4}, {-1, 5}, {2, 6}, {0.75f, 7}}},
        {"-0 and 0", {{0, 1}}, {{-0.0f, 2}, {-0.0f, 3}, {0, 4}}},
        {"not numbers",
         {{nan, 1}, {0.5f, 2}, {nan, 3}, {1, 4}},
         {{nan, 5}, {0.75f, 6}, {nan, 7}, {2, 8}, {nan, 9}, {0.25f, 10}, {-1, 11}}},
        {"not numbers only", {}, {{nan, 1}, {nan, 2}, {3, 3}, {nan, 4}, {1, 5}}},
        {"held out of order",
         {{3, 1}, {1, 2}, {2, 3}, {5, 4}, {4, 5}, {5, 6}},
         {{2, 7}, {4.5f, 8}, {1, 9}, {6, 10}, {0, 11}, {3, 12}}},
        {"infinities", {{-INFINITY, 1}}, {{INFINITY, 2}, {0, 3}, {-INFINITY, 4}}},
        {"many repeats", {{1, -1}}, many},
    };
    const auto bits = [](const Points& points) {
        std::vector<std::uint32_t> out;
        for (const auto& p : points) {
            out.push_back(Bits(p.x));
            out.push_back(Bits(p.y));
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineGraphDataHandler one, all;
        one.points = all.points = c.held;
        one.count = all.count = static_cast<std::int32_t>(c.held.size());
        for (const auto& p : c.added)
            one.MergePoint(p.x, p.y);
        all.MergePoints(c.added);
        EXPECT_EQ(bits(all.points), bits(one.points));
        EXPECT_EQ(all.count, one.count);

        // The colour graph's rule is the same but an equal position takes the whole new entry.
        ColorGraphValue oneColour;
        std::vector<ColorGraphEntry> allColour, addedColour;
        for (const auto& p : c.held)
            oneColour.entries.push_back({p.x, p.y, 0, 0, 1});
        allColour = oneColour.entries;
        for (const auto& p : c.added) {
            addedColour.push_back({p.x, p.y, 1, 0, 1});
            SetColorGraphPoint(&oneColour, p.x, p.y, 1, 0, 1);
        }
        SetColorGraphPoints(&allColour, addedColour);
        ASSERT_EQ(allColour.size(), oneColour.entries.size());
        EXPECT_EQ(std::memcmp(allColour.data(), oneColour.entries.data(),
                              allColour.size() * sizeof(ColorGraphEntry)),
                  0);
    }
}

// Merging sorts instead of scanning the held points for every new one.
TEST(DataHandlerPresets, GraphListMergeWorkGrowsWithTheCountNotItsSquare) {
    for (const bool descending : {false, true}) {
        std::vector<GR_PointTemplate<float>> points, added;
        for (int i = 0; i < 2000; ++i)
            added.push_back({float(descending ? 2000 - i : i), 1.0f});
        const std::size_t comparisons = MergeGraphPoints(
            points, added, [](const GR_PointTemplate<float>& p) { return p.x; },
            [](GR_PointTemplate<float>& kept, const GR_PointTemplate<float>& later) { kept.y = later.y; });
        ASSERT_EQ(points.size(), 2000u);
        // Point by point, about 2000 * 2000 / 2 comparisons for the rising list.
        EXPECT_LE(comparisons, std::size_t(2000 * 24));
    }
}

// Preset values of the graphs: merged into the points held, written back as elements.
TEST(DataHandlerPresets, Graphs) {
    LineGraphDataHandler line;
    line.MergePoint(0, 0);
    line.MergePoint(1, 1);
    auto value = Json("{\"type\": 1, \"points\": [[0.5, 2], [0.5, 3], [1, 5], [0.25, 4]]}");
    EXPECT_TRUE(line.SetDataWithJson(value.get()));
    EXPECT_EQ(line.mode, 1);
    ASSERT_EQ(line.count, 4);
    const float xs[] = {0, 0.25f, 0.5f, 1};
    const float ys[] = {0, 4, 3, 5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(line.points[i].x, xs[i]);
        EXPECT_EQ(line.points[i].y, ys[i]);
    }
    EXPECT_EQ(
        Text(line.GetDataToJson()),
        Text(
            Json("{\"time\": 0, \"value\": {\"type\": 1, \"points\": [[0, 0], [0.25, 4], [0.5, 3], [1, 5]]}}")
                .release()));
    // Missing members or malformed points leave the graph as it was.
    for (const char* bad : {"{\"points\": [[0.1, 1]]}", "{\"type\": 0}", "{\"type\": 0, \"points\": [[0.1]]}",
                            "{\"type\": 0, \"points\": [[0.1, 1], \"x\"]}"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(line.SetDataWithJson(Json(bad).get()));
        EXPECT_EQ(line.count, 4);
        EXPECT_EQ(line.mode, 1);
    }

    // Floats are written in their shortest form.
    LineGraphDataHandler tenth;
    tenth.MergePoint(0.1f, 0.3f);
    EXPECT_EQ(Text(tenth.GetDataToJson()),
              Text(Json("{\"time\": 0, \"value\": {\"type\": 0, \"points\": [[0.1, 0.3]]}}").release()));

    ColorGraphDataHandler colour;
    colour.mode = 3;
    EXPECT_TRUE(
        colour.SetDataWithJson(Json("{\"points\": [[0.5, [1, 0.5, 0.25, 0]], [0, [1, 1, 1, 1]]]}").get()));
    EXPECT_EQ(colour.mode, 0); // absent type
    ASSERT_EQ(colour.count, 2);
    EXPECT_EQ(colour.entries[0].position, 0.0f);
    EXPECT_EQ(Components(colour.entries[1]), (std::vector<float>{0.5f, 1, 0.5f, 0.25f, 0}));
    EXPECT_EQ(
        Text(colour.GetDataToJson()),
        Text(Json("{\"time\": 0, \"value\": {\"type\": 0, \"points\": [[0, [1, 1, 1, 1]], [0.5, [1, 0.5, "
                  "0.25, 0]]]}}")
                 .release()));
    EXPECT_FALSE(colour.SetDataWithJson(Json("{\"type\": 1, \"points\": [[0.2, [1, 1, 1]]]}").get()));
    EXPECT_EQ(colour.count, 2);
}

TEST(DataHandlerPresets, Text) {
    TextDataHandler text;
    auto element = Json("{\"time\": 0, \"value\": \"Solid \\\"1\\\"\"}");
    EXPECT_TRUE(text.SetDataWithJson((*element)("value")));
    EXPECT_EQ(text.text, "Solid \"1\"");
    EXPECT_EQ(Text(text.GetDataToJson()),
              Text(Json("{\"time\": 0, \"value\": \"Solid \\\"1\\\"\"}").release()));
    EXPECT_FALSE(text.SetDataWithJson(Json("3").get()));
    EXPECT_EQ(text.text, "Solid \"1\"");
}

// A map-to graph's links go into presets as [source, target] pairs and back into the 804-byte value;
// a value that is not such a list keeps the links.
TEST(DataHandlerPresets, MapToGraph) {
    MapToGraphDataHandler links;
    EXPECT_TRUE(links.SetDataWithJson(Json("[[0, 1], [4, 2]]").get()));
    ASSERT_EQ(links.graph.links.size(), 2u);
    EXPECT_EQ(Text(links.GetDataToJson()),
              Text(Json("{\"time\": 0, \"value\": [[0, 1], [4, 2]]}").release()));

    // The stored value: the count, the links, zeros up to the room of 100 links.
    const std::vector<unsigned char> payload = links.Payload();
    ASSERT_EQ(payload.size(), 804u);
    EXPECT_EQ(std::vector<unsigned char>(payload.begin(), payload.begin() + 20), Words({2, 0, 1, 4, 2}));
    EXPECT_TRUE(std::all_of(payload.begin() + 20, payload.end(), [](unsigned char b) { return b == 0; }));
    MapToGraphDataHandler read;
    const std::vector<unsigned char> block = links.StoredBlock(9);
    ASSERT_TRUE(read.ReadBlock(block.data(), block.size()));
    ASSERT_EQ(read.graph.links.size(), 2u);
    EXPECT_EQ(read.graph.links[1].source, 4);
    EXPECT_EQ(read.graph.links[1].target, 2);
    // A damaged block keeps the links read before.
    EXPECT_FALSE(read.ReadBlock(block.data(), 20));
    EXPECT_EQ(read.graph.links.size(), 2u);

    std::string tooMany = "[";
    for (int i = 0; i <= kMapToMaxLinks; ++i)
        tooMany += i == 0 ? "[0, 0]" : ", [0, 0]";
    tooMany += "]";
    for (const std::string& bad : {std::string("{\"links\": []}"), std::string("[[0]]"),
                                   std::string("[[0, \"a\"]]"), std::string("[[0, 1e12]]"), tooMany}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(links.SetDataWithJson(Json(bad.c_str()).get()));
        EXPECT_EQ(links.graph.links.size(), 2u);
    }
    EXPECT_TRUE(links.SetDataWithJson(Json("[]").get()));
    EXPECT_TRUE(links.graph.links.empty());
}

// A stored map-to count is read within the room of the value and the links the payload holds.
TEST(DataHandlerPayloads, MapToCountIsBounded) {
    const struct {
        const char* name;
        std::vector<unsigned char> payload;
        std::size_t links;
    } cases[] = {
        {"negative count", Words({0xffffffffu, 1, 2}), 0},
        {"count past the links held", Words({3, 1, 2}), 1},
        {"count past the room", Words({1000}), 0},
        {"short payload", Words({}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadMapToGraphPayload(c.payload.data(), c.payload.size()).links.size(), c.links);
    }
}

// Layers follow the preset's layer list; a layer the preset does not list sets nothing and writing
// it changes nothing and says so.
TEST(DataHandlerPresets, Layer) {
    std::vector<KM_preset_layer_data> layers(1);
    layers[0].presetUid = 7;
    layers[0].layerId = 12;
    PresetsPeripheralsNodeData peripheral;
    peripheral.layers = &layers;
    PresetEffectHandler preset;
    preset.SetPeripheralData(&peripheral);
    LayerDataHandler layer;
    layer.presetHandler = &preset;
    EXPECT_EQ(layer.LayerId(), -1);
    EXPECT_TRUE(layer.SetDataWithJson(Json("7").get()));
    EXPECT_EQ(layer.LayerId(), 12);
    EXPECT_FALSE(layer.SetDataWithJson(Json("8").get()));
    EXPECT_EQ(layer.LayerId(), -1);
    EXPECT_EQ(layer.SetParamValue(nullptr, 0, nullptr), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_FALSE(layer.SetDataWithJson(Json("\"seven\"").get()));
    EXPECT_EQ(layer.LayerId(), -1);
    // 0 and below stand for no layer, which is set as such.
    for (const char* none : {"0", "-4"}) {
        EXPECT_TRUE(layer.SetDataWithJson(Json(none).get())) << none;
        EXPECT_EQ(layer.LayerId(), 0) << none;
    }

    // Written layers above 0 are listed once, with their own id as the current one.
    layer.SetLayerId(3);
    EXPECT_EQ(Text(layer.GetDataToJson()), Text(Json("{\"time\": 0, \"value\": 3}").release()));
    Text(layer.GetDataToJson());
    layer.SetLayerId(0);
    Text(layer.GetDataToJson());
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1].presetUid, 3);
    EXPECT_EQ(layers[1].layerId, 3);
}

// A popup name in no row sets nothing, and writing it changes nothing and says so.
TEST(DataHandlerPresets, Popup) {
    PresetPopupParamValues popup;
    popup.AddParamData(1, "Circle");
    popup.AddParamData(2, "Rectangle");
    EXPECT_EQ(popup.ParamValNameToNum("Rectangle"), 2);
    EXPECT_EQ(popup.ParamValNumToName(1), "Circle");
    EXPECT_EQ(popup.ParamValNumToName(9), "");
    EXPECT_TRUE(popup.SetDataWithJson(Json("\"Rectangle\"").get()));
    EXPECT_EQ(popup.value, 2);
    EXPECT_EQ(Text(popup.GetDataToJson()), Text(Json("{\"time\": 0, \"value\": \"Rectangle\"}").release()));
    EXPECT_TRUE(popup.SetDataWithJson(Json("3.9").get()));
    EXPECT_EQ(popup.value, 3);
    EXPECT_FALSE(popup.SetDataWithJson(Json("\"Hexagon\"").get()));
    EXPECT_EQ(popup.value, -1);
    EXPECT_FALSE(popup.SetDataWithJson(Json("-2").get()));
    EXPECT_EQ(popup.value, -1);
    EXPECT_EQ(popup.SetParamValue(nullptr, 0, nullptr), PF_Err_BAD_CALLBACK_PARAM);
}

// Origins follow the composition size: half the extent difference, rounded toward zero, whenever
// either extent differs.
TEST(DataHandlerPresets, OriginsFollowTheExtent) {
    struct Case {
        const char* what;
        std::int16_t stored[2];
        std::int16_t current[2];
        const char* point;
        double x, y, z;
    };
    const Case cases[] = {
        {"larger", {100, 50}, {200, 81}, "[10, 20, 30]", 60, 35, 30},
        {"smaller, toward zero", {201, 81}, {100, 50}, "[10, 20]", -40, 5, 0},
        {"widths equal, heights differ", {100, 50}, {100, 90}, "[10, 20, 30]", 10, 40, 30},
        {"heights equal, widths differ", {100, 50}, {161, 50}, "[10, 20]", 40, 20, 0},
        {"same size: nothing", {100, 50}, {100, 50}, "[10, 20, 30]", 10, 20, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresetsPeripheralsNodeData peripheral;
        peripheral.presetWidth = c.stored[0];
        peripheral.presetHeight = c.stored[1];
        peripheral.compWidth = c.current[0];
        peripheral.compHeight = c.current[1];
        PresetEffectHandler preset;
        preset.SetPeripheralData(&peripheral);
        OriginXYZDataHandler origin;
        origin.presetHandler = &preset;
        auto element = Json((std::string("{\"time\": 0, \"value\": ") + c.point + "}").c_str());
        origin.AdjustValueForLayer(element.get());
        const GRFX_JsonItem* point = (*element)("value");
        EXPECT_EQ((*point)[0]->number, c.x);
        EXPECT_EQ((*point)[1]->number, c.y);
        if (point->children.size() > 2) {
            EXPECT_EQ((*point)[2]->number, c.z);
        }
        EXPECT_EQ(origin.GetDataToJson(), nullptr);
    }
}
