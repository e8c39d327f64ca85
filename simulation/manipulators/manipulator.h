#pragma once

// The manipulator interface. The simulation builds fresh lists of manipulators from a bundle's
// manipulator records for every simulation call (make_manipulators.h), calls them at fixed points of
// every sub-step and birth, and drops them when the call ends. A manipulator moves a newborn particle
// straight to its state at the evaluated time (forces are closed-form in the particle's age).

#include <cstdint>
#include <string>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/vec.h"

class SimForceData;
struct SimRenderData;
struct Quorvale_Light;

namespace particles {

// The next draw of a particle's own random stream: state = state x 16807 mod (2^31 - 1) (64-bit
// arithmetic), value = float(state - 1) x 2^-31 x (max - min) + min in single precision, drawn again
// while the value is not below max. The new state is stored in the particle. A state that is a
// multiple of 2^31 - 1 (0 included) would never leave itself and is taken as 1.
float particle_random(particle_info& particle, float min, float max);
// The same draw from a bare Park-Miller state (a private stream), advanced in place.
float random_draw(std::uint32_t& state, float min, float max);

// Base of every manipulator; no data. Lists hold manipulators through std::shared_ptr.
class manipulator {
public:
    manipulator() = default;
    manipulator(const manipulator&) = delete;
    manipulator& operator=(const manipulator&) = delete;
    virtual ~manipulator() = default;

    // Per sub-step: re-read animated parameters at `time` (the sub-step's end, seconds).
    virtual void set_step_time(float time);
    // At the start and the end of every sub-step: release what set_step_time took.
    virtual void begin_step();
    // Applies the manipulator to the particles present on entry (apply may append to the list; the
    // appended ones are not visited), then copies each visited particle's position and size into
    // its previous position and previous size.
    virtual void apply_all(std::vector<particle_info>& particles);
    // Applies the manipulator to one particle.
    virtual void apply(particle_info& particle) = 0;
    // Appends the particles that draw the manipulator in the emitter display.
    virtual void apply_emitter_display(std::vector<particle_info>& display, const render::matrix& camera,
                                       double size_factor);
};

// Base of the physics-force manipulators: the range of their random draws and the node's record
// (borrowed), and the selection of composition lights by the node's "Starting With" filter.
class physics_manipulator : public manipulator {
public:
    explicit physics_manipulator(SimForceData* record_) : record(record_) {}

    // Appends the index of every light of the render data whose name the filter selects.
    virtual void select_lights(SimForceData* force, const SimRenderData& render_data, std::vector<int>& out);
    // Appends the position (world translation / homogeneous element) and the intensity fraction of
    // every selected light.
    virtual void select_light_positions(SimForceData* force, const SimRenderData& render_data,
                                        std::vector<render::vec3>& positions,
                                        std::vector<float>& intensities);

    float random_min = 0.0f;
    float random_max = 1.0f;
    SimForceData* record = nullptr;
};

// Name filters: an empty filter means "All"; a name is selected when it begins with the filter, and
// every name is selected when the filter begins with "All".
bool name_filter_selects(const std::string& filter, const std::string& name);

// Appends the index of every light whose name the filter selects, in list order.
void select_lights_by_name(const std::string& filter, const std::vector<Quorvale_Light>& lights,
                           std::vector<int>& out);

// The record's "Starting With" text at time 0 (empty without one).
std::string record_name_filter(SimForceData* record);

} // namespace particles
