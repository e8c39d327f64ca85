#pragma once

// The studio camera and the display particles of model bundles. A composition camera whose name
// begins with "Quorvale Studio" turns the frame into a model viewer: nothing is simulated and the
// model selected in the editor is shown. Model bundles that no particle node uses show one display
// particle each in every motion-blur sample of an ordinary frame.

#include <cstdint>
#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"
#include "simulation/stepping/motion_idx.h"

class SimBundle;
class SimModelBundleData;
class SimParticleData;
struct SimCamera;
struct SimInfo;

// The name every studio camera begins with (compared case-sensitively).
inline constexpr char kStudioCameraName[] = "Quorvale Studio";

// The random state every display particle of a model starts from.
inline constexpr std::uint32_t kModelParticleRandomState = 1002690429u;

// Axis markers of the studio: this many steps of kStudioAxisSpacing units each way along each axis.
inline constexpr std::int32_t kStudioAxisSteps = 200;
inline constexpr float kStudioAxisSpacing = 10.0f;

// True (a rendering camera) unless the camera's name begins with kStudioCameraName; the answer is
// also stored in the camera's is_render_camera byte.
bool is_render_cam(SimCamera& camera);

// The model bundle of this frame that `entry` (an entry of a particle record's model list) names;
// null for an entry that is none of the frame's model bundles.
SimModelBundleData* frame_model_bundle(const SimInfo& info, const void* entry);

// Model numbering starts again: every model bundle's physics_index becomes 0.
void ClearModelNodesState(SimInfo& info);

// The model bundles attached to `particle` draw through its bundle: physics_index -1, not physical.
void PreflightModelNodes(SimInfo& info, SimParticleData* particle);

// The display particle of model number `model`, placed at the centre of the camera's image plane:
// a model instance (shape kind 4) of size 1 and opaque white, unrotated.
particle_info model_display_particle(const SimInfo& info, std::int32_t model);

// The display particle of a model bundle that stands on its own: for every sample k below
// `sample_count`, one range of its own in sample k holding one display particle of `model`, with the
// model bit set. Nothing for a count below 1; samples beyond the list are not touched. `camera` is
// not used.
void add_model_particle(SimInfo& info, std::vector<particle_info>& particles,
                        std::vector<motion_idx>& samples, const render::matrix& camera, int model,
                        int sample_count);

// The studio's one range, in sample 0: the display particle of `model`, then, with "Draw Helpers"
// on, axis markers around the centre of the image plane projected through `camera`.
void add_studio_particle(SimInfo& info, std::vector<particle_info>& particles,
                         std::vector<motion_idx>& samples, const render::matrix& camera, int model);

// The model a studio frame shows: the bundle of the last particle node that uses a selected model,
// else the first numbered model bundle whose model node is selected (both remembered in the render
// settings' studio_model), else the remembered model while something still carries its number,
// else model 0. Adds its display particle with the first of `matrices` and sets `any_models`.
// Only bundles that this frame numbered (active emitter and particle) count.
void search_studio_cam_model(SimInfo& info, std::vector<particle_info>& particles,
                             std::vector<motion_idx>& samples, const std::vector<render::matrix>& matrices,
                             bool& any_models);
