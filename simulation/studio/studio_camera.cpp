/*
 * Picks the model a studio frame shows and appends display particles for models, recording where
 * they lie in the particle list for each motion-blur sample. search_studio_cam_model gets a number
 * from choose_studio_model, which may store it in the render settings for later calls, and hands
 * it to add_studio_particle. Entries of a particle node's model list are plain addresses and are
 * used only after frame_model_bundle has matched them to a bundle of the frame.
 */
#include "simulation/studio/studio_camera.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "nodes/NodeSimRecords.h"
#include "simulation/SimInfo.h"
#include "simulation/stepping/display_particles.h"

namespace {

// Read before and after an append, this gives a range whose end is one past its last particle.
std::int32_t count_of(const std::vector<particle_info>& particles) {
    return static_cast<std::int32_t>(particles.size());
}

bool model_selected(const SimModelBundleData& model) {
    return model.model != nullptr && model.model->selected != 0;
}

// The driver numbers a bundle only when both its emitter and its particle node are active; any
// other bundle's number is left over from an earlier frame and names nothing.
bool bundle_numbered(const SimBundle& bundle) {
    return bundle.emitter != nullptr && bundle.particle != nullptr && bundle.emitter->active &&
           bundle.particle->active;
}

// Calls `visit` with every model bundle of this frame that the bundle's particle node uses.
template <class Visit>
void for_each_attached_model(const SimInfo& info, const SimBundle& bundle, Visit visit) {
    if (bundle.particle == nullptr)
        return;
    // Entries that match no bundle of the frame are skipped, so visit gets only bundles the frame
    // owns.
    for (const void* entry : bundle.particle->modelRenderBundles)
        if (const SimModelBundleData* model = frame_model_bundle(info, entry))
            visit(*model);
}

bool uses_selected_model(const SimInfo& info, const SimBundle& bundle) {
    bool selected = false;
    for_each_attached_model(info, bundle,
                            [&](const SimModelBundleData& model) { selected |= model_selected(model); });
    return selected;
}

bool uses_any_model(const SimInfo& info, const SimBundle& bundle) {
    bool any = false;
    for_each_attached_model(info, bundle, [&](const SimModelBundleData&) { any = true; });
    return any;
}

// The number the studio shows; updates the remembered choice when a selected model decides it.
std::int32_t choose_studio_model(SimInfo& info) {
    // This is a reference, so assigning to it below changes the render settings themselves.
    std::int32_t& remembered = info.render_data.studio_model;

    // The particle node of the last bundle that uses a selected model.
    bool found = false;
    for (const std::unique_ptr<SimBundle>& bundle : info.bundles)
        if (bundle_numbered(*bundle) && uses_selected_model(info, *bundle)) {
            // The loop runs on after a match, so the last bundle wins: if bundles numbered 0 and 2
            // both use a selected model, 2 is kept.
            remembered = bundle->physics_index;
            found = true;
        }
    if (found)
        return remembered;

    // The first numbered model bundle whose model node is selected.
    for (const std::unique_ptr<SimModelBundleData>& model : info.model_bundles)
        if (model->physics_index >= 0 && model_selected(*model)) {
            // Bundles set to -1 by PreflightModelNodes do not get here; their models are shown
            // through the bundle of their particle node, which the loop above handles.
            remembered = model->physics_index;
            return remembered;
        }

    // Nothing selected: the earlier choice while something still draws under its number.
    for (const std::unique_ptr<SimBundle>& bundle : info.bundles)
        if (bundle_numbered(*bundle) && bundle->physics_index == remembered && uses_any_model(info, *bundle))
            return remembered;
    for (const std::unique_ptr<SimModelBundleData>& model : info.model_bundles)
        if (model->physics_index >= 0 && model->physics_index == remembered)
            return remembered;
    // The remembered number is left as it is, so that choice returns once something carries its
    // number again.
    return 0;
}

} // namespace

bool is_render_cam(SimCamera& camera) {
    // Leaving out the terminating null makes this a prefix test, so a camera named "Quorvale
    // Studio 2" is a studio camera too.
    constexpr std::size_t length = sizeof kStudioCameraName - 1;
    // strncmp reads at most this many characters, so the name array must be at least that long in
    // case it holds no terminator.
    static_assert(length <= sizeof camera.name);
    const bool render = std::strncmp(camera.name, kStudioCameraName, length) != 0;
    camera.is_render_camera = render ? 1 : 0;
    return render;
}

