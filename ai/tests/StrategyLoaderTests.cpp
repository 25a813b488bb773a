/*
 * Tests StrategyLoader's listing of .json strategies in a bundle's folder, its draw among them for
 * a level, and its fallback for unreadable or absent strategies. It also covers keyed archiving of
 * AIOpeningStrategy, the shared service, and the shipped strategies played from the map's start
 * board. The StrategyFolder fixture gives each test its own folder under the temp directory, named
 * after the test, so no test sees another's files.
 */
#include "ai/strategy/StrategyLoader.h"

#include "TurnText.h"
#include "core/board/BoardValues.h"
#include "core/services/Services.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A bundle of its own in a fresh folder, removed afterwards.
class StrategyFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name comes from the running test's name, so tests in the fixture never share
        // a folder.
        root_ = fs::temp_directory_path() /
                ("velmora-strategies-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removed first to clear anything left by a run that stopped before TearDown.
        fs::remove_all(root_);
        fs::create_directories(root_ / StrategyLoader::kFolder);
    }
    void TearDown() override { fs::remove_all(root_); }

    // The temporary stream is closed at the end of the statement, so the file is complete before
    // any loader reads it.
    void write(const std::string& file, const std::string& text) {
        std::ofstream(root_ / StrategyLoader::kFolder / file) << text;
    }

    fs::path root_;
};

// Used as the content of every valid strategy file in these tests.
const char* kCornerTarget = R"({"tiles": [0,0,0,0,2, 0,0,0,0,0, 0,0,0,0,0, 3,0,0,0,0, 1,3,0,0,0]})";

// Names are listed sorted and without .json; the text file and the subfolder are both ignored.
TEST_F(StrategyFolder, ListsOnlyJsonFilesAndDrawsAmongThem) {
    write("b-second.json", kCornerTarget);
    write("a-first.json", kCornerTarget);
    write("notes.txt", "not a strategy");
    fs::create_directories(root_ / StrategyLoader::kFolder / "old");
    kit::Bundle bundle(root_);
    kit::Random random(3);
    StrategyLoader loader(bundle, random);

    EXPECT_EQ(loader.strategyNames(), (std::vector<std::string>{"a-first", "b-second"}));
    std::set<std::string> drawn;
    // Twenty draws with seed 3 must reach both strategies.
    for (int i = 0; i < 20; ++i) {
        const auto strategy = loader.pickOpeningStragegyForLevel(AILevel::Medium);
        ASSERT_NE(strategy, nullptr);
        // A drawn strategy carries the level asked for and starts with playerTurn 0.
        EXPECT_EQ(strategy->level(), AILevel::Medium);
        EXPECT_EQ(strategy->playerTurn(), 0u);
        ASSERT_NE(strategy->state(), nullptr);
        EXPECT_EQ(strategy->state()->stateAtPosition(makeTilePosition(1, 4)), TileStatePlayer1);
        drawn.insert(strategy->name());
    }
    EXPECT_EQ(drawn.size(), 2u);

    // The list is read once and kept.
    write("c-third.json", kCornerTarget);
    // The new file is not picked up, because the names were read once and kept.
    EXPECT_EQ(loader.strategyNames().size(), 2u);
}

// An empty folder and a folder that does not exist both give nullptr.
TEST_F(StrategyFolder, NoStrategiesWithoutFiles) {
    kit::Bundle bundle(root_);
    kit::Random random(3);
    StrategyLoader emptyFolder(bundle, random);
    EXPECT_EQ(emptyFolder.pickOpeningStragegyForLevel(AILevel::Hard), nullptr);

    kit::Bundle missing(root_ / "nowhere");
    StrategyLoader missingFolder(missing, random);
    EXPECT_EQ(missingFolder.pickOpeningStragegyForLevel(AILevel::Hard), nullptr);
}

TEST_F(StrategyFolder, AnUnreadableStrategyNeverOpens) {
    write("broken.json", "{ \"tiles\": [3, 3,");
    kit::Bundle bundle(root_);
    kit::Random random(3);
    StrategyLoader loader(bundle, random);
    GameboardState start;
    start.tileNumberBySide = 5;
    start.setStateAtPosition(TileStateKingPlayer1, makeTilePosition(0, 4));
    start.setStateAtPosition(TileStateKingPlayer2, makeTilePosition(4, 0));

    // strategyNamed still returns a strategy for a broken file or an unknown name, but asked for a
    // turn it calls back exactly once, with null.
    for (const std::string name : {"broken", "missing"}) {
        const auto strategy = loader.strategyNamed(name);
        ASSERT_NE(strategy, nullptr);
        int calls = 0;
        GameboardState board = start;
        strategy->nodeWithGameboardStateCountNode(board, 1, [&](const Node* node) {
            ++calls;
            EXPECT_EQ(node, nullptr);
        });
        EXPECT_EQ(calls, 1) << name;
    }
}

