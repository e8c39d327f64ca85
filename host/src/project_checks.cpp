/*
 * Checks the JSON members of a project file and turns them into plain values, throwing FileError
 * at the first fault. The readers of named members go through member, which gives null for an
 * absent key and throws for a wrong type, so a fallback replaces what is left out but not what is
 * malformed. Numbers pass inRange before they are converted. The caller hands down the path of the
 * enclosing object and at extends it step by step, so a message names the exact place. No state is
 * kept between calls.
 */
#include "host/src/project_checks.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace host::project_checks {

[[noreturn]] void bad(const std::string& where, const std::string& why) {
    throw FileError(where.empty() ? why : where + ": " + why);
}

// At the root the place is empty and the key stands alone: "" and "format" give "format", while
// "compositions[0]" and "fps" give "compositions[0].fps".
std::string at(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + "." + key;
}
std::string at(const std::string& where, size_t index) {
    return where + "[" + std::to_string(index) + "]";
}

std::string quoted(const std::string& s) {
    size_t n = s.size();
    if (n > kQuoted) {
        n = kQuoted;
        // s[n] is the first byte left out; while it is a UTF-8 continuation byte, the cut lies
        // inside a character. With a three-byte character at bytes 199 to 201, s[200] is a
        // continuation and s[199] is not, so n ends at 199 and the whole character goes.
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
    }
    std::string out = "\"";
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    out += '"';
    if (n < s.size())
        out += "... (" + std::to_string(s.size()) + " bytes)";
    return out;
}

std::string numText(double v) {
    char buf[32];
    // Fifteen significant digits print 0.1 as 0.1; seventeen would print 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

const char* expected(Json::Type t) {
    switch (t) {
    case Json::Type::Bool:
        return "expected true or false";
    case Json::Type::Number:
        return "expected a number";
    case Json::Type::String:
        return "expected a text";
    case Json::Type::Array:
        return "expected a list";
    case Json::Type::Object:
        return "expected an object";
    default:
        return "expected null";
    }
}

const Json* member(const Json& o, const std::string& key, Json::Type type, const std::string& where) {
    const Json* v = o.find(key);
    if (v && v->type() != type)
        bad(at(where, key), expected(type));
    return v;
}

const Json& object(const Json& j, const std::string& where) {
    if (!j.isObject())
        bad(where, expected(Json::Type::Object));
    return j;
}

const std::vector<Json>* objects(const Json& o, const std::string& key, const std::string& where) {
    const Json* v = member(o, key, Json::Type::Array, where);
    if (!v)
        return nullptr;
    for (size_t i = 0; i < v->items().size(); ++i)
        object(v->items()[i], at(at(where, key), i));
    return &v->items();
}

double inRange(double v, double lo, double hi, const std::string& where) {
    // NaN compares false with both bounds, so without the isfinite test it would pass as in range.
    if (!std::isfinite(v) || v < lo || v > hi)
        bad(where, numText(v) + " is out of range (" + numText(lo) + " to " + numText(hi) + ")");
    return v;
}

double num(const Json& o, const std::string& key, double fallback, double lo, double hi,
           const std::string& where) {
    const Json* v = member(o, key, Json::Type::Number, where);
    return v ? inRange(v->number(), lo, hi, at(where, key)) : fallback;
}

A_long whole(const Json& o, const std::string& key, A_long fallback, A_long lo, A_long hi,
             const std::string& where) {
    const Json* v = member(o, key, Json::Type::Number, where);
    // The fallback is returned unchecked, so a caller may pass one outside [lo, hi] to stand for
    // "absent".
    if (!v)
        return fallback;
    double x = inRange(v->number(), lo, hi, at(where, key));
    if (x != std::trunc(x))
        bad(at(where, key), numText(x) + " is not a whole number");
    return A_long(x);
}

double num(const Json& o, const std::string& key, double fallback, const ranges::Range& r,
           const std::string& where) {
    return num(o, key, fallback, r.lo, r.hi, where);
}

A_long whole(const Json& o, const std::string& key, A_long fallback, const ranges::Range& r,
             const std::string& where) {
    return whole(o, key, fallback, A_long(r.lo), A_long(r.hi), where);
}

std::string str(const Json& o, const std::string& key, const std::string& fallback,
                const std::string& where) {
    const Json* v = member(o, key, Json::Type::String, where);
    return v ? v->string() : fallback;
}

bool flag(const Json& o, const std::string& key, bool fallback, const std::string& where) {
    const Json* v = member(o, key, Json::Type::Bool, where);
    return v ? v->boolean() : fallback;
}

// The result has four places, so max must not exceed 4. Places the list does not fill stay 0: [5,
// 6] gives 5, 6, 0, 0.
std::array<double, 4> numbers(const Json& j, const std::string& where, size_t min, size_t max, double lo,
                              double hi) {
    if (!j.isArray() || j.items().size() < min || j.items().size() > max)
        bad(where, min == max ? "expected a list of " + std::to_string(min) + " numbers"
                              : "expected a list of " + std::to_string(min) + " to " + std::to_string(max) +
                                    " numbers");
    std::array<double, 4> v{};
    for (size_t i = 0; i < j.items().size(); ++i) {
        const Json& x = j.items()[i];
        if (!x.isNumber())
            bad(at(where, i), expected(Json::Type::Number));
        v[i] = inRange(x.number(), lo, hi, at(where, i));
    }
    return v;
}

std::array<double, 4> numbers(const Json& j, const std::string& where, size_t min, size_t max,
                              const ranges::Range& r) {
    return numbers(j, where, min, max, r.lo, r.hi);
}

std::array<double, 4> colour(const Json& j, const std::string& where) {
    auto v = numbers(j, where, 3, 4, ranges::kColour);
    // The item count decides, not v[3], which is 0 both for a missing alpha and for one given as
    // 0.
    return {j.items().size() > 3 ? v[3] : 1.0, v[0], v[1], v[2]};
}

std::optional<A_long> selectorOf(const std::string& key) {
    A_long v = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), v);
    // The error code covers an empty key and a number too large for A_long; the end test refuses
    // trailing text, as in "12a", where parsing stops after 12.
    if (ec != std::errc() || end != key.data() + key.size())
        return std::nullopt;
    return v;
}

} // namespace host::project_checks
