#pragma once

// The records one frame of the simulation reads: the render settings, the render bundles with their
// node records, the material and model render bundles. The main effect's render job fills one
// SimInfo per frame; the bundles point at the node records (members of the graph's nodes) and never
// own them.

#include <cstdint>
#include <memory>
#include <vector>

#include "Quorvale_panel/AE/core/NodeBundle.h"
#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "framework/math/GR_ARGB.h"
#include "framework/memory/GR_MemManagedClass.h"
#include "host/include/AE_Effect.h"

class ExternalParam;
class SimEmitterData;
class SimFlowData;
class SimForceData;
class SimMaterialData;
class SimModelData;
class SimParticleData;
class SimPhysicsParamsData;
namespace particles {
struct replica_budget;
class sequence_cache;
} // namespace particles

// The active camera of the frame.
struct SimCamera {
    std::int32_t type = 0;             // host camera type; 0 for the default camera, 1 orthographic
    char name[32] = {};                // layer name, else source name; "default" without a camera layer
    std::uint8_t is_render_camera = 1; // written by the driver: not the studio camera
};

// The frame's render settings.
struct SimRenderData {
    // Time.
    float time = 0.0f;       // frame time in seconds, never negative
    float frame_rate = 0.0f; // time scale / frame duration; 0 cancels the frame
    float sim_time = 0.0f;   // written by the driver: the simulated (possibly remapped) time
    A_long current_time = 0; // host time units
    A_long local_time_step = 0;
    float comp_aspect = 1.0f;   // composition width / height
    float comp_duration = 0.0f; // seconds

    // Camera.
    A_Matrix4 camera_matrix{};              // at the frame time
    std::vector<A_Matrix4> camera_matrices; // frame time first, then one per further blur sample
    float fov = 0.0f;                       // vertical, radians
    float camera_distance = 0.0f;           // distance to the image plane (zoom), pixels
    float plane_height = 0.0f;
    float plane_width = 0.0f;
    float aperture = 0.0f;
    float focus_distance = 0.0f;
    std::uint8_t depth_of_field = 0;
    float film_size = 0.0f; // vertical
    double focal_length = 0.0;
    float blur_level = 0.0f; // blur level stream x horizontal downsample / 100
    std::uint8_t camera_layer = 0;
    SimCamera camera;

    // Rasteriser sample rows (8, 4, 1 or 2) from "Quality Settings:".
    std::int32_t quality_samples = 2;

    // Motion blur.
    std::uint8_t motion_blur_on = 0;
    std::uint8_t subframe_sample = 0;
    float samples_per_frame = 1.0f;
    float shutter_angle = 0.0f; // degrees
    float shutter_phase = 0.0f; // degrees
    float motion_blur_gain = 0.0f;
    float motion_shift = 0.0f;         // written by the driver (seconds)
    std::int32_t motion_blur_mode = 0; // written: 0 none, 1 linear motion, 2 sub-frame samples
    std::uint8_t drop_clipped = 1;     // written: clipped particles are dropped during generation
    // Written by the driver: the samples drawn per frame (generation runs per bundle); sub-frame
    // samples share a particle's opacity among them.
    std::int32_t motion_blur_samples = 1;

    // Preview, helpers, shading, shadows.
    std::uint8_t preview_on = 0;
    float particle_chance = 100.0f; // percent
    std::uint8_t draw_helpers = 0;  // "Draw Helpers": emitters and manipulators add display particles
    std::uint8_t shading = 0;       // light newborn particles
    std::uint8_t shadows_on = 0;
    float shadow_threshold = 0.0f;
    float shadow_softness = 0.0f;

    // Output.
    std::int32_t out_width = 0; // the stretched width when stretched
    std::int32_t out_height = 0;
    float stretch_factor = 1.0f; // horizontal stretch (downsample ratio x pixel aspect)
    std::uint8_t stretched = 0;  // the render goes to the stretch buffer (the factor differs from 1)
    std::int32_t out_bits = 0;   // 8, 16 or 32
    void* out_data = nullptr;
    std::int32_t out_rowbytes = 0;
    PF_EffectWorld* out_world = nullptr; // the output world or the stretch buffer's

    // Clipping.
    float min_distance = 0.0f;
    float min_fade = 0.0f;
    float max_distance = 0.0f;
    float max_fade = 0.0f;

    // Time remapping.
    float remap_time = 0.0f;
    std::uint8_t time_remapping_on = 0;

    // Physics.
    std::int32_t simulation_mode = 1; // 1 Off, 2 On, 3 Freeze
    float physics_gravity = 0.0f;
    float world_scale = 0.0f;
    std::uint8_t auto_cache = 0;
    std::int32_t simulation_quality = 0;
    float margin_threshold = 0.0f;
    std::uint64_t graph_state = 0; // the instance's stored graph state number

    // Kept by the job between renders of one instance.
    std::int32_t last_particle_count = 0;
    std::int32_t studio_model = 0;

    float hidden_value = 0.0f;
    float layer_link_value = 0.0f;
    float layer_link_value_at_0 = 0.0f;

    // Depth layers.
    std::int32_t obstruction_layer = 0; // layer ids, 0 = none
    std::int32_t zbuffer_layer = 0;
    Quorvale_Layer_generic obstruction_record;
    Quorvale_Layer_generic zbuffer_record;
    float z_map_black = 0.0f;
    float z_map_white = 0.0f;

    std::int32_t renderer_mode = 2; // 2 allows the OpenGL pass
    std::int32_t render_output = 1; // 1 Render, 2 Diffuse, 3 Depth, 4 Ambient Occlusion

