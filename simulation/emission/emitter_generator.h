#pragma once

// The emitting half of one bundle run (`emitter_generator`) and the particle node's settings of the
// sub-step (`generation_context`). The bundle stepping builds both at the start of every run, refreshes
// them once per sub-step (update_generation_context, generate) and lets every birth of the step read
// them. Nothing here survives a run.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/vec.h"
#include "framework/math/GR_ARGB.h"
#include "models/prepare/host_path_object.h"
#include "simulation/emission/spline_points.h"
#include "simulation/scene/simple_scene.h"

class SimBundle;
class SimEmitterData;
class SimParticleData;
struct SimRenderData;
struct cached_curve;
struct cached_color_curve;

// Emitter kinds (the emitter's "Type:" value).
enum emitter_kind : std::int32_t {
    kEmitterPoint = 1,
    kEmitterBox = 2,
    kEmitterSphere = 3,
    kEmitterLayer = 4,
    kEmitterTextMask = 5,
    kEmitterGrid = 6,
    kEmitterLight = 7,
    kEmitterRing = 8,
    kEmitterObject = 9,
    kEmitterSpline = 10,
    kEmitterLayerPath = 11,
    kEmitterFile = 12,
};

// Emitting types (the emitter's "Emitting:" value).
enum emitting_type : std::int32_t {
    kEmittingDefault = 1,
    kEmittingOnce = 2,
    kEmittingSequence = 3,
    kEmittingRandomize = 4,
    kEmittingPattern = 5,
    kEmittingRepeated = 6,
};

// Emission directions (the emitter's "Direction:" value).
enum emission_direction : std::int32_t {
    kDirectionUniform = 1,
    kDirectionDirectional = 2,
    kDirectionBiDirectional = 3,
    kDirectionOutwards = 4,
    kDirectionMaskOutward = 5,
};

// Particle shapes (the particle node's "Shape:" value).
enum particle_shape : std::int32_t {
    kShapeCircle = 1,
    kShapeRectangle = 2,
    kShapeCloud = 3,
    kShapeTexture = 4,
    kShapeFace = 5,
    kShapeModel = 6,
};

// Origin time samples (the emitter's "Origin Time Sample :" value).
enum origin_time_sample : std::int32_t {
    kOriginNormal = 1,
    kOriginX10 = 2,
    kOriginExact = 3,
};

// A bit set that grows by appending.
struct bit_list {
    std::vector<std::uint8_t> bits;
    std::int32_t count() const { return static_cast<std::int32_t>(bits.size()); }
    bool test(std::int32_t i) const {
        return i >= 0 && i < count() && bits[static_cast<std::size_t>(i)] != 0;
    }
};

class emitter_generator {
public:
    // A generator with every field cleared and the fixed random ranges; tests fill it by hand.
    emitter_generator();
    // The set-up of a run: the emitter's run-constant values and its emission point set, for the
    // target time `time` (seconds).
    emitter_generator(SimEmitterData* emitter, const std::vector<Quorvale_Light>* lights,
                      SimRenderData* render, SimParticleData* particle, float time);
    emitter_generator(const emitter_generator&) = delete;
    emitter_generator& operator=(const emitter_generator&) = delete;
    virtual ~emitter_generator();

    // The emission rate at `time`, particles per second.
    virtual double evaluate_param(float time);
    // Evaluates the emitter for the sub-step [t0, t1].
    virtual void generate(float t1, float t0);

