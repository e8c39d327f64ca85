#include "simulation/caches/record_curves.h"

#include "Quorvale_panel/AE/records/QuorvaleNodeSimData.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "simulation/caches/graph_sources.h"

namespace {
// A constant zero graph stands for a graph the node does not have.
struct zero_source {
    float GetValueAtPhase(float) { return 0.0f; }
    friend bool graph_varying(const zero_source&) { return false; }
    friend std::uint64_t graph_uid(const zero_source&) { return 0; }
};

cached_curve zero_curve(const curve_sampling& how) {
    zero_source source;
    return sample_curve(source, how);
}
} // namespace

cached_curve record_curve(SimParamLineGraph& graph, const curve_sampling& how) {
    if (graph.param == nullptr)
        return zero_curve(how);
    graph_build_source<SimParamLineGraph> source(graph);
    return sample_curve(source, how);
}

cached_color_curve record_color_curve(SimParamColorGraph& graph) {
    if (graph.param == nullptr) {
        cached_color_curve curve;
        curve.samples.push_back(GR_ARGB{});
        return curve;
    }
    graph_build_source<SimParamColorGraph> source(graph);
    return sample_color_curve(source);
}

bool record_curve_current(SimParamLineGraph& graph, const cached_curve& curve) {
    if (graph.param == nullptr)
        return curve.source_uid == 0;
    return curve_is_current(graph, curve);
}

bool record_curve_current(SimParamColorGraph& graph, const cached_color_curve& curve) {
    if (graph.param == nullptr)
        return curve.source_uid == 0;
    return curve_is_current(graph, curve);
}

void refresh_force_type(SimForceData* record) {
    if (record == nullptr || record->type == nullptr)
        return;
    record->typeValue = SimParamPopupAt(record->type, 0.0f);
}
