/*
 * Tests GameStore against a real folder for each test. Games are saved with
 * saveOrUpdateGameEndOfTurn, and then a fresh store over the same folder reads them back, which is
 * how a restart is modelled. File names come from the game's creation second, with a numbered
 * suffix on a clash and an extension chosen by mode. Each game file has a .summary file beside it,
 * and the list reads that summary until gameReadInFull is asked for the whole game. Damaged,
 * crafted and foreign files are skipped with log lines, which the fixture's log hook collects, and
 * notifications are checked for deletes and failed saves.
 */
#include "GameTestSupport.h"
#include "core/board/BoardValues.h"
#include "core/game/GameNotifications.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "core/store/GameStore.h"
#include "core/store/GameSummary.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/foundation/FileIO.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/formats/PropertyList.h"
#include "kit/foundation/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// A store over a private, empty folder; log lines are kept for the tests that expect one.
class GameStoreTest : public GameTest {
protected:
    // Each test gets its own folder, named after the test, and clears whatever an earlier run left
    // there, so every store starts empty. The hook is installed after the base setup so that its
    // lines land in logLines.
    void SetUp() override {
        GameTest::SetUp();
        folder = kit::Paths::data() / "store-tests" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        kit::Log::setCaptureHook([this](kit::LogLevel, const std::string& message) { logLines.push_back(message); });
    }
    void TearDown() override {
        // The hook captures this, so it has to be removed before the fixture goes away.
        kit::Log::setCaptureHook(nullptr);
        GameTest::TearDown();
    }

    // A new store over the same folder stands for a restart: it must read everything back from
    // disk.
    std::shared_ptr<GameStore> freshStore() const { return std::make_shared<GameStore>(folder); }

    // A fixed creation second makes the identifier and the file name predictable, since both are
    // built from it.
    static std::shared_ptr<Game> gameCreatedAt(GameMode mode, double seconds) {
        auto game = Game::make(mode);
        game->setCreatedAt(kit::Date{seconds});
        return game;
    }

    static bool play(Game& game, int x, int y) {
        // Makes a regular play with no sub-state and returns whether the ruler accepted it.
        return game.ruler()->applyPlay(Play{makeTilePosition(x, y), PlayKindRegular, TileSubStateNone});
    }

    fs::path folder;
    std::vector<std::string> logLines;
};

// Returns the identifiers in list order, so whole lists can be compared at once.
std::vector<std::string> identifiersOf(const GameStore::Games& games) {
    std::vector<std::string> identifiers;
    for (const auto& game : games) identifiers.push_back(game->identifier());
    return identifiers;
}

TEST_F(GameStoreTest, GamesOfTheSameSecondGetNumberedIdentifiers) {
    auto store = freshStore();
    const double second = 1700000000;
    const std::string date = kit::formatDate(second, "yyyyMMddHHmmss");
    // Three local games share one second, so the first takes the bare date and the next two take
    // date-1 and date-2.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(gameCreatedAt(GameModeLocal, second), false));
    EXPECT_EQ(identifiersOf(store->localGames()),
              (std::vector<std::string>{date, date + "-1", date + "-2"}));
    // The same second in the other list clashes with nothing.
    auto aiGame = gameCreatedAt(GameModeAI, second);
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(aiGame, false));
    EXPECT_EQ(aiGame->identifier(), date);
    // The numeric suffix is part of the file name, and the mode picks the extension.
    EXPECT_TRUE(fs::exists(folder / (date + "-2.local_game")));
    EXPECT_TRUE(fs::exists(folder / (date + ".ai_game")));
}

TEST_F(GameStoreTest, SavedGamesComeBackInTheirOwnListOldestFirst) {
    auto store = freshStore();
    auto later = gameCreatedAt(GameModeLocal, 1700000300);
    auto earlier = gameCreatedAt(GameModeLocal, 1700000100);
    auto aiGame = gameCreatedAt(GameModeAI, 1700000200);
    // Only the later game has a play, so the board and plays-left checks below show that its full
    // state came back.
    ASSERT_TRUE(play(*later, 1, 4));
    for (const auto& game : {later, earlier, aiGame}) ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, false));

    auto restarted = freshStore();
    const auto& local = restarted->localGames();
    ASSERT_EQ(local.size(), 2u);
    // The list is sorted by creation time, not by save order: earlier was saved second but is
    // listed first.
    EXPECT_EQ(local[0]->identifier(), earlier->identifier());
    EXPECT_EQ(local[1]->identifier(), later->identifier());
    ASSERT_EQ(restarted->aiGames().size(), 1u);
    EXPECT_EQ(restarted->aiGames()[0]->identifier(), aiGame->identifier());
    EXPECT_EQ(restarted->aiGames()[0]->mode(), GameModeAI);

    const auto& resumed = *local[1];
    EXPECT_EQ(resumed.gameboard()->tileStateAtPosition(makeTilePosition(1, 4)), 3u);
    EXPECT_EQ(resumed.player1()->playsLeft(), 1u);
    EXPECT_EQ(resumed.exportIdentifier(), later->exportIdentifier());
    // openedAt comes back from the file set, not left at zero.
    EXPECT_NE(resumed.openedAt().secondsSince1970, 0);
}

