// Whole frames through the OpenGL particle bitmap on llvmpipe: the default box of a white particle
// under the ambient light in host white over transparent black at every depth, the frame's
// reciprocal depth in the depth buffer, a box's shadow on a plane that goes with either switch, the
// materials of model bundles, the ambient light of a frame without lights, and bundle numbers outside
// the frame's bundles drawing nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Quorvale_render/opengl_context/global_context.h"
#include "Quorvale_render/particle_bitmap/opengl_bitmap.h"
#include "Quorvale_render/particle_bitmap/quorvale_opengl_bitmap.h"
#include "Quorvale_render/raster/z_buffer.h"
#include "Quorvale_render/renderer/renderer.h"
#include "tests/particle_bitmap/model_record.h"

namespace {

using bitmap_test::MaterialRecord;
using bitmap_test::ModelRecord;

// Skips the test when no renderer can be made here (no GL driver).
bool RendererAvailable(std::string& why) {
    static int state = 0; // 0 unknown, 1 yes, 2 no
    static std::string reason;
    if (state == 0) {
        try {
            particles::ensure_context()->create_renderer({}, {}, {}, [] { return false; });
            state = 1;
        } catch (const std::exception& e) {
            reason = e.what();
            state = 2;
        }
    }
    why = reason;
    return state == 1;
}

#define REQUIRE_RENDERER()                                                                                   \
    do {                                                                                                     \
        std::string why;                                                                                     \
        if (!RendererAvailable(why))                                                                         \
            GTEST_SKIP() << "no OpenGL renderer: " << why;                                                   \
    } while (false)

// A frame of W x H looking along +z from (W / 2, H / 2, -distance) with zoom `distance`: a point at
// depth d from the camera and (x, y) from the centre lands at distance / d (x, y) from the image's
// centre.
struct Frame {
    Frame(int width, int height, int bits, float distance, float near, float far) : w(width), h(height) {
        SimRenderData& r = sim.render_data;
        r.out_width = width;
        r.out_height = height;
        r.out_bits = bits;
        r.plane_width = float(width);
        r.plane_height = float(height);
        r.camera_distance = distance;
        r.min_distance = near;
        r.max_distance = far;
        r.quality_samples = 1;
        r.frame_rate = 25;
        r.shadow_threshold = 100;
        r.shadow_softness = 100;
        r.environment_intensity = 100;
        r.host_layers_read = 1;
        A_Matrix4 camera{};
        for (int i = 0; i < 4; ++i)
            camera.mat[i][i] = 1;
        camera.mat[3][0] = width / 2.0;
        camera.mat[3][1] = height / 2.0;
        camera.mat[3][2] = -distance;
        r.camera_matrices = {camera};
        sim.comp_width = float(width);
        sim.comp_height = float(height);
        bytes = std::size_t(bits / 8) * 4;
        pixels.assign(std::size_t(width) * std::size_t(height) * bytes, 0);
        output = {width, height, pixels.data(), int(width * bytes), bits};
        depth = particles::make_z_buffer(output);
    }

    SimBundle& AddBundle() {
        SimEmitterData& e = emitters.emplace_back();
        e.active = 1;
        SimParticleData& p = particle_records.emplace_back();
        p.active = 1;
        auto bundle = std::make_unique<SimBundle>();
        bundle->emitter = &e;
        bundle->particle = &p;
        sim.bundles.push_back(std::move(bundle));
        return *sim.bundles.back();
    }
    // A model bundle of the frame, drawn on its own (bundle number after the particle bundles).
    void AddModel(ModelRecord& model) {
        auto entry = std::make_unique<SimModelBundleData>(model.bundle);
        entry->physics_index = 0;
        sim.model_bundles.push_back(std::move(entry));
    }

    std::shared_ptr<particles::opengl_bitmap> Bitmap(int view_mode = 1) {
        return particles::make_quorvale_opengl_bitmap(output, depth, view_mode, sim, 0.0f, {});
    }