SimModelBundleData* frame_model_bundle(const SimInfo& info, const void* entry) {
    // The entry is only compared by address and never dereferenced, so a pointer to something else
    // simply finds no match.
    for (const std::unique_ptr<SimModelBundleData>& model : info.model_bundles)
        if (model.get() == entry)
            return model.get();
    return nullptr;
}

// This overwrites the -1 that PreflightModelNodes stores, so it has to run before that call and
// not after it.
void ClearModelNodesState(SimInfo& info) {
    for (const std::unique_ptr<SimModelBundleData>& model : info.model_bundles)
        model->physics_index = 0;
}

void PreflightModelNodes(SimInfo& info, SimParticleData* particle) {
    if (particle == nullptr)
        return;
    for (const void* entry : particle->modelRenderBundles)
        if (SimModelBundleData* model = frame_model_bundle(info, entry)) {
            // A negative index keeps the bundle out of both searches over model_bundles in
            // choose_studio_model.
            model->physics_index = -1;
            model->physical = 0;
        }
}

particle_info model_display_particle(const SimInfo& info, std::int32_t model) {
    particle_info p;
    p.random_state = kModelParticleRandomState;
    // A plane of 1920 by 1080 puts the particle at (960, 540, 0).
    p.position = {info.render_data.plane_width / 2.0f, info.render_data.plane_height / 2.0f, 0.0f};
    p.size = 1.0f;
    p.colour = {1.0f, 1.0f, 1.0f, 1.0f};
    p.transfer_mode = 0;
    p.shape_kind = 4;
    p.texture_layer = model;
    p.phase = {-1.0f, 0.0f};
    // The record's other defaults already hold: no rotation, identity quaternions, random value 0
    // (so the preview filter always keeps it).
    return p;
}

void add_model_particle(SimInfo& info, std::vector<particle_info>& particles,
                        std::vector<motion_idx>& samples, const render::matrix&, int model,
                        int sample_count) {
    if (sample_count < 1)
        return;
    // The test above must come first, as a negative count would turn into a huge unsigned one
    // here.
    const std::size_t count = std::min(static_cast<std::size_t>(sample_count), samples.size());
    for (std::size_t k = 0; k < count; ++k) {
        motion_idx& sample = samples[k];
        // Each sample gets a particle of its own. With 10 particles already listed and 3 samples,
        // the ranges are 10 to 11, 11 to 12 and 12 to 13.
        sample.start.push_back(count_of(particles));
        particles.push_back(model_display_particle(info, model));
        sample.end.push_back(count_of(particles));
        sample.models.push_back(1);
    }
}

void add_studio_particle(SimInfo& info, std::vector<particle_info>& particles,
                         std::vector<motion_idx>& samples, const render::matrix& camera, int model) {
    if (samples.empty())
        return;
    const SimRenderData& settings = info.render_data;
    motion_idx& sample = samples.front();
    sample.start.push_back(count_of(particles));
    particles.push_back(model_display_particle(info, model));
    if (settings.draw_helpers) {
        render::matrix centre = render::matrix::identity();
        // The translation sits in the fourth column, so this moves the marker centre to the middle
        // of the plane.
        centre.m[0][3] = settings.plane_width / 2.0f;
        centre.m[1][3] = settings.plane_height / 2.0f;
        std::vector<particle_info> markers;
        particles::add_axis_marker_particles(markers, centre, kStudioAxisSteps, kStudioAxisSpacing);
        particles::transform_display_particles(particles::kDisplayPositionOnly, markers, particles, camera,
                                               settings.size_scale());
    }
    // The end is read only now so that the range also takes in whatever the helper step added to
    // particles.
    sample.end.push_back(count_of(particles));
    sample.models.push_back(1);
}

void search_studio_cam_model(SimInfo& info, std::vector<particle_info>& particles,
                             std::vector<motion_idx>& samples, const std::vector<render::matrix>& matrices,
                             bool& any_models) {
    if (samples.empty())
        return;
    // The choice is made after the test for samples, so a call without samples changes neither
    // studio_model nor any_models.
    const std::int32_t model = choose_studio_model(info);
    add_studio_particle(info, particles, samples,
                        matrices.empty() ? render::matrix::identity() : matrices.front(), model);
    any_models = true;
}
