#pragma once

// The Motion node's manipulator (sub-kind 8): a scripted motion in closed form over the particle's
// age: along the animated path of a composition light, circling about a point, a sine wave, a
// damped bounce from a point, or turning to look at a light. Every parameter is read when the list
// is built; nothing changes per sub-step.

#include <cstdint>
#include <memory>

#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/vec.h"
// The kinds' header defines record_manipulator before it includes this header, so either may be
// included first.
#include "simulation/manipulators/manipulator_kinds.h"

struct cached_curve;

class SimEmitterData;
class SimParamMatrix;
class generation_context;

namespace particles {

// "Motion Type:" values.
enum motion_kind : std::int32_t {
    kMotionLightPath = 1,
    kMotionCircle = 2,
    kMotionSine = 3,
    kMotionBounce = 4,
    kMotionLookAt = 5,
};

class motion_manipulator : public record_manipulator {
public:
    // The parameters at `time`; the name filter at time 0; the selected light's position at time 0
    // and at `time`. The emitter's light transforms drive "Light Path" and "Look At"; the context
    // gives the emitter's up axis. Emitter and context may be absent.
    motion_manipulator(SimForceData* record, const SimRenderData& render_data, SimEmitterData* emitter,
                       generation_context* context, float time);

    void apply(particle_info& particle) override;

    // The modes, each with its own draws: "Light Path" two, "Circle" one, "Sine" two, "Bounce" one,
    // "Look At" none. The draws are made whatever the effect. Without a light "Light Path" and
    // "Look At" change nothing; a sine aim with no plane (the target at the particle or straight
    // above or below it) and a bounce without a positive bounce time change nothing either.
    void apply_light_path(particle_info& particle);
    void apply_circle(particle_info& particle);
    void apply_sine(particle_info& particle);
    void apply_bounce(particle_info& particle);
    void apply_look_at(particle_info& particle);

    float random_min = 0.0f;
    float random_max = 1.0f;
    // Index into the render data's light list and the emitter's light transforms: the first light
    // whose name the "Starting With" filter selects, else 0.
    int light_index = 0;
    const SimRenderData* render_data = nullptr;
    float build_time = 0.0f;
    render::vec3 up{0.0f, -1.0f, 0.0f}; // the emitter's up axis
    SimEmitterData* emitter = nullptr;

    std::int32_t motion_type = 0;        // "Motion Type:" (first)
    std::int32_t origin_type = 1;        // "Origin Type:": 1 point, 2 particle origin, 3 emitter origin
    std::int32_t bounce_origin_type = 1; // "Bounce Origin Type:": 1 point, 2 offset
    std::int32_t aim_type = 1;           // "Motion Type:" (second): 1 angle, 2 point, 3 particle
    render::vec3 origin;                 // "Origin XY", "Origin Z"
    render::vec3 angles;                 // "Angle X/Y/Z" in radians
    render::vec3 offset;                 // "Offset X/Y/Z"
    float speed = 0.0f;                  // the percentages below are divided by 100
    float speed_random = 0.0f;
    float amplitude = 0.0f;
    float amplitude_random = 0.0f;
    float frequency = 0.0f;
    float decay = 0.0f;
    float bounce_time = 0.0f; // seconds
    float max_delay = 0.0f;   // seconds
    float max_delay_percent = 0.0f;
    float delay_random = 0.0f;
    float bounce_random = 0.0f;
    float bounce_position = 0.0f;
    float bounce_scale = 0.0f;
    bool orient_to_path = false;
    // "Motion Over Life" with its running sums; shares the record's cache (or owns one made for a
    // record of another kind) so that it outlives the list.
    std::shared_ptr<const cached_curve> over_life;

    // Derived when built.
    render::matrix angle_rotation = render::matrix::identity(); // R(angles)
    // The selected light's transform parameter; null when the emitter has no light transforms or
    // the selected one is missing.
    SimParamMatrix* light = nullptr;
    bool light_present = false;  // the selected light's matrix could be read
    render::vec3 light_start;    // its position at time 0
    render::vec3 light_at_build; // its position at the build time
    float light_fraction = 0.0f; // its intensity fraction clamped to [0, 1]
    bool light_listed = false;   // the render data lists the selected light
};

} // namespace particles
