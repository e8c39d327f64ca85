// The material association: its stored block (byte layout derived from the field table), its JSON
// form, damaged blocks and JSON refused member by member, and the model node's operations on it
// (set choice, validation against linked nodes, UID conversion lists, the preset's "uidConversion").
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/json/GRFX_JsonItem.h"
#include "nodes/NodeKinds.h"
#include "nodes/data_handlers/MaterialAssociationData.h"

namespace {

using Bytes = std::vector<unsigned char>;

// ---- Little helpers that build payloads byte by byte, independently of the writer ----

void I32(Bytes* b, std::int32_t v) {
    // The shifts run on the unsigned pattern, so negative numbers come out as little-endian two's
    // complement: -3 becomes FD FF FF FF.
    for (int i = 0; i < 4; ++i)
        b->push_back(static_cast<unsigned char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
}
void U64(Bytes* b, std::uint64_t v) {
    // Lowest byte first, as in I32, so 0x1122334455667788 begins with 88 and ends with 11.
    for (int i = 0; i < 8; ++i)
        b->push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}
void Text(Bytes* b, const std::string& t) {
    b->insert(b->end(), t.begin(), t.end());
    // The closing zero is the only mark of where a text ends, since no length is stored. An empty
    // text therefore still takes one byte.
    b->push_back(0);
}
// The order of the calls is the stored order of an entry's fields and must match what the reader
// expects. Without its two texts an entry takes 19 bytes: 1 for the switch, 8 for the UID, 4 for
// each index and 1 for each closing zero.
void Entry(Bytes* b, std::uint8_t on, const std::string& mesh, std::uint64_t uid, std::int32_t connector,
           std::int32_t connection, const std::string& node) {
    b->push_back(on);
    Text(b, mesh);
    U64(b, uid);
    I32(b, connector);
    I32(b, connection);
    Text(b, node);
}
// Five bytes: the flag, then a mesh count of zero with no entries behind it.
void EmptySet(Bytes* b, std::uint8_t defaults = 1) {
    b->push_back(defaults);
    I32(b, 0);
}

// Puts a sound header round whatever payload it is given, so the tests can hand the reader
// payloads that the handler's own writer would not produce. A refusal then comes from the payload
// and not from the header.
Bytes Block(const Bytes& payload, std::uint64_t uid) {
    Bytes block(GRFX_ArbBlockSize(payload.size()));
    GRFX_WriteArbBlock(block.data(), 0, uid, payload.data(), payload.size());
    return block;
}

// Leaves connectedNode as a new entry has it. That pointer is set only later, when a set is chosen
// against the linked nodes.
MeshAssociationData Mesh(std::uint8_t on, const std::string& name, std::uint64_t uid, std::int32_t connector,
                         std::int32_t connection, const std::string& node) {
    MeshAssociationData m;
    m.switchedOn = on;
    m.meshName = name;
    m.materialUID = uid;
    m.connectorIndex = connector;
    m.connectionIndex = connection;
    m.materialNodeName = node;
    return m;
}

// Copies the entries into a plain vector, so that one EXPECT_EQ checks their number, order and
// contents together.
std::vector<MeshAssociationData> Meshes(const MaterialAssociationDataSet& set) {
    return {set.meshes.begin(), set.meshes.end()};
}

// The values are picked for what could go wrong with them: the largest 64-bit UID, a UID of 2^53 +
// 1 that a double cannot hold, a negative index, an empty mesh name, a dot in a name, and quotes
// with UTF-8 bytes. Set 0 has its flag at 0, so a flag that is lost and falls back to 1 shows up.
void Fill(MaterialAssociationDataHandler& h) {
    h.sets[0].defaultValues = 0;
    h.sets[0].meshes = {Mesh(1, "Body", 1001, 0, 0, "Red"),
                        Mesh(0, "Wheel.001", 18446744073709551615ull, 1, 2, "")};
    h.sets[1].meshes = {Mesh(1, "Default", 0, 0, 0, "None")};
    h.sets[2].defaultValues = 1;
    h.sets[2].meshes = {Mesh(1, "", 9007199254740993ull, -1, 7, "Gl\xC3\xA4nzend \"Chrom\"")};
}

std::unique_ptr<GRFX_JsonItem> Parse(const std::string& text) {
    auto item = std::make_unique<GRFX_JsonItem>();
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void. After a failed parse the test goes on with the item as it is.
    EXPECT_TRUE(item->Parse(text)) << text;
    return item;
}

std::string Stringify(const GRFX_JsonItem* item) {
    std::string out;
    item->Stringify(&out);
    return out;
}

// ---- Stored form ----

TEST(AssociationBlock, ThreeNewEmptySetsTakeNineteenBytes) {
    MaterialAssociationDataHandler h;
    // The set count 3 in four bytes, then 1, 0, 0, 0, 0 for each set: 4 + 3 x 5 = 19. It is
    // spelled out by hand so that the helpers are not needed to trust it.
    const Bytes expected = {3, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(h.Payload(), expected);
    const Bytes block = h.StoredBlock(0x0102030405060708ull);
    // The 56 extra bytes are 48 in front of the payload and 8 behind it. This has to be fatal, as
    // the copies below read at fixed offsets inside the block.
    ASSERT_EQ(block.size(), 19u + 56u);
    std::int32_t magic = 0, length = 0;
    std::uint64_t uid = 0;
    // The checked header fields lie at offset 8 (magic), 24 (block UID) and 32 (payload length).
    // memcpy reads them without asking for any alignment of the byte buffer.
    std::memcpy(&magic, block.data() + 8, 4);
    std::memcpy(&uid, block.data() + 24, 8);
    std::memcpy(&length, block.data() + 32, 4);
    EXPECT_EQ(magic, 31415926);
    EXPECT_EQ(uid, 0x0102030405060708ull);
    EXPECT_EQ(length, 19);
    EXPECT_EQ(Bytes(block.begin() + 48, block.begin() + 67), expected);
}

TEST(AssociationBlock, EntriesLaidOutFieldByField) {
    MaterialAssociationDataHandler h;
    // The filled set is the middle one, so the bytes show both that an empty set before it takes
    // its place and that the next set starts right after the last node name.
    h.sets[1].defaultValues = 0;
    h.sets[1].meshes = {Mesh(1, "Cube", 0x1122334455667788ull, 2, -3, "Red")};
    Bytes expected;
    I32(&expected, 3);
    EmptySet(&expected);
    expected.push_back(0);
    I32(&expected, 1);
    Entry(&expected, 1, "Cube", 0x1122334455667788ull, 2, -3, "Red");
    EmptySet(&expected);
    // 4 + 3 x 5 + (4 + 3 + 19)
    ASSERT_EQ(expected.size(), 45u);
    EXPECT_EQ(h.Payload(), expected);
}

TEST(AssociationBlock, ReadBackEveryField) {
    MaterialAssociationDataHandler written;
    Fill(written);
    const Bytes block = written.StoredBlock(777);
    MaterialAssociationDataHandler read;
    ASSERT_TRUE(read.ReadStoredBlock(block.data(), block.size()));
    // The number comes from the block's header, not from the payload. The conversion lists are
    // later matched against it.
    EXPECT_EQ(read.blockUID, 777u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.sets[i].defaultValues, written.sets[i].defaultValues) << i;
        EXPECT_EQ(Meshes(read.sets[i]), Meshes(written.sets[i])) << i;
    }
}

// A block without payload keeps the sets but takes the block's number; a set count below 3 leaves the
// later sets, one above reads only the first three.
TEST(AssociationBlock, PayloadLengthAndSetCount) {
    struct Case {
        const char* name;
        Bytes payload;
        std::vector<std::vector<std::string>> meshNames; // expected names per set afterwards
    };
    Bytes one;
    // Counts a single set, so after reading it sets 1 and 2 must still hold what Fill put there.
    I32(&one, 1);
    one.push_back(1);
    I32(&one, 1);
    Entry(&one, 1, "New", 5, 0, 0, "N");
    Bytes five;
    I32(&five, 5);
    // Sets D and E lie beyond the three that the handler has. Their bytes are sound, and the block
    // is accepted without them being stored anywhere.
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        five.push_back(1);
        I32(&five, 1);
        Entry(&five, 1, name, 5, 0, 0, "N");
    }
    const Case cases[] = {
        {"no payload", {}, {{"Body", "Wheel.001"}, {"Default"}, {""}}},
        {"one set", one, {{"New"}, {"Default"}, {""}}},
        {"five sets", five, {{"A"}, {"B"}, {"C"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialAssociationDataHandler h;
        Fill(h);
        // A number other than the block's 4242, so the check below proves that it was replaced,
        // even in the case where no payload came with it.
        h.blockUID = 1;
        const Bytes block = Block(c.payload, 4242);
        ASSERT_TRUE(h.ReadStoredBlock(block.data(), block.size()));
        EXPECT_EQ(h.blockUID, 4242u);
        for (int i = 0; i < 3; ++i) {
            std::vector<std::string> names;
            for (const MeshAssociationData& m : h.sets[i].meshes)
                names.push_back(m.meshName);
            EXPECT_EQ(names, c.meshNames[std::size_t(i)]) << i;
        }
    }
}

// Every damaged block is refused whole: nothing of it nor of what the handler held before is taken.
TEST(AssociationBlock, DamagedBlocksRefused) {
    struct Case {
        const char* name;
        Bytes payload;
    };
    std::vector<Case> cases;
    {
        // One byte short of the four that the set count needs. An empty payload would be accepted,
        // so the shortest damaged one has at least one byte.
        Bytes p = {1, 2, 3};
        cases.push_back({"payload shorter than the set count", p});
    }
    {
        Bytes p;
        I32(&p, -1);
        cases.push_back({"negative set count", p});
    }
    {
        Bytes p;
        I32(&p, 3);
        p.push_back(1);
        I32(&p, -2);
        cases.push_back({"negative mesh count", p});
    }
    {
        Bytes p;
        I32(&p, 3);
        p.push_back(1);
        // The largest positive count passes a test for negative numbers, so only a comparison with
        // the bytes that are left can refuse it.
        I32(&p, 0x7FFFFFFF);
        cases.push_back({"mesh count past the payload", p});
    }
    {
        Bytes p;
        I32(&p, 3);
        p.push_back(1);
        I32(&p, 1);
        // The switch, then 30 letters with no zero. These 31 bytes are more than the 19 of the
        // smallest entry, so a check of the count against the payload size alone would let them
        // through; the search for the end of the name has to stop at the payload's end.
        p.push_back(1);
        for (int i = 0; i < 30; ++i)
            p.push_back('x');
        cases.push_back({"mesh name without its end", p});
    }
    {
        Bytes p;
        I32(&p, 1);
        p.push_back(1);
        I32(&p, 1);
        Entry(&p, 1, "Mesh", 9, 0, 0, "Node");
        // Takes off just the closing zero of the node name, the very last byte of the payload.
        p.pop_back();
        cases.push_back({"node name without its end", p});
    }
    {
        Bytes p;
        // Two sets are announced and one follows, so the reader runs out of bytes at the second
        // set's flag.
        I32(&p, 2);
        EmptySet(&p);
        cases.push_back({"fewer sets than counted", p});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialAssociationDataHandler h;
        // The handler starts full and numbered 99. After the refusal it must look new, with UID 0,
        // flags at 1 and no meshes; neither the old contents nor the block's 4242 may remain.
        Fill(h);
        h.blockUID = 99;
        const Bytes block = Block(c.payload, 4242);
        EXPECT_FALSE(h.ReadStoredBlock(block.data(), block.size()));
        EXPECT_EQ(h.blockUID, 0u);
        for (const MaterialAssociationDataSet& set : h.sets) {
            EXPECT_EQ(set.defaultValues, 1);
            EXPECT_TRUE(set.meshes.empty());
        }
    }
    // A header that is no flat block, and one whose length runs past the bytes.
    MaterialAssociationDataHandler h;
    Bytes block = h.StoredBlock(5);
    Bytes badMagic = block;
    // Byte 8 is the first byte of the magic number; the size and the payload stay right.
    badMagic[8] ^= 0xFF;
    EXPECT_FALSE(h.ReadStoredBlock(badMagic.data(), badMagic.size()));
    // 40 bytes end inside the 48 that stand before the payload, so the size has to be checked
    // before the payload is touched.
    EXPECT_FALSE(h.ReadStoredBlock(block.data(), 40));
    Bytes longLength = block;
    // The header now claims 1000 payload bytes, while the block has 75 bytes in all.
    const std::int32_t length = 1000;
    std::memcpy(longLength.data() + 32, &length, 4);
    EXPECT_FALSE(h.ReadStoredBlock(longLength.data(), longLength.size()));
}

// Each cut of a sound payload is refused: every count and text end is checked against the payload.
TEST(AssociationBlock, EveryCutPayloadRefused) {
    MaterialAssociationDataHandler written;
    Fill(written);
    const Bytes payload = written.Payload();
    // Starts at 1 because a length of 0 counts as no payload and is accepted, and stops short of
    // the full length. The last cut loses only the closing zero of the last node name, which is
    // enough for a refusal.
    for (std::size_t length = 1; length < payload.size(); ++length) {
        const Bytes cut(payload.begin(), payload.begin() + static_cast<long>(length));
        const Bytes block = Block(cut, 1);
        MaterialAssociationDataHandler h;
        EXPECT_FALSE(h.ReadStoredBlock(block.data(), block.size())) << length;
    }
}

// ---- JSON ----

TEST(AssociationJson, UIDsTravelAsDecimalTexts) {
    MaterialAssociationDataHandler h;
    Fill(h);
    // The caller owns the returned tree; the pointers taken from it below are valid only as long
    // as this holder lives.
    std::unique_ptr<GRFX_JsonItem> element(h.GetDataToJson());
    ASSERT_NE(element, nullptr);
    const GRFX_JsonItem* time = (*element)("time");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->number, 0);
    // A dot in the lookup path goes down one level: "value", then its member "sets".
    const GRFX_JsonItem* sets = (*element)("value.sets");
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->type, GRFX_JSON_ARRAY);
    ASSERT_EQ(sets->children.size(), 3u);
    const GRFX_JsonItem* meshes = (*sets->children[0])("meshes");
    ASSERT_NE(meshes, nullptr);
    ASSERT_EQ(meshes->children.size(), 2u);
    // Taken by position rather than by name, since the dot in "Wheel.001" could be read as a step
    // in a path.
    const GRFX_JsonItem* wheel = meshes->children[1];
    EXPECT_STREQ(wheel->key, "Wheel.001");
    const GRFX_JsonItem* uid = (*wheel)("materialUID");
    ASSERT_NE(uid, nullptr);
    // The type matters as much as the digits: as a JSON number held in a double, this UID would be
    // rounded up to 2^64.
    ASSERT_EQ(uid->type, GRFX_JSON_STRING);
    EXPECT_STREQ(uid->text, "18446744073709551615");
    const struct {
        const char* key;
        double value;
    } numbers[] = {{"enabled", 0}, {"connectorIndex", 1}, {"connectionIndex", 2}};
    for (const auto& n : numbers) {
        const GRFX_JsonItem* item = (*wheel)(n.key);
        ASSERT_NE(item, nullptr) << n.key;
        EXPECT_EQ(item->type, GRFX_JSON_NUMBER) << n.key;
        EXPECT_EQ(item->number, n.value) << n.key;
    }
    EXPECT_EQ((*sets->children[0])("defaultValues")->number, 0);
    EXPECT_EQ((*sets->children[2])("defaultValues")->number, 1);
    const GRFX_JsonItem* third = (*sets->children[2])("meshes")->children[0];
    // 2^53 + 1 is the smallest whole number that a double loses; sent as a number it would come
    // back ending in 992.
    EXPECT_STREQ((*third)("materialUID")->text, "9007199254740993");
}

// Written, turned into text, read back: names with quotes, dots, non-ASCII and the empty name survive.
TEST(AssociationJson, RoundTripThroughText) {
    MaterialAssociationDataHandler written;
    Fill(written);
    std::unique_ptr<GRFX_JsonItem> element(written.GetDataToJson());
    auto parsed = Parse(Stringify(element.get()));
    MaterialAssociationDataHandler read;
    // The reader takes the "value" member, not the whole element that GetDataToJson wraps round
    // it.
    ASSERT_TRUE(read.SetDataWithJson((*parsed)("value")));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.sets[i].defaultValues, written.sets[i].defaultValues) << i;
        EXPECT_EQ(Meshes(read.sets[i]), Meshes(written.sets[i])) << i;
    }
}

