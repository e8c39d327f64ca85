// The override ("Source") node without a host: its two stored values (override data and layer-ID
// lists) in their stored and JSON forms, the catalogue refresh and group selection, the visibility
// lists, and the application of a value to the nodes it feeds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/json/GRFX_JsonItem.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/OverrideData.h"
#include "nodes/tables/OverrideCatalogue.h"
#include "tests/support/node_graph.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reads the bytes as 32-bit integers in the machine's own order, through memcpy because a byte
// buffer need not be aligned for them. A tail shorter than four bytes is dropped by the division:
// 20 bytes give five integers, and 22 would as well.
std::vector<std::int32_t> Ints(const Bytes& bytes) {
    std::vector<std::int32_t> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

// Appends the four bytes of v in memory order, the same order Ints reads back, so hand-built
// payloads and written ones can be compared.
void PutInt(Bytes* out, std::int32_t v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    out->insert(out->end(), p, p + 4);
}

// Copies the text together with its NUL, hence the + 1. The stored form has no length before a
// text, so the NUL is what ends it: "label" takes six bytes.
void PutText(Bytes* out, const char* text) {
    out->insert(out->end(), text, text + std::strlen(text) + 1);
}

// Wraps a bare payload in the block form that ReadBlock takes. The buffer gets its full size
// first, since GRFX_WriteArbBlock fills memory it is given. An empty payload is allowed and still
// gives a block.
Bytes Block(const Bytes& payload) {
    Bytes block(GRFX_ArbBlockSize(payload.size()));
    GRFX_WriteArbBlock(block.data(), 0, 7, payload.data(), payload.size());
    return block;
}

// Turns a fixed-size field into a string. strnlen stops at the end of the array, so a field filled
// without a NUL is not read past.
std::string Field(const char (&field)[kOverrideFieldSize]) {
    return std::string(field, strnlen(field, kOverrideFieldSize));
}

// A small value: two targets, two parameters (one with two entries), one group over both.
OverrideDataValue SmallValue() {
    OverrideDataValue v;
    v.targets = {{1, "emitterObj", "Emitter"}, {0, "forcesObj", "Field"}};
    OverrideParamData a;
    a.switchedOn = 1;
    a.controlsIndex = 10;
    a.key = "file";
    a.label = "File Name";
    a.affected.resize(2);
    CopyOverrideField(a.affected[0].name, "emitter_obj_file_name", "name");
    CopyOverrideField(a.affected[0].target, "emitterObj", "target");
    CopyOverrideField(a.affected[1].name, "forces_obj_file_name", "name");
    CopyOverrideField(a.affected[1].target, "forcesObj", "target");
    OverrideParamData b;
    b.controlsIndex = 11;
    b.key = "type";
    b.label = "Emit Type:";
    v.params = {a, b};
    OverrideGroupData g;
    g.switchedOn = 1;
    CopyOverrideField(g.key, "objParams", "key");
    CopyOverrideField(g.label, "OBJ Import", "label");
    // Groups refer to their members by place in v.params and v.targets, not by key. The 1 before 0
    // is deliberate in its effect: a round trip that sorted or rebuilt the list as 0, 1 would no
    // longer compare equal.
    g.params = {1, 0};
    g.targets = {0, 1};
    v.groups = {g};
    return v;
}

// Serialises an item the caller keeps owning. Tests go through this text and parse it again, so
// escaping is exercised and not just the tree in memory.
std::string JsonText(const GRFX_JsonItem* item) {
    std::string text;
    item->Stringify(&text);
    return text;
}

// The string literals of a JSON text, checking that none holds a raw line break or line separator.
std::size_t StringLiterals(const std::string& text) {
    bool inString = false;
    std::size_t literals = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString) {
            if (c == '"') {
                inString = true;
                ++literals;
            }
            continue;
        }
        // A backslash and the character after it are stepped over as a pair, so an escaped quote
        // does not count as the end of the literal.
        if (c == '\\') {
            ++i;
        } else if (c == '"') {
            inString = false;
        } else {
            EXPECT_TRUE(c != '\n' && c != '\r') << "a raw line break in a literal at " << i;
            // These byte triples are U+2028 and U+2029 in UTF-8. JSON allows them raw, but older
            // JavaScript ends a line at them, which would break a literal pasted into a script.
            // Near the end of the text, compare takes just the bytes that are left, so i needs no
            // extra bound.
            EXPECT_FALSE(text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0)
                << "a raw separator in a literal at " << i;
        }
    }
    // Text that ends inside a literal means a quote was lost or escaped by mistake, and the count
    // could not be relied on.
    EXPECT_FALSE(inString);
    return literals;
}

