#include "host/src/png_encode.h"

#include "host/src/row_bands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace host {
namespace {

constexpr int kLevel = Z_DEFAULT_COMPRESSION;
// Chunks hold at most 2^31 - 1 bytes; a band's data is split well below that.
constexpr size_t kMaxChunk = size_t(1) << 30;

void put32(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

// One chunk: length, type, data, CRC of type and data.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    put32(out, uint32_t(size));
    const size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    if (size)
        out.insert(out.end(), data, data + size);
    put32(out, uint32_t(crc32(0, out.data() + at, uInt(out.size() - at))));
}

// The cost of a filtered row as the reference encoder weighs it: bytes as signed, absolute values.
inline uint32_t weight(uint8_t v) {
    return v < 128 ? v : 256u - v;
}

inline uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The row through filter `Type` (1 Sub, 2 Up, 3 Average, 4 Paeth) into `out`; its weight.
template <int Type>
uint32_t filterInto(const uint8_t* row, const uint8_t* prev, size_t size, size_t bpp, uint8_t* out) {
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = prev[i];
        int predicted;
        if constexpr (Type == 1)
            predicted = a;
        else if constexpr (Type == 2)
            predicted = b;
        else if constexpr (Type == 3)
            predicted = (a + b) >> 1;
        else
            predicted = paeth(a, b, i >= bpp ? prev[i - bpp] : 0);
        out[i] = uint8_t(row[i] - predicted);
        sum += weight(out[i]);
    }
    return sum;
}

// The row filtered by each of the five filters, the one of smallest weight kept (the first on a tie):
// its type byte then its bytes at `out`. `prev` is the row above (zeros above the first).
void filterRow(const uint8_t* row, const uint8_t* prev, size_t size, size_t bpp, uint8_t* out,
               std::vector<uint8_t>& trial) {
    trial.resize(size);
    uint32_t best = 0;
    for (size_t i = 0; i < size; ++i)
        best += weight(row[i]);
    out[0] = 0;
    std::memcpy(out + 1, row, size);
    using Filter = uint32_t (*)(const uint8_t*, const uint8_t*, size_t, size_t, uint8_t*);
    static constexpr Filter kFilters[4] = {filterInto<1>, filterInto<2>, filterInto<3>, filterInto<4>};
    for (int type = 1; type <= 4; ++type) {
        const uint32_t sum = kFilters[type - 1](row, prev, size, bpp, trial.data());
        if (sum < best) {
            best = sum;
            out[0] = uint8_t(type);
            std::memcpy(out + 1, trial.data(), size);
        }
    }
}

// One band's part of the image data: its rows made, filtered and deflated.
struct Band {
    std::vector<uint8_t> data; // deflate blocks, ending on a byte boundary
    uLong adler = 1;           // of the band's filtered rows
    uLong length = 0;          // bytes of filtered rows
    std::string error;
};

