/*
 * Steps rigid bodies in a Bullet world that is built, stepped and thrown away within one call.
 * Records and meshes are registered first; run() then plays several frames from the records'
 * starting state, while simulate_to_frame() continues from the cached previous frame, advances one
 * frame and can store the outcome. Records are added in order and results are collected in that
 * same order, which is how the cache pairs them. World objects share the thread's block list and
 * are released together. A settings key made at construction decides whether a stored frame may be
 * continued.
 */
#include "simulation/physics/europa_engine.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>
#include <btBulletDynamicsCommon.h>

#include "Quorvale_panel/AE/link/QuorvaleSuiteHandler.h"
#include "Quorvale_panel/AE/records/SimParams.h"
#include "framework/files/io/atomic_file.h"
#include "framework/files/io/checked_file.h"
#include "simulation/SimInfo.h"
#include "simulation/maths/tracked_alloc.h"
#include "simulation/stepping/host_checks.h"

static_assert(sizeof(btScalar) == 4, "the engine needs Bullet's single-precision build");
static_assert(std::endian::native == std::endian::little, "cache files are stored little-endian");

namespace particles {
namespace {

// A Bullet object of the current world, constructed in a block of the thread's block list; it is
// never destroyed on its own but released with the list.
template <class T, class... Args> T* xxx_new(Args&&... args) {
    // The allocator is told only a size, so a type that needs stricter alignment than the
    // platform's ordinary maximum must be refused at compile time.
    static_assert(alignof(T) <= alignof(std::max_align_t));
    void* block = xxx_alloc_mem(sizeof(T));
    return ::new (block) T(std::forward<Args>(args)...);
}

// Keeps NaN and infinity in a record from entering the world, where one bad body would spread them
// to the bodies it touches.
float finite_or_zero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

btVector3 to_bt(const render::vec3& v) {
    return btVector3(finite_or_zero(v.x), finite_or_zero(v.y), finite_or_zero(v.z));
}

render::vec3 from_bt(const btVector3& v) {
    return render::vec3{v.x(), v.y(), v.z()};
}

// A record's quaternion is stored (w, x, y, z); Bullet takes (x, y, z, w). A quaternion of no length
// (or not finite) stands for no rotation.
btQuaternion to_bt_rotation(const float (&q)[4]) {
    const btQuaternion r(q[1], q[2], q[3], q[0]);
    const btScalar length2 = r.length2();
    // The bound is the smallest normal float, so the division below stays finite. A stored (2, 0,
    // 0, 0) has squared length 4 and becomes the unit quaternion with w = 1.
    if (!std::isfinite(length2) || length2 < std::numeric_limits<float>::min())
        return btQuaternion(0.0f, 0.0f, 0.0f, 1.0f);
    return r / std::sqrt(length2);
}

// Writes w first, the order that to_bt_rotation() reads back.
void store_rotation(const btTransform& transform, float (&out)[4]) {
    const btQuaternion q = transform.getRotation();
    out[0] = q.w();
    out[1] = q.x();
    out[2] = q.y();
    out[3] = q.z();
}

// Casting a float outside the integer's range is undefined in C++, so out-of-range values are
// pinned to the nearest end and NaN becomes 0.
std::int64_t to_int64_clamped(float v) {
    if (std::isnan(v))
        return 0;
    // 2^63 is exact as a float; every float below it converts without overflow.
    constexpr float kLimit = 9223372036854775808.0f;
    if (v >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    // The comparison is strict because -2^63 itself fits the integer, unlike +2^63 above.
    if (v < -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

bool all_finite(const float* values, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

bool result_is_finite(const sim_result& r) {
    // Each pointer starts a run of consecutive floats, so a vector is read as x, y, z from the
    // address of its x. The sizes below must stay in the same order as these pointers.
    const float* blocks[] = {&r.position.x,         r.orientation,       &r.linear_velocity.x,
                             &r.angular_velocity.x, &r.world_position.x, r.world_orientation};
    const std::size_t sizes[] = {3, 4, 3, 3, 3, 4};
    for (std::size_t i = 0; i < 6; ++i)
        if (!all_finite(blocks[i], sizes[i]))
            return false;
    return true;
}

// Bodies whose mesh has at least one face of three or more corners and only finite positions.
bool mesh_is_usable(const obj_reader::object& mesh) {
    if (mesh.positions.empty())
        return false;
    for (const render::vec3& p : mesh.positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    // Face f owns the corners from face_starts[f] up to but not including face_starts[f + 1], so
    // the list holds one entry more than there are faces.
    for (std::int32_t f = 0; f < mesh.face_count(); ++f)
        if (mesh.face_starts[static_cast<std::size_t>(f) + 1] -
                mesh.face_starts[static_cast<std::size_t>(f)] >=
            3)
            return true;
    return false;
}

// Makes the folder; true when it was made or is there already as a folder.
bool make_folder(const std::string& path) {
    if (path.empty())
        return false;
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    // EEXIST is also reported when a plain file has that name, so the stat below must confirm a
    // folder. It follows links, so a link to a folder counts.
    if (errno != EEXIST)
        return false;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void tick(btDynamicsWorld* world, btScalar) {
    // The user info is the engine pointer that create_world() hands to setInternalTickCallback().
    // Bullet calls this after each internal substep, not once per frame.
    auto* engine = static_cast<europa_engine*>(world->getWorldUserInfo());
    if (engine != nullptr && engine->tick_callback != nullptr)
        engine->tick_callback(engine->tick_user);
}

// Reserved bytes of a stored result.
constexpr std::size_t kReserved[][2] = {{20, 4}, {25, 3}, {108, 4}};

} // namespace

// Gives the substeps per frame and the factor on the solver's iterations. Quality 3 at 25 frames
// per second means 8 substeps of 1/200 s with doubled iterations; a value without a case gets 4
// substeps and plain iterations.
physics_quality quality_steps(std::int32_t quality) {
    switch (quality) {
    case 1:
        return {1, 1};
    case 3:
        return {8, 2};
    case 4:
        return {16, 2};
    default:
        return {4, 1};
    }
}

// Each setting is scaled to units of 0.00001, cut to an integer and added with wrap-around modulo
// 2^64, so negative values are fine. State 5, gravity -9.8 and scale 100 give 5 - 980000 +
// 10000000 = 9020005.
std::uint64_t physics_settings_key(std::uint64_t state, float a, float b) {
    const auto scaled = [](float v) { return static_cast<std::uint64_t>(to_int64_clamped(v * 100000.0f)); };
    return state + scaled(a) + scaled(b);
}

std::uint64_t physics_settings_key(const SimInfo& info) {
    const SimRenderData& r = info.render_data;
    return physics_settings_key(r.graph_state, r.physics_gravity, r.world_scale);
}

// Bullet's allocator hook is global to the process, so it is set exactly once even when several
// threads create worlds. It has to be in place before the world's first Bullet allocation;
// otherwise memory would be taken from one allocator and given back to another.
void install_physics_allocator() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustom(xxx_alloc_mem, xxx_dealloc_mem); });
}

// The remaining results keep their order, which simulate_to_frame() needs to pair them with the
// records that are not new.
void remove_flagged_results(std::vector<sim_result>& list) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [](const sim_result& r) { return r.extrapolate != 0; }),
        list.end());
}

// Existence here means that the file can be opened for reading; one that cannot be opened counts
// as absent.
bool file_exists(const std::string& path) {
    const int fd = qrv_io::openForReadingNoFollow(path, nullptr);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

physics_engine::~physics_engine() = default;

// ---- Construction and lifecycle ----

// Whether any particle or model bundle of the frame carries physics data.
static bool frame_has_physics(const SimInfo& info) {
    for (const std::unique_ptr<SimBundle>& bundle : info.bundles)
        if (bundle && bundle->physics_params != nullptr)
            return true;
    for (const std::unique_ptr<SimModelBundleData>& model : info.model_bundles)
        if (model && model->physics_params != nullptr)
            return true;
    return false;
}

// The folder setting is resolved only when the frame has physics and the mode is not 1. Otherwise
// the path stays empty, which set_up_cache() takes as no folder to make.
europa_engine::europa_engine(SimInfo& info) : sim_info(&info) {
    std::string path;
    if (info.render_data.cache_folder != nullptr && info.render_data.simulation_mode != 1 &&
        frame_has_physics(info)) {
        SimParamFilePath setting;
        setting.param = info.render_data.cache_folder;
        path = setting.GetAbsoluteFilePath(0.0f);
    }
    set_up_cache(path);
}

europa_engine::europa_engine(SimInfo& info, const std::string& cache_path) : sim_info(&info) {
    set_up_cache(cache_path);
}

europa_engine::~europa_engine() {
    destroy_world();
}

void europa_engine::set_up_cache(const std::string& cache_path) {
    const SimRenderData& r = sim_info->render_data;
    // The world scale is a percentage: 50 halves unit_base. It is needed in every mode, so it is
    // set before the early returns, and meshes can be registered before configure() runs.
    unit_scale = unit_base * r.world_scale / 100.0f;
    // Every collected result is stamped with this key, even when caching is off. configure()
    // rereads gravity and scale but does not renew the key, so the settings must stay unchanged
    // while the engine is in use.
    key_ = physics_settings_key(*sim_info);
    if (r.simulation_mode == 1) {
        cache_enabled = false;
        return;
    }
    // The threshold is given in thousandths: 40 becomes a collision margin of 0.04.
    margin = r.margin_threshold / 1000.0f;
    cache_enabled = frame_has_physics(*sim_info);
    if (!cache_enabled)
        return;
    cache_path_setting = cache_path;
    // One level at a time: the parent, then the folder itself.
    const std::size_t slash = cache_path_setting.rfind('/');
    std::string parent = slash == std::string::npos ? std::string(".") : cache_path_setting.substr(0, slash);
    if (parent.empty())
        parent = '/';
    if (make_folder(parent)) {
        // The folder is recorded only once it exists. An empty cache_folder is the sign, tested by
        // the load and store methods, that there is no cache on disk.
        cache_folder.clear();
        if (!cache_path_setting.empty() && make_folder(cache_path_setting))
            cache_folder = cache_path_setting;
    }
    // An empty setting is no folder to make (the "Simulation:" switch fills it).
    if (cache_folder.empty() && !cache_path_setting.empty())
        report_cache_problem("Quorvale: The Physics Cache Folder Cannot Be Made: ", cache_path_setting);
}

void europa_engine::report_cache_problem(const char* what, const std::string& path) {
    // Once per render, on the status line rather than silently: without a cache, frames after
    // frame 0 find no previous frame, and the user would see physics restart with no reason given.
    if (reported_ || sim_info == nullptr)
        return;
    // Set before the attempt, so a host that cannot show the text is not asked again for every
    // frame.
    reported_ = true;
    const PF_InData* in = sim_info->render_data.key_info.in_data;
    if (in == nullptr || in->pica_basicP == nullptr)
        return;
    std::string text = std::string(what) + path;
    // Cut to the limit in bytes, so a long path loses its end while the message in front survives.
    if (text.size() > QRV_STATUS_TEXT_MAX)
        text.resize(QRV_STATUS_TEXT_MAX);
    // Obtaining the suite may throw, and a missing status line must not turn a cache problem into
    // a failed render.
    try {
        QuorvaleSuiteHandler companion(in->pica_basicP);
        if (companion->QRV_StatusText)
            companion->QRV_StatusText(text.c_str());
    } catch (...) {
        // The status line is best effort.
    }
}

// Drops the registered input and the last results but leaves the remembered cache frames and the
// folder alone. Mesh and model indices given out earlier are void afterwards, so meshes must be
// registered again before the next simulation.
void europa_engine::reset() {
    results.clear();
    records.clear();
    mesh_objects.clear();
    model_cache_ids.clear();
    bodies.clear();
    joints.clear();
}

void europa_engine::configure() {
    const SimRenderData& r = sim_info->render_data;
    gravity = render::vec3{0.0f, r.physics_gravity, 0.0f};
    // Bullet copies gravity into bodies as they are added, so this runs after create_world() and
    // before the first body.
    if (world != nullptr)
        world->setGravity(to_bt(gravity));
    // A zero, negative, NaN or infinite rate gives a step of 0, which the callers take as a sign
    // not to step at all; the bodies are then reported where they were placed.
    time_step = r.frame_rate > 0.0f && std::isfinite(r.frame_rate) ? 1.0f / r.frame_rate : 0.0f;
    unit_scale = unit_base * r.world_scale / 100.0f;
    const physics_quality quality = quality_steps(r.simulation_quality);
    substeps = quality.substeps;
    iteration_factor = quality.iteration_factor;
}

// The order matters: the old world goes first, then the allocator and the block list are ready
// before anything is constructed in them. Each Bullet object is built after those it receives as
// arguments.
void europa_engine::create_world() {
    destroy_world();
    install_physics_allocator();
    // Remembers whether this call opened the list, so destroy_world() frees it only in that case.
    list_owner_ = create_thread_block_list();
    btDefaultCollisionConstructionInfo info;
    // With null pools Bullet makes its own through the installed allocator, so they land in the
    // block list and vanish with the rest.
    info.m_persistentManifoldPool = nullptr;
    info.m_collisionAlgorithmPool = nullptr;
    info.m_defaultMaxPersistentManifoldPoolSize = 4096;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
    info.m_customCollisionAlgorithmMaxElementSize = 0;
    info.m_useEpaPenetrationAlgorithm = true;
    configuration = xxx_new<btDefaultCollisionConfiguration>(info);
    dispatcher = xxx_new<btCollisionDispatcher>(configuration);
    broadphase = xxx_new<btDbvtBroadphase>(nullptr);
    solver = xxx_new<btSequentialImpulseConstraintSolver>();
    world = xxx_new<btDiscreteDynamicsWorld>(dispatcher, broadphase, solver, configuration);
    // A result's motion state then describes the frame the world was stepped to.
    world->setLatencyMotionStateInterpolation(false);
    // Bullet keeps the raw pointer, so the engine must stay at the same address while its world
    // exists.
    world->setInternalTickCallback(tick, this);
    world_set_up_ = true;
}

// Forgets every pointer into the world, then frees the blocks in one go; no Bullet destructor
// runs. Calling it without a world or twice is harmless, which lets the normal path, the error
// path and the destructor share it.
void europa_engine::destroy_world() {
    triangle_meshes.clear();
    shapes.clear();
    // The bodies live in the blocks freed below: the list goes with them rather than keep pointers
    // to freed bodies until the next reset.
    bodies.clear();
    configuration = nullptr;
    dispatcher = nullptr;
    broadphase = nullptr;
    solver = nullptr;
    world = nullptr;
    // Everything above lived in blocks of the thread's list.
    if (list_owner_) {
        // Names no list, so it has to be called on the thread that created the world.
        free_thread_block_list();
        list_owner_ = false;
    }
}

// ---- Bodies ----

std::int32_t europa_engine::build_triangle_mesh(const obj_reader::object& object) {
    // The first argument asks for 32-bit indices, as 16 bits would limit a mesh to 65,536
    // vertices; the second stores three floats per vertex.
    auto* mesh = xxx_new<btTriangleMesh>(true, false);
    // Both lookups are checked, so a face that refers to a missing corner or position throws, and
    // the simulating methods then release the world and pass the error on.
    const auto corner = [&](std::int32_t t) {
        const obj_reader::triplet& c = object.triplets.at(static_cast<std::size_t>(t));
        return to_bt(object.positions.at(static_cast<std::size_t>(c.position)));
    };
    for (std::int32_t f = 0; f < object.face_count(); ++f) {
        const std::int32_t start = object.face_starts.at(static_cast<std::size_t>(f));
        const std::int32_t end = object.face_starts.at(static_cast<std::size_t>(f) + 1);
        if (end - start < 3)
            continue;
        // Corners are added in reverse. A quad 0 1 2 3 becomes the triangles 2 1 0 and 0 3 2,
        // which share the diagonal 0-2 and face the same way.
        const btVector3 p0 = corner(start), p1 = corner(start + 1), p2 = corner(start + 2);
        mesh->addTriangle(p2, p1, p0, false);
        if (end - start >= 4)
            mesh->addTriangle(p0, corner(start + 3), p2, false);
    }
    triangle_meshes.push_back(mesh);
    // The index holds only until destroy_world() empties the list.
    return static_cast<std::int32_t>(triangle_meshes.size() - 1);
}

std::int32_t europa_engine::add_body(particle_info_physics& record) {
    return add_body_from(record, nullptr);
}

// Builds one body and adds it to the current world. Without `previous` it starts from the record's
// own pose; with it, from the stored pose and velocities, while shape, mass and material still
// come from the record. Bodies of group 2 and type 0 join Bullet's group 1 with mask 2, so they
// meet only bodies in the static group, not other moving ones. The index returned is the position
// in `bodies`.
std::int32_t europa_engine::add_body_from(particle_info_physics& record, const sim_result* previous) {
    if (world == nullptr)
        throw std::logic_error("europa_engine::add_body without a world");
    // 1-3: the shape.
    btCollisionShape* shape = nullptr;
    const btVector3 size = to_bt(record.size);
    if (record.shape == 0) {
        shape = xxx_new<btSphereShape>(size.x());
    } else if (record.shape == 2) {
        btTriangleMesh* mesh = nullptr;
        btVector3 scaling(1.0f, 1.0f, 1.0f);
        // A record's own mesh had its scale worked into the vertices when it was registered, so
        // scaling stays 1. A cached model mesh is shared by several records, so each applies its
        // own size through the shape.
        if (record.cache_id == -1) {
            const obj_reader::object& object = mesh_objects.at(static_cast<std::size_t>(record.mesh_object));
            mesh = triangle_meshes[static_cast<std::size_t>(build_triangle_mesh(object))];
        } else {
            const engine_model_cache_id& id = model_cache_ids.at(static_cast<std::size_t>(record.cache_id));
            mesh = triangle_meshes.at(static_cast<std::size_t>(id.triangle_mesh_index));
            scaling = size;
        }
        if (mesh->getNumTriangles() > 0) {
            // The default configuration knows no algorithm for GImpact shapes, and without one
            // they would collide with nothing. The registration belongs to the dispatcher, which
            // is new in every world.
            btGImpactCollisionAlgorithm::registerAlgorithm(dispatcher);
            auto* gimpact = xxx_new<btGImpactMeshShape>(mesh);
            gimpact->setLocalScaling(scaling);
            gimpact->setMargin(margin);
            // Bounds are computed from the scaling and the margin, so this must come after both.
            gimpact->updateBound();
            shape = gimpact;
        } else {
            // A mesh without a triangle never reaches the mesh shape.
            shape = xxx_new<btBoxShape>(size);
        }
    } else {
        // Bullet takes half extents: a size of (1, 1, 1) makes a box two units wide.
        shape = xxx_new<btBoxShape>(size);
    }
    shapes.push_back(shape);

    // 4-6: transform, motion state, inertia, body.
    btTransform transform;
    transform.setIdentity();
    if (previous != nullptr) {
        // Uses the stepped pose, not `position`, which was read from the motion state.
        transform.setOrigin(to_bt(previous->world_position));
        transform.setRotation(to_bt_rotation(previous->world_orientation));
    } else {
        transform.setOrigin(to_bt(record.position));
        transform.setRotation(to_bt_rotation(record.orientation));
    }
    auto* motion = xxx_new<btDefaultMotionState>(transform);
    const btScalar mass = finite_or_zero(record.mass);
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // A mass of 0 makes the body static in Bullet, and its inertia must then stay zero.
    if (mass != 0.0f)
        shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, motion, shape, inertia);
    auto* body = xxx_new<btRigidBody>(info);
    if (record.type == 1) {
        // The flag must be set before the body is added, because Bullet picks the default
        // collision group from it. Deactivation is turned off since a sleeping kinematic body
        // would no longer follow its motion state.
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
    }

    // 7: material.
    body->setFriction(record.friction);
    body->setRestitution(record.bounce);
    body->setDamping(record.damp, record.damp);

    // Restored velocities, reduced by the record's force damping.
    if (previous != nullptr) {
        btVector3 linear = to_bt(previous->linear_velocity);
        btVector3 angular = to_bt(previous->angular_velocity);
        // With 0.25, a stored speed of 4 continues as 3; with 1 the body stops. Values below
        // 0.0001 leave the velocities as they were.
        if (record.damp_forces >= 0.0001f) {
            linear *= 1.0f - record.damp_forces;
            angular *= 1.0f - record.damp_forces;
        }
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
    }

    // 8: into the world.
    if (record.group == 2 && record.type == 0)
        world->addRigidBody(body, 1, 2);
    else
        world->addRigidBody(body);
    bodies.push_back(body);
    const std::int32_t index = static_cast<std::int32_t>(bodies.size() - 1);
    body->setUserIndex(index);
    // Joints and callers find the body by this index. As every record is added in order, it equals
    // the record's position in the list.
    record.body_index = index;

    // 9: motion.
    if (record.type == 1) {
        // The body itself stays at last frame's pose and only the motion state moves ahead, so
        // Bullet derives a velocity from the gap and pushes what is in the way. If the record went
        // from x = 2 to x = 2.5, the target lies 0.5 further along x.
        if (previous != nullptr) {
            btTransform moved;
            motion->getWorldTransform(moved);
            moved.setOrigin(moved.getOrigin() + (to_bt(record.position) - to_bt(previous->position)));
            moved.setRotation(to_bt_rotation(record.orientation));
            motion->setWorldTransform(moved);
        }
    } else {
        // Each plane allows movement along two axes and rotation about the third: axis 2 moves in
        // x and y and turns about z. The factors must precede the force and torque below, which
        // Bullet multiplies by them when they are applied.
        switch (record.axis) {
        case 2:
            body->setLinearFactor(btVector3(1.0f, 1.0f, 0.0f));
            body->setAngularFactor(btVector3(0.0f, 0.0f, 1.0f));
            break;
        case 3:
            body->setLinearFactor(btVector3(0.0f, 1.0f, 1.0f));
            body->setAngularFactor(btVector3(1.0f, 0.0f, 0.0f));
            break;
        case 4:
            body->setLinearFactor(btVector3(1.0f, 0.0f, 1.0f));
            body->setAngularFactor(btVector3(0.0f, 1.0f, 0.0f));
            break;
        default:
            break;
        }
        // Acts through all substeps of the next stepSimulation() call, after which Bullet clears
        // it.
        body->applyCentralForce(to_bt(record.force));
        body->applyTorque(to_bt(record.torque));
    }

    // 10: asleep until hit; a restored body only while it was at rest.
    bool sleep = record.sleep_until_hit;
    if (sleep && previous != nullptr) {
        const btVector3 linear = to_bt(previous->linear_velocity);
        const btVector3 angular = to_bt(previous->angular_velocity);
        // Squared lengths are compared, so at rest means a speed of at most 0.01. A body that was
        // hit in an earlier frame keeps moving instead of being put to sleep in mid-air.
        sleep = linear.length2() <= 0.0001f && angular.length2() <= 0.0001f;
    }
    if (sleep) {
        const int state = body->getActivationState();
        // Kinematic bodies have deactivation disabled and must keep that state.
        if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION)
            body->setActivationState(ISLAND_SLEEPING);
    }
    return index;
}