// ---- Stored form ----

TEST(OverrideData, EmptyValueWritesTwentyBytes) {
    const Bytes payload = OverrideDataPayload(OverrideDataValue{});
    ASSERT_EQ(payload.size(), 20u);
    // The five integers are marker, version and the counts of targets, parameters and groups. The
    // marker is written as a number here, so changing the constant, and with it the stored form,
    // fails the test.
    EXPECT_EQ(Ints(payload), (std::vector<std::int32_t>{31415926, 2, 0, 0, 0}));
}

// A payload that does not begin with the marker is the form of version 0, where the first integer
// is already the target count. Here 3 is that count, followed by three targets of switch byte, key
// and label, then zero parameters and zero groups.
TEST(OverrideData, FormWithoutMarkerReadsAsVersionZero) {
    Bytes payload;
    PutInt(&payload, 3);
    for (const char* key : {"a", "b", "c"}) {
        payload.push_back(1);
        PutText(&payload, key);
        PutText(&payload, "label");
    }
    PutInt(&payload, 0);
    PutInt(&payload, 0);
    OverrideDataHandler h;
    // Both temporary blocks live until the end of the full expression, so the pointer from the
    // first stays valid during the call. The second has the same size because it is built from the
    // same payload.
    ASSERT_TRUE(h.ReadBlock(Block(payload).data(), Block(payload).size()));
    EXPECT_EQ(h.data.version, 0);
    ASSERT_EQ(h.data.targets.size(), 3u);
    EXPECT_EQ(h.data.targets[2].key, "c");
    // The marker is set even though the payload had none, so a value read from the old form is
    // written back in the marked one.
    EXPECT_EQ(h.data.marker, kOverrideDataMarker);
}

TEST(OverrideData, WrittenValueReadsBackWithPlaces) {
    const OverrideDataValue written = SmallValue();
    OverrideDataHandler h;
    h.data = written;
    const Bytes block = h.StoredBlock(5);
    OverrideDataHandler back;
    ASSERT_TRUE(back.ReadBlock(block.data(), block.size()));
    // Reading numbers the parameters 0 and 1 in `place`, while SmallValue leaves both at the same
    // default. Equality therefore has to leave `place` out, or this comparison would fail.
    EXPECT_TRUE(back.data == written);
    for (std::size_t i = 0; i < back.data.params.size(); ++i)
        EXPECT_EQ(back.data.params[i].place, static_cast<std::int32_t>(i));
    // The payload length the stored form gives.
    EXPECT_EQ(OverrideDataPayload(written).size(), 20u + (10 + 7 + 3) + (9 + 5 + 3) +
                                                       (4 + 9 + 11 + (21 + 10 + 2) + (20 + 9 + 2)) +
                                                       (4 + 10 + 11) + (9 + 10 + 11 + 8 + 8));
}

// An empty payload counts as success and changes nothing. This differs from a damaged one, which
// also changes nothing but returns false.
TEST(OverrideData, EmptyPayloadKeepsTheValue) {
    OverrideDataHandler h;
    h.data = SmallValue();
    const Bytes block = Block({});
    ASSERT_TRUE(h.ReadBlock(block.data(), block.size()));
    EXPECT_TRUE(h.data == SmallValue());
}

