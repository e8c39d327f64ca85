/*
 * Builds a file name from the hash of a key's text and moves one table's bytes between memory and
 * that file. load() and store() share header(), so the bytes one writes are the bytes the other
 * compares, and both look the folder up again on each call. Two atomics, the bake count and the
 * warning flag, are the state kept between calls. read_texels() and write_texels() carry the same
 * tightly packed floats between memory and a texture; they and driver_identity() need a current
 * context, while the file functions make no OpenGL call.
 */
#include "Quorvale_render/renderer/table_cache.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "Quorvale_render/gl_objects/error.h"
#include "framework/files/io/atomic_file.h"
#include "framework/files/io/checked_file.h"

namespace gypsum::table_cache {

using namespace gl33core;

namespace {

constexpr char magic[8] = {'Q', 'R', 'V', 'T', 'A', 'B', 'L', 'E'};
constexpr std::uint64_t fnv_prime = 0x100000001b3ull;
// Longer keys are not ours.
constexpr std::uint32_t max_key_length = 1u << 16;

std::atomic<long long> bake_count{0};
std::atomic<bool> warned{false};

// The header up to the payload.
std::string header(const key& k, std::size_t size, std::uint64_t checksum) {
    // Fixed-width copies keep the layout independent of the width of size_t. With a 20-byte key
    // text the header takes 8 + 4 + 4 + 20 + 8 + 8 = 52 bytes. The checksum must stay last,
    // because load() leaves the final 8 bytes out of its comparison.
    const std::uint32_t version = format_version;
    const auto key_length = static_cast<std::uint32_t>(k.text().size());
    const std::uint64_t payload_size = size;
    std::string h(magic, sizeof magic);
    h.append(reinterpret_cast<const char*>(&version), sizeof version);
    h.append(reinterpret_cast<const char*>(&key_length), sizeof key_length);
    h += k.text();
    h.append(reinterpret_cast<const char*>(&payload_size), sizeof payload_size);
    h.append(reinterpret_cast<const char*>(&checksum), sizeof checksum);
    return h;
}

// One read() may deliver less than was asked for, so the loop goes on until `size` bytes have
// arrived. End of file before that counts as failure; a size of 0 succeeds without reading.
bool read_all(int fd, void* out, std::size_t size) {
    auto* p = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void warn_once(const std::string& why) {
    // exchange() sets the flag and returns its old value in one step, so when several threads fail
    // together one of them prints.
    if (!warned.exchange(true))
        std::fprintf(stderr, "quorvale: lighting tables are not cached (%s); they are baked for each use\n",
                     why.c_str());
}

} // namespace

std::uint64_t hash(const void* data, std::size_t size, std::uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t lane[4] = {seed, seed ^ 1, seed ^ 2, seed ^ 3};
    std::size_t i = 0;
    // Whole 32-byte blocks feed the lanes and the rest goes in bytewise below: 70 bytes make two
    // blocks and a tail of 6.
    for (; i + 32 <= size; i += 32)
        for (int l = 0; l < 4; ++l) {
            std::uint64_t word;
            // memcpy because `data` need not be aligned for 8-byte reads.
            std::memcpy(&word, p + i + 8 * l, sizeof word);
            lane[l] = (lane[l] ^ word) * fnv_prime;
        }
    std::uint64_t h = seed;
    for (const std::uint64_t l : lane)
        for (int b = 0; b < 8; ++b)
            h = (h ^ ((l >> (8 * b)) & 0xff)) * fnv_prime;
    for (; i < size; ++i)
        h = (h ^ p[i]) * fnv_prime;
    return (h ^ size) * fnv_prime;
}

key::key(std::string_view kind) : kind_(kind), text_("table=") {
    text_ += kind;
    text_ += '\n';
}

key& key::add(std::string_view name, long long value) {
    return add(name, std::to_string(value));
}

// Pairs are appended in call order, so the same pairs added in another order make a different key.
// A kind "a" with size 64 reads "table=a", then "size=64", each ended by a newline.
key& key::add(std::string_view name, std::string_view text) {
    text_ += name;
    text_ += '=';
    text_ += text;
    text_ += '\n';
    return *this;
}

key& key::add_hash(std::string_view name, std::uint64_t value) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(value));
    return add(name, hex);
}

