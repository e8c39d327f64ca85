/*
 * Works out where a tile of the supersampled image lies and allocates the textures it is rendered
 * into. The constructor derives the rectangles once from the frame size, the sample count and the
 * border, and sizes the targets from them. place then gives, for a grid position, the viewport
 * that shifts the whole supersampled frame so that the wanted tile falls inside the target.
 * rect_transform turns such pairs of rectangles into a quad transform. Rectangles include their
 * last column and row.
 */
#include <algorithm>
#include <array>

#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/concrete_renderer.h"

// The tile workspace: the rectangles that place a tile of the supersampled image, the G-buffer and
// the targets of one tile plus its border.

namespace gypsum {

using namespace gl33core;

namespace {

// Nearest filtering keeps values of neighbouring surfaces from blending, and clamping makes reads
// past the edge repeat the border texel.
constexpr int nearest_clamped_flags = gl::sampler_nearest | gl::sampler_clamp_s | gl::sampler_clamp_t;
static_assert(nearest_clamped_flags == 0x1c);

// The last column (or row) of the output size rounded up to a multiple of s.
std::int32_t rounded_end(std::int32_t first, std::int32_t last, std::int32_t s) {
    // For columns 0 to 9 and s = 4 this is 9 + 3 - 1 = 11, twelve columns; 0 to 11 stays at 11.
    return last + s - 1 - ((last - first + s) % s);
}

} // namespace

gbuffer::gbuffer(const render::rectangle& r)
    : rect(r), pos_accept_shadows(gl::make_render_target<render::vec4>(r)),
      normal(gl::make_render_target<render::vec4>(r)), albedo(gl::make_render_target<render::vec4>(r)),
      ambient_diffuse_roughness_metallic(gl::make_render_target<render::vec4>(r)),
      depth(gl::make_render_target<gl::depth32_tag>(r)), sampler(gl::sampler::create(nearest_clamped_flags)) {
}

// Expects the target framebuffer to be bound. Fragment output i goes to the i-th texture of the
// array, so its order must match the outputs of the geometry shader.
void attach_gbuffer(const gbuffer& g) {
    const std::array<const gl::texture*, 4> colours = {&g.pos_accept_shadows, &g.normal, &g.albedo,
                                                       &g.ambient_diffuse_roughness_metallic};
    for (unsigned i = 0; i < colours.size(); ++i) {
        glFramebufferTexture2D(GL_FRAMEBUFFER,
                               static_cast<GLenum>(static_cast<unsigned>(GL_COLOR_ATTACHMENT0) + i),
                               GL_TEXTURE_2D, colours[i]->get(), 0);
        gl::check("glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, textarget, _tex, level)");
    }
    const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                  GL_COLOR_ATTACHMENT3};
    glDrawBuffers(sizeof(attachments) / sizeof(GLenum), attachments);
    gl::check("glDrawBuffers(sizeof(attachments)/sizeof(GLenum), attachments)");
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.depth.get(), 0);
    gl::check("glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, textarget, _tex, level)");
}

// Members are initialised in declaration order, so tile_rect must be declared before target_rect,
// and target_rect before the textures built from it. A tile has the rounded output size: a frame
// 10 wide with s = 4 gives tiles 12 wide, each holding whole blocks of 4 samples, and a border of
// 2 makes the target 16 wide.
concrete_renderer::workspace::workspace(const render::rectangle& frame, int s, int m, gypsum::pixel_type type,
                                        std::vector<light_info> frame_lights)
    : frame_rect(frame), samples(s), border(m),
      pixel_type(type), tile_rect{frame.x0, frame.y0, rounded_end(frame.x0, frame.x1, s),
                                  rounded_end(frame.y0, frame.y1, s)},
      target_rect{0, 0, tile_rect.width() - 1 + 2 * m, tile_rect.height() - 1 + 2 * m},
      supersampled_rect{frame.x0, frame.y0, frame.x0 + frame.width() * s - 1,
                        frame.y0 + frame.height() * s - 1},
      gbuffer(target_rect), color(make_render_target(type, 4, target_rect)),
      ao(gl::make_render_target<gl::float16_tag>(target_rect)),
      ao_temp(gl::make_render_target<gl::float16_tag>(target_rect)),
      ao_blurred(gl::make_render_target<gl::float16_tag>(target_rect)), lights(std::move(frame_lights)) {}

tile_placement concrete_renderer::workspace::place(int i, int j) const {
    const render::rectangle& f = supersampled_rect;
    const std::int32_t tw = tile_rect.width();
    const std::int32_t th = tile_rect.height();
    const std::int32_t x0 = i * tw;
    const std::int32_t y0 = j * th;
    // The border is cut off at the frame's start. With tiles 12 wide, a border of 2 and a
    // supersampled width of 40, tile 1 starts at 12 and bx is 10, so the viewport runs from -10 to
    // 29 and the tile occupies 2 to 13. Tile 0 has bx 0 and occupies 0 to 11.
    const std::int32_t bx = std::max(f.x0, x0 - border);
    const std::int32_t by = std::max(f.y0, y0 - border);
    return {{f.x0 - bx, f.y0 - by, f.x1 - bx, f.y1 - by},
            {x0 - bx, y0 - by, x0 + tw - 1 - bx, y0 + th - 1 - by}};
}

// Maps the -1 to 1 quad onto s as seen through viewport p, which must not be empty. For s from 0
// to 15 and p from -10 to 29 the scale is 16/40 = 0.4 and the shift 2 * (7.5 - 9.5) / 40 = -0.1,
// so the quad spans -0.5 to 0.3, exactly those 16 columns.
render::matrix rect_transform(const render::rectangle& s, const render::rectangle& p) {
    const double scx = (static_cast<double>(s.x0) + s.x1) / 2.0;
    const double scy = (static_cast<double>(s.y0) + s.y1) / 2.0;
    const double pcx = (static_cast<double>(p.x0) + p.x1) / 2.0;
    const double pcy = (static_cast<double>(p.y0) + p.y1) / 2.0;
    const float cs[2] = {static_cast<float>(scx), static_cast<float>(scy)};
    const float cp[2] = {static_cast<float>(pcx), static_cast<float>(pcy)};
    const float sw = static_cast<float>(s.width());
    const float sh = static_cast<float>(s.height());
    const float pw = static_cast<float>(p.width());
    const float ph = static_cast<float>(p.height());
    render::matrix m = render::matrix::identity();
    m.m[0][0] = sw / pw;
    m.m[0][3] = 2.0f * (cs[0] - cp[0]) / pw;
    m.m[1][1] = sh / ph;
    m.m[1][3] = 2.0f * (cs[1] - cp[1]) / ph;
    return m;
}

} // namespace gypsum