// The band's rows made, filtered and deflated a few at a time through small buffers, so the band's
// memory is its deflate data and little more.
void encodeBand(const PngRows& src, size_t row_size, int first, int end, bool last, Band& band) {
    const size_t bpp = size_t(src.bits / 8) * 4;
    const int step = int(std::clamp<size_t>((size_t(1) << 16) / row_size, 1, 64)); // rows at a time
    // Row 0 of `raw` is the row above the rows being filtered (zeros above the image).
    std::vector<uint8_t> raw((size_t(step) + 1) * row_size), filtered(size_t(step) * (row_size + 1)), trial;
    if (first > 0)
        src.rows(first - 1, first, raw.data());

    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) {
        band.error = "cannot start the compressor";
        return;
    }
    band.adler = adler32(0, nullptr, 0);
    band.data.resize(size_t(1) << 16); // grows as needed: a flat frame compresses to little
    size_t out_at = 0;
    int status = Z_OK;
    for (int y = first; y < end && status != Z_STREAM_ERROR; y += step) {
        // Make and filter the next rows.
        const int rows = std::min(step, end - y);
        src.rows(y, y + rows, raw.data() + row_size);
        for (int r = 0; r < rows; ++r)
            filterRow(raw.data() + size_t(r + 1) * row_size, raw.data() + size_t(r) * row_size, row_size, bpp,
                      filtered.data() + size_t(r) * (row_size + 1), trial);
        std::memcpy(raw.data(), raw.data() + size_t(rows) * row_size, row_size);
        const size_t size = size_t(rows) * (row_size + 1);
        band.adler = adler32(band.adler, filtered.data(), uInt(size));
        band.length += uLong(size);

        // Deflate them; after the band's last rows the last band ends the stream, the others end
        // on a byte boundary.
        const bool band_end = y + rows == end;
        const int flush = !band_end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        z.next_in = filtered.data();
        z.avail_in = uInt(size);
        for (;;) {
            if (band.data.size() - out_at < 64)
                band.data.resize(band.data.size() * 2);
            z.next_out = band.data.data() + out_at;
            z.avail_out = uInt(std::min(band.data.size() - out_at, kMaxChunk));
            const uInt room = z.avail_out;
            status = deflate(&z, flush);
            out_at += room - z.avail_out;
            if (status == Z_STREAM_ERROR || status == Z_STREAM_END || (z.avail_in == 0 && z.avail_out > 0))
                break;
        }
    }
    deflateEnd(&z);
    if (status == Z_STREAM_ERROR || (last && status != Z_STREAM_END)) {
        band.error = "the compressor failed";
        return;
    }
    band.data.resize(out_at);
}

} // namespace

bool encodePng(const PngRows& src, std::vector<uint8_t>& out, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    if (src.width <= 0 || src.height <= 0 || (src.bits != 8 && src.bits != 16))
        return fail("an empty or impossible image");
    if (src.width > 0x7fffffff / 8 || src.height > 0x7fffffff)
        return fail("the image is too large for PNG");
    const size_t row_size = size_t(src.width) * 4 * size_t(src.bits / 8);

    // The bands side by side.
    const int bands = rowBandCount(src.height, row_size, frameWorkers());
    std::vector<Band> parts(static_cast<size_t>(bands));
    forRowBands(src.height, bands, [&](int b, int first, int end) {
        encodeBand(src, row_size, first, end, b == bands - 1, parts[size_t(b)]);
    });
    for (const Band& b : parts)
        if (!b.error.empty())
            return fail(b.error);

    // Signature, header, colour space.
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.assign(kSignature, kSignature + 8);
    uint8_t ihdr[13] = {};
    for (int i = 0; i < 4; ++i) {
        ihdr[i] = uint8_t(uint32_t(src.width) >> (24 - 8 * i));
        ihdr[4 + i] = uint8_t(uint32_t(src.height) >> (24 - 8 * i));
    }
    ihdr[8] = uint8_t(src.bits);
    ihdr[9] = 6; // RGBA; compression, filter method and interlace 0
    putChunk(out, "IHDR", ihdr, sizeof ihdr);
    if (src.srgb) {
        const uint8_t intent = 0;
        putChunk(out, "sRGB", &intent, 1);
    }

    // The zlib header, each band's blocks, the combined checksum: one stream over IDAT chunks.
    const uint8_t zlib_header[2] = {0x78, 0x9c};
    putChunk(out, "IDAT", zlib_header, 2);
    uLong adler = adler32(0, nullptr, 0);
    for (Band& b : parts) {
        for (size_t at = 0; at < b.data.size(); at += kMaxChunk)
            putChunk(out, "IDAT", b.data.data() + at, std::min(kMaxChunk, b.data.size() - at));
        adler = adler32_combine(adler, b.adler, z_off_t(b.length));
        b.data = std::vector<uint8_t>();
    }
    const uint8_t check[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8),
                              uint8_t(adler)};
    putChunk(out, "IDAT", check, 4);
    putChunk(out, "IEND", nullptr, 0);
    return true;
}

} // namespace host
