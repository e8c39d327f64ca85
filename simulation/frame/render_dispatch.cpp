#include "simulation/frame/render_dispatch.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <utility>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "Quorvale_render/raster/quorvale_bitmap.h"
#include "simulation/SimInfo.h"
#include "simulation/maths/camera.h"
#include "simulation/stepping/host_checks.h"
#include "simulation/textures/layer_frame_reader.h"

namespace particles {

void make_render_regions(render_thread_data& table, int width, int height, int threads) {
    constexpr int columns = 4;
    const int bands = std::max(threads, 1);
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int band_height = height / bands;
    const int column_width = width / columns;
    table.regions.clear();
    table.regions.reserve(static_cast<std::size_t>(bands) * columns);
    for (int b = 0; b < bands; ++b) {
        const int end_y = b == bands - 1 ? height : (b + 1) * band_height;
        for (int c = 0; c < columns; ++c) {
            const int end_x = c == columns - 1 ? width : (c + 1) * column_width;
            rect_q r;
            r.top = b * band_height;
            r.left = c * column_width;
            r.bottom = std::min(end_y - 1, height);
            r.right = std::min(end_x - 1, width);
            table.regions.push_back(r);
        }
    }
    table.states.assign(table.regions.size(), 0);
}

bitmap_info layer_frame_info(const PF_LayerDef& frame) {
    bitmap_info info;
    info.width = frame.width;
    info.height = frame.height;
    info.data = frame.data;
    info.rowbytes = frame.rowbytes;
    info.bits = (frame.world_flags & PF_WorldFlag_FLOAT)  ? 32
                : (frame.world_flags & PF_WorldFlag_DEEP) ? 16
                                                          : 8;
    return info;
}

} // namespace particles

