// While the presets commands take standard error aside, a crash still reaches the real one: what was
// taken so far and what the crash itself writes.
#include "tools/stderr_capture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

TEST(StderrCaptureDeathTest, ACrashPassesWhatWasTakenOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            quorvale_cli::StderrCapture capture;
            std::fprintf(stderr, "Quorvale: the effect was here\n");
            std::abort();
        },
        "the effect was here");
    EXPECT_DEATH(
        {
            quorvale_cli::StderrCapture capture;
            std::fprintf(stderr, "before the fault\n");
            std::raise(SIGSEGV);
        },
        "before the fault");
    // std::terminate's own words come through too.
    EXPECT_DEATH(
        {
            quorvale_cli::StderrCapture capture;
            std::set_terminate([] {
                std::fprintf(stderr, "terminate called\n");
                std::abort();
            });
            std::terminate();
        },
        "terminate called");
}

TEST(StderrCapture, WhatIsWrittenMeanwhileComesBackAsLines) {
    quorvale_cli::StderrCapture capture;
    std::fprintf(stderr, "one\n\ntwo");
    const std::vector<std::string> lines = capture.stop();
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

} // namespace
