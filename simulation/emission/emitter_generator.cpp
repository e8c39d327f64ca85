/*
 * Turns the animated parameters of the emitter and particle nodes into plain numbers for one
 * sub-step, so that births read stored fields instead of evaluating parameters themselves.
 * emitter_generator::generate fills the emitter's half and update_generation_context the
 * particle's half; both take the end time t1 before the start time t0. Percentages become
 * fractions and most angles become radians on the way. Values that only some emitter kinds,
 * directions or shapes use are refreshed just for those, so in other cases the fields keep what
 * they held before. The emitter layer's frame is the one resource held between calls, and it is
 * released before the next fetch.
 */
#include "simulation/emission/emitter_generator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "nodes/records/SimPhysicsParamsData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/emitter_transform.h"
#include "simulation/manipulators/manipulator.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

render::vec3 angles_at(ExternalParam* x, ExternalParam* y, ExternalParam* z, float time) {
    return {SimParamNumberAt(x, time) * kDegreesToRadians, SimParamNumberAt(y, time) * kDegreesToRadians,
            SimParamNumberAt(z, time) * kDegreesToRadians};
}

// The position of a light from its host matrix (row vectors, translation in the last row).
render::vec3 light_position(SimParamMatrix& matrix, float time) {
    // A matrix without a value at this time gives the zero vector, so the caller's list still gets
    // an entry for that light.
    const double* m = matrix.GetValueAtTime(time);
    return m != nullptr ? SimMatrixPosition(m) : render::vec3{};
}

// Narrows to float element by element with the same row and column order; nothing is transposed.
void store_matrix(float (&out)[4][4], const particles::matrix4d& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i][j] = static_cast<float>(m.m[i][j]);
}

} // namespace

emitter_generator::emitter_generator() = default;

emitter_generator::~emitter_generator() = default;

// Virtual, and generate takes its rate from here, so an override changes the emission rate without
// touching the rest of the evaluation.
double emitter_generator::evaluate_param(float time) {
    if (emitter == nullptr)
        return 0.0;
    return SimParamNumberAt(emitter->rate, time);
}

void emitter_generator::generate(float step_t1, float step_t0) {
    // Stored before the null check, so the step times are current even for a generator without an
    // emitter.
    t1 = step_t1;
    t0 = step_t0;
    if (emitter == nullptr)
        return;
    SimEmitterData& e = *emitter;
    speed_random = SimParamNumberAt(e.velocityRandom, step_t1) / 100.0;
    speed = SimParamNumberAt(e.velocity, step_t1);
    rate = evaluate_param(step_t1);
    inertia = SimParamNumberAt(e.velocityFromMotion, step_t1) / 100.0;

    // The other two sampling modes get their origins elsewhere; evaluating here as well would
    // overwrite them.
    if (origin_sample == kOriginNormal) {
        SimParamPos3D origin{e.originXY, e.originZ};
        origin_t1 = origin.GetValueAtTime(step_t1);
        origin_t0 = origin.GetValueAtTime(step_t0);
        // One step length past the end, t1 + (t1 - t0): for a step from 1.00 to 1.04 s this is
        // 1.08 s. Together with the two origins above it gives three evenly spaced samples of the
        // motion.
        origin_next = origin.GetValueAtTime(2.0f * step_t1 - step_t0);
    }
    size = SimParamGen3D{e.sizeX, e.sizeY, e.sizeZ}.GetValueAtTime(step_t1);
    direction = SimParamPopupAt(e.direction, step_t1);
    // Must be set before the switch, because the text/mask and grid cases build their transforms
    // from these angles.
    angles = angles_at(e.angleX, e.angleY, e.angleZ, step_t1);
    orient_t1 = angles_at(e.orientationX, e.orientationY, e.orientationZ, step_t1);
    orient_t0 = angles_at(e.orientationX, e.orientationY, e.orientationZ, step_t0);

    switch (kind) {
    case kEmitterTextMask:
        if (e.layerID != 0) {
            path_speed = SimParamNumberAt(e.pathSpeed, step_t1);
            if (paths != nullptr && render != nullptr) {
                const double* layer = SimParamMatrix{e.layerMatrix}.GetValueAtTime(step_t1);
                particles::matrix4d m;
                // When this returns false, the transform keeps its previous matrix, which is the
                // identity until a first success.
                if (particles::text_mask_transform(paths->object_type, render->out_width, render->out_height,
                                                   downsample_x, downsample_y, angles, layer, m))
                    store_matrix(transform, m);
            }
        }
        break;
    case kEmitterGrid:
        grid_shift_x = SimParamNumberAt(e.gridShiftX, step_t1);
        grid_shift_y = SimParamNumberAt(e.gridShiftY, step_t1);
        store_matrix(transform, particles::emitter_rotation(angles));
        break;
    case kEmitterLight: {
        const std::size_t n = e.lightMatrices.size();
        // The three lists are sized alike and share the index of lightMatrices, so entry i is the
        // same light at t1, at t0 and one step ahead.
        light_positions_t1.resize(n);
        light_positions_t0.resize(n);
        light_positions_next.resize(n);
        const float next = 2.0f * step_t1 - step_t0;
        for (std::size_t i = 0; i < n; ++i) {
            light_positions_t1[i] = light_position(e.lightMatrices[i], step_t1);
            light_positions_t0[i] = light_position(e.lightMatrices[i], step_t0);
            light_positions_next[i] = light_position(e.lightMatrices[i], next);
        }
        break;
    }
    case kEmitterSpline: {
        path_speed = SimParamNumberAt(e.pathSpeed, step_t1);
        // The spline record carries its own emitter pointer, which is set before resampling. Only
        // the points of the sub-step are replaced here; spline_points_target is left alone.
        spline.emitter = emitter;
        particles::resample_spline(spline, step_t1, count);
        spline_points = spline.resampled;
        break;
    }
    default:
        break;
    }

    // The parameter is the full opening angle in degrees, and half of it is stored in radians: 90
    // degrees gives 90 * pi / 180 * 0.5, about 0.785.
    if (direction == kDirectionDirectional || direction == kDirectionBiDirectional) {
        const double cone = SimParamNumberAt(e.directionCone, step_t1);
        half_cone = static_cast<float>(cone * kPi / 180.0 * 0.5);
    }
}

