#pragma once

#include "models/obj/obj_model.h"
#include "models/prepare/model_properties.h"

// Preparing parsed objects for drawing and physics: placement, matrix, size, spherical texture
// coordinates, meshes and smoothing.
namespace model_utils {

// Places the object (flips, offset, rotation, scale, centring), applies the matrix and the size,
// projects texture coordinates, builds the model and smooths it, as the properties ask. The
// object is changed; its name lists are taken over by the model.
obj_reader::model transform_obj(obj_reader::object& obj, const model_properties& props);

// Places the object in the scene, in place: every position p becomes scale R (F p + offset) (F the
// per-axis mirror, R the rotation, X first), centred on its bounding box on request; normals go
// through scale R F (negated when inverted) and leave with length 1 (a zero one stays zero); and
// the corner list of every face is reversed unless exactly one of the mirroring (an odd number of
// flipped axes) and the normal inversion already turns the faces. Other fields of the properties
// are not read.
void transform_model_vertices(obj_reader::object& obj, const model_properties& props);

// The same for an object that is placed already: only the matrix, the size, the texture
// projection, the mesh flag and the smoothing.
obj_reader::model finalize_obj(obj_reader::object& obj, const model_properties& props);

// Replaces the texture coordinates by a projection of the positions onto a sphere about the
// origin, one coordinate per face corner, with the seam of triangles and quads repaired.
void sphere_projection(obj_reader::object& obj);

} // namespace model_utils
