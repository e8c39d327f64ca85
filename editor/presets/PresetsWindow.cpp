#include "editor/presets/PresetsWindow.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/files/GRFX_FileSystem.h"
#include "framework/host_objects/GR_AE_HostObjects.h"
#include "framework/json/GRFX_JsonItem.h"

namespace {

// The text of a string member, or null when the member is absent or no string.
const char* StringMember(const GRFX_JsonItem* object, const char* key) {
    const GRFX_JsonItem* item = object != nullptr ? (*object)(key) : nullptr;
    return item != nullptr && item->type == GRFX_JSON_STRING ? item->text : nullptr;
}

} // namespace

std::string PresetsWindow::ScriptText(const char* firstText, const char* folderPath, const char* presetType,
                                      bool firstFlag, bool secondFlag) {
    std::string script = "VantrelleLaunchPresetWindow(";
    script += GR_ScriptString(firstText != nullptr ? firstText : "");
    script += ", ";
    script += GR_ScriptString(folderPath != nullptr ? folderPath : "");
    script += ", ";
    script += GR_ScriptString(presetType != nullptr ? presetType : "");
    script += firstFlag ? ", true" : ", false";
    script += secondFlag ? ", true" : ", false";
    script += ");";
    return script;
}

PresetsWindow::PresetsWindow(const char* firstText, const char* folderPath, const char* presetType,
                             bool firstFlag, bool secondFlag, const SPBasicSuite* basic) {
    const std::string script = ScriptText(firstText, folderPath, presetType, firstFlag, secondFlag);
    GR_AE_Javascript run;
    if (run.Run(script.c_str(), basic) != A_Err(0))
        return; // no browser: nothing chosen
    const char* answer = run.Result();
    if (answer[0] == '\0' || std::strcmp(answer, "null") == 0)
        return;
    result = new GRFX_JsonItem;
    if (!result->Parse(answer) || result->type != GRFX_JSON_OBJECT) {
        // An answer that is no object chooses nothing.
        delete result;
        result = nullptr;
        return;
    }
    if (const char* word = StringMember(result, "operation")) {
        if (std::strcmp(word, "ok") == 0)
            operation = kOk;
        else if (std::strcmp(word, "replace") == 0)
            operation = kReplace;
    }
    const GRFX_JsonItem* answerOptions = (*result)("options");
    options = answerOptions != nullptr && answerOptions->type == GRFX_JSON_OBJECT ? answerOptions : nullptr;
    if (operation == kNone)
        return;
    path = StringMember(result, "path");
    std::error_code error;
    if (path != nullptr && path[0] != '\0' && std::filesystem::is_regular_file(path, error))
        fileText = new GRFX_ReadTextFromFile(path);
}

PresetsWindow::~PresetsWindow() {
    delete fileText;
    delete result;
}

const char* PresetsWindow::PresetText() const {
    return fileText != nullptr ? fileText->GetText() : nullptr;
}

std::size_t PresetsWindow::PresetTextSize() const {
    return fileText != nullptr && fileText->GetText() != nullptr
               ? static_cast<std::size_t>(fileText->GetTextSize())
               : 0;
}
