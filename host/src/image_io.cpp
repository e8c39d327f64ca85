// PNG and JPEG decoding into footage, PNG writing of rendered frames (libpng, libjpeg). The calls
// whose errors longjmp are in image_codec.c.
#include "framework/files/io/atomic_file.h"
#include "framework/files/io/checked_file.h"
#include "host/src/host.h"
#include "host/src/image_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <png.h>

namespace host {
namespace {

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
    if (w * h > limits.max_pixels)
        return "declares " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels, more than the footage limit of " + std::to_string(limits.max_pixels) + " pixels";
    return {};
}

// libpng's simplified reader keeps its error handling (and its jumps) inside libpng.
bool decodePng(const std::string& path, Footage& out, std::string* error, const FootageLimits& limits) {
    png_image image;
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
    std::string refusal = sizeRefusal(image.width, image.height, limits);
    if (!refusal.empty()) {
        png_image_free(&image);
        if (error)
            *error = path + ": " + refusal;
        return false;
    }
    image.format = PNG_FORMAT_ARGB;
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(size_t(image.width) * size_t(image.height) * 4);
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        if (error)
            *error = path + ": out of memory";
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        if (error)
            *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.argb = std::move(pixels);
    out.decoded = true;
    return true;
}

struct JpegCloser {
    void operator()(qrv_jpeg_reader* r) const { qrv_jpeg_close(r); }
};

bool decodeJpeg(const std::string& path, Footage& out, std::string* error, const FootageLimits& limits) {
    char message[256] = {};
    const qrv_image_limits codec = codecLimits(limits);
    int w = 0, h = 0;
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
            std::snprintf(message, sizeof message, "out of memory");
            reader.reset();
        }
    }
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

bool decodeImageFile(const std::string& path, Footage& out, std::string* error, const FootageLimits& limits) {
    if (hasSuffix(path, ".png"))
        return decodePng(path, out, error, limits);
    if (hasSuffix(path, ".jpg") || hasSuffix(path, ".jpeg"))
        return decodeJpeg(path, out, error, limits);
    if (error)
        *error = path + ": not a PNG or JPEG file";
    return false;
}

bool writePng(const std::string& path, const Image& img, std::string* error) {
    // Written under a temporary name and renamed into place: an interrupted or failed write never
    // leaves a partial picture under `path`.
    qrv_io::AtomicFile file(path);
    if (!file.open(error))
        return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(img.width);
    image.height = png_uint_32(img.height);
    bool deep = img.depth != 8;
    image.format = PNG_FORMAT_RGBA | (deep ? PNG_FORMAT_FLAG_LINEAR : 0);
    size_t n = size_t(img.width) * size_t(img.height);
    int ok;
    if (!deep) {
        // ARGB to RGBA.
        std::vector<uint8_t> rgba(n * 4);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = &img.bytes[i * 4];
            rgba[i * 4] = p[1], rgba[i * 4 + 1] = p[2], rgba[i * 4 + 2] = p[3], rgba[i * 4 + 3] = p[0];
        }
        ok = png_image_write_to_stdio(&image, file.stream(), 0, rgba.data(), 0, nullptr);
    } else {
        // 16-bit: host white 32768 scaled to 65535; float: clamped to 0..1. Written as straight colour.
        std::vector<png_uint_16> rgba(n * 4);
        auto conv16 = [](uint16_t v) {
            return png_uint_16(std::min<uint32_t>(65535, (uint32_t(v) * 65535u + 16384u) / 32768u));
        };
        auto convF = [](float v) {
            if (!(v > 0))
                return png_uint_16(0);
            return png_uint_16(std::lround(std::min(v, 1.0f) * 65535.0f));
        };
        for (size_t i = 0; i < n; ++i) {
            png_uint_16 a, r, g, b;
            if (img.depth == 16) {
                const uint16_t* p = reinterpret_cast<const uint16_t*>(img.bytes.data()) + i * 4;
                a = conv16(p[0]), r = conv16(p[1]), g = conv16(p[2]), b = conv16(p[3]);
            } else {
                const float* p = reinterpret_cast<const float*>(img.bytes.data()) + i * 4;
                a = convF(p[0]), r = convF(p[1]), g = convF(p[2]), b = convF(p[3]);
            }
            rgba[i * 4] = r, rgba[i * 4 + 1] = g, rgba[i * 4 + 2] = b, rgba[i * 4 + 3] = a;
        }
        // The simplified API treats linear 16-bit data as premultiplied; write through the row API so
        // straight colour is stored as it is.
        char message[256] = {};
        if (qrv_png_write_rgba16(file.stream(), rgba.data(), img.width, img.height, message,
                                 sizeof message) != 0) {
            if (error)
                *error = path + ": " + message;
            return false;
        }
        ok = 1;
    }
    if (!ok) {
        if (error)
            *error = path + ": " + (image.message[0] ? image.message : "cannot write PNG");
        return false;
    }
    return file.commit(error);
}

} // namespace host
