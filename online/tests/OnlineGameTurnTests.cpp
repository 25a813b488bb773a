// Whole turns between two players of the embedded service: match data, time-outs, the end of the
// match with ratings, forfeit, invitations and rematch.
#include "core/game/Gameboard.h"
#include "core/rules/PlayCheck.h"
#include "kit/gamekit/MatchServiceError.h"
#include "online/game/OnlineGameExport.h"
#include "online/tests/OnlineGameTestSupport.h"

namespace velmora::test {
namespace {

using OnlineGameTurns = OnlineGameTest;

TEST_F(OnlineGameTurns, ATurnTravelsAsMatchDataWithTheDocumentInside) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(ann, bob);
    auto annGame = ann.game(matchID);
    ASSERT_TRUE(annGame);
    EXPECT_TRUE(annGame->isYourTurn());
    EXPECT_TRUE(annGame->isCurrentPlayerCreator());
    EXPECT_EQ(annGame->localPlayer(), annGame->onlinePlayer1());

    // Two plays in a row: the second send waits for the first, so neither is refused as stale.
    play(annGame, {{0, 3}, {1, 4}});
    settle();
    settle();
    EXPECT_FALSE(annGame->isYourTurn());
    EXPECT_TRUE(annGame->isOpponentTurn());
    const auto& sent = annGame->match();
    ASSERT_TRUE(sent.currentParticipant());
    EXPECT_EQ(sent.currentParticipant()->playerID, bob.playerID());
    ASSERT_TRUE(sent.turnDeadline);
    EXPECT_NEAR(*sent.turnDeadline - now(), OnlineCenter::defaultTurnTimeout(), 5);

    auto bobGame = accepted(bob, matchID);
    ASSERT_TRUE(bobGame);
    bobGame->update();
    settle();
    EXPECT_TRUE(bobGame->isYourTurn());
    EXPECT_FALSE(bobGame->isCurrentPlayerCreator());
    EXPECT_EQ(bobGame->creatorID(), ann.playerID());
    EXPECT_EQ(bobGame->localPlayer(), bobGame->onlinePlayer2());
    EXPECT_EQ(bobGame->opponent()->title(), "Ann");
    EXPECT_EQ(stateAt(*bobGame, 0, 3), TileStatePlayer1);
    EXPECT_EQ(stateAt(*bobGame, 1, 4), TileStatePlayer1);
    EXPECT_EQ(bobGame->ruler()->playerTurn(), 1u);
    EXPECT_TRUE(bobGame->matchDataIncludeExport());
    EXPECT_EQ(bobGame->exportDictionary(), annGame->exportDictionary());
    EXPECT_EQ(bobGame->exportIdentifier(), annGame->exportIdentifier());

    // Bob's answer comes back to Ann the same way.
    play(bobGame, {{4, 1}, {3, 0}});
    settle();
    annGame->update();
    settle();
    EXPECT_TRUE(annGame->isYourTurn());
    EXPECT_EQ(stateAt(*annGame, 4, 1), TileStatePlayer2);
    EXPECT_EQ(annGame->ruler()->playerTurn(), 0u);
    EXPECT_EQ(replays->uploads, 0);
}

// The game screen opens from this answer and shows the names it finds: both must be there.
TEST_F(OnlineGameTurns, ANewMatchNamesBothPlayersWhenItIsAdded) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    std::optional<kit::TurnBasedMatch> created;
    ann.service->findMatch(VLMatchRequest::inviting(bob.playerID()),
                           [&](auto match, auto) { created = match; });
    settle();
    ASSERT_TRUE(created);
    std::vector<std::string> titles;
    ann.games->addGame(*created, [&](std::shared_ptr<OnlineGame> game, std::optional<kit::Error> error) {
        ASSERT_FALSE(error) << error->message;
        titles = {game->onlinePlayer1()->title(), game->onlinePlayer2()->title()};
    });
    settle();
    EXPECT_EQ(titles, (std::vector<std::string>{"Ann", "Bob"}));
}

