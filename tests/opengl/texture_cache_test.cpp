/*
 * Checks the texture cache's hits, evictions, releases and use stamps against a renderer that
 * counts its callbacks. A test fetches by source id and instance key, then compares the renderer's
 * counts with the cache's own entries and counter. Replacing the renderer's image function partway
 * through a test turns later misses into unsupported, missing or throwing images. Fetches upload
 * real textures, so they need the fixture's OpenGL context.
 */
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "Quorvale_render/renderer/texture_cache.h"
#include "gl_test_support.h"

namespace {

using namespace gl33core;
using gl_test::context_test;
using gypsum::instance_cache_key;
using gypsum::texture_source_id;

// A renderer as the texture cache sees it: one-pixel 8-bit images, with every callback counted.
struct stand_in_renderer {
    gl_prog::pixel_transform four = gypsum::make_premultiply_threshold_and_flip_uv_transform();
    gl_prog::pixel_transform one = gypsum::make_flip_uv_transform();
    // A texture description only points at its pixels, so pixel and wide_row are members in order
    // to outlive the descriptions made from them.
    std::vector<render::uint_rgba<unsigned char>> pixel{{255, 10, 20, 30}};
    std::vector<float> wide_row = std::vector<float>(16385);

    std::map<std::uint32_t, int> gets;
    std::map<std::uint32_t, int> releases;
    int key_requests = 0;
    // The description handed out for a source id; the default is the one pixel.
    std::function<std::shared_ptr<gypsum::texture>(texture_source_id)> image = [this](texture_source_id) {
        // The lambda captures this, so a copy of the struct would still hand out the pixel of the
        // original.
        return gypsum::create_texture(render::surface_over(pixel.data(), {0, 0, 0, 0}, 1));
    };

