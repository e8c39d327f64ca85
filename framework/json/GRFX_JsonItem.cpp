#include "framework/json/GRFX_JsonItem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "framework/files/GR_UTF16.h"
#include "framework/files/io/json_number.h"
#include "framework/memory/GR_GlobalMem.h"

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsKeyChar(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '-' || c == '_';
}
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Four hexadecimal digits at [p, end) into `value`; false when there are fewer.
bool ReadHex4(const char* p, const char* end, std::uint32_t& value) {
    if (end - p < 4)
        return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = HexValue(p[i]);
        if (h < 0)
            return false;
        value = value * 16 + static_cast<std::uint32_t>(h);
    }
    return true;
}

// The character that a one-letter escape (the letter after the backslash) stands for; 0 for a letter
// that is no such escape.
char UnescapedChar(char letter) {
    switch (letter) {
    case '"':
    case '\\':
    case '\'':
    case '/':
        return letter;
    case 'b':
        return '\b';
    case 't':
        return '\t';
    case 'n':
        return '\n';
    case 'v':
        return '\v';
    case 'f':
        return '\f';
    case 'r':
        return '\r';
    default:
        return 0;
    }
}

// The short escape that the writer uses for the character; null where it has none.
const char* ShortEscape(unsigned char c) {
    switch (c) {
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\v':
        return "\\v";
    case '\r':
        return "\\r";
    case '"':
        return "\\\"";
    case '\'':
        return "\\'";
    case '\\':
        return "\\\\";
    default:
        return nullptr;
    }
}

// A surrogate on its own is no character: it becomes U+FFFD, as in every JSON reader of the system.
void AppendCodePoint(std::string& value, std::uint32_t codePoint) {
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        codePoint = 0xFFFD;
    char bytes[4];
    const int n = GRFX_JsonItem::SingleWideCharToUTF8(codePoint, bytes);
    value.append(bytes, static_cast<std::size_t>(n));
}

void FreeText(char** field, GRFX_CrossMem& record) {
    if (*field != nullptr)
        GR_Free(record);
    *field = nullptr;
}

// The number as "%f" prints it in the C locale: six decimals, no exponent. Values that have no such
// text (infinities, NaN) are written as 0 so that the output stays a readable number.
void AppendNumber(double value, std::string* out) {
    if (!std::isfinite(value))
        value = 0.0;
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    out->append(buffer, result.ptr);
}

} // namespace

GRFX_JsonItem::~GRFX_JsonItem() {
    for (GRFX_JsonItem* child : children)
        delete child;
    children.clear();
    FreeText(&key, keyMem);
    FreeText(&text, textMem);
}

void GRFX_JsonItem::SetType(std::uint32_t newType) {
    type = newType;
    switch (newType) {
    case GRFX_JSON_OBJECT:
    case GRFX_JSON_ARRAY:
        valuePtr = &children;
        break;
    case GRFX_JSON_NUMBER:
        valuePtr = &number;
        break;
    case GRFX_JSON_STRING:
        valuePtr = text;
        break;
    default:
        valuePtr = nullptr;
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Building

int GRFX_JsonItem::AddItem() {
    auto* item = new GRFX_JsonItem;
    item->parent = this;
    children.push_back(item);
    ++count;
    return 0;
}

int GRFX_JsonItem::AddItem(GRFX_JsonItem* item) {
    children.push_back(item);
    if (item != nullptr)
        item->parent = this;
    ++count;
    return 0;
}

void GRFX_JsonItem::AddPairString(const char* keyText, const char* value) {
    auto* item = new GRFX_JsonItem;
    try {
        AllocateAndCopyStr(&item->key, item->keyMem, keyText);
        AllocateAndCopyStr(&item->text, item->textMem, value);
    } catch (...) {
        delete item;
        throw;
    }
    item->SetType(GRFX_JSON_STRING);
    AddItem(item);
}

void GRFX_JsonItem::AddPairNumber(const char* keyText, double value) {
    auto* item = new GRFX_JsonItem;
    try {
        AllocateAndCopyStr(&item->key, item->keyMem, keyText);
    } catch (...) {
        delete item;
        throw;
    }
    item->number = value;
    item->SetType(GRFX_JSON_NUMBER);
    AddItem(item);
}

void GRFX_JsonItem::AddPairArray(const char* keyText) {
    auto* item = new GRFX_JsonItem;
    try {
        AllocateAndCopyStr(&item->key, item->keyMem, keyText);
    } catch (...) {
        delete item;
        throw;
    }
    item->SetType(GRFX_JSON_ARRAY);
    AddItem(item);
}

void GRFX_JsonItem::AddPairItem(const char* keyText, GRFX_JsonItem* value) {
    auto* item = new GRFX_JsonItem;
    try {
        AllocateAndCopyStr(&item->key, item->keyMem, keyText);
    } catch (...) {
        delete item;
        throw;
    }
    item->SetType(GRFX_JSON_OBJECT);
    item->AddItem(value);
    AddItem(item);
}

void GRFX_JsonItem::AllocateAndCopyStr(char** field, GRFX_CrossMem& record, const char* value) {
    if (value == nullptr)
        return;
    AllocateAndCopyStr(field, record, value, std::strlen(value));
}

void GRFX_JsonItem::AllocateAndCopyStr(char** field, GRFX_CrossMem& record, const char* value,
                                       std::size_t length) {
    if (value == nullptr)
        return;
    // The new copy first, so that a failed allocation leaves the field as it was.
    GRFX_CrossMem fresh = GR_Alloc(length + 2);
    char* copy = static_cast<char*>(fresh.memP);
    std::memcpy(copy, value, length);
    copy[length] = '\0';
    copy[length + 1] = '\0';
    FreeText(field, record);
    record = fresh;
    *field = copy;
}

void GRFX_JsonItem::RemoveItem(GRFX_JsonItem* item) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (*it == item) {
            children.erase(it);
            delete item;
            --count;
            return;
        }
    }
}

