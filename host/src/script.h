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

// Reads one object or array literal in the host script language's notation: keys quoted (either
// quote) or bare (letters, digits, '_', '-', '$'), strings in either quote with the escapes above
// (raw control characters inside them are taken), numbers as qrv_io::scanJsonNumber reads them
// (leading zeros, "5." and ".5" taken; out of range is a fault), true, false, null; commas between
// members and elements; blanks as std::isspace has them (a form feed too). A key given twice in one
// object, a NUL byte anywhere and nesting deeper than 512 are faults. Throws JsonError naming the
// line and column of the first fault; nothing but blanks may follow the value.
//
// This is not the effect's reader (GRFX_JsonItem), and it is not meant to be one: the host layer
// does not link the effect's framework. Where the two differ, this one is the stricter on structure
// (a missing comma, a stray character or a bare word where a value belongs is a fault here and is
// skipped there) and the more lenient on strings: a single-quoted value, \x and \0 escapes are
// script notation the effect does not read (it refuses a single-quoted value as damaged). The preset
// command checks a document with it only to name the place of a broken one before anything is
// loaded; the effect's own reading stays the last word, and its refusal still changes nothing.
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
