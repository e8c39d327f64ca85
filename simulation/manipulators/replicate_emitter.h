#pragma once

// The Replica node's manipulator (sub-kind 4): every particle that reaches it becomes a group, the
// particle itself and copies appended to the same working list, placed by one of nine shape modes
// and varied per copy by curves, offsets and random draws. The manipulators after it act on the
// copies too, and a later replica replicates them again. Every parameter is read once, when the list
// is built; the per-copy geometry (transforms or points) is precomputed then and rebuilt per
// particle only where a pass changes the origin, the offset or the angle.

#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/vec.h"
#include "framework/math/GR_ARGB.h"
#include "simulation/manipulators/replica_limits.h"
// The kinds' header defines record_manipulator before it includes this header, so either may be
// included first.
#include "simulation/manipulators/manipulator_kinds.h"

struct cached_curve;
struct cached_color_curve;
struct SimRenderData;

class SimEmitterData;
class emitter_generator;
class generation_context;

namespace particles {

// "Replicate Type:" values.
enum replica_mode : std::int32_t {
    kReplicaOffset = 1,
    kReplicaGrid = 2,
    kReplicaSphere = 3,
    kReplicaLinear = 4,
    kReplicaCorners = 5,
    kReplicaPath = 6,
    kReplicaSpline = 7,
    kReplicaScatter = 8,
    kReplicaFlow = 9,
    kReplicaObject = 10, // makes no copies
};

// The corners of one group: copy indices after which the chain turns, sorted ascending, and the
// turns (Euler angles, radians) in the order they were drawn.
struct replica_corners {
    std::vector<std::int32_t> indices;
    std::vector<render::vec3> turns;
};

class replicate_emitter_manipulator : public record_manipulator {
public:
    // "Anchor Use:".
    enum : std::int32_t { kAnchorOrigin = 1, kAnchorBirth = 2, kAnchorEmitter = 3, kAnchorPosition = 4 };
    // "Random Type:".
    enum : std::int32_t { kRandomDefault = 1, kRandomParticleNoise = 2 };
    // "Offset Using:".
    enum : std::int32_t { kOffsetXYZ = 1, kOffsetNormal = 2 };
    // "Offset Texture:".
    enum : std::int32_t { kTextureNone = 1, kTextureSequence = 2, kTextureRandom = 3 };
    // "Axis:" of the flow.
    enum : std::int32_t { kFlowXY = 1, kFlowXYZ = 2 };

    // Reads the node at `time` (the path name filter at time 0). The emitter record (its light
    // transforms), the generator and the context may be absent.
    replicate_emitter_manipulator(SimForceData* record, const SimRenderData& render_data,
                                  SimEmitterData* emitter, emitter_generator* generator,
                                  generation_context* context, float time);
    ~replicate_emitter_manipulator() override;

    // Replicates the particles present on entry; the copies appended are not visited. Positions and
    // sizes are not copied into their previous fields.
    void apply_all(std::vector<particle_info>& particles) override;
    // Axis markers through the origin and, in Spline mode, the path points; only with the node's
    // display switch on.
    void apply_emitter_display(std::vector<particle_info>& display, const render::matrix& camera,
                               double size_factor) override;

    // The pass of the mode for the particle at `index`, then "Original Opacity" on it.
    void replicate_particle(int index, std::vector<particle_info>& particles);

    // Passes (replica_passes.cpp).
    void replicate_general(int index, std::vector<particle_info>& particles);    // 1, 4, 8, 9
    void replicate_along_path(int index, std::vector<particle_info>& particles); // 6, 7
    void replicate_corners(int index, std::vector<particle_info>& particles);    // 5
    void place_on_grid(int index, std::vector<particle_info>& particles);        // 2
    void place_on_sphere(int index, std::vector<particle_info>& particles);      // 3

    // Finishing steps of a group (replica_finish.cpp). A group is its source at `source` and its
    // copies from `first` to the end of the list.
    // The over-path curves at phase 0 on the source.
    void apply_path_curves_to_source(particle_info& source) const;
    // A quad face between each copy and the one before it (the source before the first copy, never
    // the particle before the group in the list, which may belong to another group).
    void add_faces(std::vector<particle_info>& particles, int source, int first) const;
    // The copies moved to equal steps along the polyline from the source through the copies.
    void equalize_spacing(std::vector<particle_info>& particles, int source, int first,
                          float mean_step) const;

    // Takes `n` particles from the frame's replica budget before they are appended; throws
    // replica_budget_exceeded, naming the node and the count the frame would reach, when it has no
    // room for them.
    void claim(std::uint64_t n) const;

    // The emitter record has light transforms (the path modes' sources).
    bool has_light_transforms() const;
    // The mode's geometry at construction: transforms, grid or sphere points, or the light path.
    void build_replica_shape();
    // The transforms of a general-pass mode again, from the current origin, offset and angle.
    void rebuild_transforms();