namespace {

using particles::bitmap_info;

// Bytes per pixel of a frame of `bits` per channel.
int pixel_bytes(std::int32_t bits) {
    switch (particles::pixel_kind_of(bits)) {
    case particles::pixel_kind::u8:
        return 4;
    case particles::pixel_kind::u16:
        return 8;
    case particles::pixel_kind::f32:
        return 16;
    case particles::pixel_kind::none:
        break;
    }
    return 0;
}

// A texture over `frame`, at most width x height pixels of it; false when the frame cannot serve
// as one (no pixels, no size, rows shorter than its width).
bool frame_texture(const PF_LayerDef& frame, std::int32_t width, std::int32_t height, bitmap_info& texture) {
    texture = particles::layer_frame_info(frame);
    if (frame.width > 0)
        width = std::min(width, frame.width);
    if (frame.height > 0)
        height = std::min(height, frame.height);
    texture.width = width;
    texture.height = height;
    return texture.data != nullptr && width > 0 && height > 0 &&
           static_cast<std::int64_t>(texture.rowbytes) >=
               static_cast<std::int64_t>(width) * pixel_bytes(texture.bits);
}

// Abort poll (starting thread).
void poll_abort(SimInfo& info, particles::thread_manager& manager) {
    if (Abort_Check(info) != 0)
        manager.abort();
}

// The host time of frame `k` of a texture entry. A layer-set particle's frame 0 is the layer-set
// frame at the entry's frame rate.
A_Time texture_time(const TextureCacheData& entry, const particle_info& p, std::size_t k) {
    A_Time t = entry.times[k];
    if (p.layer_set_texture && k == 0 && entry.frame_rate > 0.0f) {
        const double v = std::round(static_cast<double>(t.scale) * static_cast<double>(p.layer_set_index) /
                                    static_cast<double>(entry.frame_rate));
        if (std::isfinite(v))
            t.value =
                static_cast<A_long>(std::clamp(v, static_cast<double>(std::numeric_limits<A_long>::min()),
                                               static_cast<double>(std::numeric_limits<A_long>::max())));
    }
    return t;
}

// Runs a host job on the starting thread (through the manager) or here.
template <class Job> void on_starting_thread(particles::thread_manager* manager, Job job) {
    if (manager)
        manager->run_in_main_thread(job).wait();
    else
        job();
}

void draw_textured(const SimInfo& info, particles::bitmap& target, const particle_info& p,
                   particles::thread_manager* manager) {
    const SimRenderData& settings = info.render_data;
    render::vec3 c[4] = {p.corners[0], p.corners[1], p.corners[2], p.corners[3]};
    if (p.shape_kind == 2 && p.mirror) {
        std::swap(c[0], c[1]);
        std::swap(c[2], c[3]);
    }
    const std::vector<TextureCacheData>& caches =
        p.layer_set_texture ? settings.particle_texture_caches : settings.layer_texture_caches;
    if (p.texture_layer < 0 || static_cast<std::size_t>(p.texture_layer) >= caches.size() ||
        p.texture_frame < 0)
        return;
    const TextureCacheData& entry = caches[static_cast<std::size_t>(p.texture_layer)];
    const auto k = static_cast<std::size_t>(p.texture_frame);
    // An entry that is not valid is never drawn, so it is never checked out either.
    if (!entry.valid)
        return;

    auto draw = [&](const bitmap_info& texture) {
        target.draw_textured_quad(c[0], c[1], c[2], c[3], texture, static_cast<double>(p.blur_margin),
                                  p.colour, p.light_level, p.transfer_mode, p.lit != 0, p.texture_colour_use,
                                  p.base_colour, p.added_colour);
    };

    if (entry.no_checkout) {
        bitmap_info texture;
        if (k < entry.views.size() && frame_texture(entry.views[k], entry.width, entry.height, texture))
            draw(texture);
        return;
    }
    if (k >= entry.times.size())
        return;

    // The reader lives on the worker's stack; the starting thread checks the frame out and in.
    layer_frame_reader reader(settings.key_info, entry.item);
    const A_Time time = texture_time(entry, p, k);
    on_starting_thread(manager, [&reader, time] { reader.checkout_at(time); });

    // The frame goes back on every path, a failed draw included.
    struct release_guard {
        layer_frame_reader& reader;
        particles::thread_manager* manager;
        ~release_guard() {
            if (!reader.holding())
                return;
            try {
                on_starting_thread(manager, [this] { reader.release(); });
            } catch (...) {
                // The release job could not be queued: the frame stays with the host until the
                // render ends.
                reader.forget();
            }
        }
    } guard{reader, manager};

    bitmap_info texture;
    if (!reader.failed() &&
        frame_texture(reader.frame(), reader.frame().width, reader.frame().height, texture))
        draw(texture);
}

// The sort key of a particle: its screen depth, larger drawn first. A depth that is not a number
// sorts as the nearest, so the order stays a strict weak one.
float depth_key(float z) {
    return std::isnan(z) ? -std::numeric_limits<float>::infinity() : z;
}

// The radix of a depth key: unsigned, larger for a nearer key, so that ascending radices give the
// far to near order; the two zeros share one.
std::uint32_t far_to_near_radix(float depth) {
    const float key = depth_key(depth) + 0.0f; // -0 + 0 is +0
    const auto bits = std::bit_cast<std::uint32_t>(key);
    const std::uint32_t ascending = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return ~ascending;
}

// Sorts `list` far to near, equal depths in list order: the order of std::stable_sort with
// a.depth > b.depth (keys as depth_key gives them), by a least-significant-digit radix sort of
// four byte passes, a pass whose byte all entries share skipped. `scratch` is its second buffer.
void sort_far_to_near(std::vector<particle_info_compact>& list, std::vector<particle_info_compact>& scratch) {
    constexpr std::size_t kRadixFrom = 64;
    if (list.size() < kRadixFrom) {
        std::stable_sort(list.begin(), list.end(),
                         [](const particle_info_compact& a, const particle_info_compact& b) {
                             return depth_key(a.depth) > depth_key(b.depth);
                         });
        return;
    }
    // 1. The four bytes' histograms in one pass.
    std::array<std::array<std::size_t, 256>, 4> counts{};
    for (const particle_info_compact& e : list) {
        const std::uint32_t radix = far_to_near_radix(e.depth);
        for (int d = 0; d < 4; ++d)
            ++counts[static_cast<std::size_t>(d)][(radix >> (8 * d)) & 0xFFu];
    }
    // 2. A stable scatter per byte, low byte first.
    scratch.resize(list.size());
    for (int d = 0; d < 4; ++d) {
        std::array<std::size_t, 256>& count = counts[static_cast<std::size_t>(d)];
        if (std::find(count.begin(), count.end(), list.size()) != count.end())
            continue;
        std::size_t at = 0;
        for (std::size_t& c : count)
            at += std::exchange(c, at);
        const int shift = 8 * d;
        for (const particle_info_compact& e : list)
            scratch[count[(far_to_near_radix(e.depth) >> shift) & 0xFFu]++] = e;
        list.swap(scratch);
    }
}

} // namespace

