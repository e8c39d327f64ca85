#pragma once

// Lighting of a newborn particle by the bundle's lights and its reflection image. The light is baked
// into the particle's colour (and, for textured quads, the reflection colour that the renderers add),
// so the renderers need no light of their own.

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/vec.h"
#include "framework/math/GR_ARGB.h"

namespace particles {
struct bundle_lights;
}

// The light gathered from the lights, per channel.
struct light_sums {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// Lights the particle at its world position: the reflection first, when there is a reflection image,
// then the selected lights, when there are any.
void light_new_particle(particles::bundle_lights& lights, particle_info& particle);

// Sums the selected lights at `position` and applies them to `colour` by the shape kind (3 flat quad,
// 1 textured quad, any other kind scaled per channel); writes the particle's specular sum.
void light_particle_color(particles::bundle_lights& lights, const render::vec3& position,
                          render::rgba<float>& colour, int& shape_kind, particle_info& particle);

// Whether the spot light `light` reaches `position`; `factor` becomes its share across the feathered
// edge (1 inside the inner cone).
bool spot_cone_factor(particles::bundle_lights& lights, particle_info& particle, const render::vec3& position,
                      int light, float& factor);

// Diffuse and specular light of `light` on a quad at `position`, from the side it faces.
void diffuse_specular(particles::bundle_lights& lights, particle_info& particle, const render::vec3& position,
                      light_sums& sums, int light, float& factor, double& attenuation);

// The reflection image's colour in the direction the eye sees mirrored by the particle's normal;
// written to the particle's reflection colour.
void environment_reflection(particles::bundle_lights& lights, particle_info& particle,
                            const render::vec3& position);

// The reflection image at (u, v) in 0 .. 1, mixed bilinearly from the four nearest texels.
void sample_environment(particles::bundle_lights& lights, GR_ARGB& out, float u, float v);
// One texel of the reflection image (A, R, G, B in 0 .. 1), the coordinates limited to the image;
// all 0 without an image.
void environment_texel(particles::bundle_lights& lights, GR_ARGB& out, int x, int y);
