#include <algorithm>
#include <exception>
#include <vector>

#include "Quorvale_render/gl_objects/textures.h"
#include "Quorvale_render/renderer/concrete_renderer.h"
#include "Quorvale_render/renderer/table_cache.h"

// The image-based lighting environment: cube maps built once per renderer from a lat-long picture
// (or the black fallback), baked once per machine through the table cache, and their uniforms on a
// lighting program.

namespace gypsum {

using namespace gl33core;

namespace {

constexpr int irradiance_face = 32;
constexpr int specular_chain_levels = 5;
constexpr int built_specular_levels = 6; // the reflection map and five specular levels
// Maps of larger pictures are baked each time rather than held in memory twice.
constexpr std::size_t max_cached_bytes = std::size_t{1} << 29;

GLenum next_unit(GLenum unit) {
    return static_cast<GLenum>(static_cast<unsigned>(unit) + 1);
}

// A new texture name bound to `target` on `unit`.
gl::texture generate_texture(GLenum target, GLenum unit) {
    gl::active_texture(unit);
    return gl::texture::create(target);
}

void set_cube_parameter(GLenum name, GLint value, const char* call) {
    glTexParameteri(GL_TEXTURE_CUBE_MAP, name, value);
    gl::check(call);
}

} // namespace

texture_pipeline::environment texture_pipeline::default_environment(const texture_pipeline& pipeline) {
    return {pipeline.black_cube, pipeline.black_cube, pipeline.black_cube, pipeline.brdf_lut, 1};
}

std::pair<int, render::rectangle> texture_pipeline::pick_blur_level(const gl::texture& picture, GLenum unit) {
    gl::active_texture(unit);
    gl::bind_texture(GL_TEXTURE_2D, picture.get());
    auto size = [](int level) {
        GLint width = 0;
        GLint height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        gl::check("glGetTexLevelParameteriv(textarget, level, GL_TEXTURE_WIDTH, &width)");
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        gl::check("glGetTexLevelParameteriv(textarget, level, GL_TEXTURE_HEIGHT, &height)");
        return std::pair<GLint, GLint>{width, height};
    };
    int level = 0;
    auto current = size(0);
    // Mipmap levels stop at 1 x 1; a texture has at most 32 of them.
    for (int next = 1; next < 32; ++next) {
        const auto deeper = size(next);
        if (std::max(deeper.first, deeper.second) <= 255)
            break;
        level = next;
        current = deeper;
    }
    return {level, render::rectangle{0, 0, current.first - 1, current.second - 1}};
}

gl::texture texture_pipeline::blur_level(texture_pipeline& pipeline, const gl::texture& picture, int level,
                                         const render::rectangle& rect, GLenum unit) {
    gl::texture scratch = gl::make_render_target<render::rgba<float>>(rect);
    gl::texture result = gl::make_render_target<render::rgba<float>>(rect);
    pipeline.blur.blur(rect, picture.get(), scratch.get(), result.get(), unit, level);
    return result;
}

std::shared_ptr<gl::texture> texture_pipeline::render_cube(const gl_prog::cube_face_transform& transform,
                                                           const gl::texture& source,
                                                           const render::rectangle& face, GLenum unit) {
    gl::active_texture(unit);
    auto cube = make_texture_ptr(gl::make_render_target_cubemap(face));
    transform.apply(face, cube->get(), source.get(), next_unit(unit), 0);
    return cube;
}

std::shared_ptr<gl::texture> texture_pipeline::make_irradiance(texture_pipeline& pipeline,
                                                               const gl::texture& picture, int samples,
                                                               GLenum unit) {
    const auto [level, rect] = pick_blur_level(picture, unit);
    const gl::texture blurred = blur_level(pipeline, picture, level, rect, unit);
    pipeline.irradiance.program.bind();
    gl::set_uniform(pipeline.irradiance.program.program, "u_samples", static_cast<GLint>(samples));
    gl::set_uniform(pipeline.irradiance.program.program, "u_lod", static_cast<GLfloat>(level));
    return render_cube(pipeline.irradiance, blurred, {0, 0, irradiance_face - 1, irradiance_face - 1}, unit);
}

void texture_pipeline::render_specular_level(texture_pipeline& pipeline, const gl::texture& chain,
                                             const gl::texture& blurred, int level, int levels,
                                             const render::rectangle& rect, int samples, int samples_later,
                                             GLenum unit) {
    if (level == 0) {
        const gl_prog::cube_face_transform& t = pipeline.specular;
        t.program.bind();
        gl::set_uniform(t.program.program, "u_samples", static_cast<GLint>(samples));
        gl::set_uniform(t.program.program, "u_roughness", 1.0f / static_cast<float>(levels));
        t.apply(rect, chain.get(), blurred.get(), next_unit(unit), 0);
        return;
    }
    gl::active_texture(unit);
    gl::bind_texture(GL_TEXTURE_CUBE_MAP, chain.get());
    set_cube_parameter(GL_TEXTURE_BASE_LEVEL, level - 1,
                       "glTexParameteri(gl::GL_TEXTURE_CUBE_MAP, gl::GL_TEXTURE_BASE_LEVEL, i-1)");
    const gl_prog::cube_face_transform& t = pipeline.specular_cubemap;
    t.program.bind();
    gl::set_uniform(t.program.program, "u_samples", static_cast<GLint>(samples_later));
    gl::set_uniform(t.program.program, "u_roughness",
                    static_cast<float>((level + 1) * 0.8 / static_cast<double>(levels)));
    t.apply(rect, chain.get(), chain.get(), next_unit(unit), level);
}

gl::texture texture_pipeline::make_mip_chain(
    const render::rectangle& face, int levels, GLenum unit,
    const std::function<void(const gl::texture& chain, int level, const render::rectangle& rect)>&
        render_level) {
    gl::texture chain = generate_texture(GL_TEXTURE_CUBE_MAP, unit);
    render::rectangle rect = face;
    for (int i = 0; i < levels; ++i) {
        gl::active_texture(unit);
        gl::bind_texture(GL_TEXTURE_CUBE_MAP, chain.get());
        for (int f = 0; f < 6; ++f)
            gl::tex_image_2d(static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + f),
                             i, GL_RGBA32F, GL_RGBA, GL_FLOAT, rect, nullptr);
        render_level(chain, i, rect);
        rect = {0, 0, std::max(rect.width() / 2, 1) - 1, std::max(rect.height() / 2, 1) - 1};
        gl::active_texture(unit);
        gl::bind_texture(GL_TEXTURE_CUBE_MAP, chain.get());
        set_cube_parameter(GL_TEXTURE_MAX_LEVEL, i,
                           "glTexParameteri(GL_TEXTURE_CUBE_MAP, gl::GL_TEXTURE_MAX_LEVEL, i)");
    }
    return chain;
}

