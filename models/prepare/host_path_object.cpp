/*
 * Turns the masks or text of one host layer into lists of points for later geometry work. The
 * constructor takes a default size and the time origin from the effect. find_source_layer must run
 * next, because the size, mask and text readers test the layer and object type it stores and do
 * nothing when these don't fit. Both path readers go through an outline segment by segment and
 * append the samples to that outline's own points and to a shared list in the same order. Host
 * objects obtained on the way are given back within the same call.
 */
#include "models/prepare/host_path_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/host_sdk/AEGP_SuiteHandler.h"

namespace particles {

namespace {

// The host time of an effect time in seconds: the time origin plus the seconds on its scale.
A_Time host_time(const Quorvale_host_path_object& o, float seconds) {
    const A_u_long scale = o.host_context.in_data->time_scale != 0 ? o.host_context.in_data->time_scale : 1;
    // The origin's value is added as it stands, so it counts in the same scale. With origin 100,
    // scale 30 and 1.5 seconds this gives 100 + 45 = 145; fractions of a unit are cut off towards
    // zero.
    const double value = std::trunc(double(o.time_origin.value) + double(scale) * double(seconds));
    // Clamped while still a double, because converting a double outside the integer's range is
    // undefined.
    return A_Time{A_long(std::clamp(value, -2147483648.0, 2147483647.0)), scale};
}

// Position and both tangents make up the key, so two vertices at the same place with different
// tangents don't count as repeats.
std::array<double, 6> vertex_values(const PF_PathVertex& v) {
    return {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y};
}

} // namespace

std::size_t outline_vertex_set::hash::operator()(const std::array<double, 6>& v) const {
    std::uint64_t h = 1469598103934665603ull;
    for (const double d : v) {
        // -0 and 0 compare equal, so they hash alike.
        const double value = d == 0.0 ? 0.0 : d;
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
        // Doubles such as 1.0 and 2.0 differ only in their high bits, and a multiplication carries
        // differences only upwards. The shift brings them back down to the low bits.
        h ^= h >> 29;
    }
    return std::size_t(h);
}

outline_vertex_set::outline_vertex_set(const std::vector<std::array<double, 6>>& stored) {
    seen_.reserve(stored.size());
    for (const std::array<double, 6>& v : stored)
        add(v);
}

bool outline_vertex_set::contains(const std::array<double, 6>& v) {
    // A value that is not a number equals nothing, so such a vertex is never a repeat.
    if (std::any_of(v.begin(), v.end(), [](double d) { return std::isnan(d); }))
        return false;
    const std::size_t bucket = seen_.bucket(v);
    // Adds the size of the bucket the lookup falls in, which bounds the keys it may have to
    // compare. This counter is why the method isn't const.
    comparisons_ += seen_.bucket_size(bucket);
    return seen_.count(v) > 0;
}

// A vertex with a NaN is left out: it could never be found again, and each insertion would only
// add another dead entry.
void outline_vertex_set::add(const std::array<double, 6>& v) {
    if (std::none_of(v.begin(), v.end(), [](double d) { return std::isnan(d); }))
        seen_.insert(v);
}

namespace {

// Samples segment j of an outline into `path` (and `all`): `n` points evenly spaced by arc length from
// its start, none at its end. A vertex already stored (`stored` holds the outline's vertices) skips
// the segment (from the second one on).
// Returns the first host error; `last` is the last point read, repeated for the samples an error
// leaves unread when `fill_on_error` is set.
A_Err sample_segment(AEGP_SuiteHandler& suites, PF_PathOutlinePtr outline, A_long j,
                     const PF_PathVertex& vertex, int n, Quorvale_path_data& path, outline_vertex_set& stored,
                     std::vector<render::vec2>& all, bool fill_on_error) {
    const std::array<double, 6> values = vertex_values(vertex);
    // Segment 0 is sampled without this test. A skipped segment adds neither points nor a vertex
    // and counts as success, so an outline can hold fewer than n points per segment: 5 segments
    // with one repeat and n = 4 give 16 samples.
    if (j >= 1 && stored.contains(values))
        return A_Err(0);
    path.path_vertices.push_back(values);
    stored.add(values);
    PF_PathDataSuite1* pd = suites.PathDataSuite1();
    PF_PathSegPrepPtr prep = nullptr;
    A_Err err = pd->PF_PathPrepareSegLength(nullptr, outline, j, n, &prep);
    PF_FpLong length = 0;
    if (!err)
        err = pd->PF_PathGetSegLength(nullptr, outline, j, &prep, &length);
    int k = 0;
    for (; !err && k < n; ++k) {
        PF_FpLong x = 0, y = 0;
        // With length 100 and n = 4 the samples lie at 0, 25, 50 and 75. The point at 100 is the
        // start of the next segment, so taking it here would double it.
        err = pd->PF_PathEvalSegLength(nullptr, outline, &prep, j, length * double(k) / double(n), &x, &y);
        if (err)
            break;
        const render::vec2 p{float(x), float(y)};
        path.points.push_back(p);
        all.push_back(p);
    }
    // k still stands at the sample that failed, so the segment is filled up to exactly n points:
    // with n = 4 and a failure at k = 2, point 1 is repeated twice. If the preparation failed, k
    // is 0 and the previous segment's last point is used; with no point at all nothing is added.
    // The error is still returned.
    if (err && fill_on_error && !path.points.empty())
        for (; k < n; ++k) {
            path.points.push_back(path.points.back());
            all.push_back(path.points.back());
        }
    // Runs after a failed evaluation too, so the prepared data isn't leaked. A cleanup error is
    // reported only if nothing failed before it.
    if (prep != nullptr) {
        const A_Err cleanup = pd->PF_PathCleanupSegLength(nullptr, outline, j, &prep);
        if (!err)
            err = cleanup;
    }
    return err;
}

// Repeats the first point at the end, so a closed outline of 16 samples holds 17 points. An empty
// outline stays empty, since it has no first point to read.
void close_outline(Quorvale_path_data& path, std::vector<render::vec2>& all) {
    if (path.points.empty())
        return;
    const render::vec2 first = path.points.front();
    path.points.push_back(first);
    all.push_back(first);
}

} // namespace

Quorvale_host_path_object::Quorvale_host_path_object(const KeyInfo& key, std::int32_t id)
    : host_context(key), layer_id(id) {
    PF_InData* in = key.in_data;
    if (in == nullptr)
        return;
    source_width = in->width;
    source_height = in->height;
    // Set before the host is asked, so a failed conversion leaves a usable origin of 0 with a
    // scale that isn't zero.
    time_origin = A_Time{0, in->time_scale != 0 ? in->time_scale : 1};
    try {
        AEGP_SuiteHandler suites(in->pica_basicP);
        A_Time origin{};
        // Effect time 0 expressed in composition time. host_time adds to this origin, which makes
        // its results composition times.
        if (suites.PFInterfaceSuite1()->AEGP_ConvertEffectToCompTime(in->effect_ref, 0, in->time_scale,
                                                                     &origin) == A_Err(0))
            time_origin = origin;
    } catch (int) {
        // No interface suite: the readers report it when they need the host.
    }
}

A_Err Quorvale_host_path_object::find_source_layer() {
    // Cleared first, so a failed or fruitless search can't leave an earlier layer behind. When no
    // layer has the ID the result is still success, with type -1 and a null layer, and the readers
    // then do nothing.
    object_type = -1;
    source_layer = nullptr;
    PF_InData* in = host_context.in_data;
    if (in == nullptr)
        return PF_Err_BAD_CALLBACK_PARAM;
    AEGP_SuiteHandler suites(in->pica_basicP);
    AEGP_LayerSuite5* layers = suites.LayerSuite5();
    AEGP_LayerH own = nullptr;
    AEGP_CompH comp = nullptr;
    A_long count = 0;
    A_Err err = suites.PFInterfaceSuite1()->AEGP_GetEffectLayer(in->effect_ref, &own);
    if (!err)
        err = layers->AEGP_GetLayerParentComp(own, &comp);
    if (!err)
        err = layers->AEGP_GetCompNumLayers(comp, &count);
    for (A_long i = 0; !err && i < count; ++i) {
        AEGP_LayerH layer = nullptr;
        AEGP_LayerIDVal id = 0;
        err = layers->AEGP_GetCompLayerByIndex(comp, i, &layer);
        if (!err)
            err = layers->AEGP_GetLayerID(layer, &id);
        if (!err && std::int32_t(id) == layer_id) {
            AEGP_ObjectType type = AEGP_ObjectType_NONE;
            err = suites.LayerSuite11()->AEGP_GetLayerObjectType(layer, &type);
            // Layer and type are stored together, only once the type is known, so the readers
            // never see one without the other.
            if (!err) {
                source_layer = layer;
                object_type = std::int32_t(type);
            }
            break;
        }
    }
    return err;
}

// Replaces the effect's own size with that of the layer's source item. Failures aren't reported:
// the size then stays as it was.
void Quorvale_host_path_object::read_source_size() {
    if (object_type != AEGP_ObjectType_AV || source_layer == nullptr || host_context.in_data == nullptr)
        return;
    AEGP_SuiteHandler suites(host_context.in_data->pica_basicP);
    AEGP_ItemH item = nullptr;
    if (suites.LayerSuite13()->AEGP_GetLayerSourceItem(source_layer, &item) != A_Err(0) || item == nullptr)
        return;
    A_long w = 0, h = 0;
    if (suites.ItemSuite7()->AEGP_GetItemDimensions(item, &w, &h) == A_Err(0)) {
        source_width = w;
        source_height = h;
    }
}

A_Err Quorvale_host_path_object::read_mask_paths(float time) {
    if (object_type != AEGP_ObjectType_AV || source_layer == nullptr || host_context.in_data == nullptr)
        return A_Err(0);
    AEGP_SuiteHandler suites(host_context.in_data->pica_basicP);
    AEGP_LayerMaskSuite6* masks = suites.MaskSuite6();
    AEGP_StreamSuite7* streams = suites.StreamSuite7();
    AEGP_MaskOutlineSuite3* outlines = suites.MaskOutlineSuite3();
    suites.PathDataSuite1(); // every suite the read needs, before any host object is obtained
    // The state to return to if the host fails partway; outlines from earlier reads lie before
    // these marks and are kept.
    const std::size_t paths_before = paths.size(), points_before = all_points.size();
    const std::int32_t count_before = path_count;
    // At least 1, because the sampler divides by it.
    const int n = std::max(samples_per_segment, std::int32_t(1));
    const A_Time at = host_time(*this, time);

    A_long count = 0;
    A_Err err = masks->AEGP_GetLayerNumMasks(source_layer, &count);
    if (!err) {
        path_count = count;
        // Resized once before the loop, so the reference to the current path stays valid while it
        // is filled. A negative count is taken as 0, as it would become a huge size when cast.
        paths.resize(paths_before + std::size_t(std::max(count, A_long(0))));
    }
    for (A_long e = 0; !err && e < count; ++e) {
        Quorvale_path_data& path = paths[paths_before + std::size_t(e)];
        AEGP_MaskRefH mask = nullptr;
        AEGP_StreamRefH stream = nullptr;
        AEGP_StreamValue2 value{};
        bool have_value = false;
        err = masks->AEGP_GetLayerMaskByIndex(source_layer, e, &mask);
        if (!err)
            err = streams->AEGP_GetNewMaskStream(0, mask, AEGP_MaskStream_OUTLINE, &stream);
        if (!err) {
            err = streams->AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_CompTime, &at, false, &value);
            have_value = !err;
        }
        if (!err) {
            AEGP_MaskOutlineValH outline = value.val.mask;
            // The mask outline is handed on as a path outline, which lets masks and text share one
            // sampler.
            auto* as_path = reinterpret_cast<PF_PathOutlinePtr>(outline);
            A_Boolean open = 0;
            A_long segments = 0;
            err = outlines->AEGP_IsMaskOutlineOpen(outline, &open);
            if (!err)
                err = outlines->AEGP_GetMaskOutlineNumSegments(outline, &segments);
            if (!err) {
                path.open = open != 0;
                segment_count = segments;
            }
            // A new set for each mask: a vertex counts as a repeat only within its own outline.
            outline_vertex_set stored(path.path_vertices);
            for (A_long j = 0; !err && j < segments; ++j) {
                PF_PathVertex vertex{};
                err = outlines->AEGP_GetMaskOutlineVertexInfo(outline, j, &vertex);
                if (!err)
                    err = sample_segment(suites, as_path, j, vertex, n, path, stored, all_points, false);
            }
            vertex_comparisons += stored.comparisons();
            // Vertex number `segments` is the end of the last segment, so 3 segments with n = 4
            // and no repeats give 12 samples plus this one. An open outline without segments takes
            // the other branch, where close_outline finds no points and adds none.
            if (!err && path.open && segments > 0) {
                // An open outline has no closing edge: it ends on its last vertex.
                PF_PathVertex last{};
                err = outlines->AEGP_GetMaskOutlineVertexInfo(outline, segments, &last);
                if (!err) {
                    path.points.push_back(render::vec2{float(last.x), float(last.y)});
                    all_points.push_back(path.points.back());
                }
            } else if (!err) {
                close_outline(path, all_points);
            }
        }
        // Whatever was obtained is given back, also after an error.
        if (have_value) {
            const A_Err e2 = streams->AEGP_DisposeStreamValue(&value);
            err = err ? err : e2;
        }
        if (stream != nullptr) {
            const A_Err e2 = streams->AEGP_DisposeStream(stream);
            err = err ? err : e2;
        }
        if (mask != nullptr) {
            const A_Err e2 = masks->AEGP_DisposeMask(mask);
            err = err ? err : e2;
        }
    }
    // A host error takes back this read's outlines: a half-read set would pass for the layer's
    // whole outline set and build a mesh from part of it.
    if (err) {
        paths.resize(paths_before);
        all_points.resize(points_before);
        path_count = count_before;
    }
    return err;
}