// Two texts with the same hash share a file name. load() compares the full text, so the other
// key's file is a miss, and a later store() replaces it.
std::string key::file_name() const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash_text(text_)));
    return kind_ + "-" + hex + ".table";
}

std::string folder() {
    // A variable that is set but empty counts as unset here and below, and the next one is tried.
    if (const char* dir = std::getenv("QUORVALE_CACHE_DIR"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::string(xdg) + "/quorvale";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.cache/quorvale";
    return {};
}

bool load(const key& k, void* payload, std::size_t size) {
    const std::string dir = folder();
    if (dir.empty() || k.text().size() > max_key_length)
        return false;
    std::string error;
    std::uint64_t file_size = 0;
    // A symbolic link is never followed, a special file never opened.
    const int fd = qrv_io::openForReadingNoFollow(dir + "/" + k.file_name(), &error, &file_size);
    if (fd < 0)
        return false;
    // Header and payload must fill the file exactly; the checksum is known only once read.
    const std::string expected = header(k, size, 0);
    std::string got(expected.size(), '\0');
    // The tests run in this order so that a file of the wrong length is refused unread and a
    // foreign header leaves `payload` untouched. A 52-byte header with a 1000-byte payload needs a
    // file of exactly 1052 bytes.
    bool ok = file_size == expected.size() + size && read_all(fd, got.data(), got.size()) &&
              std::memcmp(got.data(), expected.data(), expected.size() - sizeof(std::uint64_t)) == 0 &&
              read_all(fd, payload, size);
    ::close(fd);
    if (!ok)
        return false;
    std::uint64_t checksum = 0;
    std::memcpy(&checksum, got.data() + got.size() - sizeof checksum, sizeof checksum);
    return checksum == hash(payload, size);
}

bool store(const key& k, const void* payload, std::size_t size) {
    const std::string dir = folder();
    if (dir.empty())
        return false;
    std::error_code ec;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        warn_once(dir + ": " + ec.message());
        return false;
    }
    const std::string h = header(k, size, hash(payload, size));
    qrv_io::AtomicFile file(dir + "/" + k.file_name());
    std::string error;
    if (!file.open(&error)) {
        warn_once(error);
        return false;
    }
    if (std::fwrite(h.data(), 1, h.size(), file.stream()) != h.size() ||
        std::fwrite(payload, 1, size, file.stream()) != size) {
        file.fail("cannot write", errno, &error);
        warn_once(error);
        return false;
    }
    // Not synced: a file cut short by a crash fails its checks and is baked again.
    if (!file.commit(&error, false)) {
        warn_once(error);
        return false;
    }
    return true;
}

long long bakes() {
    return bake_count.load();
}

// Neither load() nor store() counts anything; the code that bakes has to call this.
void count_bake() {
    ++bake_count;
}

std::string driver_identity() {
    std::string id;
    for (const GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        // glGetString gives null on failure, which must not be appended to a string; "?" keeps the
        // three fields in place.
        id += s ? s : "?";
        id += ';';
    }
    gl::check("glGetString(name)");
    return id;
}

void read_texels(GLenum target, GLint level, int width, int height, int channels, std::vector<float>& out) {
    // An offset, not a pointer, since resize() may move the data. With 12 floats present, a 2 x 2
    // RG level goes to floats 12 to 19.
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                        static_cast<std::size_t>(channels));
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl::check("glPixelStorei(GL_PACK_ROW_LENGTH, 0)");
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::check("glPixelStorei(GL_PACK_ALIGNMENT, 1)");
    // The call takes no size and writes the whole level, so width and height must be that level's
    // own.
    glGetTexImage(target, level, channels == 2 ? GL_RG : GL_RGBA, GL_FLOAT, out.data() + at);
    gl::check("glGetTexImage(target, level, format, GL_FLOAT, texels)");
}

void write_texels(GLenum target, GLint level, int width, int height, int channels, const float* in) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl::check("glPixelStorei(GL_UNPACK_ROW_LENGTH, 0)");
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::check("glPixelStorei(GL_UNPACK_ALIGNMENT, 1)");
    glTexSubImage2D(target, level, 0, 0, width, height, channels == 2 ? GL_RG : GL_RGBA, GL_FLOAT, in);
    gl::check("glTexSubImage2D(target, level, 0, 0, width, height, format, GL_FLOAT, texels)");
}

} // namespace gypsum::table_cache