    // Shape builders (replica_shapes.cpp). Transform builders clear `transforms` and
    // `copy_angles` first and make entries for copy indices 1 .. int(copies) - 1.
    // Clears `transforms` and `copy_angles`, reserves an entry per copy; the group's size.
    std::int32_t start_transforms();
    void build_offset_transforms();
    void build_linear_transforms();
    void build_scatter_transforms();
    void build_flow_transforms();
    void build_corner_transforms(const replica_corners& corners);
    // Draws `n` corners from the particle's stream, by `corners_type`, indices sorted.
    void make_corner_list(particle_info& particle, std::int32_t n, replica_corners& corners) const;
    // Cell centres of the grid into `shape_points`.
    void build_grid_points();
    // Points of the latitude-longitude sphere into `shape_points`.
    void make_sphere_points(float lat_step, float lon_step);
    // One transform per path point after the first (modes 6, 7); nothing without lights or points.
    void build_path_transforms();

    // Light paths and splines (replica_paths.cpp).
    // `path_layer_index` = the first light the "Starting With" filter selects, else 0.
    void choose_path_layer(SimForceData* force, const SimRenderData& data);
    // The chosen light's positions at times k x path_time_step into `path_points`.
    void sample_layer_path();
    // The B-spline through the selected lights, resampled evenly by arc length, into `path_points`.
    void sample_spline_path();

    // Node record: `record` (record_manipulator).
    std::shared_ptr<const cached_curve> size_over_path;
    std::shared_ptr<const cached_curve> opacity_over_path;
    std::shared_ptr<const cached_color_curve> color_over_path;
    std::shared_ptr<const cached_curve> color_mix_over_path;
    std::shared_ptr<const cached_curve> emitter_size_over_path;
    std::shared_ptr<const cached_curve> trim_over_life;
    std::shared_ptr<const cached_curve> copies_over_life;
    float path_offset = 0.0f; // phase added to the over-path curves
    float random_min = 0.0f;
    float random_max = 1.0f;
    std::int32_t type = 0;
    float copies = 0.0f; // group size, the source counting as index 0
    render::vec3 origin;
    render::vec3 offset;
    render::vec3 scale;       // fraction
    render::vec3 angle;       // radians
    render::vec3 inner_angle; // radians
    float density = 0.0f;
    float offset_position = 0.0f;
    float offset_angle = 0.0f;
    float offset_opacity = 0.0f;
    float sphere_lat_step = 0.0f; // radians
    float sphere_lon_step = 0.0f; // radians
    bool full_sphere = false;
    float original_opacity = 1.0f;
    render::vec3 sphere_size;
    render::vec3 grid_size;
    bool full_grid = false;
    std::vector<render::vec3> shape_points;
    std::vector<render::matrix> transforms; // copy i uses element i - 1
    std::vector<render::vec3> copy_angles;  // copy i uses element i - 1
    std::vector<render::vec3> path_points;
    render::vec3 grid_counts;
    bool link_age = false;
    float random_copies = 0.0f;
    float trim = 0.0f;
    float chance = 0.0f;
    std::int32_t anchor = kAnchorOrigin;
    float random_scale = 0.0f;
    float random_position = 0.0f;
    float random_opacity = 0.0f;
    std::int32_t random_type = kRandomDefault;
    float random_rotation = 0.0f;
    bool average_distances = true;
    bool reseed = false;
    float max_corners = 0.0f;
    float corners_random = 0.0f;
    std::int32_t corners_type = 0;
    bool faces_on = false;
    bool faces_only = false;
    float faces_size = 0.0f;
    bool skip_existing = false;
    std::int32_t path_layer_index = 0;
    float path_time_step = 0.0f;
    std::int32_t offset_using = kOffsetXYZ;
    std::int32_t offset_texture = kTextureNone;
    std::int32_t offset_frames = 0;
    bool replicate_last_only = false;
    bool apply_original = false;
    std::int32_t flow_axis = 0;
    float flow_step = 0.0f;
    float flow_scale = 0.0f;
    float flow_amplitude = 0.0f;
    float flow_levels = 0.0f;
    float flow_frequency = 0.0f;
    float flow_evolution = 0.0f;
    float flow_speed = 0.0f;
    render::vec3 flow_offset;
    render::vec3 up_vector{0.0f, -1.0f, 0.0f};
    // The construction time: `time` (record_manipulator).
    float random_seed = 0.0f;
    const SimRenderData* render_data = nullptr;
    emitter_generator* generator = nullptr;
    generation_context* context = nullptr;
    SimEmitterData* emitter = nullptr;
    std::shared_ptr<replica_budget> budget; // the frame's, else one of the node's own
};

// What the passes and the finishing steps share.
// v limited to [0, 1]; NaN passes through.
inline float replica_clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
// The colour moved towards the curve's colour by 1 - mix; unchanged from a mix of 1 up.
inline void mix_towards(render::rgba<float>& colour, const GR_ARGB& graph, float mix) {
    if (!(mix < 1.0f))
        return;
    colour.red = graph.r * (1.0f - mix) + colour.red * mix;
    colour.green = graph.g * (1.0f - mix) + colour.green * mix;
    colour.blue = graph.b * (1.0f - mix) + colour.blue * mix;
}

} // namespace particles