TEST_F(GameStoreTest, ANewGameIsStampedOpenedOnFirstReadAndKeepsItsIdentifiersThroughASave) {
    auto store = freshStore();
    auto game = Game::make(GameModeLocal);
    // The run loop clock moves 90 seconds before openedAt is first read, which shows that the
    // stamp is taken on that read and not at creation.
    kit::RunLoop::sharedInstance().advance(90);
    const kit::Date opened = game->openedAt();
    EXPECT_GE(opened.secondsSince1970,
              game->createdAt().secondsSince1970 + 90); // never the oldest of the list
    // Once the game has been opened, it sorts by its opened date.
    EXPECT_EQ(game->dateToSort(), opened);
    kit::RunLoop::sharedInstance().advance(30);
    EXPECT_EQ(game->openedAt(), opened); // stamped once

    // The replay identifier is the document's: its creation minute and five digits.
    const std::string id = game->exportIdentifier();
    EXPECT_EQ(id.size(), 17u) << id;
    EXPECT_EQ(id.substr(0, 12), kit::Value(game->exportDictionary())["timestamp"].asString()) << id;
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;

    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, false));
    auto restarted = freshStore();
    const auto& reloaded = restarted->localGames();
    ASSERT_EQ(reloaded.size(), 1u);
    // The reload keeps the stamped opened date and the replay identifier; neither is stamped or
    // generated again.
    EXPECT_EQ(reloaded[0]->openedAt(), opened);
    EXPECT_EQ(reloaded[0]->exportIdentifier(), id);
}

TEST_F(GameStoreTest, ARenamedFileIsTheGameOfItsNameAndItsSavesStayInIt) {
    auto store = freshStore();
    auto game = gameCreatedAt(GameModeLocal, 1700000000);
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, false));
    // The file is renamed outside the program, so the fresh store must take the identifier from
    // the new file name rather than from the creation date.
    fs::rename(folder / (game->identifier() + ".local_game"), folder / "copied.local_game");

    auto restarted = freshStore();
    ASSERT_EQ(restarted->localGames().size(), 1u);
    EXPECT_EQ(restarted->localGames()[0]->identifier(), "copied");
    auto read = restarted->gameReadInFull(restarted->localGames()[0]);
    ASSERT_TRUE(read);
    auto renamed = *read;
    EXPECT_EQ(renamed->identifier(), "copied");
    ASSERT_TRUE(play(*renamed, 1, 4));
    // The save after a play has to overwrite copied.local_game instead of creating a file named
    // from the date.
    ASSERT_TRUE(restarted->saveOrUpdateGameEndOfTurn(renamed, false));

    std::vector<std::string> files;
    // Only game files count: a summary left by the file's old name is rebuilt or ignored.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() != ".summary") files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"copied.local_game"}) << "the save went to another file";
    auto reread = freshStore();
    ASSERT_EQ(reread->localGames().size(), 1u);
    // The play at (1,4) reached the renamed file.
    EXPECT_EQ(reread->localGames()[0]->gameboard()->tileStateAtPosition(makeTilePosition(1, 4)), 3u);
}

TEST_F(GameStoreTest, DamagedAndForeignFilesAreSkippedWithALogLine) {
    auto store = freshStore();
    auto good = gameCreatedAt(GameModeLocal, 1700000000);
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(good, false));
    // The archive of a good game, used below as the source of damaged copies.
    const kit::Data archive = kit::archivedData(*good);

    // Half of a valid archive, so decoding fails partway through.
    const kit::Data truncated(archive.begin(), archive.begin() + archive.size() / 2);
    const kit::Data garbage = {'n', 'o', 't', ' ', 'a', ' ', 'g', 'a', 'm', 'e'};
    auto aiGame = gameCreatedAt(GameModeAI, 1700000001);
    auto player = Player::make(0);
    ASSERT_TRUE(kit::writeFileAtomically(folder / "truncated.local_game", truncated));
    ASSERT_TRUE(kit::writeFileAtomically(folder / "garbage.local_game", garbage));
    // A valid AI game archive under the .local_game extension, which the local list must still
    // skip.
    ASSERT_TRUE(kit::writeFileAtomically(folder / "other-mode.local_game", kit::archivedData(*aiGame)));
    // A valid archive of a Player, not of a Game.
    ASSERT_TRUE(kit::writeFileAtomically(folder / "a-player.local_game", kit::archivedData(*player)));
    ASSERT_TRUE(kit::writeFileAtomically(folder / "empty.local_game", std::string_view()));
    // A directory carrying the game extension is one more bad entry.
    fs::create_directories(folder / "folder.local_game");
    // Lines logged while these files were written are dropped, so only the reading store's lines
    // are counted: six bad entries and six lines.
    logLines.clear();

    auto restarted = freshStore();
    EXPECT_EQ(identifiersOf(restarted->localGames()), std::vector<std::string>{good->identifier()});
    EXPECT_EQ(logLines.size(), 6u);
}

