/*
 * Holds a JSON value tree with its writer and a strict parser, plus the UTF-8 and base64 helpers
 * they and others use. Json::parse runs a recursive-descent Parser over the text, which builds the
 * tree through the same operator[] and push that callers use; dump walks the tree back into text.
 * Broken grammar ends the parse with a JsonError that names line and column, while damaged
 * characters inside strings are replaced and gathered as warnings. Object members keep the order
 * in which they were added, with an index beside them for lookup by key.
 */
#include "host/src/json.h"

#include "framework/files/io/json_number.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace host {

// Finds or adds a member, turning a null value into an object first. Adding a key can move the
// existing members, so a reference returned earlier should not be kept across a call that adds
// one.
Json& Json::operator[](const std::string& key) {
    if (type_ == Type::Null)
        type_ = Type::Object;
    // The current count is the position the new member will take. For a key already present
    // try_emplace changes nothing and gives back the old position, so the index and the list stay
    // in step.
    const auto [it, added] = index_.try_emplace(key, members_.size());
    if (added)
        members_.emplace_back(key, Json());
    return members_[it->second].second;
}

// Unlike operator[], this adds nothing: a missing key gives null. The pointer leads into the
// member list and has the same limited life as a reference from operator[].
const Json* Json::find(const std::string& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &members_[it->second].second;
}

static void escapeTo(std::string& out, const std::string& s) {
    out += jsonQuoted(s);
}

// Bytes from 0x80 up are copied as they are, apart from the two separators below, so text that is
// not UTF-8 passes through unrepaired.
std::string jsonQuoted(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = (unsigned char)text[i];
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else if (c == 0xE2 && i + 2 < text.size() && (unsigned char)text[i + 1] == 0x80 &&
                       ((unsigned char)text[i + 2] == 0xA8 || (unsigned char)text[i + 2] == 0xA9)) {
                // Line and paragraph separators end a line in a script.
                out += (unsigned char)text[i + 2] == 0xA8 ? "\\u2028" : "\\u2029";
                // Skips the two continuation bytes; the loop's own step passes the lead byte.
                i += 2;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

// Writes one code point as one to four bytes. U+00E9, for example, becomes 0xC0 | 3 and 0x80 |
// 0x29, that is C3 A9.
void appendUtf8(std::string& out, uint32_t cp) {
    // Surrogates and values past U+10FFFF have no UTF-8 form; the replacement character stands in,
    // so the output stays valid.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes the character that starts at `at`, which must lie inside the text, since the first byte
// is read unchecked. The returned length is at least 1 even for bad input, so a caller that
// advances by it always makes progress.
Utf8Char utf8At(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return (unsigned char)text[at + i]; };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1, true};
    // The length of the sequence and the range of its second byte; what lies outside is an overlong
    // form, a surrogate or a code point beyond U+10FFFF.
    size_t length = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 could only start overlong forms, and 80 to BF are continuation bytes; neither can
    // lead, so both fall to the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 followed by less than A0 would encode something below U+0800, which has a shorter
        // form. ED followed by more than 9F would be a surrogate.
        lo = lead == 0xE0 ? 0xA0 : 0x80;
        hi = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        lo = lead == 0xF0 ? 0x90 : 0x80;
        hi = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {0xFFFD, 1, false};
    }
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for lengths 2, 3 and 4. E2 80 A8
    // starts as 0x2, grows to 0x80 and ends as 0x2028.
    uint32_t cp = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        // A broken sequence reports only the bytes that were good so far, so reading resumes at
        // the offending one. E2 80 41 gives length 2, and the 41 is then read as the letter A.
        if (at + i >= text.size() || byte(i) < (i == 1 ? lo : 0x80) || byte(i) > (i == 1 ? hi : 0xBF))
            return {0xFFFD, i, false};
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    return {cp, length, true};
}

// Names a character for an error message without putting raw control or non-ASCII bytes into it:
// printable ASCII is quoted, valid UTF-8 is shown as its code point, and a stray byte in
// hexadecimal.
std::string describeCharAt(std::string_view text, size_t at) {
    if (at >= text.size())
        return "the end of the text";
    const unsigned char c = (unsigned char)text[at];
    char buf[16];
    if (c >= 0x20 && c < 0x7F) {
        std::snprintf(buf, sizeof buf, "'%c'", c);
        return buf;
    }
    const Utf8Char u = utf8At(text, at);
    if (!u.valid) {
        std::snprintf(buf, sizeof buf, "byte 0x%02X", c);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(u.cp));
    return buf;
}

