#pragma once

// The screen corners of particles drawn as quads or model faces. Every routine leaves the four
// corners as {screen x, screen y, depth} through the camera matrix (x and y divided by the
// homogeneous w, depth = row 2 . p undivided) and sets the winding byte from them; the renderers
// only fill them.

#include "Quorvale_render/particles/particle_info.h"
#include "Quorvale_render/types/matrix.h"

class emitter_generator;
class generation_context;

// Projects the four stored world corners in place.
void project_stored_corners(const render::matrix& camera, particle_info& particle);
// Corners of a model face of the generator's scene: the particle's face (or a drawn one), scaled by
// the emitter's Size X / 100, placed on the emitter origin and turned about the world position by
// the particle's orientation and spin. Faces of other than 3 or 4 corners give no corners; a
// triangle repeats corner 2 as corner 3 and sets the triangle byte. The winding byte is cleared.
void face_corners(generation_context& context, const render::matrix& camera, particle_info& particle,
                  emitter_generator& generator);
// Screen-aligned quad ("Limit To 2D") around the projected position, scaled by the perspective,
// shifted by the anchors in unscaled world units and turned by the Z angle.
void flat_quad_corners(generation_context& context, const render::matrix& camera, particle_info& particle);
// Quad turned in 3D about its pivot by the particle's orientation and spin quaternions.
void oriented_quad_corners(generation_context& context, const render::matrix& camera,
                           particle_info& particle);

// The quad's height over its width: the context's Size Y / Size, or, for textured quads with "Use
// Texture Ratio", the texture layer's height / width (the first layer of a layer set). A ratio that
// cannot be formed (zero size or an unknown or empty layer) falls back to the size ratio, then 1.
float quad_aspect(const generation_context& context, const particle_info& particle);