std::shared_ptr<gl::texture> texture_pipeline::make_specular(texture_pipeline& pipeline,
                                                             const gl::texture& picture,
                                                             const render::rectangle& face, int samples,
                                                             int samples_later, int levels, GLenum unit) {
    const auto [level, rect] = pick_blur_level(picture, unit);
    const gl::texture blurred = blur_level(pipeline, picture, level, rect, unit);
    gl::texture chain =
        make_mip_chain(face, levels, unit, [&](const gl::texture& c, int i, const render::rectangle& r) {
            render_specular_level(pipeline, c, blurred, i, levels, r, samples, samples_later, unit);
        });
    gl::active_texture(unit);
    gl::bind_texture(GL_TEXTURE_CUBE_MAP, chain.get());
    set_cube_parameter(GL_TEXTURE_BASE_LEVEL, 0,
                       "glTexParameteri(gl::GL_TEXTURE_CUBE_MAP, gl::GL_TEXTURE_BASE_LEVEL, 0)");
    return make_texture_ptr(std::move(chain));
}

namespace {

// One level of one of the maps, six faces of texels in the table.
struct cube_part {
    int map; // 0: irradiance, 1: reflection, 2: specular
    int level;
    int width;
    int height;
};

// The parts in the order of the table: irradiance, reflection, then the specular chain's levels as
// make_mip_chain sizes them.
std::vector<cube_part> parts_of(int reflection_face, const render::rectangle& specular_face, int levels) {
    std::vector<cube_part> parts{{0, 0, irradiance_face, irradiance_face},
                                 {1, 0, reflection_face, reflection_face}};
    render::rectangle rect = specular_face;
    for (int i = 0; i < levels; ++i) {
        parts.push_back({2, i, rect.width(), rect.height()});
        rect = {0, 0, std::max(rect.width() / 2, 1) - 1, std::max(rect.height() / 2, 1) - 1};
    }
    return parts;
}

std::size_t floats_of(const std::vector<cube_part>& parts) {
    std::size_t n = 0;
    for (const cube_part& p : parts)
        n += 6 * 4 * static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
    return n;
}

GLenum cube_face(int f) {
    return static_cast<GLenum>(static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + f);
}

// Everything the maps of `picture` are made from: its pixels as the host gave them, the sizes,
// sample counts and formats, the sources of the programs and the driver.
table_cache::key environment_key(const texture_pipeline& pipeline, const texture& picture,
                                 int reflection_face, const render::rectangle& specular_face,
                                 int irradiance_samples, int specular_samples, int specular_samples_later) {
    const auto kind = kind_of(picture);
    const std::size_t row =
        static_cast<std::size_t>(picture.rect.width()) * static_cast<std::size_t>(bytes_per_pixel(kind));
    std::uint64_t pixels = table_cache::hash(nullptr, 0);
    for (int y = 0; y < picture.rect.height(); ++y)
        pixels = table_cache::hash(static_cast<const unsigned char*>(picture.data) +
                                       static_cast<std::ptrdiff_t>(y) * picture.stride,
                                   row, pixels);
    table_cache::key key("environment");
    key.add("picture_kind", static_cast<long long>(kind))
        .add("picture_width", picture.rect.width())
        .add("picture_height", picture.rect.height())
        .add_hash("picture", pixels)
        .add("format", "RGBA32F")
        .add("irradiance_face", irradiance_face)
        .add("irradiance_samples", irradiance_samples)
        .add("reflection_face", reflection_face)
        .add("specular_width", specular_face.width())
        .add("specular_height", specular_face.height())
        .add("specular_levels", specular_chain_levels)
        .add("specular_samples", specular_samples)
        .add("specular_samples_later", specular_samples_later)
        .add_hash("sources", pipeline.environment_sources)
        .add("driver", table_cache::driver_identity());
    return key;
}

} // namespace

