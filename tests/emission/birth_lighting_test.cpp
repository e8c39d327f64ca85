// Lighting of newborn particles on hand-made lighting records: point, spot and ambient lights on discs,
// the sides and highlights of quads, and the reflection image.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "simulation/emission/birth_lighting.h"
#include "simulation/manipulators/bundle_lights.h"

namespace {

using particles::bundle_lights;

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

struct light_spec {
    int type = 0; // 1 spot, 3 ambient, other point
    render::vec3 position;
    render::vec3 aim{0.0f, 0.0f, 1.0f};
    GR_ARGB colour{1.0f, 1.0f, 1.0f, 1.0f};
    double intensity = 1.0;
    float falloff = 1000.0f;
    float diffuse = 1.0f;
    float ambient = 0.0f;
    float specular = 0.0f;
    float shininess = 100.0f;
    double cone_angle = 0.0;
    double cone_feather = 0.0;
};

// A lighting record whose eye is at `eye` (camera translation over weight 1) with the given lights,
// all selected.
struct lit_rig {
    std::vector<Quorvale_Light> records;
    bundle_lights lights;

    explicit lit_rig(const std::vector<light_spec>& specs, render::vec3 eye = {0.0f, 0.0f, 500.0f}) {
        const float camera[16] = {1, 0, 0, eye.x, 0, 1, 0, eye.y, 0, 0, 1, eye.z, 0, 0, 0, 1};
        std::memcpy(lights.camera_matrix, camera, sizeof camera);
        for (const light_spec& s : specs) {
            Quorvale_Light r;
            r.type = s.type;
            r.intensity = s.intensity;
            r.cone_angle = s.cone_angle;
            r.cone_feather = s.cone_feather;
            r.colour = s.colour;
            r.active = true;
            records.push_back(r);
            lights.selected_lights.push_back(static_cast<std::int32_t>(lights.light_positions.size()));
            lights.selected.push_back(true);
            lights.light_positions.push_back(s.position);
            lights.aim_points.push_back(s.aim);
            lights.light_colors.push_back(s.colour);
            lights.falloff_distances.push_back(s.falloff);
            lights.diffuse.push_back(s.diffuse);
            lights.ambient.push_back(s.ambient);
            lights.specular.push_back(s.specular);
            lights.shininess.push_back(s.shininess);
        }
        lights.lights = &records;
        lights.light_count = static_cast<std::int32_t>(records.size());
        lights.enabled = !records.empty();
    }
};

// A 32-bit reflection image of w x h texels (A, R, G, B), attached to the record.
struct float_image {
    std::vector<float> texels;
    int width;
    int height;

    float_image(int w, int h) : texels(static_cast<std::size_t>(w * h * 4), 0.0f), width(w), height(h) {}
    void set(int x, int y, GR_ARGB c) {
        float* p = &texels[static_cast<std::size_t>((y * width + x) * 4)];
        p[0] = c.a;
        p[1] = c.r;
        p[2] = c.g;
        p[3] = c.b;
    }
    void fill(GR_ARGB c) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                set(x, y, c);
    }
    void attach(bundle_lights& lights, float strength) {
        PF_LayerDef view{};
        view.data = texels.data();
        view.width = width;
        view.height = height;
        view.rowbytes = width * 4 * static_cast<int>(sizeof(float));
        view.world_flags = PF_WorldFlag_FLOAT;
        lights.reflection_texture.views = {view};
        lights.reflection_present = true;
        lights.reflection_opacity = strength;
    }
};

// Quads (shape kinds 1 to 3) face the rig's eye on +z: seen from the side their z axis points to,
// their screen corners have the winding flag set.
particle_info particle(int shape_kind, render::rgba<float> colour, render::vec3 position = {}) {
    particle_info p;
    p.shape_kind = shape_kind;
    p.mirror = shape_kind >= 1 && shape_kind <= 3 ? 1 : 0;
    p.colour = colour;
    p.base_colour = colour;
    p.position = position;
    return p;
}