// A binary property list of dictionaries that each hold the next one twice (one-byte references, four-
// byte offsets): a few hundred bytes that would copy out to 2^levels dictionaries.
kit::Data sharedDictionariesArchive(int levels) {
    // Each level takes the next free index plus one as both of its references, so the level at
    // index 4 + k points twice at index 5 + k. The object pushed after the loop ends the chain.
    std::vector<kit::Data> objects = {{0xD1, 1, 4}, {0x54, '$', 't', 'o', 'p'}, {0x51, 'a'}, {0x51, 'b'}};
    for (int level = 0; level < levels; ++level) {
        // With 60 levels, the largest next is 64, which still fits in the one-byte references.
        const auto next = static_cast<std::uint8_t>(objects.size() + 1);
        objects.push_back({0xD2, 2, 3, next, next});
    }
    objects.push_back({0xD0});
    kit::Data bytes = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    // Each offset is where an object starts, counted from the first byte of the file, header
    // included.
    std::vector<std::uint32_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        bytes.insert(bytes.end(), object.begin(), object.end());
    }
    const auto table = static_cast<std::uint32_t>(bytes.size());
    // Appends value as width bytes, most significant byte first.
    const auto bigEndian = [&bytes](std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    for (auto offset : offsets) bigEndian(offset, 4);
    // The trailer: six zero bytes, the offset width (4) and the reference width (1), then the
    // object count, the top object index (0) and the offset table's position, each in eight bytes.
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(4);
    bytes.push_back(1);
    bigEndian(objects.size(), 8);
    bigEndian(0, 8);
    bigEndian(table, 8);
    return bytes;
}

// Crafted files are refused cheaply and by name: shared containers before any copy is made, and a board
// the rules cannot play on (here: no kings) before the game can be opened.
TEST_F(GameStoreTest, CraftedFilesAreSkippedWithALogLineSayingWhy) {
    auto store = freshStore();
    auto good = gameCreatedAt(GameModeLocal, 1700000000);
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(good, false));

    const auto bomb = sharedDictionariesArchive(60);
    // The file stays under 700 bytes, so it is refused for its shared dictionaries, not for its
    // size.
    ASSERT_LT(bomb.size(), 700u);
    ASSERT_TRUE(kit::writeFileAtomically(folder / "shared.local_game", bomb));

    // The good game's archive is edited as a property list under $top, so only the board changes
    // and the rest is still a valid game.
    kit::Value root = *kit::PropertyList::read(kit::archivedData(*good));
    auto& top = *root.mutableDictionary()->at("$top").mutableDictionary();
    auto& board = *top.at("gameboardState").mutableDictionary();
    const kit::Data original = board.at("states").asData();
    auto states = original;
    // Every king square is set to state 0, and every other square keeps its state.
    for (auto& state : states) state = state == TileStateKingPlayer1 || state == TileStateKingPlayer2 ? 0 : state;
    board["states"] = kit::Value(states);
    ASSERT_TRUE(kit::writeFileAtomically(folder / "no-kings.local_game", kit::PropertyList::writeBinary(root)));
    // A game under way needs both kings; one that is over keeps at least the winner's.
    auto oneKing = original;
    // Player 2's king becomes a player 1 tile, leaving one king on the board.
    std::replace(oneKing.begin(), oneKing.end(), std::uint8_t{TileStateKingPlayer2}, std::uint8_t{TileStatePlayer1});
    board["states"] = kit::Value(oneKing);
    ASSERT_TRUE(kit::writeFileAtomically(folder / "one-king.local_game", kit::PropertyList::writeBinary(root)));
    (*top.at("ruler").mutableDictionary())["gameFinished"] = kit::Value(true);
    ASSERT_TRUE(kit::writeFileAtomically(folder / "one-king-over.local_game", kit::PropertyList::writeBinary(root)));
    logLines.clear();

    auto kept = identifiersOf(freshStore()->localGames());
    // The good game and one-king-over are kept; shared, no-kings and one-king each log one line.
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_NE(std::find(kept.begin(), kept.end(), "one-king-over"), kept.end());
    ASSERT_EQ(logLines.size(), 3u);
    // Returns the first log line that names the file, or an empty string if none does.
    const auto lineAbout = [this](const std::string& file) {
        for (const auto& line : logLines)
            if (line.find(file) != std::string::npos) return line;
        return std::string();
    };
    EXPECT_NE(lineAbout("shared.local_game").find("shared"), std::string::npos) << lineAbout("shared.local_game");
    EXPECT_NE(lineAbout("no-kings.local_game").find("no king"), std::string::npos) << lineAbout("no-kings.local_game");
    EXPECT_NE(lineAbout("/one-king.local_game").find("king missing"), std::string::npos)
        << lineAbout("/one-king.local_game");
}

