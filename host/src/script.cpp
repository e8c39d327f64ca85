// The fixed-form script runner: one call `name(args);` is recognised and answered natively or from
// the answer queue; known definition texts are recorded; anything else is an error.
#include "host/src/script.h"

#include "framework/files/io/checked_file.h"
#include "framework/files/io/json_number.h"
#include "host/src/host.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace host {
namespace {

// ---- Script strings ----

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// `digits` hexadecimal digits at text[at], or -1.
long readHex(std::string_view text, size_t at, int digits) {
    // Too few characters left is a failure like a bad digit. -1 cannot be mistaken for a value,
    // since digits alone never give a negative one.
    if (at + size_t(digits) > text.size())
        return -1;
    long v = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = hexDigit(text[at + size_t(i)]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// ---- Lenient object literals ----

class LiteralReader {
public:
    // Keeps a reference, not a copy, so the text must outlive the reader. The methods share the
    // cursor i_: each one that reads an element starts on its first character and leaves the
    // cursor just past its last.
    explicit LiteralReader(const std::string& text) : t_(text) {}

    Json document() {
        // A NUL is no text; the effect's reader refuses a preset holding one.
        if (const size_t nul = t_.find('\0'); nul != std::string::npos) {
            i_ = nul;
            fault("a NUL byte");
        }
        skip();
        // Only an object or a list may stand at the top; a bare word such as null, which runScript
        // gives for a dialog without a queued answer, is refused here.
        if (i_ >= t_.size() || (t_[i_] != '{' && t_[i_] != '['))
            fault("expected an object");
        Json v = value(0);
        skip();
        if (i_ < t_.size())
            fault("unexpected text after the value");
        return v;
    }

private:
    // Bounds the recursion of value() through object() and array(), so deeply nested input ends in
    // a JsonError and not in an exhausted stack. The outermost value has depth 0 and one at depth
    // 512 is still read.
    static constexpr int kMaxDepth = 512;

    [[noreturn]] void fault(const std::string& what) const {
        size_t line = 1, column = 1;
        for (size_t k = 0; k < i_ && k < t_.size(); ++k) {
            if (t_[k] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw JsonError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what);
    }

    void skip() {
        while (i_ < t_.size() && std::isspace((unsigned char)t_[i_]))
            ++i_;
    }

    static bool bareKeyChar(char c) {
        return std::isalnum((unsigned char)c) || c == '_' || c == '-' || c == '$';
    }

    // Finds the closing quote first and decodes afterwards, so an escaped quote is stepped over as
    // a pair and cannot end the string. A backslash as the very last character takes i_ past the
    // end, which the check after the loop also reports as unterminated.
    std::string quoted() {
        const char q = t_[i_++];
        const size_t start = i_;
        while (i_ < t_.size() && t_[i_] != q) {
            if (t_[i_] == '\\')
                ++i_;
            ++i_;
        }
        if (i_ >= t_.size()) {
            i_ = start - 1; // named where it opens
            fault("unterminated string");
        }
        const std::string body = t_.substr(start, i_ - start);
        ++i_;
        return decodeScriptString(body);
    }

    Json value(int depth) {
        if (depth > kMaxDepth)
            fault("nested too deeply");
        skip();
        if (i_ >= t_.size())
            fault("the text ends where a value belongs");
        const char c = t_[i_];
        if (c == '{')
            return object(depth);
        if (c == '[')
            return array(depth);
        if (c == '"' || c == '\'')
            return Json(quoted());
        if (c == '-' || c == '+' || c == '.' || std::isdigit((unsigned char)c)) {
            // The effect's reader takes numbers the same way (qrv_io::scanJsonNumber).
            const char* start = t_.data() + i_;
            const qrv_io::JsonNumber n = qrv_io::scanJsonNumber(start, t_.data() + t_.size());
            if (n.status == qrv_io::JsonNumber::kMalformed)
                fault("not a number");
            if (n.status == qrv_io::JsonNumber::kOutOfRange)
                fault("number out of range");
            i_ += size_t(n.end - start);
            // A number must end at a boundary: "12px" and "1.2.3" are refused whole, with the
            // fault named at the number's first character, and not split into a number and
            // leftover text.
            if (i_ < t_.size() && (bareKeyChar(t_[i_]) || t_[i_] == '.')) {
                i_ = size_t(start - t_.data());
                fault("not a number");
            }
            return Json(n.value);
        }
        for (const char* word : {"true", "false", "null"}) {
            const size_t n = std::char_traits<char>::length(word);
            // The word must not run on into more key characters, so "nullable" is not read as
            // null. The end of the text counts as a boundary.
            if (t_.compare(i_, n, word) == 0 && (i_ + n >= t_.size() || !bareKeyChar(t_[i_ + n]))) {
                i_ += n;
                return word[0] == 'n' ? Json() : Json(word[0] == 't');
            }
        }
        fault("expected a value");
    }

    Json object(int depth) {
        Json o = Json::object();
        ++i_;
        skip();
        if (i_ < t_.size() && t_[i_] == '}') {
            ++i_;
            return o;
        }
        for (;;) {
            skip();
            if (i_ >= t_.size())
                fault("the text ends inside an object");
            std::string key;
            const size_t key_at = i_;
            if (t_[i_] == '"' || t_[i_] == '\'') {
                key = quoted();
            } else {
                const size_t start = i_;
                while (i_ < t_.size() && bareKeyChar(t_[i_]))
                    ++i_;
                // A trailing comma ends up here: after "{a:1,}" has taken its comma, the next
                // round finds '}' where a key belongs.
                if (i_ == start)
                    fault("expected a key");
                key = t_.substr(start, i_ - start);
            }
            skip();
            if (i_ >= t_.size() || t_[i_] != ':')
                fault("expected ':' after a key");
            // Checked before the value is read, so a repeated key neither replaces the first value
            // nor goes unnoticed. The cursor goes back so the fault names the second key.
            if (o.has(key)) {
                i_ = key_at;
                fault("the key " + jsonQuoted(key) + " is given twice");
            }
            ++i_;
            // Each object or list adds one level, which value() checks against kMaxDepth.
            o[key] = value(depth + 1);
            skip();
            if (i_ < t_.size() && t_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < t_.size() && t_[i_] == '}') {
                ++i_;
                return o;
            }
            fault(i_ >= t_.size() ? "the text ends inside an object" : "expected ',' or '}'");
        }
    }

    Json array(int depth) {
        Json a = Json::array();
        ++i_;
        skip();
        if (i_ < t_.size() && t_[i_] == ']') {
            ++i_;
            return a;
        }
        for (;;) {
            // Needs a value after each comma, so "[1,]" is refused: value() meets ']' and finds
            // nothing it can read.
            a.push(value(depth + 1));
            skip();
            if (i_ < t_.size() && t_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < t_.size() && t_[i_] == ']') {
                ++i_;
                return a;
            }
            fault(i_ >= t_.size() ? "the text ends inside a list" : "expected ',' or ']'");
        }
    }

    const std::string& t_;
    size_t i_ = 0;
};

// ---- One call ----

struct Arg {
    // kWord is also what is left over: any unquoted text that is not a finite number, without a
    // check against true, false and null. Callers must test the kind before they rely on `number`,
    // which stays 0 for the other kinds.
    enum Kind { kString, kNumber, kWord, kLiteral } kind;
    std::string text; // strings decoded; the rest as written
    double number = 0;
};

struct Call {
    std::string name;
    std::vector<Arg> args;
};

// Parses `name(arg, ...);` with single- or double-quoted strings, numbers, words (true, false, null)
// and object or array literals (kept as written). False when the text is not one call.
bool parseCall(const std::string& text, Call& call) {
    // `call` is filled as the text is read, so after a false return it may hold a name and some
    // arguments; it is to be used only when the result is true.
    size_t i = 0;
    const size_t n = text.size();
    auto skip = [&] {
        while (i < n && std::isspace((unsigned char)text[i]))
            ++i;
    };
    skip();
    const size_t start = i;
    // The dot belongs to the name, so "system.callSystem" is one name and no member lookup takes
    // place.
    while (i < n &&
           (std::isalnum((unsigned char)text[i]) || text[i] == '_' || text[i] == '.' || text[i] == '$'))
        ++i;
    if (i == start)
        return false;
    call.name = text.substr(start, i - start);
    skip();
    if (i >= n || text[i] != '(')
        return false;
    ++i;
    skip();
    while (i < n && text[i] != ')') {
        Arg arg{Arg::kWord, {}, 0};
        const char c = text[i];
        if (c == '\'' || c == '"') {
            // s is the first character inside the quotes. A backslash takes the next character
            // with it, so an escaped quote does not close the string; decoding waits until the
            // whole body is known.
            const size_t s = ++i;
            while (i < n && text[i] != c) {
                if (text[i] == '\\')
                    ++i;
                ++i;
            }
            if (i >= n)
                return false;
            arg.kind = Arg::kString;
            arg.text = decodeScriptString(std::string_view(text).substr(s, i - s));
            ++i;
        } else if (c == '{' || c == '[') {
            // Only the nesting is followed here; the content is not parsed. Brackets inside quotes
            // do not count, so {a:"}"} ends at its last brace.
            int depth = 0;
            char quote = 0;
            const size_t s = i;
            for (; i < n; ++i) {
                const char d = text[i];
                if (quote) {
                    if (d == '\\')
                        ++i;
                    else if (d == quote)
                        quote = 0;
                } else if (d == '"' || d == '\'') {
                    quote = d;
                } else if (d == '{' || d == '[') {
                    ++depth;
                } else if ((d == '}' || d == ']') && --depth == 0) {
                    ++i;
                    break;
                }
            }
            // Depth is 0 only after the break above, so anything else means the text ran out
            // inside the literal.
            if (depth != 0)
                return false;
            arg.kind = Arg::kLiteral;
            arg.text = text.substr(s, i - s);
        } else {
            const size_t s = i;
            while (i < n && text[i] != ',' && text[i] != ')')
                ++i;
            arg.text = text.substr(s, i - s);
            while (!arg.text.empty() && std::isspace((unsigned char)arg.text.back()))
                arg.text.pop_back();
            // Nothing between two commas, as in f(1,,2), makes the whole text no call.
            if (arg.text.empty())
                return false;
            char* end = nullptr;
            // strtod sets errno on a range error but does not clear it on success, so an older
            // ERANGE would make a good number look bad.
            errno = 0;
            const double d = std::strtod(arg.text.c_str(), &end);
            // The whole argument must be used up and the value finite: "12px", "nan" and "1e999"
            // stay words, with their text as written.
            if (end && *end == 0 && errno != ERANGE && std::isfinite(d)) {
                arg.kind = Arg::kNumber;
                arg.number = d;
            }
        }
        call.args.push_back(std::move(arg));
        skip();
        // After a comma the loop condition looks again, so f(1,) is accepted with one argument,
        // unlike a trailing comma in the literal reader.
        if (i < n && text[i] == ',') {
            ++i;
            skip();
        } else if (i < n && text[i] != ')') {
            return false;
        }
    }
    if (i >= n)
        return false;
    ++i;
    skip();
    if (i < n && text[i] == ';')
        ++i;
    skip();
    // The semicolon may be left out, but nothing except white space may follow: "a(); b();" is not
    // one call.
    return i == n;
}

// Looked for anywhere in a text that is not one call and holds "function "; one match is enough
// for runScript to accept the text without a result or an error.
const char* kDefinitionMarks[] = {"save_preset_window",    "copyFileToFolder",      "select_folder_window",
                                  "searchLibraryForAsset", "addQuorvaleText",       "import_obj_window",
                                  "help_script",           "GroupAssociationWindow"};

// Calls by these names take the next queued answer and ignore their arguments. A name may also be
// in kDefinitionMarks: there it marks a definition text, here it is the call itself.
const char* kDialogs[] = {"save_preset_window",          "VantrelleLaunchPresetWindow",
                          "VantrelleLaunchGroupsWindow", "prompt",
                          "select_folder_window",        "import_obj_window"};

// A folder as one comparable path: absolute, without "." and ".." segments or a trailing separator,
// links resolved as far as the folder exists. Empty when the text names no folder.
std::filesystem::path folderKey(const std::string& text) {
    namespace fs = std::filesystem;
    // An embedded NUL would end the path early once it reaches a system call, so such a text names
    // no folder.
    if (text.empty() || text.find('\0') != std::string::npos)
        return {};
    std::error_code ec;
    const fs::path p = fs::absolute(fs::path(text), ec);
    if (ec)
        return {};
    // ".." after a link leaves from where the link leads, as the system reads the path.
    fs::path key = fs::weakly_canonical(p, ec);
    // When the links cannot be resolved, the path is still cleaned up by its text alone, so the
    // comparison has something to work with.
    if (ec)
        key = p.lexically_normal();
    // A path that ends in a separator has an empty file name, and its parent is the same path
    // without the separator: "/a/b/" becomes "/a/b". The second test stops at the root, which is
    // its own parent and would loop for ever.
    while (!key.has_filename() && key.has_relative_path())
        key = key.parent_path();
    return key;
}

// copyFileToFolder(src, dest): the file into the save folder of the current save, nowhere else.
void copyToSaveFolder(Host& h, const Call& call, std::string* result, std::string* error) {
    namespace fs = std::filesystem;
    // Wrong arguments give an error only. The refusals below also leave a line in the file copy
    // record, which needs both paths to be known.
    if (call.args.size() != 2 || call.args[0].kind != Arg::kString || call.args[1].kind != Arg::kString) {
        *error = "copyFileToFolder: expected a file and a folder";
        return;
    }
    const std::string& src = call.args[0].text;
    const std::string& dest = call.args[1].text;
    auto refuse = [&](const std::string& why) {
        *error = "copyFileToFolder: " + why;
        h.recordFileCopy(src + " -> " + dest + ": refused: " + why);
    };
    // current_save is set by the answer to save_preset_window, so that dialog has to come before
    // the copy. An answer without a usable path leaves it empty and ends here.
    if (h.current_save.empty())
        return refuse("no preset is being saved");
    // Both sides go through folderKey, so different spellings of one folder match: a save path
    // "/p/Glow.jsx" is held as "/p/Glow" and accepts "/p/Glow/" as the destination. The empty test
    // is needed because two texts that name no folder would otherwise compare equal.
    const fs::path folder = folderKey(dest);
    if (folder.empty() || folder != folderKey(h.current_save))
        return refuse("\"" + dest + "\" is not the folder of the preset being saved (\"" + h.current_save +
                      "\")");
    std::error_code ec;
    if (src.find('\0') != std::string::npos || !qrv_io::isRegularFile(src))
        return refuse("\"" + src + "\" is not a file");
    // Only the last part of the source path is kept, so the copy lands directly in the folder
    // under its own name.
    const fs::path name = fs::path(src).filename();
    // Nothing is written through a symbolic link: not the folder, not a file in it.
    fs::path given = fs::absolute(fs::path(dest), ec).lexically_normal();
    while (!given.has_filename() && given.has_relative_path())
        given = given.parent_path();
    if (qrv_io::isSymbolicLink(given.string()))
        return refuse("\"" + dest + "\" is a symbolic link; nothing is copied into it");
    const fs::path target = folder / name;
    if (qrv_io::isSymbolicLink(target.string()))
        return refuse("\"" + target.string() + "\" is a symbolic link; it is not overwritten");
    // A file already in place (a collected preset saved again) counts as collected.
    if (fs::equivalent(fs::path(src), target, ec) && !ec) {
        h.recordFileCopy(src + " -> " + dest + " (already in place): copied");
        *result = name.string();
        return;
    }
    // A target that does not exist yet may have left an error in ec; it only meant that nothing is
    // in place.
    ec.clear();
    // Returns false without an error when the folder is already there, so ec decides and not the
    // return value.
    fs::create_directories(folder, ec);
    if (ec)
        return refuse(ec.message());
    std::string why;
    if (!qrv_io::copyFileAtomically(src, target.string(), &why))
        return refuse(why);
    h.recordFileCopy(src + " -> " + dest + ": copied");
    *result = name.string();
}

// The filePath of a save dialog's answer, or empty.
std::string answeredSavePath(const std::string& answer) {
    // Every answer without a usable path gives an empty string: "null" and malformed text through
    // the JsonError, a list or a filePath that is missing or not a string through the tests.
    try {
        const Json a = parseScriptObject(answer);
        const Json* path = a.isObject() ? a.find("filePath") : nullptr;
        if (!path || !path->isString())
            return {};
        // As the save does: a name typed with the extension is not given it twice.
        std::string file = path->string();
        // "glow.jsx" becomes "glow". A name that is only ".jsx" stays, since cutting it would
        // leave nothing, and the comparison is case-sensitive.
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".jsx") == 0)
            file.resize(file.size() - 4);
        return file;
    } catch (const JsonError&) {
        return {};
    }
}

} // namespace

// One pass over the body without its quotes. An escape that is not complete never fails: the
// backslash is dropped and the rest is kept as plain text, except for a lone backslash at the end,
// which stays.
std::string decodeScriptString(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 >= body.size()) {
            out += body[i];
            continue;
        }
        const char e = body[++i];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        // Gives a real NUL inside the string, which is why the path code above tests for one.
        // Further digits are not part of the escape: \012 is a NUL followed by "12".
        case '0':
            out += '\0';
            break;
        case 'x': {
            // i is on the 'x', so the digits start one further on. Adding 2 leaves i on the last
            // digit and the loop steps past it. The value is a code point, not a raw byte: \xe9 is
            // written as the two UTF-8 bytes of U+00E9.
            const long v = readHex(body, i + 1, 2);
            if (v < 0) {
                out += 'x';
                break;
            }
            appendUtf8(out, uint32_t(v));
            i += 2;
            break;
        }
        case 'u': {
            long v = readHex(body, i + 1, 4);
            if (v < 0) {
                out += 'u';
                break;
            }
            i += 4;
            if (v >= 0xD800 && v <= 0xDBFF && i + 2 < body.size() && body[i + 1] == '\\' &&
                body[i + 2] == 'u') {
                const long low = readHex(body, i + 3, 4);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
            }
            appendUtf8(out, uint32_t(v));
            break;
        }
        default:
            out += e;
            break; // \' \" \\ and any other pair
        }
    }
    return out;
}

