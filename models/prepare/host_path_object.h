#pragma once

// The outlines of a mask or text layer, sampled into polylines by arc length, that a "Text / Mask"
// emitter emits from and a model node extrudes; and the measured path lines the emitter builds from
// them.
//
// The readers append to `paths` and `all_points`; a user reading twice empties them in between. A
// suite the host does not provide ends a call with the suite handler's missing-suite error (thrown).

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "Quorvale_render/types/vec.h"

namespace particles {

// One outline.
struct Quorvale_path_data {
    std::vector<std::array<double, 6>> path_vertices; // x, y, in-tangent x, y, out-tangent x, y
    std::vector<render::vec2> points;                 // the sampled polyline, layer pixels
    bool open = false;                                // the host's open-outline flag (masks)
};

// The control vertices already stored for an outline, looked up by exact value (-0 equals 0; a
// vertex with a value that is not a number equals none) in constant time.
class outline_vertex_set {
public:
    explicit outline_vertex_set(const std::vector<std::array<double, 6>>& stored);
    bool contains(const std::array<double, 6>& v);
    void add(const std::array<double, 6>& v);
    // Stored vertices compared by the lookups so far.
    std::size_t comparisons() const { return comparisons_; }

private:
    struct hash {
        std::size_t operator()(const std::array<double, 6>& v) const;
    };
    std::unordered_set<std::array<double, 6>, hash> seen_;
    std::size_t comparisons_ = 0;
};

class Quorvale_host_path_object {
public:
    // One segment of a path line: from (x0, y0) to (x1, y1).
    struct path_line {
        float x0 = 0.0f;
        float y0 = 0.0f;
        float x1 = 0.0f;
        float y1 = 0.0f;
    };

    // Takes the effect layer's size as the source size and the composition time of effect time 0.
    Quorvale_host_path_object(const KeyInfo& key, std::int32_t layer_id);

    // Locates the source layer and its object type (0 a layer with masks, 3 a text layer); the first
    // host error, with the type left at -1.
    A_Err find_source_layer();
    // For an audio/video layer, the source item's dimensions (kept as they are when the host refuses).
    void read_source_size();
    // Appends the layer's masks at `time` (seconds of the effect), sampled: a closed mask ends on its
    // first point again, an open one on its last vertex. Every host call is checked: the first error
    // ends the read, everything obtained is released, and the lists are left as they were before the
    // call (no partial outline set); the error is returned.
    A_Err read_mask_paths(float time);
    // Appends the glyph outlines of a text layer at `time` (taken to the layer's own time), each closed. The
    // first host error stops every further call but the release of the outlines: points taken stay, the rest
    // of the segment being sampled repeats the last point read, later outlines stay empty. Returns that
    // error.
    A_Err read_text_paths(float time);

    // Outline reading.
    std::int32_t samples_per_segment = 50;
    std::vector<Quorvale_path_data> paths;
    std::vector<render::vec2> all_points;
    std::int32_t object_type = -1; // -1 until the layer is found
    std::int32_t source_width = 0;
    std::int32_t source_height = 0;
    KeyInfo host_context;
    std::int32_t path_count = 0;
    A_Time time_origin{0, 1}; // composition time of the effect's time 0
    std::int32_t layer_id = 0;
    AEGP_LayerH source_layer = nullptr;
    std::int32_t segment_count = 0;
    // Stored vertices compared while looking for repeated ones, over all reads: the work the
    // repeat test did.
    std::size_t vertex_comparisons = 0;

    // The emitter's measured lines.
    std::array<float, 4> bounds{0.0f, 0.0f, 0.0f, 0.0f}; // minimum x, minimum y, maximum x, maximum y
    std::vector<std::vector<path_line>> lines;           // per path, its segments
    std::vector<std::vector<float>> lengths;             // per path, cumulative segment lengths
    std::vector<float> running_totals;                   // per path, total length up to and including it
    std::vector<std::int32_t> sample_counts;             // per path, its emission points
    float total_length = 0.0f;
};

} // namespace particles
