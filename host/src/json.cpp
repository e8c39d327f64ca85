#include "host/src/json.h"

#include "framework/files/io/json_number.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace host {

Json& Json::operator[](const std::string& key) {
    if (type_ == Type::Null)
        type_ = Type::Object;
    const auto [it, added] = index_.try_emplace(key, members_.size());
    if (added)
        members_.emplace_back(key, Json());
    return members_[it->second].second;
}

const Json* Json::find(const std::string& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &members_[it->second].second;
}

static void escapeTo(std::string& out, const std::string& s) {
    out += jsonQuoted(s);
}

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
                i += 2;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

void appendUtf8(std::string& out, uint32_t cp) {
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
        if (!std::isfinite(number_)) {
            out += "null";
        } else if (number_ == std::floor(number_) && std::fabs(number_) < 1e15) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.0f", number_);
            out += buf;
        } else {
            char buf[40];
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

struct Parser {
    const std::string& s;
    size_t pos = 0;
    int depth = 0;

    [[noreturn]] void fail(const std::string& what) const {
        size_t line = 1, col = 1;
        for (size_t i = 0; i < pos && i < s.size(); ++i) {
            if (s[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        throw JsonError(what + " at line " + std::to_string(line) + ", column " + std::to_string(col));
    }
    void skip() {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\n' || s[pos] == '\r' || s[pos] == '\t'))
            ++pos;
    }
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
            fail(std::string("expected '") + c + "'");
    }
    uint32_t hex4() {
        if (pos + 4 > s.size())
            fail("truncated \\u escape");
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s[pos++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= uint32_t(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return v;
    }
    std::string str() {
        expect('"');
        std::string out;
        while (true) {
            if (pos >= s.size())
                fail("unterminated string");
            char c = s[pos++];
            if (c == '"')
                break;
            if (c == '\\') {
                if (pos >= s.size())
                    fail("unterminated string");
                char e = s[pos++];
                switch (e) {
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
                    uint32_t cp = hex4();
                    if (cp >= 0xDC00 && cp < 0xE000)
                        fail("broken surrogate escape");
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        // A high surrogate must be followed by an escaped low one.
                        if (pos + 2 > s.size() || s[pos] != '\\' || s[pos + 1] != 'u')
                            fail("broken surrogate escape");
                        pos += 2;
                        const uint32_t lo = hex4();
                        if (lo < 0xDC00 || lo >= 0xE000)
                            fail("broken surrogate escape");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    fail("bad escape");
                }
            } else {
                out += c;
            }
        }
        return out;
    }
    Json value() {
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
                    const size_t key_at = pos;
                    std::string key = str();
                    if (result.has(key)) {
                        pos = key_at;
                        fail("the key \"" + key + "\" is given twice");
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
                    result.push(value());
                } while (eat(','));
                expect(']');
            }
        } else if (c == '"') {
            result = Json(str());
        } else if (s.compare(pos, 4, "true") == 0) {
            pos += 4;
            result = Json(true);
        } else if (s.compare(pos, 5, "false") == 0) {
            pos += 5;
            result = Json(false);
        } else if (s.compare(pos, 4, "null") == 0) {
            pos += 4;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // Numbers as every JSON reader of the system takes them (qrv_io::scanJsonNumber).
            const size_t start = pos;
            const qrv_io::JsonNumber n = qrv_io::scanJsonNumber(s.data() + pos, s.data() + s.size());
            if (n.status == qrv_io::JsonNumber::kMalformed)
                fail("bad number");
            if (n.status == qrv_io::JsonNumber::kOutOfRange)
                fail("number out of range");
            pos = start + size_t(n.end - (s.data() + start));
            if (pos < s.size() && (isalnum((unsigned char)s[pos]) || s[pos] == '.' || s[pos] == '+' || s[pos] == '-')) {
                pos = start;
                fail("bad number");
            }
            result = Json(n.value);
        } else {
            fail(std::string("unexpected character '") + c + "'");
        }
        --depth;
        return result;
    }
};

} // namespace

Json Json::parse(const std::string& text) {
    Parser p{text};
    Json v = p.value();
    p.skip();
    if (p.pos != text.size())
        p.fail("trailing characters");
    return v;
}

static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    std::string out;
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

std::vector<uint8_t> base64Decode(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=' || c == '\n' || c == '\r' || c == ' ')
            continue;
        const char* hit = nullptr;
        for (const char* k = kB64; *k; ++k)
            if (*k == c)
                hit = k;
        if (!hit)
            throw JsonError(std::string("bad base64 character '") + c + "'");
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
