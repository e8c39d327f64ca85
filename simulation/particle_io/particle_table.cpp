#include "simulation/particle_io/particle_table.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "framework/files/io/checked_file.h"

namespace particle_io {

bool particle_table::attribute_info(std::string_view name, attribute& out) const {
    for (const attribute& a : attributes_)
        if (a.name == name) {
            out = a;
            return true;
        }
    return false;
}

const float* particle_table::floats(const attribute& a, std::size_t particle) const {
    if (a.index < 0 || static_cast<std::size_t>(a.index) >= float_columns_.size() ||
        a.type != attribute_type::floating || particle >= count_)
        return nullptr;
    const std::vector<float>& column = float_columns_[static_cast<std::size_t>(a.index)];
    const auto n = static_cast<std::size_t>(attributes_[static_cast<std::size_t>(a.index)].count);
    return column.data() + particle * n;
}

const std::int32_t* particle_table::integers(const attribute& a, std::size_t particle) const {
    if (a.index < 0 || static_cast<std::size_t>(a.index) >= int_columns_.size() ||
        a.type != attribute_type::integer || particle >= count_)
        return nullptr;
    const std::vector<std::int32_t>& column = int_columns_[static_cast<std::size_t>(a.index)];
    const auto n = static_cast<std::size_t>(attributes_[static_cast<std::size_t>(a.index)].count);
    return column.data() + particle * n;
}

void particle_table::release() {
    count_ = 0;
    attributes_.clear();
    float_columns_.clear();
    float_columns_.shrink_to_fit();
    int_columns_.clear();
    int_columns_.shrink_to_fit();
}

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits text into lines (without their "\n" or "\r\n").
class line_reader {
public:
    explicit line_reader(std::string_view text) : text_(text) {}
    bool next(std::string_view& line) {
        if (pos_ >= text_.size())
            return false;
        const std::size_t end = text_.find('\n', pos_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        line = text_.substr(pos_, stop - pos_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        ++number_;
        return true;
    }
    std::size_t number() const { return number_; }
    std::size_t remaining() const { return text_.size() - pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t number_ = 0;
};

// The next blank-separated word of `line` from `pos`, or an empty view at the end.
std::string_view next_word(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && is_blank(line[pos]))
        ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !is_blank(line[pos]))
        ++pos;
    return line.substr(start, pos - start);
}

bool blank_line(std::string_view line) {
    return std::all_of(line.begin(), line.end(), is_blank);
}

bool parse_float(std::string_view word, float& out) {
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    if (word.empty())
        return false;
    const char* end = word.data() + word.size();
    const auto r = std::from_chars(word.data(), end, out);
    return r.ec == std::errc{} && r.ptr == end && std::isfinite(out);
}

template <typename T> bool parse_integer(std::string_view word, T& out) {
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    if (word.empty())
        return false;
    const char* end = word.data() + word.size();
    const auto r = std::from_chars(word.data(), end, out);
    return r.ec == std::errc{} && r.ptr == end;
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s.substr(0, 40))
        out.push_back(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f ? c : '?');
    if (s.size() > 40)
        out += "...";
    return out + "\"";
}

std::string at_line(std::size_t n) {
    return "line " + std::to_string(n) + ": ";
}

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

} // namespace

class table_builder {
public:
    static std::unique_ptr<particle_table> parse(std::string_view text, std::string& error);
};

