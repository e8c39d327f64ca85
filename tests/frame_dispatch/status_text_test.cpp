// The render's status text goes to the host's status line through the companion suite, and a text
// that cannot be shown never fails the frame.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/src/host.h"
#include "simulation/SimInfo.h"
#include "simulation/frame/render_dispatch.h"

namespace {

// Runs PrintInfoRender against a fake host and checks both its return value and the text recorded
// in the host's status_texts. SetUp links the pieces the call needs: the SimInfo points to the
// input record, which carries the host's basic suite. The tests then cover formatting, cutting and
// failures, and each expects a return of 0.
class StatusText : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<host::Host>();
        in.pica_basicP = h->basicSuite();
        info.render_data.key_info.in_data = &in;
    }
    void TearDown() override { h->exit(); }

    std::unique_ptr<host::Host> h;
    PF_InData in{};
    SimInfo info;
};

TEST_F(StatusText, FormatsTheCountIntoTheStatusLine) {
    struct Case {
        const char* format;
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"Quorvale: %i Particles", 0, "Quorvale: 0 Particles"},
        {"Quorvale: %i Particles", 4000000, "Quorvale: 4000000 Particles"},
        {"Quorvale Caching Physics Frame:  %i ", 12, "Quorvale Caching Physics Frame:  12 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Emptied for each case, so that the size check below counts only this case's call.
        h->status_texts.clear();
        EXPECT_EQ(PrintInfoRender(info, c.format, c.n), 0);
        ASSERT_EQ(h->status_texts.size(), 1u);
        EXPECT_EQ(h->status_texts[0], c.expected);
    }
    EXPECT_EQ(h->acquired[kQuorvaleSuite], 0); // the suite was given back
}

TEST_F(StatusText, LongTextIsCutToTheLineLength) {
    // Formatted in full this would be 2000 x's followed by "5"; the cut drops the digit, so only
    // x's are expected.
    const std::string format = std::string(2000, 'x') + "%i";
    EXPECT_EQ(PrintInfoRender(info, format.c_str(), 5), 0);
    ASSERT_EQ(h->status_texts.size(), 1u);
    EXPECT_EQ(h->status_texts[0], std::string(QRV_STATUS_TEXT_MAX, 'x'));
}

TEST_F(StatusText, TextThatCannotBeShownIsDroppedWithoutFailing) {
    struct Case {
        const char* name;
        void (*spoil)(host::Host& h, SimInfo& info);
    };
    const Case cases[] = {
        {"companion suite missing", [](host::Host& h, SimInfo&) { h.setSuiteMissing(kQuorvaleSuite); }},
        {"status call fails",
         [](host::Host& h, SimInfo&) { h.inject["QRV_37"] = PF_Err_BAD_CALLBACK_PARAM; }},
        {"no input record", [](host::Host&, SimInfo& info) { info.render_data.key_info.in_data = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case leaves its damage behind in the shared host and info, so all three conditions
        // are restored before the next spoil; otherwise a case could pass because of an earlier
        // one's failure.
        info.render_data.key_info.in_data = &in;
        h->setSuiteMissing(kQuorvaleSuite, false);
        h->inject.clear();
        c.spoil(*h, info);
        EXPECT_EQ(PrintInfoRender(info, "Quorvale: %i Particles", 3), 0);
        // A null format must also return 0, here combined with each failure.
        EXPECT_EQ(PrintInfoRender(info, nullptr, 3), 0);
    }
}

} // namespace
