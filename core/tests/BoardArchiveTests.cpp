/*
 * Tests the GameboardStateContainer archive. A round trip keeps every byte of the 25-entry record,
 * including the entries past the side. A side of 6 or -1 fails. Data arrays of the wrong length
 * are cut to 25 entries or filled with zeros.
 */
#include "core/board/GameboardStateContainer.h"
#include "core/board/TileValue.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Only the container class may be decoded in these tests.
const std::vector<kit::ArchiveClass> allowed = {kit::archiveClass<GameboardStateContainer>()};

// Writes what a damaged or hostile archive may hold under the container's class name.
class ForgedContainer : public kit::Archivable {
public:
    // The defaults form a valid 5-by-5 archive with 25 entries in each array. A test changes one
    // field at a time to forge a damaged archive.
    std::int32_t side = 5;
    kit::Data types = kit::Data(25, 1);
    kit::Data states = kit::Data(25, 2);
    kit::Data subStates = kit::Data(25, 3);
    bool withSubStates = true;

    std::string archiveClassName() const override { return "GameboardStateContainer"; }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override {
        coder.encodeInt32("tileNumberBySide", side);
        coder.encodeData("types", types);
        coder.encodeData("states", states);
        // When withSubStates is false the key is left out altogether, which differs from writing
        // an empty data value.
        if (withSubStates) coder.encodeData("subStates", subStates);
    }
};

TEST(BoardArchive, RoundTripIsByteIdentical) {
    GameboardStateContainer original;
    GameboardState& state = *original.gameboardState();
    state.tileNumberBySide = 3;
    for (int i = 0; i < 25; ++i) {
        // Entries past the side are archived too.
        state.types[i] = static_cast<std::uint8_t>(i % 2);
        state.states[i] = static_cast<std::uint8_t>(i % 5);
        state.subStates[i] = static_cast<std::uint8_t>(i * 7);
    }
    const kit::Data bytes = kit::KeyedArchiver::archivedData(original);
    const auto decoded = kit::unarchive<GameboardStateContainer>(bytes, allowed);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_EQ(*decoded.value()->gameboardState(), state);
}

TEST(BoardArchive, DamagedArchivesStayInsideTheRecord) {
    ForgedContainer forged;
    forged.side = 6;
    EXPECT_FALSE(
        kit::unarchive<GameboardStateContainer>(kit::KeyedArchiver::archivedData(forged), allowed).ok());
    forged.side = -1;
    EXPECT_FALSE(
        kit::unarchive<GameboardStateContainer>(kit::KeyedArchiver::archivedData(forged), allowed).ok());

    forged.side = 5;
    forged.types = kit::Data(3, 1);    // short: only its own bytes
    forged.states = kit::Data(400, 2); // long: only the first 25
    forged.withSubStates = false;      // missing: zeros
    const auto decoded =
        kit::unarchive<GameboardStateContainer>(kit::KeyedArchiver::archivedData(forged), allowed);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    // Expected: type 1 in the first three entries, state 2 in all 25, and zero everywhere else,
    // including every sub-state.
    GameboardState expected;
    expected.tileNumberBySide = 5;
    for (int i = 0; i < 3; ++i)
        expected.types[i] = 1;
    for (int i = 0; i < 25; ++i)
        expected.states[i] = 2;
    EXPECT_EQ(*decoded.value()->gameboardState(), expected);
}

// Each kind of value boxes and unboxes to itself. A value of the wrong kind, such as a string for
// a state or a number for a position, unboxes to zero or to a default position.
TEST(TileValue, BoxesAndUnboxes) {
    const TilePosition position = makeTilePosition(-1, 4);
    EXPECT_EQ(TileValue::tilePosition(TileValue::valueWithTilePosition(position)), position);
    EXPECT_EQ(TileValue::tileState(TileValue::valueWithTileState(TileStatePlayer2)), TileStatePlayer2);
    EXPECT_EQ(TileValue::tileSubState(TileValue::valueWithTileSubState(20)), 20);
    EXPECT_EQ(TileValue::tileType(TileValue::valueWithTileType(1)), 1);
    EXPECT_EQ(TileValue::tileState(kit::Value("4")), 0);
    EXPECT_EQ(TileValue::tilePosition(kit::Value(3)), TilePosition{});
}

} // namespace
} // namespace velmora
