#include "framework/files/io/atomic_file.h"
#include "framework/files/io/checked_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace qrv_io {

namespace {

// A fresh name part per attempt: random bits, the process and a counter.
std::string uniquePart() {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 rng{std::random_device{}() ^ (uint64_t(getpid()) << 32)};
    char buf[48];
    std::snprintf(buf, sizeof buf, "%012llx%04x", static_cast<unsigned long long>(rng() & 0xffffffffffffULL),
                  counter.fetch_add(1) & 0xffff);
    return buf;
}

} // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() {
    if (!committed_)
        discard();
}

bool AtomicFile::fail(const std::string& what, int err, std::string* error) {
    discard();
    if (error)
        *error = path_ + ": " + what + (err ? std::string(": ") + std::strerror(err) : std::string());
    return false;
}

bool AtomicFile::open(std::string* error) {
    discard();
    committed_ = false;
    const size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    if (name.empty())
        return fail("cannot write: not a file name", 0, error);
    struct stat st;
    if (::lstat(path_.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return fail("cannot write: a symbolic link is in the way", 0, error);
        if (!S_ISREG(st.st_mode))
            return fail("cannot write: not a regular file", 0, error);
    } else if (errno != ENOENT) {
        return fail("cannot write", errno, error);
    }
    // A file replaced keeps its permissions; a new one gets the usual ones (the umask applies).
    mode_t mode = 0666;
    if (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        mode = st.st_mode & 07777;
    // Long names are shortened in the temporary name, which must stay a valid file name.
    const std::string base = name.size() > 200 ? name.substr(0, 200) : name;
    int fd = -1, err = 0;
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        const std::string candidate = folder + "." + base + "." + uniquePart() + ".tmp";
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            temp_ = candidate;
        else if ((err = errno) != EEXIST)
            break;
    }
    if (fd < 0)
        return fail("cannot write", err, error);
    if (mode != 0666)
        (void)::fchmod(fd, mode);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        err = errno;
        ::close(fd);
        return fail("cannot write", err, error);
    }
    return true;
}

bool AtomicFile::close(std::string* error, bool sync) {
    if (!file_)
        return fail("cannot write: no file open", 0, error);
    int err = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_))
        err = errno ? errno : EIO;
    if (!err && sync && ::fsync(::fileno(file_)) != 0)
        err = errno;
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (!err && closed != 0)
        err = errno ? errno : EIO;
    if (err)
        return fail("cannot write", err, error);
    closed_ = true;
    return true;
}

bool AtomicFile::commit(std::string* error, bool sync) {
    if (!closed_ && !close(error, sync))
        return false;
    closed_ = false;
    if (::rename(temp_.c_str(), path_.c_str()) != 0)
        return fail("cannot write", errno, error);
    temp_.clear();
    committed_ = true;
    return true;
}

void AtomicFile::discard() {
    closed_ = false;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    AtomicFile file(path);
    if (!file.open(error))
        return false;
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.stream()) != bytes.size())
        return file.fail("cannot write", errno ? errno : EIO, error);
    return file.commit(error);
}

bool copyFileAtomically(const std::string& from, const std::string& to, std::string* error) {
    std::FILE* in = fopenForReading(from, error);
    if (in == nullptr)
        return false;
    AtomicFile file(to);
    bool ok = file.open(error);
    char buffer[65536];
    while (ok) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n == 0 && std::ferror(in)) {
            ok = file.fail("cannot read " + from, errno ? errno : EIO, error);
            break;
        }
        if (n == 0)
            break;
        errno = 0;
        if (std::fwrite(buffer, 1, n, file.stream()) != n)
            ok = file.fail("cannot write", errno ? errno : EIO, error);
    }
    std::fclose(in);
    return ok && file.commit(error);
}

} // namespace qrv_io
