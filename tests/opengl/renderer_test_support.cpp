/*
 * Builds what the renderer tests share: renderers on the process-wide context, a simple camera,
 * small models and buffers for reading results back. The callbacks given to a renderer serve one
 * picture_source and count their calls in it, so a test can see how often textures were fetched
 * and released. The models are plain triangle lists with one mesh each, which add places in the
 * scene as particles. Sizes are passed on as rectangles with inclusive corners.
 */
#include "renderer_test_support.h"

#include "Quorvale_render/opengl_context/global_context.h"

namespace gl_test {

void picture_source::fill(int w, int h, render::uint_rgba<unsigned char> colour) {
    width = w;
    height = h;
    pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), colour);
}

// The callbacks keep the raw pointers, so the source and the abort flag must outlive the renderer.
// The flag is read anew on each call, which lets a test raise it later.
std::shared_ptr<gypsum::concrete_renderer> make_renderer(picture_source* source, const bool* abort_flag) {
    // The key ignores the texture id and cuts the instance value to an integer, so 3.2 and 3.7
    // share key 3.
    auto cache_key = [](gypsum::texture_source_id, gypsum::instance_id i) {
        return gypsum::instance_cache_key(static_cast<std::int32_t>(i.value));
    };
    auto get = [source](gypsum::texture_source_id) -> std::shared_ptr<gypsum::texture> {
        if (!source)
            return nullptr;
        // Counted before the null check, so a fetch that yields no picture is counted too.
        ++source->gets;
        if (source->give_null)
            return nullptr;
        return gypsum::create_texture(gypsum::pixel_type::bits8,
                                      {0, 0, source->width - 1, source->height - 1}, source->width * 4,
                                      source->pixels.data(), 4);
    };
    auto release = [source](gypsum::texture_source_id) {
        if (source)
            ++source->releases;
    };
    auto abort = [abort_flag] { return abort_flag != nullptr && *abort_flag; };
    // The cast is unchecked and relies on create_renderer making a concrete_renderer.
    return std::static_pointer_cast<gypsum::concrete_renderer>(
        particles::ensure_context()->create_renderer(cache_key, get, release, abort));
}

std::size_t pooled_render_contexts() {
    auto& c = static_cast<gypsum::concrete_context&>(*particles::ensure_context());
    // The pool is shared by the whole process, so its size is read under its own lock.
    const std::lock_guard<std::mutex> lock(c.pool_mutex);
    return c.pool.size();
}

gypsum::camera_info camera(int width, int height, float zoom, float near, float far,
                           const render::vec3& eye) {
    gypsum::camera_info c;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    render::matrix p;
    // At depth z a point at x = z * width / (2 * zoom) lands on the frame's edge. With width 8 and
    // zoom 8 that is x = 500 at z = 1000.
    p.m[0][0] = 2 * zoom / w;
    p.m[1][1] = 2 * zoom / h;
    p.m[2][2] = (far + near) / (far - near);
    p.m[2][3] = -2 * far * near / (far - near);
    p.m[3][2] = 1;
    // Scaling the whole matrix cancels in the division by w, so positions stay the same while w
    // becomes z / zoom.
    for (auto& row : p.m)
        for (float& e : row)
            e *= 1 / zoom;
    c.projection = p;
    c.view = render::matrix::identity();
    c.view.m[0][3] = -eye.x;
    c.view.m[1][3] = -eye.y;
    c.view.m[2][3] = -eye.z;
    c.near = near;
    c.far = far;
    return c;
}

namespace {

using vertex = obj_reader::mesh::vertex;

void add_face(std::vector<vertex>& v, const render::vec3 (&corners)[4], const render::vec3& normal) {
    // The corners run around the face, and the two triangles share the diagonal from corner 0 to
    // corner 2.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    const render::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i : order)
        v.push_back({corners[i], normal, uv[i]});
}

obj_reader::model one_mesh(std::vector<vertex> vertices) {
    obj_reader::model m;
    auto mesh = std::make_shared<obj_reader::mesh>(false);
    mesh->vertices = std::move(vertices);
    m.meshes.push_back(mesh);
    return m;
}

} // namespace

obj_reader::model quad_model() {
    std::vector<vertex> v;
    add_face(v, {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}, {0, 0, -1});
    return one_mesh(std::move(v));
}

obj_reader::model cube_model() {
    std::vector<vertex> v;
    const float h = 0.5f;
    // On each face the cross product of the first two edges points into the cube, against the
    // given normal. Swapping corners would reverse that face's winding.
    add_face(v, {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}}, {0, 0, -1});
    add_face(v, {{-h, -h, h}, {-h, h, h}, {h, h, h}, {h, -h, h}}, {0, 0, 1});
    add_face(v, {{-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-h, -h, h}}, {-1, 0, 0});
    add_face(v, {{h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}}, {1, 0, 0});
    add_face(v, {{-h, -h, -h}, {-h, -h, h}, {h, -h, h}, {h, -h, -h}}, {0, -1, 0});
    add_face(v, {{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}}, {0, 1, 0});
    return one_mesh(std::move(v));
}

void add(gypsum::renderer& r, std::uint32_t model, const render::vec3& position, float size, float accept,
         float cast, const std::vector<std::uint32_t>& materials, const std::vector<bool>& mask) {
    r.add_instances(model, accept, cast, materials, mask, gypsum::instance_id(0.0f), {1, 1, 1, 1}, position,
                    {1, 0, 0, 0}, size);
}

std::vector<float> read_zbuffer(gypsum::renderer& r, int width, int height) {
    std::vector<float> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // One float per pixel gives a row of width * 4 bytes. The buffer is filled through its
    // pointer, so it must keep its size until the call returns.
    r.read_zbuffer(gypsum::create_texture(gypsum::pixel_type::bits32, {0, 0, width - 1, height - 1},
                                          width * 4, out.data(), 1));
    return out;
}

} // namespace gl_test
