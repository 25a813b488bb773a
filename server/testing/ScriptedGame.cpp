/*
 * Plays a game by script on a copy of the start board and encodes it as match data. Every play is
 * checked with Rules for the given player before it is applied, and the first illegal play stops
 * the turn. play and place count a turn only when all their plays were legal. playQuietTurn picks
 * its plays from the ones Rules lists and always counts a turn. data writes that count as
 * benchTurn, which turnsIn reads back.
 */
#include "server/testing/ScriptedGame.h"

#include "core/game/Gameboard.h"
#include "core/rules/Rules.h"
#include "server/matches/MatchDataRecord.h"

namespace velmora::matchd {

// When the bundle's start board loads, its state is copied; otherwise the game starts from an
// empty board whose side is maxSide.
GameboardState ScriptedGame::startBoard() {
    auto start = Gameboard::loadStartBoard();
    if (start) return *(*start)->gameboardState();
    GameboardState empty;
    empty.tileNumberBySide = GameboardState::maxSide;
    return empty;
}

// Empty data returns 0 without decoding; data that fails to decode or carries no benchTurn also
// gives 0.
int ScriptedGame::turnsIn(const std::vector<std::uint8_t>& data) {
    if (data.empty()) return 0;
    auto record = MatchDataRecord::decode(data);
    return record && record->benchTurn ? static_cast<int>(*record->benchTurn) : 0;
}

ScriptedGame::ScriptedGame(std::string creatorID)
    : creatorID_(std::move(creatorID))
    , board_(startBoard()) {}

// Legality is checked against board_ as it stands, with the regular or special check chosen by the
// play's kind, so an illegal play leaves board_ untouched.
bool ScriptedGame::applyOne(unsigned playerTurn, const Play& play) {
    const bool legal =
        play.kind == PlayKindRegular
            ? Rules::canRegularPlayAtPositionPlayerTurnGameboardState(play.position, playerTurn, board_) ==
                  RegularPlayCheckAllowed
            : Rules::canSpecialPlayAtPositionPlayerTurnGameboardState(play.position, playerTurn, board_) ==
                  SpecialPlayCheckAllowed;
    if (!legal) return false;
    // Rules reads the fixed copy while the callback changes board_ itself.
    const GameboardState before = board_;
    Rules::apply(
        play, false, nullptr, nullptr, playerTurn, before, 0,
        [&](const TileChanges& changes) { board_.applyChanges(changes); }, nullptr, nullptr, nullptr,
        nullptr);
    return true;
}

// Plays before an illegal one stay applied and the turn is not counted: place(0, {a, b}) with b
// illegal leaves a on the board and turns_ unchanged.
bool ScriptedGame::play(unsigned playerTurn, const std::vector<Play>& plays) {
    for (const auto& play : plays)
        if (!applyOne(playerTurn, play)) return false;
    ++turns_;
    return true;
}

bool ScriptedGame::place(unsigned playerTurn, const std::vector<TilePosition>& squares) {
    std::vector<Play> plays;
    for (const auto& square : squares)
        plays.push_back({square, PlayKindRegular, 0});
    return play(playerTurn, plays);
}

// Each of the two rounds lists the quiet plays again from the board the previous play left. With
// seed 3 and ten quiet plays, the index is 3, then (3 + 7) % 10 = 0. Running out of quiet plays
// ends the turn early, but it still counts.
void ScriptedGame::playQuietTurn(unsigned playerTurn, int seed) {
    for (int made = 0; made < 2; ++made) {
        std::vector<Play> quiet;
        Rules::possiblePlaysForPlayerTurnGameboardStateBlock(playerTurn, board_, [&](const Play& play) {
            if (play.kind != PlayKindRegular) return;
            const auto outcome = Rules::outcomeOfPlayPlayerTurnGameboardState(play, playerTurn, board_);
            if (!outcome.capturesKing && !outcome.closesWall) quiet.push_back(play);
        });
        if (quiet.empty()) break;
        applyOne(playerTurn, quiet[static_cast<std::size_t>(seed + made * 7) % quiet.size()]);
    }
    ++turns_;
}

// benchTurn is always written; the replay identifier is written only once one has been set.
std::vector<std::uint8_t> ScriptedGame::data() const {
    MatchDataRecord record;
    record.creatorID = creatorID_;
    record.board = board_;
    record.benchTurn = turns_;
    if (!replayIdentifier_.empty()) record.replayIdentifier = replayIdentifier_;
    return record.encode();
}

} // namespace velmora::matchd