TEST_F(GameStoreTest, ANewGameNeverTakesTheNameOfASkippedFile) {
    auto store = freshStore();
    const double second = 1700000000;
    const std::string date = kit::formatDate(second, "yyyyMMddHHmmss");
    // A damaged file already has the bare date name, so the new game must take the next name and
    // leave that file alone.
    ASSERT_TRUE(kit::writeFileAtomically(folder / (date + ".local_game"), std::string_view("damaged")));
    auto game = gameCreatedAt(GameModeLocal, second);
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, false));
    EXPECT_EQ(game->identifier(), date + "-1");
    // The damaged file's contents are left unchanged.
    EXPECT_EQ(*kit::readTextFile(folder / (date + ".local_game")), "damaged");
}

TEST_F(GameStoreTest, DeletingRemovesTheFileAndPostsOnce) {
    auto store = freshStore();
    auto game = gameCreatedAt(GameModeAI, 1700000000);
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, false));
    // fileNameForGame gives the name the save used, and pathForGameFile gives the summary beside
    // it.
    const fs::path file = folder / GameStore::fileNameForGame(*game);
    ASSERT_TRUE(fs::exists(file));

    ASSERT_TRUE(fs::exists(GameSummary::pathForGameFile(file)));

    // The log is made after the save, so it holds only what deleteGame posts.
    NotificationLog log;
    store->deleteGame(game);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(GameSummary::pathForGameFile(file)));
    EXPECT_TRUE(store->aiGames().empty());
    EXPECT_EQ(log.names(), std::vector<std::string>{GameStore::kValueChanged});
    // A restart does not bring the deleted game back.
    EXPECT_TRUE(freshStore()->aiGames().empty());
}

TEST_F(GameStoreTest, DeletingAnOnlineGameTouchesNoFile) {
    auto store = freshStore();
    auto online = Game::make(GameModeOnline);
    auto local = gameCreatedAt(GameModeLocal, 1700000000);
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(local, false));
    store->addGame(online);
    // The online game is given the local game's identifier after it is added, so its name matches
    // a file on disk.
    online->setIdentifier(local->identifier()); // even a clashing name must not reach the local file
    store->deleteGame(online);
    EXPECT_TRUE(store->onlineGames().empty());
    EXPECT_TRUE(fs::exists(folder / GameStore::fileNameForGame(*local)));
}

TEST_F(GameStoreTest, RemovingTakesOutThatGameOnlyEvenWithoutIdentifiers) {
    auto store = freshStore();
    auto first = Game::make(GameModeOnline);
    auto second = Game::make(GameModeOnline);
    store->addGame(first);
    store->addGame(second);
    // Both games have empty identifiers, so the removal has to go by the game object and not by
    // its name.
    store->removeGame(*second);
    ASSERT_EQ(store->onlineGames().size(), 1u);
    EXPECT_EQ(store->onlineGames()[0], first);
    EXPECT_FALSE(first->isEqual(*second));
}

TEST_F(GameStoreTest, AFailedWriteIsReportedAndNotAnnounced) {
    fs::create_directories(folder.parent_path());
    // A plain file at the folder's path makes every write into the folder fail.
    std::ofstream(folder) << "a file where the folder should be";
    auto store = freshStore();
    auto game = gameCreatedAt(GameModeLocal, 1700000000);
    NotificationLog log;
    logLines.clear();
    EXPECT_FALSE(store->saveOrUpdateGameEndOfTurn(game, false));
    EXPECT_TRUE(log.names().empty());
    EXPECT_FALSE(logLines.empty());
    fs::remove(folder);
}

TEST_F(GameStoreTest, ADecodedGameKeepsItsTurnQuietlyAndCountsTilesAgain) {
    auto store = freshStore();
    auto game = gameCreatedAt(GameModeLocal, 1700000000);
    ASSERT_TRUE(play(*game, 1, 4));
    ASSERT_TRUE(play(*game, 2, 4));
    drain(); // the turn passes to player 2
    // playerTurn counts from 0, so 1 is player 2.
    ASSERT_EQ(game->ruler()->playerTurn(), 1u);
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, true));

    // The log is made before the fresh store reads the file, so any turn change posted while
    // decoding would be caught.
    NotificationLog log;
    auto resumed = freshStore()->localGames().at(0);
    drain();
    for (const auto& name : log.names()) {
        EXPECT_NE(name, GameNotifications::playerTurnWillChange);
        EXPECT_NE(name, GameNotifications::playerTurnDidChange);
    }
    EXPECT_EQ(resumed->ruler()->playerTurn(), 1u);
    // Player 1's tiles are counted again from the board: its two plays give 2.
    EXPECT_EQ(resumed->player1()->tiles(), 2u);
    // A play by player 2 shows that the side to move also has live counts after loading.
    ASSERT_TRUE(play(*resumed, 3, 0));
    EXPECT_EQ(resumed->player2()->tiles(), 1u);
    EXPECT_EQ(resumed->player2()->playsLeft(), 1u);
}

