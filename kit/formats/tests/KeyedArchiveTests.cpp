#include "ArchiveFixtures.h"
#include "kit/formats/PropertyList.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

using namespace kit::testing;

TEST(KeyedArchive, RoundTripsAGameWithNestedObjects) {
    auto original = sampleGame();
    Data bytes = archivedData(*original);
    auto decoded = unarchive<Game>(bytes, gameClasses());
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    const Game& game = **decoded;
    EXPECT_EQ(game.identifier, original->identifier);
    EXPECT_EQ(game.created, original->created);
    ASSERT_TRUE(game.board);
    EXPECT_EQ(game.board->size, 5);
    EXPECT_EQ(game.board->cells, original->board->cells);
    ASSERT_EQ(game.players.size(), 2u);
    EXPECT_EQ(game.players[0]->name, "Ada");
    EXPECT_TRUE(game.players[0]->human);
    EXPECT_DOUBLE_EQ(game.players[1]->rating, -3.0);
    ASSERT_EQ(game.turns.size(), 3u);
    EXPECT_EQ(game.turns[0]->position, -1);
    EXPECT_EQ(game.turns[2]->stamp, -(int64_t(1) << 40) + 2);
    ASSERT_EQ(game.byColour.size(), 2u);
    EXPECT_EQ(game.byColour.at("blue")->name, "Computer");
    EXPECT_EQ(game.options, original->options);
}

} // namespace
} // namespace kit
