/*
 * Builds polygon scenes in memory, either a fixed box or the contents of an OBJ file, and splits
 * their faces into triangles. A model path is first looked up in a small process-wide cache; on a
 * miss the file is parsed into an object, whose lists are then moved or converted into a scene.
 * Callers get their own copy of a scene, so only the cache is shared, and a mutex guards it. The
 * builders leave the triangle list empty, so triangulate() has to run before anything reads
 * triangles.
 */
#include "simulation/scene/simple_scene.h"

#include "models/obj/obj_reader.h"

#include <iterator>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <utility>

namespace particles {

simple_scene::simple_scene(simple_scene&& other) noexcept {
    *this = std::move(other);
}

simple_scene& simple_scene::operator=(simple_scene&& other) noexcept {
    if (this == &other)
        return *this;
    // std::exchange leaves each source list definitely empty, which a plain vector move does not
    // promise.
    vertex_normals = std::exchange(other.vertex_normals, {});
    normals = std::exchange(other.normals, {});
    texcoords = std::exchange(other.texcoords, {});
    vertices = std::exchange(other.vertices, {});
    sample_points = std::exchange(other.sample_points, {});
    faces = std::exchange(other.faces, {});
    triangles = std::exchange(other.triangles, {});
    indices = std::exchange(other.indices, {});
    area_table = std::exchange(other.area_table, {});
    vertex_count = other.vertex_count;
    loaded = other.loaded;
    bbox_min = other.bbox_min;
    bbox_max = other.bbox_max;
    bbox_valid = other.bbox_valid;
    return *this;
}

void simple_scene::add_face(const face& f) {
    faces.push_back(f);
}

void simple_scene::triangulate() {
    const auto vertex_total = static_cast<std::int64_t>(vertices.size());
    auto names_vertex = [vertex_total](std::int32_t index) { return index >= 1 && index <= vertex_total; };
    // Drops only the triangle that names a bad vertex. With 8 vertices, the quad {1, 2, 3, 9}
    // still gives (1, 2, 3) but loses (3, 9, 1).
    auto add = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
        if (!names_vertex(a) || !names_vertex(b) || !names_vertex(c))
            return;
        triangle t;
        t.vertices = {a, b, c};
        triangles.push_back(t);
    };

    for (const face& f : faces) {
        const auto& v = f.vertices;
        if (v.size() < 3)
            continue;
        add(v[0], v[1], v[2]);
        // The second half shares the diagonal between corners 1 and 3 and keeps the winding: {5,
        // 6, 7, 8} gives (5, 6, 7) and (7, 8, 5).
        if (v.size() == 4)
            add(v[2], v[3], v[0]);
    }
}

simple_scene MakeSimpleSceneBox(float a, float b, float c) {
    simple_scene scene;
    // Vertices 1 to 4 go round z = -c and 5 to 8 repeat them at z = c, so vertex n + 4 lies
    // opposite vertex n. The quads below depend on this order.
    scene.vertices = {{-a, -b, -c}, {a, -b, -c}, {a, b, -c}, {-a, b, -c},
                      {-a, -b, c},  {a, -b, c},  {a, b, c},  {-a, b, c}};

    // The faces z = -c, z = c, y = -b and y = b.
    const std::int32_t quads[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 6, 5}, {3, 4, 8, 7}};
    // Only the vertex list is filled, so box faces have empty normal and texcoord lists.
    simple_scene::face f;
    for (const auto& quad : quads) {
        f.vertices.assign(std::begin(quad), std::end(quad));
        scene.add_face(f);
    }
    scene.vertex_count = 8;
    return scene;
}

namespace {

// Scenes read lately, keyed by path, file, size and change time: a model is read once, not every
// frame.
struct cached_scene {
    std::string path;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::shared_ptr<const simple_scene> scene;
};

// Entries are ordered by last use, newest first, so the one dropped at the limit is the least
// recently used.
constexpr std::size_t kCachedScenes = 4;

std::mutex& cache_mutex() {
    static std::mutex m;
    return m;
}

std::list<cached_scene>& cache() {
    static std::list<cached_scene> entries;
    return entries;
}

} // namespace

