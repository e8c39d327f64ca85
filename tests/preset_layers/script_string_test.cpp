// Texts written into host scripts as single-quoted string literals.
#include <gtest/gtest.h>

#include <string>

#include "framework/host_objects/GR_AE_HostObjects.h"

namespace {

// Tests GR_ScriptString from two sides. A table fixes the exact literal for single texts, and a
// round trip decodes the literal with ReadLiteral, a small independent reader, and expects the
// original text. The reader rejects a literal that ends early or holds a raw line end, so a
// missing escape fails even when no exact literal was written down for that text.
TEST(ScriptString, EscapesWhatCouldEndTheLiteralOrTheLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string literal;
    };
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8, so neighbours that share the first two
    // bytes, such as E2 80 A7, must pass through, as must a sequence cut after E2 80. The zero
    // byte case needs explicit lengths, since a plain literal would stop at it.
    const Case cases[] = {
        {"empty", "", "''"},
        {"plain", "Fire 2", "'Fire 2'"},
        {"apostrophe", "it's", "'it\\'s'"},
        {"backslash", "C:\\a\\b", "'C:\\\\a\\\\b'"},
        {"backslash before apostrophe", "\\'", "'\\\\\\''"},
        {"line feed and carriage return", "a\nb\r\nc", "'a\\nb\\r\\nc'"},
        {"line and paragraph separators",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "'a\\u2028b\\u2029'"},
        {"double quote and tab kept", "\"x\"\t", "'\"x\"\t'"},
        {"other three-byte characters kept", "\xE2\x80\xA7\xE2\x82\xAC", "'\xE2\x80\xA7\xE2\x82\xAC'"},
        {"cut separator kept", "a\xE2\x80", "'a\xE2\x80'"},
        {"zero byte kept", std::string("a\0b", 3), std::string("'a\0b'", 5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GR_ScriptString(c.text), c.literal) << c.what;
}

// What a script reader makes of a single-quoted literal: the text between the quotes with \n, \r,
// \uXXXX and \<any> decoded; false when the literal does not end at its last character.
bool ReadLiteral(const std::string& literal, std::string* text) {
    if (literal.size() < 2 || literal.front() != '\'')
        return false;
    text->clear();
    for (std::size_t i = 1; i < literal.size(); ++i) {
        const char c = literal[i];
        // The first unescaped quote closes the literal, so anything after it means that text has
        // leaked into the script.
        if (c == '\'')
            return i + 1 == literal.size();
        if (c == '\n' || c == '\r' ||
            (c == '\xE2' && literal.compare(i, 2, "\xE2\x80") == 0 && i + 2 < literal.size() &&
             (literal[i + 2] == '\xA8' || literal[i + 2] == '\xA9')))
            return false; // a raw line end inside the literal
        if (c != '\\') {
            text->push_back(c);
            continue;
        }
        if (i + 1 >= literal.size())
            return false;
        const char e = literal[++i];
        if (e == 'n') {
            text->push_back('\n');
        } else if (e == 'r') {
            text->push_back('\r');
        } else if (e == 'u') {
            const unsigned long code = std::stoul(literal.substr(i + 1, 4), nullptr, 16);
            // Stops on the last hex digit; the loop's own increment moves past it.
            i += 4;
            // Three bytes suit code points from 0x800 to 0xFFFF: 0x2028 becomes E2 80 A8.
            text->push_back(char(0xE0 | (code >> 12)));
            text->push_back(char(0x80 | ((code >> 6) & 0x3F)));
            text->push_back(char(0x80 | (code & 0x3F)));
        } else {
            text->push_back(e);
        }
    }
    return false;
}

// Every text comes back whole from the one literal.
TEST(ScriptString, ReadsBackAsTheText) {
    // "a\\nb" holds a backslash and an n, not a line feed, and must come back that way.
    const std::string texts[] = {"",
                                 "it's a \\ \n b\xE2\x80\xA8"
                                 "c",
                                 "'",
                                 "\\",
                                 "\\'",
                                 "a\\nb",
                                 "\r\n\xE2\x80\xA9\xE2\x80\xA8'\\",
                                 "/Users/o'brien/My Presets\\Fire.jsx",
                                 "');alert(1);('"};
    for (const std::string& text : texts) {
        std::string back;
        EXPECT_TRUE(ReadLiteral(GR_ScriptString(text), &back)) << GR_ScriptString(text);
        EXPECT_EQ(back, text);
    }
}

} // namespace
