#pragma once

#include <string>
#include <vector>

// Numbered model file sequences: a folder of files such as shape_0001.obj, shape_0002.obj, ...
// played as an animation.

// Appends to files every member of the numbered sequence that path belongs to: the entries of
// path's folder ("." without one) of the same length, the same prefix before the trailing
// digits of path's stem, only digits after it and the same extension (case-sensitive, with its
// dot). Entries come in the order the file system gives them, as folder + "/" + entry. Nothing
// is appended when path does not end in the extension or the folder cannot be read.
void list_sequence_files(const std::string& path, const std::string& extension,
                         std::vector<std::string>& files);

// The model node's file settings that pick the OBJ file for a time.
struct model_file_settings {
    std::string path;          // the file path setting at time 0, as stored
    std::string absolute_path; // the same path made absolute
    bool sequence = false;     // play the numbered sequence path belongs to
    bool loop = false;         // wrap around at the end of the sequence
    double frame_offset = 0.0; // frames added to the time's frame (truncated)
};

// The OBJ file to use at time seconds: the path (or the absolute path when no file exists at
// the path), or with the sequence switch the member of its ".obj" sequence, sorted by name, at
// the time's frame plus the offset; clamped to the first and last members, or wrapped with loop.
// When first_member is given it receives the sequence's first member if the file picked is a later
// one, else it is emptied.
std::string model_file_for_time(double time, double frame_rate, const model_file_settings& settings,
                                std::string* first_member = nullptr);
