#pragma once

#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/vec.h"
#include "models/obj/obj_model.h"

#include <cstdint>

// Meshes generated from a few numbers (boxes, spheres, planes, tori, cylinders), built straight into
// the indexed form of a parsed OBJ file. Every vertex record is one position, one normal and one
// texture coordinate pushed together, and every face corner is the triplet (i, i, i); the bevelled
// box drops its normals at the end.
//
// Segment counts above kMaxSegments are limited to it; a count below the fewest that make the
// shape gives that fewest (1 for grids, box sides, cylinder heights and bevels; 2 sphere rings;
// 3 sphere sectors, torus tube and ring segments and cylinder sides), so no mesh holds a non-finite
// coordinate. A mesh whose vertex or corner indices would not fit 32 bits throws std::length_error
// before anything is added.
namespace model_utils {

inline constexpr int kMaxSegments = 65534;

struct generated_object {
    obj_reader::object object;
    // Grid cells as one four-corner face instead of two triangles (only add_plane_grid).
    bool use_quads = false;
};

// Appends one face whose corners are (i, i, i); the last face_starts entry is closed by
// finish_generated_object.
void add_quad_face(obj_reader::object& obj, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
void add_triangle_face(obj_reader::object& obj, std::int32_t a, std::int32_t b, std::int32_t c);

// One subdivided rectangle of size_u x size_v in the plane through the origin facing `normal`,
// then transformed by m. The faces wind counter-clockwise seen from the side the normal points to
// (for positive sizes). keep_u / reverse_v / uv_in_uv_order choose how the texture runs.
void add_plane_grid(generated_object& gen, int segs_u, int segs_v, const render::matrix& m, bool keep_u,
                    bool reverse_v, float size_u, float size_v, const render::vec3& normal,
                    bool uv_in_uv_order);

// A closed box of six grids centred on the origin; gx, gy, gz subdivide the x, y and z extents.
void make_box_object(generated_object& gen, int segs_x, int segs_y, int segs_z, float sx, float sy, float sz);

// A UV sphere about the origin, poles on the y axis.
void make_sphere_object(generated_object& gen, int rings, int sectors, float radius);

// A torus about the y axis in the plane y = 0.
void make_torus_object(generated_object& gen, float major_radius, float minor_radius, int tube_segments,
                       int ring_segments);

// A capped cylinder about the y axis, from y = 0 to y = height.
void make_cylinder_object(generated_object& gen, float radius, float height, int radial_segments,
                          int height_segments);

// A box of sizes (sx, sy, sz) with edges and corners rounded by radius r over n segments: the six
// faces pushed out by r, a sphere octant per corner and a quarter cylinder per edge. Outer size
// (sx + 2r, sy + 2r, sz + 2r); the result has no normals (every normal index is -1).
void make_bevelled_box_object(generated_object& gen, int n, float sx, float sy, float sz, float gx, float gy,
                              float gz, float r);

// One corner octant of the bevelled box, on the positive side of each axis whose flag is set.
void add_box_corner_patch(generated_object& gen, bool fx, bool fy, bool fz, int n, float sx, float sy,
                          float sz, float gx, float gy, float gz, float r);

// One edge of the bevelled box; dx, dy, dz are -1, 0 or 1 with exactly one of them 0 (the edge's axis).
void add_box_edge_patch(generated_object& gen, int dx, int dy, int dz, int n, float sx, float sy, float sz,
                        float gx, float gy, float gz, float r);

// Gives the object the three default texture coordinates when it has none, one material run "A"
// over all faces (materials {"A", "B"}, mtllibs {"B"}) and the closing entries of material_starts
// and face_starts.
void finish_generated_object(generated_object& gen);

// A float segment count truncated toward zero and limited to -1 .. kMaxSegments (NaN gives 0).
int segment_count(float value);

} // namespace model_utils