TEST(AIStrategyArchive, KeepsItsFieldsAndRefusesABadPlayerTurn) {
    // The default loader reads the shipped strategies rather than a test folder.
    StrategyLoader loader;
    auto strategy = loader.pickOpeningStragegyForLevel(AILevel::Hard);
    ASSERT_NE(strategy, nullptr);
    strategy->setPlayerTurn(1);

    // A round trip through keyed archiving must keep the name, level, player turn and board.
    const auto decoded = kit::KeyedUnarchiver::unarchive<AIOpeningStrategy>(kit::archivedData(*strategy),
                                                                            AIOpeningStrategy::archiveClasses());
    ASSERT_TRUE(decoded.ok());
    const AIOpeningStrategy& copy = *decoded.value();
    EXPECT_EQ(copy.name(), strategy->name());
    EXPECT_EQ(copy.level(), AILevel::Hard);
    EXPECT_EQ(copy.playerTurn(), 1u);
    ASSERT_NE(copy.state(), nullptr);
    EXPECT_EQ(*copy.state()->gameboardState(), *strategy->state()->gameboardState());

    // A player turn of 5 makes decoding fail, so unarchive returns an error.
    strategy->setPlayerTurn(5);
    EXPECT_FALSE(kit::KeyedUnarchiver::unarchive<AIOpeningStrategy>(kit::archivedData(*strategy),
                                                                   AIOpeningStrategy::archiveClasses())
                     .ok());
}

TEST(StrategyLoaderService, IsOneSharedLoaderOfTheBundle) {
    // The service is cleared before and after, so this test neither reuses nor leaves behind a
    // loader for other tests.
    Services::replace<StrategyLoader>(nullptr);
    const auto loader = StrategyLoader::sharedInstance();
    ASSERT_NE(loader, nullptr);
    // A second call returns the same loader.
    EXPECT_EQ(StrategyLoader::sharedInstance(), loader);
    EXPECT_FALSE(loader->strategyNames().empty());
    Services::replace<StrategyLoader>(nullptr);
}

// The shipped strategies: boards from player 1's side whose every target can be reached, for both players.
TEST(ShippedStrategies, OpenTheStartBoardForBothPlayers) {
    StrategyLoader loader;
    ASSERT_FALSE(loader.strategyNames().empty());
    // The start board read from the map; every shipped strategy must open from it.
    const auto start = MapReader().gameboardStateFromMap();
    ASSERT_NE(start, nullptr);

    for (const std::string& name : loader.strategyNames()) {
        const auto strategy = loader.strategyNamed(name);
        ASSERT_NE(strategy->state(), nullptr) << name;
        const GameboardStateContainer& target = *strategy->state();
        ASSERT_EQ(target.tileNumberBySide(), 5u) << name;
        unsigned tiles = 0;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                const TilePosition p = makeTilePosition(x, y);
                const std::uint8_t subState = target.subStateAtPosition(p);
                if (target.stateAtPosition(p) == TileStatePlayer1) {
                    ++tiles;
                    // x < y keeps target tiles strictly on player 1's side, the diagonal excluded.
                    EXPECT_LT(x, y) << name << ": a target tile off player 1's side";
                }
                // Only ramparts facing the opponent's corner are ever offered to the computer player.
                if (subState != TileSubStateNone) {
                    EXPECT_TRUE(subState == TileSubStateRampartUp || subState == TileSubStateRampartRight) << name;
                    EXPECT_EQ(target.stateAtPosition(p), TileStatePlayer1) << name;
                }
            }
        }
        EXPECT_GE(tiles, 3u) << name;

        // Each strategy is played for both sides at Hard; turn stays empty on a null node, so an
        // empty turn means nothing was offered.
        for (unsigned player : {0u, 1u}) {
            strategy->setPlayerTurn(player);
            strategy->setLevel(AILevel::Hard);
            GameboardState board = *start->gameboardState();
            std::string turn;
            strategy->nodeWithGameboardStateCountNode(board, 2, [&](const Node* node) {
                if (node != nullptr) turn = test::turnText(*node);
            });
            EXPECT_FALSE(turn.empty()) << name << " for player " << player;
        }
    }
}

} // namespace
} // namespace velmora
