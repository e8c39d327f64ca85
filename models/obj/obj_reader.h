#pragma once

#include "models/obj/obj_model.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// Wavefront OBJ reading. Positions, texture coordinates, normals, faces, usemtl and mtllib
// lines are read; every other line is skipped. Material library files are never opened.
namespace obj_reader {

// What a read dropped: face indices that name nothing (zero, past the end, or relative
// beyond the start) are stored as -1 and counted here; their faces are left out of meshes.
struct read_report {
    static constexpr std::size_t max_warnings = 100;

    std::size_t bad_indices = 0;       // every dropped index or cut-short face
    std::vector<std::string> warnings; // the first max_warnings of them, "line N: ..."
};

// The longest line the readers parse: the characters of a longer line past this many are skipped.
inline constexpr std::size_t max_line_length = 4094;

// Maps the file and decodes it. A missing, unreadable or unmappable file, or one that is no regular
// file, throws the mapping's exception (a std::runtime_error naming the failing call). An empty file
// has no bytes to map and throws posix::exception (EINVAL) naming the map call, so that callers
// substitute their fallback model rather than draw nothing.
object read_obj(const std::string& path, read_report* report = nullptr);

// Reads the stream line by line, each up to max_line_length characters. Throws std::runtime_error
// when the stream fails while reading.
object read_obj(std::istream& stream, read_report* report = nullptr);

// Opens the file as a text stream and reads it with the stream reader. A file that cannot be opened
// (missing, unreadable, a folder or any other file that is no regular file) gives the empty result,
// as an empty file does; a failure while reading throws std::runtime_error naming the path.
object read_obj_iostream(const std::string& path, read_report* report = nullptr);

// Decodes the characters begin .. end, each line up to max_line_length characters. An empty range
// gives an object with no faces and the one material run "white".
object decode_obj(const char* begin, const char* end, read_report* report = nullptr);

} // namespace obj_reader
