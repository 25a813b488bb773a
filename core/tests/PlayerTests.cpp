/*
 * Tests Player and its helpers: the extra-plays ceiling and queue, sides and titles, reset, taking
 * over another player's queue and node, the NodeObject and PlayObject records, and the tile,
 * rampart, king and score counts a player keeps by listening to its own game's tiles.
 * RecordingCard acts as the player's delegate and records every total, delay, plays-left value and
 * score it is told. The count cases make regular plays for player 1 through a LocalGame on a drawn
 * board and then compare both players' counts.
 */
#include "GameTestSupport.h"

#include "core/board/BoardValues.h"

namespace velmora::test {
namespace {

class RecordingCard : public PlayerDelegate {
public:
    // The total is kept together with its delay, so tests can check both the sequence of totals
    // and the last delay.
    void totalPlaysChangedAnimatedDelay(std::uint64_t total, bool, double delay) override {
        totals.push_back(total);
        delays.push_back(delay);
    }
    void playsLeftChanged(std::uint64_t playsLeft) override { left.push_back(playsLeft); }
    void scoreChanged(Player& player) override { scores.push_back(player.score()); }
    std::vector<std::uint64_t> totals, left, scores;
    std::vector<double> delays;
};

using PlayerTest = GameTest;

TEST_F(PlayerTest, ExtraPlaysStayWithinTheCeiling) {
    auto player = Player::make(0, 2, 4);
    auto card = std::make_shared<RecordingCard>();
    player->setDelegate(card);

    // Asking for 5 extra plays is capped at 2, and the total then reads 4.
    player->setTemporaryExtraPlays(5);
    EXPECT_EQ(player->temporaryExtraPlays(), 2u);
    EXPECT_EQ(player->totalPlays(), 4u);

    player->setTemporaryExtraPlays(1);
    player->extraPlaysQueue()->setTemporaryCount(1);
    // Moving the queue's count of 1 by 3 stops at 2, and the card is told of it with the 0.7 delay
    // passed here.
    player->extraPlaysQueue()->offsetTemporaryCount(3, 2, 0.7);
    EXPECT_EQ(player->extraPlaysQueue()->temporaryCount(), 2);
    EXPECT_EQ(card->totals, (std::vector<std::uint64_t>{4, 3, 4})); // next turn's total shown as 4
    EXPECT_DOUBLE_EQ(card->delays.back(), 0.7);

    // Emptying a queue whose count is 0 carries that 0 over, replacing the extra play set earlier.
    player->extraPlaysQueue()->setTemporaryCount(0);
    player->emptyExtraPlaysQueue();
    EXPECT_EQ(player->temporaryExtraPlays(), 0u); // even though it was 1
}

TEST_F(PlayerTest, EmptyingTheQueueMovesEarnedPlaysToTheNextTurn) {
    auto player = Player::make(1, 2, 4);
    // One play earned in the queue moves to the next turn when the queue is emptied, bringing the
    // total to 3.
    player->extraPlaysQueue()->offsetTemporaryCount(1, 2, 0);
    player->emptyExtraPlaysQueue();
    EXPECT_EQ(player->temporaryExtraPlays(), 1u);
    EXPECT_EQ(player->extraPlaysQueue()->temporaryCount(), 0);
    EXPECT_EQ(player->totalPlays(), 3u);
}

TEST_F(PlayerTest, SidesNamesAndStates) {
    auto first = Player::make(0, 2, 4);
    auto second = Player::make(1, 2, 4);
    EXPECT_EQ(first->state(), TileStatePlayer1);
    EXPECT_EQ(first->kingState(), TileStateKingPlayer1);
    EXPECT_EQ(second->state(), TileStatePlayer2);
    EXPECT_EQ(second->kingState(), TileStateKingPlayer2);
    EXPECT_TRUE(second->ownState(TileStateKingPlayer2));
    EXPECT_FALSE(second->ownState(TileStatePlayer1));
    EXPECT_EQ(second->shortTitle(), Localization::sharedInstance().localizedString("short_player_2"));
    EXPECT_FALSE(second->title().empty());
    // A fresh player's last node already carries the player's side as its turn.
    EXPECT_EQ(second->lastNode()->playerTurn(), 1u);
}

TEST_F(PlayerTest, ResetClearsCountsAndTurnState) {
    auto player = Player::make(0, 2, 4);
    player->setTiles(3);
    player->setRamparts(1);
    player->setPlaysLeft(1);
    player->setTemporaryExtraPlays(2);
    player->lastNode()->addPlay(Play{makeTilePosition(1, 1), PlayKindRegular, 0});
    player->extraPlaysQueue()->setTemporaryCount(2);
    player->reset();
    EXPECT_EQ(player->score(), 0u);
    EXPECT_EQ(player->tiles() + player->ramparts() + player->playsLeft() + player->temporaryExtraPlays(), 0u);
    EXPECT_EQ(player->lastNode()->playsCount(), 0u);
    EXPECT_EQ(player->extraPlaysQueue()->temporaryCount(), 0);
}

TEST_F(PlayerTest, UpdateWithPlayerTakesOverQueueAndNodeButNotCounts) {
    auto mine = Player::make(0, 2, 4);
    auto read = Player::make(0, 2, 4);
    read->setPlaysLeft(1);
    read->setTemporaryExtraPlays(1);
    read->setTiles(4);
    read->setRamparts(2);
    // The read player's counts are folded into its score before the takeover, so a nonzero score
    // there makes the zero check below meaningful.
    read->updateScore();
    auto card = std::make_shared<RecordingCard>();
    mine->setDelegate(card);
    // The queue and node are shared rather than copied: the pointers compare equal afterwards.
    mine->updateWithPlayer(*read);
    EXPECT_EQ(mine->extraPlaysQueue(), read->extraPlaysQueue());
    EXPECT_EQ(mine->lastNode(), read->lastNode());
    // Counts are the board's: the read player's stored ones are not taken over.
    EXPECT_EQ(mine->tiles() + mine->ramparts() + mine->score(), 0u);
    // The taken-over queue now reports to its new owner.
    mine->extraPlaysQueue()->offsetTemporaryCount(1, 2, 0);
    // As in the earlier test, one queued play brings the total to 3, and the new delegate is the
    // one told.
    EXPECT_EQ(card->totals.back(), 3u);
}

TEST_F(PlayerTest, NodeObjectKeepsAtMostFourPlays) {
    NodeObject node;
    EXPECT_EQ(node.lastPlay(), Play{});
    // Five plays go in; the record keeps only the first four, x 0 to 3, while lastPlay still
    // returns the fifth at x 4.
    for (int i = 0; i < 5; ++i) node.addPlay(Play{makeTilePosition(i, 0), PlayKindRegular, 0});
    node.setPlayerTurn(1);
    const Node record = node.node();
    EXPECT_EQ(record.count, 4);
    EXPECT_EQ(record.playerTurn, 1u);
    EXPECT_EQ(record.plays[3].position, makeTilePosition(3, 0));
    EXPECT_EQ(node.lastPlay().position, makeTilePosition(4, 0));

    // Building from a record restores all four plays.
    NodeObject copy(record);
    EXPECT_EQ(copy.playsCount(), 4u);
    EXPECT_EQ(copy.node().plays[2], record.plays[2]);
}

TEST_F(PlayerTest, PlayObjectRoundTripsItsPlay) {
    const Play play{makeTilePosition(3, 1), PlayKindSpecial, TileSubStateRampartRight};
    EXPECT_EQ(PlayObject(play).play(), play);
}

// Counting: a fortified tile counts as a rampart, a plain one as a tile, and only this game's board.
struct CountCase {
    const char* name;
    std::vector<const char*> board;
    std::vector<std::pair<int, int>> regularPlays; // by player 1
    // These are the expected counts after the plays: player 1's tiles, ramparts and captured
    // kings, then player 2's tiles and ramparts.
    std::uint64_t tiles1, ramparts1, kings1, tiles2, ramparts2;
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class PlayerCountTest : public GameTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(PlayerCountTest, CountsStayExact) {
    const CountCase& c = GetParam();
    auto local = LocalGame::make(boardFromPicture(c.board));
    // A refused play stops the case, since the counts that follow would then be measured on a
    // different board.
    for (auto [x, y] : c.regularPlays) ASSERT_TRUE(local.regular(x, y));
    EXPECT_EQ(local.player1().tiles(), c.tiles1);
    EXPECT_EQ(local.player1().ramparts(), c.ramparts1);
    EXPECT_EQ(local.player1().capturedKings(), c.kings1);
    EXPECT_EQ(local.player2().tiles(), c.tiles2);
    EXPECT_EQ(local.player2().ramparts(), c.ramparts2);
    // Each tile scores 10, each rampart 20 and each captured king 200: in king_taken, 2 tiles and
    // 1 king give 220.
    EXPECT_EQ(local.player1().score(), 10 * c.tiles1 + 20 * c.ramparts1 + 200 * c.kings1);
    EXPECT_EQ(local.player2().score(), 10 * c.tiles2 + 20 * c.ramparts2);
}

// Kings are never counted as tiles. In board_laid, "a a>" gives player 1 one tile and one rampart.
// In king_taken, playing at (4, 0) beside the a at (3, 0) takes B, leaving player 1 with 2 tiles
// and 1 king and player 2 with nothing.
INSTANTIATE_TEST_SUITE_P(
    Counts, PlayerCountTest,
    ::testing::Values(
        CountCase{"board_laid", {". . b b B", ". . . b^ .", ". . . . .", "a a> . . .", "A . . . ."}, {}, 1, 1, 0, 2, 1},
        CountCase{"steal_plain", {". . . b B", ". . . b .", ". . . . .", ". . . . .", "A a b . ."}, {{2, 4}}, 2, 0, 0, 2, 0},
        // The steal of a fortified tile reports the new owner before the rampart goes.
        CountCase{"steal_fortified", {". . . b B", ". . . b .", ". . . . .", ". . . . .", "A a b^ . ."}, {{2, 4}}, 2, 0, 0, 2, 0},
        // The captured group loses its ramparts on the way.
        CountCase{"capture_fortified",
                  {". . . . B", ". . . . .", ". . . . .", ". b> . . .", "A b b^ a ."}, {{1, 4}}, 4, 0, 0, 0, 0},
        CountCase{"king_taken", {". . . a B", ". . . . .", ". . . . .", ". . . . .", "A . . . ."}, {{4, 0}}, 2, 0, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Two separate games exist in one test, and plays in the other game must leave the local game's
// counts at zero.
TEST_F(PlayerTest, CountsOnlyItsOwnGamesBoard) {
    auto local = LocalGame::make();
    auto other = LocalGame::make();
    ASSERT_TRUE(other.regular(1, 4));
    ASSERT_TRUE(other.regular(2, 4));
    EXPECT_EQ(other.player1().tiles(), 2u);
    EXPECT_EQ(local.player1().tiles(), 0u);

    // A stray tile outside any game changes nobody's count either.
    Tile stray;
    stray.setState(TileStatePlayer1);
    EXPECT_EQ(local.player1().tiles(), 0u);
    EXPECT_EQ(other.player1().tiles(), 2u);
}

TEST_F(PlayerTest, StoppedListeningPlayerCountsNothing) {
    auto local = LocalGame::make();
    // After stopListeningToTiles the play is still applied, but player 1's tile count stays 0.
    local.player1().stopListeningToTiles();
    ASSERT_TRUE(local.regular(1, 4));
    EXPECT_EQ(local.player1().tiles(), 0u);
}

} // namespace
} // namespace velmora::test
