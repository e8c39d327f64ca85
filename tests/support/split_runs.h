#pragma once

// Helpers of the tests that compare generation runs split across workers, or carried between
// frames, with a plain run: parameters owned by one controls effect, the worker count and the split
// threshold for a scope, and the first difference of two particle lists.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/ExternalParam.h"
#include "Quorvale_render/particles/particle_info.h"
#include "simulation/stepping/generate_particles.h"

namespace test_support {

// Parameters registered with one controls effect, as a node's readers are, each holding one value.
class ControlsPool {
public:
    ExternalParam* number(float v) {
        ExternalParam* p = add(kExternalNumber);
        p->number = v;
        return p;
    }
    ExternalParam* popup(int v) {
        ExternalParam* p = add(kExternalPopup);
        p->popup = v;
        return p;
    }

private:
    ExternalParam* add(std::int32_t kind) {
        ExternalParam* p = controls_.AddParam(next_++);
        p->kind = kind;
        p->cache.varies = 0;
        return p;
    }

    ExternalControls controls_;
    PF_ParamIndex next_ = 1;
};

// The render worker count for a scope.
class WorkersScope {
public:
    explicit WorkersScope(int n) {
        if (const char* v = std::getenv(kName))
            saved_ = v, had_ = true;
        setenv(kName, std::to_string(n).c_str(), 1);
    }
    WorkersScope(const WorkersScope&) = delete;
    WorkersScope& operator=(const WorkersScope&) = delete;
    ~WorkersScope() {
        if (had_)
            setenv(kName, saved_.c_str(), 1);
        else
            unsetenv(kName);
    }

private:
    static constexpr const char* kName = "QUORVALE_RENDER_THREADS";
    std::string saved_;
    bool had_ = false;
};

// Every run with workers splits, however few its births.
struct SplitEverything {
    std::size_t saved = set_split_generation_minimum(1);
    SplitEverything() = default;
    SplitEverything(const SplitEverything&) = delete;
    SplitEverything& operator=(const SplitEverything&) = delete;
    ~SplitEverything() { set_split_generation_minimum(saved); }
};

// The first particle in which two lists differ, or empty when they are equal. Fields are compared
// by their bytes, so that a NaN or a signed zero counts too.
inline std::string FirstDifference(const std::vector<particle_info>& a, const std::vector<particle_info>& b) {
    if (a.size() != b.size())
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    const auto same = [](const auto& u, const auto& v) { return std::memcmp(&u, &v, sizeof u) == 0; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        const particle_info& p = a[i];
        const particle_info& q = b[i];
        const bool equal =
            same(p.random_state, q.random_state) && same(p.position, q.position) &&
            same(p.world_position, q.world_position) && same(p.birth_position, q.birth_position) &&
            same(p.previous_position, q.previous_position) && same(p.velocity, q.velocity) &&
            same(p.size, q.size) && same(p.base_size, q.base_size) && same(p.colour, q.colour) &&
            same(p.corners, q.corners) && same(p.age_with_offset, q.age_with_offset) && same(p.age, q.age) &&
            same(p.random_value, q.random_value) && same(p.life, q.life) && same(p.softness, q.softness) &&
            same(p.blur_radius, q.blur_radius) && same(p.transfer_mode, q.transfer_mode) &&
            same(p.shape_kind, q.shape_kind) && same(p.rotation, q.rotation) &&
            same(p.orientation, q.orientation) && same(p.path_orientation, q.path_orientation) &&
            same(p.discard, q.discard) && same(p.clipped, q.clipped) && same(p.base_colour, q.base_colour);
        if (!equal)
            return "particle " + std::to_string(i);
    }
    return {};
}

} // namespace test_support
