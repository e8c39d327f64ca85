/*
 * Draws a frame's particles as instanced models, adding up motion-blur samples. The constructor
 * does the costly work once: renderer, target, camera, lights, environment, then models and
 * materials. Each sample then goes through begin_sample, add_particle per particle and
 * render_sample, and finish copies the result out. Two numberings hold it together: a particle's
 * bundle number is an index into the list add_bundles fills, and a texture source's id is its
 * position in the source list plus one. The renderer's callbacks use those ids to reach the
 * sources.
 */
#include "Quorvale_render/particle_bitmap/quorvale_opengl_bitmap.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "Quorvale_panel/AE/records/SimParams.h"
#include "Quorvale_render/opengl_context/global_context.h"
#include "Quorvale_render/particle_bitmap/material_info.h"
#include "Quorvale_render/particle_bitmap/model_geometry.h"
#include "Quorvale_render/raster/z_buffer.h"
#include "models/prepare/model_prepare.h"
#include "models/primitives/primitives.h"
#include "nodes/records/SimEmitterParticleData.h"
#include "nodes/records/SimMaterialData.h"
#include "simulation/SimInfo.h"
#include "simulation/stepping/host_checks.h"

namespace particles {
namespace {

// Material slot numbers past this are taken as damaged values and claim no slot.
constexpr float kMaxMaterialSlot = 65536.0f;

// This test also shapes the numbering: an inactive bundle takes no number, so it must agree with
// the test used where particles get their bundle numbers.
bool bundle_active(const SimBundle& bundle) {
    return bundle.emitter != nullptr && bundle.particle != nullptr && bundle.emitter->active != 0 &&
           bundle.particle->active != 0;
}

// The model-bundle list entry an address names, or none.
SimModelBundleData* frame_model_bundle(const SimInfo& sim, const void* entry) {
    // The entry is only compared, not dereferenced, so an address that no longer belongs to the
    // frame gives null instead of a bad read.
    for (const std::unique_ptr<SimModelBundleData>& model : sim.model_bundles)
        if (model.get() == entry)
            return model.get();
    return nullptr;
}

} // namespace

// Keeps a pointer to sim and gives the renderer callbacks that capture this object, so sim must
// outlive it and the object must stay at its address.
quorvale_opengl_bitmap::quorvale_opengl_bitmap(const bitmap_info& output, std::shared_ptr<z_buffer> depth,
                                               int view_mode, SimInfo& sim, float time,
                                               texture_source_factory textures)
    : depth_buffer_(std::move(depth)), output_(output), view_mode_(view_mode), sim_(&sim),
      texture_factory_(std::move(textures)),
      quality_(quality_preset_for(sim.render_data.quality_samples, sim.render_data)) {
    // Checked before any renderer is made, since finish uses the buffer without a further test.
    if (!depth_buffer_)
        throw std::invalid_argument("OpenGL frame: no depth buffer");

    // The renderer, with the texture callbacks of this frame's sources.
    r_ = ensure_context()->create_renderer(
        [this](gypsum::texture_source_id id, gypsum::instance_id t) {
            // Ids start at 1, so id 1 reads element 0. The list is looked up at call time, which
            // lets the renderer reach sources registered after it was created.
            const texture_source_info& info = texture_sources_.at(id.value - 1);
            // Particles whose values lead to the same frame of a source get the same key and can
            // share one texture.
            return gypsum::instance_cache_key{info.source->frame_for_phase(info.mode, t.value)};
        },
        [this](gypsum::texture_source_id id) {
            std::shared_ptr<gypsum::texture> pixels = source_of(id).texture();
            // A missing picture becomes an error here, so the renderer is not handed a null
            // texture.
            if (!pixels)
                throw std::runtime_error("nullptr returned in get_texture()");
            return pixels;
        },
        [this](gypsum::texture_source_id id) { source_of(id).release(); },
        [this] { return Abort_Check(*sim_) == 2; });

    // Frame settings.
    r_->set_target(render::rectangle{0, 0, output_.width - 1, output_.height - 1},
                   output_.bits == 8    ? gypsum::pixel_type::bits8
                   : output_.bits == 16 ? gypsum::pixel_type::bits16
                                        : gypsum::pixel_type::bits32,
                   quality_.supersampling);
    // Gives the target a camera from the start; it holds until set_camera is called for another
    // sample.
    set_camera(0);
    add_lights();
    r_->set_ssao_opts(ssao_opts_for(sim.render_data, quality_));
    gypsum::environment_settings env = environment_settings_for(sim.render_data, quality_);
    // Mode 1 makes the environment one shared texture, not one per particle.
    env.environment_source = add_texture_source(sim.render_data.environment_layer, 1);
    r_->set_environment(env);
    // Comes last because loading models and materials needs the renderer and registers further
    // texture sources.
    add_bundles(time);
}

// Passes the frame's lights to the renderer, skipping inactive ones and those for which no call
// can be made.
void quorvale_opengl_bitmap::add_lights() {
    const SimRenderData& frame = sim_->render_data;
    // White ambient light keeps a frame without lights or environment from being black. The test
    // looks at the list itself, so a list holding only inactive lights does not get it.
    if (frame.lights.empty() && frame.environment_layer == 0)
        r_->add_ambient_light(render::rgba<float>{1.0f, 1.0f, 1.0f, 1.0f});
    r_->set_shadow_opts(shadow_opts_for(quality_));
    for (const Quorvale_Light& light : frame.lights) {
        if (!light.active)
            continue;
        const std::optional<light_call> call = light_call_for(light, frame, quality_);
        if (!call)
            continue;
        switch (call->kind) {
        case light_call::parallel:
            r_->add_parallel_light(call->colour, call->position, call->direction, call->up, call->falloff,
                                   call->angle, call->size, call->darkness, call->slope_bias,
                                   call->normal_bias);
            break;
        case light_call::spot:
            r_->add_spot_light(call->colour, call->position, call->direction, call->up, call->angle,
                               call->exponent, call->falloff, call->size, call->darkness, call->slope_bias,
                               call->normal_bias);
            break;
        case light_call::point:
            r_->add_point_light(call->colour, call->position, call->falloff);
            break;
        case light_call::ambient:
            r_->add_ambient_light(call->colour);
            break;
        }
    }
}

// Fills bundles_ in the order that add_particle indexes. With systems A and C active, B inactive
// and one standalone model, A is 0, C is 1 and the model is 2.
void quorvale_opengl_bitmap::add_bundles(float time) {
    // The particle systems, numbered as the driver numbers them: active bundles only.
    for (const std::unique_ptr<SimBundle>& bundle : sim_->bundles) {
        if (!bundle_active(*bundle))
            continue;
        // The entry is added before any model is loaded, so a bundle that ends up with nothing to
        // draw still holds its number and later ones do not shift.
        bundle_info& info = bundles_.emplace_back();
        if (bundle->particle->modelRenderBundles.empty()) {
            // The default box with the default material, casting and accepting shadows.
            if (default_model_ == 0) {
                // Built on first need and reused by every later bundle without models; a
                // default_model_ of 0 means not made yet.
                model_utils::generated_object gen;
                model_utils::make_box_object(gen, 5, 5, 5, 1.0f, 1.0f, 1.0f);
                model_utils::finish_generated_object(gen);
                const model_utils::model_properties props;
                model_utils::transform_model_vertices(gen.object, props);
                default_model_ = r_->add_model(model_utils::finalize_obj(gen.object, props));
            }
            bundle_info::bundle_instance box;
            box.model = default_model_;
            info.instances.push_back(std::move(box));
            continue;
        }
        for (const void* entry : bundle->particle->modelRenderBundles) {
            SimModelBundleData* model = frame_model_bundle(*sim_, entry);
            // An entry outside the frame's list, or one whose model cannot be had, is left out,
            // while the bundle's other models are still drawn.
            bundle_info::bundle_instance instance;
            if (model != nullptr && make_bundle_instance(*model, time, instance))
                info.instances.push_back(std::move(instance));
        }
    }
    // Then the model bundles that stand on their own, each drawn alone.
    for (const std::unique_ptr<SimModelBundleData>& model : sim_->model_bundles) {
        // A negative index marks a model that does not stand alone; it is drawn only where a
        // particle system refers to it.
        if (model->physics_index < 0)
            continue;
        bundle_info& info = bundles_.emplace_back();
        bundle_info::bundle_instance instance;
        if (make_bundle_instance(*model, time, instance))
            info.instances.push_back(std::move(instance));
    }
}

// Loads the model and works out its material list, first from the mesh slots and, if none of them
// names a material, from the materials' own numbers. Returns false only when there is no model to
// draw.
bool quorvale_opengl_bitmap::make_bundle_instance(SimModelBundleData& bundle, float time,
                                                  bundle_info::bundle_instance& out) {
    // A model of no kind is never drawn.
    out.model = load_model(bundle, time);
    if (out.model == 0)
        return false;
    // The model node can be read without a null test here, because load_model returns 0 for a
    // bundle that has none.
    out.accept_shadow = SimParamCheckboxAt(bundle.model->acceptShadow, 0.0f) ? 1.0f : 0.0f;
    out.cast_shadow = SimParamCheckboxAt(bundle.model->castShadow, 0.0f) ? 1.0f : 0.0f;

    // Materials by the mesh slots that name one of the bundle's materials.
    const auto listed = [&](const SimMaterialBundleData* m) {
        // The pointer must be found in the bundle's own list; both null tests come first so that a
        // match can be dereferenced by the caller.
        return m != nullptr && m->material != nullptr &&
               std::find(bundle.materials.begin(), bundle.materials.end(), m) != bundle.materials.end();
    };
    bool named = false;
    for (const SimMeshTextureInfo& slot : bundle.mesh_textures) {
        const bool enabled = slot.first_byte != 0;
        if (listed(slot.material)) {
            named = true;
            append_material_slot(out, material_id_for(*slot.material->material, time), enabled);
        } else {
            // An unnamed slot still gets an entry with id 0. Leaving it out would move every later
            // material to the wrong mesh slot.
            append_material_slot(out, gypsum::material_id{0}, enabled);
        }
    }
    if (named)
        return true;

    // Else by the materials' slot numbers (1-based); the first claim of a slot keeps it.
    out.materials.clear();
    // The first pass may have left entries with id 0, and these must go before slots are claimed
    // by number.
    out.material_mask.clear();
    for (SimMaterialBundleData* m : bundle.materials) {
        if (m == nullptr || m->material == nullptr)
            continue;
        // Numbers count from 1: 3 gives slot 2, and 2.7 is cut to slot 1.
        const float k = std::trunc(SimParamNumberAt(m->material->materialIdNumber, 0.0f) - 1.0f);
        // Written as a negated range so that NaN, which fails every comparison, is rejected too.
        // It must come before the cast, which is undefined for values out of range.
        if (!(k >= 0.0f && k < kMaxMaterialSlot))
            continue;
        const auto slot = static_cast<std::size_t>(k);
        // Id 0 marks a slot nobody has claimed, including gaps left by growth. Materials numbered
        // 3, 1, 3 make three slots: the first takes slot 2, the second slot 0, and the third is
        // ignored without being registered.
        if (slot >= out.materials.size() || out.materials[slot] == 0)
            set_material_slot(out, static_cast<int>(slot), material_id_for(*m->material, time), true);
    }
    return true;
}

// Returns the renderer's model id, or 0 when the bundle has no model; make_bundle_instance relies
// on that 0.
unsigned quorvale_opengl_bitmap::load_model(SimModelBundleData& bundle, float time) {
    std::optional<obj_reader::model> model = build_bundle_model(bundle, *sim_, time);
    if (!model)
        return 0;
    return r_->add_model(*model);
}

// Registers each material node once, keyed by its address, so bundles sharing a node share one id
// and its maps are not registered again.
gypsum::material_id quorvale_opengl_bitmap::material_id_for(SimMaterialData& material, float time) {
    const auto found = material_ids_.find(&material);
    if (found != material_ids_.end())
        return found->second;
    const gypsum::pbr_material_info info = material_info_for(
        material, time, [this](std::int32_t layer, int mode) { return add_texture_source(layer, mode); });
    const gypsum::material_id id{r_->add_material(info)};
    material_ids_.emplace(&material, id);
    return id;
}

// Registers a source for a layer and returns the handle materials carry. Every successful call
// adds an entry, so one layer used for two maps gets two ids, each with its own time mode.
gypsum::texture_source quorvale_opengl_bitmap::add_texture_source(std::int32_t layer_id, int mode) {
    if (layer_id == 0)
        return {};
    // Reached only for a real layer, so a frame that uses no layers works without a factory.
    if (!texture_factory_)
        throw std::bad_function_call();
    std::shared_ptr<texture_source> source = texture_factory_(layer_id);
    // A layer that cannot serve textures gives none.
    if (!source)
        return {};
    texture_sources_.push_back({mode, std::move(source)});
    gypsum::texture_source result;
    // Mode 1 gives one texture for all instances; other modes let each particle's value choose the
    // frame.
    result.per_instance = mode != 1;
    // The entry is already in the list, so its size is the new id: the first source gets 1.
    // Removing or reordering entries would break ids already handed out.
    result.id = gypsum::texture_source_id{static_cast<std::uint32_t>(texture_sources_.size())};
    return result;
}

// Undoes the plus one; an id that was not handed out, 0 included, makes at() throw.
texture_source& quorvale_opengl_bitmap::source_of(gypsum::texture_source_id id) {
    return *texture_sources_.at(id.value - 1).source;
}

// Only the instances go; the model and material ids in bundles_ are used again for the next
// sample.
void quorvale_opengl_bitmap::begin_sample() {
    r_->clear_instances();
}

void quorvale_opengl_bitmap::set_camera(int index) {
    r_->set_camera(camera_for(*sim_, index));
}

void quorvale_opengl_bitmap::add_particle(int bundle, const render::vec3& position,
                                          const float (&rotation)[4], const render::rgba<float>& colour,
                                          float instance_value, float size) {
    // A bundle number outside the frame's bundles draws nothing.
    if (bundle < 0 || static_cast<std::size_t>(bundle) >= bundles_.size())
        return;
    const gypsum::quaternion q{rotation[0], rotation[1], rotation[2], rotation[3]};
    // Every model of the bundle gets the same position, rotation, size and colour; only its mesh,
    // shadow switches and materials differ.
    for (const bundle_info::bundle_instance& b : bundles_[static_cast<std::size_t>(bundle)].instances)
        r_->add_instances(b.model, b.accept_shadow, b.cast_shadow, b.materials, b.material_mask,
                          gypsum::instance_id{instance_value}, colour, position, q, size);
}

// Draws the instances gathered since begin_sample in the chosen view. Shading factors are set
// before each render_frame, because the views differ only in those numbers.
void quorvale_opengl_bitmap::render_sample(float weight) {
    r_->prepare_frame();
    switch (view_mode_) {
    case 1:
        r_->set_shading_factors(1, 1, 1, 1);
        r_->render_frame(weight);
        break;
    case 2:
        r_->set_shading_factors(1, 0, 1, 0);
        r_->render_frame(weight);
        break;
    case 3:
        // The depth view goes straight into the host's output and uses no sample weight.
        r_->read_depth(create_gypsum_texture(output_));
        break;
    case 4:
        r_->render_ao_view(weight);
        break;
    case 5:
        r_->set_shading_factors(0, 1, 0, 1);
        r_->render_frame(weight);
        break;
    case 6:
        r_->set_shading_factors(0, 0, 0, 1);
        r_->render_frame(weight);
        break;
    default:
        r_->render_normals_view(weight);
        break;
    }
}

void quorvale_opengl_bitmap::finish() {
    // In the depth view the output already holds the picture, and reading the colour would
    // overwrite it.
    if (view_mode_ != 3)
        r_->read_color(create_gypsum_texture(output_));
    // The depth buffer is filled for every view, whatever went into the output.
    r_->read_zbuffer(gypsum::create_texture(depth_buffer_->depth_surface()));
}

} // namespace particles