namespace particles {

// The particles each region draws, gathered once per render by its workers side by side: the sort
// records are cut into slices in order, each worker takes slices and appends each record's particle
// to its slice's list of every region the record's rectangle touches; a region's list is then its
// slices' lists in slice order, so in record order. The workers draw only once every slice is done.
struct region_gathering {
    region_gathering(const std::vector<rect_q>& regions, std::size_t records);

    // Takes slices until none is left, then waits until every slice is done. False when the render
    // ends first (the manager aborted, or another worker's gathering failed).
    bool gather(const std::vector<particle_info>& particles, std::vector<particle_info_sort>& records,
                thread_manager& manager);

    // Region r's particles in record order.
    void region_list(int r, std::vector<particle_info_compact>& list) const;

private:
    // The regions as a grid (as make_render_regions cuts them): bands and columns, each sorted and
    // disjoint, and the region of each cell (-1 for none). Without one, every record is tested
    // against every region.
    struct grid {
        bool valid = false;
        std::vector<std::int32_t> band_top, band_bottom, column_left, column_right;
        std::vector<int> cell_region; // band * columns + column
    };
    static grid make_grid(const std::vector<rect_q>& regions);

    void gather_slice(std::size_t slice, const std::vector<particle_info>& particles,
                      std::vector<particle_info_sort>& records);

