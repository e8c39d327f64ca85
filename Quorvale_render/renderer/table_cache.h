#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glbinding/gl33core/gl.h>

// Baked lighting tables kept on disk, so that a machine bakes each table once. A table file is a
// header (magic, format version, the key text, the payload's size and checksum) and the payload: the
// table's texels as the GPU gave them, so a loaded table equals the baked one bit for bit. A file is
// used only when every part of it matches; anything else (short, damaged, another key, a symbolic
// link, unreadable) is ignored and the table baked again. Files are written through a temporary file
// renamed into place; a folder that cannot be written means baking every time, with one warning.

namespace gypsum::table_cache {

// Bump when the bake code changes what a table holds for the same key.
inline constexpr std::uint32_t format_version = 1;

// 64-bit FNV-1a over 8-byte words in four lanes (then the tail bytes), continued from `seed`. A
// checksum against damage, not against tampering.
std::uint64_t hash(const void* data, std::size_t size, std::uint64_t seed = 0xcbf29ce484222325ull);
inline std::uint64_t hash_text(std::string_view text, std::uint64_t seed = 0xcbf29ce484222325ull) {
    return hash(text.data(), text.size(), seed);
}

// The text naming every input of one table: what it is, its sizes, sample counts, formats, the
// sources of the programs that bake it, the driver and, for an environment, its picture's hash. Two
// bakes under equal keys give equal tables.
class key {
public:
    explicit key(std::string_view kind);
    key& add(std::string_view name, long long value);
    key& add(std::string_view name, std::string_view text);
    // The hash of a (long) text or block instead of the text.
    key& add_hash(std::string_view name, std::uint64_t value);

    const std::string& text() const { return text_; }
    // "<kind>-<16 hex digits of the text's hash>.table".
    std::string file_name() const;

private:
    std::string kind_;
    std::string text_;
};

// The cache folder: $QUORVALE_CACHE_DIR, else $XDG_CACHE_HOME/quorvale, else $HOME/.cache/quorvale;
// empty when none of them is set (nothing is then read or written).
std::string folder();

// Fills `payload` (exactly `size` bytes) from the file of `k` when its header, key, size and checksum
// all match; false, with `payload` unspecified, otherwise.
bool load(const key& k, void* payload, std::size_t size);

// Writes the file of `k`. False when the folder cannot be made or written; the first failure of the
// process is reported once on the standard error stream.
bool store(const key& k, const void* payload, std::size_t size);

// Test seam: tables baked (not loaded) in this process.
long long bakes();
void count_bake();

// The GL side, with the owning context current.

// The renderer and driver: a driver update may change what a bake gives.
std::string driver_identity();

// Appends `level` of `target` (GL_TEXTURE_2D or a cube face) of the texture bound on the active
// unit to `out`: `width` x `height` texels of `channels` floats (2: RG, 4: RGBA), rows unpadded.
void read_texels(gl::GLenum target, gl::GLint level, int width, int height, int channels,
                 std::vector<float>& out);
// Writes such texels from `in` into `level` of `target` of the texture bound on the active unit,
// whose storage that level already has.
void write_texels(gl::GLenum target, gl::GLint level, int width, int height, int channels, const float* in);

} // namespace gypsum::table_cache
