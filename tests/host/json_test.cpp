// The project file's JSON reader and writer, and base64.
#include "host/src/json.h"

#include <gtest/gtest.h>

using host::Json;

TEST(HostJson, RoundTripsValues) {
    Json o = Json::object();
    o["text"] = "a \"quoted\" line\nand a tab\t";
    o["n"] = 0.1;
    o["big"] = 123456789;
    o["neg"] = -2.5e-8;
    o["flag"] = true;
    Json list = Json::array();
    list.push(1);
    // A default-constructed Json is null, which the isNull() check below relies on.
    list.push(Json());
    list.push("x");
    o["list"] = list;
    Json back = Json::parse(o.dump());
    EXPECT_EQ(back["text"].string(), o["text"].string());
    // The comparison is exact, so the writer has to put out enough digits for 0.1 to come back as
    // the same double.
    EXPECT_EQ(back["n"].number(), 0.1);
    EXPECT_EQ(back["big"].number(), 123456789);
    EXPECT_EQ(back["neg"].number(), -2.5e-8);
    EXPECT_TRUE(back["flag"].boolean());
    ASSERT_EQ(back["list"].items().size(), 3u);
    EXPECT_TRUE(back["list"].items()[1].isNull());
    // The surrogate pair joins to one code point: 0x10000 + (0x3D << 10) + 0x200 = U+1F600, which
    // is the four bytes F0 9F 98 80 in UTF-8. The first escape, U+00E9, takes two bytes.
    EXPECT_EQ(Json::parse("\"\\u00e9\\ud83d\\ude00\"").string(), "\xc3\xa9\xf0\x9f\x98\x80");
}

TEST(HostJson, BrokenTextNamesThePosition) {
    // The texts break in different ways: input that ends too early, a missing value or colon, a
    // cut literal, an open string, text after the document, an exponent without digits and no
    // input at all.
    const char* cases[] = {"{", "{\"a\":}", "[1,2", "{\"a\" 1}", "tru", "\"open", "{} x", "[1e]", ""};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_THROW(Json::parse(c), host::JsonError);
    }
    try {
        Json::parse("{\n  \"a\": [1,\n  x]}");
        FAIL();
    } catch (const host::JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
    // Deep nesting is refused, not a stack overflow.
    EXPECT_THROW(Json::parse(std::string(100000, '[')), host::JsonError);
}

TEST(HostJson, Base64RoundTripsEveryLength) {
    // Lengths 0 to 19 cover the empty input and every remainder of a division by 3, so encodings
    // with no, one and two padding characters are all tried.
    for (size_t n = 0; n < 20; ++n) {
        std::vector<uint8_t> bytes(n);
        // The values wrap around at 256, giving 250, 31, 68 and so on, so the data holds bytes
        // above 127 as well as small ones.
        for (size_t i = 0; i < n; ++i)
            bytes[i] = uint8_t(i * 37 + 250);
        EXPECT_EQ(host::base64Decode(host::base64Encode(bytes.data(), n)), bytes) << n;
    }
    // Three bytes fill four characters exactly, without padding. The refused text below also has
    // four characters, so it fails for its '*' and not for its length.
    EXPECT_EQ(host::base64Encode("Man", 3), "TWFu");
    EXPECT_THROW(host::base64Decode("ab*d"), host::JsonError);
}

TEST(HostJson, RefusesNonFiniteNumbers) {
    // These exceed the largest double, about 1.8e308, and would turn into infinity, which JSON
    // cannot write back. The value accepted after the loop lies just inside the range.
    for (const char* c : {"1e999", "-1e999", "[1, 2e400]"}) {
        SCOPED_TRACE(c);
        EXPECT_THROW(Json::parse(c), host::JsonError);
    }
    EXPECT_EQ(Json::parse("1.7e308").number(), 1.7e308);
}

// A refused document's message holds the place and the offending byte in a printable form (the
// message is a C string: a raw NUL in it would cut it short).
struct RefusedCase {
    const char* name;
    // A std::string, because several cases contain NUL bytes that would end a C string early.
    std::string text;
    // Compared with the whole message, so any change to the reader's wording or its column
    // counting has to be made here too.
    std::string message;
};

