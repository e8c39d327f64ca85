// Texts of the fixed-form script runner (script.cpp): the object literals the host's dialogs answer
// with, and the lenient reader that takes such literals and preset documents apart.
#pragma once

#include "host/src/json.h"

#include <string>
#include <string_view>
#include <vector>

namespace host {

// How the alert begins that the runner records for processLibAsset.
inline constexpr const char* kProjectAssetsRefused = "Quorvale: project assets are not supported here";

// Decodes the body of a quoted script string (between its quotes): \n \r \t \b \f \v \0 \' \" \\,
// \uXXXX (UTF-8 out; a surrogate pair is one code point, a lone surrogate U+FFFD), \xHH; any other
// backslash pair gives its second character.
std::string decodeScriptString(std::string_view body);

// Reads one object or array literal as the host's script language and the preset reader take it:
// keys quoted (either quote) or bare (letters, digits, '_', '-', '$'), strings in either quote with
// the escapes above, numbers (as qrv_io::scanJsonNumber reads them; out of range is a fault), true,
// false, null; commas between members and elements. A key given twice in one object is a fault.
// Throws JsonError naming the line and column of the first fault; nothing but blanks may follow the
// value.
Json parseScriptObject(const std::string& text);

// The tags of the save dialog's tags field: split at commas, blanks around each piece dropped,
// empty pieces left out.
std::vector<std::string> splitPresetTags(std::string_view field);

// The presets browser's answer: {"operation": "replace"|"ok", "path": path, "options":
// {"importGlobals": 1|0}}.
std::string presetWindowAnswer(bool replace, const std::string& path, bool import_globals);

// What the save dialog returns: {filePath:"...",tags:[...],collectFiles:true|false,
// exportMaster:true|false}, unquoted keys, no blanks.
std::string savePresetWindowAnswer(const std::string& file_path, std::string_view tags_field,
                                   bool collect_files, bool export_master);

} // namespace host