    // Channel c (0 A, 1 R, 2 G, 3 B) of pixel (x, y), row 0 at the top, as stored.
    double At(int x, int y, int c) const {
        const std::uint8_t* p = pixels.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * bytes;
        if (bytes == 4)
            return p[c];
        if (bytes == 8) {
            std::uint16_t v;
            std::memcpy(&v, p + 2 * c, 2);
            return v;
        }
        float v;
        std::memcpy(&v, p + 4 * c, 4);
        return v;
    }
    float Depth(int x, int y) const {
        const render::surface<float> s = depth->depth_surface();
        return s.data[std::size_t(x) + std::size_t(y) * std::size_t(s.stride)];
    }

    int w, h;
    std::size_t bytes;
    SimInfo sim;
    std::deque<SimEmitterData> emitters;
    std::deque<SimParticleData> particle_records;
    std::vector<std::uint8_t> pixels;
    particles::bitmap_info output;
    std::shared_ptr<particles::z_buffer> depth;
};

void Draw(particles::opengl_bitmap& bitmap, int bundle, render::vec3 position, float size,
          render::rgba<float> colour = {1, 1, 1, 1}) {
    const float rotation[4] = {1, 0, 0, 0};
    bitmap.add_particle(bundle, position, rotation, colour, 0.0f, size);
}

TEST(OpenGLBitmap, DefaultBoxOfAWhiteParticleIsHostWhiteOverTransparentBlack) {
    REQUIRE_RENDERER();
    for (const int bits : {8, 16, 32}) {
        SCOPED_TRACE(bits);
        const double white = bits == 8 ? 255 : bits == 16 ? 32768 : 1.0;
        Frame f(32, 32, bits, 100, 10, 1000);
        f.AddBundle(); // no model bundles: the default box
        auto bitmap = f.Bitmap();
        bitmap->begin_sample();
        Draw(*bitmap, 0, {16, 16, 0}, 10);
        bitmap->render_sample(1.0f);
        bitmap->finish();
        int covered = 0;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) {
                const bool lit = f.At(x, y, 0) != 0;
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(f.At(x, y, c), lit ? white : 0.0) << x << ", " << y << " channel " << c;
                covered += lit;
            }
        // The front face at depth 95 covers about 10.5 x 10.5 pixels about the centre.
        EXPECT_GE(covered, 100);
        EXPECT_LE(covered, 144);
        EXPECT_NE(f.At(16, 16, 0), 0.0);
        EXPECT_EQ(f.At(2, 2, 0), 0.0);
        EXPECT_EQ(f.At(16, 4, 0), 0.0);
    }
}

TEST(OpenGLBitmap, DepthBufferHoldsTheFramesReciprocalDepth) {
    REQUIRE_RENDERER();
    Frame f(32, 32, 8, 200, 50, 1000);
    // A camera-facing quad (the plane primitive faces -z) 20 x 20 at depth 200.
    ModelRecord plane(2);
    plane.data.primitiveType = plane.pool.Popup(3);
    plane.data.primitiveSizeX = plane.pool.Number(20);
    plane.data.primitiveSizeY = plane.pool.Number(20);
    plane.data.doubleSided = plane.pool.Checkbox(true);
    f.AddModel(plane);
    // The depth buffer as a depth layer left it: the OpenGL frame overwrites all of it.
    const render::surface<float> before = f.depth->depth_surface();
    for (int i = 0; i < 32 * 32; ++i)
        before.data[i] = 0.5f;
    auto bitmap = f.Bitmap();
    bitmap->begin_sample();
    Draw(*bitmap, 0, {16, 16, 0}, 1);
    bitmap->render_sample(1.0f);
    bitmap->finish();
    EXPECT_NEAR(f.Depth(16, 16), 1.0f / 200.0f, 1e-7f);
    EXPECT_NEAR(f.Depth(16, 8), 1.0f / 200.0f, 1e-7f);
    EXPECT_NEAR(f.Depth(1, 1), 1.0f / 1000.0f, 1e-8f);
    EXPECT_NEAR(f.Depth(30, 16), 1.0f / 1000.0f, 1e-8f);
    // The quad (20 pixels at depth 200 with zoom 200) covers 20 x 20 pixels.
    int covered = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            covered += std::fabs(f.Depth(x, y) - 1.0f / 200.0f) < 1e-7f;
    EXPECT_NEAR(covered, 400, 40);
}