// The record only points to its mesh, so the geometry is copied and the caller's object stays
// untouched. A mesh shape without a mesh is passed on as an empty object and ends up as a box.
void europa_engine::register_mesh_shape(particle_info_physics& record, bool scale_vertices) {
    if (record.shape == 2 && record.mesh != nullptr) {
        obj_reader::object copy = *record.mesh;
        register_mesh_shape(record, std::move(copy), scale_vertices);
        return;
    }
    register_mesh_shape(record, obj_reader::object(), scale_vertices);
}

// Takes over the mesh and leaves the record with an index into mesh_objects, or -1 when it needs
// no mesh or has no usable one.
void europa_engine::register_mesh_shape(particle_info_physics& record, obj_reader::object&& mesh,
                                        bool scale_vertices) {
    record.mesh = nullptr;
    record.mesh_object = -1;
    if (record.shape != 2)
        return;
    if (!mesh_is_usable(mesh)) {
        // A box of the record's size.
        record.shape = 1;
        return;
    }
    // Reset only after the check above, because the box fallback still needs the original size.
    record.size = render::vec3{1.0f, 1.0f, 1.0f};
    if (scale_vertices)
        for (render::vec3& p : mesh.positions)
            p = p * unit_scale;
    mesh_objects.push_back(std::move(mesh));
    record.mesh_object = static_cast<std::int32_t>(mesh_objects.size() - 1);
}

