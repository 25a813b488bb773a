#pragma once

// How a game ended for one player, as the replay document records it.
namespace velmora {

enum GameOutcome : unsigned {
    GameOutcomeNone = 0,
    GameOutcomeWon = 1,
    GameOutcomeLost = 2,
    GameOutcomeQuit = 3,
    GameOutcomeTimeExpired = 4,
};

} // namespace velmora
