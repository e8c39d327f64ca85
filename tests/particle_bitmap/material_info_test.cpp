// Material nodes as the renderer's material records, and the mesh slot lists of a bundle instance.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Quorvale_render/particle_bitmap/bundle_info.h"
#include "Quorvale_render/particle_bitmap/material_info.h"
#include "tests/particle_bitmap/model_record.h"

namespace {

using bitmap_test::MaterialRecord;

// Registers every layer but 0 as the next source; records what was asked.
struct Registrar {
    // Kept in call order, so a test can check the order of registration as well as its arguments.
    std::vector<std::pair<int, int>> asked; // layer, mode
    std::uint32_t next = 0;

    // The returned function captures `this`, so the Registrar must outlive it.
    particles::material_texture_registrar function() {
        return [this](std::int32_t layer, int mode) {
            asked.push_back({layer, mode});
            gypsum::texture_source s;
            if (layer != 0) {
                // Mode 1 makes a texture shared; any other mode makes it per instance.
                s.per_instance = mode != 1;
                // Incremented before use, so the first id is 1 and 0 remains the mark of a source
                // without a texture.
                s.id = gypsum::texture_source_id{++next};
            }
            return s;
        };
    }
};

// Each case changes a few settings of a fresh material and then compares the full set of fields,
// so a setting that leaks into an unrelated field fails too. The first case is the baseline the
// others depart from.
TEST(MaterialInfo, SettingsBecomeTheRecord) {
    struct Expect {
        float albedo[4]; // a, r, g, b
        float albedo_mix_value, albedo_mix_tex, albedo_mix_external;
        float roughness_mix_value, roughness_mix_tex;
        float metallic_value, metallic_mix_value, metallic_mix_tex;
        float bump;
        float opacity, opacity_mix_external;
        bool forward;
    };
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; they work
        // on the record passed in.
        void (*set)(MaterialRecord&);
        Expect e;
    };
    const Case cases[] = {
        {"new material", [](MaterialRecord&) {}, {{1, 1, 1, 1}, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, false}},
        // The colour's own alpha is replaced by 1.
        {"diffuse colour",
         [](MaterialRecord& m) { m.data.diffuseColour = m.pool.Colour(0.2f, 0.4f, 0.6f, 0.5f); },
         {{1, 0.2f, 0.4f, 0.6f}, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, false}},
        {"mix with the particle colour 25 %",
         [](MaterialRecord& m) { m.data.diffuseMixAmount = m.pool.Number(25); },
         {{1, 1, 1, 1}, 0.75f, 0, 0.25f, 1, 0, 0, 1, 0, 0, 1, 0, false}},
        {"diffuse map at 40 %",
         [](MaterialRecord& m) {
             // The map takes its opacity as weight and the plain colour keeps the rest: 0.4 and 1
             // - 0.4 = 0.6.
             m.data.diffuseMapLayer = m.pool.Layer(3);
             m.data.diffuseMapOpacity = m.pool.Number(40);
         },
         {{1, 1, 1, 1}, 0.6f, 0.4f, 0, 1, 0, 0, 1, 0, 0, 1, 0, false}},
        {"gloss 30 without a map",
         [](MaterialRecord& m) { m.data.furtherSetting17 = m.pool.Number(30); },
         {{1, 1, 1, 1}, 1, 0, 0, 0.7f, 0, 0, 1, 0, 0, 1, 0, false}},
        {"gloss 30 with a map",
         [](MaterialRecord& m) {
             // Gloss is the opposite of roughness. Without a map, 30 % lowers the constant weight
             // to 0.7; with one, that weight stays 1 and the map gets -0.3, so read as a weighted
             // sum a full map value again ends at 0.7.
             m.data.furtherSetting17 = m.pool.Number(30);
             m.data.glossMapLayer = m.pool.Layer(4);
         },
         {{1, 1, 1, 1}, 1, 0, 0, 1, -0.3f, 0, 1, 0, 0, 1, 0, false}},
        {"reflection 60 without a map",
         [](MaterialRecord& m) { m.data.furtherSetting21 = m.pool.Number(60); },
         {{1, 1, 1, 1}, 1, 0, 0, 1, 0, 0.6f, 1, 0, 0, 1, 0, false}},
        {"reflection 60 with a map",
         [](MaterialRecord& m) {
             // The 60 % moves from the constant to the map: the constant's weight drops to 0 and
             // the map's becomes 0.6. The value field keeps 0.6, but without weight.
             m.data.furtherSetting21 = m.pool.Number(60);
             m.data.reflectionMapLayer = m.pool.Layer(5);
         },
         {{1, 1, 1, 1}, 1, 0, 0, 1, 0, 0.6f, 0, 0.6f, 0, 1, 0, false}},
        {"bump map at 150 %",
         [](MaterialRecord& m) {
             // Bump strength is not clamped at 100 %: 150 becomes 1.5. In the cases without a bump
             // layer it is 0.
             m.data.furtherSetting25 = m.pool.Number(150);
             m.data.bumpMapLayer = m.pool.Layer(6);
         },
         {{1, 1, 1, 1}, 1, 0, 0, 1, 0, 0, 1, 0, 1.5f, 1, 0, false}},
        {"transparent",
         [](MaterialRecord& m) { m.data.materialType = m.pool.Popup(2); },
         {{1, 1, 1, 1}, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, true}},
        // The transparency mix in percent, clamped: 150 gives the particle's opacity alone, -50 the
        // material's.
        {"transparency mix 150",
         [](MaterialRecord& m) {
             // The material type is left alone here, so `forward` stays false although the opacity
             // settings are still evaluated. Clamped to 100 %, the mix leaves 0.8 x 0 = 0 of the
             // material's own opacity.
             m.data.transparentOpacity = m.pool.Number(80);
             m.data.transparentMix = m.pool.Number(150);
         },
         {{1, 1, 1, 1}, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, false}},
        {"transparency mix -50",
         [](MaterialRecord& m) {
             // Clamped to 0 %, the mix keeps the material's 0.8 whole.
             m.data.transparentOpacity = m.pool.Number(80);
             m.data.transparentMix = m.pool.Number(-50);
         },
         {{1, 1, 1, 1}, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0.8f, 0, false}},
        {"transparency mix 25",
         [](MaterialRecord& m) {
             // 0.8 x (1 - 0.25) = 0.6 from the material, and 0.25 from the particle.
             m.data.transparentOpacity = m.pool.Number(80);
             m.data.transparentMix = m.pool.Number(25);
         },
         {{1, 1, 1, 1}, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0.6f, 0.25f, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialRecord m;
        c.set(m);
        // A new Registrar for each case starts the ids at 1 again.
        Registrar registrar;
        const gypsum::pbr_material_info info =
            particles::material_info_for(m.data, 0.0f, registrar.function());
        const Expect& e = c.e;
        EXPECT_FLOAT_EQ(info.k_albedo.value.alpha, e.albedo[0]);
        EXPECT_FLOAT_EQ(info.k_albedo.value.red, e.albedo[1]);
        EXPECT_FLOAT_EQ(info.k_albedo.value.green, e.albedo[2]);
        EXPECT_FLOAT_EQ(info.k_albedo.value.blue, e.albedo[3]);
        EXPECT_FLOAT_EQ(info.k_albedo.mix_value, e.albedo_mix_value);
        EXPECT_FLOAT_EQ(info.k_albedo.mix_tex, e.albedo_mix_tex);
        EXPECT_FLOAT_EQ(info.k_albedo.mix_external, e.albedo_mix_external);
        // Ambient, diffuse and the roughness value are the same in all cases; gloss acts through
        // the roughness weights alone.
        EXPECT_FLOAT_EQ(info.k_ambient, 0.0f);
        EXPECT_FLOAT_EQ(info.k_diffuse, 1.0f);
        EXPECT_FLOAT_EQ(info.k_roughness.value, 1.0f);
        EXPECT_FLOAT_EQ(info.k_roughness.mix_value, e.roughness_mix_value);
        EXPECT_FLOAT_EQ(info.k_roughness.mix_tex, e.roughness_mix_tex);
        EXPECT_FLOAT_EQ(info.k_metallic.value, e.metallic_value);
        EXPECT_FLOAT_EQ(info.k_metallic.mix_value, e.metallic_mix_value);
        EXPECT_FLOAT_EQ(info.k_metallic.mix_tex, e.metallic_mix_tex);
        EXPECT_FLOAT_EQ(info.bump.intensity, e.bump);
        EXPECT_FLOAT_EQ(info.opacity.value, e.opacity);
        EXPECT_FLOAT_EQ(info.opacity.mix_external, e.opacity_mix_external);
        EXPECT_EQ(info.forward, e.forward);
    }
}

// The maps are registered diffuse, gloss, reflection, bump, each with the node's time mode; a mode
// other than 1 makes them per instance.
TEST(MaterialInfo, MapsRegisteredInOrderWithTheTimeMode) {
    MaterialRecord m;
    m.data.diffuseMapLayer = m.pool.Layer(11);
    m.data.glossMapLayer = m.pool.Layer(12);
    // Layer 0 means no map, yet it is still passed to the registrar, which decides what to return
    // for it.
    m.data.reflectionMapLayer = m.pool.Layer(0);
    m.data.bumpMapLayer = m.pool.Layer(14);
    m.data.textureTime = m.pool.Popup(3);
    Registrar registrar;
    const gypsum::pbr_material_info info = particles::material_info_for(m.data, 0.0f, registrar.function());
    EXPECT_EQ(registrar.asked, (std::vector<std::pair<int, int>>{{11, 3}, {12, 3}, {0, 3}, {14, 3}}));
    EXPECT_EQ(info.k_albedo.tex.id.value, 1u);
    EXPECT_TRUE(info.k_albedo.tex.per_instance);
    EXPECT_EQ(info.k_roughness.tex.id.value, 2u);
    EXPECT_EQ(info.k_metallic.tex.id.value, 0u);
    // The empty reflection slot used up no id, so the bump map is 3 and not 4.
    EXPECT_EQ(info.bump.tex.id.value, 3u);
}

// The two lists must stay equally long, because a slot is one entry in each.
TEST(MaterialSlots, AppendAndSetGrowBothLists) {
    particles::bundle_info::bundle_instance b;
    // Setting slot 3 of an empty instance grows the lists to four entries. The skipped slots 0 to
    // 2 are filled with material 0 and mask true.
    particles::set_material_slot(b, 3, gypsum::material_id{9}, false);
    EXPECT_EQ(b.materials, (std::vector<std::uint32_t>{0, 0, 0, 9}));
    EXPECT_EQ(b.material_mask, (std::vector<bool>{true, true, true, false}));
    // Slot 1 already exists, so it is overwritten in place and the length stays 4.
    particles::set_material_slot(b, 1, gypsum::material_id{4}, true);
    // Appending goes to the end, index 4, with the mask value passed in.
    particles::append_material_slot(b, gypsum::material_id{2}, false);
    EXPECT_EQ(b.materials, (std::vector<std::uint32_t>{0, 4, 0, 9, 2}));
    EXPECT_EQ(b.material_mask, (std::vector<bool>{true, true, true, false, false}));
}

} // namespace