// A save holds the plays made, never a drag's preview: a rampart dragged while the file is written
// is saved as its square was before the drag (the file stays one a player can open), the drag goes on
// on the board, and the rampart it lands on is in the next save.
TEST_F(GameStoreTest, ASaveDuringARampartDragHoldsOnlyThePlaysMade) {
    const TilePosition dragged = makeTilePosition(1, 4);
    // Runs once with no rampart and once with an up rampart on the dragged square, as the square's
    // state before the drag.
    for (const std::uint8_t before : {std::uint8_t{TileSubStateNone}, std::uint8_t{TileSubStateRampartUp}}) {
        SCOPED_TRACE(static_cast<int>(before));
        fs::remove_all(folder);
        auto store = freshStore();
        auto game = gameCreatedAt(GameModeLocal, 1700000000);
        ASSERT_TRUE(play(*game, 1, 4));
        auto tile = game->gameboard()->tileAtPosition(dragged);
        // To put a rampart there first, player 1 sets it, and then player 2's two plays hand the
        // turn back.
        if (before != TileSubStateNone) {
            tile->panToSubState(before); // the special play ends player 1's first turn
            drain();
            ASSERT_TRUE(play(*game, 3, 0));
            ASSERT_TRUE(play(*game, 4, 1));
            drain();
        }
        ASSERT_EQ(game->ruler()->playerTurn(), 0u);
        ASSERT_EQ(game->gameboard()->tileSubStateAtPosition(dragged), before);

        // The drag is left open while the save runs.
        tile->panToSubState(TileSubStateDragLeft);
        ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, false));
        // Saving does not cancel the drag on the live board.
        EXPECT_EQ(game->gameboard()->tileSubStateAtPosition(dragged), TileSubStateDragLeft);
        {
            auto saved = freshStore()->localGames();
            ASSERT_EQ(saved.size(), 1u);
            EXPECT_EQ(saved[0]->gameboard()->tileSubStateAtPosition(dragged), before);
            // The rampart count read back matches the square as saved: 1 only when the square
            // already held a rampart.
            EXPECT_EQ(saved[0]->player1()->ramparts(), before == TileSubStateNone ? 0u : 1u);
        }

        // Releasing onto a left rampart finishes the play, and drain lets it settle before the
        // next save.
        tile->panToSubState(TileSubStateRampartLeft);
        drain();
        ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, false));
        auto saved = freshStore()->localGames();
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0]->gameboard()->tileSubStateAtPosition(dragged), TileSubStateRampartLeft);
        EXPECT_EQ(saved[0]->player1()->ramparts(), 1u);
    }
}

// The counts of a file are never trusted: counts gone wrong (as an older program could save them)
// load as the board's, and so does the score.
TEST_F(GameStoreTest, AGameSavedWithCountsThatDisagreeWithItsBoardLoadsWithTheBoardsCounts) {
    auto store = freshStore();
    auto game = gameCreatedAt(GameModeLocal, 1700000000);
    ASSERT_TRUE(play(*game, 1, 4));
    ASSERT_TRUE(play(*game, 2, 4));
    drain();
    for (const auto& player : {game->player1(), game->player2()}) {
        // The counts are set to values this board cannot give, and updateScore folds them into the
        // score, so the file holds wrong counts and a wrong score.
        player->setTiles(37);
        player->setRamparts(12);
        player->setCapturedKings(1);
        player->updateScore();
    }
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, true));

    auto loaded = freshStore()->localGames();
    ASSERT_EQ(loaded.size(), 1u);
    struct Expected {
        std::uint64_t tiles, ramparts, kings, score;
    };
    // Player 1's two plays give it 2 tiles, and player 2 has none. The saved 37, 12 and 1 must all
    // be gone, and the score must follow the board's counts.
    const Expected expected[2] = {{2, 0, 0, 20}, {0, 0, 0, 0}};
    for (unsigned side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const auto& player = side == 0 ? loaded[0]->player1() : loaded[0]->player2();
        EXPECT_EQ(player->tiles(), expected[side].tiles);
        EXPECT_EQ(player->ramparts(), expected[side].ramparts);
        EXPECT_EQ(player->capturedKings(), expected[side].kings);
        EXPECT_EQ(player->score(), expected[side].score);
    }
}

TEST_F(GameStoreTest, TheRulerSavesAStoredGameAfterEveryPlay) {
    // No store is passed in, so the automatic save goes through the GameStore service under the
    // real data folder.
    auto game = Game::make(GameModeLocal);
    ASSERT_TRUE(play(*game, 1, 4));
    // The first accepted play gives the game an identifier and saves it.
    ASSERT_FALSE(game->identifier().empty());
    EXPECT_GT(game->lastPlayDate().secondsSince1970, 0);
    const fs::path file = kit::Paths::data() / GameStore::kFolderName / GameStore::fileNameForGame(*game);
    EXPECT_TRUE(fs::exists(file));
    // The game is deleted through the service so that the shared folder is left as it was found.
    Services::gameStore()->deleteGame(game);
}

