/*
 * Tests that the game's archivable classes survive a keyed-archive round trip through
 * gameCoreArchiveClasses. Hand-written archives holding impossible values must fail to decode. A
 * game rebuilt from archives saved in the middle of a turn must finish that turn once it is set
 * up. roundTrip encodes and decodes in one step, and HandMade lets a test write any keys under any
 * class name.
 */
#include "GameTestSupport.h"

#include "core/board/BoardValues.h"
#include "core/game/GameArchiveClasses.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

namespace velmora::test {
namespace {

// Returns null and records a test failure with the decoder's message when decoding fails, so
// callers only need ASSERT_TRUE on the result.
template <class T>
std::shared_ptr<T> roundTrip(const kit::Archivable& object) {
    auto decoded = kit::unarchive<T>(kit::archivedData(object), gameCoreArchiveClasses());
    EXPECT_TRUE(decoded.ok()) << decoded.error().message;
    return decoded.ok() ? decoded.value() : nullptr;
}

// An archive written by hand, for values our own classes never write.
class HandMade : public kit::Archivable {
public:
    // keys runs with the archiver at encode time, so each case writes exactly the keys it names
    // and nothing else.
    HandMade(std::string className, std::function<void(kit::KeyedArchiver&)> keys)
        : className_(std::move(className)), keys_(std::move(keys)) {}
    std::string archiveClassName() const override { return className_; }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override { keys_(coder); }

private:
    std::string className_;
    std::function<void(kit::KeyedArchiver&)> keys_;
};

using ArchiveTest = GameTest;

TEST_F(ArchiveTest, NodeObjectKeepsItsTurnAndPlays) {
    Node node;
    node.playerTurn = 1;
    node.append(Play{makeTilePosition(3, 0), PlayKindRegular, 0});
    node.append(Play{makeTilePosition(4, 1), PlayKindSpecial, TileSubStateRampartLeft});
    auto decoded = roundTrip<NodeObject>(NodeObject(node));
    ASSERT_TRUE(decoded);
    const Node back = decoded->node();
    EXPECT_EQ(back.count, 2);
    EXPECT_EQ(back.playerTurn, 1u);
    EXPECT_EQ(back.plays[0], node.plays[0]);
    EXPECT_EQ(back.plays[1], node.plays[1]);
}

// Every integer is written wider than a byte, and the decoded play keeps only the low byte of
// each. So 0x101 gives the special kind, 0x203 gives x 3 and 0x30d gives the right rampart, while
// -1 in y reads back as -1.
TEST_F(ArchiveTest, PlayObjectReadsTheLowBytesOfItsIntegers) {
    HandMade wide("PlayObject", [](kit::KeyedArchiver& coder) {
        coder.encodeInt32("kind", 0x101);
        coder.encodeInt32("position_x", 0x203);
        coder.encodeInt32("position_y", -1);
        coder.encodeInt32("sub_state", 0x30d);
    });
    auto play = roundTrip<PlayObject>(wide);
    ASSERT_TRUE(play);
    EXPECT_EQ(play->play(), (Play{makeTilePosition(3, -1), PlayKindSpecial, TileSubStateRampartRight}));
}

TEST_F(ArchiveTest, PlayerKeepsCountsNamesQueueAndLastTurn) {
    auto player = Player::make(1, 2, 4);
    player->setTitle("Ada");
    player->setShortTitle("A");
    player->setTiles(5);
    player->setRamparts(2);
    player->setCapturedKings(1);
    // The decoded 290 checks that the score updateScore derived from the counts above is what
    // comes back, not a fresh default.
    player->updateScore();
    player->setTemporaryExtraPlays(1);
    player->setPlaysLeft(2);
    player->extraPlaysQueue()->setTemporaryCount(2);
    player->lastNode()->addPlay(Play{makeTilePosition(2, 2), PlayKindRegular, 0});

    auto decoded = roundTrip<Player>(*player);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->playerTurn(), 1u);
    EXPECT_EQ(decoded->title(), "Ada");
    EXPECT_EQ(decoded->shortTitle(), "A");
    EXPECT_EQ(decoded->tiles(), 5u);
    EXPECT_EQ(decoded->ramparts(), 2u);
    EXPECT_EQ(decoded->capturedKings(), 1u);
    EXPECT_EQ(decoded->score(), 290u);
    EXPECT_EQ(decoded->temporaryExtraPlays(), 1u);
    EXPECT_EQ(decoded->playsLeft(), 2u);
    EXPECT_EQ(decoded->totalPlays(), 3u);
    EXPECT_EQ(decoded->extraPlaysQueue()->temporaryCount(), 2);
    EXPECT_EQ(decoded->lastNode()->lastPlay().position, makeTilePosition(2, 2));
    // The decoded queue's delegate must be the decoded player itself, not the player that was
    // archived.
    EXPECT_EQ(decoded->extraPlaysQueue()->delegate().get(), static_cast<ExtraPlaysQueueDelegate*>(decoded.get()));
}

TEST_F(ArchiveTest, RulerComesBackWithItsTurnAndNoNotification) {
    auto ruler = GameRuler::makeAutoSaving();
    ruler->setPlayerTurnQuietly(1, true);
    ruler->setCurrentPlayerRegularPlays(1);
    ruler->setCurrentPlayerSpecialPlays(1);
    ruler->setTurnCount(7);
    ruler->setTotalPlayCount(29);
    ruler->setGameFinished(true);
    ruler->setStartingTime(12.5);
    ruler->setAutoSaveGame(false);
    ruler->setFirstPlayerTurn(1);

    // The log exists before decoding, so any notification posted while the ruler is decoded would
    // show in it.
    NotificationLog log;
    auto decoded = roundTrip<GameRuler>(*ruler);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(decoded->playerTurn(), 1u);
    EXPECT_EQ(decoded->currentPlayerRegularPlays(), 1u);
    EXPECT_EQ(decoded->currentPlayerSpecialPlays(), 1u);
    EXPECT_EQ(decoded->turnCount(), 7u);
    EXPECT_EQ(decoded->totalPlayCount(), 29u);
    EXPECT_TRUE(decoded->isGameFinished());
    EXPECT_DOUBLE_EQ(decoded->startingTime(), 12.5);
    EXPECT_FALSE(decoded->autoSaveGame());
    EXPECT_EQ(decoded->firstPlayerTurn(), 0u); // not stored
    // These per-turn play counts were never set above, yet they come back as 2 and 4.
    EXPECT_EQ(decoded->standardPlayCountByTurn(), 2u);
    EXPECT_EQ(decoded->maxPlayCountByTurn(), 4u);
}

// Each archive holds a single out-of-range or mistyped key under a real class name. Decoding any
// of them must fail as a whole rather than give back an object.
TEST_F(ArchiveTest, ImpossibleValuesMakeTheArchiveFail) {
    const struct {
        const char* name;
        HandMade archive;
    } cases[] = {
        {"turn 7", HandMade("GameRuler", [](kit::KeyedArchiver& coder) { coder.encodeInt64("playerTurn", 7); })},
        {"negative count",
         HandMade("GameRuler", [](kit::KeyedArchiver& coder) { coder.encodeInt64("currentRegularPlays", -1); })},
        {"player turn 2", HandMade("Player", [](kit::KeyedArchiver& coder) { coder.encodeInt64("playerTurn", 2); })},
        {"negative tiles", HandMade("Player", [](kit::KeyedArchiver& coder) { coder.encodeInt64("tiles", -3); })},
        {"queue below zero",
         HandMade("ExtraPlayQueue", [](kit::KeyedArchiver& coder) { coder.encodeInt64("count", -1); })},
        {"text for a count",
         HandMade("Player", [](kit::KeyedArchiver& coder) { coder.encodeString("playsLeft", "two"); })},
        {"node for a queue", HandMade("Player", [](kit::KeyedArchiver& coder) {
             coder.encodeObject("extraPlaysQueue", std::make_shared<NodeObject>());
         })},
    };
    for (const auto& c : cases) {
        auto decoded = kit::unarchive<kit::Archivable>(kit::archivedData(c.archive), gameCoreArchiveClasses());
        EXPECT_FALSE(decoded.ok()) << c.name;
    }
}

// Player 1 uses both plays, and the archives are taken before the scheduled turn change runs. The
// rebuilt game must then end that turn itself once it is set up.
TEST_F(ArchiveTest, GameSavedBeforeItsTurnEndEndsThatTurnWhenSetUp) {
    auto local = LocalGame::make();
    auto counter = std::make_shared<PendingAnimation>();
    Services::gameEventHandlerQueue()->addScheduledGameEventHandler(counter);
    ASSERT_TRUE(local.regular(1, 4));
    ASSERT_TRUE(local.regular(2, 4));
    ASSERT_EQ(local.player1().playsLeft(), 0u);
    const auto savedRuler = kit::archivedData(*local.ruler);
    const auto savedPlayer1 = kit::archivedData(local.player1());
    const auto savedPlayer2 = kit::archivedData(local.player2());
    const auto savedBoard = kit::archivedData(*local.gameboard->gameboardStateContainer());
    Services::gameEventHandlerQueue()->reset(); // the program quit before the turn end ran

    auto game = std::make_shared<BaseGame>();
    auto ruler = kit::unarchive<GameRuler>(savedRuler, gameCoreArchiveClasses());
    auto player1 = kit::unarchive<Player>(savedPlayer1, gameCoreArchiveClasses());
    auto player2 = kit::unarchive<Player>(savedPlayer2, gameCoreArchiveClasses());
    auto board = kit::unarchive<GameboardStateContainer>(savedBoard, gameCoreArchiveClasses());
    ASSERT_TRUE(ruler.ok() && player1.ok() && player2.ok() && board.ok());
    game->setRuler(ruler.value());
    game->setPlayer1(player1.value());
    game->setPlayer2(player2.value());
    game->setGameboard(Gameboard::makeWithGameboard(board.value()));
    // The ruler is given its game only after the game is initialized. The log, made just before
    // setGame, shows that setGame itself posts nothing.
    game->initialize();
    NotificationLog log;
    ruler.value()->setGame(game);
    EXPECT_TRUE(log.entries.empty()); // not inside the set-up

    // Draining runs the deferred turn end. The turn passes to turn 1, player 2, whose two plays
    // are restored, and the will-change and did-change pair is posted.
    drain();
    EXPECT_EQ(ruler.value()->playerTurn(), 1u);
    EXPECT_EQ(game->player2()->playsLeft(), 2u);
    EXPECT_EQ(log.names(),
              (std::vector<std::string>{"PlayerTurnWillChangeNotification", "PlayerTurnDidChangeNotification"}));
    // The decoded players count the decoded board's changes again.
    ASSERT_TRUE(ruler.value()->applyPlay(Play{makeTilePosition(3, 0), PlayKindRegular, 0}));
    // The play at (3, 0) shows up in the decoded player 2's tile count, so the rebuilt player is
    // linked to the rebuilt board.
    EXPECT_EQ(game->player2()->tiles(), 1u);
}

} // namespace
} // namespace velmora::test
