// Files replaced whole: written under a unique temporary name in the destination's folder and
// renamed into place once complete, so a failed or interrupted write never leaves a partial file
// under the destination's name.
#pragma once

#include <cstdio>
#include <string>

namespace qrv_io {

class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    // Removes the temporary file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file: ".<name>.<random>.tmp" beside the destination, made new
    // (O_EXCL, never through a link), with the destination's permissions when it exists. Refused
    // when the destination is a symbolic link or exists as anything but a regular file. False with
    // `error` (naming the destination) when it cannot be made.
    bool open(std::string* error);
    // The open temporary file.
    std::FILE* stream() const { return file_; }
    const std::string& tempPath() const { return temp_; }
    // Flushes, syncs and closes the temporary file and renames it over the destination. False with
    // `error` (naming the destination) on any failure; the temporary file is removed then. Without
    // `sync` the data is not forced to disk first (files whose reader checks them and can do
    // without them, such as the physics frame cache).
    bool commit(std::string* error, bool sync = true);
    // Flushes, syncs and closes the temporary file without renaming it, so it can be read back
    // (tempPath) before commit() renames it or discard() removes it. False with `error` on any
    // failure; the temporary file is removed then.
    bool close(std::string* error, bool sync = true);
    // Gives the temporary file up (closed and removed).
    void discard();
    // Gives the temporary file up and reports "<destination>: <what>[: <strerror(err)>]"; false.
    bool fail(const std::string& what, int err, std::string* error);

private:
    std::string path_, temp_;
    std::FILE* file_ = nullptr;
    bool closed_ = false; // written whole and closed, not yet renamed
    bool committed_ = false;
};

} // namespace qrv_io
