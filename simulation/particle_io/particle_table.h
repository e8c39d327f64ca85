#pragma once

// Particle tables: the particle files of the file emitter. A table is text, or the same text
// gzip-compressed, told apart by the file name's ending (".ptab", ".ptab.gz"):
//
//   ptab 1
//   count 2
//   attribute position float 3
//   attribute temperature float 1
//   attribute density float 1
//   end
//   0.01 0 0 300 7
//   0.02 0 0 310 6
//
// The header names every attribute with its type ("float" or "int") and component count; then one
// line per particle holds every attribute's components in header order, separated by blanks. Lines
// may end in "\r\n"; blank lines and lines starting with '#' are allowed in the header only.
// `count` is the number of particle lines that follow. Anything else is refused with a message.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace particle_io {

enum class attribute_type : std::uint8_t { floating, integer };

// An attribute of a read table; `index` is its position in the table's attribute list.
struct attribute {
    std::string name;
    attribute_type type = attribute_type::floating;
    std::int32_t count = 0; // components per particle
    std::int32_t index = -1;
};

// The particles of one file, column by column (one value list per attribute).
class particle_table {
public:
    std::size_t particle_count() const { return count_; }
    const std::vector<attribute>& attributes() const { return attributes_; }

    // The attribute of that name, or false.
    bool attribute_info(std::string_view name, attribute& out) const;

    // The components of a float attribute for one particle (null for an integer attribute or an
    // index out of range); the same for integer attributes.
    const float* floats(const attribute& a, std::size_t particle) const;
    const std::int32_t* integers(const attribute& a, std::size_t particle) const;

    // Walks the particles in file order.
    class const_iterator {
    public:
        const_iterator(const particle_table& table, std::size_t index) : table_(&table), index_(index) {}
        std::size_t index() const { return index_; }
        const float* floats(const attribute& a) const { return table_->floats(a, index_); }
        const std::int32_t* integers(const attribute& a) const { return table_->integers(a, index_); }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return index_ == o.index_; }
        bool operator!=(const const_iterator& o) const { return index_ != o.index_; }

    private:
        const particle_table* table_;
        std::size_t index_;
    };
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, count_}; }

    // Frees the values; the table is empty afterwards.
    void release();

private:
    friend class table_builder;
    std::size_t count_ = 0;
    std::vector<attribute> attributes_;
    std::vector<std::vector<float>> float_columns_;      // per attribute, empty for integers
    std::vector<std::vector<std::int32_t>> int_columns_; // per attribute, empty for floats
};

// Limits of what a file may claim, so that a damaged header cannot ask for unbounded memory.
inline constexpr std::int32_t kMaxAttributes = 64;
inline constexpr std::int32_t kMaxComponents = 16;
inline constexpr std::size_t kMaxTextBytes = std::size_t{1} << 30;     // also the unpacked size of a .gz
inline constexpr std::uint64_t kMaxParticles = std::uint64_t{1} << 22; // 4,194,304 particles
inline constexpr std::uint64_t kMaxValues = std::uint64_t{1} << 26;    // values of all particles together

// Reads a table from a file (".ptab" text, ".ptab.gz" compressed). Null on failure, with the reason
// in `error`; when `verbose`, the reason is also written to the standard error stream.
std::unique_ptr<particle_table> read(const std::string& path, std::string& error, bool verbose = false);

// Parses table text held in memory.
std::unique_ptr<particle_table> parse(std::string_view text, std::string& error);

// Unpacks gzip data (every member of a multi-member stream) into `out`, at most `limit` bytes.
bool gunzip(std::string_view packed, std::string& out, std::size_t limit, std::string& error);

} // namespace particle_io