// Damaged values: each keeps the default of a new entry (or the set keeps what it held) and the rest
// of the value is taken.
TEST(AssociationJson, DamagedMembersKeepTheirDefaults) {
    // What an entry named "M" holds when no member of it could be used: switched on, no UID, both
    // indices 0 and an empty node name.
    const MeshAssociationData fresh = Mesh(1, "M", 0, 0, 0, "");
    struct Case {
        const char* name;
        std::string value;
        // The expected return value. It is false only where "sets" is missing or is no array;
        // damage further inside still gives true.
        bool taken;
        std::uint8_t defaultValues;              // of set 0 afterwards
        std::vector<MeshAssociationData> meshes; // of set 0 afterwards; set 1 must hold "Kept"
    };
    // Differs from the fresh entry in its name, UID, indices and node name, so a set that was left
    // alone cannot be mistaken for one that was refilled with defaults.
    const std::vector<MeshAssociationData> before = {Mesh(1, "Old", 5, 1, 1, "O")};
    // Wraps the members in one mesh "M" of one set whose flag is 0. The flag changes from 1 to 0
    // even when the mesh's members are damaged, which shows that the set itself was read.
    auto entry = [](const std::string& members) {
        return "{\"sets\": [{\"defaultValues\": 0, \"meshes\": {\"M\": {" + members + "}}}]}";
    };
    // Starts from a copy of the fresh entry and changes one member, so each expectation names only
    // what should have been taken.
    auto with = [&](auto change) {
        MeshAssociationData m = fresh;
        change(m);
        return std::vector<MeshAssociationData>{m};
    };
    // Some results are easily missed. An empty "meshes" object clears the set, while one of the
    // wrong type leaves the old meshes. Indices are cut towards zero, 3.9 to 3 and -2.5 to -2, and
    // one past 32 bits is dropped, not clamped. A UID must be a text made up of digits throughout
    // and fit 64 bits, so "42a" gives 0 and not 42, and 18446744073709551616, one past the
    // largest, gives 0 too.
    const std::vector<Case> cases = {
        {"no sets", "{\"set\": []}", false, 1, before},
        {"sets not an array", "{\"sets\": {\"a\": 1}}", false, 1, before},
        {"set not an object", "{\"sets\": [5]}", true, 1, before},
        {"defaultValues not a number",
         "{\"sets\": [{\"defaultValues\": \"no\", \"meshes\": {}}]}",
         true,
         1,
         {}},
        {"meshes not an object", "{\"sets\": [{\"defaultValues\": 0, \"meshes\": [1, 2]}]}", true, 0, before},
        {"mesh not an object",
         "{\"sets\": [{\"defaultValues\": 0, \"meshes\": {\"M\": 3}}]}",
         true,
         0,
         {fresh}},
        {"every member",
         entry(
             R"("enabled": 0, "materialUID": "42", "connectorIndex": 3.9, "connectionIndex": -2.5, "materialNodeName": "Red")"),
         true,
         0,
         {Mesh(0, "M", 42, 3, -2, "Red")}},
        {"members missing", entry(""), true, 0, {fresh}},
        {"UID as a number", entry(R"("materialUID": 42, "materialNodeName": "Red")"), true, 0,
         with([](MeshAssociationData& m) { m.materialNodeName = "Red"; })},
        {"UID with a letter", entry(R"("materialUID": "42a", "enabled": 0)"), true, 0,
         with([](MeshAssociationData& m) { m.switchedOn = 0; })},
        {"UID negative", entry(R"("materialUID": "-1")"), true, 0, {fresh}},
        {"UID past 64 bits", entry(R"("materialUID": "18446744073709551616")"), true, 0, {fresh}},
        {"UID empty", entry(R"("materialUID": "")"), true, 0, {fresh}},
        {"largest UID", entry(R"("materialUID": "18446744073709551615")"), true, 0,
         with([](MeshAssociationData& m) { m.materialUID = 18446744073709551615ull; })},
        {"index past 32 bits", entry(R"("connectorIndex": 9999999999, "connectionIndex": 4)"), true, 0,
         with([](MeshAssociationData& m) { m.connectionIndex = 4; })},
        {"index a text", entry(R"("connectorIndex": "1")"), true, 0, {fresh}},
        {"enabled a text", entry(R"("enabled": "off")"), true, 0, {fresh}},
        {"node name a number", entry(R"("materialNodeName": 7, "materialUID": "8")"), true, 0,
         with([](MeshAssociationData& m) { m.materialUID = 8; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialAssociationDataHandler h;
        h.sets[0].meshes = {before.begin(), before.end()};
        // No value in the table describes a second set, so this entry has to survive each of them.
        h.sets[1].meshes = {Mesh(1, "Kept", 0, 0, 0, "")};
        auto value = Parse(c.value);
        EXPECT_EQ(h.SetDataWithJson(value.get()), c.taken);
        EXPECT_EQ(h.sets[0].defaultValues, c.defaultValues);
        EXPECT_EQ(Meshes(h.sets[0]), c.meshes);
        ASSERT_EQ(h.sets[1].meshes.size(), 1u);
        EXPECT_EQ(h.sets[1].meshes[0].meshName, "Kept");
    }
}

TEST(AssociationJson, SetCountAndMeshOrder) {
    MaterialAssociationDataHandler h;
    h.sets[2].meshes = {Mesh(1, "Kept", 0, 0, 0, "")};
    // Mesh order follows the JSON text and is not sorted. The key "a.b" must stay one name,
    // although a mesh "a" stands beside it. Only two sets are given, so the third keeps its mesh.
    auto value = Parse(R"({"sets": [{"meshes": {"b": {}, "a": {}, "a.b": {}}}, {"meshes": {}}]})");
    ASSERT_TRUE(h.SetDataWithJson(value.get()));
    std::vector<std::string> names;
    for (const MeshAssociationData& m : h.sets[0].meshes)
        names.push_back(m.meshName);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "a.b"}));
    EXPECT_TRUE(h.sets[1].meshes.empty());
    ASSERT_EQ(h.sets[2].meshes.size(), 1u);

    // Read into the same handler on purpose: set 0 goes from three meshes to one and "Kept"
    // disappears, so meshes are replaced and not appended. The fourth set is ignored.
    auto four = Parse(
        R"({"sets": [{"meshes": {"1": {}}}, {"meshes": {"2": {}}}, {"meshes": {"3": {}}}, {"meshes": {"4": {}}}]})");
    ASSERT_TRUE(h.SetDataWithJson(four.get()));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(h.sets[i].meshes.size(), 1u);
        EXPECT_EQ(h.sets[i].meshes[0].meshName, std::to_string(i + 1));
    }
}