// A box in front of a plane under a spot light from the upper left: the box's shadow darkens the
// plane, and goes when the box casts none or the plane accepts none.
TEST(OpenGLBitmap, ShadowGoesWithEitherSwitch) {
    REQUIRE_RENDERER();
    struct Render {
        std::vector<double> red; // per pixel
        std::vector<float> depth;
    };
    const auto render = [](bool cast, bool accept) {
        Frame f(64, 64, 32, 300, 50, 2000);
        f.sim.render_data.shadows_on = 1;
        Quorvale_Light spot;
        spot.type = 1;
        spot.colour = {1, 1, 1, 1};
        spot.intensity = 1;
        spot.shadow_darkness = 1;
        spot.shadow_diffusion = 0;
        spot.cone_angle = 90;
        spot.falloff_distance = 10000;
        spot.casts_shadows = true;
        spot.active = true;
        // At (0, 0, -200), looking at the frame's centre on the plane (32, 32, 0).
        const double d[3] = {32, 32, 200};
        const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double z[3] = {d[0] / n, d[1] / n, d[2] / n};
        double x[3] = {z[2], 0, -z[0]}; // y cross z with y = (0, 1, 0)
        const double xn = std::sqrt(x[0] * x[0] + x[2] * x[2]);
        x[0] /= xn, x[2] /= xn;
        const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
        spot.matrix = {};
        for (int i = 0; i < 3; ++i) {
            spot.matrix.mat[0][i] = x[i];
            spot.matrix.mat[1][i] = y[i];
            spot.matrix.mat[2][i] = z[i];
        }
        spot.matrix.mat[3][2] = -200;
        spot.matrix.mat[3][3] = 1;
        f.sim.render_data.lights = {spot};
        ModelRecord plane(2), box(2);
        plane.data.primitiveType = plane.pool.Popup(3);
        plane.data.primitiveSizeX = plane.pool.Number(200);
        plane.data.primitiveSizeY = plane.pool.Number(200);
        plane.data.acceptShadow = plane.pool.Checkbox(accept);
        plane.data.castShadow = plane.pool.Checkbox(false); // only the box's shadow falls on it
        box.data.castShadow = box.pool.Checkbox(cast);
        f.AddModel(plane);
        f.AddModel(box);
        auto bitmap = f.Bitmap();
        bitmap->begin_sample();
        Draw(*bitmap, 0, {32, 32, 0}, 1);
        Draw(*bitmap, 1, {32, 32, -40}, 12);
        bitmap->render_sample(1.0f);
        bitmap->finish();
        Render r;
        for (int py = 0; py < 64; ++py)
            for (int px = 0; px < 64; ++px) {
                r.red.push_back(f.At(px, py, 1));
                r.depth.push_back(f.Depth(px, py));
            }
        return r;
    };
    const Render shadowed = render(true, true), no_cast = render(false, true),
                 no_accept = render(true, false);
    int darker = 0, plane_pixels = 0;
    for (std::size_t i = 0; i < shadowed.red.size(); ++i) {
        // Plane pixels only: the box (nearer) is lit alike in all three.
        if (std::fabs(shadowed.depth[i] - 1.0f / 300.0f) > 1e-6f)
            continue;
        ++plane_pixels;
        darker += shadowed.red[i] < no_cast.red[i] - 0.1;
        EXPECT_NEAR(no_accept.red[i], no_cast.red[i], 1e-4) << "pixel " << i;
    }
    EXPECT_GT(plane_pixels, 1000);
    EXPECT_GT(darker, 20) << "no shadow on the plane";
}