// Damaged payloads are refused and the held value stays as it was.
TEST(OverrideData, DamagedPayloadsAreRefused) {
    const Bytes good = OverrideDataPayload(SmallValue());
    struct Case {
        const char* what;
        Bytes payload;
    };
    std::vector<Case> cases;
    // The cuts fall at different depths of the 216 bytes: 2 is inside the marker, 9 inside the
    // target count at bytes 8 to 11, 30 inside the label "Emitter" of the first target, and the
    // last one is a single byte short of the final place.
    for (std::size_t cut : {std::size_t(2), std::size_t(9), std::size_t(30), good.size() - 1})
        cases.push_back({"cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))});
    Bytes negative;
    PutInt(&negative, kOverrideDataMarker);
    PutInt(&negative, 2);
    // A count of -1 has to be refused while still signed. Converted to an unsigned size it would
    // become enormous.
    PutInt(&negative, -1);
    cases.push_back({"negative target count", negative});
    Bytes huge;
    PutInt(&huge, kOverrideDataMarker);
    PutInt(&huge, 2);
    // The largest positive count with no bytes behind it. The reader has to weigh a count against
    // the remaining payload before reserving memory for it.
    PutInt(&huge, 0x7fffffff);
    cases.push_back({"count past the payload", huge});
    Bytes noNul = negative;
    // Keeps marker and version, the first eight bytes, and drops the negative count. One target
    // follows whose key is a lone k, so the search for its NUL has to stop at the end of the
    // payload.
    noNul.resize(8);
    PutInt(&noNul, 1);
    noNul.push_back(1);
    noNul.push_back('k');
    cases.push_back({"text without its NUL", noNul});
    // A group place outside the parameter list: the last group's target place becomes 9.
    Bytes badPlace = good;
    const std::int32_t nine = 9;
    // The last four bytes are the second entry of the group's target list, which was 1. With two
    // targets the valid places are 0 and 1.
    std::memcpy(badPlace.data() + badPlace.size() - 4, &nine, 4);
    cases.push_back({"place outside the list", badPlace});

    // The handler starts with a full value, so anything stored before the damage was noticed would
    // show. The payload short by one byte is the strictest case, since nearly everything in it
    // parses. The reader must build its result aside and commit it at the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverrideDataHandler h;
        h.data = SmallValue();
        const Bytes block = Block(c.payload);
        EXPECT_FALSE(h.ReadBlock(block.data(), block.size()));
        EXPECT_TRUE(h.data == SmallValue());
    }
    OverrideDataHandler h;
    // Ten zero bytes passed without the wrapping of Block are refused as well.
    const Bytes header(10, 0);
    EXPECT_FALSE(h.ReadBlock(header.data(), header.size()));
}

TEST(OverrideData, LongFieldsAreCutOnACharacterBoundary) {
    char field[kOverrideFieldSize];
    // 62 ASCII bytes then a two-byte character: cut before the character.
    std::string text(62, 'a');
    text += "\xC3\xA9xyz";
    // The field has room for 63 bytes and a NUL. A plain cut at 63 would keep the first half of
    // the two-byte character and leave invalid UTF-8, so the copy stops at 62. The false result
    // reports that text was lost.
    EXPECT_FALSE(CopyOverrideField(field, text, "a label"));
    EXPECT_EQ(Field(field), std::string(62, 'a'));
    // Exactly 63 bytes fit beside the NUL, so nothing is cut and the result is true.
    EXPECT_TRUE(CopyOverrideField(field, std::string(63, 'b'), "a label"));
    EXPECT_EQ(Field(field).size(), 63u);
}

// ---- JSON form ----

TEST(OverrideData, JsonAlwaysSaysVersionTwoAndRoundTrips) {
    OverrideDataValue old = SmallValue();
    old.version = 0;
    std::unique_ptr<GRFX_JsonItem> json(OverrideDataToJson(old));
    const std::string text = JsonText(json.get());
    GRFX_JsonItem parsed;
    ASSERT_TRUE(parsed.Parse(text));
    ASSERT_NE(parsed("dataVersion"), nullptr) << text;
    EXPECT_EQ(parsed("dataVersion")->number, 2);
    OverrideDataValue back;
    ASSERT_TRUE(OverrideDataFromJson(&parsed, &back));
    EXPECT_EQ(back.version, 2);
    // The version is the one expected difference, so it is levelled before the whole values are
    // compared.
    old.version = 2;
    EXPECT_TRUE(back == old);

    // The handler's element.
    OverrideDataHandler h;
    h.data = old;
    // The handler wraps the value in an element with `time` and `value`. The caller owns the
    // element, and SetDataWithJson is given its `value` part rather than the element itself.
    std::unique_ptr<GRFX_JsonItem> element(h.GetDataToJson());
    GRFX_JsonItem reparsed;
    ASSERT_TRUE(reparsed.Parse(JsonText(element.get())));
    EXPECT_EQ(reparsed("time")->number, 0);
    OverrideDataHandler again;
    ASSERT_TRUE(again.SetDataWithJson(reparsed("value")));
    EXPECT_TRUE(again.data == old);
}

TEST(OverrideData, DamagedJsonIsRefused) {
    // The texts are well-formed JSON of the wrong shape, for example a list where targets are
    // keyed by name, or a word where an index must be a number. The refusal has to come from
    // checking types, not from the parser.
    const char* cases[] = {
        R"("text")",
        R"({"targets": [1, 2]})",
        R"({"targets": {"a": 3}})",
        R"({"params": {"p": {"index": "ten"}}})",
        R"({"params": {"p": {"affected": {"name": "x"}}}})",
        R"({"groups": {"g": {"params": [1]}}})",
        R"({"dataVersion": "two"})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        GRFX_JsonItem parsed;
        parsed.Parse(text);
        OverrideDataValue value = SmallValue();
        EXPECT_FALSE(OverrideDataFromJson(&parsed, &value));
        // A refusal leaves the target value whole, the same rule as for the stored form.
        EXPECT_TRUE(value == SmallValue());
    }
    // A group naming a key the value does not have drops that name alone.
    GRFX_JsonItem parsed;
    parsed.Parse(R"({"params": {"p": {}}, "groups": {"g": {"params": ["nope", "p"]}}})");
    OverrideDataValue value;
    ASSERT_TRUE(OverrideDataFromJson(&parsed, &value));
    ASSERT_EQ(value.groups.size(), 1u);
    // JSON groups list parameters by key, and reading turns the keys into places. "nope" has no
    // match and is dropped, "p" is the first parameter, so the list becomes {0}. The empty object
    // for "p" is accepted too, so missing members are no error.
    EXPECT_EQ(value.groups[0].params, (std::vector<std::int32_t>{0}));
}

// Labels and keys with quotes, backslashes, line breaks and U+2028 stay inside one script literal.
TEST(OverrideData, HostileLabelsStayInsideTheLiteral) {
    OverrideDataValue v = SmallValue();
    // The literal is split before "end" because a hex escape takes every hex digit that follows.
    // Written together, the e would join \xA9 and change the character.
    const std::string hostile = "a\"); alert('x'); (\"\\\n\r\xE2\x80\xA8\xE2\x80\xA9"
                                "end";
    v.targets[0].label = hostile;
    v.params[0].label = hostile;
    // The text is 31 bytes long, so it fits the fixed field uncut and the group label carries the
    // same characters as the other two.
    CopyOverrideField(v.groups[0].label, hostile, "label");
    std::unique_ptr<GRFX_JsonItem> json(OverrideDataToJson(v));
    const std::string text = JsonText(json.get());
    // Inside every string literal no raw line break or separator; and as many literals as the same
    // value with plain labels gives, so no quote ended a literal early.
    EXPECT_EQ(
        StringLiterals(text),
        StringLiterals(JsonText(std::unique_ptr<GRFX_JsonItem>(OverrideDataToJson(SmallValue())).get())));
    GRFX_JsonItem parsed;
    ASSERT_TRUE(parsed.Parse(text));
    OverrideDataValue back;
    ASSERT_TRUE(OverrideDataFromJson(&parsed, &back));
    // Escaping must be reversible. Dropping or replacing the awkward characters would pass the
    // literal count above but fail here.
    EXPECT_EQ(back.targets[0].label, hostile);
    EXPECT_EQ(back.params[0].label, hostile);
}

// ---- Layer-ID lists ----

TEST(LayerIDArray, StoredAndJsonForms) {
    LayerIDArrayDataHandler h;
    h.layerIDs = {4, 9, 2};
    const Bytes payload = LayerIDArrayPayload(h.layerIDs);
    EXPECT_EQ(payload.size(), 16u);
    // The stored form is the count followed by the IDs: 4 + 3 * 4 = 16 bytes. The IDs are out of
    // numerical order on purpose of the check, since the order has to be kept.
    EXPECT_EQ(Ints(payload), (std::vector<std::int32_t>{3, 4, 9, 2}));
    LayerIDArrayDataHandler back;
    const Bytes block = h.StoredBlock(1);
    ASSERT_TRUE(back.ReadBlock(block.data(), block.size()));
    EXPECT_EQ(back.layerIDs, h.layerIDs);

    std::unique_ptr<GRFX_JsonItem> element(h.GetDataToJson());
    GRFX_JsonItem parsed;
    ASSERT_TRUE(parsed.Parse(JsonText(element.get())));
    LayerIDArrayDataHandler fromJson;
    ASSERT_TRUE(fromJson.SetDataWithJson(parsed("value")));
    EXPECT_EQ(fromJson.layerIDs, h.layerIDs);
}

// `taken` separates a payload that is accepted from one that is refused, while the list {5} stays
// in both outcomes. A count of 0 is accepted yet does not empty the list.
TEST(LayerIDArray, EmptyOrDamagedValuesLeaveTheList) {
    struct Case {
        const char* what;
        Bytes payload;
        bool taken;
    };
    Bytes zero;
    PutInt(&zero, 0);
    Bytes negative;
    PutInt(&negative, -2);
    Bytes past;
    // Claims three IDs but supplies one.
    PutInt(&past, 3);
    PutInt(&past, 1);
    const Case cases[] = {{"empty payload", {}, true},
                          {"count 0", zero, true},
                          {"negative count", negative, false},
                          {"count past the payload", past, false},
                          {"cut count", Bytes{1, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayerIDArrayDataHandler h;
        h.layerIDs = {5};
        const Bytes block = Block(c.payload);
        EXPECT_EQ(h.ReadBlock(block.data(), block.size()), c.taken);
        EXPECT_EQ(h.layerIDs, (std::vector<std::int32_t>{5}));
    }
    // The second text has one good ID before a bad one. The list must not become {1}, so the IDs
    // have to be gathered completely before they replace the old ones.
    const char* json[] = {R"({"layerIDs": []})", R"({"layerIDs": [1, "x"]})", R"({"other": 1})"};
    for (const char* text : json) {
        SCOPED_TRACE(text);
        GRFX_JsonItem parsed;
        parsed.Parse(text);
        LayerIDArrayDataHandler h;
        h.layerIDs = {5};
        h.SetDataWithJson(&parsed);
        EXPECT_EQ(h.layerIDs, (std::vector<std::int32_t>{5}));
    }
}

// ---- Catalogue ----

std::string OnGroups(const OverrideDataValue& v) {
    // Joins the keys of the switched-on groups with commas. If two groups were on, the result
    // would hold both and match none of the single keys the tests expect; with none on it is
    // empty.
    std::string s;
    for (const OverrideGroupData& g : v.groups)
        if (g.switchedOn != 0)
            s += (s.empty() ? "" : ",") + Field(g.key);
    return s;
}

// A default value has no entries, so FilterValue fills in the whole catalogue although its version
// is already 2. The source type then decides which group is on: 1 to 6 select one each, and 0 and
// 7 select none.
TEST(OverrideCatalogue, NewValueGetsTheWholeCatalogue) {
    const struct {
        std::int32_t sourceType;
        const char* group;
    } cases[] = {{1, "layerParams"},   {2, "startingwithParams"}, {3, "objParams"}, {4, "colorGraph"},
                 {5, "overLifeGraph"}, {6, "layersetParams"},     {0, ""},          {7, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sourceType);
        OverrideDataValue v;
        OverrideNode::FilterValue(v, c.sourceType);
        EXPECT_EQ(v.groups.size(), 6u);
        EXPECT_EQ(v.targets.size(), 22u);
        ASSERT_EQ(v.params.size(), 18u);
        EXPECT_EQ(OnGroups(v), c.group);
    }
    OverrideDataValue v;
    OverrideNode::FilterValue(v, 3);
    std::vector<PF_ParamIndex> indices;
    for (const OverrideParamData& p : v.params)
        indices.push_back(p.controlsIndex);
    // The order is the catalogue's own and not numerical, with 24 before 23, and 25 and 26 do not
    // occur. Groups refer to parameters by place, so this order matters beyond display.
    EXPECT_EQ(indices, (std::vector<PF_ParamIndex>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 23,
                                                   27, 28, 29}));
    // Stable: a second refresh of the same value changes nothing.
    OverrideDataValue again = v;
    // Version 2 with entries would be used as stored, so the version is lowered to make the second
    // call really refresh. The refresh does not write the version, so it is put back before
    // comparing.
    again.version = 0;
    OverrideNode::FilterValue(again, 3);
    again.version = 2;
    EXPECT_TRUE(again == v);
}

TEST(OverrideCatalogue, StoredValueOfVersionTwoIsUsedAsStored) {
    OverrideDataValue v = SmallValue();
    // Switched off first, so that finding it on afterwards proves FilterValue made the choice.
    v.groups[0].switchedOn = 0;
    OverrideNode::FilterValue(v, 3);
    EXPECT_EQ(v.groups.size(), 1u);
    EXPECT_EQ(v.params.size(), 2u);
    EXPECT_EQ(OnGroups(v), "objParams");
    // Type 1 selects layerParams, which this stored value lacks. The group is not added, and
    // objParams goes off, leaving none on.
    OverrideNode::FilterValue(v, 1);
    EXPECT_EQ(OnGroups(v), "");
}

TEST(OverrideCatalogue, RefreshRemovesAStaleEntryAlone) {
    OverrideDataValue v;
    OverrideNode::FilterValue(v, 3);
    OverrideParamData& file = v.params[0];
    ASSERT_EQ(file.key, "override_obj_file_name");
    OverrideAffectedParam stale;
    CopyOverrideField(stale.name, "old_name", "name");
    CopyOverrideField(stale.target, "goneTarget", "target");
    // Placed in front of the three catalogue entries, so removing it has to move the others up
    // without skipping or losing one.
    file.affected.insert(file.affected.begin(), stale);
    // A version below 2 is what sends a value that already has entries through the refresh.
    v.version = 1;
    OverrideNode::FilterValue(v, 3);
    // Read through v.params again, because the refresh may have rebuilt the list and `file` could
    // then refer to a destroyed element.
    ASSERT_EQ(v.params[0].affected.size(), 3u);
    EXPECT_EQ(Field(v.params[0].affected[0].target), "emitterObj");
    EXPECT_EQ(Field(v.params[0].affected[2].target), "modelObj");
    EXPECT_EQ(v.version, 1);
}

// The visibility lists of a new node for a few source types.
TEST(OverrideCatalogue, AppearanceLists) {
    test_support::NodeGraph graph;
    auto* node = graph.Add<OverrideNode>("OverrideNode");
    ASSERT_NE(node, nullptr);
    std::vector<PF_ParamIndex> registered;
    for (std::size_t i = 0; i < node->externalControls.ParamCount(); ++i)
        registered.push_back(node->externalControls.ParamIndex(i));
    // The 25 controls have the indices 7 to 31. In each case below the shown and hidden lists
    // together hold all of them once: 15 + 10 for type 3, 5 + 20 for type 1, 4 + 21 for type 6 and
    // 2 + 23 for type 9.
    ASSERT_EQ(registered.size(), 25u);

    using L = std::vector<A_long>;
    // Controls 7 and 30 are shown in all four cases. Type 9 has no group in the catalogue, so
    // these two are all that remains visible. For type 3, control 11 stays hidden because its
    // parameter is switched off.
    const struct {
        std::int32_t sourceType;
        L show;
        L hide;
    } cases[] = {
        {3,
         {7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 20, 21, 22, 30, 31},
         {11, 18, 19, 23, 24, 25, 26, 27, 28, 29}},
        {1, {7, 8, 9, 27, 30}, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                20, 21, 22, 23, 24, 25, 26, 28, 29, 31}},
        {6, {7, 9, 29, 30}, {8,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                             20, 21, 22, 23, 24, 25, 26, 27, 28, 31}},
        {9, {7, 30}, {8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                      20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sourceType);
        OverrideDataValue v;
        OverrideNode::FilterValue(v, c.sourceType);
        // OverrideAppearance writes into arrays of the caller and reports how many entries it
        // used. The capacity of 100 leaves ample room for 25 controls, and the unused tail is cut
        // away before comparing.
        L show(100, 0), hide(100, 0);
        std::size_t shown = 0, hidden = 0;
        OverrideAppearance(v, registered, show.data(), hide.data(), show.size(), &shown, &hidden);
        EXPECT_EQ(L(show.begin(), show.begin() + static_cast<std::ptrdiff_t>(shown)), c.show);
        EXPECT_EQ(L(hide.begin(), hide.begin() + static_cast<std::ptrdiff_t>(hidden)), c.hide);
    }
}

// ---- Applying a value to linked nodes ----

// Applies the filtered value of a source type over every output link, as bundling does.
void Apply(OverrideNode* node, std::int32_t sourceType) {
    OverrideDataValue v;
    OverrideNode::FilterValue(v, sourceType);
    // Any connector that is not an input is treated as an output. Each link gets its own call with
    // the same value, so two nodes on one output are both reached.
    for (ConnectorData* c : node->connectors)
        if (c->type != KM_ConnectorInput)
            for (LinkData* link : c->links)
                node->HandleApplyToLink(link, v);
}

// What each value slot of a node holds, by registration order (null for parameters without one).
std::vector<ExternalParam*> Slots(NodeWithExternalControls* node) {
    std::vector<ExternalParam*> out;
    for (std::size_t i = 0; i < node->externalControls.ParamCount(); ++i) {
        ExternalParam* p = node->externalControls.Param(i);
        // A slot is a pointer inside the node's record, and outPointer is the address of that
        // pointer. Applying a value redirects the slot to a parameter of the source, so reading
        // through outPointer shows whose parameter is in use now.
        out.push_back(p->outPointer != nullptr ? *p->outPointer : nullptr);
    }
    return out;
}

// Gives the parameter the node currently reads for an index, its own or one of a source. Null
// covers both an index that is not registered and a parameter without a slot.
ExternalParam* Slot(NodeWithExternalControls* node, PF_ParamIndex index) {
    ExternalParam* p = node->externalControls.FindParam(index);
    return p != nullptr && p->outPointer != nullptr ? *p->outPointer : nullptr;
}

// The emitters end up pointing at the parameters of the source itself rather than at copies, which
// is why the checks compare addresses. One control of the source then serves both emitters.
TEST(OverrideApply, TwoEmittersReadTheSourcesParameters) {
    test_support::NodeGraph graph;
    auto* source = graph.Add<OverrideNode>("OverrideNode");
    auto* first = graph.Add<EmitterNode>("EmitterNode");
    auto* second = graph.Add<EmitterNode>("EmitterNode");
    auto* particle = graph.Add<ParticleNode>("ParticleNode");
    ASSERT_TRUE(source && first && second && particle);
    graph.Link(source, first);
    graph.Link(source, second);
    graph.Link(source, particle);
    const std::vector<ExternalParam*> particleBefore = Slots(particle);
    Apply(source, 3);
    for (EmitterNode* emitter : {first, second}) {
        // File (70), origin Z (73), size (77) follow the source's 10, 13, 17.
        EXPECT_EQ(emitter->emitterRecord.emitterFile.param, source->externalControls.FindParam(10));
        EXPECT_EQ(Slot(emitter, 73), source->externalControls.FindParam(13));
        EXPECT_EQ(Slot(emitter, 77), source->externalControls.FindParam(17));
        // The switched-off emit type (11) is not redirected.
        EXPECT_EQ(Slot(emitter, 71), emitter->externalControls.FindParam(71));
        // Each redirected key had a slot to go to, so nothing was added by name.
        EXPECT_TRUE(emitter->emitterRecord.extraParams.empty());
    }
    // The particle's preset table has none of the OBJ keys: nothing of it changes.
    EXPECT_EQ(Slots(particle), particleBefore);
    EXPECT_TRUE(particle->particleRecord.extraParams.empty());
}

// The layer set has no slot in the particle node, so it is attached as an extra parameter under a
// name. The splitter hangs on the same source, and its link must not add a second entry to the
// particle.
TEST(OverrideApply, LayerSetAddsOneNamedParameterPerLink) {
    test_support::NodeGraph graph;
    auto* source = graph.Add<OverrideNode>("OverrideNode");
    auto* particle = graph.Add<ParticleNode>("ParticleNode");
    auto* splitter = graph.Add<SplitterNode>("SplitterNode");
    ASSERT_TRUE(source && particle && splitter);
    graph.Link(source, particle);
    graph.Link(source, splitter);
    const std::vector<ExternalParam*> before = Slots(particle);
    Apply(source, 6);
    ASSERT_EQ(particle->particleRecord.extraParams.size(), 1u);
    const SimExtraParamsPair* pair = particle->particleRecord.FindExtraParam("particle_texture_layer_set");
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->param, source->externalControls.FindParam(29));
    // Applying the layer set also marks control 29 on the source as non-overriding.
    EXPECT_TRUE(source->IsParamNonOverriding(29));
    // The extra parameter comes beside the existing slots; none of them is redirected.
    EXPECT_EQ(Slots(particle), before);
}

} // namespace