// ---- The model node's association operations ----

class AssociationOps : public ::testing::Test {
protected:
    // Linked material nodes by UID.
    LinkedNodeByUID Linked() {
        // The lookup captures the fixture and reads the links when it is called, so a change to
        // them takes effect without building a new lookup. A UID that is not linked gives null.
        return [this](std::uint64_t uid) -> QuorvaleBasicNode* {
            auto it = links.find(uid);
            return it != links.end() ? it->second : nullptr;
        };
    }

    // The held data written and read back, as a stored block would be.
    void Reread(MaterialAssociationDataHandler& h, std::uint64_t uid) {
        // The given number becomes the handler's blockUID, which decides whether a conversion list
        // applies to it.
        const Bytes block = h.StoredBlock(uid);
        ASSERT_TRUE(h.ReadStoredBlock(block.data(), block.size()));
    }

    // The map below only points at these nodes and does not own them. A test sets the UID in the
    // node and the key in the map separately, so the two must agree.
    MaterialNode first, second, third;
    std::map<std::uint64_t, QuorvaleBasicNode*> links;
};

TEST_F(AssociationOps, NewModelGetsTheDefaultEntryOnlyForPrimitivesAndExtrusions) {
    const struct {
        // Types 1, 2 and 3 choose sets 0, 1 and 2; the other values tried, below and above that
        // range, choose none and give index -1.
        std::int32_t modelType;
        std::int32_t index;
        bool defaultEntry;
    } cases[] = {{1, 0, false}, {2, 1, true}, {3, 2, true}, {0, -1, false}, {4, -1, false}, {-1, -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modelType);
        MaterialAssociationDataHandler h;
        MaterialAssociationState state;
        Reread(h, 10);
        for (int pass = 0; pass < 2; ++pass) { // a second read adds no second entry
            ChooseMaterialAssociationSet(h, state, c.modelType, Linked());
            EXPECT_EQ(state.currentSetIndex, c.index);
            EXPECT_EQ(MaterialAssociationSetIndexOf(h, state), c.index);
            if (c.index < 0) {
                EXPECT_EQ(state.currentSet, nullptr);
                // Without a current set there is nothing to look into; the checks below go through
                // the pointer.
                continue;
            }
            // The state points into the handler's own array rather than holding a copy, so the
            // handler has to outlive it.
            ASSERT_EQ(state.currentSet, &h.sets[c.index]);
            if (c.defaultEntry) {
                EXPECT_EQ(Meshes(*state.currentSet),
                          (std::vector<MeshAssociationData>{Mesh(1, "Default", 0, 0, 0, "None")}));
            } else {
                EXPECT_TRUE(state.currentSet->meshes.empty());
            }
        }
        // The default entry may go only into the chosen set. With index -1 this checks all three.
        for (int i = 0; i < 3; ++i) {
            if (i != c.index) {
                EXPECT_TRUE(h.sets[i].meshes.empty()) << i;
            }
        }
    }
}

