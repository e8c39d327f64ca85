#pragma once

// The studio camera and the display particles of model bundles. A composition camera whose name
// begins with "Quorvale Studio" turns the frame into a model viewer: nothing is simulated and the
// model selected in the editor is shown.

#include <vector>

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"
#include "simulation/stepping/motion_idx.h"

struct SimCamera;
struct SimInfo;

// The name every studio camera begins with (compared case-sensitively).
inline constexpr char kStudioCameraName[] = "Quorvale Studio";

// True (a rendering camera) unless the camera's name begins with kStudioCameraName; the answer is
// also stored in the camera's is_render_camera byte.
bool is_render_cam(SimCamera& camera);

// Studio frames: shows the chosen model in sample 0 and sets `any_models` when it adds one. Model
// display is not part of this build yet: nothing is added.
void search_studio_cam_model(SimInfo& info, std::vector<particle_info>& particles, std::vector<motion_idx>& samples,
                             const std::vector<render::matrix>& matrices, bool& any_models);

// The display particle of a model bundle that stands on its own, one per sample. Model display is
// not part of this build yet: nothing is added.
void add_model_particle(SimInfo& info, std::vector<particle_info>& particles, std::vector<motion_idx>& samples,
                        const render::matrix& camera, int model, int sample_count);