TEST_F(GameStoreTest, AFailedSaveIsToldOnceAndRetriedAtTheNextPlay) {
    fs::create_directories(folder.parent_path());
    std::ofstream(folder) << "a file where the folder should be";
    // The service store points at the blocked folder, so the ruler's automatic saves fail.
    Services::replace(freshStore());
    auto game = Game::make(GameModeLocal);
    NotificationLog log;
    ASSERT_TRUE(play(*game, 1, 4));
    ASSERT_TRUE(play(*game, 2, 4));
    drain();
    std::vector<std::string> messages;
    // Only gameNotSaved posts are collected: two failing plays must give a single message.
    for (const auto& entry : log.entries)
        if (entry.name == GameNotifications::gameNotSaved)
            messages.push_back(entry.userInfo.at(GameNotifications::messageKey).asString());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(folder.string()), std::string::npos) << "names the folder: " << messages[0];

    // With the folder free again, the next play's save must succeed without being asked for.
    fs::remove(folder);
    ASSERT_TRUE(play(*game, 3, 0));
    EXPECT_TRUE(fs::exists(folder / GameStore::fileNameForGame(*game)));
    // The service is cleared so that later tests do not use this folder.
    Services::replace(std::shared_ptr<GameStore>());
}

TEST_F(GameStoreTest, AFolderThatCannotBeListedIsLogged) {
    fs::create_directories(folder.parent_path());
    std::ofstream(folder) << "a file where the folder should be";
    // Listing a path that is a file fails and is logged once.
    EXPECT_TRUE(freshStore()->localGames().empty());
    EXPECT_EQ(logLines.size(), 1u);
    logLines.clear();
    fs::remove(folder);
    EXPECT_TRUE(freshStore()->localGames().empty()); // no folder yet: a first run, nothing to say
    EXPECT_TRUE(logLines.empty());
}

// A date no calendar shows is damage: the game is skipped, never turned into a 24-digit identifier.
TEST_F(GameStoreTest, GamesWithDatesOutsideTheCalendarAreDamaged) {
    auto store = freshStore();
    auto game = gameCreatedAt(GameModeLocal, 1700000000);
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, false));
    const kit::Data archive = kit::archivedData(*game);
    for (const char* key : {"createdAt", "openedAt", "lastPlayDate"}) {
        // Each date key is written in turn with a huge, a hugely negative and a NaN date.
        for (double bad : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN()}) {
            kit::Value root = *kit::PropertyList::read(archive);
            (*(*root.mutableDictionary())["$top"].mutableDictionary())[key] = kit::Value(kit::Date{bad});
            ASSERT_TRUE(kit::writeFileAtomically(folder / "bad.local_game", kit::PropertyList::writeBinary(root)));
            // Only the good game is listed each time; the bad file is skipped.
            EXPECT_EQ(identifiersOf(freshStore()->localGames()), std::vector<std::string>{game->identifier()})
                << key << " " << bad;
        }
    }
    fs::remove(folder / "bad.local_game");

    // Written out of range, a date is kept at the calendar's end, so the game stays readable.
    auto farFuture = gameCreatedAt(GameModeLocal, 1e300);
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(farFuture, false));
    EXPECT_EQ(farFuture->identifier(), kit::formatDate(kit::Date::kLatest, "yyyyMMddHHmmss"));
    // Both the good game and the one with the clamped date read back.
    EXPECT_EQ(freshStore()->localGames().size(), 2u);
}

TEST_F(GameStoreTest, AStoredGameKeepsItsReplayFromTheStartingPositionOn) {
    auto store = freshStore();
    auto game = gameCreatedAt(GameModeLocal, 1700000000);
    // The replay's board list from the export; its length counts positions, starting with the
    // first one.
    auto states = [](Game& g) { return kit::Value(g.exportDictionary())["gameboard_states"]; };
    ASSERT_EQ(states(*game).size(), 1u); // the starting position
    EXPECT_TRUE(kit::Value(game->exportDictionary())["gameboard"].isDictionary());

    ASSERT_TRUE(play(*game, 1, 4));
    ASSERT_EQ(states(*game).size(), 2u);
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, true));

    auto restarted = freshStore();
    auto resumed = *restarted->gameReadInFull(restarted->localGames().at(0));
    // The resumed replay matches the saved one, and new plays are appended to it.
    EXPECT_EQ(states(*resumed), states(*game));
    ASSERT_TRUE(play(*resumed, 2, 4));
    EXPECT_EQ(states(*resumed).size(), 3u);
}