// Writes this value and, by recursion, its children. depth is the level of the value itself:
// children are indented one level deeper and the closing bracket returns to depth. An indent of 0
// or less puts everything on one line.
void Json::dumpTo(std::string& out, int indent, int depth) const {
    auto newline = [&](int d) {
        if (indent > 0) {
            out += '\n';
            out.append(size_t(indent * d), ' ');
        }
    };
    switch (type_) {
    case Type::Null:
        out += "null";
        break;
    case Type::Bool:
        out += bool_ ? "true" : "false";
        break;
    case Type::Number: {
        // JSON has no notation for infinity or NaN, so such a number reads back as null.
        if (!std::isfinite(number_)) {
            out += "null";
        } else if (number_ == std::floor(number_) && std::fabs(number_) < 1e15) {
            char buf[32];
            // Whole numbers below 1e15 are exact in a double and are written without fraction or
            // exponent, so 3.0 comes out as 3.
            std::snprintf(buf, sizeof buf, "%.0f", number_);
            out += buf;
        } else {
            char buf[40];
            // Seventeen significant digits are enough to bring any double back exactly, at the
            // price of forms such as 0.10000000000000001 for 0.1.
            std::snprintf(buf, sizeof buf, "%.17g", number_);
            out += buf;
        }
        break;
    }
    case Type::String:
        escapeTo(out, string_);
        break;
    case Type::Array:
        out += '[';
        for (size_t i = 0; i < items_.size(); ++i) {
            if (i)
                out += ',';
            newline(depth + 1);
            items_[i].dumpTo(out, indent, depth + 1);
        }
        // An empty array stays "[]" with no line break inside; objects below do the same.
        if (!items_.empty())
            newline(depth);
        out += ']';
        break;
    case Type::Object:
        out += '{';
        for (size_t i = 0; i < members_.size(); ++i) {
            if (i)
                out += ',';
            newline(depth + 1);
            escapeTo(out, members_[i].first);
            out += indent > 0 ? ": " : ":";
            members_[i].second.dumpTo(out, indent, depth + 1);
        }
        if (!members_.empty())
            newline(depth);
        out += '}';
        break;
    }
}

std::string Json::dump(int indent) const {
    std::string out;
    dumpTo(out, indent, 0);
    return out;
}

namespace {

// Reads the project format: strict JSON (RFC 8259) in UTF-8, as the writer above writes it. Strings
// from older files may hold bytes that are no UTF-8, or an escaped surrogate without its partner:
// each such place reads as U+FFFD and is reported once as a warning.
struct Parser {
    // A reference, so the text must outlive the parser.
    const std::string& s;
    size_t pos = 0;
    int depth = 0;

    // Where text was replaced: how often, and the first place.
    struct Replaced {
        size_t count = 0;
        size_t first = 0;
    };
    Replaced bad_utf8{}, lone_surrogates{};

