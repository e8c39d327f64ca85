/*
 * Pins down properties of the renderer's record types: ids that do not mix, byte layouts, an id of
 * zero meaning no texture, and key ordering. The id rules are checked at compile time, the rest at
 * run time without drawing anything.
 */
#include <cstddef>
#include <map>
#include <tuple>
#include <type_traits>

#include <gtest/gtest.h>

#include "Quorvale_render/renderer/concrete_renderer.h"
#include "Quorvale_render/renderer/records.h"

namespace {

using namespace gypsum;

// Ids of different tags never convert into each other, nor implicitly from their value.
static_assert(!std::is_convertible_v<mesh_id, material_id>);
static_assert(!std::is_convertible_v<texture_source_id, instance_cache_key>);
static_assert(!std::is_convertible_v<std::uint32_t, mesh_id>);
// Building an id from its value is allowed, but must be spelled out.
static_assert(std::is_constructible_v<mesh_id, std::uint32_t>);

TEST(RendererRecords, InstanceAndLightRecordsHaveTheBufferLayout) {
    // pos takes the 12 bytes from 8 to 20, and color the last 16, from 40 to 56.
    EXPECT_EQ(sizeof(particle_info), 56u);
    EXPECT_EQ(offsetof(particle_info, pos), 8u);
    EXPECT_EQ(offsetof(particle_info, size), 20u);
    EXPECT_EQ(offsetof(particle_info, rot), 24u);
    EXPECT_EQ(offsetof(particle_info, color), 40u);
    // 14 RGBA float texels per light: light i starts at texel 14 i of a list.
    EXPECT_EQ(sizeof(concrete_renderer::light_info), 14u * 16u);
    const concrete_renderer::light_info lights[3] = {};
    EXPECT_EQ(reinterpret_cast<const char*>(&lights[2]) - reinterpret_cast<const char*>(&lights[0]),
              2 * 14 * 16);
}

TEST(RendererRecords, ATextureSourceWithIdZeroHasNoTexture) {
    // The extra parentheses keep the commas in the braces from splitting the macro's argument.
    EXPECT_FALSE((texture_source{true, texture_source_id(0)}.has_texture()));
    EXPECT_FALSE((texture_source{false, texture_source_id(0)}.has_texture()));
    EXPECT_TRUE((texture_source{false, texture_source_id(1)}.has_texture()));
}

TEST(RendererRecords, InstanceMapKeysOrderByMeshThenMaterialThenInstance) {
    using key = std::tuple<mesh_id, material_id, instance_id>;
    std::map<key, int> batches;
    // Filled in reverse, so only the key order can yield 0, 1, 2, 3. Material 1 with instance 0.75
    // precedes material 2 with instance 0.
    batches[{mesh_id(2), material_id(1), instance_id(0.5f)}] = 3;
    batches[{mesh_id(1), material_id(2), instance_id(0.0f)}] = 2;
    batches[{mesh_id(1), material_id(1), instance_id(0.75f)}] = 1;
    batches[{mesh_id(1), material_id(1), instance_id(-0.25f)}] = 0;
    int expected = 0;
    for (const auto& [k, v] : batches)
        EXPECT_EQ(v, expected++);
}

} // namespace