Json parseScriptObject(const std::string& text) {
    return LiteralReader(text).document();
}

// Cuts at commas, trims spaces and tabs and drops empty pieces: " glow, ,red hot " gives "glow"
// and "red hot". Order and repeated tags are kept.
std::vector<std::string> splitPresetTags(std::string_view field) {
    std::vector<std::string> tags;
    size_t start = 0;
    for (;;) {
        const size_t comma = field.find(',', start);
        std::string_view piece =
            field.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
            piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t'))
            piece.remove_suffix(1);
        if (!piece.empty())
            tags.emplace_back(piece);
        if (comma == std::string_view::npos)
            return tags;
        // After a comma at the very end, start equals the field's size, which find and substr
        // accept; the empty last piece is dropped and the loop returns.
        start = comma + 1;
    }
}

// Quoting goes through jsonQuoted, so backslashes and quotes in a path stay inside the string.
// importGlobals is written as the number 1 or 0, not as a boolean.
std::string presetWindowAnswer(bool replace, const std::string& path, bool import_globals) {
    return std::string("{\"operation\": \"") + (replace ? "replace" : "ok") +
           "\", \"path\": " + jsonQuoted(path) +
           ", \"options\": {\"importGlobals\": " + (import_globals ? "1" : "0") + "}}";
}

