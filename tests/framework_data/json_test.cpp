/*
 * Checks GRFX_JsonItem from end to end: parsing, lookup, building, writing, editing and the
 * low-level scan helpers. Describe turns a tree into a short text, so the parser table and several
 * later tests can compare whole trees as strings, while Stringify returns what the writer itself
 * produces. The round-trip tests feed that output back into Parse, which ties writer and parser
 * together. Ownership matters throughout: an item destroys the children it still holds, so tests
 * that share or keep a child take it out by index first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/json/GRFX_JsonItem.h"
#include "framework/memory/GR_GlobalMem.h"

namespace {

struct ItemDeleter {
    void operator()(GRFX_JsonItem* item) const { delete item; }
};
using ItemPtr = std::unique_ptr<GRFX_JsonItem, ItemDeleter>;

ItemPtr MakeItem() {
    return ItemPtr(new GRFX_JsonItem);
}

// A compact, unambiguous picture of a parsed tree: {key:value,...}, [..], "text", numbers with %g,
// ~ for an item that received no value.
std::string Describe(const GRFX_JsonItem* item) {
    // A null entry in children is possible, as AddItem(nullptr) stores one, so the recursion has
    // to accept null.
    if (item == nullptr)
        return "<null>";
    std::string out;
    auto children = [&] {
        for (std::size_t i = 0; i < item->children.size(); ++i) {
            if (i > 0)
                out += ",";
            const GRFX_JsonItem* c = item->children[i];
            // The key is printed when there is one, so array elements appear as bare values.
            if (c != nullptr && c->key != nullptr)
                out += std::string(c->key) + ":";
            out += Describe(c);
        }
    };
    switch (item->type) {
    case GRFX_JSON_OBJECT:
        out += "{";
        children();
        out += "}";
        break;
    case GRFX_JSON_ARRAY:
        out += "[";
        children();
        out += "]";
        break;
    case GRFX_JSON_STRING:
        // The text is copied without escaping, so a quote inside it appears bare: the parsed text
        // a"b is shown as "a"b".
        out += '"' + std::string(item->text != nullptr ? item->text : "") + '"';
        break;
    case GRFX_JSON_NUMBER: {
        char buffer[64];
        // %g keeps six significant digits and drops trailing zeros, so 1e5 gives 100000 and 1e20
        // gives 1e+20. Infinity and negative zero stay visible as inf and -0.
        std::snprintf(buffer, sizeof(buffer), "%g", item->number);
        out += buffer;
        break;
    }
    default:
        out += "~";
    }
    return out;
}

std::string Stringify(const GRFX_JsonItem& item) {
    std::string out;
    item.Stringify(&out);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Parser: a table of tricky inputs

struct ParseCase {
    const char* name;
    // A std::string and not a C string, because some cases contain NUL bytes.
    std::string text;
    // The expected result of Parse. The tree is compared in both cases, so the table also fixes
    // what a failed parse leaves behind.
    bool complete;
    const char* tree; // Describe() of the result
};

// GoogleTest uses this when it prints a parameter, so a failure shows the case's name instead of
// its raw bytes.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
    return os << c.name;
}

class JsonParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(JsonParseTable, ParsesIntoTheExpectedTree) {
    const ParseCase& c = GetParam();
    ItemPtr root = MakeItem();
    // The length is passed along so that the bytes behind an embedded NUL reach the parser.
    EXPECT_EQ(root->Parse(c.text.data(), c.text.size()), c.complete);
    EXPECT_EQ(Describe(root.get()), c.tree);
}

// The names become part of the test names, so they must be unique and consist of letters, digits
// and underscores. In surrogate_pair, D83D gives 3D and DE00 gives 200, and 10000 + 3D * 400 + 200
// is 1F600, all in hexadecimal. A malformed number such as 1.2.3 leaves its item at 0 and ends the
// parse, so the 4 behind it does not appear. Keywords match on the part that is there, so the cut
// text [tr fails but already holds 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonParseTable,
    ::testing::Values(
        // Structure.
        ParseCase{"object_with_array", R"({"a": 1, "b": [true, null, "x"]})", true, R"({a:1,b:[1,0,"x"]})"},
        ParseCase{"unquoted_keys_missing_commas", "{alpha_1: 2 beta-x: \"y\"\n gamma:[1 2]}", true,
                  R"({alpha_1:2,beta-x:"y",gamma:[1,2]})"},
        ParseCase{"nested", R"({"a":{"b":{"c":[[],{}]}}})", true, "{a:{b:{c:[[],{}]}}}"},
        ParseCase{"leading_noise", "  \n\t ,:]} [1]", true, "[1]"},
        ParseCase{"stray_brace_in_array", "[1 } 2]", true, "[1,2]"},
        ParseCase{"quoted_key_escapes", R"({"a\"b\\c": 1})", true, R"({a"b\c:1})"},
        // Strings and escapes.
        ParseCase{"u_escape_two_bytes", R"("\u00e9")", true, "\"\xC3\xA9\""},
        ParseCase{"u_escape_three_bytes", R"("\u20AC")", true, "\"\xE2\x82\xAC\""},
        ParseCase{"surrogate_pair", R"("\uD83D\uDE00")", true, "\"\xF0\x9F\x98\x80\""},
        ParseCase{"lone_surrogate", R"("\uD83Dx")", true, "\"\xEF\xBF\xBDx\""},
        ParseCase{"lone_high_at_the_end", R"("\uD800")", true, "\"\xEF\xBF\xBD\""},
        ParseCase{"lone_low", R"("\uDC00")", true, "\"\xEF\xBF\xBD\""},
        ParseCase{"high_before_other_escape", R"("\uD800\u0041")", true,
                  "\"\xEF\xBF\xBD"
                  "A\""},
        ParseCase{"capital_U_surrogate", R"("\UD800")", true, "\"\xEF\xBF\xBD\""},
        ParseCase{"capital_U_escape", R"("\U1F600!")", true, "\"\xF0\x9F\x98\x80!\""},
        ParseCase{"capital_U_beyond_range", R"("\U7FFFFFFF")", true, "\"\xEF\xBF\xBD\""},
        ParseCase{"escaped_quote", R"("a\"b")", true, R"("a"b")"},
        ParseCase{"written_escapes", R"("\b\t\n\v\r\'\\\/\f")", true, "\"\b\t\n\v\r'\\/\f\""},
        ParseCase{"line_separator", R"("\u2028\u2029")", true, "\"\xE2\x80\xA8\xE2\x80\xA9\""},
        ParseCase{"unknown_escape_stays", R"("\q\u12")", true, R"("\q\u12")"},
        ParseCase{"raw_utf8_kept", "\"\xC3\xA9\xE2\x82\xAC\"", true, "\"\xC3\xA9\xE2\x82\xAC\""},
        // Numbers.
        ParseCase{"negative_fraction", "[-12.5, .5, -.25, 007]", true, "[-12.5,0.5,-0.25,7]"},
        ParseCase{"number_runs_are_malformed", "[1.2.3, 4]", false, "[0]"},
        ParseCase{"lone_minus_is_malformed", "[-, 1]", false, "[0]"},
        ParseCase{"cut_exponent_is_malformed", "[1e]", false, "[0]"},
        ParseCase{"exponents", "[1e5, 1.6e2, 1.2E2, 2.5e-1, -1E+2, +3]", true,
                  "[100000,160,120,0.25,-100,3]"},
        ParseCase{"exponent_does_not_swallow_the_next_member", R"({"uid": 1e+20, "next": 2})", true,
                  "{uid:1e+20,next:2}"},
        ParseCase{"huge_exponent", "[1e400, -1e400, 1e-400]", true, "[inf,-inf,0]"},
        ParseCase{"duplicate_key_is_malformed", R"({"nodes": [1], "nodes": []})", false, "{nodes:[1]}"},
        ParseCase{"same_key_in_two_objects", R"({"a": {"k": 1}, "b": {"k": 2}})", true, "{a:{k:1},b:{k:2}}"},
        ParseCase{"huge_number", '[' + std::string(400, '9') + "]", true, "[inf]"},
        ParseCase{"tiny_number", "[-0." + std::string(400, '0') + "1]", true, "[-0]"},
        // Keywords.
        ParseCase{"keywords", "[true, TRUE, false, FALSE, null, Null, NULL]", true, "[1,1,0,0,0,0,0]"},
        ParseCase{"mixed_case_true_is_no_boolean", "[True]", false, "[~]"},
        ParseCase{"bad_keyword", "{\"a\": nope}", false, "{a:~}"},
        // Truncated and malformed text.
        ParseCase{"empty", "", false, "~"}, ParseCase{"blank", " \n\t", false, "~"},
        ParseCase{"cut_array", R"({"a": [1, 2)", false, "{a:[1,2]}"},
        ParseCase{"cut_object", R"({"a": 1)", false, "{a:1}"},
        ParseCase{"cut_string", R"({"a": "abc)", false, R"({a:"abc"})"},
        ParseCase{"cut_escape", R"("abc\)", false, R"("abc")"},
        ParseCase{"cut_u_escape", R"("\u00)", false, R"("\u00")"},
        ParseCase{"cut_key", R"({"ke)", false, "{~}"},
        ParseCase{"key_without_colon", R"({"a" 1})", false, "{a:~}"},
        ParseCase{"member_without_value", R"({"a": })", false, "{a:~}"},
        ParseCase{"cut_keyword", "[tr", false, "[1]"}, ParseCase{"cut_null", "[nu", false, "[0]"},
        // A NUL anywhere refuses the whole text: nothing behind it is dropped unnoticed.
        ParseCase{"nul_between_members", std::string("{\"a\": 1,\0 \"b\": 2}", 17), false, "~"},
        ParseCase{"nul_in_string", std::string("[\"a\0b\"]", 7), false, "~"},
        ParseCase{"nul_at_the_end", std::string("{}\0", 3), false, "~"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(JsonParse, DeepNestingStopsAtTheLimit) {
    // Just below the limit parses; far above it fails without exhausting the stack.
    const int ok = GRFX_JsonItem::kMaxDepth;
    // Exactly kMaxDepth brackets still parse. The failing text with kMaxDepth + 2 is balanced too,
    // so its failure comes from the depth and not from missing closing brackets.
    ItemPtr a = MakeItem();
    EXPECT_TRUE(a->Parse(std::string(ok, '[') + std::string(ok, ']')));
    ItemPtr b = MakeItem();
    EXPECT_FALSE(b->Parse(std::string(ok + 2, '[') + std::string(ok + 2, ']')));
    ItemPtr c = MakeItem();
    EXPECT_FALSE(c->Parse(std::string(100000, '[')));
    ItemPtr d = MakeItem();
    EXPECT_FALSE(d->Parse(std::string(100000, '{')));
}

TEST(JsonParse, CountsHoldLengthsAndChildren) {
    ItemPtr root = MakeItem();
    ASSERT_TRUE(root->Parse(R"({"s": "h\u00e9", "n": -1.25, "a": [1, 2, 3]})"));
    EXPECT_EQ(root->count, 3);
    // count is the length in UTF-8 bytes after unescaping: h takes one and the escaped letter two,
    // where the source text has seven characters.
    EXPECT_EQ((*root)("s")->count, 3);
    // For a number, count is the length of its source text, here the five characters of -1.25.
    EXPECT_EQ((*root)("n")->count, 5);
    EXPECT_EQ((*root)("a")->count, 3);
    EXPECT_EQ((*root)("a")->parent, root.get());
}

TEST(JsonParse, PlaceOfCountsLinesAndColumns) {
    const char text[] = "{\n  \"a\": 1,\n\0}";
    EXPECT_EQ(GRFX_JsonItem::PlaceOf(text, text), "line 1, column 1");
    EXPECT_EQ(GRFX_JsonItem::PlaceOf(text, text + 4), "line 2, column 3");
    EXPECT_EQ(GRFX_JsonItem::PlaceOf(text, text + 12), "line 3, column 1");
}

TEST(JsonParse, ParseStopsAtTheGivenLength) {
    // The bytes after the given length are never looked at.
    const std::string text = R"({"a": [1, 2]})";
    ItemPtr root = MakeItem();
    // The first nine bytes end behind the comma after 1, so the array is cut there and the 2 is
    // not read.
    EXPECT_FALSE(root->Parse(text.data(), 9));
    EXPECT_EQ(Describe(root.get()), "{a:[1]}");
}

// ---------------------------------------------------------------------------------------------------
// Lookups

TEST(JsonLookup, PathsIndicesAndArrays) {
    ItemPtr root = MakeItem();
    ASSERT_TRUE(root->Parse(R"({"a": 1, "b": [true, null, "x"], "c": {"d": {"e": "deep"}}, "k.y": 2})"));
    ASSERT_NE((*root)("b"), nullptr);
    EXPECT_EQ((*root)("b")->type, GRFX_JSON_ARRAY);
    EXPECT_TRUE((*root)("b")->InArrStr("x"));
    // The first element is true, stored as the number 1, but InArrStr compares texts and so does
    // not match "1".
    EXPECT_FALSE((*root)("b")->InArrStr("1"));
    EXPECT_FALSE((*root)("a")->InArrStr("x"));
    // On an array, the call operator takes a text and returns the element that holds it, here the
    // one at index 2.
    EXPECT_EQ((*(*root)("b"))("x"), (*(*root)("b"))[2]);

    ASSERT_NE((*root)("c.d.e"), nullptr);
    EXPECT_STREQ((*root)("c.d.e")->text, "deep");
    // A path ends in null as soon as one step fails, be it a missing member, as here, or a step
    // into a text, as in the next check.
    EXPECT_EQ((*root)("c.x.e"), nullptr);
    EXPECT_EQ((*root)("c.d.e.f"), nullptr);
    EXPECT_EQ((*root)("k.y"), nullptr); // the first '.' always splits
    EXPECT_EQ((*root)("zz"), nullptr);
    EXPECT_EQ((*root)(nullptr), nullptr);

    EXPECT_EQ((*root)[0], (*root)("a"));
    // The object has four members at indices 0 to 3, so 4 is the first index past the end.
    EXPECT_EQ((*root)[4], nullptr);
    EXPECT_EQ((*root)[-1], nullptr);
    EXPECT_EQ((*(*root)("a"))[0], nullptr);
    EXPECT_EQ((*root)("b")->GetSelfIndexInParent(), 1);
    EXPECT_EQ((*root)("c")->GetSelfIndexInParent(), 2);
    // The root has no parent to be found in, which gives -1.
    EXPECT_EQ(root->GetSelfIndexInParent(), -1);
}

TEST(JsonLookup, UnkeyedChildrenDoNotMatchAPath) {
    ItemPtr root = MakeItem();
    ASSERT_TRUE(root->Parse("{}"));
    // This child has no key. The lookup for x has to pass over it without comparing against a null
    // key, and still find the member at index 1.
    root->AddItem();
    root->AddPairNumber("x", 3);
    EXPECT_EQ((*root)("x"), (*root)[1]);
    EXPECT_EQ((*root)[1]->GetSelfIndexInParent(), 1);
}

// ---------------------------------------------------------------------------------------------------
// Building and writing

TEST(JsonWrite, BuiltObjectLayout) {
    ItemPtr root = MakeItem();
    ASSERT_TRUE(root->Parse("{}"));
    root->AddPairNumber("x", 2);
    root->AddPairString("s", "it's");
    // A line break follows the opening brace, members are separated by a comma and a line break,
    // and the closing brace has its own line break. The apostrophe is escaped as well, so the text
    // also fits between single quotes in a script.
    EXPECT_EQ(Stringify(*root), "{\n\"x\":2.000000,\n\"s\":\"it\\'s\"}\n");
}

TEST(JsonWrite, PairItemWritesTheObjectsBraces) {
    ItemPtr root = MakeItem();
    root->Parse("{}");
    auto* inner = new GRFX_JsonItem;
    inner->Parse("{}");
    inner->AddPairNumber("n", 1);
    // The tree takes inner over, so it is not deleted here. The pointer stays usable as long as
    // root lives.
    root->AddPairItem("k", inner);
    root->AddPairArray("arr");
    (*root)("arr")->AddPairString(nullptr, "a");
    (*root)("arr")->AddPairNumber(nullptr, -0.5);
    // The item k and the object inside it are two levels in the tree, but they are written with a
    // single pair of braces.
    EXPECT_EQ(Stringify(*root), "{\n\"k\":{\n\"n\":1.000000}\n,\n\"arr\":[\n\"a\",\n-0.500000]\n}\n");
    EXPECT_EQ(inner->parent, (*root)("k"));
    EXPECT_EQ((*root)("k")->count, 1);

    // And the text reads back into the same values.
    ItemPtr back = MakeItem();
    // The parsed tree holds n directly under k, one level less than the built one. The picture is
    // therefore compared with a literal and not with Describe(*root).
    ASSERT_TRUE(back->Parse(Stringify(*root)));
    EXPECT_EQ(Describe(back.get()), "{k:{n:1},arr:[\"a\",-0.5]}");
}

TEST(JsonWrite, NumbersUseSixDecimals) {
    // JSON has no form for NaN and infinity, so they are written as zero. 1e-7 also becomes zero,
    // as it vanishes at six decimals, and 1e20 is written out without an exponent.
    const struct {
        double value;
        const char* text;
    } cases[] = {{1, "1.000000"},       {-0.5, "-0.500000"},         {1e20, "100000000000000000000.000000"},
                 {1e-7, "0.000000"},    {123.4567891, "123.456789"}, {NAN, "0.000000"},
                 {INFINITY, "0.000000"}};
    for (const auto& c : cases) {
        ItemPtr item = MakeItem();
        ASSERT_TRUE(item->Parse("[]"));
        item->AddPairNumber(nullptr, c.value);
        // Writing just the child keeps the brackets of the array out of the compared text.
        EXPECT_EQ(Stringify(*(*item)[0]), c.text) << c.value;
    }
}

TEST(JsonWrite, ParsedTreeWritesValidText) {
    // A parsed member that holds an object carries its members itself; the writer gives it braces.
    const char* text = R"({"a": {"b": 1, "c": {}}, "d": [1, {"e": "f"}, []], "g": "h"})";
    ItemPtr root = MakeItem();
    ASSERT_TRUE(root->Parse(text));
    ItemPtr back = MakeItem();
    ASSERT_TRUE(back->Parse(Stringify(*root)));
    // The trees are compared by their pictures, since the written text differs from the source in
    // spacing and number format.
    EXPECT_EQ(Describe(back.get()), Describe(root.get()));
}

TEST(JsonWrite, ItemsWithoutValuesStayReadable) {
    ItemPtr root = MakeItem();
    root->Parse("[]");
    // An item without a value is written as null, while the null pointer added next is written as
    // undefined. Both take up a place in the array.
    root->AddItem();
    root->AddItem(nullptr);
    EXPECT_EQ(Stringify(*root), "[\nnull,\nundefined]\n");
}

TEST(JsonWrite, EscapesEveryControlCharacter) {
    std::string all;
    // The loop starts at 1 because EscapeString takes a C string, which a NUL would end.
    for (int c = 1; c < 0x20; ++c)
        all.push_back(static_cast<char>(c));
    // The last character, U+2027, shares its first two bytes with U+2028 and U+2029. It must pass
    // unescaped, which shows that all three bytes are looked at.
    all += "\x7F\"'\\/\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xA7";
    std::string out;
    GRFX_JsonItem::EscapeString(all.c_str(), &out);
    EXPECT_EQ(out, "\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\v\\u000C\\r\\u000E\\u000F"
                   "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001A\\u001B"
                   "\\u001C\\u001D\\u001E\\u001F\\u007F\\\"\\'\\\\/\\u2028\\u2029\xE2\x80\xA7");
    for (char c : out)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << int(c);

    // EscapeString replaces what the output held.
    GRFX_JsonItem::EscapeString("a", &out);
    EXPECT_EQ(out, "a");
}

// Writer and parser agree: every value written is read back identically, as data.
TEST(JsonRoundTrip, StringsSurviveWriteAndRead) {
    const std::string values[] = {
        "plain",
        "",
        "quote \" apostrophe ' backslash \\ slash /",
        "C:\\path\\to\\file.obj",
        "line1\nline2\r\nline3\ttab\bback\vvert\fform",
        "\");alert('x');//",
        "'+$.evalFile(\"/tmp/x.jsx\")+'",
        "</script><script>alert(1)</script>",
        "sep\xE2\x80\xA8para\xE2\x80\xA9"
        "end",
        "ctl\x01\x02\x1F\x7F",
        "utf8 \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
        "\\u0041 stays text",
        "trailing backslash \\",
    };
    for (const std::string& value : values) {
        ItemPtr root = MakeItem();
        root->Parse("{}");
        // The value serves as the key too, so keys are tested with the same quotes, line breaks
        // and empty text.
        root->AddPairString(value.c_str(), value.c_str());
        const std::string text = Stringify(*root);

        // Nothing in the text ends a script string literal or line early.
        EXPECT_EQ(text.find('\n', 2), text.size() - 1) << text;
        EXPECT_EQ(text.find("\xE2\x80\xA8"), std::string::npos);

        ItemPtr back = MakeItem();
        ASSERT_TRUE(back->Parse(text)) << text;
        ASSERT_EQ(back->count, 1);
        ASSERT_NE((*back)[0], nullptr);
        // The member is fetched by index because a lookup by key would split at the dot in values
        // such as file.obj.
        EXPECT_EQ(std::string((*back)[0]->text), value);
        EXPECT_EQ(std::string((*back)[0]->key), value);
    }
}

// ---------------------------------------------------------------------------------------------------
// Editing

TEST(JsonEdit, RemoveItemForms) {
    ItemPtr root = MakeItem();
    ASSERT_TRUE(root->Parse("[1, 2, 3]"));
    GRFX_JsonItem* second = (*root)[1];
    // RemoveItem with a pointer deletes the child, so second must not be used after this line.
    root->RemoveItem(second); // destroyed
    EXPECT_EQ(root->count, 2);
    EXPECT_EQ(Describe(root.get()), "[1,3]");

    // kept becomes the owner while the child is still in the list. The removal by index that
    // follows is what prevents a second delete through root.
    ItemPtr kept((*root)[0]);
    // A literal 0 could also stand for a null pointer, but as an int it matches the index overload
    // exactly, so that one is chosen.
    root->RemoveItem(0); // taken out, not destroyed
    EXPECT_EQ(root->count, 1);
    EXPECT_EQ(kept->parent, nullptr);
    EXPECT_EQ(kept->number, 1);

    // An index past the end is ignored, just like a pointer to an item that is no child.
    root->RemoveItem(5);
    root->RemoveItem(kept.get()); // not a child: nothing happens
    EXPECT_EQ(root->count, 1);
}

TEST(JsonEdit, AllocateAndCopyStr) {
    char* field = nullptr;
    // record owns the memory and field points into it, so the two are passed together on each
    // call.
    GRFX_CrossMem record;
    GRFX_JsonItem::AllocateAndCopyStr(&field, record, "first");
    EXPECT_STREQ(field, "first");
    GRFX_JsonItem::AllocateAndCopyStr(&field, record, nullptr); // nothing
    EXPECT_STREQ(field, "first");
    // Source and target are the same memory here, so the copy has to be complete before the old
    // block is released.
    GRFX_JsonItem::AllocateAndCopyStr(&field, record, field); // a copy of itself
    EXPECT_STREQ(field, "first");
    GRFX_JsonItem::AllocateAndCopyStr(&field, record, "second");
    EXPECT_STREQ(field, "second");
    // Freeing record ends the life of the text, and field must not be read after this.
    GR_Free(record);
}

TEST(JsonEdit, CopyShallowSharesChildren) {
    ItemPtr root = MakeItem();
    ASSERT_TRUE(root->Parse(R"({"k": "v", "n": 2})"));
    ItemPtr copy = MakeItem();
    copy->CopyShallow((*root)("k"));
    EXPECT_STREQ(copy->key, "k");
    EXPECT_STREQ(copy->text, "v");
    // Key and text are copied into memory of the new item's own, so either item can be destroyed
    // without harm to the other's text.
    EXPECT_NE(copy->text, (*root)("k")->text);

    ItemPtr shell = MakeItem();
    ASSERT_TRUE(shell->Parse("[1, 2]")); // its own children are released
    shell->CopyShallow(root.get());
    // After the first copy the list holds children that belong to root. A second copy must drop
    // these pointers without deleting the items, unlike the shell's own children before.
    shell->CopyShallow(root.get()); // shared children are kept
    EXPECT_EQ(shell->count, 2);
    // The same pointer comes back from both items, which shows that the children themselves were
    // not copied.
    EXPECT_EQ((*shell)("n"), (*root)("n"));
    // Only one of the two may destroy the shared children.
    while (shell->count > 0)
        shell->RemoveItem(0);
}

TEST(JsonScan, Helpers) {
    const char* t = "tru";
    // The result is the number of matching characters up to the end of the input, so a cut keyword
    // still matches as far as it goes. A real mismatch gives 0, even though the t of "tx" agrees.
    EXPECT_EQ(GRFX_JsonItem::CompByShortStr(t, t + 3, "true"), 3);
    EXPECT_EQ(GRFX_JsonItem::CompByShortStr(t, t + 3, "tx"), 0);
    EXPECT_EQ(GRFX_JsonItem::CompByShortStr(t, t + 2, "true"), 2);

    // Four bytes hold the longest UTF-8 form and no terminator, so the strings below are built
    // with an explicit length.
    char out[4];
    EXPECT_EQ(GRFX_JsonItem::SingleWideCharToUTF8(0x41, out), 1);
    EXPECT_EQ(GRFX_JsonItem::SingleWideCharToUTF8(0xE9, out), 2);
    EXPECT_EQ(std::string(out, 2), "\xC3\xA9");
    // 0xFFFF is the last code point that fits in three bytes, and 0x10FFFF is the last one in
    // Unicode.
    EXPECT_EQ(GRFX_JsonItem::SingleWideCharToUTF8(0xFFFF, out), 3);
    EXPECT_EQ(GRFX_JsonItem::SingleWideCharToUTF8(0x10FFFF, out), 4);
    EXPECT_EQ(std::string(out, 4), "\xF4\x8F\xBF\xBF");

    // code starts with a value that is no expected result, so the checks prove that it was set.
    int code = -1;
    const char* s = " ,: x{";
    // The blank, comma, colon and the unknown x are passed over, and the result points just behind
    // the brace. With an end one byte earlier the brace is out of reach, which gives null and
    // GRFX_JSON_BLOCK_NONE.
    EXPECT_EQ(GRFX_JsonItem::FindUnknownBlockStart(s, s + 6, code), s + 6);
    EXPECT_EQ(code, GRFX_JSON_BLOCK_OBJECT);
    EXPECT_EQ(GRFX_JsonItem::FindUnknownBlockStart(s, s + 5, code), nullptr);
    EXPECT_EQ(code, GRFX_JSON_BLOCK_NONE);
    const char* p = " 1 , k";
    // Here the result points at the first character of the key and not behind it. The digit is
    // skipped, as it does not start an unquoted key.
    EXPECT_EQ(GRFX_JsonItem::FindPairStart(p, p + 6, code), p + 5);
    EXPECT_EQ(code, GRFX_JSON_BLOCK_PAIR);

    char* key = nullptr;
    GRFX_CrossMem keyMem;
    const char* member = "my-key_2 : 5";
    // The result points just behind the colon, which is at index 9. The blank before the colon is
    // not part of the key.
    EXPECT_EQ(GRFX_JsonItem::GrabKey(&key, keyMem, member, member + 12), member + 10);
    EXPECT_STREQ(key, "my-key_2");
    // keyMem owns the key text, so this one call releases it.
    GR_Free(keyMem);
}

} // namespace
