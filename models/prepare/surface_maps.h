#pragma once

// The map surface deformer (deform type 7, "Maps"): points displaced by the brightness of a layer of
// the composition, rendered at the deform time and projected onto the model through a box about the
// origin, a sphere about it, or the model's texture coordinates.

#include <cstdint>

#include "Quorvale_panel/AE/render/RenderInputs.h"
#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/texel_reader.h"
#include "models/prepare/model_surface.h"

namespace particles {

// What the map deformer reads of the frame's render settings.
struct map_render_settings {
    KeyInfo key_info;        // serves the layer frame's checkout
    std::int32_t bits = 0;   // bits per channel of the render: 8, 16 or 32; the frame's pixel type
    float frame_rate = 0.0f; // kept as the fetched entry's frame rate
};

class surface_maps_manipulator final : public surface_manipulator {
public:
    // Reads the parameters at `time`; loads the surface's texture coordinates for the UV projection
    // and its normals for "Apply Axis:" Normal when it has none yet.
    surface_maps_manipulator(SimForceData* node_, const map_render_settings& settings_,
                             quorvale_surface& surface_, float time_);
    // Gives back a frame still held; never throws.
    ~surface_maps_manipulator() override;
    surface_maps_manipulator(const surface_maps_manipulator&) = delete;
    surface_maps_manipulator& operator=(const surface_maps_manipulator&) = delete;

    // Fetches the layer's frame at the time, moves every point and gives the frame back, also when a
    // host call throws. Giving it back on a host without the world suite throws the suite handler's
    // missing-suite error.
    void deform_all() override;
    void deform_point(surface_point& point) override;

    // The point's texture coordinates (u, v, w) by projection; false when a coordinate the projection
    // samples is not finite.
    bool map_coordinates(const surface_point& point, render::vec3& uvw) const;

    float time = 0.0f;
    render::vec3 origin;
    render::vec3 size{1.0f, 1.0f, 1.0f}; // "Size", "Size Y", "Size Z"; 1 with "Size Type:" From Model
    float strength = 0.0f;               // "Position" / 100
    render::vec3 angles;                 // "Orient X", "Orient Y", "Orient Z" in radians
    float amount = 0.0f;                 // "Amount" / 100
    std::int32_t projection = 0;         // 1 XY, 2 XZ, 3 YZ, 4 XYZ, 5 sphere, 6 UV
    std::int32_t apply_axis = 0;         // 1 X, 2 Y, 3 Z, 4 XY, 5 XZ, 6 YZ, 7 XYZ, 8 sphere, 9 normal
    std::int32_t sample_quality = 0;     // 1 nearest, 2 bilinear
    float sample_offset = 0.0f;          // "Offset Sample (Percent)" / 100
    TextureCacheData map;                // the layer's entry; holds its frame during deform_all
    map_render_settings settings;

private:
    // Gives back the world the entry holds, if any.
    void release_frame();

    bitmap_info frame;                                        // the frame being sampled, or none
    render::matrix box_rotation = render::matrix::identity(); // Rz(-az) Ry(-ay) Rx(-ax)
    render::vec3 inverse_size;
};

} // namespace particles
