#pragma once

#include "core/board/GameboardState.h"
#include "core/board/Node.h"

#include <filesystem>
#include <optional>
#include <string>

// One position of the benchmark: a board file with whose turn it is, the plays of both players and
// the opponent's last turn.
namespace velmora::bench {

struct BenchPosition {
    std::string name;
    GameboardState board;
    unsigned playerTurn = 0;
    unsigned count = 2;
    unsigned opponentCount = 2;
    Node lastOpponentNode;
};

std::optional<BenchPosition> readPosition(const std::filesystem::path& file);
bool writePosition(const BenchPosition& position, const std::filesystem::path& file);

} // namespace velmora::bench
