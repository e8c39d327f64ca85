// Stored sequence data of a controls effect through the controls effects' handler (both layouts).
#include <cstddef>
#include <cstdint>

#include "controls/sequence/QorvaleControlsSeqDataHandler.h"
#include "fuzz/seq_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SeqFuzzHarness<QorvaleControlsSeqDataHandler> harness;
    harness.Run(data, size);
    return 0;
}