    // The count goes up before image runs, so a get that throws is counted too, while its release
    // is not.
    std::shared_ptr<gypsum::texture> get_texture(texture_source_id id) {
        ++gets[id.value];
        return image(id);
    }
    void release_texture(texture_source_id id) { ++releases[id.value]; }
    // Scales by ten and cuts off the fraction, so instances 0.1 and 0.7 get the different keys 1
    // and 7.
    gypsum::instance_cache_key instance_cache_key(texture_source_id, gypsum::instance_id instance) {
        ++key_requests;
        return gypsum::instance_cache_key(static_cast<std::int32_t>(instance.value * 10.0f));
    }
    gypsum::upload_transforms upload_transforms() const { return {four, one}; }
};

// Instance key 0 is the one lookup_texture uses for sources that are shared between instances.
gypsum::texture_cache_key key(std::uint32_t id, std::int32_t instance = 0) {
    return {texture_source_id(id), instance_cache_key(instance)};
}

using TextureCache = context_test;

TEST_F(TextureCache, ASecondFetchOfAKeyIsAHit) {
    stand_in_renderer r;
    gypsum::texture_cache cache(gypsum::texture_cache_capacity);
    const auto first = cache.fetch(key(3), r, GL_TEXTURE0);
    const auto second = cache.fetch(key(3), r, GL_TEXTURE0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(r.gets[3], 1);
    // The source is released once its upload is done, not when the entry leaves the cache.
    EXPECT_EQ(r.releases[3], 1);
    // A hit takes a new stamp just as a miss does, which is what keeps the order of use.
    EXPECT_EQ(cache.counter, 2);
}

TEST_F(TextureCache, TheLeastRecentlyUsedKeyIsEvictedOnAMissWhenFull) {
    stand_in_renderer r;
    {
        gypsum::texture_cache cache(48);
        for (std::uint32_t id = 1; id <= 48; ++id)
            cache.fetch(key(id), r, GL_TEXTURE0);
        // Asking contains() must not count as a use: key 1 is still the oldest afterwards and is
        // the one evicted by key 49.
        EXPECT_TRUE(cache.contains(key(1)));
        cache.fetch(key(49), r, GL_TEXTURE0);
        EXPECT_FALSE(cache.contains(key(1)));
        EXPECT_EQ(cache.entries.size(), 48u);
        // entries and by_stamp describe the same textures, so an eviction has to remove the key
        // from both.
        EXPECT_EQ(cache.by_stamp.size(), 48u);
        cache.fetch(key(1), r, GL_TEXTURE0);
        EXPECT_EQ(r.gets[1], 2);
    }
    {
        gypsum::texture_cache cache(48);
        for (std::uint32_t id = 1; id <= 48; ++id)
            cache.fetch(key(id), r, GL_TEXTURE0);
        // This hit makes key 1 the most recent, which leaves key 2 as the oldest when key 49 needs
        // room.
        cache.fetch(key(1), r, GL_TEXTURE0);
        cache.fetch(key(49), r, GL_TEXTURE0);
        EXPECT_TRUE(cache.contains(key(1)));
        EXPECT_FALSE(cache.contains(key(2)));
    }
}

// Instance keys compare as signed, so -5 comes before 3. Source ids compare as unsigned: read as
// signed, 0x80000000 would be negative and come before 0x7fffffff.
TEST_F(TextureCache, KeysOrderBySourceThenSignedInstanceKey) {
    EXPECT_LT(key(1, 5), key(2, -5));
    EXPECT_LT(key(2, -5), key(2, 3));
    EXPECT_LT(key(0x7fffffff), key(0x80000000u));
}

TEST_F(TextureCache, LookupKeysPerInstanceSourcesOnly) {
    stand_in_renderer r;
    gypsum::texture_cache cache(gypsum::texture_cache_capacity);
    const gypsum::texture_source shared{false, texture_source_id(4)};
    const auto a = gypsum::lookup_texture(cache, r, shared, gypsum::instance_id(0.1f), GL_TEXTURE0);
    const auto b = gypsum::lookup_texture(cache, r, shared, gypsum::instance_id(0.7f), GL_TEXTURE0);
    EXPECT_EQ(a, b);
    // A shared source never asks for an instance key, so instances 0.1 and 0.7 meet in the one
    // entry with key 0.
    EXPECT_EQ(r.key_requests, 0);
    EXPECT_TRUE(cache.contains(key(4, 0)));

    const gypsum::texture_source per_instance{true, texture_source_id(4)};
    const auto c = gypsum::lookup_texture(cache, r, per_instance, gypsum::instance_id(0.7f), GL_TEXTURE0);
    EXPECT_EQ(r.key_requests, 1);
    EXPECT_TRUE(cache.contains(key(4, 7)));
    // The source id is the same, but instance key 7 makes it a separate entry with a texture of
    // its own.
    EXPECT_NE(c, a);
}

TEST_F(TextureCache, ASourceWithIdZeroAsksNothingAndBindsNoImage) {
    stand_in_renderer r;
    gypsum::texture_cache cache(gypsum::texture_cache_capacity);
    for (bool per_instance : {false, true}) {
        const auto t = gypsum::lookup_texture(cache, r, {per_instance, texture_source_id(0)},
                                              gypsum::instance_id(1.0f), GL_TEXTURE0);
        EXPECT_FALSE(t);
        EXPECT_EQ(gypsum::texture_name(t), 0u);
    }
    EXPECT_TRUE(r.gets.empty());
    EXPECT_EQ(r.key_requests, 0);
    // The counter still at 0 shows that id 0 is answered before the cache is touched, so no empty
    // entry takes up room.
    EXPECT_EQ(cache.counter, 0);
}

TEST_F(TextureCache, AnImageOfAnUnsupportedKindIsCachedAsNoTexture) {
    stand_in_renderer r;
    r.image = [&r](texture_source_id) {
        // Three 8-bit channels are a kind the upload does not support, and it returns a null
        // texture for them.
        return gypsum::create_texture(gypsum::pixel_type::bits8, {0, 0, 0, 0}, 3, r.pixel.data(), 3);
    };
    gypsum::texture_cache cache(gypsum::texture_cache_capacity);
    const gypsum::texture_source source{false, texture_source_id(5)};
    for (int i = 0; i < 2; ++i) {
        const auto t = gypsum::lookup_texture(cache, r, source, gypsum::instance_id(0.0f), GL_TEXTURE0);
        EXPECT_FALSE(t);
        EXPECT_EQ(gypsum::texture_name(t), 0u);
    }
    // The null result is stored like a texture, so the second lookup is a hit and the renderer is
    // not asked again.
    EXPECT_EQ(r.gets[5], 1);
    EXPECT_EQ(r.releases[5], 1);
}

TEST_F(TextureCache, AFetchedImageIsReleasedAlsoWhenItsUploadFails) {
    stand_in_renderer r;
    // With room for one entry, the miss on key 2 has to evict key 1 before its upload is tried.
    gypsum::texture_cache cache(1);
    cache.fetch(key(1), r, GL_TEXTURE0);
    // A row wider than any texture may be: the upload fails in OpenGL.
    r.image = [&r](texture_source_id) {
        // The rectangle includes both ends, so 0 to 16384 is 16385 pixels, one float each, and the
        // stride is that count times 4 bytes.
        return gypsum::create_texture(gypsum::pixel_type::bits32, {0, 0, 16384, 0}, 16385 * 4,
                                      r.wide_row.data(), 1);
    };
    EXPECT_THROW(cache.fetch(key(2), r, GL_TEXTURE0), gl::exception);
    EXPECT_EQ(r.gets[2], 1);
    EXPECT_EQ(r.releases[2], 1);
    EXPECT_FALSE(cache.contains(key(2)));
    EXPECT_FALSE(cache.contains(key(1))) << "the entry evicted before the failure stays evicted";

    // No pixels at all: reported, and the call released as well.
    r.image = [](texture_source_id) { return std::shared_ptr<gypsum::texture>(); };
    EXPECT_THROW(cache.fetch(key(3), r, GL_TEXTURE0), std::runtime_error);
    EXPECT_EQ(r.releases[3], 1);

    // A failing get_texture fetched nothing, so nothing is released.
    r.image = [](texture_source_id) -> std::shared_ptr<gypsum::texture> {
        throw std::runtime_error("no layer");
    };
    EXPECT_THROW(cache.fetch(key(4), r, GL_TEXTURE0), std::runtime_error);
    // count() is used because releases[4] would itself insert an entry for id 4.
    EXPECT_EQ(r.releases.count(4), 0u);
    // Key 1 was evicted and keys 2, 3 and 4 failed before they were stored, so no half-made entry
    // remains.
    EXPECT_TRUE(cache.entries.empty());
}

TEST_F(TextureCache, StampsAreRenumberedBeforeTheCounterOverflows) {
    stand_in_renderer r;
    gypsum::texture_cache cache(2);
    // Two fetches bring the counter to the largest 32-bit value; one more increment would
    // overflow.
    cache.counter = std::numeric_limits<std::int32_t>::max() - 2;
    cache.fetch(key(1), r, GL_TEXTURE0);
    cache.fetch(key(2), r, GL_TEXTURE0);
    EXPECT_EQ(cache.counter, std::numeric_limits<std::int32_t>::max());
    cache.fetch(key(1), r, GL_TEXTURE0); // a hit: key 1 becomes the most recent
    cache.fetch(key(3), r, GL_TEXTURE0); // a miss: key 2 goes
    EXPECT_TRUE(cache.contains(key(1)));
    EXPECT_FALSE(cache.contains(key(2)));
    EXPECT_TRUE(cache.contains(key(3)));
    // Renumbering gives the two live entries small stamps in their old order and leaves the
    // counter at 2; the hit and the miss then raise it to 4.
    EXPECT_EQ(cache.counter, 4);
    // Eviction finds its key through by_stamp, so each stamp there must equal the one kept in the
    // entry, also after renumbering.
    for (const auto& [stamp, k] : cache.by_stamp)
        EXPECT_EQ(cache.entries.at(k).stamp, stamp);
}

} // namespace