// The keys are bare, so this is a script literal and not strict JSON; parseScriptObject reads it,
// and answeredSavePath takes its filePath. The tags field "a, b" becomes tags:["a","b"], and an
// empty field gives an empty list.
std::string savePresetWindowAnswer(const std::string& file_path, std::string_view tags_field,
                                   bool collect_files, bool export_master) {
    std::string out = "{filePath:" + jsonQuoted(file_path) + ",tags:[";
    const std::vector<std::string> tags = splitPresetTags(tags_field);
    for (size_t i = 0; i < tags.size(); ++i) {
        if (i)
            out += ',';
        out += jsonQuoted(tags[i]);
    }
    out += std::string("],collectFiles:") + (collect_files ? "true" : "false") +
           ",exportMaster:" + (export_master ? "true" : "false") + "}";
    return out;
}

void Host::runScript(const std::string& text, std::string* result, std::string* error) {
    result->clear();
    error->clear();
    {
        // Recorded before parsing, so texts that are refused later are in the list too. The lock
        // is held for this push only.
        std::lock_guard lock(record_mutex_);
        scripts.push_back(text);
    }
    Call call;
    if (!parseCall(text, call)) {
        // Definition texts: recorded, otherwise ignored.
        if (text.find("function ") != std::string::npos)
            for (const char* mark : kDefinitionMarks)
                if (text.find(mark) != std::string::npos)
                    return;
        *error = "unrecognised script";
        return;
    }
    const std::string& name = call.name;
    if (name == "alert") {
        alerts.push_back(call.args.empty() ? "" : call.args[0].text);
        return;
    }
    // Answers are used up in the order they were queued, whichever dialog asks, so the queue has
    // to match the order of the calls. An empty queue gives "null" and no error.
    for (const char* dialog : kDialogs) {
        if (name != dialog)
            continue;
        if (script_answers.empty()) {
            *result = "null";
        } else {
            *result = script_answers.front();
            script_answers.pop_front();
        }
        // Replaced at every save dialog, so an answer without a path also ends the permission
        // copyFileToFolder had from the one before.
        if (name == "save_preset_window")
            current_save = answeredSavePath(*result);
        return;
    }
    if (name == "copyFileToFolder") {
        copyToSaveFolder(*this, call, result, error);
        return;
    }
    if (name == "addQuorvaleText") {
        if (call.args.size() != 2 || call.args[0].kind != Arg::kString || call.args[1].kind != Arg::kNumber ||
            !ranges::kTextSize.holds(call.args[1].number)) {
            *error = "addQuorvaleText: expected a text and a size from 0 to 100000";
            return;
        }
        // As the script does: a text layer in the active item when that is a composition.
        Item* active = project().active;
        if (!active || !active->comp) {
            *result = "0";
            return;
        }
        Layer* l = addLayer(*active->comp, AEGP_ObjectType_TEXT, "Quorvale Text");
        l->text = call.args[0].text;
        l->text_size = call.args[1].number;
        *result = "1"; // new layers go on top
        return;
    }
    if (name == "processLibAsset") {
        // The refusal reaches the caller as an alert and the result "0", not as an error. Missing
        // arguments are shown as empty text.
        alerts.push_back(std::string(kProjectAssetsRefused) + "; \"" +
                         (call.args.size() > 1 ? call.args[1].text : std::string()) + "\" of \"" +
                         (call.args.empty() ? std::string() : call.args[0].text) + "\" was not imported");
        *result = "0";
        return;
    }
    if (name == "system.callSystem") {
        // The command is only recorded, not run, and the result stays empty.
        record("system.callSystem", call.args.empty() ? "" : call.args[0].text);
        return;
    }
    *error = "unknown script call " + name;
}

} // namespace host
