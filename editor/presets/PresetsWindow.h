// The presets browser launcher: calls the host script function VantrelleLaunchPresetWindow, which
// the host's scripting environment provides, reads the JSON answer and, when the user picked a
// preset, the picked file's whole text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/include/SPBasic.h"

class GRFX_JsonItem;
class GRFX_ReadTextFromFile;

class PresetsWindow {
public:
    enum Operation : std::int32_t { kNone = 0, kOk = 1, kReplace = 2 };

    // Runs the browser with the three texts and the two flags and fills the fields from its answer.
    PresetsWindow(const char* firstText, const char* folderPath, const char* presetType, bool firstFlag,
                  bool secondFlag, const SPBasicSuite* basic);
    ~PresetsWindow();
    PresetsWindow(const PresetsWindow&) = delete;
    PresetsWindow& operator=(const PresetsWindow&) = delete;

    // The script text of the call: every text as an escaped single-quoted string, the flags as
    // true or false.
    static std::string ScriptText(const char* firstText, const char* folderPath, const char* presetType,
                                  bool firstFlag, bool secondFlag);

    // The chosen preset's text; null when nothing was chosen or the file could not be read.
    const char* PresetText() const;
    // The bytes of that text, all of them (a NUL inside does not end it).
    std::size_t PresetTextSize() const;

    std::int32_t operation = kNone;
    GRFX_JsonItem* result = nullptr;           // owned; the parsed answer
    const GRFX_JsonItem* options = nullptr;    // inside result; the answer's "options"
    const char* path = nullptr;                // inside result; the chosen file's path
    GRFX_ReadTextFromFile* fileText = nullptr; // owned
};
