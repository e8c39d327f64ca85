#pragma once

// The spline record of a spline emitter: control points collected from the selected lights (each
// repeated by its weight), dense samples of a clamped cubic B-spline through them, their arc-length
// table and the points resampled evenly by arc length. With fewer than four control points there is
// no curve: the lists stay empty and a spline emitter's particles stay on its origin.

#include <cstdint>
#include <vector>

#include "Quorvale_render/types/vec.h"
#include "simulation/manipulators/layer_selection.h"

class SimEmitterData;

namespace particles {

struct spline_record {
    std::vector<render::vec3> resampled;                       // output of resample_by_arc_length
    std::int32_t control_count = 0;                            // written by collect_spline_points
    const std::vector<render::vec3>* control_points = nullptr; // what sample_spline_points reads
    std::vector<render::vec3> samples;                         // dense samples
    std::vector<render::vec3> collected;                       // collected control points
    std::int32_t resample_count = 0;                           // the emitter's point count
    layer_selection selection;                                 // weight and bit per light of the emitter
    std::vector<float> arc_lengths;                            // arc-length table over the dense samples
    SimEmitterData* emitter = nullptr;                         // its light matrices give the control points
};

// Fills the collected control points (and their count) at `time`.
void collect_spline_points(spline_record& record, float time);
// Fills `out` with n points of the B-spline through *record.control_points.
void sample_spline_points(spline_record& record, std::vector<render::vec3>& out, std::int32_t n);
// Fills the arc-length table from the dense samples.
void build_arc_length_table(spline_record& record);
// Fills the resampled points: `count` points evenly spaced by arc length (at least the two ends).
// A curve of zero length gives every point at its one place.
void resample_by_arc_length(spline_record& record, std::int32_t count);
// The whole pipeline at `time`: the control points collected, ten dense samples per point (at
// least 100), the arc-length table and `count` points resampled evenly by arc length.
void resample_spline(spline_record& record, float time, std::int32_t count);

} // namespace particles
