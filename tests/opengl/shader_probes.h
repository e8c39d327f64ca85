#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/gl_objects/program.h"
#include "Quorvale_render/types/matrix.h"
#include "Quorvale_render/types/vec.h"

// Inputs of the shader probes: hand-filled float textures, sampler units, uniforms and the camera
// projection of the depth-buffer module.

namespace gl_test {

// A float RGBA texture of width x height texels given row by row from the bottom.
gl::texture float_texture(int width, int height, const std::vector<render::vec4>& texels);

// Gives every sampler uniform of the program a unit of its own from unit 16 on, so that samplers
// of different types never share a unit; probes then bind what they read on units below 16.
void separate_sampler_units(const gl::program& p);

// Binds each (sampler uniform, 2D texture) pair on units 0, 1, ... with nearest sampling (a sampler
// object left to the current context).
void bind_textures(const gl::program& p, std::initializer_list<std::pair<const char*, gl::GLuint>> textures);

void set_vec2(const gl::program& p, const char* name, float x, float y);
void set_vec3(const gl::program& p, const char* name, const render::vec3& v);
void set_vec4(const gl::program& p, const char* name, const render::vec4& v);

// A perspective projection looking along +z: the near distance maps to -1, the far to +1.
render::matrix perspective(float near, float far);
// The window depth (0 to 1) at which the projection stores view-space depth z.
float window_depth(float near, float far, float z);

} // namespace gl_test
