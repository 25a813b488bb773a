/*
 * Turns a benchmark position into a JSON file and back. readPosition takes a square tiles array of
 * side 1 to 5 and, where present, the board, ramparts, playerTurn, count, opponentCount and
 * lastOpponentNode keys. writePosition prints those same keys with one board row per line.
 * Ramparts are written as file numbers by rampartCodeOfSubState and read back by
 * BoardFileImport::subStateForNumber. A file that cannot be opened, is not an object with a tiles
 * array, or has a side above 5 gives nullopt.
 */
#include "BenchPosition.h"

#include "core/board/BoardFileImport.h"
#include "core/board/BoardValues.h"
#include "core/board/RampartCode.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace velmora::bench {

namespace {

// Board files write the side-less rampart as 5, after the four sides.
std::uint8_t rampartCodeOfSubState(std::uint8_t subState) {
    // Sided ramparts keep their side codes and the side-less one gets its own code, so the
    // ramparts matrix holds numbers that readPosition can hand to subStateForNumber.
    return subState == TileSubStateRampartNoSide ? static_cast<std::uint8_t>(kNoSideRampartCode)
                                                 : rampartSideCode(subState);
}

} // namespace

std::optional<BenchPosition> readPosition(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    // Parsing without exceptions: malformed text gives a discarded value, which then fails the
    // is_object test.
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object() || !json["tiles"].is_array()) return std::nullopt;

    BenchPosition position;
    // The file stem becomes the name, so p2-o2-00.json loads as p2-o2-00.
    position.name = file.stem().string();
    const auto& tiles = json["tiles"];
    // The side is the floor of the square root of the tile count. 25 tiles give 5, 36 give 6 and
    // are refused, and 26 give 5 with the last entry unread.
    const unsigned side = static_cast<unsigned>(std::sqrt(static_cast<double>(tiles.size())));
    if (side == 0 || side > 5) return std::nullopt;
    position.board.tileNumberBySide = static_cast<std::uint8_t>(side);
    for (unsigned i = 0; i < side * side; ++i) {
        // Entries that are not unsigned numbers, and numbers above 4, become state 0.
        const unsigned tile = tiles[i].is_number_unsigned() ? tiles[i].get<unsigned>() : 0;
        position.board.states[i] = static_cast<std::uint8_t>(tile <= 4 ? tile : 0);
        // board and ramparts are optional and may be shorter than tiles; tiles past their end keep
        // what GameboardState starts with.
        if (json.contains("board") && json["board"].size() > i && json["board"][i] == 1) {
            position.board.types[i] = TileTypeUnfortifiable;
        }
        if (json.contains("ramparts") && json["ramparts"].size() > i &&
            json["ramparts"][i].is_number_unsigned()) {
            position.board.subStates[i] =
                BoardFileImport::subStateForNumber(json["ramparts"][i].get<unsigned>());
        }
    }
    // Missing keys fall back to player 0 and two plays for each side, the same as the struct's
    // defaults.
    position.playerTurn = json.value("playerTurn", 0u);
    position.count = json.value("count", 2u);
    position.opponentCount = json.value("opponentCount", 2u);
    // The last node belongs to the other player: turn 0 gives 1, and turn 1 gives 0.
    position.lastOpponentNode.playerTurn = 1 - position.playerTurn;
    if (json.contains("lastOpponentNode") && json["lastOpponentNode"].is_array()) {
        for (const auto& play : json["lastOpponentNode"]) {
            // Each play is [x, y, kind, subState], as writePosition prints it; any other entry is
            // skipped.
            if (!play.is_array() || play.size() != 4) continue;
            position.lastOpponentNode.append(Play{makeTilePosition(play[0].get<int>(), play[1].get<int>()),
                                                  play[2].get<std::uint8_t>(), play[3].get<std::uint8_t>()});
        }
    }
    return position;
}

bool writePosition(const BenchPosition& position, const std::filesystem::path& file) {
    const unsigned side = position.board.tileNumberBySide;
    // Prints side*side values as one array and starts a new line after each row. For example, side
    // 2 with 0, 1, 2, 3 gives "[0, 1," then a line of four spaces and "2, 3]". unsigned{} makes
    // byte values print as numbers rather than as characters.
    auto matrix = [side](auto valueAt) {
        std::ostringstream text;
        text << "[";
        for (unsigned i = 0; i < side * side; ++i) {
            text << (i == 0 ? "" : i % side == 0 ? ",\n    " : ", ") << unsigned{valueAt(i)};
        }
        text << "]";
        return text.str();
    };
    std::ostringstream text;
    // substr(1) drops each matrix's own opening bracket, because the key's text has already opened
    // the array on its own line.
    text << "{\n  \"board\": [\n    " << matrix([&](unsigned i) { return position.board.types[i]; }).substr(1)
         << ",\n  \"tiles\": [\n    "
         << matrix([&](unsigned i) { return position.board.states[i]; }).substr(1)
         << ",\n  \"ramparts\": [\n    "
         << matrix([&](unsigned i) { return rampartCodeOfSubState(position.board.subStates[i]); }).substr(1)
         << ",\n  \"playerTurn\": " << position.playerTurn << ",\n  \"count\": " << position.count
         << ",\n  \"opponentCount\": " << position.opponentCount << ",\n  \"lastOpponentNode\": [";
    for (unsigned i = 0; i < position.lastOpponentNode.playCount(); ++i) {
        const Play& play = position.lastOpponentNode.plays[i];
        text << (i == 0 ? "" : ", ") << "[" << int{play.position.x} << ", " << int{play.position.y} << ", "
             << unsigned{play.kind} << ", " << unsigned{play.subState} << "]";
    }
    text << "]\n}\n";
    std::ofstream out(file);
    out << text.str();
    // False when the file could not be opened or written.
    return static_cast<bool>(out);
}

} // namespace velmora::bench
