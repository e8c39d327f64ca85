// A small JSON value with a reader and a writer, plus base64, for the project file format.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host {

class Json {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    Json() = default;
    Json(bool b) : type_(Type::Bool), bool_(b) {}
    Json(double d) : type_(Type::Number), number_(d) {}
    Json(int i) : type_(Type::Number), number_(i) {}
    Json(long i) : type_(Type::Number), number_(double(i)) {}
    Json(long long i) : type_(Type::Number), number_(double(i)) {}
    Json(unsigned u) : type_(Type::Number), number_(u) {}
    Json(const char* s) : type_(Type::String), string_(s) {}
    Json(std::string s) : type_(Type::String), string_(std::move(s)) {}

    static Json array() {
        Json j;
        j.type_ = Type::Array;
        return j;
    }
    static Json object() {
        Json j;
        j.type_ = Type::Object;
        return j;
    }

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isNumber() const { return type_ == Type::Number; }
    bool isString() const { return type_ == Type::String; }
    bool isArray() const { return type_ == Type::Array; }
    bool isObject() const { return type_ == Type::Object; }
    bool isBool() const { return type_ == Type::Bool; }

    double number() const { return number_; }
    bool boolean() const { return bool_; }
    const std::string& string() const { return string_; }
    const std::vector<Json>& items() const { return items_; }
    std::vector<Json>& items() { return items_; }
    const std::vector<std::pair<std::string, Json>>& members() const { return members_; }

    void push(Json v) { items_.push_back(std::move(v)); }
    Json& operator[](const std::string& key);
    const Json* find(const std::string& key) const;
    bool has(const std::string& key) const { return find(key) != nullptr; }

    std::string dump(int indent = 2) const;

    // Reads strict JSON in UTF-8 and throws JsonError with the line and column of the first fault:
    // numbers only in their plain form (no leading zeros, digits on both sides of a decimal point)
    // and finite; no raw control characters in strings; a key given twice is refused, as every JSON
    // reader of the system refuses it. Bytes in strings that are no UTF-8 and an escaped surrogate
    // without its partner read as U+FFFD; `warnings` (when given) receives one line for each kind,
    // naming the first place.
    static Json parse(const std::string& text, std::vector<std::string>* warnings = nullptr);

private:
    void dumpTo(std::string& out, int indent, int depth) const;

    Type type_ = Type::Null;
    bool bool_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Json> items_;
    std::vector<std::pair<std::string, Json>> members_; // in insertion order, for the writer
    std::unordered_map<std::string, size_t> index_;     // key -> position in members_
};

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A text as a double-quoted JSON string: quote, backslash and control characters escaped, U+2028 and
// U+2029 as \u escapes (they end a line in a script); other bytes unchanged.
std::string jsonQuoted(std::string_view text);
// Appends the UTF-8 form of a code point; one beyond U+10FFFF or a surrogate gives U+FFFD.
void appendUtf8(std::string& out, uint32_t cp);

// One UTF-8 character at a place of a text: its code point and byte length when `valid`; otherwise
// `length` covers the bytes that began a sequence and broke off (at least 1), as one U+FFFD
// replaces them. Overlong forms, surrogates and code points beyond U+10FFFF are not valid.
struct Utf8Char {
    uint32_t cp;
    size_t length;
    bool valid;
};
Utf8Char utf8At(std::string_view text, size_t at);

// The character at text[at] as a message shows it, never as a raw byte (a NUL would cut the message
// short): 'x' for printable ASCII, U+XXXX for control characters and other characters, "byte 0xFF"
// for a byte that starts no UTF-8 character, "the end of the text" behind it.
std::string describeCharAt(std::string_view text, size_t at);

std::string base64Encode(const void* data, size_t size);
// Throws JsonError on a character outside the alphabet.
std::vector<uint8_t> base64Decode(const std::string& text);

} // namespace host
