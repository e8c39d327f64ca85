#pragma once

// The Maps field (field type 11): a map laid over a box around the field's origin drives one particle
// property. The map is either the node's "Over Length" graph (or its colour graph) sampled along one
// axis of the box, or the frame of a host layer projected onto the box, onto a sphere around the
// origin, or through the particles' texture coordinates. The layer frame is fetched once per sub-step
// and given back at the next begin_step (or when the manipulator goes).

#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "Quorvale_render/types/texel_reader.h"
#include "simulation/manipulators/field_deformer.h"

struct cached_curve;
struct cached_color_curve;
class deform_cached_params;

namespace particles {

class maps_deform_manipulator : public deformer_manipulator {
public:
    maps_deform_manipulator(SimForceData* record, const SimRenderData& render_data,
                            emitter_generator* generator, float time);
    // Gives back a frame still held (a run that ended inside a sub-step); never throws.
    ~maps_deform_manipulator() override;

    // Fetches the map layer's frame for the sub-step ending at `t`.
    void set_step_time(float t) override;
    // Gives back the host world of the frame fetched by set_step_time. A host without the world
    // suite raises the suite handler's missing-suite error.
    void begin_step() override;
    void apply(particle_info& particle) override;
    // The outlines of the map box and of the projection, when the node's display switch is on.
    void apply_emitter_display(std::vector<particle_info>& display, const render::matrix& camera,
                               double size_factor) override;

    // Graph and Color types.
    void map_graph_deform(particle_info& particle);
    // Layer type.
    void map_layer_deform(particle_info& particle);
    // (u, v, w) of a point in the map box of the current origin, each clamped to [0, 1].
    render::vec3 map_box_coordinates(const render::vec3& p) const;
    void map_graph_rotate(particle_info& particle, std::int32_t axis, float g);
    void map_layer_rotate_xyz(particle_info& particle, float c1, float c2, float k);
    void map_layer_rotate_axis(particle_info& particle, float c1, float c2, std::int32_t axis, float k);
    // The held frame's texel under (u, v) by "Sample Quality:"; (0, 0, 0, 0) without a frame.
    map_texel sample_map_layer(float u, float v) const { return sample_map(frame, u, v, sample_quality); }
    void display_map_box(std::vector<particle_info>& list) const;
    static void add_rectangle_outline(float width, float height, std::vector<particle_info>& list,
                                      const render::matrix& m, std::int32_t n);

    // Takes the frame the cache holds as the one to sample (or none); set_step_time calls it after
    // each fetch.
    void take_frame();

    const cached_curve* over_length = nullptr;
    const cached_color_curve* color_over_length = nullptr;
    std::int32_t project = 0;        // 1 X, 2 Y, 3 Z, 4 XY, 5 XZ, 6 YZ, 7 XYZ, 8 SPHERE, 9 UV
    std::int32_t apply_axis = 0;     // 1 X, 2 Y, 3 Z, 4 XY, 5 XZ, 6 YZ, 7 XYZ, 8 Sphere, 9 Normal
    std::int32_t affect = 0;         // 1 Opacity, 2 Size, 3 Color, 4 Position, 5 Rotation, 6 Texture
    std::int32_t map_type = 0;       // 1 Graph, 2 Color, 3 Layer
    std::int32_t size_type = 0;      // 1 From Emitter, 2 Size XYZ
    std::int32_t time_sample = 0;    // 1 Current Time, 2 Particle Birth
    std::int32_t affect_by = 0;      // 1 Value, 2 Noise
    std::int32_t sample_quality = 0; // 1 Normal, 2 High
    float offset = 0.0f;             // "Offset Sample (Percent)" / 100
    TextureCacheData texture_cache;  // the map layer's frame of the sub-step
    std::int32_t layer_id = 0;       // 0 for none

    // Keeps the node's curves alive (the record's cache, or one made for a record without it).
    std::shared_ptr<const deform_cached_params> curves;
    // S^-1 R(-orient) T(-origin) for `origin` and for each entry of `origins`.
    render::matrix box_matrix = render::matrix::identity();
    std::vector<render::matrix> origin_box_matrices;

private:
    void map_once(particle_info& particle);
    render::matrix make_box_matrix(const render::vec3& at) const;

    // The frame being sampled; without pixels when none is held.
    bitmap_info frame;
    const render::matrix* current_box = &box_matrix;
};

} // namespace particles
