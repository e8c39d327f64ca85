#pragma once

// The Fields node's manipulator (sub-kind 3): a region of space with an origin, a size and an
// orientation that pushes particles onto its surface and changes their size, colour, opacity and
// blur (Sphere, Box, Object), fades them (Grad, Radial Grad), pulls them in (Black Hole) or deforms
// the space around its origin (Bend, Stretch, Twist, Spiral). The maps kind derives from it.
//
// Every parameter is read once, at the construction time; nothing changes per sub-step. Arithmetic
// is single precision unless a step says otherwise.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/vec.h"
#include "simulation/manipulators/manipulator_kinds.h"
#include "simulation/scene/simple_scene.h"

struct cached_curve;
class emitter_generator;

namespace particles {

// "Field Type:" values.
enum field_type_value : std::int32_t {
    kFieldSphere = 1,
    kFieldBox = 2,
    kFieldGrad = 3,
    kFieldRadialGrad = 4,
    kFieldBlackHole = 5,
    kFieldObject = 6,
    kFieldBend = 7,
    kFieldStretch = 8,
    kFieldTwist = 9,
    kFieldSpiral = 10,
    kFieldMaps = 11,
};

// The sample of a cached curve at relative position q: the first sample of a constant curve, else
// the sample at floor(min(q, 1) x 1000) (0 when q is not above 0). An empty curve gives 1.
float sample_field_curve(const cached_curve& curve, double q);

inline float field_length(const render::vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Clamps the four channels to [0, 1].
inline void clamp_colour(render::rgba<float>& c) {
    c.alpha = std::clamp(c.alpha, 0.0f, 1.0f);
    c.red = std::clamp(c.red, 0.0f, 1.0f);
    c.green = std::clamp(c.green, 0.0f, 1.0f);
    c.blue = std::clamp(c.blue, 0.0f, 1.0f);
}

// The state a field blends back to, saved on entry.
struct field_saved_state {
    render::vec3 position;
    float size = 0.0f;
    float blur = 0.0f;
    render::rgba<float> colour;

    static field_saved_state of(const particle_info& p) {
        return {p.position, p.size, p.blur_radius, p.colour};
    }
};

class deformer_manipulator : public record_manipulator {
public:
    // Reads every parameter of the record at `time`, loads the Object field's model and collects
    // the origins from nulls or lights. `record` may be null (every parameter then reads 0).
    deformer_manipulator(SimForceData* record, const SimRenderData& render_data, emitter_generator* generator,
                         float time);
    ~deformer_manipulator() override;

    void apply(particle_info& particle) override;
    void apply_emitter_display(std::vector<particle_info>& display, const render::matrix& camera,
                               double size_factor) override;

    // The field type's operation once, around `origin` (nothing for an unknown type).
    void deform_once(particle_info& particle);
    // The "Affect Over Life" value at the particle's relative age.
    float over_life_at(const particle_info& particle) const;

    // Applies the field once per listed origin, each pass acting on the result of the previous one.
    void ApplyDeformModes(particle_info& particle);

    // The field types (one particle each).
    void deform_sphere(particle_info& particle);
    void deform_box(particle_info& particle);
    void deform_gradient(particle_info& particle);
    void deform_radial_gradient(particle_info& particle);
    void deform_black_hole(particle_info& particle);
    void deform_object(particle_info& particle);
    void deform_bend(particle_info& particle);
    void deform_stretch(particle_info& particle);
    void deform_twist(particle_info& particle);
    void deform_twist_in_sphere(particle_info& particle);
    void deform_spiral(particle_info& particle);

    // Building blocks shared by the field types.
    void apply_field_transform(particle_info& particle) const;
    void feather_blend(const field_saved_state& saved, particle_info& particle, float ratio) const;
    void property_pass(const field_saved_state& saved, particle_info& particle, float k,
                       const render::vec3& target) const;
    void over_life_blend(const render::vec3& saved_position, particle_info& particle) const;

    // Field-guide drawing, appended to a working list.
    void display_sphere_field(std::vector<particle_info>& display, const render::matrix& camera,
                              double size_factor) const;
    void display_box_field(std::vector<particle_info>& display, const render::matrix& camera,
                           double size_factor) const;
    void display_object_field(std::vector<particle_info>& display, const render::matrix& camera,
                              double size_factor) const;
    void display_axis_field(std::vector<particle_info>& display, const render::matrix& camera,
                            double size_factor);

    // The record (borrowed) and the construction time are the base's `record` and `time`.
    std::int32_t field_type = 0;
    std::int32_t origin_use = 1;
    render::vec3 origin;
    float size = 0.0f; // "Size" of "Field Properties"
    float size_y = 0.0f;
    float size_z = 0.0f;
    bool enclose = false;
    float feather = 0.0f;
    render::vec3 scale; // percent x 0.01
    float amount = 0.0f;
    float size_amount = 0.0f; // "Size" of "Affected Properties" / 100
    float position_amount = 0.0f;
    float color_amount = 0.0f;
    float opacity_amount = 0.0f;
    float blur = 0.0f;
    float twist_amount = 0.0f;
    float twist_distance = 0.0f;
    std::int32_t spiral_type = 1;
    float spiral_amount = 0.0f;
    float spiral_size_amount = 0.0f;
    float bend_amount = 0.0f;
    float stretch_amount = 0.0f;
    float twister_amount = 0.0f;
    float randomize = 0.0f;
    // The "Affect Over Life" curve of the record's cache (shared so that it outlives the list).
    std::shared_ptr<const cached_curve> over_life;
    render::rgba<float> particle_color; // A, R, G, B
    render::vec3 apply_angles;          // radians
    render::vec3 orient;                // radians
    simple_scene scene;                 // the Object field's model, in world space
    std::int32_t projection_type = 2;
    std::vector<render::vec3> origins;
    std::int32_t field_affect = 1;
    float random_min = 0.0f;
    float random_max = 1.0f;
    const SimRenderData* render_data = nullptr; // borrowed
    emitter_generator* generator = nullptr;     // borrowed; read by the maps kind

protected:
    // Loads `scene` from the "Obj File Name" model and moves it into place (Object fields).
    void load_object_scene();
    // Derived once from the members above: the matrices the hot path uses without translation.
    void prepare_matrices();

    render::matrix rotation_;         // R(orient)
    render::matrix rotation_inverse_; // the true inverse of R(orient)
    render::matrix local_rotation_;   // R(-orient)
    render::matrix apply_transform_;  // scale.x x R(apply_angles)
    bool apply_transform_identity_ = true;
    render::matrix box_to_local_;   // S^-1 R(-orient)
    render::matrix box_from_local_; // the inverse of box_to_local_
    bool box_degenerate_ = false;   // a box size is 0: the box has no inside
};

} // namespace particles

// The maps kind (field type 11).
#include "simulation/manipulators/maps_deform.h"
