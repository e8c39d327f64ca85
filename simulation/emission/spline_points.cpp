#include "simulation/emission/spline_points.h"

namespace particles {

void collect_spline_points(spline_record& record, float) {
    record.collected.clear();
    record.control_count = 0;
}

void sample_spline_points(spline_record&, std::vector<render::vec3>&, std::int32_t) {}

void build_arc_length_table(spline_record& record) {
    record.arc_lengths.clear();
    record.arc_lengths.push_back(0.0f);
}

void resample_by_arc_length(spline_record& record, std::int32_t) {
    record.resampled.clear();
}

} // namespace particles
