#include "framework/files/mmap_utils.h"

#include "framework/files/io/checked_file.h"
#include "framework/files/posix_exception.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mmap_utils {

namespace {

// Closes the descriptor and raises the failing call with the errno it left.
[[noreturn]] void fail(int fd, const char* call) {
    const int error_number = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    throw posix::exception(call, error_number);
}

} // namespace

posix_memory_mapping::posix_memory_mapping(const std::string& path) {
    // Open read-only, without blocking on a FIFO or device; only a regular file is mapped.
    std::string why;
    const int fd = qrv_io::openForReading(path, &why);
    if (fd < 0) {
        if (errno == EINVAL) {
            throw posix::exception(why + "; refused", EINVAL);
        }
        fail(-1, "::open(fname, mode)");
    }

    // Measure the file.
    struct stat stat_info {};
    if (::fstat(fd, &stat_info) != 0) {
        fail(fd, "fstat(fd, &stat_info)");
    }
    if (S_ISDIR(stat_info.st_mode)) {
        // A folder opens read-only but holds no bytes to map.
        errno = EISDIR;
        fail(fd, "::open(fname, mode)");
    }
    if (stat_info.st_size < 0 ||
        static_cast<std::uint64_t>(stat_info.st_size) > std::numeric_limits<std::size_t>::max()) {
        errno = EFBIG;
        fail(fd, "fstat(fd, &stat_info)");
    }
    const auto length = static_cast<std::uint64_t>(stat_info.st_size);

    // Map it whole; an empty file needs no mapping.
    if (length > 0) {
        void* start = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_PRIVATE, fd, 0);
        if (start == MAP_FAILED) {
            fail(fd, "mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)");
        }
        start_ = static_cast<const char*>(start);
    }
    fd_ = fd;
    length_ = length;
}

posix_memory_mapping::~posix_memory_mapping() {
    // Errors while releasing are not reported.
    if (start_ != nullptr) {
        ::munmap(const_cast<char*>(start_), static_cast<std::size_t>(length_));
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::unique_ptr<memory_mapping> make_mapping(const std::string& path) {
    return std::make_unique<posix_memory_mapping>(path);
}

} // namespace mmap_utils
