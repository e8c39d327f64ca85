// Stored records of node boxes, connectors and link lines: golden bytes, the older box layout,
// damaged records, and friends resolved across a loaded tree.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/serialize/GRFX_ClassRegistry.h"
#include "framework/serialize/GRFX_RecordIO.h"
#include "tests/graph_ui/graph_ui_fixture.h"

namespace {

// Little-endian byte builder for expected records.
struct Bytes {
    std::vector<char> v;
    template <class T> Bytes& put(T value) {
        const char* p = reinterpret_cast<const char*>(&value);
        v.insert(v.end(), p, p + sizeof value);
        return *this;
    }
    Bytes& name(const char* text) {
        v.insert(v.end(), text, text + std::strlen(text) + 1);
        return *this;
    }
    Bytes& zeros(std::size_t n) {
        v.insert(v.end(), n, 0);
        return *this;
    }
    Bytes& append(const Bytes& other) {
        v.insert(v.end(), other.v.begin(), other.v.end());
        return *this;
    }
};

// Element record up to (not including) its tail: name, UID, child/friend/guest counts, reserved.
Bytes ElementHead(const char* name, std::uint64_t uid, std::int32_t children, std::int32_t friends) {
    Bytes b;
    b.name(name).put(uid).put(children).put(friends).put(std::int32_t{0}).zeros(4);
    return b;
}

Bytes RectTail(GR_Rect r, bool visible) {
    Bytes b;
    b.put(r.top).put(r.left).put(r.bottom).put(r.right).put(std::uint8_t(visible ? 1 : 0)).zeros(3);
    return b;
}

std::vector<char> Write(GRFX_SerializingClass& object) {
    std::vector<char> bytes(object.SerializeGetSize());
    char* end = object.Serialize(bytes.data());
    EXPECT_EQ(end, bytes.data() + bytes.size());
    return bytes;
}

template <class T>
T* Read(GR_UIGlobalData* data, const std::vector<char>& bytes, const char** next = nullptr) {
    const char* after = nullptr;
    GRFX_SerializingClass* object =
        GRFX_CreateFromRecord(data, bytes.data(), bytes.data() + bytes.size(), &after, nullptr);
    if (next != nullptr)
        *next = after;
    auto* typed = dynamic_cast<T*>(object);
    if (object != nullptr && typed == nullptr)
        delete object;
    return typed;
}

class GraphUiRecords : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterGraphUIClasses();
        RegisterGraphCoreClasses();
    }
    QuorvaleGlobalData data;
};

TEST_F(GraphUiRecords, BoxRecordHasTheFortyByteTail) {
    BasicNodeUI box(&data);
    box.uid = 0x1122334455667788ull;
    box.MoveTo(10, 20);
    box.uiStateNumber = 0x0102030405060708ull;
    box.parentGroupUID = 0xAABBull;
    box.shy = 1;
    box.helpers = 0;
    box.selected = 1;

    Bytes expected = ElementHead("BasicNodeUI", box.uid, 0, 0);
    expected.append(RectTail(GR_Rect{20, 10, 47, 110}, true));
    expected.put(std::int32_t{1}).put(std::int32_t{1}).put(std::int32_t{31415926}).zeros(4);
    expected.put(std::uint64_t{0x0102030405060708ull}).put(std::uint64_t{0xAABBull});
    expected.put(std::uint8_t{1}).put(std::uint8_t{0}).put(std::uint8_t{1}).zeros(5);
    EXPECT_EQ(Write(box), expected.v);

    const char* next = nullptr;
    BasicNodeUI* back = Read<BasicNodeUI>(&data, expected.v, &next);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(next, expected.v.data() + expected.v.size());
    EXPECT_EQ(back->uid, box.uid);
    EXPECT_EQ(back->rect, box.rect);
    EXPECT_EQ(back->uiStateNumber, box.uiStateNumber);
    EXPECT_EQ(back->parentGroupUID, 0xAABBull);
    EXPECT_EQ(back->shy, 1);
    EXPECT_EQ(back->helpers, 0);
    EXPECT_EQ(back->selected, 1);
    EXPECT_EQ(back->kindValue, 2);
    delete back;
}