simple_scene SimpleSceneFromModel(const std::string& path) {
    struct stat info {};
    // A path with an embedded null would be cut short by c_str(), and stat could then describe a
    // different file. Such paths, and anything but regular files, bypass the cache.
    const bool known =
        path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    const std::int64_t size = known ? static_cast<std::int64_t>(info.st_size) : 0;
    const std::int64_t mtime =
        known ? static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec : 0;
    if (known) {
        std::lock_guard<std::mutex> lock(cache_mutex());
        auto& entries = cache();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->path == path && it->inode == info.st_ino && it->size == size && it->mtime_ns == mtime) {
                // Splicing relinks the entry at the front without copying it. The scene is copied
                // for the caller while the lock is still held.
                entries.splice(entries.begin(), entries, it);
                return *entries.front().scene;
            }
        }
    }
    // Parsing runs without the lock, so a slow read does not block other threads, though two may
    // read the same file at once. The key was taken before the read: if the file changes in
    // between, its new stat no longer matches and the next call reads again.
    simple_scene scene = ReadSimpleScene(path);
    // Failed or empty models are not stored, so a file that appears later is picked up.
    if (known && scene.loaded) {
        auto shared = std::make_shared<const simple_scene>(scene);
        std::lock_guard<std::mutex> lock(cache_mutex());
        auto& entries = cache();
        // Removes the outdated entry for this path, or one another thread has just added, which
        // keeps at most one entry per path.
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->path == path) {
                entries.erase(it);
                break;
            }
        }
        entries.push_front(
            cached_scene{path, static_cast<std::uint64_t>(info.st_ino), size, mtime, std::move(shared)});
        if (entries.size() > kCachedScenes)
            entries.pop_back();
    }
    return scene;
}

simple_scene ReadSimpleScene(const std::string& path) {
    // A file that cannot be read counts as an empty model.
    obj_reader::object model;
    try {
        model = obj_reader::read_obj(path);
    } catch (const std::bad_alloc&) {
        // Running out of memory is passed on, so it is not mistaken for an empty model.
        throw;
    } catch (...) {
        // Missing, unreadable or unmappable: the model stays empty.
    }
    return SimpleSceneFromObject(model);
}

simple_scene SimpleSceneFromObject(obj_reader::object& model) {
    simple_scene scene;
    // Every list of the object is released as soon as the scene holds its contents, so the model
    // is held once, not as an object and a scene side by side.
    obj_reader::object taken = std::move(model);
    model = obj_reader::object{};

    if (taken.positions.empty()) {
        // vertex_count stays 0 here although the list holds one vertex.
        scene.vertices.push_back({0.0f, 0.0f, 0.0f});
        return scene;
    }
    scene.loaded = true;
    const auto position_total = static_cast<std::int64_t>(taken.positions.size());
    const auto normal_total = static_cast<std::int64_t>(taken.normals.size());

    // Per-vertex normals: the last corner that gives a vertex a normal wins. Corners whose
    // indices name nothing are skipped.
    if (!taken.normals.empty()) {
        // This has to come before the normals are moved into the scene below, since it reads them
        // from the object.
        scene.vertex_normals.resize(taken.positions.size());
        for (const obj_reader::triplet& t : taken.triplets) {
            if (t.normal < 0 || t.normal >= normal_total || t.position < 0 || t.position >= position_total)
                continue;
            scene.vertex_normals[static_cast<std::size_t>(t.position)] =
                taken.normals[static_cast<std::size_t>(t.normal)];
        }
    }

    // Positions and normals as read; texture coordinates with v flipped.
    scene.vertices = std::move(taken.positions);
    scene.normals = std::move(taken.normals);
    scene.texcoords.reserve(taken.texcoords.size());
    for (const render::vec2& uv : taken.texcoords)
        scene.texcoords.push_back({uv.x, 1.0f - uv.y, 0.0f});
    // Swapping with a temporary frees the memory at once; clear() would keep the capacity.
    std::vector<render::vec2>().swap(taken.texcoords);

    // Faces, with one-based indices (an absent model index -1 becomes 0).
    const auto triplet_total = static_cast<std::int64_t>(taken.triplets.size());
    simple_scene::face f;
    // Each face runs from its start to the next one, so starts {0, 3, 7} give a triangle and a
    // quad. Writing i + 1 < size also avoids unsigned wraparound on an empty list.
    for (std::size_t i = 0; i + 1 < taken.face_starts.size(); ++i) {
        const std::int64_t first = taken.face_starts[i];
        const std::int64_t end = taken.face_starts[i + 1];
        f.vertices.clear();
        f.normals.clear();
        f.texcoords.clear();
        if (first < 0 || end > triplet_total || first > end) {
            // A bad range still adds an empty face, so face numbers keep matching the object's;
            // triangulate() skips it.
            scene.faces.push_back(f);
            continue;
        }
        f.vertices.reserve(static_cast<std::size_t>(end - first));
        for (std::int64_t k = first; k < end; ++k) {
            const obj_reader::triplet& t = taken.triplets[static_cast<std::size_t>(k)];
            // Indices are not range-checked here. triangulate() filters bad vertices, but other
            // code that walks the faces must check for itself.
            f.vertices.push_back(t.position + 1);
            f.normals.push_back(t.normal + 1);
            f.texcoords.push_back(t.texcoord + 1);
        }
        scene.faces.push_back(f);
    }

    scene.vertex_count = static_cast<std::int32_t>(scene.vertices.size());
    return scene;
}

} // namespace particles
