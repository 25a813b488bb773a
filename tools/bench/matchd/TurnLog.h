// The match data the bench writes: one record per turn, each telling its turn number, the seat that
// played it and a check byte of the match, so a read-back shows how many turns a match holds and
// whether any of them was lost, reordered or overwritten by another match's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::bench {

class TurnLog {
public:
    static constexpr std::size_t kRecordBytes = 4;

    // The data of match `matchNumber` after `turns` turns (seat 0 plays the first).
    static std::vector<std::uint8_t> data(int matchNumber, int turns);
    // Turns the data holds, whole records only.
    static int turnsIn(const std::vector<std::uint8_t>& data);
    // Leading turns that are exactly what the bench wrote; less than turnsIn() when data is corrupted.
    static int intactTurns(int matchNumber, const std::vector<std::uint8_t>& data);
};

} // namespace velmora::bench
