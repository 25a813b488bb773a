#pragma once

#include <cstdint>

// The scores of one candidate turn: index 0 for the turn's own plays, index 1 for the opponent's reply.
namespace velmora {

struct Evals {
    // Groups captured (255 for a win); adds saturate.
    std::uint8_t a[2];
    // Extra plays handed to the other side; adds saturate.
    std::uint8_t b[2];
    // Tiles captured; adds wrap.
    std::uint8_t c[2];
};

constexpr std::uint8_t kWinningEval = 255;

constexpr std::uint8_t saturatingAdd(std::uint8_t lhs, unsigned rhs) {
    const unsigned sum = lhs + rhs;
    return static_cast<std::uint8_t>(sum > kWinningEval ? kWinningEval : sum);
}

constexpr std::uint8_t wrappingAdd(std::uint8_t lhs, unsigned rhs) { return static_cast<std::uint8_t>(lhs + rhs); }

} // namespace velmora
