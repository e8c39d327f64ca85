#pragma once

// Reading generated objects back in tests: faces as corner lists, geometric normals and areas.

#include "models/obj/obj_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace primitive_checks {

using render::vec2;
using render::vec3;

inline void expect_near(const vec3& actual, const vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void expect_near(const vec2& actual, const vec2& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

inline float length(const vec3& v) {
    return std::sqrt(render::dot(v, v));
}

// Faces of an object whose face_starts may or may not have their closing entry yet.
inline std::vector<std::vector<obj_reader::triplet>> faces_of(const obj_reader::object& obj) {
    std::vector<std::vector<obj_reader::triplet>> faces;
    for (std::size_t f = 0; f < obj.face_starts.size(); ++f) {
        const std::size_t start = static_cast<std::size_t>(obj.face_starts[f]);
        const std::size_t stop = f + 1 < obj.face_starts.size()
                                     ? static_cast<std::size_t>(obj.face_starts[f + 1])
                                     : obj.triplets.size();
        if (start == stop && f + 1 == obj.face_starts.size()) {
            break; // the closing entry
        }
        faces.emplace_back(obj.triplets.begin() + static_cast<std::ptrdiff_t>(start),
                           obj.triplets.begin() + static_cast<std::ptrdiff_t>(stop));
    }
    return faces;
}

inline vec3 position(const obj_reader::object& obj, const obj_reader::triplet& t) {
    return obj.positions.at(static_cast<std::size_t>(t.position));
}

// Newell's normal of a face (twice the area, along the side it winds counter-clockwise for).
inline vec3 area_normal(const obj_reader::object& obj, const std::vector<obj_reader::triplet>& face) {
    vec3 n{};
    for (std::size_t i = 0; i < face.size(); ++i) {
        const vec3 a = position(obj, face[i]);
        const vec3 b = position(obj, face[(i + 1) % face.size()]);
        n = n + render::cross(a, b);
    }
    return n;
}

inline vec3 centroid(const obj_reader::object& obj, const std::vector<obj_reader::triplet>& face) {
    vec3 c{};
    for (const obj_reader::triplet& t : face) {
        c = c + position(obj, t);
    }
    return c * (1.0f / static_cast<float>(face.size()));
}

// Every corner is (i, i, i) with i naming a vertex record.
inline void expect_shared_indices(const obj_reader::object& obj) {
    for (const obj_reader::triplet& t : obj.triplets) {
        ASSERT_GE(t.position, 0);
        ASSERT_LT(static_cast<std::size_t>(t.position), obj.positions.size());
        EXPECT_EQ(t.texcoord, t.position);
        EXPECT_EQ(t.normal, t.position);
    }
    EXPECT_EQ(obj.normals.size(), obj.positions.size());
    EXPECT_EQ(obj.texcoords.size(), obj.positions.size());
}

} // namespace primitive_checks
