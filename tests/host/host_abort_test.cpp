// The abort request raised at a chosen abort poll.
#include "host_fixture.h"

#include <vector>

TEST_F(HostFixture, AbortRequestRisesAtTheChosenPollAndStays) {
    host::Renderer& r = h->renderer();
    struct Case {
        long polls;
        std::vector<bool> answers; // of the polls that follow
    };
    const Case cases[] = {
        {0, {true, true}},
        {2, {false, false, true, true}},
        {-1, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.polls);
        r.abort_requested = false;
        r.abortAfterPolls(c.polls);
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            EXPECT_EQ(r.pollAbort(), c.answers[i]) << "poll " << i;
        EXPECT_EQ(r.abort_requested.load(), c.answers.back());
    }

    // A countdown taken back raises nothing; a request set directly is answered at once.
    r.abort_requested = false;
    r.abortAfterPolls(1);
    r.abortAfterPolls(-5);
    EXPECT_FALSE(r.pollAbort());
    EXPECT_FALSE(r.pollAbort());
    r.abort_requested = true;
    EXPECT_TRUE(r.pollAbort());
    r.abort_requested = false;
}
