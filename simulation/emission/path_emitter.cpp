// The "Text / Mask" emitter's point set: the outlines of the source layer, counted at the path sample
// time and measured at the run's target time.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "simulation/emission/emitter_generator.h"

using particles::Quorvale_host_path_object;

namespace {

// Most emission points one outline gets: the count stays an int however long the outline.
constexpr std::int32_t kMaxOutlineSamples = 1 << 24;

// The layer's outlines at `time`: glyph outlines of a text layer, masks of an AV layer. A mask read
// that fails leaves no outline behind: the emitter goes on without them.
void read_paths(Quorvale_host_path_object& paths, float time) {
    if (paths.object_type == AEGP_ObjectType_TEXT)
        paths.read_text_paths(time);
    else if (paths.object_type == AEGP_ObjectType_AV)
        paths.read_mask_paths(time);
}

void measure_bounds(Quorvale_host_path_object& paths) {
    paths.bounds = {100000.0f, 100000.0f, -100000.0f, -100000.0f};
    for (const render::vec2& p : paths.all_points) {
        paths.bounds[0] = std::min(paths.bounds[0], p.x);
        paths.bounds[1] = std::min(paths.bounds[1], p.y);
        paths.bounds[2] = std::max(paths.bounds[2], p.x);
        paths.bounds[3] = std::max(paths.bounds[3], p.y);
    }
}

std::int32_t samples_of(float length, float subdivision) {
    const float q = length / subdivision;
    if (!(q >= 1.0f))
        return 0; // also no subdivision, or a length that is not a number
    return q >= float(kMaxOutlineSamples) ? kMaxOutlineSamples : std::int32_t(q);
}

} // namespace

void build_path_lines(Quorvale_host_path_object& paths) {
    for (const particles::Quorvale_path_data& path : paths.paths) {
        if (path.points.empty())
            continue;
        std::vector<Quorvale_host_path_object::path_line> lines;
        lines.reserve(path.points.size() - 1);
        for (std::size_t j = 0; j + 1 < path.points.size(); ++j)
            lines.push_back({path.points[j].x, path.points[j].y, path.points[j + 1].x, path.points[j + 1].y});
        paths.lines.push_back(std::move(lines));
    }
}

float measure_path_lines(Quorvale_host_path_object& paths) {
    float total = 0.0f;
    for (const auto& lines : paths.lines) {
        std::vector<float> lengths;
        lengths.reserve(lines.size());
        float along = 0.0f;
        for (const auto& line : lines) {
            const float dx = line.x1 - line.x0, dy = line.y1 - line.y0;
            const float l = std::sqrt(dx * dx + dy * dy);
            total += l;
            along += l;
            lengths.push_back(along);
        }
        paths.lengths.push_back(std::move(lengths));
        paths.running_totals.push_back(total);
    }
    paths.total_length = total;
    return total;
}

void clear_path_work_lists(Quorvale_host_path_object& paths) {
    paths.all_points.clear();
    paths.paths.clear();
    paths.path_count = 0;
    paths.lines.clear();
    paths.running_totals.clear();
    paths.lengths.clear();
    paths.total_length = 0.0f;
}

float prepare_host_paths(Quorvale_host_path_object& paths, float t, float subdivision, float s) {
    paths.find_source_layer();
    read_paths(paths, s);
    measure_bounds(paths);
    build_path_lines(paths);
    measure_path_lines(paths);
    for (const auto& lengths : paths.lengths)
        paths.sample_counts.push_back(samples_of(lengths.empty() ? 0.0f : lengths.back(), subdivision));
    clear_path_work_lists(paths);
    read_paths(paths, t);
    measure_bounds(paths);
    build_path_lines(paths);
    return measure_path_lines(paths);
}

void setup_path_emitter(emitter_generator& generator) {
    SimEmitterData* e = generator.emitter;
    if (e == nullptr || e->layerID == 0)
        return;
    const float time = static_cast<float>(generator.target_time);
    generator.trim_far = SimParamNumberAt(e->layerPathTrim, time) / 100.0f;
    generator.trim_start = SimParamNumberAt(e->layerPathTrimEnd, time) / 100.0f;
    generator.path_speed = SimParamNumberAt(e->pathSpeed, time);
    generator.path_speed_random = SimParamNumberAt(e->pathSpeedRandom, time) / 100.0f;
    generator.path_emit_type = SimParamPopupAt(e->layerPathEmittingType, 0.0f);
    generator.path_offset = SimParamNumberAt(e->layerPathEmittingOffset, time) / 100.0f;
    generator.path_subdivision = SimParamNumberAt(e->layerPathSubdivide, 0.0f);
    generator.path_size_y = SimParamNumberAt(e->sizeY, time);
    const float sample_time = SimParamNumberAt(e->layerLink, time);
    generator.count = 0;
    if (!generator.paths)
        return;
    Quorvale_host_path_object& paths = *generator.paths;
    prepare_host_paths(paths, time, generator.path_subdivision, sample_time);

    // Outlines that appeared after the sample time repeat the last count (none to repeat: 0).
    const std::size_t outlines = paths.lines.size();
    while (paths.sample_counts.size() < outlines)
        paths.sample_counts.push_back(paths.sample_counts.empty() ? 0 : paths.sample_counts.back());
    std::int64_t count = 0;
    for (std::size_t i = 0; i < outlines; ++i)
        count += paths.sample_counts[i];
    generator.count = std::int32_t(std::clamp<std::int64_t>(count, 1, INT32_MAX));
}