// Unlike the mask reader, this one keeps what it has read when the host fails, with the failed
// segment filled up by sample_segment. The caller must therefore check the result before using the
// paths.
A_Err Quorvale_host_path_object::read_text_paths(float time) {
    if (object_type != AEGP_ObjectType_TEXT || source_layer == nullptr || host_context.in_data == nullptr)
        return A_Err(0);
    AEGP_SuiteHandler suites(host_context.in_data->pica_basicP);
    AEGP_TextLayerSuite1* text = suites.TextLayerSuite1();
    PF_PathDataSuite1* pd = suites.PathDataSuite1();
    const int n = std::max(samples_per_segment, std::int32_t(1));
    const A_Time comp_time = host_time(*this, time);

    // The outlines are asked for at the layer's own time: a text layer that starts later in the
    // composition shows its keyed text from its own start.
    AEGP_TextOutlinesH set = nullptr;
    A_Time at{0, comp_time.scale};
    A_Err err = suites.LayerSuite5()->AEGP_ConvertCompToLayerTime(source_layer, &comp_time, &at);
    if (!err)
        err = text->AEGP_GetNewTextOutlines(source_layer, &at, &set);
    A_long count = 0;
    if (!err)
        err = text->AEGP_GetNumTextOutlines(set, &count);
    // Outlines already in the list stay, and this read's outline f goes to index first + f.
    const std::size_t first = paths.size();
    if (!err) {
        path_count = count;
        paths.resize(first + std::size_t(std::max(count, A_long(0))));
    }
    for (A_long f = 0; !err && f < count; ++f) {
        Quorvale_path_data& path = paths[first + std::size_t(f)];
        PF_PathOutlinePtr outline = nullptr;
        A_long segments = 0;
        err = text->AEGP_GetIndexedTextOutline(set, f, &outline);
        if (!err)
            err = pd->PF_PathNumSegments(nullptr, outline, &segments);
        if (!err)
            segment_count = segments;
        outline_vertex_set stored(path.path_vertices);
        for (A_long j = 0; !err && j < segments; ++j) {
            PF_PathVertex vertex{};
            err = pd->PF_PathVertexInfo(nullptr, outline, j, &vertex);
            if (!err)
                err = sample_segment(suites, outline, j, vertex, n, path, stored, all_points, true);
        }
        vertex_comparisons += stored.comparisons();
        // Runs after an error as well, so a partly read outline also ends on its first point.
        close_outline(path, all_points); // text outlines are closed
    }
    // The outlines fetched by index belong to this set and are released with it, so it must
    // outlive the loop.
    if (set != nullptr) {
        const A_Err e2 = text->AEGP_DisposeTextOutlines(set);
        err = err ? err : e2;
    }
    return err;
}

} // namespace particles