// Borrows a temporary record to run the same checks. The entry is added even when the mesh is
// unusable, with mesh index -1, so that cache ids keep counting in call order. Vertices stay
// unscaled because each body brings its own size.
void europa_engine::cache_model_mesh(obj_reader::object&& mesh, std::int32_t model_id) {
    particle_info_physics record;
    record.shape = 2;
    register_mesh_shape(record, std::move(mesh), false);
    model_cache_ids.push_back({model_id, record.mesh_object, -1});
}

// ---- Stepping ----

void europa_engine::collect_results() {
    const btCollisionObjectArray& objects = world->getCollisionObjectArray();
    results.reserve(results.size() + static_cast<std::size_t>(objects.size()));
    for (int i = 0; i < objects.size(); ++i) {
        const btRigidBody* body = btRigidBody::upcast(objects[i]);
        if (body == nullptr)
            continue;
        // Starts as the body's own transform, so a body without a motion state still reports a
        // pose.
        btTransform motion_transform = body->getWorldTransform();
        if (body->getMotionState() != nullptr)
            body->getMotionState()->getWorldTransform(motion_transform);
        sim_result r;
        r.settings_key = key_;
        r.position = from_bt(motion_transform.getOrigin());
        store_rotation(motion_transform, r.orientation);
        r.linear_velocity = from_bt(body->getLinearVelocity());
        r.angular_velocity = from_bt(body->getAngularVelocity());
        r.world_position = from_bt(body->getWorldTransform().getOrigin());
        store_rotation(body->getWorldTransform(), r.world_orientation);
        results.push_back(r);
    }
}

