#pragma once

// Files of the shared test data, read in place. A test that needs one skips with a message when the
// data is not on this machine.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

inline std::string TestDataFile(const char* relative) {
    return (std::filesystem::path(QUORVALE_TESTDATA_DIR) / relative).string();
}

inline bool HasTestDataFile(const char* relative) {
    return std::filesystem::is_regular_file(TestDataFile(relative));
}

// Skips the calling test when the file is absent.
#define QUORVALE_SKIP_WITHOUT_TEST_DATA(relative)                                                            \
    do {                                                                                                     \
        if (!HasTestDataFile(relative))                                                                      \
            GTEST_SKIP() << "test data not found: " << TestDataFile(relative);                               \
    } while (0)