    const std::vector<rect_q> regions_;
    const grid grid_;
    const std::size_t record_count_;
    const std::size_t slice_size_;
    const std::size_t slice_count_;
    std::atomic<std::size_t> next_slice_{0};
    std::vector<std::vector<std::vector<particle_info_compact>>> lists_; // [slice][region]
    std::mutex mutex_;
    std::condition_variable done_;
    std::size_t slices_done_ = 0; // under mutex_
    bool failed_ = false;         // under mutex_
};

namespace {

// Records per slice: enough to keep the per-slice lists few, small enough for many workers.
constexpr std::size_t kSliceRecords = 16384;

} // namespace

region_gathering::region_gathering(const std::vector<rect_q>& regions, std::size_t records)
    : regions_(regions), grid_(make_grid(regions)), record_count_(records), slice_size_(kSliceRecords),
      slice_count_((records + kSliceRecords - 1) / kSliceRecords),
      lists_(slice_count_, std::vector<std::vector<particle_info_compact>>(regions.size())) {}

region_gathering::grid region_gathering::make_grid(const std::vector<rect_q>& regions) {
    grid g;
    // 1. The distinct row and column spans of the drawn (non-empty) regions.
    std::vector<std::pair<std::int32_t, std::int32_t>> rows, columns;
    for (const rect_q& r : regions)
        if (!r.empty()) {
            rows.emplace_back(r.top, r.bottom);
            columns.emplace_back(r.left, r.right);
        }
    const auto distinct = [](std::vector<std::pair<std::int32_t, std::int32_t>>& spans) {
        std::sort(spans.begin(), spans.end());
        spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
        for (std::size_t i = 1; i < spans.size(); ++i)
            if (spans[i].first <= spans[i - 1].second)
                return false;
        return true;
    };
    if (!distinct(rows) || !distinct(columns))
        return g;
    // 2. Each drawn region in a cell of its own.
    g.cell_region.assign(rows.size() * columns.size(), -1);
    for (std::size_t k = 0; k < regions.size(); ++k) {
        const rect_q& r = regions[k];
        if (r.empty())
            continue;
        const auto row =
            std::lower_bound(rows.begin(), rows.end(), std::make_pair(r.top, r.bottom)) - rows.begin();
        const auto column =
            std::lower_bound(columns.begin(), columns.end(), std::make_pair(r.left, r.right)) -
            columns.begin();
        int& cell =
            g.cell_region[static_cast<std::size_t>(row) * columns.size() + static_cast<std::size_t>(column)];
        if (cell != -1)
            return grid{};
        cell = static_cast<int>(k);
    }
    for (const auto& [top, bottom] : rows) {
        g.band_top.push_back(top);
        g.band_bottom.push_back(bottom);
    }
    for (const auto& [left, right] : columns) {
        g.column_left.push_back(left);
        g.column_right.push_back(right);
    }
    g.valid = true;
    return g;
}

bool region_gathering::gather(const std::vector<particle_info>& particles,
                              std::vector<particle_info_sort>& records, thread_manager& manager) {
    for (std::size_t slice = next_slice_.fetch_add(1); slice < slice_count_;
         slice = next_slice_.fetch_add(1)) {
        try {
            if (!manager.aborted())
                gather_slice(slice, particles, records);
        } catch (...) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                failed_ = true;
            }
            done_.notify_all();
            throw;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (++slices_done_ == slice_count_)
            done_.notify_all();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // An abort is polled: the manager does not signal it.
    while (slices_done_ < slice_count_ && !failed_ && !manager.aborted())
        done_.wait_for(lock, std::chrono::milliseconds(5));
    return slices_done_ == slice_count_ && !failed_;
}

void region_gathering::gather_slice(std::size_t slice, const std::vector<particle_info>& particles,
                                    std::vector<particle_info_sort>& records) {
    std::vector<std::vector<particle_info_compact>>& lists = lists_[slice];
    const std::size_t first = slice * slice_size_;
    const std::size_t end = std::min(first + slice_size_, std::min(record_count_, records.size()));
    for (std::size_t i = first; i < end; ++i) {
        particle_info_sort& s = records[i];
        if (s.flag != 0)
            continue;
        // Region k takes the record when the rectangles meet; one that holds it wholly marks it done.
        const auto take = [&](int k) {
            const rect_q& region = regions_[static_cast<std::size_t>(k)];
            if (s.left > region.right || s.right < region.left || s.bottom < region.top ||
                s.top > region.bottom)
                return;
            if (s.left >= region.left && s.right <= region.right && s.bottom <= region.bottom &&
                s.top >= region.top)
                s.flag = 1;
            if (s.index < 0 || static_cast<std::size_t>(s.index) >= particles.size())
                return;
            const particle_info& p = particles[static_cast<std::size_t>(s.index)];
            lists[static_cast<std::size_t>(k)].push_back({&p, depth_key(p.position.z)});
        };
        if (!grid_.valid) {
            for (std::size_t k = 0; k < regions_.size(); ++k)
                if (!regions_[k].empty())
                    take(static_cast<int>(k));
            continue;
        }
        // The bands and columns the record's rows and columns meet, from the first that ends at or
        // after its start.
        const std::size_t columns = grid_.column_left.size();
        const std::size_t band0 = static_cast<std::size_t>(
            std::lower_bound(grid_.band_bottom.begin(), grid_.band_bottom.end(), s.top) -
            grid_.band_bottom.begin());
        const std::size_t column0 = static_cast<std::size_t>(
            std::lower_bound(grid_.column_right.begin(), grid_.column_right.end(), s.left) -
            grid_.column_right.begin());
        for (std::size_t b = band0; b < grid_.band_top.size() && grid_.band_top[b] <= s.bottom; ++b)
            for (std::size_t c = column0; c < columns && grid_.column_left[c] <= s.right; ++c) {
                const int k = grid_.cell_region[b * columns + c];
                if (k >= 0)
                    take(k);
            }
    }
}

void region_gathering::region_list(int r, std::vector<particle_info_compact>& list) const {
    list.clear();
    const auto k = static_cast<std::size_t>(r);
    std::size_t size = 0;
    for (const auto& slice : lists_)
        size += slice[k].size();
    list.reserve(size);
    for (const auto& slice : lists_)
        list.insert(list.end(), slice[k].begin(), slice[k].end());
}

} // namespace particles

