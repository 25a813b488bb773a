/*
 * Rebuilds match data by replaying a scripted game whose seats alternate, so data read back can be
 * checked by rebuilding it and comparing bytes.
 */
#include "TurnLog.h"

#include "server/testing/ScriptedGame.h"

namespace velmora::bench {

std::vector<std::uint8_t> TurnLog::data(int matchNumber, const std::string& creatorID, int turns) {
    matchd::ScriptedGame game(creatorID);
    for (int turn = 0; turn < turns; ++turn)
        game.playQuietTurn(static_cast<unsigned>(turn % 2), matchNumber + turn);
    return game.data();
}

int TurnLog::turnsIn(const std::vector<std::uint8_t>& data) {
    return matchd::ScriptedGame::turnsIn(data);
}

int TurnLog::intactTurns(int matchNumber, const std::string& creatorID, const std::vector<std::uint8_t>& data) {
    const int turns = turnsIn(data);
    // Any byte that differs from the rebuild, made at the turn count the data itself claims, gives
    // 0.
    return data == TurnLog::data(matchNumber, creatorID, turns) ? turns : 0;
}

} // namespace velmora::bench