// Converts only `position` back to the caller's units: with a unit scale of 0.5, an x of 3 becomes
// 6. The world pose stays in world units, and a scale of 0 leaves the list unchanged rather than
// dividing by it.
void europa_engine::rescale_results(std::vector<sim_result>& list) const {
    if (unit_scale == 0.0f || !std::isfinite(unit_scale))
        return;
    for (sim_result& r : list)
        r.position =
            render::vec3{r.position.x / unit_scale, r.position.y / unit_scale, r.position.z / unit_scale};
}

// Plays n frames in one world, without joints or cache, and reports the state after the last one.
// With n at 0 or below, `out` ends up empty.
void europa_engine::run(std::int32_t n, std::vector<sim_result>& out) {
    try {
        create_world();
        configure();
        for (particle_info_physics& record : records)
            add_body(record);
        results.clear();
        for (std::int32_t i = 0; i < n; ++i) {
            // Bullet carries unused time over between calls. At 24 frames per second a frame lasts
            // 2.5 steps of 1/60 s, so frames take two or three steps. The limit of 10 drops time
            // beyond 1/6 s per frame.
            if (time_step > 0.0f)
                world->stepSimulation(time_step, 10, 1.0f / 60.0f);
            if (i == n - 1)
                collect_results();
        }
        destroy_world();
    } catch (...) {
        // The world has to go before the error travels on, or its blocks would stay allocated.
        destroy_world();
        throw;
    }
    rescale_results(results);
    if (&out != &results)
        out = results;
}

