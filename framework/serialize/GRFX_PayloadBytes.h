#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Payloads of stored parameter values: fields appended in native byte order without alignment,
// texts NUL-terminated, and a reader that checks every field against the bytes left.

inline void GRFX_PutBytes(std::vector<unsigned char>* out, const void* bytes, std::size_t n) {
    if (n == 0)
        return;
    const std::size_t at = out->size();
    out->resize(at + n);
    std::memcpy(out->data() + at, bytes, n);
}

template <class T> void GRFX_PutValue(std::vector<unsigned char>* out, T value) {
    GRFX_PutBytes(out, &value, sizeof value);
}

inline void GRFX_PutText(std::vector<unsigned char>* out, std::string_view text) {
    GRFX_PutBytes(out, text.data(), text.size());
    out->push_back(0);
}

// Reads a payload front to back; a read that would run past its end fails and moves nothing.
class GRFX_PayloadReader {
public:
    GRFX_PayloadReader(const unsigned char* bytes, std::size_t length) : at_(bytes), end_(bytes + length) {}

    std::size_t Left() const { return static_cast<std::size_t>(end_ - at_); }

    template <class T> bool Value(T* out) {
        if (Left() < sizeof(T))
            return false;
        std::memcpy(out, at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    // A count that is not negative and leaves at least `minBytes` per element.
    bool Count(std::size_t minBytes, std::int32_t* out) {
        return Value(out) && *out >= 0 && static_cast<std::size_t>(*out) <= Left() / minBytes;
    }
    // A text up to its NUL, which must lie inside the payload.
    bool Text(std::string* out) {
        const void* nul = std::memchr(at_, 0, Left());
        if (nul == nullptr)
            return false;
        const auto* stop = static_cast<const unsigned char*>(nul);
        out->assign(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(stop - at_));
        at_ = stop + 1;
        return true;
    }

private:
    const unsigned char* at_;
    const unsigned char* end_;
};