TEST_F(OnlineGameTurns, PlaysAreRefusedOnTheOpponentsTurn) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(ann, bob);
    auto bobGame = accepted(bob, matchID);
    ASSERT_TRUE(bobGame);
    EXPECT_EQ(bobGame->ruler()->canRegularPlayAtPosition({3, 0}), RegularPlayCheckNotAdjacent);
    EXPECT_EQ(bobGame->ruler()->canSpecialPlayAtPosition({4, 0}), SpecialPlayCheckUnfortifiable);
    EXPECT_FALSE(bobGame->localPlayer()->allowUserInteraction() && bobGame->isYourTurn());
}

TEST_F(OnlineGameTurns, TheDocumentLeavesTheMatchDataOnceItNoLongerFitsAndStaysOut) {
    dataLimit = 6000;
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(ann, bob);
    auto annGame = ann.game(matchID);
    ASSERT_TRUE(annGame);
    auto bobGame = accepted(bob, matchID);
    ASSERT_TRUE(bobGame);

    bool wentOut = false;
    std::vector<TilePosition> annPlays{{0, 3}, {1, 4}, {0, 2}, {2, 4}, {0, 1}, {3, 4}};
    std::vector<TilePosition> bobPlays{{4, 1}, {3, 0}, {4, 2}, {2, 0}, {4, 3}, {1, 0}};
    for (std::size_t i = 0; i + 1 < annPlays.size(); i += 2) {
        play(annGame, {annPlays[i], annPlays[i + 1]});
        settle();
        wentOut = wentOut || !annGame->matchDataIncludeExport();
        bobGame->update();
        settle();
        EXPECT_EQ(bobGame->matchDataIncludeExport(), annGame->matchDataIncludeExport());
        EXPECT_EQ(bobGame->exportDictionary(), annGame->exportDictionary()) << "turn " << i;
        play(bobGame, {bobPlays[i], bobPlays[i + 1]});
        settle();
        annGame->update();
        settle();
        EXPECT_TRUE(annGame->isYourTurn());
        if (wentOut) {
            EXPECT_FALSE(annGame->matchDataIncludeExport());
        }
    }
    EXPECT_TRUE(wentOut);
    EXPECT_GT(replays->uploads, 0);
    EXPECT_TRUE(replays->documents.contains(annGame->exportIdentifier()));
    EXPECT_TRUE(annGame->isUploaded());
    EXPECT_FALSE(bobGame->isUploaded());
}

// A player's tiles, ramparts and taken kings as its own board shows them.
struct BoardCounts {
    std::uint64_t tiles = 0, ramparts = 0, kings = 0;
    bool operator==(const BoardCounts&) const = default;
};
std::ostream& operator<<(std::ostream& out, const BoardCounts& c) {
    return out << c.tiles << " tiles, " << c.ramparts << " ramparts, " << c.kings << " kings";
}
BoardCounts countsOf(const Player& player) {
    return {player.tiles(), player.ramparts(), player.capturedKings()};
}
BoardCounts countedOnBoard(const OnlineGame& game, unsigned side) {
    const auto* board = game.gameboard()->gameboardStateContainer()->gameboardState();
    BoardCounts counts;
    bool opponentKing = false;
    for (int i = 0; i < board->tileNumberBySide * board->tileNumberBySide; ++i) {
        if (board->states[i] == ownTileForPlayerTurn(side)) ++(isRampart(board->subStates[i]) ? counts.ramparts : counts.tiles);
        opponentKing = opponentKing || board->states[i] == opponentKingForPlayerTurn(side);
    }
    counts.kings = opponentKing ? 0 : 1;
    return counts;
}

