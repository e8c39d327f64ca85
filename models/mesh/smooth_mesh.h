#pragma once

#include "models/mesh/ai_mesh.h"
#include "models/obj/obj_model.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Vertex-normal smoothing of triangulated models: each corner's normal becomes the normalised
// sum of the normals of the corners at (nearly) the same position whose direction lies within
// the smoothing angle.
namespace model_utils {

// Smooths the mesh's normals in place (angle in radians; from 3.054 on, every normal at a
// position counts) and returns a copy of the smoothed mesh. Corners count as one position within
// 0.01.
obj_reader::mesh smooth_mesh_a(obj_reader::mesh& mesh, float angle);
// The same, adding to *normal_visits (when given) the neighbour normals it visited: its work, which
// grows with the corners and their neighbours, not with the square of the corners at one place.
obj_reader::mesh smooth_mesh_a(obj_reader::mesh& mesh, float angle, std::size_t* normal_visits);

// The grouped variant: corners within epsilon form a group that shares one normal, the sum of
// the members whose normal has a dot product of at least cos(angle) with the first member's.
// In place; returns a copy.
obj_reader::mesh smooth_mesh(obj_reader::mesh& mesh, float angle, float epsilon);

// smooth_mesh_a on every mesh of the model, then a copy of the model (sharing the smoothed
// meshes). The last argument is not read.
obj_reader::model smooth_model(obj_reader::model& model, float angle, float unused = 0.0f);

// Clears out and appends, in vertex order, every vertex whose squared distance to the point is
// at most limit.
void find_close_positions(const obj_reader::mesh& mesh, const render::vec3& point, float limit,
                          std::vector<std::uint32_t>& out);

// The fixed tolerance of the smoothing: 0.01.
float ComputePositionEpsilon(const aiMesh* meshes, std::size_t count);
// 0.0001 times the diagonal of the bounding box of all points of the meshes.
float ComputePositionEpsilon(const aiMesh* meshes, std::size_t count, bool unused);

} // namespace model_utils
