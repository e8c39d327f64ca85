#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include <glbinding/gl33core/gl.h>

#include "Quorvale_render/gl_objects/objects.h"
#include "Quorvale_render/renderer/records.h"
#include "Quorvale_render/renderer/texture_transfer.h"

// The per-renderer cache of textures made from texture sources: the least recently used entry goes
// when a miss finds the cache full.

namespace gypsum {

// What the texture cache reads of its renderer: the texture callbacks it was given (the pixels of a
// source, and their release) and the upload transforms of its render context's texture pipeline.
template <class R>
concept texture_cache_renderer = requires(R& r, texture_source_id id) {
    { r.get_texture(id) } -> std::convertible_to<std::shared_ptr<texture>>;
    r.release_texture(id);
    { r.upload_transforms() } -> std::convertible_to<upload_transforms>;
};

// What a texture lookup reads besides: the cache key of a source's image for an instance value.
template <class R>
concept texture_lookup_renderer = texture_cache_renderer<R> &&
    requires(R& r, texture_source_id id, instance_id i) {
    { r.instance_cache_key(id, i) } -> std::convertible_to<instance_cache_key>;
};

template <class K, class V> class lru_cache {
public:
    struct E {
        K key;
        std::int32_t stamp = 0;
        V value;
    };

    explicit lru_cache(std::int32_t capacity_) : capacity(capacity_) {}

    // The texture for `key` (texture source id, instance cache key); on a miss the least recently
    // used entry is evicted when the cache is full, the source's pixels are fetched, uploaded on
    // `unit` and released again (also when the upload fails). An empty texture (a block of an
    // unsupported kind) is cached like any other.
    template <texture_cache_renderer R> V fetch(const K& key, R& renderer, gl::GLenum unit) {
        advance();
        if (auto it = entries.find(key); it != entries.end()) {
            touch(it->second);
            return it->second.value;
        }
        evict();
        const auto id = key.first;
        V value;
        {
            std::shared_ptr<texture> desc = renderer.get_texture(id);
            try {
                if (!desc)
                    throw std::runtime_error("nullptr returned in get_texture()");
                value = upload_texture(renderer.upload_transforms(), *desc, unit);
            } catch (...) {
                desc.reset();
                renderer.release_texture(id);
                throw;
            }
        }
        renderer.release_texture(id);
        entries.emplace(key, E{key, counter, value});
        by_stamp.emplace(counter, key);
        return value;
    }

    // Gives an entry the current stamp.
    void touch(E& e) {
        by_stamp.erase(e.stamp);
        e.stamp = counter;
        by_stamp.emplace(counter, e.key);
    }

    // Drops the least recently used entry when the cache holds `capacity` entries or more.
    void evict() {
        if (static_cast<std::int64_t>(entries.size()) < capacity || by_stamp.empty())
            return;
        const auto oldest = by_stamp.begin();
        entries.erase(oldest->second);
        by_stamp.erase(oldest);
    }

    bool contains(const K& key) const { return entries.count(key) != 0; }

    std::int32_t capacity;
    std::int32_t counter = 0;
    std::map<K, E> entries;
    std::map<std::int32_t, K> by_stamp;

private:
    // Takes the next stamp; before the counter would overflow, the entries are stamped anew from 1
    // in their order of use.
    void advance() {
        if (counter == std::numeric_limits<std::int32_t>::max()) {
            std::map<std::int32_t, K> renumbered;
            std::int32_t stamp = 0;
            for (const auto& [old_stamp, key] : by_stamp) {
                entries.at(key).stamp = ++stamp;
                renumbered.emplace(stamp, key);
            }
            by_stamp = std::move(renumbered);
            counter = stamp;
        }
        ++counter;
    }
};

using texture_cache_key = std::pair<texture_source_id, instance_cache_key>;
using texture_cache = lru_cache<texture_cache_key, std::shared_ptr<gl::texture>>;

// The capacity a renderer makes its cache with.
inline constexpr std::int32_t texture_cache_capacity = 48;

// The texture of `source` for a particle's instance value: key (id, instance_cache_key) for a
// per-instance source, (id, 0) otherwise. Empty for a source without texture (id 0), without
// asking anything, and for an image of an unsupported kind: such a result binds no image.
template <texture_lookup_renderer R>
std::shared_ptr<gl::texture> lookup_texture(texture_cache& cache, R& renderer, const texture_source& source,
                                            instance_id instance, gl::GLenum unit) {
    if (!source.has_texture())
        return nullptr;
    const instance_cache_key key = source.per_instance
                                       ? instance_cache_key(renderer.instance_cache_key(source.id, instance))
                                       : instance_cache_key(0);
    return cache.fetch(texture_cache_key(source.id, key), renderer, unit);
}

// The name to bind for a looked-up texture: 0 (no image) when there is none.
inline gl::GLuint texture_name(const std::shared_ptr<gl::texture>& tex) {
    return tex ? tex->get() : 0;
}

} // namespace gypsum
