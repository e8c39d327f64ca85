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
    list.push(Json());
    list.push("x");
    o["list"] = list;
    Json back = Json::parse(o.dump());
    EXPECT_EQ(back["text"].string(), o["text"].string());
    EXPECT_EQ(back["n"].number(), 0.1);
    EXPECT_EQ(back["big"].number(), 123456789);
    EXPECT_EQ(back["neg"].number(), -2.5e-8);
    EXPECT_TRUE(back["flag"].boolean());
    ASSERT_EQ(back["list"].items().size(), 3u);
    EXPECT_TRUE(back["list"].items()[1].isNull());
    EXPECT_EQ(Json::parse("\"\\u00e9\\ud83d\\ude00\"").string(), "\xc3\xa9\xf0\x9f\x98\x80");
}

TEST(HostJson, BrokenTextNamesThePosition) {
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
    for (size_t n = 0; n < 20; ++n) {
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i)
            bytes[i] = uint8_t(i * 37 + 250);
        EXPECT_EQ(host::base64Decode(host::base64Encode(bytes.data(), n)), bytes) << n;
    }
    EXPECT_EQ(host::base64Encode("Man", 3), "TWFu");
    EXPECT_THROW(host::base64Decode("ab*d"), host::JsonError);
}

TEST(HostJson, RefusesBrokenSurrogatesAndNonFiniteNumbers) {
    const char* cases[] = {
        "\"\\ud83d\"",        // high surrogate at the end
        "\"\\ud83dx\"",       // high surrogate followed by a plain character
        "\"\\ud83d\\u0041\"", // high surrogate followed by a non-surrogate escape
        "\"\\ud83d\\ud83d\"", // two high surrogates
        "\"\\ude00\"",        // a low surrogate alone
        "1e999",
        "-1e999",
        "[1, 2e400]",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        EXPECT_THROW(Json::parse(c), host::JsonError);
    }
    EXPECT_EQ(Json::parse("1.7e308").number(), 1.7e308);
}

TEST(HostJson, KeysAreFoundInLargeObjectsAndTwinsAreRefused) {
    std::string text = "{";
    for (int i = 0; i < 5000; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    const Json o = Json::parse(text + "}");
    ASSERT_EQ(o.members().size(), 5000u);
    EXPECT_EQ(o.find("k4999")->number(), 4999);
    EXPECT_EQ(o.find("k5000"), nullptr);
    // Members keep their first order for the writer.
    EXPECT_EQ(o.members()[0].first, "k0");
    EXPECT_EQ(o.members()[4999].first, "k4999");
    // A key given twice is refused, as by every JSON reader of the system.
    try {
        Json::parse(text + ",\"k7\":-1}");
        ADD_FAILURE() << "a twin key was accepted";
    } catch (const host::JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("\"k7\" is given twice"), std::string::npos) << e.what();
    }
}

TEST(HostJson, NumbersReadAsEveryJsonReaderReadsThem) {
    EXPECT_EQ(Json::parse("[1.6e2, 1.2E2, -2.5e-1, 1e+20]").dump(0), Json::parse("[160, 120, -0.25, 100000000000000000000]").dump(0));
    for (const char* bad : {"[1e]", "[1.2.3]", "[-]", "[1e+]", "[0x10]", "[1e5e5]"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Json::parse(bad), host::JsonError);
    }
}
