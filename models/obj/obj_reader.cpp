#include "models/obj/obj_reader.h"

#include "framework/files/io/checked_file.h"
#include "framework/files/mmap_utils.h"
#include "framework/files/posix_exception.h"
#include "models/obj/obj_parse.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <istream>
#include <limits>
#include <stdexcept>

namespace obj_reader {

namespace {

// The object being read, with the line number for warnings.
struct reader_state {
    object obj;
    read_report* report = nullptr;
    std::int64_t line = 0;

    reader_state() {
        obj.materials.emplace_back("white");
        obj.material_starts.push_back(0);
    }

    void warn(const std::string& text) {
        if (report == nullptr) {
            return;
        }
        ++report->bad_indices;
        if (report->warnings.size() < read_report::max_warnings) {
            report->warnings.push_back("line " + std::to_string(line) + ": " + text);
        }
    }
};

bool is_ws(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::int32_t checked_count(std::size_t n, const char* what) {
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error(std::string("obj_reader: too many ") + what);
    }
    return static_cast<std::int32_t>(n);
}

// A raw index against the number of items read so far: negative counts from the end, positive
// is one-based, 0 is absent. Indices that name nothing become -1 with a warning.
std::int32_t resolve(reader_state& state, std::int32_t raw, std::size_t count, const char* kind,
                     std::size_t corner) {
    if (raw == 0) {
        return -1;
    }
    const std::int64_t index = raw < 0 ? static_cast<std::int64_t>(count) + raw : std::int64_t{raw} - 1;
    if (index < 0 || index >= static_cast<std::int64_t>(count)) {
        state.warn("face corner " + std::to_string(corner + 1) + ": " + kind + " index " +
                   std::to_string(raw) + " names none of the " + std::to_string(count) + " read so far");
        return -1;
    }
    return static_cast<std::int32_t>(index);
}

void parse_face(reader_state& state, const char* cursor) {
    object& obj = state.obj;
    obj.face_starts.push_back(checked_count(obj.triplets.size(), "face corners"));
    checked_count(obj.face_starts.size(), "faces");

    // Corners until one without a position.
    for (std::size_t corner = 0;; ++corner) {
        const char* start = cursor;
        const triplet raw = parse_triplet(cursor);
        if (raw.position == 0) {
            skip_ws(start);
            if (*start != '\0') {
                state.warn("face corner " + std::to_string(corner + 1) +
                           ": index 0 or no number; the rest of "
                           "the face is ignored");
            }
            break;
        }
        triplet t;
        t.position = resolve(state, raw.position, obj.positions.size(), "position", corner);
        t.texcoord = resolve(state, raw.texcoord, obj.texcoords.size(), "texture coordinate", corner);
        t.normal = resolve(state, raw.normal, obj.normals.size(), "normal", corner);
        obj.triplets.push_back(t);
    }
}

// The rest of the line, trailing white space included.
std::string rest_of_line(const char* cursor) {
    skip_ws(cursor);
    return std::string(cursor);
}

void parse_usemtl(reader_state& state, const char* cursor) {
    object& obj = state.obj;
    if (obj.face_starts.empty()) {
        obj.materials.front() = rest_of_line(cursor);
        obj.material_starts.front() = 0;
    } else {
        obj.materials.push_back(rest_of_line(cursor));
        obj.material_starts.push_back(checked_count(obj.face_starts.size(), "faces"));
    }
}

void parse_mtllib(reader_state& state, const char* cursor) {
    state.obj.mtllibs.push_back(rest_of_line(cursor));
}

void parse_line(reader_state& state, const char* line) {
    const char* cursor = line;
    skip_ws(cursor);
    object& obj = state.obj;
    switch (cursor[0]) {
    case 'v':
        if (cursor[1] == ' ' || cursor[1] == '\t') {
            cursor += 1;
            skip_ws(cursor);
            obj.positions.push_back(parse_vec3(cursor));
        } else if (cursor[1] == 't' && is_ws(cursor[2])) {
            cursor += 2;
            skip_ws(cursor);
            obj.texcoords.push_back(parse_vec2(cursor));
        } else if (cursor[1] == 'n' && is_ws(cursor[2])) {
            cursor += 2;
            skip_ws(cursor);
            obj.normals.push_back(parse_vec3(cursor));
        }
        break;
    case 'f':
        if (is_ws(cursor[1])) {
            parse_face(state, cursor + 2);
        }
        break;
    case 'm':
        ++cursor;
        if (consume(cursor, "tllib")) {
            parse_mtllib(state, cursor);
        }
        break;
    case 'u':
        ++cursor;
        if (consume(cursor, "semtl")) {
            parse_usemtl(state, cursor);
        }
        break;
    default:
        break;
    }
}

object finish_object(reader_state& state) {
    object& obj = state.obj;
    obj.material_starts.push_back(checked_count(obj.face_starts.size(), "faces"));
    obj.face_starts.push_back(checked_count(obj.triplets.size(), "face corners"));
    return std::move(obj);
}

} // namespace

object decode_obj(const char* begin, const char* end, read_report* report) {
    reader_state state;
    state.report = report;
    char buffer[max_line_length + 1];