void expect_colour(const render::rgba<float>& c, float a, float r, float g, float b,
                   float tolerance = 1e-6f) {
    EXPECT_NEAR(c.alpha, a, tolerance);
    EXPECT_NEAR(c.red, r, tolerance);
    EXPECT_NEAR(c.green, g, tolerance);
    EXPECT_NEAR(c.blue, b, tolerance);
}

TEST(BirthLighting, PointAndAmbientLightsScaleADisc) {
    // Light colour (R 0.5, G 1, B 0.25) on a disc of colour (0.8, 0.6, 0.4): the sums multiply the
    // colour; the attenuation is the squared distance in falloff units, never below 1.
    const struct {
        const char* name;
        int type;
        float distance;
        double intensity;
        float diffuse, ambient;
        float r, g, b;
    } cases[] = {
        {"inside the falloff distance", 0, 100.0f, 1.0, 1.0f, 0.0f, 0.4f, 0.6f, 0.1f},
        {"at the falloff distance", 0, 200.0f, 1.0, 1.0f, 0.0f, 0.4f, 0.6f, 0.1f},
        {"twice the falloff distance", 0, 400.0f, 1.0, 1.0f, 0.0f, 0.1f, 0.15f, 0.025f},
        {"intensity and diffuse", 0, 400.0f, 2.0, 0.5f, 0.0f, 0.1f, 0.15f, 0.025f},
        {"sums limited to 1", 0, 100.0f, 3.0, 1.0f, 0.0f, 0.8f, 0.6f, 0.3f},
        {"no diffuse", 0, 100.0f, 1.0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"ambient light, at any distance", 3, 5000.0f, 1.0, 1.0f, 0.5f, 0.2f, 0.3f, 0.05f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        light_spec s;
        s.type = c.type;
        s.position = {0.0f, 0.0f, c.distance};
        s.falloff = 200.0f;
        s.colour = {1.0f, 0.5f, 1.0f, 0.25f};
        s.intensity = c.intensity;
        s.diffuse = c.diffuse;
        s.ambient = c.ambient;
        lit_rig rig({s});
        particle_info p = particle(0, {0.7f, 0.8f, 0.6f, 0.4f});
        light_new_particle(rig.lights, p);
        EXPECT_EQ(p.lit, 1);
        expect_colour(p.colour, 0.7f, c.r, c.g, c.b);
        expect_colour(p.base_colour, 0.7f, 0.8f, 0.6f, 0.4f);
    }
}

TEST(BirthLighting, SpotConeWithAndWithoutFeather) {
    // A spot at the origin aimed along +z with a 60 degree cone (30 degree half angle); the particle
    // sits 10 units away at an angle from the axis. With feather 50 % the inner half angle is 15
    // degrees, and the share falls linearly from 1 there to 0 at 30 degrees.
    const struct {
        double feather;
        double angle; // degrees from the axis
        float share;
    } cases[] = {
        {0.0, 0.0, 1.0f},   {0.0, 29.0, 1.0f},  {0.0, 31.0, 0.0f},  {0.0, 90.0, 0.0f},   {50.0, 10.0, 1.0f},
        {50.0, 22.5, 0.5f}, {50.0, 27.0, 0.2f}, {50.0, 31.0, 0.0f}, {100.0, 15.0, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "feather " << c.feather << ", angle " << c.angle);
        light_spec s;
        s.type = 1;
        s.cone_angle = 60.0;
        s.cone_feather = c.feather;
        lit_rig rig({s});
        const render::vec3 at{static_cast<float>(10.0 * std::sin(c.angle * kDegrees)), 0.0f,
                              static_cast<float>(10.0 * std::cos(c.angle * kDegrees))};
        particle_info p = particle(0, {1.0f, 1.0f, 1.0f, 1.0f}, at);
        light_new_particle(rig.lights, p);
        expect_colour(p.colour, 1.0f, c.share, c.share, c.share, 1e-4f);
    }
}

TEST(BirthLighting, SpotConeOfZeroAngleLightsNothing) {
    light_spec s;
    s.type = 1;
    lit_rig rig({s});
    float f = 1.0f;
    particle_info p = particle(0, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 10.0f});
    EXPECT_FALSE(spot_cone_factor(rig.lights, p, p.position, 0, f));
}