// Without a particle node it returns at once, leaving every value and any held layer frame as they
// were.
void update_generation_context(generation_context& context, float t1, float t0) {
    SimParticleData* particle = context.particle;
    if (particle == nullptr)
        return;
    SimParticleData& p = *particle;

    context.size_random = SimParamNumberAt(p.sizeRandom, t1) / 100.0;
    context.size = SimParamNumberAt(p.size, t1);
    context.size_y = SimParamNumberAt(p.sizeY, t1);
    // Taken at the start of the step, unlike the size and opacity around it, which are taken at
    // the end.
    context.colour = SimParamARGB{p.colour}.GetValueAtTime(t0);

    if (context.emitter_kind == kEmitterLight && context.emitter != nullptr &&
        !context.emitter->lightColours.empty() && context.colour_mode == 7) {
        // Emptied first so that entry i stays the colour of light i; otherwise the list would grow
        // with every sub-step.
        context.source_colours.clear();
        for (SimParamARGB& colour : context.emitter->lightColours)
            context.source_colours.push_back(colour.GetValueAtTime(t1));
    }

    context.opacity_random = SimParamNumberAt(p.opacityRandom, t1) / 100.0;
    context.opacity = SimParamNumberAt(p.opacity, t1) / 100.0;

    // Only the quad kinds use the texture time and rotation values; discs (kind 0) skip the
    // evaluation.
    if (context.shape_kind >= 1 && context.shape_kind <= 3) {
        context.step_t1 = t1;
        context.texture_time_offset = step_texture_time_offset(context.sim_time, t1, context.frame_rate);
        context.start_rotation = {SimParamNumberAt(p.rotationX, t1) * kDegreesToRadians,
                                  SimParamNumberAt(p.rotationY, t1) * kDegreesToRadians,
                                  SimParamNumberAt(p.rotationZ, t1) * kDegreesToRadians};
        context.rotation_random = SimParamNumberAt(p.rotationRandom, t1) / 100.0f;
        context.rotation_speed_random = SimParamNumberAt(p.rotationSpeedRandom, t1) / 100.0f;
        // Stays in degrees per second, while the start rotation above is in radians.
        context.rotation_speed = {SimParamNumberAt(p.rotationSpeedX, t1),
                                  SimParamNumberAt(p.rotationSpeedY, t1),
                                  SimParamNumberAt(p.rotationSpeedZ, t1)};
    }

    if (context.emitter_kind == kEmitterLayer && context.emitter != nullptr &&
        context.emitter->layerID != 0) {
        SimEmitterData& e = *context.emitter;
        // Both popups are read at time 0, so keyframes on them have no effect during the run.
        const std::int32_t time_sample = SimParamPopupAt(e.layerTime, 0.0f);
        context.layer_use = SimParamPopupAt(e.layerUse, 0.0f);
        // A frame still held from an earlier step would be lost by the fetch.
        release_emitter_layer_frame(context);
        if (context.render != nullptr) {
            // Choice 2 follows the sub-step; any other choice uses the run's target time, so each
            // sub-step asks for the same moment.
            const float at = time_sample == 2 ? t1 : context.target_time;
            (void)cacheLayerIdTextureFrame(context.render->key_info, e.layerID, context.layer_frame, at,
                                           context.frame_rate);
            // The fetch result is discarded, so the presence of a first world is what tells
            // whether there is a frame to read.
            context.layer_frame_present =
                !context.layer_frame.worlds.empty() && context.layer_frame.worlds.front() != nullptr ? 1 : 0;
        }
    }

    if (context.shape == kShapeCloud) {
        context.cloud_aspect = SimParamNumberAt(p.cloudSizeX, t1) / 100.0f;
        context.cloud_density = SimParamNumberAt(p.cloudSizeY, t1) / 100.0f;
    }

    if (context.physics_on && context.bundle != nullptr && context.bundle->physics_params != nullptr) {
        SimPhysicsParamsData& physics = *context.bundle->physics_params;
        generation_physics& out = context.physics;
        out.friction = SimParamNumberAt(physics.friction, t1) / 100.0f;
        out.mass_factor = SimParamNumberAt(physics.massFactor, t1) / 100.0f;
        out.bounce = SimParamNumberAt(physics.bounce, t1) / 100.0f;
        out.damping = SimParamNumberAt(physics.damping, t1) / 100.0f;
        out.damp_forces = SimParamNumberAt(physics.dampingOfForces, t1) / 100.0f;
        const float randomize = SimParamNumberAt(physics.randomize, t1) / 100.0f;
        // NaN reads as 0.
        out.randomize = randomize > 0.0f ? std::min(randomize, 1.0f) : 0.0f;
        out.type = SimParamPopupAt(physics.physicsType, t1);
        out.group = SimParamPopupAt(physics.group, t1);
        out.axis = SimParamPopupAt(physics.axis, t1);
        out.sleep_until_hit = SimParamCheckboxAt(physics.sleepUntilHit, t1) ? 1 : 0;
        out.object_type = SimParamPopupAt(physics.simulatedObjectType, t1) - 1;
        out.transient_a = 0.0f;
        out.transient_b = 0.0f;
    }
}

