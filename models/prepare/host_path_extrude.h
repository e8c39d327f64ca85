#pragma once

// The masks or text of another layer extruded into a closed solid: front caps, an optional bevel along
// a profile curve, side walls and a back cap, in one obj_reader::object.
//
// Mesh layout: position p owns texture coordinate p and normals 2p (the side of the edge arriving at
// the point) and 2p + 1 (the side of the edge leaving it). Every ring of the walls repeats all contour
// points of all outlines in `outlines` order.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quorvale_render/types/vec.h"
#include "models/obj/obj_model.h"
#include "models/prepare/host_path_object.h"

class SimModelData;

namespace particles {

class Quorvale_host_path_extrude {
public:
    // One prepared contour, closed implicitly.
    struct compound_path_data {
        std::vector<render::vec2> points;
        std::vector<render::vec3> corner_normals; // per point, the mean of its two edges' normals
        std::vector<render::vec3> edge_normals;   // per point, the normal of the edge to the next point
        bool is_outer = false;                    // an outer contour (gets caps), else a hole
        bool flip_normals = false;                // equal to is_outer
    };

    // `layer_id`: the source layer's host ID (the model node's layer parameter).
    Quorvale_host_path_extrude(const KeyInfo& key, std::int32_t layer_id) : path_object(key, layer_id) {}

    // Reads the node's extrusion settings at `t`, the layer's outlines, and builds the mesh into `object`.
    // True on failure (no usable outline, the outlines could not be read, or the mesh would need
    // indices beyond 32 bits): the caller builds its fallback box.
    bool build_mesh(const SimModelData& data, float t);

    obj_reader::object object;
    Quorvale_host_path_object path_object;
    std::vector<compound_path_data> outlines; // each outer contour followed by its holes
    std::vector<float> profile;               // the bevel profile at phases i / 999
    bool use_quads = false;                   // walls as four-corner faces
};

// Whether an extrusion of `points` outline points with `rings` bevel rings keeps every index within
// 32 bits: at most points x (rings + 4) positions (caps, bevel rings, wall rings, back cap), two
// normals each, and six corners per point and ring. build_mesh refuses a mesh that does not.
bool extrusion_fits_32bit_indices(std::size_t points, int rings);

// Clean, combine (exclusive or, then a union into outer contours and holes) and offset by `offset`
// layer units the path object's outlines into `extrude.outlines`. True on failure: no contour, a
// point that is not finite or lies beyond the polygon library's range (also once offset).
bool build_compound_outlines(Quorvale_host_path_extrude& extrude, const Quorvale_host_path_object& paths,
                             float offset);
// Adds a point to both edges wherever two edges of one cap's contours (an outer contour and the holes
// after it) cross, so that a cap's triangles meet only at its contours' own points.
void split_crossing_edges(std::vector<Quorvale_host_path_extrude::compound_path_data>& outlines);
// Corner and edge normals of one closed contour, negated when `flip` is set; a zero-length edge gives
// zero normals.
void compute_outline_normals(const std::vector<render::vec2>& points,
                             std::vector<render::vec3>& corner_normals, bool flip,
                             std::vector<render::vec3>& edge_normals);

// Faces whose corners are (vertex, vertex, normal).
void add_triangle_with_normals(obj_reader::object& obj, std::int32_t a, std::int32_t b, std::int32_t c,
                               std::int32_t na, std::int32_t nb, std::int32_t nc);
void add_quad_with_normals(obj_reader::object& obj, std::int32_t a, std::int32_t b, std::int32_t c,
                           std::int32_t d, std::int32_t na, std::int32_t nb, std::int32_t nc,
                           std::int32_t nd);

// The front cap (z = 0, facing -z) of outlines[outer_index] and the holes after it.
void add_front_cap(Quorvale_host_path_extrude& extrude, const Quorvale_host_path_object& paths,
                   int outer_index);

// Bevel of n rings (n >= 2) out to distance d and depth c along the profile, wall down to D + c, back cap.
void add_extrusion_walls(Quorvale_host_path_extrude& extrude, int n, float D, float d, float c);

// The steps of the walls.
float profile_sample(const Quorvale_host_path_extrude& extrude, float t);
std::int32_t add_ring_positions(Quorvale_host_path_extrude& extrude, float z, float offset);
void add_ring_texcoords(Quorvale_host_path_extrude& extrude, float s);
void add_ring_normals(Quorvale_host_path_extrude& extrude, float a, float b);
render::vec2 bevel_profile_normal(const Quorvale_host_path_extrude& extrude, int i, int n, float k);
void add_ring(Quorvale_host_path_extrude& extrude, float z, float offset, float s, render::vec2 normal);
void add_back_cap(Quorvale_host_path_extrude& extrude, std::int32_t e, std::int32_t cap_faces,
                  std::int32_t cap_triplets);

} // namespace particles
