#pragma once

// Selecting composition lights by a name filter, with a repeat weight per light: the spline of a
// spline emitter and of the replicate manipulator runs through the selected lights' positions, each
// counted weight times.

#include <cstdint>
#include <string>
#include <vector>

struct Quorvale_Light;

namespace particles {

// One weight and one bit per light, appended in light order.
struct layer_selection {
    std::vector<std::int32_t> weights;
    std::vector<std::uint8_t> bits;
};

// Appends one entry per light: selected when the name filter selects the light's name (an empty
// filter reads as "All"); weight 1 when not selected, else the intensity truncated to an integer,
// at least 1 and at most 3. When no light was selected and there are lights, the first bit of this
// call's entries is set (weight 1).
void select_layers_by_name(layer_selection& selection, const std::vector<Quorvale_Light>& lights,
                           const std::string& filter);

} // namespace particles