// Unlinking a material clears its entries on the next read; the block keeps the UID, so linking back
// before a write restores them; a write while unlinked loses them.
TEST_F(AssociationOps, UnlinkAndRelink) {
    first.uid = 501;
    MaterialAssociationDataHandler h;
    h.sets[1].meshes = {Mesh(1, "Default", 501, 0, 0, "Material")};
    // Written once, while the UID is still 501, and read again by each step below. That is why the
    // UID can come back.
    const Bytes block = h.StoredBlock(20);
    MaterialAssociationState state;
    // The order matters: reading restores UID 501 from the block, then choosing the set compares
    // it with the links and either connects the node or clears the UID.
    auto read = [&](bool linked) {
        links.clear();
        if (linked)
            links[501] = &first;
        ASSERT_TRUE(h.ReadStoredBlock(block.data(), block.size()));
        ChooseMaterialAssociationSet(h, state, 2, Linked());
    };
    read(true);
    EXPECT_EQ(h.sets[1].meshes[0].materialUID, 501u);
    EXPECT_EQ(h.sets[1].meshes[0].connectedNode, &first);
    // The search goes by the connected node, so it finds an entry only after the set has been
    // chosen against the links.
    EXPECT_EQ(FindMeshByConnectedNode(state, &first), &h.sets[1].meshes[0]);
    read(false);
    EXPECT_EQ(h.sets[1].meshes[0].materialUID, 0u);
    EXPECT_EQ(h.sets[1].meshes[0].connectedNode, nullptr);
    EXPECT_EQ(FindMeshByConnectedNode(state, &first), nullptr);
    read(true);
    EXPECT_EQ(h.sets[1].meshes[0].materialUID, 501u);
    EXPECT_EQ(h.sets[1].meshes[0].connectedNode, &first);

    // Written while unlinked: the UID is gone for good.
    read(false);
    // The entry holds UID 0 at this point and that is what gets written, so linking the node again
    // finds nothing to match.
    Reread(h, 21);
    links[501] = &first;
    ChooseMaterialAssociationSet(h, state, 2, Linked());
    EXPECT_EQ(h.sets[1].meshes[0].materialUID, 0u);
}