// Every read sets the whole board, whose tiles tell the players of each change: the counts read
// with the data must not be counted again on top. Both sides keep the counts of the board they show.
TEST_F(OnlineGameTurns, CountsStayThoseOfTheBoardAfterEveryRead) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(ann, bob);
    auto annGame = ann.game(matchID);
    ASSERT_TRUE(annGame);
    auto bobGame = accepted(bob, matchID);
    ASSERT_TRUE(bobGame);
    const std::vector<TilePosition> annPlays{{0, 3}, {1, 4}, {0, 2}, {2, 4}, {0, 1}, {3, 4}, {1, 3}, {2, 3}};
    const std::vector<TilePosition> bobPlays{{4, 1}, {3, 0}, {4, 2}, {2, 0}, {4, 3}, {1, 0}, {3, 1}, {2, 1}};
    const auto expectBoardsCounts = [&](const std::string& when) {
        for (const auto& game : {annGame, bobGame})
            for (unsigned side = 0; side < 2; ++side) {
                const auto& player = side == 0 ? game->player1() : game->player2();
                EXPECT_EQ(countsOf(*player), countedOnBoard(*game, side))
                    << when << ": " << (game == annGame ? "Ann" : "Bob") << "'s game, side " << side;
            }
    };
    for (std::size_t i = 0; i + 1 < annPlays.size(); i += 2) {
        play(annGame, {annPlays[i], annPlays[i + 1]});
        settle();
        bobGame->update();
        settle();
        ASSERT_TRUE(bobGame->isYourTurn());
        expectBoardsCounts("Ann's turn " + std::to_string(i / 2));
        play(bobGame, {bobPlays[i], bobPlays[i + 1]});
        settle();
        annGame->update();
        settle();
        ASSERT_TRUE(annGame->isYourTurn());
        expectBoardsCounts("Bob's turn " + std::to_string(i / 2));
    }
}

// Counts are read from the board, never from the data: a match stored with inflated counts (as
// reads used to leave them) plays on with the counts its board shows, on both sides of the reader.
TEST_F(OnlineGameTurns, AMatchStoredWithInflatedCountsPlaysOnWithTheBoardsCounts) {
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(ann, bob);
    auto annGame = ann.game(matchID);
    ASSERT_TRUE(annGame);
    auto bobGame = accepted(bob, matchID);
    ASSERT_TRUE(bobGame);
    play(annGame, {{0, 3}, {1, 4}});
    settle();
    bobGame->update();
    settle();
    play(bobGame, {{4, 1}, {3, 0}});
    settle();
    annGame->update();
    settle();
    ASSERT_TRUE(annGame->isYourTurn());

    // Bob's own counts have gone wrong too: the read of Ann's turn counts his side on the board as well.
    bobGame->player2()->setTiles(40);
    bobGame->player2()->setRamparts(9);
    bobGame->player2()->setCapturedKings(1);
    // Ann's turn goes out with the counts a long match used to reach.
    annGame->player1()->setTiles(37);
    annGame->player2()->setTiles(32);
    annGame->player2()->setRamparts(30);
    play(annGame, {{0, 2}, {2, 4}});
    settle();
    std::optional<kit::Error> readError;
    bool answered = false;
    bobGame->updateWithCompletion([&](auto, std::optional<kit::Error> error) {
        readError = error;
        answered = true;
    });
    settle();
    ASSERT_TRUE(answered);
    EXPECT_FALSE(readError) << readError->message;
    ASSERT_TRUE(bobGame->isYourTurn());
    EXPECT_EQ(stateAt(*bobGame, 2, 4), TileStatePlayer1);
    for (unsigned side = 0; side < 2; ++side)
        EXPECT_EQ(countsOf(side == 0 ? *bobGame->player1() : *bobGame->player2()), countedOnBoard(*bobGame, side));
    play(bobGame, {{4, 2}, {2, 0}});
    settle();
    annGame->update();
    settle();
    EXPECT_TRUE(annGame->isYourTurn()) << "the match plays on";
    EXPECT_EQ(stateAt(*annGame, 2, 0), TileStatePlayer2);
}

TEST_F(OnlineGameTurns, AFailedUploadSendsNothing) {
    dataLimit = 100;
    auto ann = signedIn("Ann");
    auto bob = signedIn("Bob");
    const auto matchID = invitation(ann, bob);
    auto annGame = ann.game(matchID);
    ASSERT_TRUE(annGame);
    const auto version = annGame->match().version;
    replays->failUploads = true;
    std::optional<kit::Error> answer;
    annGame->save(SaveKind::MidTurn, [&](std::optional<kit::Error> error) { answer = error; });
    // Tried again a few times before the player hears it failed.
    kit::RunLoop::sharedInstance().advance(30);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->domain, "Replays");
    EXPECT_EQ(replays->uploads, OnlineTurnSender::kRefusedAttempts);
    EXPECT_EQ(annGame->match().version, version);
}

} // namespace
} // namespace velmora::test
