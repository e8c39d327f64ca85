// Reading outside files without hanging on special files; writing through a temporary file that
// never follows a symbolic link; the one reading of JSON numbers.
#include "framework/files/GRFX_FileSystem.h"
#include "framework/files/io/checked_file.h"
#include "framework/files/io/json_number.h"
#include "framework/files/mmap_utils.h"
#include "framework/files/posix_exception.h"

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using CheckedFileTest = test_support::ScratchDirTest;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every reader refuses a FIFO at once (opened for reading with no writer, open() would block).
TEST_F(CheckedFileTest, SpecialFilesAreRefusedWithoutBlocking) {
    const std::string fifo = (dir_ / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string why;
    EXPECT_EQ(qrv_io::openForReading(fifo, &why), -1);
    EXPECT_EQ(why, fifo + ": not a regular file");
    std::string text;
    EXPECT_FALSE(qrv_io::readFile(fifo, text, &why));
    EXPECT_EQ(qrv_io::fopenForReading(fifo, &why), nullptr);
    EXPECT_FALSE(qrv_io::isRegularFile(fifo));
    try {
        (void)mmap_utils::make_mapping(fifo);
        ADD_FAILURE() << "a FIFO was mapped";
    } catch (const posix::exception& e) {
        EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
    GRFX_FSFile file;
    EXPECT_EQ(file.OpenForReading(fifo.c_str()), nullptr);
    GRFX_ReadTextFromFile read(fifo);
    EXPECT_EQ(read.file.GetText(), nullptr);

    for (const std::string& other : {dir_.string(), std::string("/dev/null")}) {
        EXPECT_EQ(qrv_io::openForReading(other, &why), -1) << other;
        EXPECT_FALSE(why.empty());
    }
}

TEST_F(CheckedFileTest, RegularFilesAreReadWholeWithinTheLimit) {
    const std::string path = write("a.txt", "hello");
    std::string text, why;
    ASSERT_TRUE(qrv_io::readFile(path, text, &why)) << why;
    EXPECT_EQ(text, "hello");
    EXPECT_FALSE(qrv_io::readFile(path, text, &why, 4));
    EXPECT_NE(why.find("larger than 4 bytes"), std::string::npos) << why;
    EXPECT_FALSE(qrv_io::readFile((dir_ / "none").string(), text, &why));
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
}

TEST_F(CheckedFileTest, AtomicWritesReplaceTheFileAndLeaveNoTemporary) {
    const fs::path file = dir_ / "out.txt";
    std::string why;
    ASSERT_TRUE(qrv_io::writeFileAtomically(file.string(), "one", &why)) << why;
    ASSERT_TRUE(qrv_io::writeFileAtomically(file.string(), "two", &why)) << why;
    EXPECT_EQ(slurp(file), "two");
    // A folder that does not exist: refused, nothing left behind.
    EXPECT_FALSE(qrv_io::writeFileAtomically((dir_ / "no" / "x.txt").string(), "x", &why));
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir_)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(CheckedFileTest, ALinkInTheWayIsRefusedAndItsTargetKept) {
    const std::string outside = write("outside.txt", "keep");
    const fs::path link = dir_ / "link.txt";
    fs::create_symlink(outside, link);
    std::string why;
    EXPECT_FALSE(qrv_io::writeFileAtomically(link.string(), "overwritten", &why));
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
    const std::string source = write("source.txt", "copied");
    EXPECT_FALSE(qrv_io::copyFileAtomically(source, link.string(), &why));
    EXPECT_EQ(slurp(outside), "keep");
    EXPECT_TRUE(fs::is_symlink(link));
    // The no-follow reader refuses the link but opens its target.
    EXPECT_EQ(qrv_io::openForReadingNoFollow(link.string(), &why), -1);
    std::uint64_t size = 0;
    const int fd = qrv_io::openForReadingNoFollow(outside, &why, &size);
    EXPECT_GE(fd, 0) << why;
    EXPECT_EQ(size, 4u);
    if (fd >= 0)
        ::close(fd);
    // A folder where the file belongs is not replaced either.
    fs::create_directory(dir_ / "folder");
    EXPECT_FALSE(qrv_io::writeFileAtomically((dir_ / "folder").string(), "x", &why));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));

    ASSERT_TRUE(qrv_io::copyFileAtomically(source, (dir_ / "copy.txt").string(), &why)) << why;
    EXPECT_EQ(slurp(dir_ / "copy.txt"), "copied");
}

TEST(JsonNumber, ReadsWhatJsonDefines) {
    struct Case {
        const char* text;
        qrv_io::JsonNumber::Status status;
        double value;
        size_t taken;
    };
    using N = qrv_io::JsonNumber;
    const Case cases[] = {
        {"1e12", N::kOk, 1e12, 4},
        {"1.6e2,", N::kOk, 160, 5},
        {"1e+20,\"b\":2", N::kOk, 1e20, 5},
        {"-2.5E-3]", N::kOk, -0.0025, 7},
        {"0", N::kOk, 0, 1},
        {".5", N::kOk, 0.5, 2},
        {"5.", N::kOk, 5, 2},
        {"+7", N::kOk, 7, 2},
        {"12abc", N::kOk, 12, 2},
        {"1e-400", N::kOk, 0, 6},
        {"1e400", N::kOutOfRange, HUGE_VAL, 5},
        {"-1e400", N::kOutOfRange, -HUGE_VAL, 6},
        {"1e", N::kMalformed, 0, 2},
        {"1e+", N::kMalformed, 0, 3},
        {"-", N::kMalformed, 0, 1},
        {".", N::kMalformed, 0, 1},
        {"-e5", N::kMalformed, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* end = c.text + std::strlen(c.text);
        const N n = qrv_io::scanJsonNumber(c.text, end);
        EXPECT_EQ(n.status, c.status);
        if (c.status != N::kMalformed) {
            EXPECT_EQ(n.value, c.value);
        }
        EXPECT_EQ(static_cast<size_t>(n.end - c.text), c.taken);
    }
    // Never past the end it is given.
    const char text[] = "1e5";
    EXPECT_EQ(qrv_io::scanJsonNumber(text, text + 2).status, N::kMalformed);
    EXPECT_EQ(qrv_io::scanJsonNumber(text, text + 1).value, 1.0);
}

} // namespace
