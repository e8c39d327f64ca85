// The host's side of sequence data for the sequence-data targets: the fuzzer's bytes become a stored
// (flat) sequence-data handle, which the effect's own handler turns back into a live instance
// (RESETUP); a live instance is then flattened both ways, set up again from its own flat data and
// set down, as the host does when it saves, duplicates and closes. A fake host serves the handles
// and suites.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/include/AE_Effect.h"
#include "tests/support/fake_host.h"

template <class Handler> class SeqFuzzHarness {
public:
    SeqFuzzHarness() {
        host_.FillUtils(utils_);
        in_.utils = &utils_;
        in_.pica_basicP = const_cast<SPBasicSuite*>(host_.Basic());
    }

    void Run(const std::uint8_t* data, std::size_t size) {
        // A project opened: the stored handle made live.
        PF_Handle stored = HandleOf(data, size);
        in_.sequence_data = stored;
        out_.sequence_data = nullptr;
        if (Call(PF_Cmd_SEQUENCE_RESETUP) != PF_Err_NONE) {
            // Refused before the handler took the stored handle over.
            Dispose(stored);
            in_.sequence_data = nullptr;
            return;
        }
        // Saved while open, then flattened for a duplicate and set up from that.
        out_.sequence_data = in_.sequence_data;
        if (handler_.AECall(PF_Cmd_GET_FLATTENED_SEQUENCE_DATA, &in_, &out_, nullptr) == PF_Err_NONE &&
            out_.sequence_data != in_.sequence_data)
            Dispose(out_.sequence_data);
        out_.sequence_data = in_.sequence_data;
        if (Call(PF_Cmd_SEQUENCE_FLATTEN) == PF_Err_NONE)
            Call(PF_Cmd_SEQUENCE_RESETUP);
        Call(PF_Cmd_SEQUENCE_SETDOWN);
    }

private:
    // The host's hand-over: out_data starts as the handle in hand, the returned one is kept.
    PF_Err Call(PF_Cmd cmd) {
        out_.sequence_data = in_.sequence_data;
        const PF_Err err = handler_.AECall(cmd, &in_, &out_, nullptr);
        in_.sequence_data = out_.sequence_data;
        return err;
    }
    PF_Handle HandleOf(const std::uint8_t* data, std::size_t size) {
        PF_Handle h = utils_.host_new_handle(size);
        if (h != nullptr && size > 0)
            std::memcpy(utils_.host_lock_handle(h), data, size);
        if (h != nullptr)
            utils_.host_unlock_handle(h);
        return h;
    }
    void Dispose(PF_Handle h) {
        if (h != nullptr)
            utils_.host_dispose_handle(h);
    }

    FakeHost host_;
    PF_UtilCallbacks utils_{};
    PF_InData in_{};
    PF_OutData out_{};
    Handler handler_;
};