    // Ambient occlusion.
    float ao_radius = 0.0f;
    float ao_intensity = 0.0f;
    float ao_gamma = 0.0f;
    std::uint8_t ao_on = 0;
    std::uint8_t ao_blur = 0;

    // Environment and lights.
    std::int32_t environment_layer = 0;
    GR_ARGB environment_colour;
    float environment_intensity = 100.0f;    // percent
    float environment_orient[3] = {0, 0, 0}; // degrees
    float lights_mix = 0.0f;

    // Layer caches of the frame. layer_texture_caches is indexed by a particle's texture layer.
    std::vector<TextureCacheData> layer_texture_caches;
    std::vector<TextureCacheData> particle_texture_caches;
    std::vector<TextureCacheData> obstruction_caches;
    std::vector<TextureCacheData> zbuffer_caches;

    std::vector<Quorvale_Light> lights;         // composition order
    std::vector<Quorvale_Layer_generic> layers; // 3D null layers, composition order
    std::uint8_t host_layers_read = 0;          // the job read the composition's layers into `layers`
    std::vector<ExternalParam*> light_matrices; // light i's layer-matrix parameter
    ExternalParam* cache_folder = nullptr;      // "Cache Folder" (arbitrary data)

    KeyInfo key_info;

    // The frame's replica budget (manipulators/replica_limits.h), shared by its generation runs;
    // without one each replica node keeps to a cap of kDefaultReplicaMemory on its own.
    std::shared_ptr<particles::replica_budget> replica_budget;

    // The births the instance carries between frames (its session's; none without one), and the
    // same while the frame holds its lease (null otherwise): only then do the runs use it.
    std::shared_ptr<particles::sequence_cache> sequence_cache;
    particles::sequence_cache* carried = nullptr;

    // Screen size of one world unit at the image plane: output height over plane height.
    double size_scale() const {
        return plane_height != 0.0f ? double(out_height) / double(plane_height) : 1.0;
    }
};

// Base of the render bundles; deleted through its virtual destructor.
class SimRenderBundle : public GR_MemManagedClass {
public:
    virtual ~SimRenderBundle() = default;
};

// A material node's render data: its record and the records of its bundle's nodes.
class SimMaterialBundleData : public SimRenderBundle {
public:
    SimMaterialData* material = nullptr;
    std::vector<SimForceData*> nodes;
};

// One mesh of a model with the material render bundle that serves it.
struct SimMeshTextureInfo {
    std::uint8_t flags = 0;      // the "defaultValues" flag of the association set
    std::uint8_t first_byte = 0; // the first byte of its mesh record: the association is switched on
    std::vector<char> name;      // a copy of the mesh's name with its terminating NUL; empty without a record
    SimMaterialBundleData* material = nullptr;
};

// A model node's render bundle.
class SimModelBundleData : public SimRenderBundle {
public:
    SimModelData* model = nullptr;
    std::vector<SimForceData*> deform_nodes;       // the model bundle's node list, bundle order
    std::vector<SimMaterialBundleData*> materials; // in the order of the bundle's material list
    std::vector<SimMeshTextureInfo> mesh_textures;
    SimPhysicsParamsData* physics_params = nullptr;
    std::vector<SimForceData*> physics_forces; // the member list (their caches outlive frames)
    std::int32_t physics_index = 0;            // written by the driver
    std::uint8_t physical = 0;                 // written by the driver
};

// One emitter-to-particle chain.
class SimBundle : public SimRenderBundle {
public:
    SimEmitterData* emitter = nullptr;
    SimParticleData* particle = nullptr;
    SimPhysicsParamsData* physics_params = nullptr;
    std::vector<SimForceData*> manipulators;         // first list: gathered walking upward
    std::vector<SimForceData*> physics_forces;       // the bundle's node array
    std::vector<SimForceData*> emitter_manipulators; // second list: gathered walking downward
    std::vector<SimFlowData*> data_nodes;            // the last one's clone shifts time and seed
    std::vector<std::int32_t> textures;              // positions in layer_texture_caches
    SimBundle* parent = nullptr;                     // source bundle of an auxiliary emitter
    std::int32_t physics_index = 0;                  // written by the driver
};

// One frame's simulation input.
struct SimInfo {
    SimInfo() = default;
    SimInfo(const SimInfo&) = delete;
    SimInfo& operator=(const SimInfo&) = delete;

    SimRenderData render_data;
    std::vector<std::unique_ptr<SimBundle>> bundles;
    std::vector<std::unique_ptr<SimMaterialBundleData>> material_bundles;
    std::vector<std::unique_ptr<SimModelBundleData>> model_bundles;
    float comp_width = 0.0f;
    float comp_height = 0.0f;
};

// Render bundles from node bundles; each returns a new bundle owned by the caller. The list pairs
// are parallel: render bundle i was made from bundle i.
std::unique_ptr<SimMaterialBundleData> ConvertMaterialBundleToRenderBundle(const MaterialBundle& bundle);
std::unique_ptr<SimModelBundleData> ConvertModelBundleToRenderBundle(
    const ModelBundle& bundle, const MaterialBundleList& material_bundles,
    const std::vector<std::unique_ptr<SimMaterialBundleData>>& material_render_bundles);
std::unique_ptr<SimBundle>
ConvertNodeBundleToRenderBundle(const NodeBundle& bundle, const ModelBundleList& model_bundles,
                                const std::vector<std::unique_ptr<SimModelBundleData>>& model_render_bundles);
// Every material, model and node bundle of `data` converted in bundle order into the three lists of
// `info`, which are replaced; a node render bundle's parent is the render bundle of the first node
// bundle that is its bundle's parent (none when that bundle is not in the list).
void ConvertBundlesToRenderBundles(const BundleData& data, SimInfo& info);