TEST(HostJson, RefusedTextIsNamedWithItsPlaceAndAPrintableByte) {
    using namespace std::string_literals;
    // Expected where a NUL or a 0xFF byte turns up at the start of the text, but not for the
    // single NUL further in, which is reported plainly.
    const char* utf16 = " (the text looks like UTF-16; a project file is UTF-8)";
    // Texts with a NUL need the s suffix, which keeps the literal's full length. Columns count
    // from 1. A bad number is reported at its first character, so "[1e]" gives column 2, and a
    // repeated key at the opening quote of its second occurrence, column 13 in that case.
    const RefusedCase cases[] = {
        {"nul_outside_a_string", "[1,\n \0]"s, "unexpected character U+0000 at line 2, column 2"},
        {"utf16be_without_bom", "\0{\0}"s, "unexpected character U+0000"s + utf16 + " at line 1, column 1"},
        {"utf16le_without_bom", "{\0\"\0"s, "expected '\"', found U+0000"s + utf16 + " at line 1, column 2"},
        {"utf16_with_bom", "\xFF\xFE{\0"s,
         "unexpected character byte 0xFF"s + utf16 + " at line 1, column 1"},
        {"stray_latin1_byte", "[\xE9]", "unexpected character byte 0xE9 at line 1, column 2"},
        {"stray_character", "[\xC3\xA9]", "unexpected character U+00E9 at line 1, column 2"},
        {"trailing_nul", "{}\0"s, "trailing characters: U+0000 at line 1, column 3"},
        {"nul_in_string", "[\"a\0b\"]"s, "control character U+0000 in a string at line 1, column 4"},
        {"newline_in_string", "{\"a\":\"x\ny\"}", "control character U+000A in a string at line 1, column 8"},
        {"tab_in_key", "{\"a\tb\":1}", "control character U+0009 in a string at line 1, column 4"},
        {"escaped_nul_key_twice", R"({"\u0000":1,"\u0000":2})",
         R"(the key "\u0000" is given twice at line 1, column 13)"},
        {"leading_zero", "[012]", "bad number: a leading zero at line 1, column 2"},
        {"negative_leading_zero", "[-01]", "bad number: a leading zero at line 1, column 2"},
        {"point_without_fraction", "[1.]",
         "bad number: no digits after the decimal point at line 1, column 2"},
        {"point_before_exponent", "[2.e3]",
         "bad number: no digits after the decimal point at line 1, column 2"},
        {"minus_point", "[-.5]", "bad number: no digits at line 1, column 2"},
        {"point_first", "[.5]", "unexpected character '.' at line 1, column 2"},
        {"plus_sign", "[+1]", "unexpected character '+' at line 1, column 2"},
        {"empty_exponent", "[1e]", "bad number: no digits in the exponent at line 1, column 2"},
        {"hex", "[0x10]", "bad number: followed by 'x' at line 1, column 2"},
        {"bad_u_escape", R"("\u12G4")", R"(bad \u escape at line 1, column 2)"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Json::parse(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const host::JsonError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Text an older save may hold that is no UTF-8 reads as U+FFFD, once for each broken sequence, with
// one warning for each kind naming the first place.
struct ReplacedCase {
    const char* name;
    const char* text;
    // The expected text in UTF-8, where EF BF BD is U+FFFD.
    const char* value;
    const char* warning; // empty: none
};

TEST(HostJson, TextThatIsNoUtf8ReadsAsTheReplacementCharacter) {
    // The number of replacements depends on where a sequence stops being possible. E2 82 is a
    // valid beginning, so cut short it gives one U+FFFD. After E0 the byte 80 is not allowed, so
    // E0, 80 and AF are each replaced, giving three. A lone high surrogate is replaced by itself,
    // and the character or escape after it is still read.
    const ReplacedCase cases[] = {
        {"valid", "\"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", ""},
        {"latin1_byte", "\"caf\xE9\"", "caf\xEF\xBF\xBD",
         "line 1, column 5: text that is not UTF-8 read as U+FFFD"},
        {"overlong_slash", "\"\xC0\xAF\"", "\xEF\xBF\xBD\xEF\xBF\xBD",
         "line 1, column 2: text that is not UTF-8 read as U+FFFD (2 places in all)"},
        {"overlong_three_bytes", "\"\xE0\x80\xAF\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "line 1, column 2: text that is not UTF-8 read as U+FFFD (3 places in all)"},
        {"encoded_surrogate", "\"\xED\xA0\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "line 1, column 2: text that is not UTF-8 read as U+FFFD (3 places in all)"},
        {"beyond_10FFFF", "\"\xF4\x90\x80\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "line 1, column 2: text that is not UTF-8 read as U+FFFD (4 places in all)"},
        {"truncated_sequence", "\"\xE2\x82x\"", "\xEF\xBF\xBDx",
         "line 1, column 2: text that is not UTF-8 read as U+FFFD"},
        {"high_surrogate_alone", R"("\ud83d")", "\xEF\xBF\xBD",
         "line 1, column 2: an escaped surrogate without its partner read as U+FFFD"},
        {"high_then_plain", R"("\ud83dx")", "\xEF\xBF\xBDx",
         "line 1, column 2: an escaped surrogate without its partner read as U+FFFD"},
        {"high_then_other_escape", R"("\ud83d\u0041")",
         "\xEF\xBF\xBD"
         "A",
         "line 1, column 2: an escaped surrogate without its partner read as U+FFFD"},
        {"two_highs", R"("\ud83d\ud83d")", "\xEF\xBF\xBD\xEF\xBF\xBD",
         "line 1, column 2: an escaped surrogate without its partner read as U+FFFD (2 places in all)"},
        {"low_alone", R"("\ude00")", "\xEF\xBF\xBD",
         "line 1, column 2: an escaped surrogate without its partner read as U+FFFD"},
        {"pair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80", ""},
    };
    for (const ReplacedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> warnings;
        // With a list to write to, the reader reports replaced text as warnings and still returns
        // a value; it does not throw for these cases.
        const Json v = Json::parse(c.text, &warnings);
        EXPECT_EQ(v.string(), c.value);
        if (*c.warning == '\0') {
            EXPECT_TRUE(warnings.empty());
        } else {
            // Fatal, so that warnings[0] is not read from an empty list. Several broken places of
            // one kind still make a single warning, which carries their number.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], c.warning);
        }
        // Written back, it reads the same without a warning.
        warnings.clear();
        EXPECT_EQ(Json::parse(v.dump(), &warnings).string(), v.string());
        EXPECT_TRUE(warnings.empty());
    }
    // Numbers in their plain form pass.
    EXPECT_EQ(Json::parse("[0, -0, 0.5, -0.5, 10, 1e5, 2.5E-1, 2.5e+3]").dump(0),
              "[0,-0,0.5,-0.5,10,100000,0.25,2500]");
}

TEST(HostJson, KeysAreFoundInLargeObjectsAndTwinsAreRefused) {
    // The closing brace is left off so that the same text can be completed in two ways: as a valid
    // object, and with a repeated key added.
    std::string text = "{";
    for (int i = 0; i < 5000; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    const Json o = Json::parse(text + "}");
    ASSERT_EQ(o.members().size(), 5000u);
    // find() returns a pointer to the value, or nullptr for a key that is not there, as the next
    // check shows.
    EXPECT_EQ(o.find("k4999")->number(), 4999);
    EXPECT_EQ(o.find("k5000"), nullptr);
    // Members keep their first order for the writer.
    EXPECT_EQ(o.members()[0].first, "k0");
    EXPECT_EQ(o.members()[4999].first, "k4999");
    // A key given twice is refused, as by every JSON reader of the system.
    try {
        // The repeated key comes 4992 members after the first "k7", so comparing neighbouring keys
        // would not be enough to notice it.
        Json::parse(text + ",\"k7\":-1}");
        ADD_FAILURE() << "a twin key was accepted";
    } catch (const host::JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("\"k7\" is given twice"), std::string::npos) << e.what();
    }
}

TEST(HostJson, NumbersReadAsEveryJsonReaderReadsThem) {
    // Both sides go through the writer, so the test does not depend on the form it picks for
    // 1e+20, only on both spellings giving the same number.
    EXPECT_EQ(Json::parse("[1.6e2, 1.2E2, -2.5e-1, 1e+20]").dump(0),
              Json::parse("[160, 120, -0.25, 100000000000000000000]").dump(0));
    // A reader that stops at the longest valid beginning would take 1.2 from "[1.2.3]" or 0 from
    // "[012]"; the whole token has to be a number.
    for (const char* bad :
         {"[1e]", "[1.2.3]", "[-]", "[1e+]", "[0x10]", "[1e5e5]", "[012]", "[1.]", "[-.5]", "[2.e3]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Json::parse(bad), host::JsonError);
    }
}