std::unique_ptr<particle_table> table_builder::parse(std::string_view text, std::string& error) {
    auto table = std::make_unique<particle_table>();
    line_reader lines(text);
    std::string_view line;

    // Header.
    bool magic = false, have_count = false, ended = false;
    std::uint64_t count = 0;
    while (!ended && lines.next(line)) {
        std::size_t pos = 0;
        const std::string_view key = next_word(line, pos);
        if (key.empty() || key.front() == '#')
            continue;
        if (!magic) {
            const std::string_view version = next_word(line, pos);
            if (key != "ptab") {
                error = "not a particle table (it does not begin with \"ptab\")";
                return nullptr;
            }
            if (version != "1" || !next_word(line, pos).empty()) {
                error = at_line(lines.number()) + "unknown table version " + quoted(version);
                return nullptr;
            }
            magic = true;
            continue;
        }
        if (key == "count") {
            const std::string_view n = next_word(line, pos);
            if (have_count || !parse_integer(n, count) || !next_word(line, pos).empty()) {
                error = at_line(lines.number()) + (have_count ? "a second count" : "a bad particle count");
                return nullptr;
            }
            have_count = true;
        } else if (key == "attribute") {
            const std::string_view name = next_word(line, pos);
            const std::string_view type = next_word(line, pos);
            const std::string_view components = next_word(line, pos);
            attribute a;
            a.name = std::string(name);
            if (type == "float")
                a.type = attribute_type::floating;
            else if (type == "int")
                a.type = attribute_type::integer;
            else {
                error = at_line(lines.number()) + "attribute " + quoted(name) + " has an unknown type " +
                        quoted(type) + " (float or int)";
                return nullptr;
            }
            if (name.empty() || !parse_integer(components, a.count) || a.count < 1 ||
                a.count > kMaxComponents || !next_word(line, pos).empty()) {
                error = at_line(lines.number()) + "an attribute needs a name, a type and 1 to " +
                        std::to_string(kMaxComponents) + " components";
                return nullptr;
            }
            for (const attribute& other : table->attributes_)
                if (other.name == a.name) {
                    error = at_line(lines.number()) + "attribute " + quoted(name) + " is named twice";
                    return nullptr;
                }
            if (table->attributes_.size() >= static_cast<std::size_t>(kMaxAttributes)) {
                error =
                    at_line(lines.number()) + "more than " + std::to_string(kMaxAttributes) + " attributes";
                return nullptr;
            }
            a.index = static_cast<std::int32_t>(table->attributes_.size());
            table->attributes_.push_back(std::move(a));
        } else if (key == "end") {
            if (!next_word(line, pos).empty()) {
                error = at_line(lines.number()) + "text after \"end\"";
                return nullptr;
            }
            ended = true;
        } else {
            error = at_line(lines.number()) + "unknown header entry " + quoted(key);
            return nullptr;
        }
    }
    if (!magic) {
        error = "the file is empty";
        return nullptr;
    }
    if (!ended) {
        error = "the header has no \"end\" (the file is truncated)";
        return nullptr;
    }
    if (!have_count) {
        error = "the header has no particle count";
        return nullptr;
    }
    // The count is bounded before any record is built: a small packed file can claim a huge table.
    std::uint64_t values_claimed = 0;
    for (const attribute& a : table->attributes_)
        values_claimed += static_cast<std::uint64_t>(a.count);
    if (count > kMaxParticles || values_claimed * count > kMaxValues) {
        error = "the table claims " + std::to_string(count) + " particles, more than " +
                (count > kMaxParticles ? std::to_string(kMaxParticles) + " particles"
                                       : std::to_string(kMaxValues) + " values in all");
        return nullptr;
    }

    // Values. Every value takes at least two characters, which bounds what a damaged count reserves.
    std::size_t values_per_particle = 0;
    for (const attribute& a : table->attributes_)
        values_per_particle += static_cast<std::size_t>(a.count);
    const std::size_t plausible =
        values_per_particle == 0 ? 0 : lines.remaining() / (2 * values_per_particle) + 1;
    const std::size_t reserve = static_cast<std::size_t>(std::min<std::uint64_t>(count, plausible));
    if (values_per_particle == 0 && count > 0) {
        error = "particles without attributes";
        return nullptr;
    }
    table->float_columns_.resize(table->attributes_.size());
    table->int_columns_.resize(table->attributes_.size());
    for (const attribute& a : table->attributes_) {
        const auto i = static_cast<std::size_t>(a.index);
        if (a.type == attribute_type::floating)
            table->float_columns_[i].reserve(reserve * static_cast<std::size_t>(a.count));
        else
            table->int_columns_[i].reserve(reserve * static_cast<std::size_t>(a.count));
    }

    std::uint64_t read_particles = 0;
    while (lines.next(line)) {
        if (read_particles == count) {
            if (!blank_line(line)) {
                error = at_line(lines.number()) + "more particle lines than the count of " +
                        std::to_string(count);
                return nullptr;
            }
            continue;
        }
        std::size_t pos = 0;
        for (const attribute& a : table->attributes_) {
            const auto i = static_cast<std::size_t>(a.index);
            for (std::int32_t c = 0; c < a.count; ++c) {
                const std::string_view word = next_word(line, pos);
                if (word.empty()) {
                    error = at_line(lines.number()) + "particle " + std::to_string(read_particles) +
                            " has too few values (" + std::to_string(values_per_particle) + " expected)";
                    return nullptr;
                }
                bool ok;
                if (a.type == attribute_type::floating) {
                    float v = 0.0f;
                    ok = parse_float(word, v);
                    table->float_columns_[i].push_back(v);
                } else {
                    std::int32_t v = 0;
                    ok = parse_integer(word, v);
                    table->int_columns_[i].push_back(v);
                }
                if (!ok) {
                    error = at_line(lines.number()) + "particle " + std::to_string(read_particles) +
                            ", attribute " + quoted(a.name) + ": " + quoted(word) + " is not a finite " +
                            (a.type == attribute_type::floating ? "number" : "integer");
                    return nullptr;
                }
            }
        }
        if (!next_word(line, pos).empty()) {
            error = at_line(lines.number()) + "particle " + std::to_string(read_particles) +
                    " has too many values (" + std::to_string(values_per_particle) + " expected)";
            return nullptr;
        }
        ++read_particles;
    }
    if (read_particles != count) {
        error = "the file is truncated: " + std::to_string(read_particles) + " of " + std::to_string(count) +
                " particles";
        return nullptr;
    }
    table->count_ = static_cast<std::size_t>(count);
    return table;
}

