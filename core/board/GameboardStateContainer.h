#pragma once

#include "core/board/GameboardState.h"

#include <cstdint>
#include <string>

// The object that owns one board record, reads and writes its squares and archives it.
namespace velmora {

class GameboardStateContainer {
public:
    GameboardStateContainer() = default;
    explicit GameboardStateContainer(const GameboardState& state)
        : state_(state) {}
    virtual ~GameboardStateContainer() = default;

    // Direct access to the owned record; the container stays its only owner.
    GameboardState* gameboardState() { return &state_; }
    const GameboardState* gameboardState() const { return &state_; }

    unsigned tileNumberBySide() const { return state_.tileNumberBySide; }

    std::uint8_t typeAtPosition(TilePosition position) const { return state_.typeAtPosition(position); }
    std::uint8_t stateAtPosition(TilePosition position) const { return state_.stateAtPosition(position); }
    std::uint8_t subStateAtPosition(TilePosition position) const {
        return state_.subStateAtPosition(position);
    }

    void setTypeAtPosition(std::uint8_t type, TilePosition position) {
        state_.setTypeAtPosition(type, position);
    }
    void setStateAtPosition(std::uint8_t state, TilePosition position) {
        state_.setStateAtPosition(state, position);
    }
    void setSubStateAtPosition(std::uint8_t subState, TilePosition position) {
        state_.setSubStateAtPosition(subState, position);
    }

    void applyChanges(const TileChanges& changes) { state_.applyChanges(changes); }

    // The corner of the king of the player who owns the given state: (0,4) for player 1's king and
    // tiles, (4,0) for anything else.
    static TilePosition kingPositionForState(std::uint8_t state);

    std::string description() const { return display(&state_); }

    // The three matrices of a record: types and states as numbers, sub-states as letters.
    static std::string display(const GameboardState* state);
    static std::string stringFromMatrixGameboardState(const std::uint8_t* matrix,
                                                      const GameboardState& state);
    static std::string stringFromMatrixSubStatesGameboardState(const std::uint8_t* matrix, bool subStates,
                                                               const GameboardState& state);

private:
    GameboardState state_;
};

} // namespace velmora