// Materials of the model bundles: by the mesh slots that name one of the bundle's materials, else by
// the materials' slot numbers (the first claim of a slot keeps it, 0 claims none); a material node
// used by two bundles is registered once.
TEST(OpenGLBitmap, MaterialsBySlotsAndBySlotNumbers) {
    REQUIRE_RENDERER();
    Frame f(16, 16, 8, 100, 10, 1000);
    MaterialRecord none, first, second;
    none.data.materialIdNumber = none.pool.Number(0);
    first.data.materialIdNumber = first.pool.Number(2);
    second.data.materialIdNumber = second.pool.Number(2);
    ModelRecord by_number(2), shared(2), by_slot(2);
    by_number.bundle.materials = {&none.bundle, &first.bundle, &second.bundle};
    shared.bundle.materials = {&first.bundle};
    by_slot.bundle.materials = {&second.bundle};
    SimMeshTextureInfo named, stranger;
    named.material = &second.bundle;
    named.first_byte = 0;
    stranger.material = &first.bundle; // not in the bundle's list
    stranger.first_byte = 1;
    by_slot.bundle.mesh_textures = {stranger, named};
    for (ModelRecord* m : {&by_number, &shared, &by_slot})
        f.AddModel(*m);
    const particles::quorvale_opengl_bitmap bitmap(f.output, f.depth, 1, f.sim, 0.0f, {});
    const std::vector<particles::bundle_info>& bundles = bitmap.bundles();
    ASSERT_EQ(bundles.size(), 3u);
    for (const particles::bundle_info& b : bundles)
        ASSERT_EQ(b.instances.size(), 1u);
    const particles::bundle_info::bundle_instance &a = bundles[0].instances[0], &b = bundles[1].instances[0],
                                                  &c = bundles[2].instances[0];
    ASSERT_EQ(a.materials.size(), 2u);
    EXPECT_EQ(a.materials[0], 0u);
    EXPECT_NE(a.materials[1], 0u);
    EXPECT_EQ(a.material_mask, (std::vector<bool>{true, true}));
    EXPECT_EQ(b.materials, a.materials);
    ASSERT_EQ(c.materials.size(), 2u);
    EXPECT_EQ(c.materials[0], 0u);
    EXPECT_NE(c.materials[1], 0u);
    EXPECT_NE(c.materials[1], a.materials[1]);
    EXPECT_EQ(c.material_mask, (std::vector<bool>{true, false}));
    EXPECT_EQ(a.accept_shadow, 1.0f);
    EXPECT_EQ(a.cast_shadow, 1.0f);
}

// Without lights and environment layer the frame has the ambient light (1, 1, 1, 1); a light that is
// switched off still counts as a light, so the box is black.
TEST(OpenGLBitmap, AmbientLightOnlyWithoutLights) {
    REQUIRE_RENDERER();
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light);
        Frame f(16, 16, 8, 100, 10, 1000);
        if (light) {
            Quorvale_Light off;
            off.type = 2;
            off.active = false;
            f.sim.render_data.lights = {off};
        }
        f.AddBundle();
        auto bitmap = f.Bitmap();
        bitmap->begin_sample();
        Draw(*bitmap, 0, {8, 8, 0}, 6);
        bitmap->render_sample(1.0f);
        bitmap->finish();
        EXPECT_EQ(f.At(8, 8, 0), 255);
        EXPECT_EQ(f.At(8, 8, 1), light ? 0 : 255);
        EXPECT_EQ(f.At(8, 8, 3), light ? 0 : 255);
    }
}

// A bundle number outside the frame's bundles draws nothing; a model node of no kind gives its
// bundle no instance.
TEST(OpenGLBitmap, UnknownBundlesAndModelsOfNoKindDrawNothing) {
    REQUIRE_RENDERER();
    Frame f(16, 16, 8, 100, 10, 1000);
    ModelRecord none(0);
    f.AddModel(none);
    auto bitmap = f.Bitmap();
    bitmap->begin_sample();
    Draw(*bitmap, 0, {8, 8, 0}, 10);
    Draw(*bitmap, 1, {8, 8, 0}, 10);
    Draw(*bitmap, -1, {8, 8, 0}, 10);
    bitmap->render_sample(1.0f);
    bitmap->finish();
    for (std::size_t i = 0; i < f.pixels.size(); ++i)
        ASSERT_EQ(f.pixels[i], 0u);
}

} // namespace