std::unique_ptr<particle_table> parse(std::string_view text, std::string& error) {
    error.clear();
    return table_builder::parse(text, error);
}

bool gunzip(std::string_view packed, std::string& out, std::size_t limit, std::string& error) {
    out.clear();
    z_stream z{};
    // 16 + window bits: a gzip header and trailer (checked) around the deflate data.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        error = "the decompressor could not start";
        return false;
    }
    const auto* next = reinterpret_cast<const Bytef*>(packed.data());
    std::size_t left = packed.size();
    char buffer[1 << 16];
    bool ok = true;
    bool member_done = false;
    while (ok) {
        if (z.avail_in == 0 && left > 0) {
            const auto take =
                static_cast<uInt>(std::min<std::size_t>(left, std::numeric_limits<uInt>::max()));
            z.next_in = const_cast<Bytef*>(next);
            z.avail_in = take;
            next += take;
            left -= take;
        }
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        const int r = inflate(&z, Z_NO_FLUSH);
        const std::size_t made = sizeof buffer - z.avail_out;
        if (out.size() + made > limit) {
            error = "the unpacked file is larger than " + std::to_string(limit >> 20) + " MiB";
            ok = false;
            break;
        }
        out.append(buffer, made);
        if (r == Z_STREAM_END) {
            member_done = true;
            if (z.avail_in == 0 && left == 0)
                break;
            // Another gzip member follows.
            if (inflateReset(&z) != Z_OK) {
                error = "the compressed data is damaged";
                ok = false;
            }
            member_done = false;
            continue;
        }
        if (r == Z_OK)
            continue;
        if (r == Z_BUF_ERROR && z.avail_in == 0 && left == 0) {
            error = "the compressed data is truncated";
        } else {
            error = std::string("the compressed data is damaged") +
                    (z.msg != nullptr ? std::string(" (") + z.msg + ")" : "");
        }
        ok = false;
    }
    inflateEnd(&z);
    if (ok && !member_done) {
        error = "the compressed data is truncated";
        ok = false;
    }
    if (!ok)
        out.clear();
    return ok;
}

std::unique_ptr<particle_table> read(const std::string& path, std::string& error, bool verbose) {
    error.clear();
    std::unique_ptr<particle_table> table;
    const bool packed = ends_with(path, ".ptab.gz");
    if (!packed && !ends_with(path, ".ptab")) {
        error = "unknown file type (a particle table ends in .ptab or .ptab.gz)";
    } else {
        std::string bytes, why;
        if (!qrv_io::readFile(path, bytes, &why, kMaxTextBytes)) {
            // "PATH: WHY" from the reader; the caller names the path already.
            error = why.compare(0, path.size() + 2, path + ": ") == 0 ? why.substr(path.size() + 2) : why;
            if (error == "larger than " + std::to_string(kMaxTextBytes) + " bytes")
                error = "the file is larger than " + std::to_string(kMaxTextBytes >> 20) + " MiB";
            else
                error = "the file cannot be opened or read: " + error;
        }
        if (error.empty()) {
            if (packed) {
                std::string text;
                if (gunzip(bytes, text, kMaxTextBytes, error))
                    table = table_builder::parse(text, error);
            } else {
                table = table_builder::parse(bytes, error);
            }
        }
    }
    if (!table && verbose)
        std::fprintf(stderr, "Quorvale: particle file \"%s\": %s\n", path.c_str(), error.c_str());
    return table;
}

} // namespace particle_io
