// A written PNG frame read back as it is stored: size, bit depth, colour type and RGBA samples
// (16-bit samples as numbers).
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace test_support {

struct Png {
    int width = 0, height = 0, bits = 0, colour_type = -1;
    std::vector<std::uint16_t> rgba;
};

// An empty record (width 0) when the file cannot be read.
inline Png readPng(const std::string& path) {
    Png out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return Png{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.width = int(png_get_image_width(png, info));
    out.height = int(png_get_image_height(png, info));
    out.bits = png_get_bit_depth(png, info);
    out.colour_type = png_get_color_type(png, info);
    if (out.bits == 16)
        png_set_swap(png); // stored big-endian
    png_read_update_info(png, info);
    const std::size_t rowbytes = png_get_rowbytes(png, info);
    std::vector<std::uint8_t> raw(rowbytes * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        png_read_row(png, raw.data() + rowbytes * std::size_t(y), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    const std::size_t samples = raw.size() / (out.bits == 16 ? 2 : 1);
    out.rgba.resize(samples);
    for (std::size_t i = 0; i < samples; ++i)
        out.rgba[i] = out.bits == 16 ? std::uint16_t(raw[2 * i] | raw[2 * i + 1] << 8) : raw[i];
    return out;
}

} // namespace test_support
