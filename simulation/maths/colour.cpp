/*
 * Refills the caller's colour table by recording the graph anew.
 */
#include "simulation/maths/colour.h"

#include "simulation/caches/record_curves.h"

void sample_color_graph_table(cached_color_curve& table, SimParamColorGraph& graph) {
    table = record_color_curve(graph);
}
