// The Replica node's manipulator: construction from the node's parameters, the shape set-up of the
// mode, dispatch by mode and the emitter display.

#include "simulation/manipulators/replicate_emitter.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_render/types/rotation.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/caches/cache_ops.h"
#include "simulation/caches/param_cache.h"
#include "simulation/emission/emitter_generator.h"
#include "simulation/stepping/display_particles.h"

namespace particles {

namespace {

constexpr float kPiSingle = 3.1415927f;
// This is 1/180, not pi/180, so it only gives radians when multiplied by kPiSingle as well: 90
// degrees becomes 90 * 3.1415927 * 0.0055555557, about 1.5708.
constexpr float kDegreesToRadians = 0.0055555557f;
constexpr double kPi = 3.141592653589793;
// Sphere steps below this (or not a number) are raised to it.
constexpr float kMinSphereStep = 0.01f;
// The display's axis markers: k x 5 units for k = -20 .. 20.
constexpr std::int32_t kMarkerCount = 20;
constexpr float kMarkerSpacing = 5.0f;

float radians(float degrees) {
    return degrees * kPiSingle * kDegreesToRadians;
}

render::vec3 radians(const render::vec3& degrees) {
    return {radians(degrees.x), radians(degrees.y), radians(degrees.z)};
}

render::vec3 number3(ExternalParam* x, ExternalParam* y, ExternalParam* z, float time) {
    return {SimParamNumberAt(x, time), SimParamNumberAt(y, time), SimParamNumberAt(z, time)};
}

// The record's curve cache, made when the record has none yet. A record whose cache is of another
// kind keeps it, and the manipulator owns a cache of its own instead.
std::shared_ptr<const repeater_cached_params> replica_curves(SimForceData* record) {
    std::shared_ptr<const repeater_cached_params> cache;
    // A missing record still yields a default-built cache, so the constructor can take the address
    // of its curves without a null test.
    if (record == nullptr)
        return std::make_shared<const repeater_cached_params>();
    cache = std::dynamic_pointer_cast<const repeater_cached_params>(record->cachedParams);
    if (!cache) {
        // The call works through the record rather than through a return value, so cachedParams
        // has to be read and cast a second time to see what it left there. The cast fails again
        // when the record holds another kind of cache.
        cache_over_life_params({record});
        cache = std::dynamic_pointer_cast<const repeater_cached_params>(record->cachedParams);
    }
    if (!cache)
        cache = std::make_shared<const repeater_cached_params>(record);
    return cache;
}

// The floor bounds how many points the sphere builder makes. With latitude steps of pi / segments,
// 314 segments give about 0.010005 and pass, while 315 give about 0.00997 and are raised to 0.01.
// Negative steps are raised too.
float sphere_step(float step) {
    return step >= kMinSphereStep ? step : kMinSphereStep; // also for NaN
}

} // namespace

// Works in a fixed order: curve handles, context and budget first, which need no record; then the
// node's controls, with percentages turned into fractions; then the density correction; and the
// shape last, because it is built from the corrected values.
replicate_emitter_manipulator::replicate_emitter_manipulator(SimForceData* record_,
                                                             const SimRenderData& render_data_,
                                                             SimEmitterData* emitter_,
                                                             emitter_generator* generator_,
                                                             generation_context* context_, float time_)
    : record_manipulator(record_, time_), render_data(&render_data_), generator(generator_),
      context(context_), emitter(emitter_) {
    const std::shared_ptr<const repeater_cached_params> curves = replica_curves(record);
    // Each handle shares ownership of the whole cache but points at one curve inside it. The cache
    // therefore lives as long as any handle does, even if the record later drops or replaces its
    // own pointer.
    size_over_path = {curves, &curves->path_size};
    opacity_over_path = {curves, &curves->path_opacity};
    color_over_path = {curves, &curves->path_color};
    color_mix_over_path = {curves, &curves->color_mix_path_life};
    emitter_size_over_path = {curves, &curves->emitter_size_over_path};
    trim_over_life = {curves, &curves->trim_replicates_over_life};
    copies_over_life = {curves, &curves->replicates_over_life};
    // Without a context, up_vector keeps its default of (0, -1, 0).
    if (context != nullptr)
        up_vector = context->up;
    budget = render_data_.replica_budget;
    // With no budget in the render data, the node counts against one of its own, whose cap is
    // derived from the default memory and the size of one particle. The pointer is never null
    // after this, and claim() relies on that.
    if (!budget) {
        budget = std::make_shared<replica_budget>();
        budget->memory = kDefaultReplicaMemory;
        budget->cap = replica_cap(budget->memory, sizeof(particle_info));
    }
    // With no record the fields keep their defaults: type 0 matches no mode, and an
    // original_opacity of 1 leaves alpha unchanged, so the particles pass through untouched.
    if (record == nullptr)
        return;

    SimForceData& r = *record;
    type = SimParamPopupAt(r.noiseOrReplicaType, time);
    // The source is index 0 of its group and is counted here, so a control value of 3 gives 4 and
    // copy indices 1 to 3.
    copies = SimParamNumberAt(r.copiesOrIterations, time) + 1.0f;
    origin = SimParamPos3D{r.replicaOriginXY, r.replicaOriginZ}.GetValueAtTime(time);
    offset = number3(r.replicaOffsetX, r.replicaOffsetY, r.replicaOffsetZ, time);
    const render::vec3 scale_percent = number3(r.replicaScaleX, r.replicaScaleY, r.replicaScaleZ, time);
    scale = {scale_percent.x / 100.0f, scale_percent.y / 100.0f, scale_percent.z / 100.0f};
    // Has to be read before the flow settings and the correction further down, which divide by it.
    density = SimParamNumberAt(r.replicaDensity, time) / 100.0f;
    angle = radians(number3(r.replicaRotateX, r.replicaRotateY, r.replicaRotateZ, time));
    inner_angle = radians(number3(r.innerRotateX, r.innerRotateY, r.innerRotateZ, time));
    offset_position = SimParamNumberAt(r.offsetPosition, time) / 100.0f;
    offset_angle = SimParamNumberAt(r.offsetAngle, time) / 100.0f;
    offset_opacity = SimParamNumberAt(r.offsetOpacity, time) / 100.0f;
    path_offset = SimParamNumberAt(r.pathOffsetPath, time) / 100.0f;
    // The segment count is rounded down first, so 12.7 acts as 12 and gives pi / 12, about 0.262
    // radians. Latitude spans half a turn, longitude the full 2 * pi.
    sphere_lat_step =
        static_cast<float>(kPi / std::floor(static_cast<double>(SimParamNumberAt(r.sphereSegmentsX, time))));
    sphere_lon_step = static_cast<float>(
        2.0 * kPi / std::floor(static_cast<double>(SimParamNumberAt(r.sphereSegmentsY, time))));
    sphere_size = number3(r.sphereSizeX, r.sphereSizeY, r.sphereSizeZ, time);
    full_sphere = SimParamCheckboxAt(r.sphereFull, time);
    grid_counts = SimParamGen3D{r.gridX, r.gridY, r.gridZ}.GetValueAtTime(time);
    grid_size = number3(r.gridSizeX, r.gridSizeY, r.gridSizeZ, time);
    full_grid = SimParamCheckboxAt(r.gridFull, time);

    random_copies = SimParamNumberAt(r.extraCopiesRandom, time) / 100.0f;
    trim = SimParamNumberAt(r.extraCopiesTrim, time) / 100.0f;
    chance = SimParamNumberAt(r.extraChance, time) / 100.0f;
    anchor = SimParamPopupAt(r.extraOriginType, time);
    random_scale = SimParamNumberAt(r.extraRandomScale, time) / 100.0f;
    random_position = SimParamNumberAt(r.extraRandomPosition, time) / 100.0f;
    random_opacity = SimParamNumberAt(r.extraRandomOpacity, time) / 100.0f;
    random_rotation = SimParamNumberAt(r.extraRandomRotation, time) / 100.0f;
    random_type = SimParamPopupAt(r.randomType, time);

    corners_type = SimParamPopupAt(r.cornersSubType, time);
    corners_random = SimParamNumberAt(r.cornersRandom, time) / 100.0f;
    max_corners = SimParamNumberAt(r.cornersMaximum, time);

    replicate_last_only = SimParamCheckboxAt(r.replicateLastOnly, time);
    apply_original = SimParamCheckboxAt(r.applyToSource, time);

    // The other modes leave the flow fields at their defaults. The step shrinks as density grows:
    // a control value of 100 gives 0.1 at density 1 and 0.05 at density 2.
    if (type == kReplicaOffset || type == kReplicaFlow) {
        flow_axis = SimParamPopupAt(r.curlAxis, time);
        flow_step = SimParamNumberAt(r.curlStep, time) / 100.0f / density / 10.0f;
        flow_scale = SimParamNumberAt(r.curlScale, time) * 200.0f;
        flow_amplitude = SimParamNumberAt(r.curlAmplitude, time) / 100.0f;
        flow_levels = SimParamNumberAt(r.curlLevels, time);
        flow_frequency = SimParamNumberAt(r.curlFrequency, time) / 1000.0f;
        flow_evolution = SimParamNumberAt(r.curlEvolution, time) / 100.0f;
        flow_speed = SimParamNumberAt(r.curlEvolutionSpeed, time) / 100.0f;
        flow_offset = number3(r.curlOffsetX, r.curlOffsetY, r.curlOffsetZ, time);
    }

    faces_on = SimParamCheckboxAt(r.facesOn, time);
    skip_existing = SimParamCheckboxAt(r.skipFaces, time);
    path_time_step = SimParamNumberAt(r.pathOffset, time) / 100.0f;
    offset_using = SimParamPopupAt(r.affectOrOffsetUsing, time);
    offset_texture = SimParamPopupAt(r.offsetTextureType, time);
    {
        const float frames = SimParamNumberAt(r.offsetTextureFrames, time);
        // The control's range is 0 .. 100; anything outside int (or NaN) reads as 0.
        offset_frames = std::fabs(frames) < 1e9f ? static_cast<std::int32_t>(frames) : 0;
    }
    // With faces off, faces_only stays false and faces_size stays 0, whatever the controls hold.
    if (faces_on) {
        faces_only = SimParamCheckboxAt(r.renderParticles, time);
        faces_size = SimParamNumberAt(r.facesSize, time) / 100.0f;
    }
    average_distances = SimParamCheckboxAt(r.extraFlip, time);
    reseed = SimParamCheckboxAt(r.extraReseed, time);
    random_seed = SimParamNumberAt(r.extraSeed, time);
    original_opacity = SimParamNumberAt(r.sourceOpacity, time) / 100.0f;

    // Density: more copies closer together.
    const float d = density;
    // At density 2 an offset of 10 becomes 5 while a count of 4 becomes 8. The scale, offset_angle
    // and offset_opacity are not corrected.
    offset = {offset.x * (1.0f / d), offset.y * (1.0f / d), offset.z * (1.0f / d)};
    angle = {angle.x * (1.0f / d), angle.y * (1.0f / d), angle.z * (1.0f / d)};
    inner_angle = {inner_angle.x * (1.0f / d), inner_angle.y * (1.0f / d), inner_angle.z * (1.0f / d)};
    path_time_step /= d;
    // Only the distance from 1 is divided, so 1 stays 1 at any density, and 1.5 at density 2
    // becomes 1.25.
    offset_position = (offset_position - 1.0f) / d + 1.0f;
    copies *= d;

    // Must follow the density correction, since the builders read the count, offset and angles as
    // they stand now.
    build_replica_shape();
    link_age = SimParamCheckboxAt(r.linkAgeToCopies, time);
}

replicate_emitter_manipulator::~replicate_emitter_manipulator() = default;

void replicate_emitter_manipulator::apply_all(std::vector<particle_info>& particles) {
    // The count is taken before the loop because the passes append to this list. Testing against
    // the live size would replicate the new copies as well.
    const std::size_t count = particles.size();
    for (std::size_t i = 0; i < count; ++i)
        replicate_particle(static_cast<int>(i), particles);
}

void replicate_emitter_manipulator::claim(std::uint64_t n) const {
    if (n == 0)
        return;
    // fetch_add returns the old value, so n is added again to get the new total. With a cap of 100
    // and 90 already made, a claim of 10 passes and one of 15 throws. A refused claim is not taken
    // back, so later claims on the same budget are refused too.
    const std::uint64_t total = budget->made.fetch_add(n) + n;
    if (total <= budget->cap)
        return;
    const double mib = static_cast<double>(budget->memory) / 1048576.0;
    char memory[64];
    std::snprintf(memory, sizeof memory, "%.0f MiB", mib);
    throw replica_budget_exceeded("would make " + std::to_string(total) +
                                      " replicated particles in this frame (" + std::to_string(n) +
                                      " at once), more than the " + std::to_string(budget->cap) +
                                      " the render memory budget of " + memory + " allows",
                                  record);
}

bool replicate_emitter_manipulator::has_light_transforms() const {
    return emitter != nullptr && !emitter->lightMatrices.empty();
}

// Corners has no case because its turns are drawn from each particle's stream, so nothing can be
// built ahead for the whole node.
void replicate_emitter_manipulator::build_replica_shape() {
    switch (type) {
    case kReplicaOffset:
    case kReplicaLinear:
    case kReplicaScatter:
    case kReplicaFlow:
        rebuild_transforms();
        break;
    case kReplicaGrid:
        build_grid_points();
        // A full grid replaces the count with one per point, discarding the control's value and
        // the density factor already in it. It has to come after the points are built. The full
        // sphere works the same way.
        if (full_grid)
            copies = static_cast<float>(shape_points.size());
        break;
    case kReplicaSphere:
        make_sphere_points(sphere_step(sphere_lat_step), sphere_step(sphere_lon_step));
        if (full_sphere)
            copies = static_cast<float>(shape_points.size());
        break;
    case kReplicaPath:
        // Without light transforms path_points and the transforms stay empty. Otherwise the order
        // matters: the layer index selects the light to sample, and the transforms are made from
        // the sampled points.
        if (has_light_transforms()) {
            path_layer_index = 0;
            choose_path_layer(record, *render_data);
            sample_layer_path();
            build_path_transforms();
        }
        break;
    case kReplicaSpline:
        if (has_light_transforms()) {
            sample_spline_path();
            build_path_transforms();
        }
        break;
    default:
        break;
    }
}

// Kept apart from build_replica_shape() so that a pass can call it after changing the origin,
// offset or angle. For grid, sphere and path modes it does nothing, leaving their geometry as
// constructed.
void replicate_emitter_manipulator::rebuild_transforms() {
    switch (type) {
    case kReplicaOffset:
        build_offset_transforms();
        break;
    case kReplicaLinear:
        build_linear_transforms();
        break;
    case kReplicaScatter:
        build_scatter_transforms();
        break;
    case kReplicaFlow:
        build_flow_transforms();
        break;
    default:
        break;
    }
}

void replicate_emitter_manipulator::replicate_particle(int index, std::vector<particle_info>& particles) {
    switch (type) {
    case kReplicaOffset:
    case kReplicaLinear:
    case kReplicaScatter:
    case kReplicaFlow:
        replicate_general(index, particles);
        break;
    case kReplicaGrid:
        place_on_grid(index, particles);
        break;
    case kReplicaSphere:
        place_on_sphere(index, particles);
        break;
    case kReplicaCorners:
        replicate_corners(index, particles);
        break;
    case kReplicaPath:
    case kReplicaSpline:
        replicate_along_path(index, particles);
        break;
    default:
        break;
    }
    // The source is looked up again by index because appending may have moved the list's storage,
    // which would leave an earlier reference dangling. Coming after the pass, the factor changes
    // only the source's alpha and not that of copies already made from it.
    particles[static_cast<std::size_t>(index)].colour.alpha *= original_opacity;
}

void replicate_emitter_manipulator::apply_emitter_display(std::vector<particle_info>& display,
                                                          const render::matrix& camera, double size_factor) {
    if (record == nullptr || !record->showHelpers)
        return;
    // The helpers are gathered in a list of their own, so the closing transform takes only them as
    // input and not the particles already in the display.
    std::vector<particle_info> local;
    add_axis_marker_particles(local, translation(origin), kMarkerCount, kMarkerSpacing);
    // The emptiness test protects front(), which is undefined on an empty vector; the path is
    // empty when the emitter has no light transforms.
    if (type == kReplicaSpline && !path_points.empty()) {
        const render::vec3 start = path_points.front();
        for (const render::vec3& p : path_points) {
            particle_info point = display_particle();
            point.random_state = 1;
            point.size = 2.5f;
            point.colour = {0.7f, 0.5f, 0.5f, 1.0f};
            point.shape_kind = 0;
            // Shifts the path so that its first point lands on the origin: with a start at x = 10
            // and the origin at x = 100, a point at x = 15 is shown at x = 105.
            point.position = p - start + origin;
            local.push_back(point);
        }
    }
    transform_display_particles(kDisplayPositionOnly, local, display, camera, size_factor);
}

} // namespace particles
