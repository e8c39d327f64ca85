#pragma once

// The "Object" emitter's element builders. setup_model_emitter (emitter_generator.h) loads the
// model for the run's time and prepares, with these, what the chosen "Emit Type:" draws from.

#include <cstddef>
#include <cstdint>

#include "simulation/scene/simple_scene.h"

// At most this many points are added along the edges of one model; further edges get none.
inline constexpr std::size_t kMaxModelEdgePoints = std::size_t{1} << 20;

// Appends n points to the vertices along every edge of every face (corner k to corner k + 1, the
// last back to the first), at j / (n + 2) of the edge for j = 1 .. n. Nothing when n <= 0.
void subdivide_edges_by_samples(particles::simple_scene& scene, std::int32_t n);

// Appends the points j x L / (n + 1), j = 1 .. n, along every edge of length L, with
// n = trunc(L / d); d below 0.001 (or not a number) counts as 0.001.
void subdivide_edges_by_distance(particles::simple_scene& scene, float d);

// Appends to the face-centre list the average of each face's corners, one per face (a face
// without a valid corner gives the origin, so the list stays aligned with the faces).
void add_face_centres(particles::simple_scene& scene);

// The area table: the cumulative share of the surface area up to and including each triangle,
// ending at 1. A surface without area leaves the table empty (the triangles are then picked
// evenly).
void build_surface_table(particles::simple_scene& scene);

// The triangle list from the faces: (0, 1, 2) of every face of three or more corners and also
// (2, 3, 0) of quadrilaterals, each corner with its position, normal and texture-coordinate
// index. Triangles naming a vertex outside the vertex list are left out.
void rebuild_triangles(particles::simple_scene& scene);
