/*
 * Turns a replay document into ReplayFrames and refuses the whole document at the first thing out
 * of shape. The board side is read first, since it fixes how many entries every square list must
 * have. The tile types come next, then each stored board becomes a Frame of tile states, rampart
 * sub-states and just-played marks.
 */
#include "online/replay/ReplayFrames.h"

#include "core/board/BoardValues.h"
#include "core/board/GameboardState.h"
#include "core/board/RampartCode.h"

#include <optional>

namespace velmora {

namespace {

kit::Error malformed(const std::string& what) {
    return kit::Error{"velmora.replay", 1, "not a replay document: " + what};
}

// A list of exactly `count` unsigned numbers, each at most `max`.
std::optional<std::vector<std::uint64_t>> numbers(const kit::Dictionary& object, const char* key,
                                                  size_t count, std::uint64_t max) {
    // A missing key, a value that is not a list, a wrong length, a non-integer, a negative number
    // or a number over max all give none. For example, with side 8 each list needs exactly 64
    // entries.
    auto it = object.find(key);
    if (it == object.end() || !it->second.isArray() || it->second.asArray().size() != count)
        return std::nullopt;
    std::vector<std::uint64_t> out;
    out.reserve(count);
    for (const auto& value : it->second.asArray()) {
        if (!value.isInteger() || value.asInt() < 0 || static_cast<std::uint64_t>(value.asInt()) > max) {
            return std::nullopt;
        }
        out.push_back(static_cast<std::uint64_t>(value.asInt()));
    }
    return out;
}

} // namespace

kit::Expected<ReplayFrames> ReplayFrames::fromDocument(const kit::Dictionary& document) {
    auto board = document.find("gameboard");
    if (board == document.end() || !board->second.isDictionary()) return malformed("no board");
    const auto& gameboard = board->second.asDictionary();
    auto sideValue = gameboard.find("tile_count_by_side");
    if (sideValue == gameboard.end() || !sideValue->second.isInteger()) return malformed("no board side");
    const auto side = sideValue->second.asInt();
    // The side is bounded by the board's maximum before squaring, so side * side stays small and
    // the lists to check stay bounded.
    if (side < 1 || side > static_cast<std::int64_t>(GameboardState::maxSide)) return malformed("board side");

    ReplayFrames replay;
    replay.side_ = static_cast<unsigned>(side);
    const size_t squares = replay.side_ * replay.side_;
    auto types = numbers(gameboard, "tile_types", squares, TileTypeUnfortifiable);
    if (!types) return malformed("tile types");
    replay.tileTypes_.assign(types->begin(), types->end());

    auto states = document.find("gameboard_states");
    if (states == document.end() || !states->second.isArray() || states->second.asArray().empty()) {
        // A replay with no boards is refused, so a replay that reads always has at least one
        // frame.
        return malformed("no boards");
    }
    for (const auto& value : states->second.asArray()) {
        if (!value.isDictionary()) return malformed("a board");
        const auto& state = value.asDictionary();
        auto tiles = numbers(state, "states", squares, TileStatePlayer2);
        auto ramparts = numbers(state, "substates", squares, 4);
        auto marks = numbers(state, "just_played", squares, 1);
        if (!tiles || !ramparts || !marks) return malformed("a board's squares");
        Frame frame;
        frame.states.assign(tiles->begin(), tiles->end());
        for (auto code : *ramparts)
            frame.subStates.push_back(subStateOfRampartCode(code));
        for (auto mark : *marks)
            frame.justPlayed.push_back(mark == 1);
        replay.frames_.push_back(std::move(frame));
    }
    return replay;
}

} // namespace velmora
