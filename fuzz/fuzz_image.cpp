// Footage files through the host's image decoder: the input is written to a file with the suffix
// that picks the decoder (QUORVALE_FUZZ_IMAGE_SUFFIX: ".png" or ".jpg") and decoded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "host/src/host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz_support::ScratchFile file(QUORVALE_FUZZ_IMAGE_SUFFIX);
    if (!file.Write(data, size))
        return 0;
    host::Footage footage;
    std::string error;
    host::decodeImageFile(file.path(), footage, &error);
    return 0;
}