TEST_F(GameStoreTest, TheListReadsSummariesAndTheWholeGameOnlyWhenOpened) {
    auto store = freshStore();
    auto game = gameCreatedAt(GameModeLocal, 1700000000);
    ASSERT_TRUE(play(*game, 1, 4));
    ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, true));
    const fs::path file = folder / GameStore::fileNameForGame(*game);
    // The saved bytes are kept so the test can show that the refused save below writes nothing.
    const kit::Data saved = *kit::readFile(file);

    auto restarted = freshStore();
    auto listed = restarted->localGames().at(0);
    // The listed game comes from the summary: it has no replay, yet it has the board, dates and
    // counts the row needs.
    EXPECT_FALSE(listed->isReadInFull());
    EXPECT_TRUE(listed->exportDictionary().empty());
    EXPECT_EQ(listed->identifier(), game->identifier());
    EXPECT_EQ(listed->openedAt(), game->openedAt());
    EXPECT_EQ(listed->gameboard()->tileStateAtPosition(makeTilePosition(1, 4)), 3u);
    EXPECT_EQ(listed->player1()->playsLeft(), game->player1()->playsLeft());

    // Saving what the list read would lose the replay: refused, the file untouched.
    EXPECT_FALSE(restarted->saveOrUpdateGameEndOfTurn(listed, true));
    EXPECT_EQ(*kit::readFile(file), saved);

    NotificationLog log;
    // Reading in full swaps the listed row for the whole game and posts kValueChanged once; a
    // second call on the full game returns it unchanged.
    auto full = restarted->gameReadInFull(listed);
    ASSERT_TRUE(full);
    EXPECT_TRUE((*full)->isReadInFull());
    EXPECT_EQ(kit::Value((*full)->exportDictionary()), kit::Value(game->exportDictionary()));
    EXPECT_EQ((*full)->identifier(), game->identifier());
    EXPECT_EQ(restarted->localGames(), GameStore::Games{*full}) << "the whole game takes its row's place";
    EXPECT_EQ(std::ranges::count(log.names(), GameStore::kValueChanged), 1);
    EXPECT_EQ(*restarted->gameReadInFull(*full), *full);
    // Only the game read in full can be saved.
    ASSERT_TRUE(restarted->saveOrUpdateGameEndOfTurn(*full, true));
}

TEST_F(GameStoreTest, TheGameFileOutranksAMissingDamagedOrStaleSummary) {
    // Each case spoils the newer game's summary in its own way after that game's second save.
    struct Case {
        const char* name;
        std::function<void(const fs::path& summary, const kit::Data& older, const kit::Data& other)> spoil;
    };
    const Case cases[] = {
        {"missing", [](const fs::path& summary, auto&, auto&) { fs::remove(summary); }},
        {"damaged", [](const fs::path& summary, auto&, auto&) {
             ASSERT_TRUE(kit::writeFileAtomically(summary, std::string_view("not a summary")));
         }},
        {"of the game before its last save", [](const fs::path& summary, const kit::Data& older, auto&) {
             ASSERT_TRUE(kit::writeFileAtomically(summary, older));
         }},
        {"of another game", [](const fs::path& summary, auto&, const kit::Data& other) {
             ASSERT_TRUE(kit::writeFileAtomically(summary, other));
         }},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder);
        auto store = freshStore();
        // other is created earlier, so it is listed first, and it supplies a summary of a
        // different game.
        auto other = gameCreatedAt(GameModeLocal, 1600000000);
        ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(other, true));
        auto game = gameCreatedAt(GameModeLocal, 1700000000);
        ASSERT_TRUE(play(*game, 1, 4));
        ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, true));
        const fs::path file = folder / GameStore::fileNameForGame(*game);
        const fs::path summary = GameSummary::pathForGameFile(file);
        // The summary as it was after the first play, before the play at (0,3).
        const kit::Data older = *kit::readFile(summary);
        const kit::Data ofOther = *kit::readFile(GameSummary::pathForGameFile(folder / GameStore::fileNameForGame(*other)));
        // The play at (0,3) makes the older summary stale.
        ASSERT_TRUE(play(*game, 0, 3));
        ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, true));
        c.spoil(summary, older, ofOther);

        auto restarted = freshStore();
        ASSERT_EQ(restarted->localGames().size(), 2u) << c.name;
        // Index 1 is the newer game, because the list is oldest first.
        const auto& listed = restarted->localGames()[1];
        EXPECT_EQ(listed->identifier(), game->identifier()) << c.name;
        // The play at (0,3) shows that the row came from the game file and not from the spoiled
        // summary.
        EXPECT_EQ(listed->gameboard()->tileStateAtPosition(makeTilePosition(0, 3)), 3u) << c.name;
        EXPECT_FALSE(listed->isReadInFull()) << c.name << ": the list keeps no replay";
        EXPECT_TRUE(listed->exportDictionary().empty()) << c.name;
        // Made again from the game, so the next start reads it.
        EXPECT_TRUE(GameSummary::readForGameFile(file, GameModeLocal)) << c.name;
    }
}

