#pragma once

// Shared steps of the primitive generators; not part of their interface.

#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/vec.h"
#include "models/obj/obj_model.h"
#include "models/primitives/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace model_utils::primitive_detail {

inline constexpr double kPi = 3.14159265358979323846;

// The segment count a generator loops with: at least `least`, the fewest that make its shape (fewer
// would divide by zero or leave a mesh without area), at most the generators' limit.
inline int segments(int count, int least) {
    return std::clamp(count, least, kMaxSegments);
}

// The vector divided by its length; a zero vector stays zero.
inline render::vec3 normalised(const render::vec3& v) {
    const float length = std::sqrt(render::dot(v, v));
    if (!(length > 0.0f)) {
        return v;
    }
    return {v.x / length, v.y / length, v.z / length};
}

template <typename T> void grow(std::vector<T>& list, std::int64_t more) {
    const auto need = list.size() + static_cast<std::size_t>(more);
    if (need > list.capacity()) {
        list.reserve(std::max(need, 2 * list.capacity()));
    }
}

// Makes room for `vertices` more vertex records and `faces` more faces with `corners` corners in
// all. Throws std::length_error, with nothing added, when an index, a face start or the face count
// would no longer fit 32 bits.
inline void make_room(obj_reader::object& obj, std::int64_t vertices, std::int64_t faces,
                      std::int64_t corners) {
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    if (static_cast<std::int64_t>(obj.positions.size()) + vertices > limit ||
        static_cast<std::int64_t>(obj.face_starts.size()) + faces + 1 > limit ||
        static_cast<std::int64_t>(obj.triplets.size()) + corners > limit) {
        throw std::length_error("generated mesh too large for 32-bit indices");
    }
    grow(obj.positions, vertices);
    grow(obj.normals, vertices);
    grow(obj.texcoords, vertices);
    grow(obj.face_starts, faces);
    grow(obj.triplets, corners);
}

// Runs `build`; when it throws, the object's lists are cut back to their lengths before and the
// exception goes on, so that a generator made of several pieces adds all of them or none.
template <typename Build> void all_or_nothing(obj_reader::object& obj, Build&& build) {
    const std::size_t positions = obj.positions.size(), normals = obj.normals.size(),
                      texcoords = obj.texcoords.size(), face_starts = obj.face_starts.size(),
                      triplets = obj.triplets.size();
    try {
        build();
    } catch (...) {
        obj.positions.resize(std::min(positions, obj.positions.size()));
        obj.normals.resize(std::min(normals, obj.normals.size()));
        obj.texcoords.resize(std::min(texcoords, obj.texcoords.size()));
        obj.face_starts.resize(std::min(face_starts, obj.face_starts.size()));
        obj.triplets.resize(std::min(triplets, obj.triplets.size()));
        throw;
    }
}

// The identity with a translation.
inline render::matrix translation(float x, float y, float z) {
    render::matrix m = render::matrix::identity();
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

// The six faces of the box of sizes (sx, sy, sz), each pushed out by r along its normal.
void add_box_faces(generated_object& gen, int gx, int gy, int gz, float sx, float sy, float sz, float r);

// One vertex record: position, normal and texture coordinate under the same index.
inline void push_vertex(obj_reader::object& obj, const render::vec3& position, const render::vec3& normal,
                        const render::vec2& uv) {
    obj.positions.push_back(position);
    obj.normals.push_back(normal);
    obj.texcoords.push_back(uv);
}

} // namespace model_utils::primitive_detail
