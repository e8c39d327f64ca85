// PNG and JPEG decoding into footage, PNG writing of rendered frames (libpng, libjpeg). The calls
// whose errors longjmp are in image_codec.c.
#include "framework/files/io/atomic_file.h"
#include "framework/files/io/checked_file.h"
#include "host/src/host.h"
#include "host/src/image_codec.h"
#include "host/src/png_encode.h"
#include "host/src/world_ops.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <png.h>

namespace host {
namespace {

// Works on a lowered copy, so "Photo.JPG" matches ".jpg"; the suffix itself must be given in lower
// case. The lambda takes unsigned char because tolower is undefined for negative values.
bool hasSuffix(std::string s, const char* suffix) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

qrv_image_limits codecLimits(const FootageLimits& limits) {
    return qrv_image_limits{limits.max_side, limits.max_pixels, limits.decoder_memory};
}

// The declared size checked against the limits; empty when it is within them.
std::string sizeRefusal(uint64_t w, uint64_t h, const FootageLimits& limits) {
    if (w > uint64_t(limits.max_side) || h > uint64_t(limits.max_side))
        return "declares " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than " +
               std::to_string(limits.max_side) + " on a side";
    // The sides come from 32-bit header fields, so their product fits in 64 bits.
    if (w * h > limits.max_pixels)
        return "declares " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels, more than the footage limit of " + std::to_string(limits.max_pixels) + " pixels";
    return {};
}

// libpng's simplified reader keeps its error handling (and its jumps) inside libpng.
bool decodePng(const std::string& path, Footage& out, std::string* error, const FootageLimits& limits) {
    png_image image;
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Only a regular file is read, opened without blocking (a FIFO never hangs the host).
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(qrv_io::fopenForReading(path, error), &std::fclose);
    if (!file)
        return false;
    if (!png_image_begin_read_from_stdio(&image, file.get())) {
        if (error)
            *error = path + ": " + image.message;
        return false;
    }
    // Only the header has been read so far. Checking here means a file that declares a huge
    // picture is refused before memory for its pixels is requested.
    std::string refusal = sizeRefusal(image.width, image.height, limits);
    if (!refusal.empty()) {
        png_image_free(&image);
        if (error)
            *error = path + ": " + refusal;
        return false;
    }
    // Set between the two read calls: libpng then converts whatever the file holds, such as
    // palette, grey or 16-bit samples, to 8-bit ARGB.
    image.format = PNG_FORMAT_ARGB;
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(size_t(image.width) * size_t(image.height) * 4);
    } catch (const std::bad_alloc&) {
        // An abandoned read still holds libpng's decoding state, which has to be freed on this way
        // out.
        png_image_free(&image);
        if (error)
            *error = path + ": out of memory";
        return false;
    }
    // A row stride of 0 means tightly packed rows, which matches the width x height x 4 buffer. No
    // background is needed as the format keeps alpha.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        if (error)
            *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // The footage is touched only once the whole picture has decoded, so a failed read leaves it
    // as it was.
    out.width = int(image.width);
    out.height = int(image.height);
    out.argb = std::move(pixels);
    out.decoded = true;
    return true;
}

// Lets unique_ptr close the reader, and with it the file, on every return path.
struct JpegCloser {
    void operator()(qrv_jpeg_reader* r) const { qrv_jpeg_close(r); }
};

bool decodeJpeg(const std::string& path, Footage& out, std::string* error, const FootageLimits& limits) {
    char message[256] = {};
    const qrv_image_limits codec = codecLimits(limits);
    int w = 0, h = 0;
    // A plain pointer is enough: qrv_jpeg_open takes the file over at once and closes it even when
    // it fails.
    std::FILE* file = qrv_io::fopenForReading(path, error);
    if (!file)
        return false;
    std::unique_ptr<qrv_jpeg_reader, JpegCloser> reader(
        qrv_jpeg_open(file, &codec, &w, &h, message, sizeof message));
    std::vector<uint8_t> argb;
    if (reader) {
        try {
            argb.resize(size_t(w) * size_t(h) * 4);
        } catch (const std::bad_alloc&) {
            // Dropping the reader sends this case through the same error return as a failed open,
            // with its own message in place.
            std::snprintf(message, sizeof message, "out of memory");
            reader.reset();
        }
    }
    // The order matters: without a reader nothing is decoded, and message still holds the reason
    // from the step that failed.
    if (!reader || qrv_jpeg_read(reader.get(), argb.data(), message, sizeof message) != 0) {
        if (error)
            *error = path + ": " + message;
        return false;
    }
    out.width = w;
    out.height = h;
    out.argb = std::move(argb);
    out.decoded = true;
    return true;
}

} // namespace