texture_pipeline::environment texture_pipeline::make_environment(texture_pipeline& pipeline,
                                                                 const texture& picture,
                                                                 const render::rectangle& specular_face,
                                                                 int irradiance_samples, int specular_samples,
                                                                 int specular_samples_later, GLenum unit) {
    gl::saved_state saved;
    // The upload checks the picture's block before its pixels are read for the key.
    const std::shared_ptr<gl::texture> uploaded = upload_texture(pipeline.uploads(), picture, unit);
    if (!uploaded)
        return default_environment(pipeline);
    // A picture narrower than 4 pixels still gets faces of 1 x 1.
    const int n = std::max(picture.rect.width() / 4, 1);
    const table_cache::key key = environment_key(pipeline, picture, n, specular_face, irradiance_samples,
                                                 specular_samples, specular_samples_later);
    environment env;
    env.brdf = pipeline.brdf_lut;
    env.specular_levels = built_specular_levels;

    // An earlier bake of the same picture and settings: the same maps, filled with its texels.
    const std::vector<cube_part> parts = parts_of(n, specular_face, specular_chain_levels);
    const std::size_t bytes = floats_of(parts) * sizeof(float);
    const bool cached = bytes <= max_cached_bytes;
    std::vector<float> texels(cached ? bytes / sizeof(float) : 0);
    if (cached && table_cache::load(key, texels.data(), bytes)) {
        const float* at = texels.data();
        const auto fill = [&](int level, const render::rectangle& rect) {
            for (int f = 0; f < 6; ++f) {
                table_cache::write_texels(cube_face(f), level, rect.width(), rect.height(), 4, at);
                at += 4 * static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height());
            }
        };
        const auto load_cube = [&](int face) {
            const render::rectangle rect{0, 0, face - 1, face - 1};
            gl::active_texture(unit);
            auto cube = make_texture_ptr(gl::make_render_target_cubemap(rect));
            fill(0, rect);
            return cube;
        };
        env.irradiance = load_cube(irradiance_face);
        env.reflection = load_cube(n);
        gl::texture chain = make_mip_chain(
            specular_face, specular_chain_levels, unit,
            [&](const gl::texture&, int level, const render::rectangle& rect) { fill(level, rect); });
        gl::active_texture(unit);
        gl::bind_texture(GL_TEXTURE_CUBE_MAP, chain.get());
        set_cube_parameter(GL_TEXTURE_BASE_LEVEL, 0,
                           "glTexParameteri(gl::GL_TEXTURE_CUBE_MAP, gl::GL_TEXTURE_BASE_LEVEL, 0)");
        env.specular = make_texture_ptr(std::move(chain));
        saved.restore();
        return env;
    }

    // Bake.
    env.irradiance = make_irradiance(pipeline, *uploaded, irradiance_samples, unit);
    env.reflection = render_cube(pipeline.latlong_to_cube, *uploaded, {0, 0, n - 1, n - 1}, unit);
    env.specular = make_specular(pipeline, *uploaded, specular_face, specular_samples, specular_samples_later,
                                 specular_chain_levels, unit);
    table_cache::count_bake();

    // Kept for the next renderer and the next process.
    if (!cached) {
        saved.restore();
        return env;
    }
    texels.clear();
    for (const cube_part& p : parts) {
        const gl::texture& cube = p.map == 0 ? *env.irradiance : p.map == 1 ? *env.reflection : *env.specular;
        gl::active_texture(unit);
        gl::bind_texture(GL_TEXTURE_CUBE_MAP, cube.get());
        for (int f = 0; f < 6; ++f)
            table_cache::read_texels(cube_face(f), p.level, p.width, p.height, 4, texels);
    }
    table_cache::store(key, texels.data(), bytes);
    saved.restore();
    return env;
}