void GRFX_JsonItem::RemoveItem(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= children.size())
        return;
    GRFX_JsonItem* item = children[static_cast<std::size_t>(index)];
    children.erase(children.begin() + index);
    if (item != nullptr)
        item->parent = nullptr;
    --count;
}

void GRFX_JsonItem::CopyShallow(const GRFX_JsonItem* other) {
    if (other == nullptr || other == this)
        return;
    AllocateAndCopyStr(&key, keyMem, other->key);
    if (other->key == nullptr)
        FreeText(&key, keyMem);
    if (other->text != nullptr)
        AllocateAndCopyStr(&text, textMem, other->text);
    else
        FreeText(&text, textMem);
    // This item's own children go, except those it already shares with `other`.
    for (GRFX_JsonItem* child : children)
        if (std::find(other->children.begin(), other->children.end(), child) == other->children.end())
            delete child;
    children = other->children;
    count = other->count;
    number = other->number;
    SetType(other->type);
}

// ---------------------------------------------------------------------------------------------------
// Reading

GRFX_JsonItem* GRFX_JsonItem::operator()(const char* path) const {
    if (path == nullptr)
        return nullptr;
    if (type == GRFX_JSON_ARRAY) {
        for (GRFX_JsonItem* child : children)
            if (child != nullptr && child->type == GRFX_JSON_STRING && child->text != nullptr &&
                std::strcmp(child->text, path) == 0)
                return child;
        return nullptr;
    }
    if (type != GRFX_JSON_OBJECT)
        return nullptr;

    // Split at the first '.'; the first child whose key equals the head is taken.
    const char* dot = std::strchr(path, '.');
    const std::size_t headLength = dot != nullptr ? static_cast<std::size_t>(dot - path) : std::strlen(path);
    for (GRFX_JsonItem* child : children) {
        if (child == nullptr || child->key == nullptr)
            continue;
        if (std::strlen(child->key) == headLength && std::memcmp(child->key, path, headLength) == 0)
            return dot != nullptr ? (*child)(dot + 1) : child;
    }
    return nullptr;
}

GRFX_JsonItem* GRFX_JsonItem::operator[](int index) const {
    if (type != GRFX_JSON_OBJECT && type != GRFX_JSON_ARRAY)
        return nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= children.size())
        return nullptr;
    return children[static_cast<std::size_t>(index)];
}

bool GRFX_JsonItem::InArrStr(const char* value) const {
    if (type != GRFX_JSON_ARRAY || value == nullptr)
        return false;
    for (GRFX_JsonItem* child : children)
        if (child != nullptr && child->type == GRFX_JSON_STRING && child->text != nullptr &&
            std::strcmp(child->text, value) == 0)
            return true;
    return false;
}

int GRFX_JsonItem::GetSelfIndexInParent() const {
    if (parent == nullptr)
        return -1;
    for (std::size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i] == this)
            return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------------
// Scanning