// Leaves the result in `results` in world units, not rescaled as in run(), because the next frame
// compares its records with these positions. A negative frame is ignored and leaves the results as
// they were.
void europa_engine::simulate_to_frame(std::int32_t frame, bool write_cache) {
    if (frame < 0)
        return;
    results.clear();
    try {
        create_world();
        configure();
        // Needs configure() to have set the factor. The solver settings are new with each world,
        // so the factor does not build up from frame to frame.
        world->getSolverInfo().m_numIterations *= iteration_factor;
        // Triangle meshes die with their world, so the shared ones are rebuilt here, before any
        // body looks up its index.
        for (engine_model_cache_id& id : model_cache_ids)
            if (id.mesh_index >= 0)
                id.triangle_mesh_index =
                    build_triangle_mesh(mesh_objects.at(static_cast<std::size_t>(id.mesh_index)));

        bool restored = false;
        if (frame > 0) {
            results.clear();
            cached_frame previous;
            // The previous frame counts only when it was computed with the current settings.
            if (load_cached_frame(frame - 1, previous) && previous.settings_key == key_) {
                // Flagged results have no record to continue in this frame, so they go before the
                // counts are compared.
                remove_flagged_results(results);
                std::size_t restorable = 0;
                for (const particle_info_physics& record : records)
                    if (!record.keep_new)
                        ++restorable;
                // Pairing is by position alone, so the counts must agree. Five records with one
                // new need exactly four stored results; otherwise every body starts afresh.
                if (restorable == results.size()) {
                    std::size_t position = 0;
                    for (particle_info_physics& record : records) {
                        if (!record.keep_new)
                            add_body_from(record, &results[position++]);
                        else
                            add_body(record);
                    }
                    restored = true;
                }
            }
            // The stored states have been used up by now, and collect_results() would append
            // behind them.
            results.clear();
        }
        if (!restored)
            for (particle_info_physics& record : records)
                add_body(record);

        // Joints refer to bodies by index, so they can be made only after all records were added.
        for (const engine_joint& joint : joints) {
            btRigidBody* a = bodies.at(static_cast<std::size_t>(joint.body_a));
            btRigidBody* b = bodies.at(static_cast<std::size_t>(joint.body_b));
            btTransform ta, tb;
            a->getMotionState()->getWorldTransform(ta);
            b->getMotionState()->getWorldTransform(tb);
            auto* constraint = xxx_new<btPoint2PointConstraint>(*a, *b, tb.getOrigin() - ta.getOrigin(),
                                                                btVector3(0.0f, 0.0f, 0.0f));
            // Passing false lets the two linked bodies still collide with each other.
            world->addConstraint(constraint, false);
        }

        // The fixed step divides the frame evenly: 4 substeps at 25 frames per second are 1/100 s
        // each. This world is dropped after one frame, so leftover time could not be carried over.
        if (time_step > 0.0f)
            world->stepSimulation(time_step, substeps,
                                  1.0f / (static_cast<float>(substeps) * sim_info->render_data.frame_rate));
        collect_results();
        destroy_world();
    } catch (...) {
        destroy_world();
        throw;
    }
    if (write_cache)
        cache_frame(frame);
}

