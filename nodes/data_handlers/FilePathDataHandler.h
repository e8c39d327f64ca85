#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Quorvale_panel/AE/params/QuorvaleFilePaths.h"
#include "host/include/AE_GeneralPlug.h"
#include "nodes/data_handlers/ControlsDataFunctions.h"

class GRFX_JsonItem;

// The folders of the preset being applied (its presets root and its own resource folder); the owner
// of a file-path handler supplies them.
class QuorvalePresetFolders {
public:
    virtual ~QuorvalePresetFolders() = default;
    virtual std::string FirstPresetFolder() const = 0;
    virtual std::string SecondPresetFolder() const = 0;
};

// The value of an arbitrary-data file-path parameter (the OBJ file of emitter and model nodes, the
// main effect's "Cache Folder"): a path kept as set and relative to the project file, and two
// integers. Stored as a flat data block whose payload is the first path (as set) and its NUL, the
// second path (the relative one) and its NUL, then the two int32.
class FilePathDataHandler : public ControlsDataFunctions {
public:
    // `basic` serves the project-file lookups of the path; without it paths are kept as given.
    explicit FilePathDataHandler(const QuorvalePresetFolders* presets = nullptr,
                                 const SPBasicSuite* basic = nullptr)
        : presets_(presets), basic_(basic) {}

    A_Err SetParamValue(AEGP_StreamRefH stream, AEGP_PluginID pluginID, const SPBasicSuite* basic) override;
    // A stored value that cannot be read leaves the handler empty and gives
    // PF_Err_INTERNAL_STRUCT_DAMAGED.
    A_Err GetParamValue(AEGP_StreamRefH stream, const A_Time& time, AEGP_PluginID pluginID,
                        const SPBasicSuite* basic) override;
    // A path named by preset data is taken only inside the two preset folders and the two folders
    // the owner names (the presets root and the applied preset's resource folder); a value that is
    // no text is refused (false, path kept).
    bool SetDataWithJson(const GRFX_JsonItem* item) override;
    GRFX_JsonItem* GetDataToJson() override;

    // The path, resolved against the current project file when it was kept relative.
    std::string GetPath() const;
    // Keeps the path as given and relative to the current project file.
    void SetPath(const std::string& path);

    // The whole stored block (header, payload, 8 reserved bytes) with the given unique number.
    std::vector<unsigned char> StoredBlock(uint64_t uniqueNumber) const;
    // Reads a stored block of `size` bytes. A block without payload gives empty paths; a damaged one
    // (bad header, a length past the bytes, a path without its NUL, integers cut short) is refused:
    // false, and the handler keeps what it held.
    bool ReadStoredBlock(const void* bytes, std::size_t size);
    // Back to the empty value.
    void Clear();

    FilePathInfo filePath; // first path: filePath.path; second path: filePath.relativePath
    int32_t firstValue = 0;
    int32_t secondValue = 0;

private:
    const QuorvalePresetFolders* presets_;
    const SPBasicSuite* basic_;
};

// The file name of a path: the part after its last '/' (and, with `backslash`, '\').
std::string QuorvaleFileName(const std::string& path, bool backslash);
