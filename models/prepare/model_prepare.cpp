#include "models/prepare/model_prepare.h"

#include "Quorvale_render/types/rotation.h"
#include "models/mesh/smooth_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace model_utils {

namespace {

struct box {
    render::vec3 low{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::infinity()};
    render::vec3 high{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()};

    void add(const render::vec3& p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    float largest_extent() const { return std::max({high.x - low.x, high.y - low.y, high.z - low.z}); }
};

// Steps shared with finalize_obj: matrix, size, texture projection, model and smoothing.
obj_reader::model finish(obj_reader::object& obj, const model_properties& props, box placed_box,
                         bool box_after_matrix) {
    if (props.use_matrix) {
        const render::matrix& m = props.matrix;
        if (box_after_matrix) {
            placed_box = box{};
        }
        for (render::vec3& p : obj.positions) {
            p = render::transform_point(m, p);
            if (box_after_matrix) {
                placed_box.add(p);
            }
        }
        for (render::vec3& n : obj.normals) {
            n = {m(0, 0) * n.x + m(0, 1) * n.y + m(0, 2) * n.z, m(1, 0) * n.x + m(1, 1) * n.y + m(1, 2) * n.z,
                 m(2, 0) * n.x + m(2, 1) * n.y + m(2, 2) * n.z};
        }
    }

    if (props.normalize_to_size) {
        const float extent = placed_box.largest_extent();
        const float factor = extent > 0.0f ? props.normalize_size / extent : 1.0f;
        for (render::vec3& p : obj.positions) {
            p = p * factor;
        }
    }

    if (props.uv_map_type == 2) {
        sphere_projection(obj);
    }

    obj_reader::model model(obj, props.mesh_flag);
    if (props.smooth_normals) {
        return smooth_model(model, props.smooth_threshold);
    }
    return model;
}

bool names(std::int32_t index, std::size_t count) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// Placement of the positions: scale R (F p + offset), then the snap to the centre on request.
// Returns the placed box (before the snap).
box place_positions(obj_reader::object& obj, const model_properties& props, const render::matrix& r,
                    const render::vec3& flip) {
    box placed;
    for (render::vec3& p : obj.positions) {
        const render::vec3 q{flip.x * p.x + props.offset.x, flip.y * p.y + props.offset.y,
                             flip.z * p.z + props.offset.z};
        p = particles::rotate_vector(r, q) * props.scale;
        placed.add(p);
    }
    if (props.snap_center && !obj.positions.empty()) {
        const render::vec3 centre = (placed.low + placed.high) * 0.5f;
        for (render::vec3& p : obj.positions) {
            p = p - centre;
        }
    }
    return placed;
}

} // namespace

obj_reader::model transform_obj(obj_reader::object& obj, const model_properties& props) {
    const render::matrix r = particles::euler_rotation_expanded(props.rotation);
    const render::vec3 flip{props.flip_x ? -1.0f : 1.0f, props.flip_y ? -1.0f : 1.0f,
                            props.flip_z ? -1.0f : 1.0f};

    const box placed = place_positions(obj, props, r, flip);

    // Normals by the 3x3 part of the placement, negated on request; not renormalised.
    const float sign = props.invert_normals ? -1.0f : 1.0f;
    for (render::vec3& n : obj.normals) {
        const render::vec3 f{flip.x * n.x, flip.y * n.y, flip.z * n.z};
        n = particles::rotate_vector(r, f) * props.scale * sign;
    }

    // Winding: swap the first and third corners unless exactly one of mirroring and inversion
    // already turns the faces.
    const bool mirrored = ((props.flip_x ? 1 : 0) + (props.flip_y ? 1 : 0) + (props.flip_z ? 1 : 0)) % 2 == 1;
    if (mirrored == props.invert_normals) {
        for (std::int32_t f = 0; f < obj.face_count(); ++f) {
            const std::int32_t start = obj.face_starts[static_cast<std::size_t>(f)];
            const std::int32_t stop = obj.face_starts[static_cast<std::size_t>(f) + 1];
            if (start >= 0 && stop - start >= 3 && static_cast<std::size_t>(stop) <= obj.triplets.size()) {
                std::swap(obj.triplets[static_cast<std::size_t>(start)],
                          obj.triplets[static_cast<std::size_t>(start) + 2]);
            }
        }
    }

    return finish(obj, props, placed, false);
}

void transform_model_vertices(obj_reader::object& obj, const model_properties& props) {
    const render::matrix r = particles::euler_rotation_expanded(props.rotation);
    const render::vec3 flip{props.flip_x ? -1.0f : 1.0f, props.flip_y ? -1.0f : 1.0f,
                            props.flip_z ? -1.0f : 1.0f};

    place_positions(obj, props, r, flip);

    // Normals by scale R F, negated on request, then to unit length.
    const float sign = props.invert_normals ? -props.scale : props.scale;
    for (render::vec3& n : obj.normals) {
        const render::vec3 f{flip.x * n.x, flip.y * n.y, flip.z * n.z};
        const render::vec3 t = particles::rotate_vector(r, f) * sign;
        const float length = std::sqrt(render::dot(t, t));
        n = length > 0.0f ? render::vec3{t.x / length, t.y / length, t.z / length} : render::vec3{};
    }

    // Winding: reverse every face unless exactly one of mirroring and inversion turns it already.
    const bool mirrored = (props.flip_x != props.flip_y) != props.flip_z;
    if (mirrored != props.invert_normals) {
        return;
    }
    const auto corners = static_cast<std::int64_t>(obj.triplets.size());
    for (std::int32_t f = 0; f < obj.face_count(); ++f) {
        const std::int32_t start = obj.face_starts[static_cast<std::size_t>(f)];
        const std::int32_t stop = obj.face_starts[static_cast<std::size_t>(f) + 1];
        if (start >= 0 && stop > start && stop <= corners) {
            std::reverse(obj.triplets.begin() + start, obj.triplets.begin() + stop);
        }
    }
}

obj_reader::model finalize_obj(obj_reader::object& obj, const model_properties& props) {
    box current;
    for (const render::vec3& p : obj.positions) {
        current.add(p);
    }
    return finish(obj, props, current, true);
}

void sphere_projection(obj_reader::object& obj) {
    obj.texcoords.clear();
    std::vector<std::size_t> entry; // per corner of the face: its texture coordinate
    for (std::int32_t f = 0; f < obj.face_count(); ++f) {
        const std::int32_t start = obj.face_starts[static_cast<std::size_t>(f)];
        const std::int32_t stop = obj.face_starts[static_cast<std::size_t>(f) + 1];
        if (start < 0 || stop < start || static_cast<std::size_t>(stop) > obj.triplets.size()) {
            continue;
        }

        // One coordinate per corner; remember the corner of largest u.
        obj_reader::triplet* corners = obj.triplets.data() + start;
        const std::int32_t n = stop - start;
        entry.assign(static_cast<std::size_t>(n), 0);
        std::int32_t largest = -1;
        bool complete = true;
        for (std::int32_t k = 0; k < n; ++k) {
            if (!names(corners[k].position, obj.positions.size())) {
                corners[k].texcoord = -1;
                complete = false;
                continue;
            }
            const render::vec3 p = obj.positions[static_cast<std::size_t>(corners[k].position)];
            const float length = std::sqrt(render::dot(p, p));
            const render::vec3 d{p.x / length, p.y / length, p.z / length};
            const float u = std::atan2(d.z, d.x) / 6.2831855f + 0.5f;
            const float v = 1.0f - (std::asin(std::clamp(d.y, -1.0f, 1.0f)) / 3.1415927f + 0.5f);
            entry[static_cast<std::size_t>(k)] = obj.texcoords.size();
            corners[k].texcoord = static_cast<std::int32_t>(obj.texcoords.size());
            obj.texcoords.push_back({u, v});
            if (largest < 0 || u > obj.texcoords[entry[static_cast<std::size_t>(largest)]].x) {
                largest = k;
            }
        }
        if (!complete || largest < 0 || (n != 3 && n != 4)) {
            continue;
        }

        // Seam repair, from the corner of largest u on.
        const auto u_at = [&](std::int32_t i) -> float& {
            return obj.texcoords[entry[static_cast<std::size_t>((largest + i) % n)]].x;
        };
        const auto lift_smaller = [](float& a, float& b) {
            if (std::abs(a - b) > 0.5f) {
                (a < b ? a : b) += 1.0f;
            }
        };
        if (n == 3) {
            float& u1 = u_at(0);
            float& u2 = u_at(1);
            float& u3 = u_at(2);
            const bool first = std::abs(u1 - u2) > 0.5f;
            const bool second = std::abs(u3 - u2) > 0.5f;
            if (first && second) {
                u1 = 0.0f;
                u2 = 0.1f;
                u3 = 0.2f;
            } else if (first || second) {
                lift_smaller(u1, u2);
                lift_smaller(u2, u3);
                lift_smaller(u3, u1);
            }
        } else {
            float& u1 = u_at(0);
            float& u2 = u_at(1);
            float& u3 = u_at(2);
            float& u4 = u_at(3);
            if (std::abs(u1 - u2) <= 0.5f && std::abs(u3 - u2) <= 0.5f && std::abs(u4 - u3) <= 0.5f) {
                continue;
            }
            lift_smaller(u1, u2);
            lift_smaller(u2, u3);
            lift_smaller(u3, u4);
            lift_smaller(u4, u1);
        }
    }
}

} // namespace model_utils
