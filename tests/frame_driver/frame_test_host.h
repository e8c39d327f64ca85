#pragma once

// The host side of a frame for tests that run the frame driver without a host: an abort callback
// that answers from a script and a companion suite that records the status texts.

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "host/include/AE_Effect.h"
#include "host/include/Quorvale_Suite.h"
#include "host/include/SPBasic.h"

namespace frame_test {

// The host side of a frame: abort callback, basic suite and companion suite. One at a time (the
// callbacks are plain functions).
class TestHost {
public:
    TestHost() {
        current_ = this;
        companion_.QRV_StatusText = &StatusText;
        basic_.AcquireSuite = &Acquire;
        basic_.ReleaseSuite = &Release;
        in_data.inter.abort = &Abort;
        in_data.pica_basicP = &basic_;
        in_data.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
    }
    ~TestHost() { current_ = nullptr; }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    PF_InData in_data{};
    // Polls from this one on (counted from 1) report an abort; 0: never.
    int abort_from_poll = 0;
    std::atomic<int> polls{0};
    bool companion_missing = false;
    A_Err status_error = PF_Err_NONE;
    std::vector<std::string> status_texts;
    int outstanding_suites = 0;

private:
    static PF_Err Abort(PF_ProgPtr ref) {
        TestHost* host = current_;
        if (host == nullptr || ref != host->in_data.effect_ref)
            return PF_Err_BAD_CALLBACK_PARAM;
        const int poll = ++host->polls;
        return host->abort_from_poll != 0 && poll >= host->abort_from_poll ? PF_Interrupt_CANCEL
                                                                           : PF_Err_NONE;
    }
    static SPErr Acquire(const char* name, int32_t version, const void** suite) {
        *suite = nullptr;
        TestHost* host = current_;
        if (host == nullptr || host->companion_missing || std::strcmp(name, kQuorvaleSuite) != 0 ||
            version != kQuorvaleSuiteVersion1)
            return kSPSuiteNotFoundError;
        ++host->outstanding_suites;
        *suite = &host->companion_;
        return kSPNoError;
    }
    static SPErr Release(const char* name, int32_t) {
        TestHost* host = current_;
        if (host == nullptr || std::strcmp(name, kQuorvaleSuite) != 0)
            return kSPSuiteNotFoundError;
        --host->outstanding_suites;
        return kSPNoError;
    }
    static A_Err StatusText(const A_char* text) {
        TestHost* host = current_;
        host->status_texts.emplace_back(text);
        return host->status_error;
    }

    static inline TestHost* current_ = nullptr;
    SPBasicSuite basic_{};
    QRV_QuorvaleSuite1 companion_{};
};

} // namespace frame_test
