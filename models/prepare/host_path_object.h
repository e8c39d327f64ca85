#pragma once

// The outlines of a mask or text layer, sampled into polylines, that a "Text / Mask" emitter emits
// from and a model node extrudes; and the measured path lines the emitter builds from them.
//
// Reading the outlines from the host is not part of this build yet: the object finds no source layer
// (object type -1) and reads no paths, so its lists stay empty and an emitter over it has no points.

#include <array>
#include <cstdint>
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

class Quorvale_host_path_object {
public:
    // One segment of a path line: from (x0, y0) to (x1, y1).
    struct path_line {
        float x0 = 0.0f;
        float y0 = 0.0f;
        float x1 = 0.0f;
        float y1 = 0.0f;
    };

    Quorvale_host_path_object(const KeyInfo& key, std::int32_t layer_id);

    // Locates the source layer and its object type (0 a layer with masks, 3 a text layer).
    void find_source_layer();
    // For an audio/video layer, the source item's dimensions.
    void read_source_size();
    // Replace `paths` and `all_points` with the layer's mask or glyph outlines at `time` (seconds).
    void read_mask_paths(float time);
    void read_text_paths(float time);

    // Outline reading.
    std::int32_t samples_per_segment = 50;
    std::vector<Quorvale_path_data> paths;
    std::vector<render::vec2> all_points;
    std::int32_t object_type = -1; // -1 until the layer is found
    std::int32_t source_width = 0;
    std::int32_t source_height = 0;
    KeyInfo host_context;
    std::int32_t path_count = 0;
    std::int32_t layer_id = 0;
    std::int32_t segment_count = 0;

    // The emitter's measured lines.
    std::array<float, 4> bounds{0.0f, 0.0f, 0.0f, 0.0f}; // minimum x, minimum y, maximum x, maximum y
    std::vector<std::vector<path_line>> lines;            // per path, its segments
    std::vector<std::vector<float>> lengths;              // per path, cumulative segment lengths
    std::vector<float> running_totals;                    // per path, total length up to and including it
    std::vector<std::int32_t> sample_counts;              // per path, its emission points
    float total_length = 0.0f;
};

} // namespace particles