    const cached_curve* inherited_colour = nullptr; // auxiliary "Color Over Life (Percent)"
    float inherited_size = 0.0f;                    // auxiliary "Size (Percent)" / 100
    float inherited_life = 0.0f;                    // auxiliary "Life (Percent)" / 100
    SimEmitterData* emitter = nullptr;
    SimParticleData* particle = nullptr;
    const std::vector<Quorvale_Light>* lights = nullptr;
    float signed_min = -1.0f;
    float signed_max = 1.0f;
    float unit_min = 0.0f;
    float unit_max = 1.0f;
    SimRenderData* render = nullptr;
    std::int32_t kind = 0;
    std::int32_t emitting = 0;
    std::uint8_t skip = 0; // the particle being made is not born
    float grid_x = 0.0f;
    float grid_y = 0.0f;
    float grid_z = 0.0f;
    std::int32_t count = 0;     // emission points
    std::int32_t grid_type = 0; // 1 Default, 2 Sphere
    std::vector<render::vec3> sphere_grid;
    float grid_shift_x = 0.0f;
    float grid_shift_y = 0.0f;
    std::uint8_t random_point = 0; // emitting type 4
    double target_time = 0.0;
    double t1 = 0.0;
    double t0 = 0.0;
    double speed_random = 0.0; // "Velocity Random" / 100
    double speed = 0.0;
    double inertia = 0.0; // "Inertia" / 100
    double rate = 0.0;
    render::vec3 origin_t1;
    render::vec3 origin_t0;
    render::vec3 origin_next; // at 2 t1 - t0
    render::vec3 size;        // at t1
    std::int32_t origin_sample = 1;
    std::int32_t origin_samples_per_second = 0; // "X 10"
    std::vector<render::vec3> light_positions_t1;
    std::vector<render::vec3> light_positions_t0;
    std::vector<render::vec3> light_positions_next;
    const cached_curve* speed_over_life = nullptr;
    std::vector<render::vec3> spline_points;        // resampled at the sub-step's end
    std::vector<render::vec3> spline_points_target; // resampled at the target time by the set-up
    std::vector<render::vec3> extra_points;
    particles::spline_record spline;
    particles::simple_scene scene; // object emitter's model
    std::int32_t model_emit_type = 0;
    std::int32_t surface_density = 1; // 1 Default, 2 Uniform
    std::int32_t cleared = 0;
    std::int32_t direction = 0;
    render::vec3 orient_t1; // radians
    render::vec3 orient_t0;
    bit_list selected_lights;
    std::vector<std::int32_t> light_indices;
    render::vec3 origin_first_change; // ring's fallback axis
    float emit_chance = 1.0f;         // auxiliary
    float emit_life_start = 0.0f;     // auxiliary
    float emit_life_end = 1.0f;       // auxiliary
    float inherited_velocity = 0.0f;
    std::unique_ptr<particles::Quorvale_host_path_object> paths;
    std::int32_t path_emit_type = 0; // 1 Volume, 2 Edge, 3 Edge Weighted
    float path_offset = 0.0f;
    float path_subdivision = 0.0f; // pixels per emission point along the outlines
    float path_size_y = 0.0f;      // the emitter size's Y at the target time
    const cached_curve* move_with_emitter = nullptr;
    render::vec3 angles;                                                              // radians, at t1
    float transform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}; // row-major
    render::vec3 up{0.0f, -1.0f, 0.0f};
    float half_cone = 0.0f;  // radians
    float trim_far = 0.0f;   // fraction cut off the far end
    float trim_start = 0.0f; // fraction cut off the start
    float path_speed = 0.0f;
    float path_speed_random = 0.0f;
    std::int32_t layer_use = 0;
    float downsample_x = 1.0f;
    float downsample_y = 1.0f;
    std::uint8_t cancelled = 0; // the memory check or the abort poll asked to stop
    // Why the Object emitter has no model (its file cannot be read); empty when it has one.
    std::string model_error;
};

// The physics values of the bundle's physics-parameters node, as births read them.
struct generation_physics {
    float friction = 0.0f;
    float mass_factor = 0.0f;
    float bounce = 0.0f;
    float damping = 0.0f;
    float transient_a = 0.0f; // cleared per sub-step
    float transient_b = 0.0f;
    std::int32_t axis = 0;
    float damp_forces = 0.0f;
    std::uint8_t sleep_until_hit = 0;
    std::int32_t type = 0;
    std::int32_t object_type = 0; // "Simulated Object" - 1
    std::int32_t group = 0;
    float randomize = 0.0f; // / 100, clamped to [0, 1]
};

