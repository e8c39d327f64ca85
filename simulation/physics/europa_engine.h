#pragma once

// The rigid-body physics engine of one render call: particles and model meshes become bodies of a
// Bullet world that is built afresh for every computed frame and stepped by one frame; continuity
// between frames comes from the per-frame cache (one file per frame in the cache folder, plus the
// last two frames in memory).

#include <cstdint>
#include <string>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/vec.h"
#include "models/obj/obj_model.h"

struct SimInfo;

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTriangleMesh;

namespace particles {

// Stepping of one "Simulation Quality:" value (1 Medium, 2 High, 3 Very High, 4 Extreme; any other
// value counts as High).
struct physics_quality {
    std::int32_t substeps = 4;
    std::int32_t iteration_factor = 1;
};
physics_quality quality_steps(std::int32_t quality);

// The settings key of a physics run: state + 100000 a + 100000 b with unsigned 64-bit wrap-around.
// Each scaled float goes through a signed 64-bit integer (truncated toward zero; beyond its range
// clamped to it; NaN counts as 0), so the conversion is always defined.
std::uint64_t physics_settings_key(std::uint64_t state, float a, float b);
// The key of the frame's render settings: the graph state, "Gravity" and "World Scale".
std::uint64_t physics_settings_key(const SimInfo& info);

// Sets Bullet's allocation functions to the tracked allocator, once per process; every later call
// does nothing. A thread without a block list gets plain heap blocks (freed at once).
void install_physics_allocator();

// Keeps, in order, only the results whose extrapolate byte is 0.
void remove_flagged_results(std::vector<sim_result>& results);

// True when `path` opens for reading as a regular file (a symbolic link does not count).
bool file_exists(const std::string& path);

// Where a model mesh lives for the frame: the model bundle's physics index, its mesh in
// `mesh_objects` (-1 for none) and the frame's triangle mesh built from it.
struct engine_model_cache_id {
    std::int32_t model_id = -1;
    std::int32_t mesh_index = -1;
    std::int32_t triangle_mesh_index = -1;
};

// A point-to-point joint between two bodies (no operation adds one).
struct engine_joint {
    std::int32_t unused = 0;
    std::int32_t body_a = 0;
    std::int32_t body_b = 0;
};

// One frame of the cache: the key of the settings it was computed with, its frame number and its
// results in the order of the bodies in the world.
struct cached_frame {
    std::uint64_t settings_key = 0;
    std::int32_t frame = 0;
    std::vector<sim_result> results;
};

// The cache file of a frame: int32 version 1, uint64 settings key, int32 frame number, then 112-byte
// result records to the end of the file (bytes beyond the last whole record are ignored).
inline constexpr std::int32_t kPhysicsCacheVersion = 1;
inline constexpr std::size_t kPhysicsCacheHeaderBytes = 16;

class physics_engine {
public:
    virtual ~physics_engine();
    // Empties the per-frame lists.
    virtual void reset() = 0;
    // Stepping, gravity and unit scale from the render settings (gravity also into the world).
    virtual void configure() = 0;
    // Builds the Bullet world.
    virtual void create_world() = 0;
    // Frees everything create_world and the bodies allocated.
    virtual void destroy_world() = 0;
    // Creates one rigid body and returns its body index.
    virtual std::int32_t add_body(particle_info_physics& record) = 0;
    // A complete run of n frames without the cache: results of the state after the last step, their
    // positions divided by the unit scale, also copied to `out`.
    virtual void run(std::int32_t n, std::vector<sim_result>& out) = 0;
};

class europa_engine : public physics_engine {
public:
    // Reads the cache folder setting ("Cache Folder" at time 0) and sets the cache up.
    explicit europa_engine(SimInfo& info);
    // The same with the folder setting given (a render without a host, tests).
    europa_engine(SimInfo& info, const std::string& cache_path);
    europa_engine(const europa_engine&) = delete;
    europa_engine& operator=(const europa_engine&) = delete;
    ~europa_engine() override;

    void reset() override;
    void configure() override;
    void create_world() override;
    void destroy_world() override;
    std::int32_t add_body(particle_info_physics& record) override;
    void run(std::int32_t n, std::vector<sim_result>& out) override;

    // Whether physics takes part in the frame: "Simulation:" is not Off and some particle or model
    // bundle carries physics data (the frame cache is then in use).
    bool active() const { return cache_enabled; }
    // Whether a world was built during the engine's life.
    bool world_set_up() const { return world_set_up_; }

