#pragma once

// Point-in-model test of the model volume emission.

#include "Quorvale_render/types/vec.h"
#include "simulation/scene/simple_scene.h"

// Casts a ray from the point along +Y against every triangle of the scene (one-based vertex indices)
// and answers whether it crosses the surface an odd number of times. Triangles whose projection onto
// the XZ plane is degenerate (|determinant| < 1e-8) are skipped, and so are triangles naming a vertex
// outside the scene. A ray through an edge or a corner shared by several triangles counts one
// crossing, never two, so points straight below a seam are classified as those beside it. A scene
// without triangles gives false.
bool is_inside_scene(const render::vec3& point, const particles::simple_scene& scene);
