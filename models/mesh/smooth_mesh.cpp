#include "models/mesh/smooth_mesh.h"

#include "models/mesh/spatial_sort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace model_utils {

namespace {

constexpr float position_radius = 0.01f;

render::vec3 normalised_sum(const render::vec3& sum) {
    return sum * (1.0f / std::sqrt(render::dot(sum, sum)));
}

float length(const render::vec3& v) {
    return std::sqrt(render::dot(v, v));
}

SpatialSort sort_positions(const obj_reader::mesh& mesh) {
    SpatialSort sort;
    if (!mesh.vertices.empty()) {
        sort.append_points(&mesh.vertices[0].position, mesh.vertices.size(), sizeof(obj_reader::mesh::vertex),
                           true);
    }
    return sort;
}

} // namespace

obj_reader::mesh smooth_mesh_a(obj_reader::mesh& mesh, float angle) {
    return smooth_mesh_a(mesh, angle, nullptr);
}

obj_reader::mesh smooth_mesh_a(obj_reader::mesh& mesh, float angle, std::size_t* normal_visits) {
    std::vector<obj_reader::mesh::vertex>& vertices = mesh.vertices;
    const SpatialSort sort = sort_positions(mesh);
    std::vector<render::vec3> smoothed(vertices.size(), render::vec3{});
    std::vector<std::uint32_t> near;
    std::size_t visits = 0;

    if (static_cast<double>(angle) >= 3.054) {
        // Every normal at a position counts: one sum per group of nearby corners.
        std::vector<bool> handled(vertices.size(), false);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            if (handled[i]) {
                continue;
            }
            sort.find_near(vertices[i].position, position_radius, near);
            visits += near.size();
            render::vec3 sum{};
            for (const std::uint32_t j : near) {
                if (!std::isnan(vertices[j].normal.x)) {
                    sum = sum + vertices[j].normal;
                }
            }
            const render::vec3 n = normalised_sum(sum);
            for (const std::uint32_t j : near) {
                smoothed[j] = n;
                handled[j] = true;
            }
        }
    } else {
        // Only normals within the angle of each corner's own count for it. Corners with the same
        // position bits share their neighbours, and among them corners with the same normal bits get
        // the same sum, so each such class walks its neighbours once.
        const auto c = static_cast<float>(std::cos(static_cast<double>(angle)));
        const auto passes = [c](const render::vec3& ni, float length_i, const render::vec3& nj) {
            return render::dot(ni, nj) >= c * length_i * length(nj);
        };
        std::vector<std::uint32_t> order(vertices.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = static_cast<std::uint32_t>(i);
        }
        const auto bits = [&vertices](std::uint32_t i) {
            std::array<std::uint32_t, 6> b{};
            std::memcpy(b.data(), &vertices[i].position, sizeof(render::vec3));
            std::memcpy(b.data() + 3, &vertices[i].normal, sizeof(render::vec3));
            return b;
        };
        std::sort(order.begin(), order.end(), [&bits](std::uint32_t a, std::uint32_t b) {
            const auto ba = bits(a);
            const auto bb = bits(b);
            return ba != bb ? ba < bb : a < b;
        });

        // Class members are marked with their class number + 1 while the class is worked on.
        std::vector<std::uint32_t> mark(vertices.size(), 0);
        std::uint32_t class_number = 0;
        std::vector<std::uint32_t> passing; // neighbours outside the class that pass, in order
        std::vector<std::uint32_t> members; // class members among the neighbours, in their order
        std::vector<std::size_t> before;    // per such member: the passing neighbours before it
        for (std::size_t first = 0; first < order.size();) {
            const auto position_bits = bits(order[first]);
            std::size_t position_end = first + 1;
            while (position_end < order.size() && std::equal(position_bits.begin(), position_bits.begin() + 3,
                                                             bits(order[position_end]).begin())) {
                ++position_end;
            }
            sort.find_near(vertices[order[first]].position, position_radius, near);

            for (std::size_t class_first = first; class_first < position_end;) {
                const auto class_bits = bits(order[class_first]);
                std::size_t class_end = class_first + 1;
                while (class_end < position_end && bits(order[class_end]) == class_bits) {
                    ++class_end;
                }
                const std::uint32_t representative = order[class_first];
                const render::vec3 ni = vertices[representative].normal;
                const float length_i = length(ni);
                visits += near.size();

                if (passes(ni, length_i, ni)) {
                    // Every member passes against every other and itself: one sum for all.
                    render::vec3 sum{};
                    for (const std::uint32_t j : near) {
                        if (passes(ni, length_i, vertices[j].normal)) {
                            sum = sum + vertices[j].normal;
                        }
                    }
                    const render::vec3 n = normalised_sum(sum);
                    for (std::size_t k = class_first; k < class_end; ++k) {
                        smoothed[order[k]] = n;
                    }
                } else {
                    // Members fail against each other and count only themselves, so a member's sum
                    // is that of the passing others with its own normal added at its place. Members
                    // with as many passing others before them get the same sum.
                    ++class_number;
                    for (std::size_t k = class_first; k < class_end; ++k) {
                        mark[order[k]] = class_number;
                    }
                    passing.clear();
                    members.clear();
                    before.clear();
                    for (const std::uint32_t j : near) {
                        if (mark[j] == class_number) {
                            members.push_back(j);
                            before.push_back(passing.size());
                            mark[j] = 0; // found; members left marked are not among the neighbours
                        } else if (passes(ni, length_i, vertices[j].normal)) {
                            passing.push_back(j);
                        }
                    }
                    const auto sum_with_own_at = [&](std::size_t at, bool own) {
                        render::vec3 sum{};
                        for (std::size_t p = 0; p < passing.size(); ++p) {
                            if (own && p == at) {
                                sum = sum + ni;
                            }
                            sum = sum + vertices[passing[p]].normal;
                        }
                        if (own && at == passing.size()) {
                            sum = sum + ni;
                        }
                        visits += passing.size();
                        return normalised_sum(sum);
                    };
                    // Members among the neighbours, in neighbour order (so their counts rise).
                    std::size_t last_at = passing.size() + 1;
                    render::vec3 last{};
                    for (std::size_t m = 0; m < members.size(); ++m) {
                        if (before[m] != last_at) {
                            last_at = before[m];
                            last = sum_with_own_at(last_at, true);
                        }
                        smoothed[members[m]] = last;
                    }
                    // Members that are not their own neighbours (positions that are not finite).
                    bool absent_done = false;
                    render::vec3 absent{};
                    for (std::size_t k = class_first; k < class_end; ++k) {
                        if (mark[order[k]] == class_number) {
                            if (!absent_done) {
                                absent = sum_with_own_at(0, false);
                                absent_done = true;
                            }
                            smoothed[order[k]] = absent;
                            mark[order[k]] = 0;
                        }
                    }
                }
                class_first = class_end;
            }
            first = position_end;
        }
    }

    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].normal = smoothed[i];
    }
    if (normal_visits != nullptr) {
        *normal_visits += visits;
    }
    return mesh;
}

