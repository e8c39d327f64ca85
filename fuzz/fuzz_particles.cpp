// Particle tables through the reader: the input parsed as table text, unpacked as gzip data (and
// parsed when that succeeds), and read back from a ".ptab" and a ".ptab.gz" file. A table that is
// read has every value of every particle visited, so a column shorter than its count is caught.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "simulation/particle_io/particle_table.h"

namespace {

std::int64_t visit(const particle_io::particle_table* table) {
    if (table == nullptr)
        return 0;
    std::int64_t sum = 0;
    for (auto it = table->begin(); it != table->end(); ++it)
        for (const particle_io::attribute& a : table->attributes()) {
            if (const float* f = it.floats(a))
                for (std::int32_t c = 0; c < a.count; ++c)
                    sum += f[c] > 0.0f;
            if (const std::int32_t* v = it.integers(a))
                for (std::int32_t c = 0; c < a.count; ++c)
                    sum += v[c];
        }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz_support::ScratchFile text_file(".ptab");
    static const fuzz_support::ScratchFile packed_file(".ptab.gz");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    volatile std::int64_t sink = 0;
    std::string error;

    sink = sink + visit(particle_io::parse(bytes, error).get());

    std::string text;
    if (particle_io::gunzip(bytes, text, 1 << 22, error))
        sink = sink + visit(particle_io::parse(text, error).get());

    if (text_file.Write(data, size))
        sink = sink + visit(particle_io::read(text_file.path(), error).get());
    if (packed_file.Write(data, size))
        sink = sink + visit(particle_io::read(packed_file.path(), error).get());
    return 0;
}
