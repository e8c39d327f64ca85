// How much memory the process may take: the machine's, its own limits and its cgroup's.
#include "host/src/renderer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace host {

namespace {

constexpr uint64_t kNone = UINT64_MAX;

// A small text file read whole (at most 4 KiB); empty when it cannot be read.
std::string readSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    char buf[4096];
    std::string text;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || text.size() + size_t(n) > sizeof buf)
            break;
        text.append(buf, size_t(n));
    }
    ::close(fd);
    return text;
}

// The first whole number of a text, or kNone ("max", nothing readable).
uint64_t firstNumber(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p < '0' || *p > '9')
        return kNone;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(p, &end, 10);
    return errno ? kNone : uint64_t(v);
}

uint64_t physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0)
        return kNone;
    return uint64_t(pages) * uint64_t(page);
}

// What a resource limit leaves above `used` bytes; kNone without a limit.
uint64_t leftUnder(int resource, uint64_t used) {
    struct rlimit rl;
    if (getrlimit(resource, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
        return kNone;
    const uint64_t limit = uint64_t(rl.rlim_cur);
    return limit > used ? limit - used : 0;
}

// The address space and the data (data and stack) the process uses now, from /proc/self/statm.
void currentUse(uint64_t* address_space, uint64_t* data) {
    *address_space = *data = 0;
    const std::string text = readSmallFile("/proc/self/statm");
    unsigned long long size = 0, resident = 0, shared = 0, code = 0, lib = 0, data_pages = 0;
    if (std::sscanf(text.c_str(), "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &code, &lib,
                    &data_pages) != 6)
        return;
    const long page = sysconf(_SC_PAGE_SIZE);
    const uint64_t bytes = page > 0 ? uint64_t(page) : 4096;
    *address_space = uint64_t(size) * bytes;
    *data = uint64_t(data_pages) * bytes;
}

// The smallest memory limit of the process's cgroup and the cgroups above it: memory.max (cgroup 2)
// or memory.limit_in_bytes (cgroup 1, where a huge value means none).
uint64_t cgroupLimit() {
    uint64_t best = kNone;
    const std::string table = readSmallFile("/proc/self/cgroup");
    size_t start = 0;
    while (start < table.size()) {
        size_t end = table.find('\n', start);
        if (end == std::string::npos)
            end = table.size();
        const std::string line = table.substr(start, end - start);
        start = end + 1;
        // "<id>:<controllers>:<path>"
        const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos)
            continue;
        const std::string controllers = line.substr(a + 1, b - a - 1);
        std::string path = line.substr(b + 1);
        std::string root, file;
        if (controllers.empty())
            root = "/sys/fs/cgroup", file = "/memory.max";
        else if (("," + controllers + ",").find(",memory,") != std::string::npos)
            root = "/sys/fs/cgroup/memory", file = "/memory.limit_in_bytes";
        else
            continue;
        if (path.find("..") != std::string::npos)
            continue;
        for (;;) {
            const uint64_t v = firstNumber(readSmallFile(root + (path == "/" ? "" : path) + file));
            if (v < (uint64_t(1) << 62))
                best = std::min(best, v);
            if (path.empty() || path == "/")
                break;
            const size_t slash = path.rfind('/');
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    }
    return best;
}

} // namespace

uint64_t availableMemory() {
    uint64_t address_space = 0, data = 0;
    currentUse(&address_space, &data);
    return std::min(
        {physicalMemory(), leftUnder(RLIMIT_AS, address_space), leftUnder(RLIMIT_DATA, data), cgroupLimit()});
}

size_t defaultMemoryBudget() {
    const uint64_t available = availableMemory();
    if (available == kNone)
        return size_t(4) << 30;
    return size_t(std::min<uint64_t>(available / 2, SIZE_MAX));
}

} // namespace host
