#pragma once

// The node records' sampled graphs as sources of the curve caches. The first evaluation of a build
// takes in the parameter's value (read again from the host only when it is animated) and rebuilds the
// graph's table when the value is new; the further evaluations of the same build read that table
// without asking the host again.

#include <cstdint>

#include "Quorvale_panel/AE/records/SimParams.h"

inline bool graph_varying(const SimParamLineGraph& graph) {
    return graph.varying != 0;
}
inline std::uint64_t graph_uid(const SimParamLineGraph& graph) {
    return graph.uid;
}
inline bool graph_varying(const SimParamColorGraph& graph) {
    return graph.varying != 0;
}
inline std::uint64_t graph_uid(const SimParamColorGraph& graph) {
    return graph.uid;
}

// One build's reader of a sampled graph (SimParamLineGraph or SimParamColorGraph).
template <class Graph> class graph_build_source {
public:
    explicit graph_build_source(Graph& graph) : graph_(graph) {}

    auto GetValueAtPhase(float phase) {
        if (!read_) {
            read_ = true;
            return graph_.GetValueAtPhase(phase);
        }
        return graph_.table[static_cast<std::size_t>(SimGraphTableIndex(phase))];
    }

    friend bool graph_varying(const graph_build_source& s) { return graph_varying(s.graph_); }
    friend std::uint64_t graph_uid(const graph_build_source& s) { return graph_uid(s.graph_); }

private:
    Graph& graph_;
    bool read_ = false;
};
