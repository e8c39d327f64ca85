// Random outlines through the extrusion: compound outlines, normals, caps, walls and back caps. The
// input is read as settings then outlines of points; a point may repeat the one before it, be huge,
// not finite, or any float at all, and outlines may cross themselves and each other.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "models/prepare/host_path_extrude.h"

namespace fuzz_extrude {

// Turns a byte string into extrusion settings and outlines, runs the extrusion on them and traps
// when a face names an index that does not exist. Bytes are taken front to back, settings first,
// then a point count and points for each outline. All steps work on one extrude object, in a fixed
// order: compound outlines, split edges, normals, front caps for the outer outlines, walls, and
// last the index check.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool more() const { return p_ < end_; }
    // Gives 0 past the end instead of failing, so an input that stops early still fills in the
    // remaining settings.
    std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    std::int16_t int16() { return std::int16_t(std::uint16_t(byte()) | std::uint16_t(byte()) << 8); }
    float any_float() {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= std::uint32_t(byte()) << (8 * i);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

inline render::vec2 point(Reader& in, const render::vec2& before) {
    switch (in.byte() % 10) {
    case 0:
        return before; // repeated
    case 1:
        // The x value stays finite (at most about 3.3e30), but its square no longer fits a float.
        return {in.int16() * 1e26f, float(in.int16())}; // huge
    case 2:
        return {std::numeric_limits<float>::quiet_NaN(), 1.0f}; // not a number
    case 3:
        return {1.0f, -std::numeric_limits<float>::infinity()}; // infinite
    case 4:
        return {in.any_float(), in.any_float()}; // any float
    default:
        // Quarter steps from -99.75 to 99.75: 410 % 400 is 10, which gives 2.5.
        return {float(in.int16() % 400) / 4.0f, float(in.int16() % 400) / 4.0f};
    }
}

inline void run(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    particles::Quorvale_host_path_extrude extrude(KeyInfo{}, 0);
    extrude.path_object.source_width = in.byte() % 3 == 0 ? 0 : 100;
    extrude.path_object.source_height = 100;
    extrude.use_quads = (in.byte() & 1) != 0;
    const float offset = float(in.int16()) / 64.0f; // -512 .. 512 layer units
    const int n = 2 + in.byte() % 6;
    const float D = float(in.int16() % 200) / 2.0f;
    const float d = float(in.int16() % 100) / 4.0f;
    const float c = float(in.int16() % 100) / 4.0f;
    const float profile_shape = float(in.byte()) / 255.0f;
    // A straight ramp of 1000 samples from 0 up to profile_shape, which lies between 0 and 1.
    for (int i = 0; i < 1000; ++i)
        extrude.profile.push_back(profile_shape * float(i) / 999.0f);
    const int outlines = 1 + in.byte() % 4;
    for (int o = 0; o < outlines && in.more(); ++o) {
        particles::Quorvale_path_data path;
        const int count = in.byte() % 48;
        render::vec2 before{0.0f, 0.0f};
        // When the input ends inside an outline, byte() gives 0 and point() repeats the last point
        // until count is reached.
        for (int i = 0; i < count; ++i)
            path.points.push_back(before = point(in, before));
        extrude.path_object.paths.push_back(path);
    }
    if (particles::build_compound_outlines(extrude, extrude.path_object, offset))
        return;
    particles::split_crossing_edges(extrude.outlines);
    for (auto& outline : extrude.outlines)
        particles::compute_outline_normals(outline.points, outline.corner_normals, outline.flip_normals,
                                           outline.edge_normals);
    for (std::size_t i = 0; i < extrude.outlines.size(); ++i)
        if (extrude.outlines[i].is_outer)
            particles::add_front_cap(extrude, extrude.path_object, int(i));
    extrude.object.material_starts.push_back(0);
    extrude.object.materials.push_back("A");
    particles::add_extrusion_walls(extrude, n, D, d, c);
    // Every index a face names exists.
    const obj_reader::object& obj = extrude.object;
    // Each corner needs a position, a texcoord and a normal here: an index of -1 traps as well.
    for (const obj_reader::triplet& t : obj.triplets)
        if (t.position < 0 || std::size_t(t.position) >= obj.positions.size() || t.texcoord < 0 ||
            std::size_t(t.texcoord) >= obj.texcoords.size() || t.normal < 0 ||
            std::size_t(t.normal) >= obj.normals.size())
            __builtin_trap();
}

} // namespace fuzz_extrude
