/*
 * Checks the free functions of grfx_json, which look up, classify and build members of
 * GRFX_JsonItem trees. Most tests parse a small text with Parsed and then ask for members by key,
 * including keys that are absent. Since a lookup may return null, the helpers are also checked on
 * null items, where they must answer with false, null or a fallback instead of failing. Output
 * parameters start with a marker value, so a write on a failed call shows up.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/json/GRFX_JsonAccess.h"
#include "framework/json/GRFX_JsonItem.h"

using namespace grfx_json;

namespace {

// The members sit on the edges of the checks: 1e999 overflows a double to infinity, 2147483647 is
// the largest 32-bit signed integer and 2147483648 is one more.
constexpr const char kDocument[] = R"({"n": 2.5, "zero": 0, "big": 1e999, "i": 2147483647, "over": 2147483648,
    "t": "text", "empty": "", "a": [1, 2], "o": {"x": 1}})";

// A failed parse is recorded but does not end the test, and the caller still gets a non-null item.
std::unique_ptr<GRFX_JsonItem> Parsed(const char* text) {
    auto item = std::make_unique<GRFX_JsonItem>();
    EXPECT_TRUE(item->Parse(text)) << text;
    return item;
}

// The same object built as a keyed member holds its members in one unkeyed object.
std::unique_ptr<GRFX_JsonItem> BuiltKeyed() {
    auto holder = std::make_unique<GRFX_JsonItem>();
    holder->Parse("{}");
    auto inner = std::unique_ptr<GRFX_JsonItem>(NewParsed("{}"));
    inner->AddPairNumber("n", 2.5);
    inner->AddPairString("t", "text");
    auto keyed = std::unique_ptr<GRFX_JsonItem>(NewParsed("{}"));
    // release() hands the raw pointer over to the tree. The finished nesting is holder, keyed
    // item, unkeyed object and then the members n and t.
    keyed->AddItem(inner.release());
    AddKeyed(holder.get(), "member", keyed.release());
    return holder;
}

TEST(JsonAccess, MembersOfBothObjectForms) {
    const auto parsed = Parsed(kDocument);
    const auto built = BuiltKeyed();
    const GRFX_JsonItem* keyed = Member(built.get(), "member");
    ASSERT_NE(keyed, nullptr);
    // The cast gives both entries the same pointer type, without which the type of the braced list
    // cannot be deduced.
    for (const GRFX_JsonItem* object : {static_cast<const GRFX_JsonItem*>(parsed.get()), keyed}) {
        double n = 0;
        EXPECT_TRUE(NumberMember(object, "n", &n));
        EXPECT_EQ(n, 2.5);
        EXPECT_EQ(TextMember(object, "t", "fallback"), "text");
        EXPECT_EQ(Member(object, "missing"), nullptr);
    }
    // A member of something that is no object is absent.
    EXPECT_EQ(Member(Member(parsed.get(), "a"), "x"), nullptr);
    EXPECT_EQ(Member(nullptr, "x"), nullptr);
}

// A dotted key walks the path in Member; ExactMember takes the key as it stands.
TEST(JsonAccess, DottedKeys) {
    // Both readings of a.b exist in this document with different texts, so a mix-up of the two
    // lookups cannot go unnoticed.
    const auto doc = Parsed(R"({"a": {"b": "inner"}, "a.b": "dotted"})");
    EXPECT_STREQ(TextOf(Member(doc.get(), "a.b")), "inner");
    EXPECT_STREQ(TextOf(ExactMember(doc.get(), "a.b")), "dotted");
    // The key b exists one level down, and ExactMember does not descend to it.
    EXPECT_EQ(ExactMember(doc.get(), "b"), nullptr);
    EXPECT_EQ(ExactMember(nullptr, "a"), nullptr);
    // A value without text reads as empty.
    EXPECT_STREQ(TextOf(Member(doc.get(), "a")), "");
}

TEST(JsonAccess, ValuesByType) {
    const auto doc = Parsed(kDocument);
    struct Case {
        const char* key;
        bool number, finite, text, array, object, int32;
    };
    // The int32 column is about range and not about whole numbers: 2.5 passes, 2147483648 does
    // not. The infinite value of big still counts as a number, but not as a finite one.
    const Case cases[] = {
        {"n", true, true, false, false, false, true},
        {"big", true, false, false, false, false, false},
        {"i", true, true, false, false, false, true},
        {"over", true, true, false, false, false, false},
        {"t", false, false, true, false, false, false},
        {"empty", false, false, true, false, false, false},
        {"a", false, false, false, true, false, false},
        {"o", false, false, false, false, true, false},
        {"missing", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // For the key missing this is null, so each check below also runs on a null item.
        const GRFX_JsonItem* item = Member(doc.get(), c.key);
        EXPECT_EQ(IsNumber(item), c.number);
        EXPECT_EQ(IsFiniteNumber(item), c.finite);
        EXPECT_EQ(IsText(item), c.text);
        EXPECT_EQ(IsArray(item), c.array);
        EXPECT_EQ(IsObject(item), c.object);
        EXPECT_EQ(HasKind(item, Kind::kInt32), c.int32);
        EXPECT_EQ(HasKind(item, Kind::kNumber), c.number);
        EXPECT_EQ(HasKind(item, Kind::kText), c.text);
        // A value that is no finite number leaves the output as it was.
        double value = -7;
        EXPECT_EQ(NumberMember(doc.get(), c.key, &value), c.finite);
        if (!c.finite) {
            EXPECT_EQ(value, -7);
        }
    }
}

TEST(JsonAccess, MembersWithFallbacks) {
    const auto doc = Parsed(kDocument);
    EXPECT_EQ(TextMember(doc.get(), "missing", "fallback"), "fallback");
    // A member of another type gets the fallback just like an absent one, but an empty text is a
    // value and is returned as it is.
    EXPECT_EQ(TextMember(doc.get(), "n", "fallback"), "fallback");
    EXPECT_EQ(TextMember(doc.get(), "empty", "fallback"), "");
    // MemberSet needs a number other than zero; a text does not count as set.
    EXPECT_TRUE(MemberSet(doc.get(), "n"));
    EXPECT_FALSE(MemberSet(doc.get(), "zero"));
    EXPECT_FALSE(MemberSet(doc.get(), "t"));
    EXPECT_FALSE(MemberSet(doc.get(), "missing"));
    // An array member of another type reads as missing.
    EXPECT_NE(ArrayMember(doc.get(), "a"), nullptr);
    EXPECT_EQ(ArrayMember(doc.get(), "o"), nullptr);
    EXPECT_EQ(ArrayMember(doc.get(), "missing"), nullptr);
}

TEST(JsonAccess, BuiltPairsReadBack) {
    auto object = std::unique_ptr<GRFX_JsonItem>(NewParsed("{}"));
    AddPairOfNumbers(object.get(), "pair", 150, -350);
    // The pair goes through text and back, so the check covers what is written and not just the
    // tree in memory.
    std::string text;
    object->Stringify(&text);
    const auto back = Parsed(text.c_str());
    const GRFX_JsonItem* pair = Member(back.get(), "pair");
    // These two assertions end the test before children is read through a null pointer or beyond
    // its end.
    ASSERT_TRUE(IsArray(pair));
    ASSERT_EQ(pair->children.size(), 2u);
    EXPECT_EQ(pair->children[0]->number, 150);
    EXPECT_EQ(pair->children[1]->number, -350);
}

TEST(JsonAccess, UniqueNumbers) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t value;
    };
    // The largest accepted value is 2^64 - 1. A bare strtoull would also take "-1" and " 1", by
    // wrapping the sign and skipping the blank, so both are listed as refused.
    const Case cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"18446744073709551615", true, 18446744073709551615ull},
        {"18446744073709551616", false, 0}, // beyond 64 bits
        {"", false, 0},
        {"-1", false, 0},
        {"12a", false, 0},
        {" 1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 99 is no expected result, so finding it afterwards proves that a refused text left the
        // output alone.
        std::uint64_t uid = 99;
        EXPECT_EQ(ParseUID(c.text, &uid), c.ok);
        EXPECT_EQ(uid, c.ok ? c.value : 99u);
    }
    std::uint64_t uid = 0;
    EXPECT_FALSE(ParseUID(nullptr, &uid));
}

} // namespace