class generation_context {
public:
    SimParticleData* particle = nullptr;
    emitter_generator* generator = nullptr;
    float signed_min = -1.0f;
    float signed_max = 1.0f;
    float unit_min = 0.0f;
    float unit_max = 1.0f;
    std::int32_t shape = 0;        // particle_shape
    std::int32_t emitter_kind = 0; // emitter_kind
    // The particle node's cached curves: size and opacity over life, colour gradient, path size,
    // path opacity, path colour, colour mix path/life.
    const cached_curve* size_over_life = nullptr;
    const cached_curve* opacity_over_life = nullptr;
    const cached_color_curve* colour_gradient = nullptr;
    const cached_curve* size_over_path = nullptr;
    const cached_curve* opacity_over_path = nullptr;
    const cached_color_curve* colour_over_path = nullptr;
    const cached_curve* colour_mix = nullptr;
    float spline_offset = 0.0f;
    float target_time = 0.0f;
    float sim_time = 0.0f;
    double step_t1 = 0.0; // quads only
    double texture_time_offset = 0.0;
    float frame_rate = 0.0f;
    float feather = 0.0f;
    render::vec3 start_rotation;  // radians
    float rotation_random = 0.0f; // / 100
    render::vec3 rotation_speed;  // degrees per second
    float rotation_speed_random = 0.0f;
    std::uint8_t rotation_2d = 0;
    std::int32_t orient_type = 0;
    render::vec3 up{0.0f, -1.0f, 0.0f};
    const cached_curve* rotation_over_life = nullptr; // running sums
    float anchor_x = 0.0f;
    float anchor_y = 0.0f;
    std::int32_t transfer_mode = 1;
    float t1 = 0.0f;
    float t0 = 0.0f;
    double life = 0.0;
    double life_random = 0.0;
    double size_random = 0.0;
    double size = 0.0;
    double size_y = 0.0;
    std::uint8_t texture_ratio = 0;
    std::uint8_t ignore_perspective = 0;
    std::int32_t colour_mode = 1;
    GR_ARGB colour; // at t0
    std::vector<GR_ARGB> source_colours;
    double opacity_random = 0.0;
    double opacity = 0.0;
    std::uint8_t preserve_transparency = 0;
    std::uint8_t shadows_on = 0;
    std::uint8_t shadows_only = 0;
    float shadow_distance = 0.0f;
    float shadow_size = 0.0f;
    float shadow_blur = 0.0f;
    float shadow_opacity = 0.0f;
    float shadow_front_opacity = 0.0f;
    GR_ARGB shadow_colour;
    bit_list shadow_lights;
    std::int32_t shape_kind = 0; // 0 disc, 1 textured quad, 2 with a dark side, 3 flat quad
    std::int32_t texture_time_mode = 0;
    std::int32_t texture_layer = 0;
    std::int32_t dark_side_layer = 0;
    std::int32_t texture_colour_use = 0;
    std::int32_t texture_frames = 0;
    std::int32_t dark_side_frames = 0;
    std::int32_t layer_use = 0;
    TextureCacheData layer_frame; // the emitter layer's frame of the step
    std::uint8_t layer_frame_present = 0;
    SimRenderData* render = nullptr;
    SimEmitterData* emitter = nullptr;
    std::uint8_t motion_blur = 0; // copy of the render settings' switch
    std::int32_t cleared_a = 0;
    std::int32_t cloud_circles = 0;
    float cloud_aspect = 0.0f;
    float cloud_density = 0.0f;
    std::int32_t cleared_b = 0;
    std::int32_t seed_shift = 0;
    float birth_chance = 1.0f;
    std::vector<particle_info> records_a;
    std::vector<particle_info> records_b;
    std::uint8_t single_layer_texture = 0;
    std::uint8_t physics_on = 0;
    std::uint8_t last_step = 0;
    std::uint8_t collect_physics = 0;
    generation_physics physics;
    SimBundle* bundle = nullptr;
    // Orientation target of "Light" and "Null" (an index into the light or layer list).
    std::int32_t orient_target = 0;
    // Spin speeds of the particle being made, left here by init_particle_rotation.
    render::vec3 spin_speed;
};

// The context's values for the sub-step [t0, t1].
void update_generation_context(generation_context& context, float t1, float t0);
// Disposes of the emitter layer's world of the step, when one is held.
void release_emitter_layer_frame(generation_context& context);
// The texture time offset of a step ending at t1 (seconds), with N the rounding to the nearest
// integer: N(N(sim_time x fps) - N(t1 x fps)) / fps + 0.0001; 0.0001 without a frame rate.
double step_texture_time_offset(float sim_time, float t1, float frame_rate);

// Fills the context for a run to `target_time` (seconds).
void SetupEmitterGeneration(generation_context& context, SimParticleData* particle, SimRenderData* render,
                            SimEmitterData* emitter, const std::vector<Quorvale_Light>* lights,
                            emitter_generator* generator, double target_time, SimBundle* bundle);

// Set-up steps.
void find_orient_light(generation_context& context);
void find_orient_layer(generation_context& context);
void select_shadow_lights(generation_context& context, const std::vector<Quorvale_Light>* lights);
void setup_particle_texture(generation_context& context, SimParticleData* particle);
void setup_texture_layers(generation_context& context, SimParticleData* particle, bool& fallback);
void setup_grid_emitter(emitter_generator& generator);
void make_sphere_grid_points(emitter_generator& generator, std::vector<render::vec3>& points,
                             float latitude_step, float longitude_step);
void setup_light_emitter(emitter_generator& generator);
void select_emitter_lights(emitter_generator& generator, const std::vector<Quorvale_Light>* lights);
void setup_spline_emitter(emitter_generator& generator);
// Host-path ("Text / Mask") and model ("Object") point sets.
void setup_path_emitter(emitter_generator& generator);
// Reads the layer's outlines at the sample time `s` to count each one's emission points (its length over
// `subdivision`), then again at the target time `t` for the geometry; returns the total length at `t`.
float prepare_host_paths(particles::Quorvale_host_path_object& paths, float t, float subdivision, float s);
// Per outline with points, its segments from point to point (no closing segment).
void build_path_lines(particles::Quorvale_host_path_object& paths);
// Cumulative segment lengths per outline and running totals; returns the total length.
float measure_path_lines(particles::Quorvale_host_path_object& paths);
// Empties everything read and measured but the sample counts.
void clear_path_work_lists(particles::Quorvale_host_path_object& paths);
void setup_model_emitter(emitter_generator& generator);

// Whether `name` (at most `size` characters, NUL-terminated when shorter) is selected by the filter.
bool emitter_name_selected(const std::string& filter, const char* name, std::size_t size);

// Degrees to radians as the simulation converts them.
constexpr float kDegreesToRadians = 3.1415927f * 0.0055555557f;