obj_reader::mesh smooth_mesh(obj_reader::mesh& mesh, float angle, float epsilon) {
    std::vector<obj_reader::mesh::vertex>& vertices = mesh.vertices;
    const SpatialSort sort = sort_positions(mesh);
    const float c = std::cos(angle);
    const float epsilon_squared = epsilon * epsilon;
    std::vector<render::vec3> smoothed(vertices.size(), render::vec3{});
    std::vector<bool> handled(vertices.size(), false);
    std::vector<std::uint32_t> group;

    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (handled[i]) {
            continue;
        }
        // The group: candidates by projection, then by distance.
        const render::vec3 pi = vertices[i].position;
        const float d = render::dot(pi, sort.direction);
        auto it =
            std::lower_bound(sort.entries.begin(), sort.entries.end(), d - epsilon,
                             [](const SpatialSort::Entry& e, float value) { return e.projection < value; });
        group.clear();
        for (; it != sort.entries.end() && it->projection <= d + epsilon; ++it) {
            const render::vec3 delta = it->position - pi;
            if (render::dot(delta, delta) <= epsilon_squared) {
                group.push_back(it->index);
            }
        }

        // One normal for the whole group from the members within the angle.
        const render::vec3 ni = vertices[i].normal;
        render::vec3 sum{};
        for (const std::uint32_t j : group) {
            if (render::dot(ni, vertices[j].normal) >= c) {
                sum = sum + vertices[j].normal;
            }
        }
        const render::vec3 n = normalised_sum(sum);
        for (const std::uint32_t j : group) {
            smoothed[j] = n;
            handled[j] = true;
        }
    }

    for (std::size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].normal = smoothed[i];
    }
    return mesh;
}

obj_reader::model smooth_model(obj_reader::model& model, float angle, float /*unused*/) {
    for (const std::shared_ptr<obj_reader::mesh>& mesh : model.meshes) {
        if (mesh) {
            smooth_mesh_a(*mesh, angle);
        }
    }
    return model;
}

void find_close_positions(const obj_reader::mesh& mesh, const render::vec3& point, float limit,
                          std::vector<std::uint32_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const render::vec3 d = mesh.vertices[i].position - point;
        if (render::dot(d, d) <= limit) {
            out.push_back(static_cast<std::uint32_t>(i));
        }
    }
}

float ComputePositionEpsilon(const aiMesh* /*meshes*/, std::size_t /*count*/) {
    return 0.01f;
}

float ComputePositionEpsilon(const aiMesh* meshes, std::size_t count, bool /*unused*/) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    render::vec3 low{inf, inf, inf};
    render::vec3 high{-inf, -inf, -inf};
    bool any = false;
    for (std::size_t m = 0; m < count; ++m) {
        for (const render::vec3& p : meshes[m].points) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
            any = true;
        }
    }
    if (!any) {
        return 0.0f;
    }
    return 0.0001f * length(high - low);
}

} // namespace model_utils
