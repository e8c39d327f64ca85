#pragma once

#include <cstddef>
#include <cstdint>

#include "Quorvale_render/types/pixel.h"
#include "Quorvale_render/types/vec.h"

// The particle record and the records that travel beside it. It lives in the render layer
// because both renderers read it; the simulation above fills it.

namespace obj_reader {
struct object;
}

// One simulated particle: a plain record with no virtual operations, copied by value. Flags are
// bytes holding 0 or 1. After projection, position holds screen x, screen y (pixels) and depth,
// and each corner {x, y, w} the pixel position and homogeneous w of a quad corner.
struct particle_info {
    std::uint32_t random_state = 1;  // Park-Miller state, 1 .. 2^31 - 2
    render::vec3 position;           // world position; screen x, y and depth after projection
    render::vec3 world_position;     // copy of the world position
    render::vec3 birth_position;     // position at the birth time
    render::vec3 previous_position;  // world position one sub-step before the target time
    render::vec3 velocity;           // world units per second
    float size = 0.0f;               // world size; screen size (disc radius) after projection
    float aspect = 0.0f;             // height / width of a quad
    float base_size = 0.0f;          // previous size: size before projection, copied by apply_all
    render::rgba<float> colour;      // A, R, G, B in 0..1; A is the opacity
    render::vec3 corners[4];         // quad corners (offsets, then {x, y, w} on screen)
    std::uint8_t mirror = 0;         // winding: corners 0, 1, 2 turn clockwise on screen (textured
                                     // quads draw with corners 0/1 and 2/3 swapped)
    std::uint8_t triangle = 0;       // the quad is a triangle (corner 3 repeats corner 2)
    std::uint8_t face = 0;           // a face: corners hold offsets from the position (model and
                                     // replica faces)
    double age_with_offset = 0.0;    // age + the motion-blur shift (seconds)
    double age = 0.0;                // target time - birth time, at least 0 (seconds)
    double random_value = 0.0;       // unit draw made at birth, in [0, 1)
    double life = 0.0;               // seconds
    float softness = 0.0f;           // feather, 0..1
    float blur_margin = 0.0f;        // extra blur; grows the drawn extent (sort rectangle margin)
    float blur_radius = 0.0f;        // depth-of-field blur radius in pixels, 0 for none
    std::int32_t transfer_mode = 1;  // 1 normal, 2 add, 3 screen, 4 stencil, 6 colour only
    std::int32_t shape_kind = 0;     // 0 disc, 1 textured quad, 2 with a dark side, 3 flat, 4 model
    std::int32_t texture_layer = 0;  // layer source id; the model number for shape kind 4
    std::int32_t texture_frame = 0;  // frame index in the texture layer's cached frames
    std::int32_t source_index = 0;   // index of the emitting light (light emitters)
    render::vec2 phase{-1.0f, 0.0f}; // path phase or texture coordinates; -1 first = none
    render::vec3 rotation;           // X, Y, Z angles in radians
    // The record's two quaternions (w, x, y, z): the first is the particle's own orientation
    // (spin, physics results, turbulence, map rotation), the second its orientation along a path
    // or towards a target (motion, transform, replica, bend, twist).
    float orientation[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float path_orientation[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float light_level = 0.0f;              // specular sum from lighting
    render::vec3 normal;                   // normal of the emitting surface or outward direction
    std::int32_t texture_frame_offset = 0; // added to a random texture frame
    std::uint8_t lit = 0;                  // lighting was applied
    std::uint8_t drawn_as_model = 0;       // the OpenGL model pass drew it; the software pass skips it
    std::uint8_t discard = 0;              // not drawn (not born, dead, zero size or opacity)
    std::uint8_t shadow_copy = 0;          // set on shadow copies
    std::uint8_t clipped = 0;              // outside the near or far distance
    std::int32_t texture_colour_use = 0;   // 1 Default, 2 Alpha, 3 Lightness
    render::rgba<float> base_colour;       // the colour before lighting (A, R, G, B)
    render::rgba<float> added_colour;      // reflection colour from lighting (A, R, G, B)
    float noise[3] = {0.0f, 0.0f, 0.0f};   // turbulence noise values, cleared at birth
    std::uint8_t layer_set_texture = 0;    // the texture comes from the particle's layer set
    std::int32_t layer_set_index = 0;      // layer-set frame, or the model face index for "Face"
    float noise_value = 0.0f;              // the particle noise value (replica counts)
    std::uint8_t last_copy = 0;            // last-copy mark of the replica passes
};

// Far particles first: true when a's depth is greater than b's.
inline bool operator<(const particle_info& a, const particle_info& b) {
    return a.position.z > b.position.z;
}

// A particle and its screen depth, sorted stably by depth (larger first) for the software render.
struct particle_info_compact {
    const particle_info* particle = nullptr;
    float depth = 0.0f;
};

// The inclusive screen rectangle a particle can touch, made per drawable particle before the
// software render; the tiled dispatch culls and distributes particles by it.
struct particle_info_sort {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = -1;
    std::int32_t right = -1;
    std::uint8_t flag = 0;   // done mark: render workers read and write it through std::atomic_ref
    std::int32_t index = -1; // the particle's index in the frame's list

    particle_info_sort() = default;
    // Fills the record from a projected particle. A shape kind without a screen extent gives an
    // empty rectangle (bottom < top, right < left), so the particle is culled.
    particle_info_sort(const particle_info& particle, std::int32_t index);

    bool empty() const { return bottom < top || right < left; }
};

namespace particles {

// The rigid-body record of one body, made from a particle or a model bundle and read by the
// physics engine. body_id, body_tag_a and body_tag_b identify the body in its results.
struct particle_info_physics {
    std::int32_t body_id = 0;        // physics_index of the bundle or model bundle
    std::int32_t body_tag_a = 0;     // birth counter of the particle (0 for models)
    std::int32_t body_tag_b = 0;     // emission point index (0 for models)
    std::int32_t particle_index = 0; // index of the owning particle in the frame's list
    std::int32_t mesh_object = -1;   // index into the engine's mesh objects, or -1
    bool keep_new = false;           // always created fresh (born in the run's last sub-step)
    bool extrapolate = false;        // dies before the next frame; copied into the results' flag
    std::int32_t cache_id = -1;      // index into the engine's model cache ids, or -1
    std::int32_t body_index = -1;    // the body's index in the engine's world, set when added
    std::int32_t type = 0;           // 1 kinematic, any other value dynamic
    std::int32_t shape = 0;          // 0 sphere, 2 mesh, any other value box
    std::int32_t group = 0;
    std::int32_t axis = 0; // plane lock: 2 XY, 3 YZ, 4 XZ, other free
    float mass = 0.0f;     // 0 makes a static body
    float bounce = 0.0f;
    float friction = 0.0f;
    float damp = 0.0f;
    float damp_forces = 0.0f;
    bool sleep_until_hit = false;
    render::vec3 position;                           // world units (times the engine's unit scale once added)
    float orientation[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // (w, x, y, z)
    render::vec3 velocity;                           // world units per second
    // The birth's two per-sub-step physics values of the generation context, as they were when the
    // record was filled; carried with the body, not read by the engine.
    float transient_a = 0.0f;
    float transient_b = 0.0f;
    render::vec3 force;                       // applied once when the body is created
    render::vec3 torque;                      // applied once when the body is created
    render::vec3 size;                        // sphere radius, box half extents or mesh scaling
    const obj_reader::object* mesh = nullptr; // the model's mesh for a mesh shape, not owned
};

// One body's state after a physics frame, stored raw (little-endian) in the physics cache file.
struct sim_result {
    std::uint64_t settings_key = 0; // cache key of the run that made it
    std::int32_t body_id = 0;
    std::int32_t body_tag_a = 0; // birth index; the physics replay matches particles by it
    std::int32_t body_tag_b = 0; // point index
    std::uint8_t reserved0[4] = {};
    std::uint8_t extrapolate = 0; // moved along its velocity for motion blur; not resumed from
    std::uint8_t reserved1[3] = {};
    render::vec3 position; // engine units (divided by the unit scale when read back)
    float orientation[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // (w, x, y, z)
    render::vec3 linear_velocity;
    render::vec3 angular_velocity;
    render::vec3 world_position; // origin of the body's own world transform
    float world_orientation[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    std::uint8_t reserved2[4] = {};
};

static_assert(sizeof(sim_result) == 112);
static_assert(offsetof(sim_result, body_id) == 8);
static_assert(offsetof(sim_result, body_tag_b) == 16);
static_assert(offsetof(sim_result, extrapolate) == 24);
static_assert(offsetof(sim_result, position) == 28);
static_assert(offsetof(sim_result, orientation) == 40);
static_assert(offsetof(sim_result, linear_velocity) == 56);
static_assert(offsetof(sim_result, angular_velocity) == 68);
static_assert(offsetof(sim_result, world_position) == 80);
static_assert(offsetof(sim_result, world_orientation) == 92);

} // namespace particles