TEST_F(GraphUiRecords, BoxWritesItsConnectorsAndTheNodeUID) {
    GraphUiTestNode node(0, 1, "Out");
    node.SetupNewNode();
    node.uid = 0x77ull;
    BasicNodeUI box(&data);
    box.node = &node;
    box.SetupByData();
    ASSERT_EQ(box.connectorCount, 1);
    ConnectorUI* out = box.FindConnectorByIndex(0);
    ASSERT_NE(out, nullptr);
    out->uid = 0x99ull;

    Bytes connector = ElementHead("ConnectorUI", 0x99ull, 0, 0);
    connector.append(RectTail(GR_Rect{22, 45, 34, 57}, true));
    connector.put(std::int32_t{0}).put(std::int32_t{2}).put(std::int32_t{0});

    Bytes expected = ElementHead("BasicNodeUI", 0x77ull, 1, 0);
    expected.append(connector);
    expected.append(RectTail(GR_Rect{0, 0, 27, 100}, true));
    expected.put(std::int32_t{1}).put(std::int32_t{1}).put(std::int32_t{31415926}).zeros(4);
    expected.put(std::uint64_t{0}).put(std::uint64_t{0});
    expected.put(std::uint8_t{0}).put(std::uint8_t{1}).put(std::uint8_t{0}).zeros(5);
    EXPECT_EQ(Write(box), expected.v);

    BasicNodeUI* back = Read<BasicNodeUI>(&data, expected.v);
    ASSERT_NE(back, nullptr);
    back->DeserializePostOps();
    EXPECT_EQ(back->connectorCount, 1);
    ConnectorUI* c = back->FindConnectorByIndex(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, 2);
    EXPECT_EQ(c->storedDataIndex, 0);
    EXPECT_EQ(c->rect, (GR_Rect{22, 45, 34, 57}));
    delete back;
}

TEST_F(GraphUiRecords, OlderBoxLayoutHoldsOnlyTheStateNumber) {
    Bytes older = ElementHead("BasicNodeUI", 0x55ull, 0, 0);
    older.append(RectTail(GR_Rect{1, 2, 28, 102}, false));
    older.put(std::uint64_t{0xDEADBEEFull});
    const char* next = nullptr;
    BasicNodeUI* back = Read<BasicNodeUI>(&data, older.v, &next);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(next, older.v.data() + older.v.size());
    EXPECT_EQ(back->uiStateNumber, 0xDEADBEEFull);
    EXPECT_EQ(back->parentGroupUID, 0u);
    EXPECT_EQ(back->helpers, 1);
    EXPECT_EQ(back->selected, 0);
    EXPECT_FALSE(back->visible);
    EXPECT_EQ(back->rect, (GR_Rect{1, 2, 28, 102}));
    delete back;
}

TEST_F(GraphUiRecords, CutRecordsAreRefusedAtEveryLength) {
    GraphUiTestNode node(1, 1, "Cut");
    node.SetupNewNode();
    BasicNodeUI box(&data);
    box.node = &node;
    box.SetupByData();
    const std::vector<char> whole = Write(box);
    // Shorter than the older tail allows: the reader must stop, never read past the end. (Lengths
    // that leave at least 8 tail bytes are valid older records.)
    const std::size_t olderEnd = whole.size() - BasicNodeUI::kBoxTailSize + BasicNodeUI::kOlderBoxTailSize;
    for (std::size_t n = 0; n < olderEnd; ++n) {
        std::vector<char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        BasicNodeUI* back = Read<BasicNodeUI>(&data, cut);
        EXPECT_EQ(back, nullptr) << "length " << n;
        delete back;
    }
    // Once the tail's tag (version, second word and marker: 12 bytes) is whole, the record is the
    // tagged form, and a tagged tail cut anywhere is refused.
    const std::size_t tagEnd = whole.size() - BasicNodeUI::kBoxTailSize + 12;
    for (std::size_t n = tagEnd; n < whole.size(); ++n) {
        std::vector<char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        BasicNodeUI* back = Read<BasicNodeUI>(&data, cut);
        EXPECT_EQ(back, nullptr) << "length " << n;
        delete back;
    }
}

