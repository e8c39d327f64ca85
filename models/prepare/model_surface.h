#pragma once

// Model surfaces: a mesh loaded as a flat list of points (one per position, with a normal and a
// texture coordinate) that the surface deformers move one at a time, then written back into the
// mesh with flat face normals. Surfaces and deformers live on the caller's stack for one mesh and
// one time: make a surface, load_points, run each deformer's deform_all, store_points.

#include <cstdint>
#include <vector>

#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/vec.h"
#include "models/obj/obj_model.h"

class SimForceData;

namespace particles {

// One position of the object.
struct surface_point {
    std::int32_t index = 0; // into the object's positions
    render::vec3 position;
    render::vec3 normal;         // (0, 0, 0) until load_normals
    render::vec2 uv{1.0f, 1.0f}; // (1, 1) until load_uvs
};

class quorvale_surface {
public:
    // Remembers the object and loads its points.
    void attach(obj_reader::object& target);
    // Stores the points into the object.
    void commit(obj_reader::object& target);
    // Every point takes the normal of the last face corner naming its position; an object without
    // normals gets flat face normals first.
    void load_normals(obj_reader::object& target);
    // Every point takes the texture coordinate of the last face corner naming its position; points
    // keep (1, 1) when the object has none.
    void load_uvs(const obj_reader::object& target);
    // One point per position of the object, in order; moves not stored are lost.
    void load_points(const obj_reader::object& target);
    // Writes every point's position back to the object, then replaces its normals by flat face
    // normals.
    void store_points(obj_reader::object& target);
    void finish() {}

    std::vector<surface_point> points;
    obj_reader::object* object = nullptr; // not owned
    bool has_normals = false;
    bool has_uvs = false;
};

// Replaces the object's normals by one flat normal per face of three or more corners, in face order,
// and points every corner of the face at it. A triangle's normal is normalise((p2 - p0) x (p1 - p0));
// a larger face sums (c[i-1] - c[i]) x (c[i+1] - c[i]) over every second corner. A face with a
// corner that names no position, or of no area, gets the normal (0, 0, 0); corners of faces of fewer
// than three corners are left without a normal. Throws std::out_of_range when the face starts do not
// fit the triplets.
void rebuild_flat_normals(obj_reader::object& object);

// The base of the seven surface deformers, made on the stack for one node record, one surface and
// one time.
class surface_manipulator {
public:
    surface_manipulator(quorvale_surface& surface_, SimForceData* node_) : surface(&surface_), node(node_) {}
    virtual ~surface_manipulator() = default;

    // Moves every point of the surface, in order.
    virtual void deform_all() = 0;
    virtual void deform_point(surface_point& point) = 0;

    // x clamped to [0, 1] (NaN as 0), then x^3 (x (6x - 15) + 10).
    static float smooth_falloff(float x);
    // pivot + scale R(angles) (position - pivot), when scale is not 1 or an angle is not 0.
    static void rotate_scale_about(surface_point& point, float scale, const render::vec3& angles,
                                   const render::vec3& pivot);
    // When width > 0, t > 1 - width and gate is not 0: back toward `before` by e = (t - (1 - width)) /
    // width, position = e before + (1 - e) position.
    static void feather_gated(const surface_point& before, surface_point& point, float t, float width,
                              float gate);
    static void feather(const surface_point& before, surface_point& point, float t, float width);

    quorvale_surface* surface;
    SimForceData* node;
};

// A deformer whose deform_all is the plain loop over its own deform_point (called directly, not
// through the table).
template <class Derived> class point_deformer : public surface_manipulator {
public:
    using surface_manipulator::surface_manipulator;
    void deform_all() override {
        Derived& self = static_cast<Derived&>(*this);
        for (surface_point& p : surface->points)
            self.Derived::deform_point(p);
    }
};

// The unit vector along v; false (and `out` untouched) for a zero-length or non-finite vector.
bool unit_direction(const render::vec3& v, render::vec3& out);

// Deform node parameters at a time.
// "Origin XY" and "Origin Z".
render::vec3 deform_origin(SimForceData& node, float time);
// "Orient X", "Orient Y", "Orient Z" in radians.
render::vec3 deform_orient(SimForceData& node, float time);
// The orientation after the "Axis:" preset: Axis X (0, 0, pi/2), Axis Y (0, 0, 0), Axis Z (pi/2, 0, 0),
// Free (and any other value) the orient angles.
render::vec3 deform_axis_angles(SimForceData& node, float time);

} // namespace particles
