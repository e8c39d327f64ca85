#pragma once

// The geometric surface deformers: transform (deform type 2), sphere (3), bend (4), stretch (5) and
// twist (6), each moving every point by a closed-form mapping. Stretch, twist and bend work in the
// local frame of their origin and orientation (after the "Axis:" preset): L = R^-1 (p - origin),
// p = R L + origin.

#include <cstdint>

#include "Quorvale_render/types/matrix.h"
#include "models/prepare/model_surface.h"

namespace particles {

// A rotation about X, then Y, then Z by the angles, a per-axis scale about the origin, then the offset:
// p = scale * (R (p - origin)) + origin + offset. Its caller fills the fields; deform_all makes the
// rotation from the angles before the first point.
class surface_transform_manipulator final : public surface_manipulator {
public:
    surface_transform_manipulator(quorvale_surface& surface_, SimForceData* node_)
        : surface_manipulator(surface_, node_) {}

    void deform_all() override;
    void deform_point(surface_point& point) override;

    render::vec3 origin;
    render::vec3 offset;
    render::vec3 angles; // radians
    render::vec3 scale{1.0f, 1.0f, 1.0f};

private:
    render::matrix rotation = render::matrix::identity();
};

// Moves points toward their projection on a sphere of radius "Size" about the origin: the points
// inside (or, with "Enclose", outside), by amount x strength, fading back over the feather width as
// they near the sphere.
class surface_sphere_manipulator final : public point_deformer<surface_sphere_manipulator> {
public:
    surface_sphere_manipulator(SimForceData* node_, quorvale_surface& surface_, float time);
    void deform_point(surface_point& point) override;

    float radius = 0.0f;
    bool enclose = false;
    render::vec3 origin;
    float feather_width = 0.0f; // "Feather" / 100
    float strength = 0.0f;      // "Position" / 100
    float amount = 0.0f;        // "Amount" / 100
};

// Lengthens the model along the local Y axis by 1 + stretch and scales its cross-section by
// 1 + stretch (y^2 - 1). Ignores "Amount", "Deform Affect:" and "Feather".
class surface_stretch_manipulator final : public point_deformer<surface_stretch_manipulator> {
public:
    surface_stretch_manipulator(SimForceData* node_, quorvale_surface& surface_, float time);
    void deform_point(surface_point& point) override;

    render::vec3 origin;
    render::vec3 angles;
    float stretch = 0.0f; // "Distort Amount" / 1,000,000

private:
    render::matrix rotation = render::matrix::identity();
    render::matrix inverse_rotation = render::matrix::identity();
};

// What twist and bend share: their fields, the local frame and the "Deform Affect:" region.
class surface_bending_base {
public:
    surface_bending_base(SimForceData* node, float time);

    render::vec3 origin;
    float amount = 0.0f;  // "Amount" / 100
    float distort = 0.0f; // "Distort Amount" / 10000
    render::vec3 angles;
    float radius = 0.0f;
    float feather_width = 0.0f;
    std::int32_t affect = 0; // 1 everywhere, 2 a sphere with falloff

protected:
    // Runs `core` on the local position of the point by affect.
    template <class Core> void bend_point(surface_point& point, Core core) const;

    render::matrix rotation = render::matrix::identity();
    render::matrix inverse_rotation = render::matrix::identity();
};

// Turns the local XZ plane about the local Y axis by k y, k = amount x distort.
class surface_twist_manipulator final : public point_deformer<surface_twist_manipulator>,
                                        public surface_bending_base {
public:
    surface_twist_manipulator(SimForceData* node_, quorvale_surface& surface_, float time);
    void deform_point(surface_point& point) override;
};

// Bends the local X axis into an arc of radius 1 / k through the origin toward local +Y.
class surface_bend_manipulator final : public point_deformer<surface_bend_manipulator>,
                                       public surface_bending_base {
public:
    surface_bend_manipulator(SimForceData* node_, quorvale_surface& surface_, float time);
    void deform_point(surface_point& point) override;
};

} // namespace particles
