#pragma once

#include "core/board/GameboardState.h"
#include "kit/formats/Archivable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kit {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace kit

// The object that owns one board record, reads and writes its squares and archives it.
namespace velmora {

class GameboardStateContainer : public kit::Archivable {
public:
    static constexpr std::string_view kArchiveClassName = "GameboardStateContainer";

    GameboardStateContainer() = default;
    explicit GameboardStateContainer(const GameboardState& state)
        : state_(state) {}
    ~GameboardStateContainer() override = default;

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

    // Keyed archive: "tileNumberBySide" and the 25 bytes of "types", "states" and "subStates".
    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override;
    // A side above five fails the archive; a data value shorter than 25 bytes fills only its own
    // bytes, the rest stays 0.
    static std::shared_ptr<GameboardStateContainer> initWithCoder(kit::KeyedUnarchiver& coder);

private:
    GameboardState state_;
};

} // namespace velmora