TEST(BirthLighting, AQuadIsLitOnlyFromTheSideItShows) {
    // A quad at the origin whose z axis points to +z; a red light on +z and a blue one on -z. The
    // winding flag says which side the camera sees: with screen y running down, a set flag is the
    // side the z axis points to. A particle with its own corners keeps its stored normal's side.
    light_spec front;
    front.position = {0.0f, 0.0f, 100.0f};
    front.colour = {1.0f, 1.0f, 0.0f, 0.0f};
    light_spec back;
    back.position = {0.0f, 0.0f, -100.0f};
    back.colour = {1.0f, 0.0f, 0.0f, 1.0f};
    const struct {
        const char* name;
        int shape_kind;
        std::uint8_t mirror, own_corners;
        float r, b;
    } cases[] = {
        {"side of its z axis, flat", 3, 1, 0, 1.0f, 0.0f},
        {"other side, flat", 3, 0, 0, 0.0f, 1.0f},
        {"side of its z axis, textured", 1, 1, 0, 1.0f, 0.0f},
        {"other side, textured", 1, 0, 0, 0.0f, 1.0f},
        {"own corners, flag clear: the stored normal's side", 3, 0, 1, 1.0f, 0.0f},
        {"own corners, flag set: the other side", 3, 1, 1, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lit_rig rig({front, back});
        particle_info p = particle(c.shape_kind, {1.0f, 1.0f, 1.0f, 1.0f});
        p.mirror = c.mirror;
        p.face = c.own_corners;
        p.normal = {0.0f, 0.0f, 1.0f};
        light_new_particle(rig.lights, p);
        expect_colour(p.colour, 1.0f, c.r, 0.0f, c.b);
        EXPECT_EQ(p.light_level, 0.0f);
    }
}

TEST(BirthLighting, QuadNormalFromItsQuaternionsOrItsStoredNormal) {
    // A light on +x; the quad faces it when its normal is +x: z turned 90 degrees about y, by the
    // spin or by the orientation, or a stored normal of its own corners.
    const float h = std::sqrt(0.5f);
    light_spec s;
    s.position = {100.0f, 0.0f, 0.0f};
    const struct {
        const char* name;
        float spin[4];
        float orientation[4];
        std::uint8_t own_corners;
        render::vec3 normal;
        float lit;
    } cases[] = {
        {"facing +z", {1, 0, 0, 0}, {1, 0, 0, 0}, 0, {}, 0.0f},
        {"spun", {h, 0, h, 0}, {1, 0, 0, 0}, 0, {}, 1.0f},
        {"oriented", {1, 0, 0, 0}, {h, 0, h, 0}, 0, {}, 1.0f},
        {"spun back by the orientation", {h, 0, h, 0}, {h, 0, -h, 0}, 0, {}, 0.0f},
        {"own corners use the stored normal", {1, 0, 0, 0}, {1, 0, 0, 0}, 1, {1, 0, 0}, 1.0f},
        {"own corners ignore the quaternions", {h, 0, h, 0}, {1, 0, 0, 0}, 1, {0, 0, 1}, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lit_rig rig({s});
        particle_info p = particle(3, {1.0f, 1.0f, 1.0f, 1.0f});
        std::memcpy(p.orientation, c.spin, sizeof p.orientation);
        std::memcpy(p.path_orientation, c.orientation, sizeof p.path_orientation);
        p.face = c.own_corners;
        p.normal = c.normal;
        p.mirror = c.own_corners ? 0 : 1; // seen from the side the normal points to
        light_new_particle(rig.lights, p);
        expect_colour(p.colour, 1.0f, c.lit, c.lit, c.lit, 1e-5f);
    }
}

TEST(BirthLighting, SpecularHighlightOfAFlatQuad) {
    // Light straight above the quad at (0, 0, 100); the mirror direction is +z. Colour (0.5, 0.5,
    // 0.5), white light: each channel becomes min((diffuse sum + s) x 0.5 + 0.1 s, 1).
    const struct {
        const char* name;
        render::vec3 eye;
        float diffuse, specular, shininess;
        float highlight, channel;
    } cases[] = {
        {"eye on the mirror direction", {0, 0, 500}, 0.2f, 0.5f, 40.0f, 0.5f, 0.4f},
        // R . E = sqrt(1/2), exponent 8 / 4 = 2.
        {"eye at 45 degrees", {500, 0, 500}, 0.0f, 1.0f, 8.0f, 0.5f, 0.3f},
        {"no specular", {0, 0, 500}, 0.2f, 0.0f, 40.0f, 0.0f, 0.1f},
        // Seen from behind the mirror direction: no highlight, also with an even exponent.
        {"eye opposite the mirror direction", {0, 0, -500}, 0.0f, 1.0f, 8.0f, 0.0f, 0.0f},
        {"eye below the quad, odd exponent", {0, 0, -500}, 0.0f, 1.0f, 4.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        light_spec s;
        s.position = {0.0f, 0.0f, 100.0f};
        s.diffuse = c.diffuse;
        s.specular = c.specular;
        s.shininess = c.shininess;
        lit_rig rig({s}, c.eye);
        particle_info p = particle(3, {1.0f, 0.5f, 0.5f, 0.5f});
        light_new_particle(rig.lights, p);
        EXPECT_NEAR(p.light_level, c.highlight, 1e-5f);
        expect_colour(p.colour, 1.0f, c.channel, c.channel, c.channel, 1e-5f);
    }
}

TEST(BirthLighting, TexturedQuadEndsWithTheLightSumsAndKeepsItsUnlitColour) {
    light_spec s;
    s.position = {0.0f, 0.0f, 100.0f};
    s.colour = {1.0f, 1.0f, 0.5f, 0.25f};
    s.diffuse = 0.5f;
    lit_rig rig({s});
    particle_info p = particle(1, {0.9f, 0.2f, 0.3f, 0.4f});
    light_new_particle(rig.lights, p);
    EXPECT_EQ(p.lit, 1);
    expect_colour(p.colour, 0.9f, 0.5f, 0.25f, 0.125f);
    expect_colour(p.base_colour, 0.9f, 0.2f, 0.3f, 0.4f);
    expect_colour(p.added_colour, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(BirthLighting, WithoutLightsOrReflectionNothingChanges) {
    for (int shape : {0, 1, 3}) {
        SCOPED_TRACE(shape);
        lit_rig rig({});
        particle_info p = particle(shape, {0.9f, 0.2f, 0.3f, 0.4f});
        p.added_colour = {1.0f, 1.0f, 1.0f, 1.0f};
        light_new_particle(rig.lights, p);
        EXPECT_EQ(p.lit, 0);
        expect_colour(p.colour, 0.9f, 0.2f, 0.3f, 0.4f);
        expect_colour(p.added_colour, 0.0f, 0.0f, 0.0f, 0.0f);
        // Lighting switched off with lights selected: the same.
        light_spec s;
        lit_rig off({s});
        off.lights.enabled = false;
        light_new_particle(off.lights, p);
        EXPECT_EQ(p.lit, 0);
        expect_colour(p.colour, 0.9f, 0.2f, 0.3f, 0.4f);
    }
}

TEST(BirthLighting, ReflectionWithoutLights) {
    // A uniform reflection image of (1, 0.5, 0.25, 0.75) at strength 0.8 adds (0.4, 0.2, 0.6), each
    // channel limited to 1, to flat quads, and to textured quads' colour (texture colour use 1) or
    // unlit colour (other uses); discs keep their colour.
    const struct {
        const char* name;
        int shape_kind;
        int texture_colour_use;
        float colour[3];
        float base[3];
    } cases[] = {
        {"disc", 0, 1, {0.2f, 0.3f, 0.4f}, {0.2f, 0.3f, 0.4f}},
        {"flat quad", 3, 1, {0.6f, 0.5f, 1.0f}, {0.2f, 0.3f, 0.4f}},
        {"textured quad, default colour use", 1, 1, {0.6f, 0.5f, 1.0f}, {0.2f, 0.3f, 0.4f}},
        {"textured quad, lightness", 1, 3, {0.2f, 0.3f, 0.4f}, {0.6f, 0.5f, 1.0f}},
        {"two-sided quad", 2, 1, {0.2f, 0.3f, 0.4f}, {0.2f, 0.3f, 0.4f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lit_rig rig({});
        float_image image(4, 2);
        image.fill({1.0f, 0.5f, 0.25f, 0.75f});
        image.attach(rig.lights, 0.8f);
        particle_info p = particle(c.shape_kind, {0.9f, 0.2f, 0.3f, 0.4f});
        p.texture_colour_use = c.texture_colour_use;
        light_new_particle(rig.lights, p);
        EXPECT_EQ(p.lit, 1);
        EXPECT_TRUE(rig.lights.reflection_used);
        expect_colour(p.added_colour, 1.0f, 0.5f, 0.25f, 0.75f);
        expect_colour(p.colour, 0.9f, c.colour[0], c.colour[1], c.colour[2], 1e-6f);
        expect_colour(p.base_colour, 0.9f, c.base[0], c.base[1], c.base[2], 1e-6f);
    }
}

TEST(BirthLighting, ReflectionWithLights) {
    // A white light above adds diffuse 0.5; the image (1, 0.5, 0.25, 0.75) at strength 0.8.
    light_spec s;
    s.position = {0.0f, 0.0f, 100.0f};
    s.diffuse = 0.5f;
    {
        SCOPED_TRACE("flat quad: lit colour plus the scaled reflection");
        lit_rig rig({s});
        float_image image(4, 2);
        image.fill({1.0f, 0.5f, 0.25f, 0.75f});
        image.attach(rig.lights, 0.8f);
        particle_info p = particle(3, {1.0f, 0.4f, 0.4f, 0.4f});
        light_new_particle(rig.lights, p);
        expect_colour(p.colour, 1.0f, 0.6f, 0.4f, 0.8f);
        expect_colour(p.added_colour, 1.0f, 0.5f, 0.25f, 0.75f);
    }
    {
        SCOPED_TRACE("textured quad: the light sums; the reflection scaled for the renderer");
        lit_rig rig({s});
        float_image image(4, 2);
        image.fill({1.0f, 0.5f, 0.25f, 0.75f});
        image.attach(rig.lights, 0.8f);
        particle_info p = particle(1, {1.0f, 0.4f, 0.4f, 0.4f});
        light_new_particle(rig.lights, p);
        expect_colour(p.colour, 1.0f, 0.5f, 0.5f, 0.5f);
        expect_colour(p.added_colour, 1.0f, 0.4f, 0.2f, 0.6f);
    }
    {
        SCOPED_TRACE("disc: lit by the light only");
        lit_rig rig({s});
        float_image image(4, 2);
        image.fill({1.0f, 0.5f, 0.25f, 0.75f});
        image.attach(rig.lights, 0.8f);
        particle_info p = particle(0, {1.0f, 0.4f, 0.4f, 0.4f});
        light_new_particle(rig.lights, p);
        expect_colour(p.colour, 1.0f, 0.2f, 0.2f, 0.2f);
    }
}

TEST(BirthLighting, ReflectionDirectionPicksTheTexel) {
    // A 4 x 2 image whose texel (x, y) has red x / 4 and green y / 2. The direction R mirrors the
    // view about the normal; u = atan2(-R.z, R.x) / 2 pi + 0.75 (mod 1), v = asin(R.y) / pi + 0.5.
    const float h = std::sqrt(0.5f);
    const struct {
        const char* name;
        float spin[4];
        render::vec3 eye;
        float red, green; // the sampled texel's channels
    } cases[] = {
        // R = +z: u = -0.25 + 0.75 = 0.5, v = 0.5: texel (2, 1).
        {"straight back at the eye", {1, 0, 0, 0}, {0, 0, 500}, 0.5f, 0.5f},
        // R = (-1, 0, 1) / sqrt 2: u = -0.375 + 0.75 = 0.375, x = 1.5: half of texels 1 and 2.
        {"eye at 45 degrees", {1, 0, 0, 0}, {500, 0, 500}, 0.375f, 0.5f},
        // Normal +x and the eye on +x: R = +x, u = 0.75, x = 3.
        {"normal turned to +x", {h, 0, h, 0}, {500, 0, 0}, 0.75f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lit_rig rig({}, c.eye);
        float_image image(4, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                image.set(x, y, {1.0f, x / 4.0f, y / 2.0f, 0.0f});
        image.attach(rig.lights, 1.0f);
        particle_info p = particle(0, {1.0f, 1.0f, 1.0f, 1.0f});
        std::memcpy(p.orientation, c.spin, sizeof p.orientation);
        light_new_particle(rig.lights, p);
        EXPECT_NEAR(p.added_colour.red, c.red, 1e-4f);
        EXPECT_NEAR(p.added_colour.green, c.green, 1e-4f);
    }
}

TEST(BirthLighting, EnvironmentTexelsAtEveryDepth) {
    // One texel (A, R, G, B) at (1, 0) of a 2 x 1 image; reads outside the image take the edge.
    const std::uint8_t eight[8] = {0, 0, 0, 0, 255, 51, 102, 0};
    const std::uint16_t sixteen[8] = {0, 0, 0, 0, 32768, 16384, 8192, 0};
    const float thirty_two[8] = {0, 0, 0, 0, 1.0f, 0.5f, 0.25f, 0.0f};
    const struct {
        const char* name;
        const void* pixels;
        int rowbytes;
        PF_WorldFlags flags;
        float r, g;
    } cases[] = {
        {"8 bits", eight, 8, 0, 0.2f, 0.4f},
        {"16 bits", sixteen, 16, PF_WorldFlag_DEEP, 0.5f, 0.25f},
        {"32 bits", thirty_two, 32, PF_WorldFlag_FLOAT, 0.5f, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lit_rig rig({});
        PF_LayerDef view{};
        view.data = const_cast<void*>(c.pixels);
        view.width = 2;
        view.height = 1;
        view.rowbytes = c.rowbytes;
        view.world_flags = c.flags;
        rig.lights.reflection_texture.views = {view};
        rig.lights.reflection_present = true;
        for (const auto& [x, y] : {std::pair{1, 0}, std::pair{5, 0}, std::pair{1, 7}}) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            GR_ARGB t;
            environment_texel(rig.lights, t, x, y);
            EXPECT_NEAR(t.a, 1.0f, 1e-6f);
            EXPECT_NEAR(t.r, c.r, 1e-6f);
            EXPECT_NEAR(t.g, c.g, 1e-6f);
            EXPECT_NEAR(t.b, 0.0f, 1e-6f);
        }
        GR_ARGB origin;
        environment_texel(rig.lights, origin, 0, 0);
        EXPECT_EQ(origin, GR_ARGB{});
        // Halfway between the two texels, and their mix with the edge beyond the last.
        GR_ARGB mid;
        sample_environment(rig.lights, mid, 0.25f, 0.0f);
        EXPECT_NEAR(mid.a, 0.5f, 1e-6f);
        EXPECT_NEAR(mid.r, c.r * 0.5f, 1e-6f);
        GR_ARGB edge;
        sample_environment(rig.lights, edge, 0.75f, 0.5f);
        EXPECT_NEAR(edge.a, 1.0f, 1e-6f);
        EXPECT_NEAR(edge.g, c.g, 1e-6f);
    }
    // No image: zero.
    lit_rig rig({});
    GR_ARGB t{1, 1, 1, 1};
    environment_texel(rig.lights, t, 0, 0);
    EXPECT_EQ(t, GR_ARGB{});
}

} // namespace
