#pragma once

#include "Quorvale_render/types/vec.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace obj_reader {
struct object;
}

namespace particles {

// A light polygon scene that the field manipulators and the model emitter test particles
// against or draw: vertices, polygon faces indexing them, a flat triangle list derived from
// the faces for the ray tests, and an axis-aligned box. Built once per manipulator or emitter
// per simulation call (a fixed box or an OBJ file), then only read.
//
// Indices inside a scene are one-based as in OBJ files; 0 means the corner has no such entry.
class simple_scene {
public:
    // One polygon: one entry per corner in each list, in corner order.
    struct face {
        std::vector<std::int32_t> vertices;  // into the scene's vertices
        std::vector<std::int32_t> normals;   // into the scene's normals, 0 for none
        std::vector<std::int32_t> texcoords; // into the scene's texcoords, 0 for none
    };

    // Vertex indices of one triangle in winding order; normal and texture entries stay 0.
    struct triangle {
        std::array<std::int32_t, 3> vertices{};
        std::array<std::int32_t, 3> normals{};
        std::array<std::int32_t, 3> texcoords{};
    };

    simple_scene() = default;
    simple_scene(const simple_scene&) = default;
    simple_scene& operator=(const simple_scene&) = default;
    // Moving takes every list and leaves the source's lists empty; the counts, flags and box
    // are copied.
    simple_scene(simple_scene&& other) noexcept;
    simple_scene& operator=(simple_scene&& other) noexcept;
    ~simple_scene() = default;

    // Appends a copy of the face.
    void add_face(const face& f);

    // Appends the triangles of every face in order: (1st, 2nd, 3rd) corner for faces of three
    // or more corners and also (3rd, 4th, 1st) for quadrilaterals. Faces of five or more
    // corners give only their first triangle. Triangles already in the list stay. A triangle
    // that names a vertex outside the vertex list is left out, so the ray tests never index
    // past the vertices.
    void triangulate();

    std::vector<render::vec3> vertex_normals; // one per vertex, (0, 0, 0) where no corner gives one
    std::vector<render::vec3> normals;        // the model's normals as read
    std::vector<render::vec3> texcoords;      // (u, 1 - v, 0)
    std::vector<render::vec3> vertices;
    std::vector<render::vec3> sample_points; // face centres; filled and read by the model emitter only
    std::int32_t vertex_count = 0;
    std::vector<face> faces;
    std::vector<triangle> triangles;
    std::vector<std::int32_t> indices; // filled and read by the model emitter only
    bool loaded = false;               // built from a model with at least one position
    render::vec3 bbox_min;
    render::vec3 bbox_max;
    bool bbox_valid = false; // bbox_min and bbox_max describe the current vertices
    // Cumulative share of the surface area up to and including each triangle (ends at 1); filled
    // by the model emitter for uniform surface emission.
    std::vector<float> area_table;
};

// A box centred on the origin with half extents a, b and c along x, y and z: eight vertices and
// the four faces z = -c, z = c, y = -b and y = b (the two x faces are not part of it). No
// triangles yet and no box.
simple_scene MakeSimpleSceneBox(float a, float b, float c);

// The scene of the OBJ file at the path: its positions, normals, texture coordinates and faces.
// A file that cannot be read gives a scene with the single vertex (0, 0, 0), no faces and
// loaded false. No triangles are made and no box is computed. The last few scenes read are kept by
// path, size and change time, so a file that has not changed is not read again.
simple_scene SimpleSceneFromModel(const std::string& path);

// The same, read from the file every time.
simple_scene ReadSimpleScene(const std::string& path);

// The scene of an OBJ object as read (the lists of SimpleSceneFromModel). The object's lists are
// taken or released while the scene is built, so the model is not held twice; `model` is left
// empty.
simple_scene SimpleSceneFromObject(obj_reader::object& model);

} // namespace particles
