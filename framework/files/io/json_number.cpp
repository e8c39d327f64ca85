#include "framework/files/io/json_number.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qrv_io {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

JsonNumber scanJsonNumber(const char* p, const char* end) {
    JsonNumber out;
    const char* q = p;
    bool negative = false;
    if (q < end && (*q == '-' || *q == '+')) {
        negative = *q == '-';
        ++q;
    }
    const char* mantissa = q;
    int digits = 0;
    while (q < end && isDigit(*q)) {
        ++q;
        ++digits;
    }
    if (q < end && *q == '.') {
        ++q;
        while (q < end && isDigit(*q)) {
            ++q;
            ++digits;
        }
    }
    bool malformed = digits == 0;
    if (q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        int exponent_digits = 0;
        while (q < end && isDigit(*q)) {
            ++q;
            ++exponent_digits;
        }
        malformed = malformed || exponent_digits == 0;
    }
    out.end = q;
    if (malformed)
        return out;
    // from_chars takes neither a leading '+' nor a leading '-' before '.', so the sign is applied here.
    double value = 0.0;
    const auto result = std::from_chars(mantissa, q, value);
    if (result.ec == std::errc::result_out_of_range || (result.ec == std::errc() && result.ptr != q)) {
        // strtod tells an overflow (HUGE_VAL) from an underflow (0 or a subnormal).
        const std::string copy(mantissa, q);
        errno = 0;
        value = std::strtod(copy.c_str(), nullptr);
    } else if (result.ec != std::errc()) {
        return out;
    }
    if (negative)
        value = -value;
    out.value = value;
    out.status = std::isfinite(value) ? JsonNumber::kOk : JsonNumber::kOutOfRange;
    return out;
}

} // namespace qrv_io
