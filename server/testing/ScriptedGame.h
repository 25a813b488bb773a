// A game of Velmora played by a script, as match data the server takes: legal plays on the start
// board, written with the creator and the board as the game writes them. For tests and the bench.
#pragma once

#include "core/board/GameboardState.h"
#include "core/board/Play.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::matchd {

class ScriptedGame {
public:
    explicit ScriptedGame(std::string creatorID);

    // Applies the plays of `playerTurn` in order; false (and the rest not played) at the first
    // illegal one.
    bool play(unsigned playerTurn, const std::vector<Play>& plays);
    bool place(unsigned playerTurn, const std::vector<TilePosition>& squares);
    // Two legal tile plays of `playerTurn` that neither take a king nor close a wall, picked by
    // `seed` (fewer when the board has no such plays); counts as one turn.
    void playQuietTurn(unsigned playerTurn, int seed);

    // The game's replay identifier, written into its data as the game does.
    void setReplayIdentifier(std::string identifier) { replayIdentifier_ = std::move(identifier); }
    std::vector<std::uint8_t> data() const;
    const GameboardState& board() const { return board_; }
    GameboardState& board() { return board_; }
    int turns() const { return turns_; }

    // The start board of the game's bundle (an empty 5 × 5 one when it is missing).
    static GameboardState startBoard();
    // The turn count a scripted game's data carries; 0 for empty or other data.
    static int turnsIn(const std::vector<std::uint8_t>& data);

private:
    bool applyOne(unsigned playerTurn, const Play& play);

    std::string creatorID_;
    std::string replayIdentifier_;
    GameboardState board_;
    int turns_ = 0;
};

} // namespace velmora::matchd
