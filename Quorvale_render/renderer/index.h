#pragma once

#include <compare>
#include <functional>

namespace indices {

// A value of type T that names one kind of thing (the tag): ids of different tags do not convert
// into each other, nor silently into or from T.
template <class Tag, class T> struct index_t {
    using value_type = T;

    T value{};

    constexpr index_t() = default;
    constexpr explicit index_t(T v) : value(v) {}

    constexpr T get() const { return value; }

    friend constexpr bool operator==(const index_t&, const index_t&) = default;
    friend constexpr auto operator<=>(const index_t&, const index_t&) = default;
};

} // namespace indices

template <class Tag, class T> struct std::hash<indices::index_t<Tag, T>> {
    std::size_t operator()(const indices::index_t<Tag, T>& i) const noexcept {
        return std::hash<T>{}(i.value);
    }
};
