#pragma once

// Colour arithmetic of the simulation, the sampled colour table of a colour graph, and smootherstep.

#include "framework/math/GR_ARGB.h"
#include "simulation/caches/param_cache.h"

class SimParamColorGraph;

// Every channel times the factor.
constexpr GR_ARGB operator*(const GR_ARGB& c, const float& f) {
    return {c.a * f, c.r * f, c.g * f, c.b * f};
}
// Channel by channel.
constexpr GR_ARGB operator+(const GR_ARGB& x, const GR_ARGB& y) {
    return {x.a + y.a, x.r + y.r, x.g + y.g, x.b + y.b};
}

// x clamped to [0, 1] (NaN taken as 0), then x³ (x (6x - 15) + 10).
constexpr float smootherstep_(float x) {
    x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}

// Replaces the table with the graph sampled by the curve caches' rule: range 0 to 1, the graph's
// animated flag, and 1001 entries (phases i / 1000) when animated, else its one value at phase 0; a
// graph without a parameter gives one transparent black entry. Readers take entry
// cached_curve_index(phase) of an animated table and entry 0 otherwise (cached_color_curve::at).
void sample_color_graph_table(cached_color_curve& table, SimParamColorGraph& graph);
