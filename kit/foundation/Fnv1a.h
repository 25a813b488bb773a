#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// The 64-bit FNV-1a hash: the same for the same bytes in every run and on every machine, which
// std::hash does not promise. Not for anything an adversary may choose to collide.
class Fnv1a {
public:
    Fnv1a& add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ ^= bytes[i];
            value_ *= kPrime;
        }
        return *this;
    }
    std::uint64_t value() const { return value_; }

private:
    static constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
    static constexpr std::uint64_t kPrime = 1099511628211ull;

    std::uint64_t value_ = kOffsetBasis;
};

} // namespace kit