// The decoder is chosen by the file name's ending, in either case, and not by the contents. A PNG
// named ".jpg" goes to the JPEG reader and fails there.
bool decodeImageFile(const std::string& path, Footage& out, std::string* error, const FootageLimits& limits) {
    if (hasSuffix(path, ".png"))
        return decodePng(path, out, error, limits);
    if (hasSuffix(path, ".jpg") || hasSuffix(path, ".jpeg"))
        return decodeJpeg(path, out, error, limits);
    if (error)
        *error = path + ": not a PNG or JPEG file";
    return false;
}

// PNG samples of the image's rows [first, end) at `out`: 8-bit RGBA as stored, 16-bit with the host's
// white 32768 scaled to 65535, float clamped to 0..1 and scaled to 65535 (big-endian); straight colour.
static void pngSamples(const Image& img, int first, int end, uint8_t* out) {
    // The band is walked as one run of pixels; `first` only moves the starting byte. Nothing here
    // checks bounds, so encodeFramePng verifies the buffer's size beforehand.
    const size_t n = size_t(img.width) * size_t(end - first);
    const uint8_t* at = img.bytes.data() + size_t(first) * img.rowbytes();
    const auto put16 = [](uint8_t* o, uint32_t v) {
        o[0] = uint8_t(v >> 8);
        o[1] = uint8_t(v);
    };
    if (img.depth == 8) {
        // Stored order is alpha, red, green, blue, while PNG wants alpha last.
        for (size_t i = 0; i < n; ++i, at += 4, out += 4)
            out[0] = at[1], out[1] = at[2], out[2] = at[3], out[3] = at[0];
    } else if (img.depth == 16) {
        // (v * 65535 + 16384) / 32768, rounded; the division is a shift.
        const auto conv16 = [](uint16_t v) {
            // 32768 gives 65535 and 16384 gives 32768. Values above white, such as 40000, are cut
            // to 65535. Even an input of 65535 keeps the product and the rounding term within 32
            // bits.
            return std::min<uint32_t>(65535, (uint32_t(v) * 65535u + 16384u) >> 15);
        };
        const auto* p = reinterpret_cast<const uint16_t*>(at);
        for (size_t i = 0; i < n; ++i, p += 4, out += 8) {
            put16(out, conv16(p[1])), put16(out + 2, conv16(p[2])), put16(out + 4, conv16(p[3]));
            put16(out + 6, conv16(p[0]));
        }
    } else {
        const auto* p = reinterpret_cast<const float*>(at);
        for (size_t i = 0; i < n; ++i, p += 4, out += 8) {
            put16(out, quantize(p[1], 65535.f)), put16(out + 2, quantize(p[2], 65535.f));
            put16(out + 4, quantize(p[3], 65535.f)), put16(out + 6, quantize(p[0], 65535.f));
        }
    }
}

bool encodeFramePng(const Image& img, std::vector<uint8_t>& out, std::string* why) {
    // pngSamples trusts the dimensions, so a buffer shorter than they call for is refused here.
    // The sign tests come first because the height is then cast to an unsigned type.
    if (img.width <= 0 || img.height <= 0 || img.bytes.size() < img.rowbytes() * size_t(img.height)) {
        if (why)
            *why = "an empty image";
        return false;
    }
    // 8-bit colour is marked sRGB; 16-bit samples are stored with no colour-space chunk.
    PngRows rows;
    rows.width = img.width;
    rows.height = img.height;
    // Depths other than 8, float included, are written as 16-bit samples.
    rows.bits = img.depth == 8 ? 8 : 16;
    rows.srgb = img.depth == 8;
    // Hands out samples by row range, so the encoder can ask for bands instead of needing a second
    // full copy of the picture. img is captured by reference and must outlive the encoding call.
    rows.rows = [&img](int first, int end, uint8_t* samples) { pngSamples(img, first, end, samples); };
    try {
        return encodePng(rows, out, why);
    } catch (const std::bad_alloc&) {
        if (why)
            *why = "out of memory";
        return false;
    }
}

bool writePng(const std::string& path, const Image& img, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string why;
    // The picture is encoded in memory before the file is opened, so an encoding failure touches
    // nothing on disk.
    if (!encodeFramePng(img, bytes, &why)) {
        if (error)
            *error = path + ": cannot write PNG: " + why;
        return false;
    }
    // Written under a temporary name and renamed into place: an interrupted or failed write never
    // leaves a partial picture under `path`.
    qrv_io::AtomicFile file(path);
    if (!file.open(error))
        return false;
    // A short count means the write failed; commit is then never reached and nothing is renamed to
    // `path`.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size())
        return file.fail("cannot write", errno, error);
    return file.commit(error);
}

} // namespace host
