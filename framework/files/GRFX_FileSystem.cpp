#include "framework/files/GRFX_FileSystem.h"

#include "framework/files/io/checked_file.h"

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <sys/types.h>

bool GRFX_FSCreateDirectory(const char* path) {
    if (path == nullptr || *path == '\0') {
        std::fprintf(stderr, "Error creating directory path: %s\n", "empty path");
        return false;
    }
    std::error_code ec;
    const std::filesystem::path folder(path);
    if (std::filesystem::is_directory(folder, ec)) {
        return true;
    }
    std::filesystem::create_directories(folder, ec);
    // A concurrent creator may have made it between the two calls.
    if (ec || !std::filesystem::is_directory(folder)) {
        const std::string reason = ec ? ec.message() : std::string("not a folder");
        std::fprintf(stderr, "Error creating directory path: %s\n", reason.c_str());
        return false;
    }
    return true;
}

bool GRFX_FSDoesFileExist(const char* path) {
    struct stat info {};
    return path != nullptr && ::stat(path, &info) == 0;
}

GRFX_FSFile::~GRFX_FSFile() {
    FreeText();
    Close();
}

std::FILE* GRFX_FSFile::Open(const char* path, const char* mode) {
    Close();
    if (path != nullptr) {
        file_ = std::fopen(path, mode);
    }
    return file_;
}

std::FILE* GRFX_FSFile::OpenForReading(const char* path) {
    // Only a regular file, opened without blocking: a FIFO or device never hangs the reader.
    Close();
    if (path != nullptr) {
        file_ = qrv_io::fopenForReading(path, nullptr);
    }
    return file_;
}
std::FILE* GRFX_FSFile::OpenForWriting(const char* path) {
    return Open(path, "wb");
}
std::FILE* GRFX_FSFile::OpenForAppending(const char* path) {
    return Open(path, "ab");
}

void GRFX_FSFile::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void GRFX_FSFile::FreeText() {
    std::free(text_);
    text_ = nullptr;
    textSize_ = 0;
}

void GRFX_FSFile::Read() {
    if (file_ == nullptr) {
        return;
    }
    FreeText();

    // Only regular files have a size to read; measure with 64-bit offsets.
    struct stat info {};
    if (::fstat(::fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    if (::fseeko(file_, 0, SEEK_END) != 0) {
        return;
    }
    const off_t end = ::ftello(file_);
    std::rewind(file_);
    if (end < 0 || static_cast<std::uint64_t>(end) >= std::numeric_limits<std::size_t>::max()) {
        return;
    }
    const auto size = static_cast<std::size_t>(end);

    // Read it whole and terminate after what was actually read.
    char* buffer = static_cast<char*>(std::malloc(size + 1));
    if (buffer == nullptr) {
        return;
    }
    const std::size_t got = std::fread(buffer, 1, size, file_);
    buffer[got] = '\0';
    text_ = buffer;
    textSize_ = got;
}

void GRFX_ReadTextFromFile::ReadTextFromFile(const char* path) {
    file.FreeText();
    if (file.OpenForReading(path) != nullptr) {
        file.Read();
        file.Close();
    }
}
