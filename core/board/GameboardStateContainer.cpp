/*
 * Keeps one board record in a container, archives it and prints it. Encoding writes the side as a
 * 32-bit integer and each of the three square arrays as a 25-byte data value. Decoding checks the
 * side before touching the record, then copies each data value into a fresh container. Printing
 * turns each array into a side × side matrix through ArrayDisplay, with only the sub-states
 * printed with the sub-state flag set.
 */
#include "core/board/GameboardStateContainer.h"

#include "core/board/ArrayDisplay.h"
#include "core/board/BoardValues.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace velmora {

// Player 1's king and plain tiles map to column 0, row 4. Every other state, including empty and
// player 2 values, maps to column 4, row 0.
TilePosition GameboardStateContainer::kingPositionForState(std::uint8_t state) {
    if (state == TileStateKingPlayer1 || state == TileStatePlayer1) return makeTilePosition(0, 4);
    return makeTilePosition(4, 0);
}

namespace {

// Always packs all 25 bytes, whatever the side, so a decoder sees full-length arrays even for a 3
// × 3 board.
kit::Data dataOfEntries(const std::uint8_t (&entries)[GameboardState::squareCount]) {
    return kit::Data(std::begin(entries), std::end(entries));
}

// At most 25 bytes are copied. A longer value is cut, and a shorter one fills only its own bytes,
// so nine bytes for a 3 × 3 board fill entries 0 to 8 and leave the rest as they were.
void copyEntries(const kit::Data& data, std::uint8_t (&entries)[GameboardState::squareCount]) {
    const std::size_t count = std::min<std::size_t>(data.size(), GameboardState::squareCount);
    std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count), entries);
}

} // namespace

void GameboardStateContainer::encodeWithCoder(kit::KeyedArchiver& coder) const {
    coder.encodeInt32("tileNumberBySide", state_.tileNumberBySide);
    coder.encodeData("types", dataOfEntries(state_.types));
    coder.encodeData("states", dataOfEntries(state_.states));
    coder.encodeData("subStates", dataOfEntries(state_.subStates));
}

std::shared_ptr<GameboardStateContainer> GameboardStateContainer::initWithCoder(kit::KeyedUnarchiver& coder) {
    auto container = std::make_shared<GameboardStateContainer>();
    const std::int32_t side = coder.decodeInt32("tileNumberBySide");
    // Checked before any field is written, so a failed decode leaves no half-filled container
    // behind. The new container is dropped and the caller gets nullptr.
    if (side < 0 || side > GameboardState::maxSide) {
        coder.failWithError("board side " + std::to_string(side) + " does not fit the record");
        return nullptr;
    }
    GameboardState& state = container->state_;
    state.tileNumberBySide = static_cast<std::uint8_t>(side);
    copyEntries(coder.decodeData("types"), state.types);
    copyEntries(coder.decodeData("states"), state.states);
    copyEntries(coder.decodeData("subStates"), state.subStates);
    return container;
}

std::string GameboardStateContainer::display(const GameboardState* state) {
    char address[32];
    // The record's address is printed even when it is null, so the null case still names the
    // container.
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(state));
    if (state == nullptr) return std::string("<GameboardStateContainer: ") + address + ">";
    return std::string("<GameboardStateContainer: ") + address + ", \ntypes :\n" +
           stringFromMatrixGameboardState(state->types, *state) + "states :\n" +
           stringFromMatrixGameboardState(state->states, *state) + "subStates :\n" +
           stringFromMatrixSubStatesGameboardState(state->subStates, true, *state);
}

std::string GameboardStateContainer::stringFromMatrixGameboardState(const std::uint8_t* matrix,
                                                                    const GameboardState& state) {
    return stringFromMatrixSubStatesGameboardState(matrix, false, state);
}

std::string GameboardStateContainer::stringFromMatrixSubStatesGameboardState(const std::uint8_t* matrix,
                                                                             bool subStates,
                                                                             const GameboardState& state) {
    // A side above five keeps its layout (entries past the 25th print as blanks) but never reads
    // past the record.
    const unsigned side = state.tileNumberBySide;
    // The vector is zero-filled to side × side and widened to 64-bit entries, as displayMatrix
    // takes them. At most 25 bytes are read, so a 5 × 5 board reads all 25 and a 3 × 3 board reads
    // 9.
    std::vector<std::uint64_t> numbers(side * side, 0);
    const unsigned readable = std::min<unsigned>(side * side, GameboardState::squareCount);
    std::copy(matrix, matrix + readable, numbers.begin());
    return ArrayDisplay::displayMatrix(numbers, subStates);
}

} // namespace velmora
