#include "framework/files/io/checked_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrv_io {
namespace {

void setError(std::string* error, const std::string& path, const std::string& why) {
    if (error != nullptr)
        *error = path + ": " + why;
}

int openChecked(const std::string& path, int extra_flags, std::string* error, std::uint64_t* size,
                std::int64_t* mtime_ns) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        setError(error, path, "no such file");
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra_flags);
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

} // namespace

int openForReading(const std::string& path, std::string* error, std::uint64_t* size, std::int64_t* mtime_ns) {
    return openChecked(path, 0, error, size, mtime_ns);
}

int openForReadingNoFollow(const std::string& path, std::string* error, std::uint64_t* size) {
    return openChecked(path, O_NOFOLLOW, error, size, nullptr);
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

} // namespace qrv_io
