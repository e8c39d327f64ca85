#include "Quorvale_panel/AE/params/QuorvaleFilePaths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "framework/files/GR_UTF16.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"

bool IsFolderSeparator(char c) {
    return c == '/' || c == '\\';
}

int strlen16(const A_UTF16Char* text) {
    if (text == nullptr)
        return -1;
    int length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

std::string MakePathARelativeToB(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty() || a[0] != b[0])
        return a;

    // The common run, and the last separator of A within it.
    std::size_t i = 0;
    std::size_t lastSeparator = 0;
    bool separatorSeen = false;
    while (i < a.size() && i < b.size() &&
           (a[i] == b[i] || (IsFolderSeparator(a[i]) && IsFolderSeparator(b[i])))) {
        if (IsFolderSeparator(a[i])) {
            lastSeparator = i;
            separatorSeen = true;
        }
        ++i;
    }
    if (!separatorSeen)
        return a;

    // Each separator of B from its end back to the common folder's is one level to climb, except the
    // last one of B, which precedes its file name.
    std::string result;
    bool fileSeparatorMet = false;
    for (std::size_t j = b.size(); j-- > lastSeparator;) {
        if (!IsFolderSeparator(b[j]))
            continue;
        if (fileSeparatorMet)
            result += "../";
        fileSeparatorMet = true;
    }
    result += a.substr(lastSeparator + 1);
    return result;
}

std::string MakeRelativePathAAbsoluteFromB(const std::string& a, const std::string& b) {
    if (a.size() > 1 && a[1] == ':')
        return a;

    // Leading "../" segments of A.
    std::size_t levels = 0;
    std::size_t rest = 0;
    while (a.compare(rest, 3, "../") == 0) {
        ++levels;
        rest += 3;
    }

    // From the end of B: the first separator ends the project's folder, each further one climbs one
    // level; B is cut before the separator where no level is left.
    bool folderMet = false;
    for (std::size_t j = b.size(); j-- > 1;) {
        if (!IsFolderSeparator(b[j]))
            continue;
        if (folderMet)
            --levels;
        folderMet = true;
        if (levels == 0)
            return b.substr(0, j) + "/" + a.substr(rest);
    }
    // Out of levels: the root. A root separator is not doubled.
    const std::string root = b.substr(0, 1);
    return (root.size() == 1 && IsFolderSeparator(root[0]) ? root : root + "/") + a.substr(rest);
}

std::string GetAEProjectFilePath(const SPBasicSuite* basic) {
    AEGP_SuiteHandler suites(basic);
    A_long count = 0;
    AEGP_ProjectH project = nullptr;
    if (suites.ProjSuite9()->AEGP_GetNumProjects(&count) != A_Err(0) || count < 1 ||
        suites.ProjSuite9()->AEGP_GetProjectByIndex(0, &project) != A_Err(0) || project == nullptr)
        return {};
    AEGP_MemHandle pathH = nullptr;
    if (suites.ProjSuite9()->AEGP_GetProjectPath(project, &pathH) != A_Err(0) || pathH == nullptr)
        return {};

    // The text is read no further than the handle reaches, even without its terminating zero.
    std::string path;
    AEGP_MemorySuite1* memory = suites.MemorySuite1();
    void* text = nullptr;
    AEGP_MemSize size = 0;
    if (memory->AEGP_GetMemHandleSize(pathH, &size) == A_Err(0) &&
        memory->AEGP_LockMemHandle(pathH, &text) == A_Err(0) && text != nullptr) {
        const auto* units = static_cast<const char16_t*>(text);
        std::size_t length = 0;
        const std::size_t capacity = static_cast<std::size_t>(size) / sizeof(char16_t);
        while (length < capacity && units[length] != 0)
            ++length;
        path = GR_U16StringToUTF8(std::u16string_view(units, length));
        memory->AEGP_UnlockMemHandle(pathH);
    }
    memory->AEGP_FreeMemHandle(pathH);
    return path;
}

std::string QuorvaleUserPresetsFolder() {
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/Documents/Vantrelle/Quorvale/Presets";
}

std::string QuorvaleSystemPresetsFolder() {
    return "/usr/local/share/Vantrelle/Quorvale/Presets";
}

namespace {

// True when the normalised `path` lies inside the normalised `folder`.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty() && std::next(f) == folder.end())
            break; // a trailing separator of the folder
        if (p == path.end() || *p != *f)
            return false;
    }
    return p != path.end() && !p->empty();
}

} // namespace

std::string AcceptPresetPath(const std::string& path) {
    const std::string folders[] = {QuorvaleUserPresetsFolder(), QuorvaleSystemPresetsFolder()};
    return AcceptPresetPathIn(path, folders);
}

std::string AcceptPresetPathIn(const std::string& path, std::span<const std::string> folders, bool warn) {
    if (path.empty())
        return {};
    namespace fs = std::filesystem;
    std::string expanded = path;
    if (expanded[0] == '~' && (expanded.size() == 1 || expanded[1] == '/')) {
        const char* home = std::getenv("HOME");
        expanded = std::string(home != nullptr ? home : "") + expanded.substr(1);
    }
    const fs::path normal = fs::path(expanded).lexically_normal();
    if (normal.is_absolute() && expanded.find('\0') == std::string::npos) {
        // Symbolic links resolved on both sides: a link inside a preset folder may point anywhere.
        std::error_code error;
        const fs::path real = fs::weakly_canonical(normal, error);
        if (!error)
            for (const std::string& folder : folders) {
                if (folder.empty() || folder.find('\0') != std::string::npos)
                    continue;
                const fs::path named = fs::path(folder).lexically_normal();
                const fs::path realFolder = fs::weakly_canonical(named, error);
                if (!error && named.is_absolute() && IsInside(normal, named) && IsInside(real, realFolder))
                    return normal.string();
            }
    }
    if (warn)
        std::fprintf(stderr, "Quorvale: warning: preset path outside the preset folders ignored: %s\n",
                     path.c_str());
    return {};
}

void FilePathInfo::SetPath(const std::string& newPath, const SPBasicSuite* basic) {
    path = newPath;
    const std::string project = GetAEProjectFilePath(basic);
    relativePath = project.empty() ? std::string() : MakePathARelativeToB(newPath, project);
}

void FilePathInfo::SetPresetPath(const std::string& newPath, const SPBasicSuite* basic) {
    SetPath(AcceptPresetPath(newPath), basic);
}

std::string FilePathInfo::GetPath(const SPBasicSuite* basic) const {
    if (relativePath.empty())
        return path;
    // Without a project file there is nothing to resolve against.
    const std::string project = GetAEProjectFilePath(basic);
    if (project.empty())
        return path;
    const std::string resolved = MakeRelativePathAAbsoluteFromB(relativePath, project);
    std::fprintf(stderr, "Quorvale: resolved path %s against %s: %s\n", relativePath.c_str(), project.c_str(),
                 resolved.c_str());
    return resolved;
}