void concrete_renderer::prepare_environment() {
    if (environment)
        return;
    const texture_source_id id = environment_settings.environment_source.id;
    if (id.value == 0) {
        environment = std::make_shared<texture_pipeline::environment>(
            texture_pipeline::default_environment(context->pipeline));
        return;
    }
    // The picture is given back on every path, also when the build fails.
    texture_pipeline::environment built;
    try {
        std::shared_ptr<texture> picture = get_texture(id);
        if (!picture)
            throw std::runtime_error("nullptr returned in get_texture()");
        built = texture_pipeline::make_environment(
            context->pipeline, *picture, environment_settings.specular_face,
            environment_settings.irradiance_samples, environment_settings.specular_samples,
            environment_settings.specular_samples_later, GL_TEXTURE0);
    } catch (...) {
        try {
            release_texture(id);
        } catch (...) {
        }
        throw;
    }
    environment = std::make_shared<texture_pipeline::environment>(std::move(built));
    release_texture(id);
}

void concrete_renderer::set_ibl_uniforms(const gl::program& program, texture_pipeline::environment env) {
    const render::matrix env_matrix =
        render::inverse(camera.view * environment_settings.environment_rotation);
    gl::set_uniform_matrix(program, "u_environment_matrix", env_matrix, false);
    gl::set_uniform(program, "ibl.specular_levels", static_cast<GLint>(env.specular_levels));
    gl::set_uniform(program, "ibl.mix_tex", environment_settings.mix_tex);
    gl::set_uniform(program, "ibl.mix_value", environment_settings.mix_value);
    if (const GLint l = gl::uniform_location(program, "ibl.value", false); l >= 0) {
        const render::rgba<float>& v = environment_settings.value;
        glUniform4f(l, v.red, v.green, v.blue, v.alpha);
        gl::check("glUniform4f(attr, c.r, c.g, c.b, c.a)");
    }
    gl::bind_texture_unit(program, "ibl.irradiance", GL_TEXTURE12, GL_TEXTURE_CUBE_MAP, env.irradiance->get(),
                          samplers[linear_sampler]);
    gl::bind_texture_unit(program, "ibl.reflection", GL_TEXTURE13, GL_TEXTURE_CUBE_MAP, env.reflection->get(),
                          samplers[linear_sampler]);
    gl::bind_texture_unit(program, "ibl.specular", GL_TEXTURE14, GL_TEXTURE_CUBE_MAP, env.specular->get(),
                          samplers[trilinear]);
    gl::bind_texture_unit(program, "ibl.brdf", GL_TEXTURE15, GL_TEXTURE_2D, env.brdf->get(),
                          samplers[linear_clamped]);
    gl::set_uniform(program, "pbr_ibl_shading_factor", environment_settings.ibl_shading_factor);
    gl::set_uniform(program, "u_ibl_diffuse_factor", shading_factors[2]);
    gl::set_uniform(program, "u_ibl_specular_factor", shading_factors[3]);
}

} // namespace gypsum
