// The one reading of numbers in JSON texts (presets, projects, stored data): an optional sign, digits
// with an optional fraction (".5" and "5." are taken), and an optional exponent "e" or "E" with an
// optional sign and at least one digit.
#pragma once

namespace qrv_io {

struct JsonNumber {
    enum Status { kOk, kMalformed, kOutOfRange };
    Status status = kMalformed;
    double value = 0.0;        // a value too large is +-infinity (kOutOfRange); too small is 0
    const char* end = nullptr; // behind the characters taken
};

// Reads the number starting at `p` (a sign, a digit or '.'); never reads at or past `end`. A
// malformed number (no digit, an exponent without digits) takes the characters it looked at.
JsonNumber scanJsonNumber(const char* p, const char* end);

} // namespace qrv_io