// Both times are snapped to whole frames before subtracting. With sim_time 2.0, t1 1.51 and 24
// fps, the frames are 48 and 36, so the result is 12 / 24 + 0.0001 = 0.5001.
double step_texture_time_offset(float sim_time, float t1, float frame_rate) {
    // Written as a negation so that a NaN frame rate also takes this exit instead of reaching the
    // division.
    if (!(frame_rate > 0.0f))
        return 0.0001;
    const double frames = std::round(std::round(sim_time * frame_rate) - std::round(t1 * frame_rate));
    return frames / frame_rate + 0.0001;
}

void release_emitter_layer_frame(generation_context& context) {
    TextureCacheData& frame = context.layer_frame;
    if (frame.worlds.empty() || frame.worlds.front() == nullptr || context.render == nullptr)
        return;
    // Only the missing-suite error leaves (as an exception); a failed disposal is not reported.
    (void)cleanup_cacheLayerIdTextureFrame(context.render->key_info, frame);
    // Reached only after a disposal was attempted; if an exception leaves the call above, the flag
    // stays set.
    context.layer_frame_present = 0;
}

// A null name is matched as an empty one. The length is bounded by size, so a name that fills its
// buffer without a terminator is not read past the end.
bool emitter_name_selected(const std::string& filter, const char* name, std::size_t size) {
    if (name == nullptr)
        return particles::name_filter_selects(filter, std::string());
    return particles::name_filter_selects(filter, std::string(name, ::strnlen(name, size)));
}
