// Footage files through the host's image decoder: the input is written to a file with the suffix
// that picks the decoder (QUORVALE_FUZZ_IMAGE_SUFFIX: ".png" or ".jpg") and decoded. For PNG the
// mutator rewrites every chunk's CRC after mutating, so that mutated chunks reach the decoder instead
// of stopping at the checksum.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <zlib.h>

#include "fuzz/fuzz_support.h"
#include "host/src/host.h"

#ifdef QUORVALE_FUZZ_PNG_CRC
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    // Signature, then chunks: big-endian length, type, data, CRC of type and data.
    std::size_t at = 8;
    while (at + 12 <= size) {
        const std::uint32_t length = std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 |
                                     std::uint32_t(data[at + 2]) << 8 | data[at + 3];
        if (length > size - at - 12)
            break;
        const std::uint32_t crc =
            static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), data + at + 4, length + 4));
        std::uint8_t* out = data + at + 8 + length;
        out[0] = std::uint8_t(crc >> 24);
        out[1] = std::uint8_t(crc >> 16);
        out[2] = std::uint8_t(crc >> 8);
        out[3] = std::uint8_t(crc);
        at += 12 + length;
    }
    return size;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz_support::ScratchFile file(QUORVALE_FUZZ_IMAGE_SUFFIX);
    if (!file.Write(data, size))
        return 0;
    host::Footage footage;
    std::string error;
    host::decodeImageFile(file.path(), footage, &error);
    return 0;
}
