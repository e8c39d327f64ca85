// Stored sequence data of the main effect through its own handler (payload versions 0 to 3, tree
// images 0 to 2).
#include <cstddef>
#include <cstdint>

#include "Quorvale_effect/AE/main/QorvaleEffectSeqDataHandler.h"
#include "fuzz/seq_fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SeqFuzzHarness<QorvaleEffectSeqDataHandler> harness;
    harness.Run(data, size);
    return 0;
}
