// The server's referee against forged match data: only legal plays of the player in turn, from the
// stored board, and a win only where the board shows one.
#include "core/board/BoardValues.h"
#include "kit/gamekit/MatchServiceError.h"
#include "server/matches/GameReferee.h"
#include "server/matches/MatchDataRecord.h"
#include "server/testing/ScriptedGame.h"

#include <gtest/gtest.h>

namespace velmora::matchd {
namespace {

TilePosition at(int x, int y) {
    return makeTilePosition(x, y);
}

// Seat 0 is ann and seat 1 is bob, both active; stored becomes the match data as it stands before
// the checked turn.
kit::TurnBasedMatch matchOf(const std::vector<std::uint8_t>& stored) {
    kit::TurnBasedMatch match;
    match.participants = {{std::string("ann"), kit::ParticipantStatus::Active, kit::MatchOutcome::None, {}},
                          {std::string("bob"), kit::ParticipantStatus::Active, kit::MatchOutcome::None, {}}};
    match.matchData = stored;
    return match;
}

// Only a creator and a board, with no turn count or replay identifier, so a forged board is
// encoded like a scripted game's data.
std::vector<std::uint8_t> withBoard(const std::string& creator, const GameboardState& board) {
    return MatchDataRecord{creator, board, std::nullopt, std::nullopt}.encode();
}

// later starts as a copy of ann's first turn and adds bob's reply, so later.data() lies exactly
// one turn past first.data().
TEST(GameRefereeTest, OnlyLegalPlaysOfThePlayerInTurnFollowFromTheStoredBoard) {
    const GameReferee referee(ScriptedGame::startBoard());
    ScriptedGame first("ann");
    ASSERT_TRUE(first.place(0, {at(0, 3), at(1, 4)}));
    ScriptedGame later = first;
    ASSERT_TRUE(later.place(1, {at(4, 1), at(3, 0)}));

    // Each forgery edits the board after ann's turn and sends it under ann's name, as if her plays
    // had led there.
    auto forged = [&](auto change) {
        GameboardState board = first.board();
        change(board);
        return withBoard("ann", board);
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stored;
        std::size_t seat;
        std::vector<std::uint8_t> data;
        bool taken;
    };
    // Each case gives the stored data, the seat that sends, the data sent and whether the referee
    // takes it; stored {} means no turn yet.
    const std::vector<Case> cases{
        {"two plays from the start", {}, 0, first.data(), true},
        {"the opponent's reply", first.data(), 1, later.data(), true},
        {"no play at all", first.data(), 1, first.data(), true},
        {"a tile far from any own tile", {}, 0,
         forged([](GameboardState& b) { b.setStateAtPosition(TileStatePlayer1, at(3, 1)); }), false},
        {"plays of the other side", {}, 1, first.data(), false},
        {"the opponent's king taken from afar", first.data(), 0,
         forged([](GameboardState& b) { b.setStateAtPosition(TileStatePlayer1, at(4, 0)); }), false},
        {"a square made unfortifiable", {}, 0,
         forged([](GameboardState& b) { b.setTypeAtPosition(TileTypeUnfortifiable, at(2, 3)); }), false},
        {"a rampart on an opponent's square", later.data(), 0,
         [&] {
             GameboardState board = later.board();
             board.setSubStateAtPosition(TileSubStateRampartUp, at(4, 1));
             return withBoard("ann", board);
         }(),
         false},
        {"another creator", {}, 0, withBoard("bob", first.board()), false},
        {"data taken back", first.data(), 1, {}, false},
        {"not match data", {}, 0, {1, 2, 3}, false},
    };
    // Every refusal must be an InvalidState error, not another kind of failure.
    for (const auto& c : cases) {
        auto checked = referee.checkPlays(matchOf(c.stored), c.seat, c.data);
        EXPECT_EQ(static_cast<bool>(checked), c.taken) << c.name;
        if (!checked) {
            EXPECT_TRUE(kit::isMatchServiceError(checked.error(), kit::MatchServiceErrorCode::InvalidState))
                << c.name;
        }
    }
}

// Four tiles in one turn are taken. A fifth tile, placed by the same seat as a second turn, makes
// two turns against empty stored data, and that is refused.
TEST(GameRefereeTest, MoreThanOneTurnOfPlaysAtOnceIsRefused) {
    const GameReferee referee(ScriptedGame::startBoard());
    ScriptedGame game("ann");
    ASSERT_TRUE(game.place(0, {at(0, 3), at(0, 2), at(0, 1), at(0, 0)}));
    EXPECT_TRUE(referee.checkPlays(matchOf({}), 0, game.data()));
    ASSERT_TRUE(game.place(0, {at(1, 0)}));
    EXPECT_FALSE(referee.checkPlays(matchOf({}), 0, game.data()));
}

// Six alternating turns still show no winner. Ann's seventh, at (3, 0) and (4, 0), makes
// winnerShown name seat 0.
TEST(GameRefereeTest, TheBoardShowsAWinOnlyWhenAKingIsTaken) {
    const GameReferee referee(ScriptedGame::startBoard());
    ScriptedGame game("ann");
    EXPECT_FALSE(referee.winnerShown(matchOf({}), game.data()));
    ASSERT_TRUE(game.place(0, {at(0, 3), at(0, 2)}));
    ASSERT_TRUE(game.place(1, {at(4, 1), at(4, 2)}));
    ASSERT_TRUE(game.place(0, {at(0, 1), at(0, 0)}));
    ASSERT_TRUE(game.place(1, {at(4, 3), at(4, 4)}));
    ASSERT_TRUE(game.place(0, {at(1, 0), at(2, 0)}));
    ASSERT_TRUE(game.place(1, {at(3, 4), at(2, 4)}));
    EXPECT_FALSE(referee.winnerShown(matchOf({}), game.data()));
    const auto beforeCapture = game.data();
    ASSERT_TRUE(game.place(0, {at(3, 0), at(4, 0)}));
    // With the board before that turn as stored data, the capturing turn must also pass
    // checkPlays.
    EXPECT_EQ(referee.winnerShown(matchOf({}), game.data()), std::optional<std::size_t>(0));
    // The winning turn itself is a legal one.
    EXPECT_TRUE(referee.checkPlays(matchOf(beforeCapture), 0, game.data()));
}

} // namespace
} // namespace velmora::matchd