    const char* cursor = begin;
    while (cursor != nullptr && cursor < end) {
        // One line, copied NUL-terminated; a longer line is read up to the limit.
        const char* stop = cursor;
        while (stop < end && *stop != '\n' && *stop != '\r') {
            ++stop;
        }
        const auto length = std::min(static_cast<std::size_t>(stop - cursor), max_line_length);
        std::memcpy(buffer, cursor, length);
        buffer[length] = '\0';
        ++state.line;
        parse_line(state, buffer);

        // Line ends, blank lines and CR LF pairs; lines are numbered by line feeds, or by
        // carriage returns in a run without line feeds.
        cursor = stop;
        std::int64_t feeds = 0;
        std::int64_t returns = 0;
        while (cursor < end && (*cursor == '\n' || *cursor == '\r')) {
            (*cursor == '\n' ? feeds : returns) += 1;
            ++cursor;
        }
        if (feeds + returns > 1) {
            state.line += (feeds > 0 ? feeds : returns) - 1;
        }
    }
    return finish_object(state);
}

object read_obj(const std::string& path, read_report* report) {
    const auto mapping = mmap_utils::make_mapping(path);
    // A zero-length map is refused, as the system refuses one.
    if (mapping->size() == 0)
        throw posix::exception("mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)", EINVAL);
    return decode_obj(mapping->begin(), mapping->end(), report);
}

object read_obj(std::istream& stream, read_report* report) {
    reader_state state;
    state.report = report;
    char buffer[max_line_length + 1];
    for (;;) {
        stream.getline(buffer, static_cast<std::streamsize>(sizeof buffer), '\n');
        if (stream.bad()) {
            throw std::runtime_error("obj_reader::read_obj: reading failed after line " +
                                     std::to_string(state.line));
        }
        const bool cut = stream.fail() && !stream.eof() &&
                         stream.gcount() == static_cast<std::streamsize>(max_line_length);
        if (stream.fail() && !cut) {
            break; // the end of the text
        }
        ++state.line;
        parse_line(state, buffer);
        if (cut) {
            // A longer line: the rest up to its line feed is skipped.
            stream.clear();
            stream.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        if (stream.eof()) {
            break;
        }
    }
    return finish_object(state);
}

object read_obj_iostream(const std::string& path, read_report* report) {
    // A file that cannot be opened, or is no regular file, gives the empty result.
    const int fd = qrv_io::openForReading(path, nullptr);
    if (fd < 0) {
        return decode_obj(nullptr, nullptr, report);
    }
    __gnu_cxx::stdio_filebuf<char> file(fd, std::ios::in);
    std::istream stream(&file);
    try {
        return read_obj(stream, report);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("'" + path + "': " + e.what());
    }
}

} // namespace obj_reader
