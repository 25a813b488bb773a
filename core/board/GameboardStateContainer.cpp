#include "core/board/GameboardStateContainer.h"

#include "core/board/ArrayDisplay.h"
#include "core/board/BoardValues.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace velmora {

TilePosition GameboardStateContainer::kingPositionForState(std::uint8_t state) {
    if (state == TileStateKingPlayer1 || state == TileStatePlayer1) return makeTilePosition(0, 4);
    return makeTilePosition(4, 0);
}

std::string GameboardStateContainer::display(const GameboardState* state) {
    char address[32];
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
    std::vector<std::uint64_t> numbers(side * side, 0);
    const unsigned readable = std::min<unsigned>(side * side, GameboardState::squareCount);
    std::copy(matrix, matrix + readable, numbers.begin());
    return ArrayDisplay::displayMatrix(numbers, subStates);
}

} // namespace velmora
