/*
 * Reads the dynamic section of each controls plugin in the plugin directory and checks that none
 * names an OpenGL or physics library as a direct dependency. The ELF reader goes from file header
 * to section headers to string table and dynamic entries, and hands back an empty or partial list
 * when a read fails. The test therefore counts an empty list as a failure too.
 */
#include <elf.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The DT_NEEDED entries of a 64-bit ELF shared object, read from its section headers, dynamic
// section and their string table only.
std::vector<std::string> needed_libraries(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    auto read_at = [&](std::uint64_t offset, void* out, std::size_t size) {
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
        return static_cast<bool>(in);
    };
    std::vector<std::string> needed;
    Elf64_Ehdr header;
    // A file that could not be opened also ends here, since reading from it fails.
    if (!read_at(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return needed;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!read_at(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return needed;
    for (const Elf64_Shdr& dynamic : sections) {
        if (dynamic.sh_type != SHT_DYNAMIC || dynamic.sh_link >= sections.size())
            continue;
        const Elf64_Shdr& strings = sections[dynamic.sh_link];
        // The extra zero byte ends the last name even if the table itself does not.
        std::vector<char> text(strings.sh_size + 1, '\0');
        std::vector<Elf64_Dyn> entries(dynamic.sh_size / sizeof(Elf64_Dyn));
        if (!read_at(strings.sh_offset, text.data(), strings.sh_size) ||
            !read_at(dynamic.sh_offset, entries.data(), entries.size() * sizeof(Elf64_Dyn)))
            return needed;
        for (const Elf64_Dyn& entry : entries)
            if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < strings.sh_size)
                needed.emplace_back(text.data() + entry.d_un.d_val);
    }
    return needed;
}

// Neither OpenGL nor the rigid-body physics library: only the main effect renders and simulates.
TEST(OpenGLLinkage, TheControlsBuildsLoadNoOpenGLOrPhysicsLibrary) {
    int controls = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVALE_PLUGIN_DIR)) {
        const std::string name = entry.path().filename().string();
        // rfind at position 0 is a prefix test.
        if (name.rfind("Quorvale_controls_", 0) != 0 || entry.path().extension() != ".so")
            continue;
        ++controls;
        const std::vector<std::string> needed = needed_libraries(entry.path());
        EXPECT_FALSE(needed.empty()) << name;
        // Matching is by substring: "libGL." keeps its dot so that libGL.so.1 is caught but
        // libGLX.so.0 is not.
        for (const std::string& lib : needed)
            for (const char* other :
                 {"libEGL", "libglbinding", "libGL.", "libOpenGL", "libBullet", "libLinearMath"})
                EXPECT_EQ(lib.find(other), std::string::npos) << name << " needs " << lib;
    }
    // Without the count, a directory with no match would pass; adding or dropping a controls build
    // means changing it.
    EXPECT_EQ(controls, 7);
}

} // namespace