// ---- Frame cache ----

std::string europa_engine::cache_file_path(std::int32_t frame) const {
    return cache_folder + "/quorvale_cache." + std::to_string(frame) + ".bin";
}

bool europa_engine::write_cache_file(const cached_frame& frame, const std::string& path) {
    if (cache_folder.empty())
        return false;
    // The file is the version (4 bytes), the key (8), the frame number (4) and then the results as
    // they lie in memory. A change to the layout of sim_result therefore needs a new version
    // number.
    std::string bytes(kPhysicsCacheHeaderBytes + frame.results.size() * sizeof(sim_result), '\0');
    char* out = bytes.data();
    std::memcpy(out, &kPhysicsCacheVersion, 4);
    std::memcpy(out + 4, &frame.settings_key, 8);
    std::memcpy(out + 12, &frame.frame, 4);
    if (!frame.results.empty())
        std::memcpy(out + kPhysicsCacheHeaderBytes, frame.results.data(),
                    frame.results.size() * sizeof(sim_result));
    // Clears bytes that hold no data, so stray memory contents do not reach the file and equal
    // frames give equal bytes.
    for (std::size_t i = 0; i < frame.results.size(); ++i)
        for (const auto& [offset, width] : kReserved)
            std::memset(out + kPhysicsCacheHeaderBytes + i * sizeof(sim_result) + offset, 0, width);
    // A frame lost in a crash is computed again, and a damaged file is never read as a frame: the
    // file is renamed into place without forcing it to disk first.
    std::string error;
    qrv_io::AtomicFile file(path);
    bool written = file.open(&error);
    // A short write need not set errno; clearing it first keeps an older error from being
    // reported, and EIO stands in.
    errno = 0;
    if (written && std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size())
        written = file.fail("cannot write", errno ? errno : EIO, &error);
    if (written)
        written = file.commit(&error, false);
    if (!written) {
        report_cache_problem("Quorvale: The Physics Cache Cannot Be Written: ", path);
        return false;
    }
    return true;
}

