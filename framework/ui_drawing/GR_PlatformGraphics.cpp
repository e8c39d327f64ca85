#include "framework/ui_drawing/GR_PlatformGraphics.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "framework/files/io/checked_file.h"

namespace {

// Pictures larger than this are refused before any pixel memory is taken.
constexpr long long kMaxPixels = 1LL << 26;

bool SizeOk(long long w, long long h, std::string* error) {
    if (w <= 0 || h <= 0 || w * h > kMaxPixels) {
        if (error)
            *error = "picture size " + std::to_string(w) + " x " + std::to_string(h) + " is not supported";
        return false;
    }
    return true;
}

// ---- PNG ----

struct PngSource {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t at;
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->size - src->at)
        png_error(png, "the data ends inside the picture");
    std::memcpy(out, src->bytes + src->at, n);
    src->at += n;
}

void PngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text != nullptr)
        *text = message;
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

CGImage* DecodePng(const unsigned char* bytes, std::size_t size, std::string* error) {
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        if (error)
            *error = "not a PNG picture";
        return nullptr;
    }
    std::string message;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, PngError, PngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        if (error)
            *error = "out of memory";
        return nullptr;
    }
    PngSource src{bytes, size, 0};
    // Owned outside the jump so that a failure frees them.
    auto image = std::make_unique<CGImage>();
    std::vector<png_bytep> rows;
    std::vector<unsigned char> rgba;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (error)
            *error = "damaged PNG picture: " + message;
        return nullptr;
    }
    png_set_read_fn(png, &src, PngRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    if (!SizeOk(w, h, &message))
        png_error(png, message.c_str());
    // Everything becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(w) * 4)
        png_error(png, "unexpected row layout");
    rgba.resize(std::size_t(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = rgba.data() + std::size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    image->width = int32_t(w);
    image->height = int32_t(h);
    image->argb.resize(rgba.size());
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        image->argb[i] = uint8_t(a);
        image->argb[i + 1] = uint8_t((rgba[i] * a + 127) / 255);
        image->argb[i + 2] = uint8_t((rgba[i + 1] * a + 127) / 255);
        image->argb[i + 3] = uint8_t((rgba[i + 2] * a + 127) / 255);
    }
    return image.release();
}

// ---- JPEG ----

struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

void JpegSilence(j_common_ptr, int) {}

CGImage* DecodeJpeg(const unsigned char* bytes, std::size_t size, std::string* error) {
    if (size < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        if (error)
            *error = "not a JPEG picture";
        return nullptr;
    }
    jpeg_decompress_struct info;
    JpegError err{};
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = JpegExit;
    err.base.emit_message = JpegSilence;
    auto image = std::make_unique<CGImage>();
    std::vector<unsigned char> rgb;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        if (error)
            *error = std::string("damaged JPEG picture: ") + err.message;
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    if (!SizeOk(info.image_width, info.image_height, error)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_start_decompress(&info);
    const std::size_t w = info.output_width, h = info.output_height;
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        if (error)
            *error = "unsupported JPEG colour layout";
        return nullptr;
    }
    rgb.resize(w * h * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + std::size_t(info.output_scanline) * w * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);

    image->width = int32_t(w);
    image->height = int32_t(h);
    image->argb.resize(w * h * 4);
    for (std::size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) {
        image->argb[j] = 255;
        image->argb[j + 1] = rgb[i];
        image->argb[j + 2] = rgb[i + 1];
        image->argb[j + 3] = rgb[i + 2];
    }
    return image.release();
}

} // namespace

GR_ImageFormat GR_ImageFormatForPath(const char* path) {
    if (path == nullptr)
        return GR_ImageFormat::None;
    const char* dot = std::strrchr(path, '.');
    const char* ext = dot != nullptr ? dot : path;
    for (const char* e : {".png", ".PNG"})
        if (std::strcmp(ext, e) == 0)
            return GR_ImageFormat::Png;
    for (const char* e : {".jpg", ".JPG", ".jpeg", ".JPEG"})
        if (std::strcmp(ext, e) == 0)
            return GR_ImageFormat::Jpeg;
    return GR_ImageFormat::None;
}