const char* GRFX_JsonItem::FindUnknownBlockStart(const char* text, const char* end, int& code) {
    code = GRFX_JSON_BLOCK_NONE;
    if (text == nullptr)
        return nullptr;
    for (const char* p = text; p < end; ++p) {
        switch (*p) {
        case '"':
            code = GRFX_JSON_BLOCK_STRING;
            return p;
        case '-':
        case '+':
        case '.':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            code = GRFX_JSON_BLOCK_NUMBER;
            return p;
        case 't':
        case 'T':
        case 'f':
        case 'F':
            code = GRFX_JSON_BLOCK_BOOLEAN;
            return p;
        case 'n':
        case 'N':
            code = GRFX_JSON_BLOCK_NULL;
            return p;
        case '[':
            code = GRFX_JSON_BLOCK_ARRAY;
            return p + 1;
        case ']':
            code = GRFX_JSON_BLOCK_ARRAY_END;
            return p + 1;
        case '{':
            code = GRFX_JSON_BLOCK_OBJECT;
            return p + 1;
        case '}':
            code = GRFX_JSON_BLOCK_OBJECT_END;
            return p + 1;
        default:
            break;
        }
    }
    return nullptr;
}

const char* GRFX_JsonItem::FindPairStart(const char* text, const char* end, int& code) {
    code = GRFX_JSON_BLOCK_NONE;
    if (text == nullptr)
        return nullptr;
    for (const char* p = text; p < end; ++p) {
        if (*p == '}') {
            code = GRFX_JSON_BLOCK_OBJECT_END;
            return p + 1;
        }
        if (*p == '"' || IsAsciiLetter(*p)) {
            code = GRFX_JSON_BLOCK_PAIR;
            return p;
        }
    }
    return nullptr;
}

const char* GRFX_JsonItem::DecodeQuoted(const char* p, const char* end, std::string& value) {
    value.clear();
    while (p < end) {
        const char c = *p;
        if (c == '"')
            return p + 1;
        if (c != '\\') {
            value.push_back(c);
            ++p;
            continue;
        }
        // An escape: a backslash at the very end leaves the text unterminated.
        if (end - p < 2)
            return nullptr;
        const char e = p[1];
        if (const char plain = UnescapedChar(e)) {
            value.push_back(plain);
            p += 2;
            continue;
        }
        switch (e) {
        case 'u': {
            std::uint32_t cp = 0;
            if (!ReadHex4(p + 2, end, cp))
                break;
            p += 6;
            // A high surrogate followed by an escaped low one is one code point.
            std::uint32_t low = 0;
            if (cp >= 0xD800 && cp <= 0xDBFF && end - p >= 6 && p[0] == '\\' && p[1] == 'u' &&
                ReadHex4(p + 2, end, low) && low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                p += 6;
            }
            AppendCodePoint(value, cp);
            continue;
        }
        case 'U': {
            // As many hexadecimal digits as follow (at most eight are taken).
            const char* q = p + 2;
            std::uint32_t cp = 0;
            int digits = 0;
            while (q < end && digits < 8 && HexValue(*q) >= 0) {
                cp = cp * 16 + static_cast<std::uint32_t>(HexValue(*q));
                ++q;
                ++digits;
            }
            if (digits == 0)
                break;
            AppendCodePoint(value, cp);
            p = q;
            continue;
        }
        default:
            break;
        }
        // Any other backslash stays; the character after it is read normally.
        value.push_back('\\');
        ++p;
    }
    return nullptr;
}

const char* GRFX_JsonItem::GrabKey(char** field, GRFX_CrossMem& record, const char* text, const char* end) {
    if (text == nullptr || text >= end)
        return nullptr;
    const char* p = text;
    if (*p == '"') {
        std::string value;
        p = DecodeQuoted(p + 1, end, value);
        if (p == nullptr)
            return nullptr;
        AllocateAndCopyStr(field, record, value.data(), value.size());
    } else {
        const char* start = p;
        while (p < end && IsKeyChar(*p))
            ++p;
        AllocateAndCopyStr(field, record, start, static_cast<std::size_t>(p - start));
    }
    const char* colon = static_cast<const char*>(std::memchr(p, ':', static_cast<std::size_t>(end - p)));
    return colon != nullptr ? colon + 1 : nullptr;
}

int GRFX_JsonItem::CompByShortStr(const char* a, const char* aEnd, const char* b) {
    int n = 0;
    while (a + n < aEnd && b[n] != '\0') {
        if (a[n] != b[n])
            return 0;
        ++n;
    }
    return n;
}

