#pragma once

// The OpenGL particle bitmap: one frame of the OpenGL renderer. Construction turns the frame's
// settings, lights, bundles, models and materials into a renderer taken from the process-wide
// context; the driver then hands it the particles of each motion-blur sample and lets it write the
// image and the depth. Used by the one thread that renders the frame.

#include <memory>
#include <unordered_map>
#include <vector>

#include "Quorvale_render/particle_bitmap/bitmap_settings.h"
#include "Quorvale_render/particle_bitmap/bundle_info.h"
#include "Quorvale_render/particle_bitmap/opengl_bitmap.h"
#include "Quorvale_render/renderer/renderer.h"

class SimMaterialData;
class SimModelBundleData;

namespace particles {

class quorvale_opengl_bitmap final : public opengl_bitmap {
public:
    quorvale_opengl_bitmap(const bitmap_info& output, std::shared_ptr<z_buffer> depth, int view_mode,
                           SimInfo& sim, float time, texture_source_factory textures);

    void begin_sample() override;
    void render_sample(float weight) override;
    void set_camera(int index) override;
    void add_particle(int bundle, const render::vec3& position, const float (&rotation)[4],
                      const render::rgba<float>& colour, float instance_value, float size) override;
    void finish() override;

    // The model of a bundle registered with the renderer; 0 when its kind names no model.
    unsigned load_model(SimModelBundleData& bundle, float time);
    // The renderer material of a material node, registered on first use.
    gypsum::material_id material_id_for(SimMaterialData& material, float time);
    // The texture source of a host layer (0: none) with a texture time mode (1: the same image for
    // every particle).
    gypsum::texture_source add_texture_source(std::int32_t layer_id, int mode);

    // What each bundle of the frame is drawn as, by the particles' bundle numbers.
    const std::vector<bundle_info>& bundles() const { return bundles_; }
    const quality_preset& quality() const { return quality_; }

private:
    struct texture_source_info {
        int mode = 1;
        std::shared_ptr<texture_source> source;
    };

    void add_lights();
    void add_bundles(float time);
    // The bundle instance of a model bundle; none when it has no model.
    bool make_bundle_instance(SimModelBundleData& bundle, float time, bundle_info::bundle_instance& out);
    texture_source& source_of(gypsum::texture_source_id id);

    std::shared_ptr<z_buffer> depth_buffer_;
    bitmap_info output_;
    int view_mode_ = 1;
    SimInfo* sim_ = nullptr;
    texture_source_factory texture_factory_;
    quality_preset quality_;
    std::shared_ptr<gypsum::renderer> r_;
    std::vector<bundle_info> bundles_;
    std::unordered_map<SimMaterialData*, gypsum::material_id> material_ids_;
    std::vector<texture_source_info> texture_sources_;
    unsigned default_model_ = 0; // the box of bundles without model bundles, once registered
};

} // namespace particles