TEST_F(GameStoreTest, StoredGamesAreReadASliceAtATimeTheFileSavedLastFirst) {
    auto store = freshStore();
    std::vector<std::shared_ptr<Game>> games;
    for (double created : {1700000300.0, 1700000100.0, 1700000200.0}) {
        games.push_back(gameCreatedAt(GameModeLocal, created));
        ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(games.back(), true));
    }
    // The game created first was saved last.
    const auto now = fs::file_time_type::clock::now();
    // games[0] gets the oldest write time, 10 hours back, and games[2] the newest, 8 hours back.
    for (std::size_t i = 0; i < games.size(); ++i)
        fs::last_write_time(folder / GameStore::fileNameForGame(*games[i]), now - std::chrono::hours(10 - i));

    auto restarted = freshStore();
    // The first slice reads only the file written last, games[2]; true means more games remain.
    EXPECT_TRUE(restarted->readStoredGamesFor(0));
    EXPECT_EQ(identifiersOf(restarted->storedGamesReadSoFar(GameModeLocal)),
              std::vector<std::string>{games[2]->identifier()});
    // Whoever needs the whole list gets the rest at once, oldest first.
    EXPECT_EQ(identifiersOf(restarted->localGames()),
              (std::vector<std::string>{games[1]->identifier(), games[2]->identifier(), games[0]->identifier()}));
    // Nothing is left to read, so the call returns false.
    EXPECT_FALSE(restarted->readStoredGamesFor(0));
}

TEST_F(GameStoreTest, AFirstSliceReadsTheGamesAskedForWhateverTheTime) {
    auto store = freshStore();
    for (double created : {1700000100.0, 1700000200.0, 1700000300.0})
        ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(gameCreatedAt(GameModeLocal, created), true));
    auto restarted = freshStore();
    // The second argument asks for two games in the first slice.
    EXPECT_TRUE(restarted->readStoredGamesFor(0, 2));
    EXPECT_EQ(restarted->storedGamesReadSoFar(GameModeLocal).size(), 2u);
    EXPECT_FALSE(restarted->readStoredGamesFor(0, 5)) << "asking for more than remain reads what remains";
    EXPECT_EQ(restarted->storedGamesReadSoFar(GameModeLocal).size(), 3u);
}

TEST_F(GameStoreTest, SummariesOfGameFilesRemovedOutsideTheProgramAreCleanedWhenTheListIsRead) {
    auto store = freshStore();
    auto kept = gameCreatedAt(GameModeLocal, 1700000000);
    auto deletedLocal = gameCreatedAt(GameModeLocal, 1700000100);
    auto deletedAI = gameCreatedAt(GameModeAI, 1700000200);
    auto renamed = gameCreatedAt(GameModeAI, 1700000300);
    for (const auto& game : {kept, deletedLocal, deletedAI, renamed})
        ASSERT_TRUE(store->saveOrUpdateGameEndOfTurn(game, false));
    const auto fileOf = [&](const std::shared_ptr<Game>& game) { return folder / GameStore::fileNameForGame(*game); };
    // Two files are deleted and one is renamed outside the program; their old summaries must go,
    // and moved.ai_game gets a summary of its own.
    fs::remove(fileOf(deletedLocal));
    fs::remove(fileOf(deletedAI));
    fs::rename(fileOf(renamed), folder / "moved.ai_game");
    // Not a stored game's summary: not this list's to judge.
    ASSERT_TRUE(kit::writeFileAtomically(folder / "notes.txt.summary", std::string_view("mine")));

    auto restarted = freshStore();
    EXPECT_EQ(restarted->localGames().size(), 1u);
    EXPECT_EQ(restarted->aiGames().size(), 1u);
    std::vector<std::string> summaries;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".summary") summaries.push_back(entry.path().filename().string());
    std::sort(summaries.begin(), summaries.end());
    // What remains is the kept game's summary, one made for the renamed file, and the foreign one.
    EXPECT_EQ(summaries, (std::vector<std::string>{GameStore::fileNameForGame(*kept) + ".summary",
                                                   "moved.ai_game.summary", "notes.txt.summary"}));
}

TEST_F(GameStoreTest, RestartMakesANewGameWithTheSameOptions) {
    // The options, as they are read back below: AI first, level 2, and 0.7 between moves.
    auto game = Game::make(GameModeAI, true, 2, 0.7);
    game->restartGame(nullptr); // nothing to call: nothing happens
    std::shared_ptr<Game> restarted;
    // The callback receives either the new game or an error; here it must get a game and no error.
    game->restartGame([&](std::shared_ptr<Game> made, std::optional<kit::Error> error) {
        EXPECT_FALSE(error);
        restarted = std::move(made);
    });
    ASSERT_TRUE(restarted);
    EXPECT_NE(restarted, game);
    EXPECT_EQ(restarted->mode(), GameModeAI);
    EXPECT_TRUE(restarted->aiFirst());
    EXPECT_EQ(restarted->aiLevel(), 2u);
    EXPECT_DOUBLE_EQ(restarted->aiDelayBetweenMoves(), 0.7);
    // playerTurn 1 is the second player, the computer, because aiFirst was set.
    EXPECT_EQ(restarted->ruler()->playerTurn(), 1u); // the computer begins
}

TEST_F(GameStoreTest, EachGameAnnouncesOnlyItsOwnActiveness) {
    auto game = Game::make(GameModeLocal);
    NotificationLog log;
    // setActive posts only kActivenessChanged, with this game as its sender.
    game->setActive(true);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].name, Game::kActivenessChanged);
    EXPECT_EQ(log.entries[0].sender, static_cast<const BaseGame*>(game.get()));
    EXPECT_TRUE(game->isActive());
}

} // namespace
} // namespace velmora::test