// The conversion list applies only to the block it belongs to, pair by pair in order.
TEST_F(AssociationOps, ConversionListBelongsToItsBlock) {
    second.uid = 3;
    // Only UID 3 is linked. Neither 1 nor 2 would pass the link check by itself, so a UID that is
    // left over proves the conversion ran first.
    links[3] = &second;
    for (bool sameBlock : {true, false}) {
        SCOPED_TRACE(sameBlock ? "same block" : "block rewritten");
        MaterialAssociationDataHandler h;
        h.sets[0].meshes = {Mesh(1, "a", 1, 0, 0, ""), Mesh(1, "b", 2, 0, 0, "")};
        Reread(h, 30);
        MaterialAssociationState state;
        state.conversionUID = sameBlock ? 30 : 29;
        // Each UID goes through the whole list in order: mesh "a" runs 1 to 2 to 3, mesh "b" runs
        // 2 to 3. The pair 7 to 8 matches nothing. With conversionUID 29 against block 30 the list
        // is passed over.
        state.conversionList = {{1, 2}, {2, 3}, {7, 8}};
        ChooseMaterialAssociationSet(h, state, 1, Linked());
        const std::uint64_t expected = sameBlock ? 3 : 0; // unconverted UIDs name no linked node
        EXPECT_EQ(h.sets[0].meshes[0].materialUID, expected);
        EXPECT_EQ(h.sets[0].meshes[1].materialUID, expected);

        MaterialAssociationDataHandler g;
        g.sets[1].meshes = {Mesh(1, "a", 1, 0, 0, "")};
        Reread(g, 30);
        UIDConversionList changed;
        // Filtering alone converts the UIDs without looking at the links, so with a list of
        // another block UID 1 stays 1 instead of being cleared. It also works on sets that are not
        // the current one.
        FilterMaterialAssociation(g, state, &changed);
        if (sameBlock) {
            // Only the pairs that changed something are reported, so 7 to 8 is missing here.
            EXPECT_EQ(std::vector<UIDConversionPair>(changed.begin(), changed.end()),
                      (std::vector<UIDConversionPair>{{1, 2}, {2, 3}}));
            EXPECT_EQ(g.sets[1].meshes[0].materialUID, 3u);
        } else {
            EXPECT_TRUE(changed.empty());
            EXPECT_EQ(g.sets[1].meshes[0].materialUID, 1u);
        }
    }
}

