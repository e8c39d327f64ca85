// Texts written into host scripts as single-quoted string literals.
#include <gtest/gtest.h>

#include <string>

#include "framework/host_objects/GR_AE_HostObjects.h"

namespace {

TEST(ScriptString, EscapesWhatCouldEndTheLiteralOrTheLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string literal;
    };
    const Case cases[] = {
        {"empty", "", "''"},
        {"plain", "Fire 2", "'Fire 2'"},
        {"apostrophe", "it's", "'it\\'s'"},
        {"backslash", "C:\\a\\b", "'C:\\\\a\\\\b'"},
        {"backslash before apostrophe", "\\'", "'\\\\\\''"},
        {"line feed and carriage return", "a\nb\r\nc", "'a\\nb\\r\\nc'"},
        {"line and paragraph separators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "'a\\u2028b\\u2029'"},
        {"double quote and tab kept", "\"x\"\t", "'\"x\"\t'"},
        {"other three-byte characters kept", "\xE2\x80\xA7\xE2\x82\xAC", "'\xE2\x80\xA7\xE2\x82\xAC'"},
        {"cut separator kept", "a\xE2\x80", "'a\xE2\x80'"},
        {"zero byte kept", std::string("a\0b", 3), std::string("'a\0b'", 5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GR_ScriptString(c.text), c.literal) << c.what;
}

} // namespace