    // Mesh shapes. For a record of shape 2: size (1, 1, 1); a mesh with positions (scaled by the unit
    // scale when `scale_vertices`) is moved into mesh_objects and mesh_object indexes it; a mesh
    // without positions turns the record into a box (shape 1) with mesh_object -1. Any other shape:
    // mesh_object -1. The record's mesh pointer is cleared either way.
    void register_mesh_shape(particle_info_physics& record, bool scale_vertices);
    // The same for a mesh the caller built: taken over (moved) when it has positions.
    void register_mesh_shape(particle_info_physics& record, obj_reader::object&& mesh, bool scale_vertices);
    // Registers `mesh` (the model bundle's mesh at the render time, built by the caller) without
    // vertex scaling and appends {model_id, its mesh index or -1, unset} to model_cache_ids.
    void cache_model_mesh(obj_reader::object&& mesh, std::int32_t model_id);

    // Frame cache.
    // The frame's file: cache_folder + "/quorvale_cache.<frame>.bin".
    std::string cache_file_path(std::int32_t frame) const;
    // Writes the file through a temporary file renamed into place, never through a symbolic link.
    // False (and a status-line message) when it cannot be written.
    bool write_cache_file(const cached_frame& frame, const std::string& path);
    // True when a file of version 1 was read whole (no symbolic link; every value finite); `out`
    // is unchanged otherwise. The stored frame number is returned, not compared.
    bool read_cache_file(const std::string& path, cached_frame& out) const;
    // Puts the frame into cached_frames (two at most, oldest first; a frame already there is
    // replaced in place); the list takes over the results.
    void remember_cached_frame(cached_frame&& frame);
    // True when the frame's file exists and the frame (from memory or the file, whose stored frame
    // number must be `frame`) was loaded; its results become `results`. No key check.
    bool load_cached_frame(std::int32_t frame, cached_frame& out);
    // True when the frame is cached and valid; its results become `results` (empty when false).
    // trust_stored: any stored key is accepted (Freeze); else the key must equal the current one
    // and, with check_count and results, their number the number of records.
    bool has_valid_cached_frame(std::int32_t frame, bool check_count, bool trust_stored);
    // Computes one frame from the cached frame - 1 (restored only when its key is the current key)
    // or from fresh bodies, and with write_cache stores it (cache_frame). Nothing for frame < 0.
    void simulate_to_frame(std::int32_t frame, bool write_cache);
    // After a computed frame: polls the host's abort callback (abort_flag on a cancel), then, with a
    // cache folder, checks that results and records agree in number (abort_flag when not), fills
    // each result's identification and flag from its record, writes the frame's file and
    // remembers the frame.
    void cache_frame(std::int32_t frame);

    // The key of the current settings.
    std::uint64_t settings_key() const { return key_; }
    // Positions of the results divided by unit_scale (what the particle side reads).
    void rescale_results(std::vector<sim_result>& list) const;

    // The frame's render input (not owned).
    SimInfo* sim_info = nullptr;

    bool abort_flag = false;
    std::vector<btCollisionShape*> shapes;
    btDefaultCollisionConfiguration* configuration = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btBroadphaseInterface* broadphase = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    btDiscreteDynamicsWorld* world = nullptr;
    std::vector<btTriangleMesh*> triangle_meshes;
    std::vector<btRigidBody*> bodies;
    std::vector<sim_result> results;
    std::vector<particle_info_physics> records;
    render::vec3 gravity;
    float unit_scale = 0.0f;
    float time_step = 0.0f;
    std::int32_t substeps = 4;
    std::int32_t iteration_factor = 1;
    float margin = 0.0f;
    std::vector<obj_reader::object> mesh_objects;
    std::string cache_folder;
    std::string cache_path_setting;
    bool cache_enabled = false;
    std::vector<engine_model_cache_id> model_cache_ids;
    std::vector<engine_joint> joints;
    std::vector<cached_frame> cached_frames;
    float unit_base = 0.01f;

    // Called once per internal Bullet step of the current world (a test seam; null for none).
    void (*tick_callback)(void* user) = nullptr;
    void* tick_user = nullptr;

private:
    void set_up_cache(const std::string& cache_path);
    std::int32_t add_body_from(particle_info_physics& record, const sim_result* previous);
    std::int32_t build_triangle_mesh(const obj_reader::object& object);
    void collect_results();
    void report_cache_problem(const char* what, const std::string& path);

    std::uint64_t key_ = 0;
    bool world_set_up_ = false;
    bool list_owner_ = false;
    bool reported_ = false;
};

} // namespace particles
