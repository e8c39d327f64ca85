// Files the system reads from or writes to outside paths. A read opens without blocking and refuses
// anything but a regular file (a FIFO, a device or a socket never hangs the caller); a write goes to
// a fresh temporary file in the same folder that is renamed into place, never through a symbolic
// link and never leaving a partial file under the final name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace qrv_io {

// Opens `path` read-only (O_NONBLOCK, then fstat; blocking mode restored for a regular file). Returns
// the descriptor, or -1 with `error` set to "PATH: WHY" ("not a regular file" for a folder, FIFO,
// device or socket); errno is then EISDIR for a folder, EINVAL for another special file, else what
// open or fstat left. `size` and `mtime_ns` receive the file's size and change time when given.
int openForReading(const std::string& path, std::string* error, std::uint64_t* size = nullptr,
                   std::int64_t* mtime_ns = nullptr);

// The same, but a symbolic link as the last component of `path` is refused (errno ELOOP), so a
// link put in place of a file is never followed.
int openForReadingNoFollow(const std::string& path, std::string* error, std::uint64_t* size = nullptr);

// The same as a stdio stream ("rb"); null with `error` set.
std::FILE* fopenForReading(const std::string& path, std::string* error);

// The whole file into `out`; false with `error` set when it cannot be opened or read, or holds
// more than `limit` bytes.
bool readFile(const std::string& path, std::string& out, std::string* error,
              std::uint64_t limit = UINT64_MAX);

// True when `path` names a regular file (symbolic links followed).
bool isRegularFile(const std::string& path);

// True when `path` itself is a symbolic link.
bool isSymbolicLink(const std::string& path);

// Writes `data` as the file `path`: into a new temporary file beside it (O_CREAT | O_EXCL |
// O_NOFOLLOW), flushed, then renamed over `path`. Refused when `path` is a symbolic link or exists as
// anything but a regular file. On failure `path` is as it was and the temporary file is gone;
// `error` gets "PATH: WHY".
bool writeFileAtomically(const std::string& path, std::string_view data, std::string* error);

// Copies the regular file `from` to `to` the same way (opened as openForReading does, written as
// writeFileAtomically does).
bool copyFileAtomically(const std::string& from, const std::string& to, std::string* error);

} // namespace qrv_io