TEST_F(GraphUiRecords, LinkLineRecordsItsEndsAsFriends) {
    // A tree: a container with two boxes and a line between their connectors.
    DataContainer root(&data);
    auto* a = new BasicNodeUI(&data);
    auto* b = new BasicNodeUI(&data);
    root.AddChild(a);
    root.AddChild(b);
    auto* out = new ConnectorUI(&data);
    out->type = KM_ConnectorOutput;
    a->AddConnector(out);
    auto* in = new ConnectorUI(&data);
    in->type = KM_ConnectorInput;
    b->AddConnector(in);
    auto* line = new LinkLine(&data, out, in);
    root.AddChild(line);
    EXPECT_EQ(line->drawingPriority, -1);
    EXPECT_EQ(out->FriendCount(), 1);
    EXPECT_EQ(in->FriendCount(), 1);

    const std::vector<char> bytes = Write(root);
    std::string error;
    GRFX_SerializingClass* loaded = GRFX_LoadObjectTree(&data, bytes.data(), bytes.size(), nullptr, &error);
    ASSERT_NE(loaded, nullptr) << error;
    auto* tree = dynamic_cast<DataContainer*>(loaded);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->ChildCount(), 3);
    auto* la = dynamic_cast<BasicNodeUI*>(tree->children[0]);
    auto* lb = dynamic_cast<BasicNodeUI*>(tree->children[1]);
    auto* lline = dynamic_cast<LinkLine*>(tree->children[2]);
    ASSERT_TRUE(la && lb && lline);
    EXPECT_EQ(lline->from, la->FindConnectorByIndex(0));
    EXPECT_EQ(lline->to, lb->FindConnectorByIndex(0));
    // The loaded ends know the line: removing a box takes the line along.
    tree->DeleteChild(la);
    EXPECT_EQ(tree->ChildCount(), 1);
    delete loaded;
}

// The class registry's copy mode carries the element fields and, for node boxes, the box state (the
// box classes of the controls kinds register the same copier).
TEST_F(GraphUiRecords, CopyModeCarriesTheStoredFieldsOfEachBoxClass) {
    const char* const classes[] = {"SimpleBox", "DataContainer", "BasicNodeUI"};
    for (const char* name : classes) {
        std::unique_ptr<GRFX_SerializingClass> made[2] = {
            std::unique_ptr<GRFX_SerializingClass>(GRFX_CreateClass(&data, name)),
            std::unique_ptr<GRFX_SerializingClass>(GRFX_CreateClass(&data, name))};
        auto* from = dynamic_cast<GRBaseUIElement*>(made[0].get());
        auto* to = dynamic_cast<GRBaseUIElement*>(made[1].get());
        ASSERT_TRUE(from != nullptr && to != nullptr) << name;
        from->uid = 0x1234;
        from->kindValue = 7;
        from->rect = GR_Rect{1, 2, 30, 40};
        from->visible = false;
        auto* fromBox = dynamic_cast<BasicNodeUI*>(from);
        if (fromBox != nullptr) {
            fromBox->uiStateNumber = 99;
            fromBox->parentGroupUID = 0x55;
            fromBox->shy = 1;
            fromBox->helpers = 0;
            fromBox->selected = 1;
        }
        GetClassData(&data, name, 1, to, from);
        EXPECT_EQ(to->uid, 0x1234u) << name;
        EXPECT_EQ(to->kindValue, 7) << name;
        EXPECT_TRUE(to->rect == from->rect) << name;
        EXPECT_FALSE(to->visible) << name;
        if (auto* toBox = dynamic_cast<BasicNodeUI*>(to)) {
            EXPECT_EQ(toBox->uiStateNumber, 99u) << name;
            EXPECT_EQ(toBox->parentGroupUID, 0x55u) << name;
            EXPECT_EQ(toBox->shy, 1) << name;
            EXPECT_EQ(toBox->helpers, 0) << name;
            EXPECT_EQ(toBox->selected, 1) << name;
        }
    }
}

} // namespace