bool europa_engine::read_cache_file(const std::string& path, cached_frame& out) const {
    std::uint64_t size = 0;
    const int fd = qrv_io::openForReadingNoFollow(path, nullptr, &size);
    if (fd < 0)
        return false;
    // Every record, header included, in one read of the whole records.
    const auto read_all = [fd](void* to, std::size_t n) {
        char* p = static_cast<char*>(to);
        while (n > 0) {
            const ssize_t got = ::read(fd, p, n);
            // A signal can interrupt the read before any data arrives; that is no failure, so it
            // is tried again.
            if (got < 0 && errno == EINTR)
                continue;
            // Zero means the file ended before the expected size, for example because it was
            // shortened after opening.
            if (got <= 0)
                return false;
            p += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    };
    bool ok = false;
    cached_frame frame;
    // No frame holds more than 2^31 bytes of records.
    constexpr std::uint64_t kLimit = std::uint64_t(1) << 31;
    char header[kPhysicsCacheHeaderBytes];
    // The first test must come first: for a shorter file the unsigned subtraction would wrap to a
    // huge number.
    if (size >= kPhysicsCacheHeaderBytes && size - kPhysicsCacheHeaderBytes <= kLimit &&
        read_all(header, sizeof header)) {
        std::int32_t version = 0;
        std::memcpy(&version, header, 4);
        if (version == kPhysicsCacheVersion) {
            std::memcpy(&frame.settings_key, header + 4, 8);
            std::memcpy(&frame.frame, header + 12, 4);
            // The division drops an incomplete record at the end.
            const std::size_t n =
                static_cast<std::size_t>((size - kPhysicsCacheHeaderBytes) / sizeof(sim_result));
            try {
                frame.results.resize(n);
                ok = n == 0 || read_all(frame.results.data(), n * sizeof(sim_result));
            } catch (const std::bad_alloc&) {
                // Caught here so that the descriptor is still closed below.
                ok = false;
            }
            if (ok)
                ok = std::all_of(frame.results.begin(), frame.results.end(), result_is_finite);
        }
    }
    ::close(fd);
    // `out` is touched only on success, so a failed read leaves the caller's frame as it was.
    if (ok)
        out = std::move(frame);
    return ok;
}

// Keeps at most two frames, enough for the previous and the current one. With 4 and 5 held, adding
// 6 drops 4; a frame already held is replaced in place.
void europa_engine::remember_cached_frame(cached_frame&& frame) {
    for (cached_frame& entry : cached_frames)
        if (entry.frame == frame.frame) {
            entry.settings_key = frame.settings_key;
            entry.results = std::move(frame.results);
            return;
        }
    if (cached_frames.size() > 1)
        cached_frames.erase(cached_frames.begin());
    cached_frames.push_back(std::move(frame));
}

// Besides `out`, this fills `results` with the stored records. It does not compare the settings
// key; that is left to the callers.
bool europa_engine::load_cached_frame(std::int32_t frame, cached_frame& out) {
    if (cache_folder.empty())
        return false;
    const std::string path = cache_file_path(frame);
    // The file is checked even when the frame is in memory, so deleting cache files also retires
    // the remembered copies.
    if (!file_exists(path))
        return false;
    const auto known = std::find_if(cached_frames.begin(), cached_frames.end(),
                                    [frame](const cached_frame& entry) { return entry.frame == frame; });
    if (known != cached_frames.end()) {
        out = *known;
    } else {
        cached_frame read;
        // A file that holds another frame is no frame.
        if (!read_cache_file(path, read) || read.frame != frame)
            return false;
        out = read;
        remember_cached_frame(std::move(read));
    }
    results = out.results;
    return true;
}

// On success the frame's records stay in `results`. With `trust_stored`, a frame that loads is
// accepted whatever its key or count; with `check_count`, a stored frame without results still
// passes.
bool europa_engine::has_valid_cached_frame(std::int32_t frame, bool check_count, bool trust_stored) {
    results.clear();
    cached_frame found;
    if (!load_cached_frame(frame, found))
        return false;
    if (trust_stored)
        return true;
    const bool valid =
        found.settings_key == key_ && (!check_count || results.empty() || results.size() == records.size());
    if (!valid)
        results.clear();
    return valid;
}

void europa_engine::cache_frame(std::int32_t frame) {
    // An aborted render may hold incomplete results, so nothing is stored and the flag tells the
    // caller.
    if (Abort_Check(*sim_info) != 0) {
        abort_flag = true;
        return;
    }
    if (cache_folder.empty())
        return;
    // The copying below pairs by index, so differing counts would attach ids to the wrong bodies.
    if (results.size() != records.size()) {
        abort_flag = true;
        return;
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        results[i].body_id = records[i].body_id;
        results[i].body_tag_a = records[i].body_tag_a;
        results[i].body_tag_b = records[i].body_tag_b;
        // The next frame reads this flag in remove_flagged_results() to leave the body out.
        results[i].extrapolate = records[i].extrapolate ? 1 : 0;
    }
    cached_frame entry;
    entry.settings_key = key_;
    entry.frame = frame;
    entry.results = results;
    // The result is not needed here: a failed write has already been reported, and the frame is
    // remembered either way. Writing comes first because the next line moves the entry away.
    write_cache_file(entry, cache_file_path(frame));
    remember_cached_frame(std::move(entry));
}

} // namespace particles
