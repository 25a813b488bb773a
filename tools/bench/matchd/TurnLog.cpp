#include "TurnLog.h"

#include <algorithm>
#include <array>

namespace velmora::bench {

namespace {

std::array<std::uint8_t, TurnLog::kRecordBytes> record(int matchNumber, int turn) {
    const auto check = static_cast<std::uint8_t>((matchNumber * 131 + turn * 7 + 17) & 0xff);
    return {static_cast<std::uint8_t>(turn & 0xff), static_cast<std::uint8_t>((turn >> 8) & 0xff),
            static_cast<std::uint8_t>(turn % 2), check};
}

} // namespace

std::vector<std::uint8_t> TurnLog::data(int matchNumber, int turns) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(turns) * kRecordBytes);
    for (int turn = 0; turn < turns; ++turn) {
        const auto next = record(matchNumber, turn);
        bytes.insert(bytes.end(), next.begin(), next.end());
    }
    return bytes;
}

int TurnLog::turnsIn(const std::vector<std::uint8_t>& data) {
    return static_cast<int>(data.size() / kRecordBytes);
}

int TurnLog::intactTurns(int matchNumber, const std::vector<std::uint8_t>& data) {
    if (data.size() % kRecordBytes != 0) return 0;
    const int turns = turnsIn(data);
    for (int turn = 0; turn < turns; ++turn) {
        const auto expected = record(matchNumber, turn);
        if (!std::equal(expected.begin(), expected.end(), data.begin() + turn * kRecordBytes)) return turn;
    }
    return turns;
}

} // namespace velmora::bench
