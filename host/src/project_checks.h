// The project reader's checks: every member the reader knows is checked for its type and range, and
// a fault names its place in the file ("compositions[0].layers[2].effects").
#pragma once

#include "host/src/json.h"
#include "host/src/model.h"
#include "host/src/value_ranges.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::project_checks {

struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void bad(const std::string& where, const std::string& why);

std::string at(const std::string& where, const std::string& key);
std::string at(const std::string& where, size_t index);

// A text from the file for an error: quoted, control characters escaped, at most its first
// kQuoted bytes (cut between characters).
constexpr size_t kQuoted = 200;
std::string quoted(const std::string& s);
std::string numText(double v);
const char* expected(Json::Type t);

// The member `key` of object `o`, or null when it is left out; one of another type is a fault.
const Json* member(const Json& o, const std::string& key, Json::Type type, const std::string& where);
const Json& object(const Json& j, const std::string& where);
// A list member whose items are all objects; null when left out.
const std::vector<Json>* objects(const Json& o, const std::string& key, const std::string& where);

double inRange(double v, double lo, double hi, const std::string& where);
double num(const Json& o, const std::string& key, double fallback, double lo, double hi,
           const std::string& where);
double num(const Json& o, const std::string& key, double fallback, const ranges::Range& r,
           const std::string& where);
// A whole number in [lo, hi], checked before it is converted.
A_long whole(const Json& o, const std::string& key, A_long fallback, A_long lo, A_long hi,
             const std::string& where);
A_long whole(const Json& o, const std::string& key, A_long fallback, const ranges::Range& r,
             const std::string& where);
std::string str(const Json& o, const std::string& key, const std::string& fallback, const std::string& where);
bool flag(const Json& o, const std::string& key, bool fallback, const std::string& where);

// A light or camera type named in the file.
template <std::size_t N>
A_long typeOf(const char* const (&names)[N], const std::string& name, const std::string& where,
              const char* what) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i])
            return A_long(i);
    std::string known;
    for (std::size_t i = 0; i < N; ++i)
        known += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(names[i]);
    bad(where, "unknown " + std::string(what) + " type " + quoted(name) + " (" + known + ")");
}

// Up to four numbers in [lo, hi], between min and max of them.
std::array<double, 4> numbers(const Json& j, const std::string& where, size_t min, size_t max, double lo,
                              double hi);
std::array<double, 4> numbers(const Json& j, const std::string& where, size_t min, size_t max,
                              const ranges::Range& r);
// A colour r, g, b(, a) in 0..1, as ARGB (alpha 1 when left out).
std::array<double, 4> colour(const Json& j, const std::string& where);

// Ids stay far from the top of A_long, so the next id never overflows.
constexpr A_long kMaxId = A_long(ranges::kId.hi);

// A selector given as a member name ("streams": {"1": ...}): a whole decimal number.
std::optional<A_long> selectorOf(const std::string& key);

// Keys sorted by time and unique per time: of keys less than 1e-9 s apart the one later in the
// file is kept (at the earlier time); `dispose` gives back the values dropped. Sorting once keeps
// reading n keys at O(n log n).
template <class Dispose> void settleKeys(std::vector<Keyframe>& keys, Dispose&& dispose) {
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a].time < keys[b].time; });
    std::vector<Keyframe> out;
    std::vector<size_t> from; // file position of each kept value
    out.reserve(keys.size());
    from.reserve(keys.size());
    for (size_t i : order) {
        if (!out.empty() && keys[i].time - out.back().time < kKeyTimeTolerance) {
            if (i > from.back()) {
                dispose(out.back().value);
                out.back().value = keys[i].value;
                from.back() = i;
            } else {
                dispose(keys[i].value);
            }
            continue;
        }
        out.push_back(keys[i]);
        from.push_back(i);
    }
    keys = std::move(out);
}

} // namespace host::project_checks
