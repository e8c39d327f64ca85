#include "framework/files/io/checked_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qrv_io {
namespace {

void setError(std::string* error, const std::string& path, const std::string& why) {
    if (error != nullptr)
        *error = path + ": " + why;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A temporary name beside `path` that no file holds yet, created with O_EXCL | O_NOFOLLOW.
int createTemporary(const std::string& path, std::string& temp) {
    static thread_local std::mt19937_64 random(std::random_device{}() ^
                                               static_cast<std::uint64_t>(::getpid()));
    const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + ".tmp-";
        std::uint64_t r = random();
        for (int i = 0; i < 10; ++i, r /= 36)
            temp += digits[r % 36];
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes through `produce(fd)` into a temporary file and renames it over `path`.
template <typename Produce>
bool writeThroughTemporary(const std::string& path, std::string* error, Produce produce) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            setError(error, path, "a symbolic link is in the way; not written");
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            setError(error, path, "not a regular file; not written");
            return false;
        }
    } else if (errno != ENOENT) {
        setError(error, path, std::strerror(errno));
        return false;
    }
    std::string temp;
    const int fd = createTemporary(path, temp);
    if (fd < 0) {
        setError(error, path, std::strerror(errno));
        return false;
    }
    std::string why;
    bool ok = produce(fd, why);
    if (ok && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        why = std::strerror(errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        setError(error, path, why);
    }
    return ok;
}

} // namespace

int openForReading(const std::string& path, std::string* error, std::uint64_t* size, std::int64_t* mtime_ns) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        setError(error, path, "no such file");
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, path, std::strerror(errno));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        setError(error, path, std::strerror(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        setError(error, path, folder ? "a folder, not a file" : "not a regular file");
        ::close(fd);
        errno = folder ? EISDIR : EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size != nullptr)
        *size = static_cast<std::uint64_t>(info.st_size);
    if (mtime_ns != nullptr)
        *mtime_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return fd;
}

std::FILE* fopenForReading(const std::string& path, std::string* error) {
    const int fd = openForReading(path, error);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) {
        setError(error, path, std::strerror(errno));
        ::close(fd);
    }
    return f;
}

bool readFile(const std::string& path, std::string& out, std::string* error, std::uint64_t limit) {
    out.clear();
    std::uint64_t size = 0;
    const int fd = openForReading(path, error, &size);
    if (fd < 0)
        return false;
    if (size > limit) {
        ::close(fd);
        setError(error, path, "larger than " + std::to_string(limit) + " bytes");
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setError(error, path, std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            setError(error, path, "larger than " + std::to_string(limit) + " bytes");
            ::close(fd);
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isSymbolicLink(const std::string& path) {
    struct stat info {};
    return path.find('\0') == std::string::npos && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool writeFileAtomically(const std::string& path, std::string_view data, std::string* error) {
    return writeThroughTemporary(path, error, [&](int fd, std::string& why) {
        if (writeAll(fd, data.data(), data.size()))
            return true;
        why = std::strerror(errno);
        return false;
    });
}

bool copyFileAtomically(const std::string& from, const std::string& to, std::string* error) {
    const int in = openForReading(from, error);
    if (in < 0)
        return false;
    const bool ok = writeThroughTemporary(to, error, [&](int fd, std::string& why) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                why = "cannot read " + from + ": " + std::strerror(errno);
                return false;
            }
            if (n == 0)
                return true;
            if (!writeAll(fd, buffer, static_cast<std::size_t>(n))) {
                why = std::strerror(errno);
                return false;
            }
        }
    });
    ::close(in);
    return ok;
}

} // namespace qrv_io
