// Random outlines through compound outlines, caps and walls (see fuzz_extrude_input.h).
#include "fuzz/fuzz_extrude_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_extrude::run(data, size);
    return 0;
}
