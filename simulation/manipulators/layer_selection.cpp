/*
 * Appends one weight and one bit per light, in light order, so both vectors keep equal length and
 * earlier calls' entries stay untouched.
 */
#include "simulation/manipulators/layer_selection.h"

#include <cstring>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "simulation/manipulators/manipulator.h"

namespace particles {

void select_layers_by_name(layer_selection& selection, const std::vector<Quorvale_Light>& lights,
                           const std::string& filter) {
    const std::size_t first = selection.bits.size();
    bool any = false;
    for (const Quorvale_Light& light : lights) {
        const bool selected =
            name_filter_selects(filter, std::string(light.name, ::strnlen(light.name, sizeof light.name)));
        std::int32_t weight = 1;
        if (selected) {
            // An intensity of 2.7 gives weight 2, 0.4 gives 1 and 5 gives 3; NaN fails both
            // comparisons and gives 1.
            const double intensity = light.intensity;
            // Checked before truncating: a value outside the int range (or NaN) must not reach the cast.
            weight = intensity >= 3.0 ? 3 : (!(intensity >= 1.0) ? 1 : static_cast<std::int32_t>(intensity));
            any = true;
        }
        selection.weights.push_back(weight);
        selection.bits.push_back(selected ? 1 : 0);
    }
    // Falls back to this call's first light, whose weight is already 1.
    if (!any && !lights.empty())
        selection.bits[first] = 1;
}

} // namespace particles
