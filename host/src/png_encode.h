// PNG encoding of RGBA frames on the frame workers: the rows are made, filtered and deflated in
// bands of whole rows side by side, each band's deflate data ending on a byte boundary (a sync flush)
// so that the bands joined in order are one zlib stream, its checksum combined from the bands'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

struct PngRows {
    int width = 0, height = 0;
    int bits = 8;      // per sample: 8 or 16
    bool srgb = false; // an sRGB chunk (perceptual intent) for 8-bit colour
    // Writes rows [first, end) as PNG samples at `out`, one row after the other: R, G, B, A, 16-bit
    // samples big-endian. Called from several threads at once for different rows.
    std::function<void(int first, int end, uint8_t* out)> rows;
};

// The PNG file's bytes in `out`. False with `error` (the reason only) when the size is impossible or
// the compressor fails; std::bad_alloc when memory runs out.
bool encodePng(const PngRows& rows, std::vector<uint8_t>& out, std::string* error);

} // namespace host