int find_free_render_region(particles::render_thread_data& table, SimInfo&) {
    std::lock_guard<std::mutex> lock(table.mutex);
    const std::size_t n = std::min(table.regions.size(), table.states.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (table.states[i] == 0) {
            table.states[i] = 1;
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(table.regions.size());
}

void particle_thread_manager(SimInfo& info, const particles::bitmap_info& output,
                             std::shared_ptr<particles::z_buffer> depth,
                             const std::vector<particle_info>& particles,
                             std::vector<particle_info_sort>& sort_records,
                             particles::render_thread_data& regions, particles::thread_manager& manager) {
    std::shared_ptr<particles::region_gathering> gathering;
    {
        std::lock_guard<std::mutex> lock(regions.mutex);
        if (!regions.gathering)
            regions.gathering =
                std::make_shared<particles::region_gathering>(regions.regions, sort_records.size());
        gathering = regions.gathering;
    }
    if (!gathering->gather(particles, sort_records, manager))
        return;

    const int count = static_cast<int>(regions.regions.size());
    const int sample_rows = info.render_data.quality_samples;
    std::vector<particle_info_compact> list;
    std::vector<particle_info_compact> scratch;
    for (int r = find_free_render_region(regions, info); r < count && !manager.aborted();
         r = find_free_render_region(regions, info)) {
        manager.run_in_main_thread([&info, &manager] { poll_abort(info, manager); });
        const particles::rect_q region = regions.regions[static_cast<std::size_t>(r)];
        if (region.empty())
            continue;

        gathering->region_list(r, list);
        if (list.empty())
            continue;
        sort_far_to_near(list, scratch);
        const render::rectangle rect{region.left, region.top, region.right, region.bottom};
        particle_thread_render(info, particles::make_quorvale_bitmap(output, rect, depth, sample_rows), list,
                               &manager);
    }
}

void particle_thread_render(SimInfo& info, std::shared_ptr<particles::bitmap> target,
                            const std::vector<particle_info_compact>& list,
                            particles::thread_manager* manager) {
    if (!target)
        return;
    particles::bitmap& out = *target;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i % 10000 == 0 && manager && manager->aborted())
            return;
        const particle_info* p = list[i].particle;
        if (!p)
            continue;
        switch (p->shape_kind) {
        case 0: {
            const double radius = p->size;
            const double softness = p->softness;
            const int mode = p->transfer_mode;
            out.draw_disc(&p->position, &radius, &softness, &p->colour, &mode);
            break;
        }
        case 1:
        case 2:
            draw_textured(info, out, *p, manager);
            break;
        case 3: {
            const double blur = p->blur_margin;
            if (p->triangle)
                out.draw_flat_triangle(p->corners[0], p->corners[1], p->corners[2], p->colour, blur,
                                       p->transfer_mode, p->lit != 0, p->light_level);
            else
                out.draw_flat_quad(p->corners[0], p->corners[1], p->corners[2], p->corners[3], p->colour,
                                   blur, p->transfer_mode, p->lit != 0, p->light_level);
            break;
        }
        default:
            // Model instances are drawn by the OpenGL pass only.
            break;
        }
    }
}

void particle_draw_z_buffer(SimInfo& info, std::shared_ptr<particles::z_buffer> depth) {
    const SimRenderData& settings = info.render_data;
    if (!depth || settings.obstruction_caches.empty())
        return;
    const TextureCacheData& entry = settings.obstruction_caches.front();
    if (!entry.valid || entry.views.empty() || !entry.views.front().data)
        return;
    const PF_LayerDef& frame = entry.views.front();
    const float w = static_cast<float>(frame.width);
    const float h = static_cast<float>(frame.height);
    const render::vec3 local[4] = {{0.0f, 0.0f, 0.0f}, {w, 0.0f, 0.0f}, {w, h, 0.0f}, {0.0f, h, 0.0f}};

    // Layer to world: the host matrix (row vectors, translation in the last row) in float.
    const A_Matrix4& layer = settings.obstruction_record.matrix;
    const render::matrix to_world = from_a_matrix(layer);
    const render::matrix camera =
        build_matrix(settings.out_width, settings.out_height, settings.camera_matrix,
                     settings.camera_distance, settings.plane_height);
    render::vec3 corners[4];
    for (int i = 0; i < 4; ++i) {
        const render::vec4 p = to_world * render::vec4{local[i].x, local[i].y, local[i].z, 1.0f};
        const render::vec3 world{p.x / p.w, p.y / p.w, p.z / p.w};
        // Screen x and y, and the camera depth that particles carry, so that the buffer holds
        // 1 / depth for the layer as it does for them.
        corners[i] = project_point(camera, world);
    }
    depth->draw_depth_quad(corners[0], corners[1], corners[2], corners[3],
                           particles::layer_frame_info(frame));
}

void particle_draw_external_z_buffer(SimInfo& info, std::shared_ptr<particles::z_buffer> depth) {
    const SimRenderData& settings = info.render_data;
    if (!depth || settings.zbuffer_caches.empty())
        return;
    const TextureCacheData& entry = settings.zbuffer_caches.front();
    if (!entry.valid || entry.views.empty() || !entry.views.front().data)
        return;
    // The frame keeps its own pixel depth: the depth buffer reads only frames of the output's.
    depth->load_external_depth(particles::layer_frame_info(entry.views.front()), settings.z_map_white,
                               settings.z_map_black);
}

int PrintInfoRender(SimInfo& info, const char* format, int n) {
    // The status line is best effort: a rendered frame stays rendered.
    Print_Status_Text(info.render_data, format, n);
    return 0;
}
