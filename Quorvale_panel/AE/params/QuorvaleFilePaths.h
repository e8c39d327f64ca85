#pragma once

#include <span>
#include <string>

#include "host/include/AE_Effect.h"
#include "host/include/SPBasic.h"

// File paths kept relative to the host project file, so that a project moved together with its
// files still finds them.

// '/' and '\'.
bool IsFolderSeparator(char c);
// The number of 16-bit units before the terminating zero; -1 for a null text.
int strlen16(const A_UTF16Char* text);

// A as a path relative to the project file B ("../" for each folder to climb). A path that shares
// no leading folder with B (first characters differ, or no separator in the common part) is returned
// unchanged.
std::string MakePathARelativeToB(const std::string& a, const std::string& b);
// The relative path A resolved against the folder of the project file B. A path whose second
// character is ':' is taken as absolute.
std::string MakeRelativePathAAbsoluteFromB(const std::string& a, const std::string& b);

// The path of the open project's file in UTF-8; empty when there is no project or it has no file.
std::string GetAEProjectFilePath(const SPBasicSuite* basic);

// The two folders that preset data may name: the user's ("~/Documents/Vantrelle/Quorvale/Presets",
// the home folder expanded) and the system-wide one.
std::string QuorvaleUserPresetsFolder();
std::string QuorvaleSystemPresetsFolder();
// A path taken from preset data: normalised, and accepted only inside one of the two preset folders,
// both as written and with symbolic links resolved (a link inside a preset folder that leads out of
// it is refused). Anything else gives an empty path and a warning on the standard error stream.
std::string AcceptPresetPath(const std::string& path);
// The same check against the given folders (empty ones are left out); a refused path gives an empty
// path, with the warning only when `warn` is set.
std::string AcceptPresetPathIn(const std::string& path, std::span<const std::string> folders,
                               bool warn = true);

// A file path kept twice: as set, and relative to the project file of the time (empty when the
// project had no file then).
class FilePathInfo {
public:
    void SetPath(const std::string& newPath, const SPBasicSuite* basic);
    // As SetPath, for a path read from preset data (AcceptPresetPath).
    void SetPresetPath(const std::string& newPath, const SPBasicSuite* basic);
    // The relative path resolved against the current project file when there is one (the resolved
    // path is logged); otherwise the path as set.
    std::string GetPath(const SPBasicSuite* basic) const;

    std::string path;
    std::string relativePath;
};
