// A minimal host for the stepping's host checks: a basic suite that hands out a PF handle suite
// whose allocations can be refused, and an abort callback that counts its polls and can cancel.
#pragma once

#include <cstring>

#include "host/include/AE_Effect.h"
#include "host/include/AE_EffectSuites.h"
#include "host/include/SPBasic.h"

namespace stepping_host {

struct state {
    static inline bool suite_missing = false;
    static inline bool refuse = false;
    static inline int handles_made = 0;
    static inline int handles_disposed = 0;
    static inline int acquired = 0;
    static inline int released = 0;
    static inline int polls = 0;
    static inline int cancel_from_poll = 0; // 0: never cancel; n: cancel from the n-th poll on

    static void reset() {
        suite_missing = refuse = false;
        handles_made = handles_disposed = acquired = released = polls = cancel_from_poll = 0;
    }
};

inline char handle_block[16];

inline PF_Handle new_handle(A_u_longlong) {
    if (state::refuse)
        return nullptr;
    ++state::handles_made;
    return reinterpret_cast<PF_Handle>(handle_block);
}
inline void dispose_handle(PF_Handle h) {
    if (h != nullptr)
        ++state::handles_disposed;
}

inline const PF_HandleSuite2 kHandles = {new_handle, nullptr, nullptr, dispose_handle, nullptr, nullptr};

inline SPErr acquire(const char* name, int32_t version, const void** suite) {
    if (state::suite_missing || std::strcmp(name, kPFHandleSuite) != 0 || version != kPFHandleSuiteVersion2) {
        *suite = nullptr;
        return kSPSuiteNotFoundError;
    }
    ++state::acquired;
    *suite = &kHandles;
    return kSPNoError;
}
inline SPErr release(const char*, int32_t) {
    ++state::released;
    return kSPNoError;
}

inline SPBasicSuite kBasic = {acquire, release, nullptr, nullptr, nullptr, nullptr, nullptr};

inline PF_Err abort_callback(PF_ProgPtr) {
    ++state::polls;
    return state::cancel_from_poll > 0 && state::polls >= state::cancel_from_poll ? PF_Interrupt_CANCEL
                                                                                  : PF_Err_NONE;
}

// An input record with the basic suite and the abort callback.
inline PF_InData make_in_data() {
    PF_InData in{};
    in.pica_basicP = &kBasic;
    in.inter.abort = abort_callback;
    in.time_scale = 100;
    return in;
}

} // namespace stepping_host
