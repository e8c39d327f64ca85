#include "simulation/manipulators/manipulator.h"

#include <cstring>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "simulation/SimInfo.h"

namespace particles {

namespace {
constexpr std::uint64_t kParkMillerModulus = 2147483647u;
constexpr std::uint64_t kParkMillerMultiplier = 16807u;
} // namespace

float random_draw(std::uint32_t& stream, float min, float max) {
    std::uint64_t state = stream;
    if (state % kParkMillerModulus == 0)
        state = 1;
    const float range = max - min;
    for (;;) {
        state = state * kParkMillerMultiplier % kParkMillerModulus;
        const float unit =
            static_cast<float>(static_cast<std::uint32_t>(state) - 1u) * 4.656612873077392578125e-10f;
        const float value = unit * range + min;
        // Rounding can reach max; such a draw is repeated. A NaN or empty range ends the loop.
        if (!(value >= max) || !(range > 0.0f)) {
            stream = static_cast<std::uint32_t>(state);
            return value;
        }
    }
}

float particle_random(particle_info& particle, float min, float max) {
    return random_draw(particle.random_state, min, max);
}

void manipulator::set_step_time(float) {}

void manipulator::begin_step() {}

void manipulator::apply_all(std::vector<particle_info>& particles) {
    const std::size_t count = particles.size();
    for (std::size_t i = 0; i < count; ++i) {
        apply(particles[i]);
        // apply may have appended to the list: index it again.
        particle_info& particle = particles[i];
        particle.previous_position = particle.position;
        particle.base_size = particle.size;
    }
}

void manipulator::apply_emitter_display(std::vector<particle_info>&, const render::matrix&, double) {}

bool name_filter_selects(const std::string& filter, const std::string& name) {
    if (filter.empty() || filter.compare(0, 3, "All") == 0)
        return true;
    return name.compare(0, filter.size(), filter) == 0;
}

void select_lights_by_name(const std::string& filter, const std::vector<Quorvale_Light>& lights,
                           std::vector<int>& out) {
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const Quorvale_Light& light = lights[i];
        if (name_filter_selects(filter, std::string(light.name, ::strnlen(light.name, sizeof light.name))))
            out.push_back(static_cast<int>(i));
    }
}

void physics_manipulator::select_lights(SimForceData* force, const SimRenderData& render_data,
                                        std::vector<int>& out) {
    select_lights_by_name(record_name_filter(force), render_data.lights, out);
}

void physics_manipulator::select_light_positions(SimForceData* force, const SimRenderData& render_data,
                                                 std::vector<render::vec3>& positions,
                                                 std::vector<float>& intensities) {
    std::vector<int> selected;
    select_lights(force, render_data, selected);
    for (int i : selected) {
        const Quorvale_Light& light = render_data.lights[static_cast<std::size_t>(i)];
        const double w = light.matrix.mat[3][3];
        positions.push_back({static_cast<float>(light.matrix.mat[3][0] / w),
                             static_cast<float>(light.matrix.mat[3][1] / w),
                             static_cast<float>(light.matrix.mat[3][2] / w)});
        // The light record already holds the host's intensity as a fraction (1.0 is 100 %); dividing
        // it by 100 again would make a light at 100 % a hundred times weaker than the point mode's
        // weight of 1.
        const double fraction = light.intensity;
        intensities.push_back(static_cast<float>(fraction));
    }
}

} // namespace particles
