#pragma once

#include "core/board/GameboardState.h"
#include "core/board/Play.h"
#include "core/rules/PlayOutcome.h"

#include <string>

// Whether a board record is what one applied play can have made of the board before it. Debug builds
// check every play the rules apply in place; the randomised rule tests check every play in any build.
namespace velmora::BoardConsistency {

// The first way in which `after` is not what `play` by `playerTurn` can have made of `before` with
// the reported outcome, or an empty string. The kings keep their squares, but for the one a regular
// play takes; each player's tile count changes by exactly the tile placed, the tile stolen and the
// tiles captured; a rampart play changes only its own square's sub-state; no empty square gains a
// sub-state. Boards from bad input (several kings, stray sub-states) are judged by what the play
// changed, never by what they held before.
std::string faultAfterPlay(const GameboardState& before, const Play& play, unsigned playerTurn,
                           const PlayOutcome& outcome, const GameboardState& after);

// The first way in which a stored board breaks the board rules, or an empty string: a side of one to
// five squares, every square holding a known piece, at most one king for each player, and both kings
// on the board until the game is over (a taken king ends it). Saved games from disk or from another
// player are judged by it before they can be opened.
std::string faultInStoredBoard(const GameboardState& board, bool gameFinished);

// Aborts with the fault, if there is one. Called only where NDEBUG is not defined.
void requireConsistentAfterPlay(const GameboardState& before, const Play& play, unsigned playerTurn,
                                const PlayOutcome& outcome, const GameboardState& after);

} // namespace velmora::BoardConsistency