CGImage* GR_DecodeImage(const unsigned char* bytes, std::size_t size, GR_ImageFormat format,
                        std::string* error) {
    if (bytes == nullptr)
        size = 0;
    switch (format) {
    case GR_ImageFormat::Png:
        return DecodePng(bytes, size, error);
    case GR_ImageFormat::Jpeg:
        return DecodeJpeg(bytes, size, error);
    default:
        if (error)
            *error = "unsupported picture format";
        return nullptr;
    }
}

CGImage* GR_DecodeImageFile(const char* path, std::string* error) {
    const GR_ImageFormat format = GR_ImageFormatForPath(path);
    if (format == GR_ImageFormat::None) {
        if (error)
            *error = std::string(path ? path : "") + ": not a PNG or JPEG file name";
        return nullptr;
    }
    std::string text;
    if (!qrv_io::readFile(path, text, nullptr)) {
        if (error)
            *error = std::string(path) + ": cannot be opened";
        return nullptr;
    }
    std::vector<unsigned char> bytes(text.begin(), text.end());
    std::string why;
    CGImage* image = GR_DecodeImage(bytes.data(), bytes.size(), format, &why);
    if (image == nullptr && error)
        *error = std::string(path) + ": " + why;
    return image;
}

void GR_BlitImage(CGContext& ctx, const CGImage& image, const CGRect& dst, bool interpolate) {
    if (ctx.data == nullptr || image.width <= 0 || image.height <= 0 || !(dst.width > 0) ||
        !(dst.height > 0) || image.argb.size() < std::size_t(image.width) * std::size_t(image.height) * 4)
        return;
    const double sx = double(image.width) / dst.width;
    const double sy = double(image.height) / dst.height;
    const int x0 = std::max(0, int(std::floor(dst.x)));
    const int y0 = std::max(0, int(std::floor(dst.y)));
    const int x1 = std::min(ctx.width, int(std::ceil(dst.x + dst.width)));
    const int y1 = std::min(ctx.height, int(std::ceil(dst.y + dst.height)));
    auto texel = [&](int x, int y, int c) {
        x = std::clamp(x, 0, image.width - 1);
        y = std::clamp(y, 0, image.height - 1);
        return double(
            image.argb[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4 + std::size_t(c)]);
    };
    for (int y = y0; y < y1; ++y) {
        const double v = (y + 0.5 - dst.y) * sy - 0.5;
        uint8_t* row = ctx.data + std::size_t(y) * std::size_t(ctx.rowBytes);
        for (int x = x0; x < x1; ++x) {
            const double u = (x + 0.5 - dst.x) * sx - 0.5;
            double src[4];
            if (interpolate) {
                const int iu = int(std::floor(u)), iv = int(std::floor(v));
                const double fu = u - iu, fv = v - iv;
                for (int c = 0; c < 4; ++c)
                    src[c] = (texel(iu, iv, c) * (1 - fu) + texel(iu + 1, iv, c) * fu) * (1 - fv) +
                             (texel(iu, iv + 1, c) * (1 - fu) + texel(iu + 1, iv + 1, c) * fu) * fv;
            } else {
                const int iu = int(std::floor(u + 0.5)), iv = int(std::floor(v + 0.5));
                for (int c = 0; c < 4; ++c)
                    src[c] = texel(iu, iv, c);
            }
            // Premultiplied source-over.
            uint8_t* p = row + std::size_t(x) * 4;
            const double keep = 1.0 - src[0] / 255.0;
            for (int c = 0; c < 4; ++c)
                p[c] = uint8_t(std::clamp(std::lround(src[c] + p[c] * keep), 0L, 255L));
        }
    }
}