    std::string place(size_t at) const {
        size_t line = 1, col = 1;
        for (size_t i = 0; i < at && i < s.size(); ++i) {
            if (s[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        return "line " + std::to_string(line) + ", column " + std::to_string(col);
    }
    // Reports the current pos, so callers that have already read past the culprit move pos back
    // before calling.
    [[noreturn]] void fail(const std::string& what) const { throw JsonError(what + " at " + place(pos)); }
    static void note(Replaced& r, size_t at) {
        if (r.count++ == 0)
            r.first = at;
    }
    // Gives at most one line for each kind of damage, with the first place and, when there are
    // more, the total.
    void warnings(std::vector<std::string>& out) const {
        auto say = [&](const Replaced& r, const char* what) {
            if (r.count == 0)
                return;
            std::string text = place(r.first) + ": " + what + " read as U+FFFD";
            if (r.count > 1)
                text += " (" + std::to_string(r.count) + " places in all)";
            out.push_back(std::move(text));
        };
        say(bad_utf8, "text that is not UTF-8");
        say(lone_surrogates, "an escaped surrogate without its partner");
    }
    // A hint for text in another encoding: UTF-16 has a zero in every other byte of ASCII text.
    std::string encodingHint() const {
        // True when exactly one of the first two bytes is zero, as in ASCII text stored as UTF-16,
        // or when they are a UTF-16 byte order mark in either order.
        const bool utf16 =
            s.size() >= 2 && ((s[0] == '\0') != (s[1] == '\0') || (s[0] == '\xFF' && s[1] == '\xFE') ||
                              (s[0] == '\xFE' && s[1] == '\xFF'));
        return utf16 ? " (the text looks like UTF-16; a project file is UTF-8)" : "";
    }
    void skip() {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\n' || s[pos] == '\r' || s[pos] == '\t'))
            ++pos;
    }
    // Skips white space first, and that stays consumed even when the character does not match.
    // Only a match moves past the character.
    bool eat(char c) {
        skip();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!eat(c))
            fail(std::string("expected '") + c + "', found " + describeCharAt(s, pos) + encodingHint());
    }
    // Four hexadecimal digits at `at` into `v`; false when they are not there.
    bool hex4At(size_t at, uint32_t& v) const {
        // Checked before any digit is read, so an escape cut off by the end of the text is simply
        // not there.
        if (at + 4 > s.size())
            return false;
        v = 0;
        for (size_t i = at; i < at + 4; ++i) {
            const char c = s[i];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= uint32_t(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    // Reads a quoted string, including the white space before it, and returns it unescaped as
    // UTF-8. Whatever the input bytes, each replacement goes through appendUtf8, so the result is
    // valid UTF-8.
    std::string str() {
        expect('"');
        std::string out;
        while (true) {
            if (pos >= s.size())
                fail("unterminated string");
            const unsigned char c = (unsigned char)s[pos];
            if (c == '"') {
                ++pos;
                break;
            }
            // Control characters are written as escapes; raw, they are no JSON.
            if (c < 0x20)
                fail("control character " + describeCharAt(s, pos) + " in a string");
            if (c >= 0x80) {
                const Utf8Char u = utf8At(s, pos);
                if (u.valid) {
                    out.append(s, pos, u.length);
                } else {
                    // One replacement stands for the whole broken piece utf8At measured, not for
                    // each byte of it.
                    note(bad_utf8, pos);
                    appendUtf8(out, 0xFFFD);
                }
                pos += u.length;
                continue;
            }
            ++pos;
            if (c != '\\') {
                out += char(c);
                continue;
            }
            if (pos >= s.size())
                fail("unterminated string");
            // The backslash's position. Errors and surrogate warnings point at the start of the
            // escape, though pos has moved on by then.
            const size_t escape_at = pos - 1;
            switch (s[pos++]) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                uint32_t cp = 0;
                if (!hex4At(pos, cp)) {
                    pos = escape_at;
                    fail("bad \\u escape");
                }
                pos += 4;
                // A high surrogate and an escaped low one are one code point; either alone is U+FFFD.
                uint32_t lo = 0;
                // The second escape is only looked at here, and consumed only if it completes the
                // pair. Otherwise it is left for the next turn of the loop, where it is decoded on
                // its own.
                if (cp >= 0xD800 && cp < 0xDC00 && pos + 1 < s.size() && s[pos] == '\\' &&
                    s[pos + 1] == 'u' && hex4At(pos + 2, lo) && lo >= 0xDC00 && lo < 0xE000) {
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200,
                    // which is U+1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    pos += 6;
                } else if (cp >= 0xD800 && cp < 0xE000) {
                    note(lone_surrogates, escape_at);
                    cp = 0xFFFD;
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                pos = escape_at;
                fail("bad escape");
            }
        }
        return out;
    }
    // A number in the one form the writer uses: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    double number() {
        // Called with pos on a minus sign or a digit, which value() has checked. The grammar is
        // walked by hand first and the conversion comes after, so forms that a number scanner
        // might accept but JSON forbids are refused with a precise reason.
        const size_t start = pos;
        auto digits = [&] {
            const size_t from = pos;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9')
                ++pos;
            return pos - from;
        };
        auto refuse = [&](const std::string& why) {
            // Points the error at the start of the number instead of the place where reading
            // stopped.
            pos = start;
            fail("bad number: " + why);
        };
        if (s[pos] == '-')
            ++pos;
        // A zero must stand alone before the point or exponent: 0.5 passes, 05 does not.
        if (pos < s.size() && s[pos] == '0') {
            ++pos;
            if (digits() > 0)
                refuse("a leading zero");
        } else if (digits() == 0) {
            refuse("no digits");
        }
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            if (digits() == 0)
                refuse("no digits after the decimal point");
        }
        if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
            ++pos;
            if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
                ++pos;
            if (digits() == 0)
                refuse("no digits in the exponent");
        }
        // Without this, 1.2.3 would read as 1.2 and fail later with a less helpful message.
        if (pos < s.size() &&
            (isalnum((unsigned char)s[pos]) || s[pos] == '.' || s[pos] == '+' || s[pos] == '-'))
            refuse("followed by " + describeCharAt(s, pos));
        // The value as every JSON reader of the system takes it (qrv_io::scanJsonNumber).
        const qrv_io::JsonNumber n = qrv_io::scanJsonNumber(s.data() + start, s.data() + pos);
        if (n.status == qrv_io::JsonNumber::kOutOfRange)
            refuse("out of range");
        // The scanner has to stop exactly where the grammar above did; a different end means the
        // two disagree about the number.
        if (n.status != qrv_io::JsonNumber::kOk || n.end != s.data() + pos)
            refuse("not a number");
        return n.value;
    }
    Json value() {
        // Every nested value is one more recursive call, so the limit bounds stack use. The
        // outermost value counts as level 1 and level 201 is refused. An error skips the decrement
        // below, which does no harm because it ends the parse.
        if (++depth > 200)
            fail("nesting too deep");
        skip();
        if (pos >= s.size())
            fail("unexpected end of input");
        Json result;
        char c = s[pos];
        if (c == '{') {
            ++pos;
            result = Json::object();
            if (!eat('}')) {
                do {
                    skip();
                    // Remembered so that a repeated key is reported where it stands, not after it.
                    const size_t key_at = pos;
                    // A key is required after each comma, so {"a":1,} is refused.
                    std::string key = str();
                    if (result.has(key)) {
                        pos = key_at;
                        fail("the key " + jsonQuoted(key) + " is given twice");
                    }
                    expect(':');
                    result[key] = value();
                } while (eat(','));
                expect('}');
            }
        } else if (c == '[') {
            ++pos;
            result = Json::array();
            if (!eat(']')) {
                do {
                    // Likewise, a comma must be followed by another value, so [1,] fails inside
                    // value().
                    result.push(value());
                } while (eat(','));
                expect(']');
            }
        } else if (c == '"') {
            result = Json(str());
        } else if (s.compare(pos, 4, "true") == 0) {
            // What follows the word is not checked here: in "truex" the x is left over and is
            // refused by whoever expects a comma, a bracket or the end.
            pos += 4;
            result = Json(true);
        } else if (s.compare(pos, 5, "false") == 0) {
            pos += 5;
            result = Json(false);
        } else if (s.compare(pos, 4, "null") == 0) {
            // The result is left as it was constructed, which is the null value.
            pos += 4;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            result = Json(number());
        } else {
            fail("unexpected character " + describeCharAt(s, pos) + encodingHint());
        }
        --depth;
        return result;
    }
};

} // namespace

// The text must hold exactly one value, with nothing but white space around it. Warnings are added
// only after the whole text has parsed; an error throws before that point, leaving the caller's
// list untouched.
Json Json::parse(const std::string& text, std::vector<std::string>* warnings) {
    Parser p{text};
    Json v = p.value();
    p.skip();
    if (p.pos != text.size())
        p.fail("trailing characters: " + describeCharAt(text, p.pos));
    if (warnings)
        p.warnings(*warnings);
    return v;
}

static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and writes them as four 6-bit characters, padding a short last
// group with '='. The single byte 0x4D gives the indices 19 and 16, hence "TQ==".
std::string base64Encode(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    std::string out;
    // The size is rounded up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        uint32_t v = uint32_t(p[i]) << 16;
        if (i + 1 < size)
            v |= uint32_t(p[i + 1]) << 8;
        if (i + 2 < size)
            v |= p[i + 2];
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < size ? kB64[(v >> 6) & 63] : '=';
        out += i + 2 < size ? kB64[v & 63] : '=';
    }
    return out;
}

// Collects six bits for each character and gives out a byte whenever eight are ready. "TQ=="
// gathers 12 bits with the value 1232; shifted right by the 4 spare bits that is 77, or 0x4D.
// Spare bits at the end are dropped.
std::vector<uint8_t> base64Decode(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        // Padding and line breaks carry no data; the bit count alone decides how many bytes come
        // out.
        if (c == '=' || c == '\n' || c == '\r' || c == ' ')
            continue;
        const char* hit = nullptr;
        // The search stops at the table's terminator, so a zero byte in the text matches nothing
        // and is refused like any other foreign character.
        for (const char* k = kB64; *k; ++k)
            if (*k == c)
                hit = k;
        if (!hit)
            throw JsonError("bad base64 character " + describeCharAt(std::string_view(&c, 1), 0));
        // Bits already given out are not cleared; they move up and fall off the top of the 32-bit
        // value, and the 0xFF mask below hides those still there.
        acc = (acc << 6) | uint32_t(hit - kB64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xFF));
        }
    }
    return out;
}

} // namespace host