std::string GRFX_JsonItem::PlaceOf(const char* text, const char* at) {
    int line = 1;
    int column = 1;
    for (const char* p = text; p != nullptr && p < at; ++p) {
        if (*p == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

int GRFX_JsonItem::SingleWideCharToUTF8(std::uint32_t c, char* out) {
    return GR_CodePointToUTF8(static_cast<char32_t>(c), out);
}

// ---------------------------------------------------------------------------------------------------
// Parsing

bool GRFX_JsonItem::Parse(const char* value) {
    if (value == nullptr)
        return false;
    return Parse(value, std::strlen(value));
}

bool GRFX_JsonItem::Parse(const char* value, std::size_t length) {
    if (value == nullptr)
        return false;
    // A NUL is no text: the writer never writes one, and readers of the stored texts would stop there.
    if (std::memchr(value, '\0', length) != nullptr)
        return false;
    const char* end = value + length;
    const char* p = value;
    int code = GRFX_JSON_BLOCK_NONE;
    // The first value; stray closing brackets before it are skipped.
    do {
        p = FindUnknownBlockStart(p, end, code);
    } while (p != nullptr && (code == GRFX_JSON_BLOCK_OBJECT_END || code == GRFX_JSON_BLOCK_ARRAY_END));
    if (p == nullptr)
        return false;
    return BlockHandler(p, end, code, 0) != nullptr;
}

const char* GRFX_JsonItem::BlockHandler(const char* text, const char* end, int code, int depth) {
    if (text == nullptr || depth > kMaxDepth)
        return nullptr;
    switch (code) {
    case GRFX_JSON_BLOCK_OBJECT:
        return ParseObject(text, end, depth);
    case GRFX_JSON_BLOCK_ARRAY:
        return ParseArray(text, end, depth);
    case GRFX_JSON_BLOCK_STRING:
        return ParseString(text, end);
    case GRFX_JSON_BLOCK_NUMBER:
        return ParseNumber(text, end);
    case GRFX_JSON_BLOCK_BOOLEAN:
        return ParseBoolean(text, end);
    case GRFX_JSON_BLOCK_NULL:
        return ParseNull(text, end);
    default:
        return nullptr;
    }
}

const char* GRFX_JsonItem::ParseObject(const char* p, const char* end, int depth) {
    SetType(GRFX_JSON_OBJECT);
    // A key given twice makes the text malformed: no reader may take the one the other drops.
    std::unordered_set<std::string_view> keys;
    for (;;) {
        // Step 1: the next member, or the end of the object.
        int code = GRFX_JSON_BLOCK_NONE;
        p = FindPairStart(p, end, code);
        if (p == nullptr)
            return nullptr; // cut off by the end of the text
        if (code == GRFX_JSON_BLOCK_OBJECT_END)
            return p;

        // Step 2: a new member with its key; a repeated key never enters the tree, so even the
        // part of a refused text that was read holds each key once.
        auto* child = new GRFX_JsonItem;
        p = GrabKey(&child->key, child->keyMem, p, end);
        if (p != nullptr && child->key != nullptr && !keys.insert(std::string_view(child->key)).second) {
            delete child;
            return nullptr;
        }
        AddItem(child);
        if (p == nullptr)
            return nullptr;

        // Step 3: the member's value parses itself.
        p = FindUnknownBlockStart(p, end, code);
        if (p == nullptr || code == GRFX_JSON_BLOCK_OBJECT_END || code == GRFX_JSON_BLOCK_ARRAY_END)
            return nullptr; // a member without a value
        p = child->BlockHandler(p, end, code, depth + 1);
        if (p == nullptr)
            return nullptr;
    }
}

const char* GRFX_JsonItem::ParseArray(const char* p, const char* end, int depth) {
    SetType(GRFX_JSON_ARRAY);
    for (;;) {
        int code = GRFX_JSON_BLOCK_NONE;
        p = FindUnknownBlockStart(p, end, code);
        if (p == nullptr)
            return nullptr;
        if (code == GRFX_JSON_BLOCK_ARRAY_END)
            return p;
        if (code == GRFX_JSON_BLOCK_OBJECT_END)
            continue; // a stray '}' starts no value
        auto* child = new GRFX_JsonItem;
        AddItem(child);
        p = child->BlockHandler(p, end, code, depth + 1);
        if (p == nullptr)
            return nullptr;
    }
}

const char* GRFX_JsonItem::ParseString(const char* p, const char* end) {
    if (p == nullptr || p >= end || *p != '"')
        return nullptr;
    std::string value;
    // An unterminated string keeps what was read, but the text is incomplete (null is returned).
    const char* behind = DecodeQuoted(p + 1, end, value);
    AllocateAndCopyStr(&text, textMem, value.data(), value.size());
    count = static_cast<std::int32_t>(value.size());
    SetType(GRFX_JSON_STRING);
    return behind;
}

const char* GRFX_JsonItem::ParseNumber(const char* p, const char* end) {
    if (p == nullptr || p >= end)
        return nullptr;
    // One reading of numbers for every JSON text: exponents included; too large is +-infinity, too
    // small is 0. A malformed number ("-", "1e", "1.2.3") makes the text malformed, as it does for
    // the host's readers; it reads as 0.
    const qrv_io::JsonNumber scanned = qrv_io::scanJsonNumber(p, end);
    const char* behind = scanned.end;
    const bool malformed = scanned.status == qrv_io::JsonNumber::kMalformed ||
                           (behind < end && (IsDigit(*behind) || *behind == '.' || *behind == '+' ||
                                             *behind == '-' || *behind == 'e' || *behind == 'E'));
    number = malformed ? 0.0 : scanned.value;
    count = static_cast<std::int32_t>(behind - p);
    SetType(GRFX_JSON_NUMBER);
    return malformed ? nullptr : behind;
}

const char* GRFX_JsonItem::ParseBoolean(const char* p, const char* end) {
    static constexpr struct {
        const char* word;
        double value;
    } kWords[] = {{"true", 1.0}, {"TRUE", 1.0}, {"false", 0.0}, {"FALSE", 0.0}};
    for (const auto& w : kWords) {
        const int n = CompByShortStr(p, end, w.word);
        const int length = static_cast<int>(std::strlen(w.word));
        if (n == length || (n > 0 && p + n == end)) {
            number = w.value;
            count = n;
            SetType(GRFX_JSON_NUMBER);
            // A keyword cut off by the end of the text is read, but the text is incomplete.
            return n == length ? p + n : nullptr;
        }
    }
    return nullptr;
}

const char* GRFX_JsonItem::ParseNull(const char* p, const char* end) {
    static constexpr const char* kWords[] = {"null", "Null", "NULL"};
    for (const char* w : kWords) {
        const int n = CompByShortStr(p, end, w);
        const int length = static_cast<int>(std::strlen(w));
        if (n == length || (n > 0 && p + n == end)) {
            number = 0.0;
            count = n;
            SetType(GRFX_JSON_NUMBER);
            return n == length ? p + n : nullptr;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Writing

void GRFX_JsonItem::EscapeString(const char* value, std::string* out) {
    EscapeString(value != nullptr ? std::string_view(value) : std::string_view(), out);
}

void GRFX_JsonItem::EscapeString(std::string_view value, std::string* out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out->clear();
    out->reserve(value.size() + value.size() / 8 + 2);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (const char* escape = ShortEscape(c)) {
            out->append(escape);
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
            out->append(escaped, sizeof(escaped));
            continue;
        }
        // U+2028 and U+2029 end a line inside a script string literal.
        if (c == 0xE2 && i + 2 < value.size() && static_cast<unsigned char>(value[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(value[i + 2]) == 0xA8 ||
             static_cast<unsigned char>(value[i + 2]) == 0xA9)) {
            out->append(static_cast<unsigned char>(value[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029");
            i += 2;
            continue;
        }
        out->push_back(static_cast<char>(c));
    }
}

void GRFX_JsonItem::StringifyChildren(std::string* out) const {
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i > 0)
            out->append(",\n");
        if (children[i] != nullptr)
            children[i]->Stringify(out);
        else
            out->append("undefined");
    }
}

void GRFX_JsonItem::Stringify(std::string* out) const {
    std::string escaped;
    if (key != nullptr) {
        EscapeString(key, &escaped);
        out->push_back('"');
        out->append(escaped);
        out->append("\":");
    }
    switch (type) {
    case GRFX_JSON_OBJECT:
        // A built member holds one unkeyed object that brings the braces; a parsed member holds its
        // members itself and gets them here.
        if (key != nullptr && children.size() == 1 && children[0] != nullptr && children[0]->key == nullptr &&
            children[0]->type == GRFX_JSON_OBJECT) {
            StringifyChildren(out);
        } else {
            out->append("{\n");
            StringifyChildren(out);
            out->append("}\n");
        }
        break;
    case GRFX_JSON_ARRAY:
        out->append("[\n");
        StringifyChildren(out);
        out->append("]\n");
        break;
    case GRFX_JSON_STRING:
        EscapeString(text, &escaped);
        out->push_back('"');
        out->append(escaped);
        out->push_back('"');
        break;
    case GRFX_JSON_NUMBER:
        AppendNumber(number, out);
        break;
    default:
        out->append("null");
        break;
    }
}
