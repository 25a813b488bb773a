// The match data the bench writes: a real game of legal plays, made the same way for each match and
// turn count, which also carries its turn count, so a read-back shows how many turns a match holds and
// whether what is stored is exactly what the bench wrote for that turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::bench {

class TurnLog {
public:
    // The data of match `matchNumber`, opened by `creatorID`, after `turns` turns (seat 0 plays the first).
    static std::vector<std::uint8_t> data(int matchNumber, const std::string& creatorID, int turns);
    // Turns the data holds.
    static int turnsIn(const std::vector<std::uint8_t>& data);
    // The turns of the data when it is exactly what the bench wrote for them; 0 when it is corrupted.
    static int intactTurns(int matchNumber, const std::string& creatorID, const std::vector<std::uint8_t>& data);
};

} // namespace velmora::bench
