#include "nodes/data_handlers/FilePathDataHandler.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Quorvale_panel/AE/params/ParamPayloads.h"
#include "framework/arb/GRFX_ArbDataHeader.h"
#include "framework/host_sdk/AEGP_SuiteHandler.h"
#include "framework/json/GRFX_JsonItem.h"
#include "framework/uid/GR_UID.h"
#include "nodes/data_handlers/ParamDataHandlers.h"

namespace {

constexpr const char* kObjectsPresetPrefix = "/All presets/Materials/Objects/";

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

std::string QuorvaleFileName(const std::string& path, bool backslash) {
    const std::size_t cut = backslash ? path.find_last_of("/\\") : path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FilePathDataHandler::GetPath() const {
    return basic_ != nullptr ? filePath.GetPath(basic_) : filePath.path;
}

void FilePathDataHandler::SetPath(const std::string& path) {
    if (basic_ != nullptr && !path.empty()) {
        filePath.SetPath(path, basic_);
    } else {
        filePath.path = path;
        filePath.relativePath.clear();
    }
}

void FilePathDataHandler::Clear() {
    filePath.path.clear();
    filePath.relativePath.clear();
    firstValue = 0;
    secondValue = 0;
}

std::vector<unsigned char> FilePathDataHandler::StoredBlock(uint64_t uniqueNumber) const {
    // Payload: first path, NUL, second path, NUL, two int32.
    const std::string& first = filePath.path;
    const std::string& second = filePath.relativePath;
    std::vector<unsigned char> payload(first.size() + second.size() + 10);
    unsigned char* p = payload.data();
    std::memcpy(p, first.data(), first.size());
    p += first.size() + 1;
    std::memcpy(p, second.data(), second.size());
    p += second.size() + 1;
    std::memcpy(p, &firstValue, 4);
    std::memcpy(p + 4, &secondValue, 4);

    std::vector<unsigned char> block(GRFX_ArbBlockSize(payload.size()));
    GRFX_WriteArbBlock(block.data(), kFilePathBlockKind, uniqueNumber, payload.data(), payload.size());
    return block;
}

bool FilePathDataHandler::ReadStoredBlock(const void* bytes, std::size_t size) {
    return ReadFilePathStoredBlock(bytes, size, &filePath, &firstValue, &secondValue);
}

A_Err FilePathDataHandler::SetParamValue(AEGP_StreamRefH stream, AEGP_PluginID pluginID,
                                         const SPBasicSuite* basic) {
    return SetStreamArbBlock(stream, pluginID, basic, StoredBlock(GR_GenerateUID64()), time);
}

A_Err FilePathDataHandler::GetParamValue(AEGP_StreamRefH stream, const A_Time& time, AEGP_PluginID pluginID,
                                         const SPBasicSuite* basic) {
    const A_Err err =
        ReadStreamArbBlock(stream, time, pluginID, basic, true, [this](const void* bytes, std::size_t size) {
            return ReadStoredBlock(bytes, size);
        });
    if (err == PF_Err_INTERNAL_STRUCT_DAMAGED) {
        // A damaged value is not half-taken: the handler starts clean.
        Clear();
        std::fprintf(stderr, "Quorvale: warning: a stored file path cannot be read (damaged); it is written "
                             "as no file\n");
    }
    return err;
}

bool FilePathDataHandler::SetDataWithJson(const GRFX_JsonItem* item) {
    if (item == nullptr || (item->text == nullptr && item->type != GRFX_JSON_STRING)) {
        std::fprintf(stderr, "Quorvale: a file path in preset data is not a string; the path is kept\n");
        return false;
    }
    const std::string text = item->text != nullptr ? std::string(item->text) : std::string();
    if (text.empty() || text == kObjectsPresetPrefix) {
        SetPath(std::string());
        return true;
    }
    const std::string first = presets_ != nullptr ? presets_->FirstPresetFolder() : std::string();
    const std::string second = presets_ != nullptr ? presets_->SecondPresetFolder() : std::string();
    // A folder and a name or a path beginning "/" make one path.
    const auto join = [](const std::string& folder, const std::string& tail) {
        return folder.empty() || folder.back() == '/' || (!tail.empty() && tail[0] == '/')
                   ? folder + tail
                   : folder + "/" + tail;
    };
    // The file in the applied preset's own folder: the path as given, its name (a backslash is part
    // of a name here), then its name after a backslash as well (a preset written on Windows); else
    // the path under the presets root.
    std::string path;
    if (IsFile(join(second, text))) {
        path = join(second, text);
    } else if (IsFile(join(second, QuorvaleFileName(text, false)))) {
        path = join(second, QuorvaleFileName(text, false));
    } else if (IsFile(join(second, QuorvaleFileName(text, true)))) {
        path = join(second, QuorvaleFileName(text, true));
    } else {
        path = join(first, text);
        if (!IsFile(path))
            std::fprintf(stderr,
                         "Quorvale: warning: the file \"%s\" that the preset names is not found next to "
                         "the preset nor in the presets folder\n",
                         QuorvaleFileName(text, false).c_str());
    }
    // Preset data names files only inside the preset folders and the applied preset's own folders
    // ("../" and the like included).
    const std::string folders[] = {QuorvaleUserPresetsFolder(), QuorvaleSystemPresetsFolder(), first, second};
    const std::string accepted = AcceptPresetPathIn(path, folders);
    SetPath(accepted);
    return !accepted.empty();
}

GRFX_JsonItem* FilePathDataHandler::GetDataToJson() {
    // An object holding the two pairs; a bare new item would write as null.
    auto* item = new GRFX_JsonItem();
    item->Parse("{}");
    item->AddPairNumber("time", 0);
    const std::string name = QuorvaleFileName(filePath.path, false);
    item->AddPairString("value", name.empty() ? "" : (kObjectsPresetPrefix + name).c_str());
    return item;
}