// A model copied with its material node: the copy's block still names the first material; the list
// kept before the copy's record is written leads its meshes to the new material node.
TEST_F(AssociationOps, CopiedModelUsesTheCopiedMaterial) {
    first.uid = 100;  // the original material
    second.uid = 200; // its copy
    MaterialAssociationDataHandler original;
    original.sets[1].meshes = {Mesh(1, "Default", 100, 0, 0, "Material")};
    const Bytes block = original.StoredBlock(40); // the copy's controls carry the same block

    MaterialAssociationDataHandler h;
    MaterialAssociationState state;
    ASSERT_TRUE(h.ReadStoredBlock(block.data(), block.size()));
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> renamed = {{900, 901}, {100, 200}};
    // Keeps only the renamings that concern this block: it names 100 and not 900, so the first
    // pair is dropped. The list is stamped with the block's UID 40.
    KeepMaterialAssociationConversions(h, state, renamed);
    EXPECT_EQ(state.conversionUID, 40u);
    EXPECT_EQ(std::vector<UIDConversionPair>(state.conversionList.begin(), state.conversionList.end()),
              (std::vector<UIDConversionPair>{{100, 200}}));

    // Both materials are linked to the copy (the worst case): the copy takes the new one.
    links = {{100, &first}, {200, &second}};
    // The block is read afresh, so the mesh names 100 again. Choosing the set converts that to 200
    // before it checks the links; in the other order the mesh would be tied to the original
    // material, which is linked as well.
    ASSERT_TRUE(h.ReadStoredBlock(block.data(), block.size()));
    ChooseMaterialAssociationSet(h, state, 2, Linked());
    EXPECT_EQ(h.sets[1].meshes[0].connectedNode, &second);
    EXPECT_EQ(FindMeshByConnectedNode(state, &first), nullptr);

    // A copy of the copy: the record (and its list) is copied, the block still names 100, and the
    // copied material 200 becomes 300.
    third.uid = 300;
    MaterialAssociationState copyOfCopy;
    copyOfCopy.conversionList = state.conversionList;
    copyOfCopy.conversionUID = state.conversionUID;
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> renamedAgain = {{200, 300}};
    // Needed before the call below: the last choice left the mesh at 200, while the new list has
    // to start from the UID that the block stores.
    ASSERT_TRUE(h.ReadStoredBlock(block.data(), block.size()));
    // The old pair 100 to 200 and the renaming 200 to 300 merge into 100 to 300, since the block's
    // bytes still say 100.
    KeepMaterialAssociationConversions(h, copyOfCopy, renamedAgain);
    EXPECT_EQ(
        std::vector<UIDConversionPair>(copyOfCopy.conversionList.begin(), copyOfCopy.conversionList.end()),
        (std::vector<UIDConversionPair>{{100, 300}}));
    links = {{100, &first}, {200, &second}, {300, &third}};
    ASSERT_TRUE(h.ReadStoredBlock(block.data(), block.size()));
    ChooseMaterialAssociationSet(h, copyOfCopy, 2, Linked());
    EXPECT_EQ(h.sets[1].meshes[0].connectedNode, &third);

    // A block written since names the current UID itself; a later renaming gets a pair of its own.
    MaterialAssociationDataHandler rewritten;
    // This block, number 41, stores 300 directly. The list for block 40 no longer fits it and is
    // replaced rather than extended, which is why 100 to 300 is gone afterwards.
    rewritten.sets[1].meshes = {Mesh(1, "Default", 300, 0, 0, "Material")};
    Reread(rewritten, 41);
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> renamedLast = {{300, 400}};
    KeepMaterialAssociationConversions(rewritten, copyOfCopy, renamedLast);
    EXPECT_EQ(copyOfCopy.conversionUID, 41u);
    EXPECT_EQ(
        std::vector<UIDConversionPair>(copyOfCopy.conversionList.begin(), copyOfCopy.conversionList.end()),
        (std::vector<UIDConversionPair>{{300, 400}}));
}

