// The replica's light paths: one light's motion over time, or a B-spline through the lights that
// the node's name filter selects. Both fill `path_points`, from which the path transforms are made.
//
// The emitter record's light transforms and the render data's light list describe the same lights
// in the same order; a light beyond either list is never chosen and never read.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/SimInfo.h"
#include "simulation/emission/spline_points.h"
#include "simulation/manipulators/layer_selection.h"
#include "simulation/manipulators/replica_limits.h"
#include "simulation/manipulators/replicate_emitter.h"

namespace particles {

namespace {

// The node's "Starting With" text, read at time 0; empty without the parameter.
std::string path_filter(SimForceData* record) {
    if (record == nullptr || record->pathNameFilter.param == nullptr)
        return {};
    return record->pathNameFilter.GetTextValue(0.0f);
}

} // namespace

void replicate_emitter_manipulator::choose_path_layer(SimForceData* force, const SimRenderData& data) {
    const std::string filter = path_filter(force);
    const std::size_t readable =
        std::min(data.lights.size(), emitter != nullptr ? emitter->lightMatrices.size() : std::size_t{0});
    for (std::size_t i = 0; i < readable; ++i) {
        const Quorvale_Light& light = data.lights[i];
        if (name_filter_selects(filter, std::string(light.name, ::strnlen(light.name, sizeof light.name)))) {
            path_layer_index = static_cast<std::int32_t>(i);
            return;
        }
    }
}

void replicate_emitter_manipulator::sample_layer_path() {
    path_points.clear();
    if (emitter == nullptr || path_layer_index < 0 ||
        static_cast<std::size_t>(path_layer_index) >= emitter->lightMatrices.size())
        return;
    SimParamMatrix& matrix = emitter->lightMatrices[static_cast<std::size_t>(path_layer_index)];
    // Positions from time 0 in steps of path_time_step, one per copy index (k < copies).
    const std::int32_t n = replica_group_limit(std::ceil(copies));
    path_points.reserve(static_cast<std::size_t>(n));
    for (std::int32_t k = 0; k < n && static_cast<float>(k) < copies; ++k) {
        const double* m = matrix.GetValueAtTime(static_cast<float>(k) * path_time_step);
        if (m == nullptr)
            return;
        path_points.push_back(SimMatrixPosition(m));
    }
}

void replicate_emitter_manipulator::sample_spline_path() {
    path_points.clear();
    if (emitter == nullptr || emitter->lightMatrices.empty() || render_data == nullptr)
        return;
    // The selected lights' positions at the construction time, each repeated by its weight.
    spline_record spline;
    spline.emitter = emitter;
    select_layers_by_name(spline.selection, render_data->lights, path_filter(record));
    // One point per copy index, evenly spaced by arc length (none below four control points).
    resample_spline(spline, time, replica_group_limit(copies));
    path_points = std::move(spline.resampled);
}

} // namespace particles