TEST_F(AssociationOps, PresetAppliesTheNodeListThenTheNewUIDs) {
    MaterialAssociationDataHandler h;
    h.sets[0].meshes = {Mesh(1, "a", 1, 0, 0, ""), Mesh(1, "b", 5, 0, 0, "")};
    h.sets[2].meshes = {Mesh(1, "c", 2, 0, 0, "")};
    MaterialAssociationState state;
    state.conversionList = {{1, 2}};
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> renamed = {{2, 3}, {5, 6}};
    // The node's own list runs first: mesh "a" goes 1 to 2 and then, by the new pairs, 2 to 3. In
    // the other order it would stop at 2. All sets are converted, so "c" in set 2 changes too
    // although no set was chosen.
    ApplyPresetMaterialConversions(h, state, renamed);
    EXPECT_EQ(h.sets[0].meshes[0].materialUID, 3u);
    EXPECT_EQ(h.sets[0].meshes[1].materialUID, 6u);
    EXPECT_EQ(h.sets[2].meshes[0].materialUID, 3u);
}

// The preset's "general" member: present only while the list belongs to the block read.
TEST_F(AssociationOps, UidConversionMember) {
    MaterialAssociationDataHandler h;
    Reread(h, 50);
    MaterialAssociationState state;
    state.conversionUID = 50;
    EXPECT_EQ(MaterialAssociationConversionToJson(h, state), nullptr); // empty list
    // UIDs that a double would spoil: the second pair, 2^53 + 1 and 2^53, would turn into two
    // equal numbers. Old UIDs become the keys and new ones the texts.
    state.conversionList = {{18446744073709551615ull, 1}, {9007199254740993ull, 9007199254740992ull}};
    state.conversionUID = 49;
    EXPECT_EQ(MaterialAssociationConversionToJson(h, state), nullptr); // block rewritten since
    state.conversionUID = 50;
    std::unique_ptr<GRFX_JsonItem> general(MaterialAssociationConversionToJson(h, state));
    ASSERT_NE(general, nullptr);
    const GRFX_JsonItem* members = (*general)("uidConversion");
    ASSERT_NE(members, nullptr);
    ASSERT_EQ(members->children.size(), 2u);
    EXPECT_STREQ(members->children[0]->key, "18446744073709551615");
    EXPECT_STREQ(members->children[0]->text, "1");
    EXPECT_STREQ(members->children[1]->key, "9007199254740993");
    EXPECT_STREQ(members->children[1]->text, "9007199254740992");

    // Applied to a node that already has a pair: appended in order, through text.
    auto parsed = Parse(Stringify(general.get()));
    MaterialAssociationState applied;
    applied.conversionList = {{7, 8}};
    // The result counts the pairs added, 2, and not the 3 that the list then holds.
    EXPECT_EQ(MaterialAssociationConversionFromJson(parsed.get(), applied), 2u);
    EXPECT_EQ(std::vector<UIDConversionPair>(applied.conversionList.begin(), applied.conversionList.end()),
              (std::vector<UIDConversionPair>{
                  {7, 8}, {18446744073709551615ull, 1}, {9007199254740993ull, 9007199254740992ull}}));
}

TEST(AssociationPresetGeneral, DamagedMembersSkipped) {
    // Bad pairs are skipped one at a time: a key or text that is not all digits, a value that is a
    // number, a key past 64 bits. The sound pairs before and after them are still taken, in order.
    const struct {
        const char* general;
        std::vector<UIDConversionPair> pairs;
    } cases[] = {
        {"{}", {}},
        {R"({"uidConversion": 5})", {}},
        {R"({"uidConversion": {}})", {}},
        {R"({"uidConversion": {"1": "2", "x": "3", "4": 5, "6": "7b", "18446744073709551616": "1", "8": "9"}})",
         {{1, 2}, {8, 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.general);
        auto item = Parse(c.general);
        MaterialAssociationState state;
        EXPECT_EQ(MaterialAssociationConversionFromJson(item.get(), state), c.pairs.size());
        EXPECT_EQ(std::vector<UIDConversionPair>(state.conversionList.begin(), state.conversionList.end()),
                  c.pairs);
    }
    MaterialAssociationState state;
    // A preset without this member can be passed on as null, which adds nothing.
    EXPECT_EQ(MaterialAssociationConversionFromJson(nullptr, state), 0u);
}

} // namespace
