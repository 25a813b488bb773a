/*
 * Tests reading boards from JSON. MapReader reads board files from the test bundle's boards folder
 * into a GameboardStateContainer. BoardFileImport turns file numbers into type, state and
 * sub-state codes. subStateOfRampartCode maps rampart codes with or without the no-side rampart.
 * Bad content gives an all-zero board, while a missing name, a path leaving the folder or an
 * absent tutorial gives null.
 */
#include "core/board/BoardFileImport.h"
#include "core/board/MapReader.h"
#include "core/board/RampartCode.h"
#include "kit/formats/Json.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Parses JSON text, recording a failure and giving an empty value when the text is not valid.
kit::Value json(const char* text) {
    auto parsed = kit::Json::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed ? parsed.value() : kit::Value();
}

class BoardFiles : public testing::Test {
protected:
    // The bundle is rooted at the folder named by VELMORA_TEST_DATA_DIR, and the reader looks
    // board names up inside it.
    kit::Bundle fixtures{VELMORA_TEST_DATA_DIR};
    MapReader reader{fixtures};

    std::shared_ptr<GameboardStateContainer> read(const char* name) {
        return reader.gameboardStateFromFilenameInDirectory(name, "boards");
    }
};

// Entries are read in row order from flat arrays. Codes the tables do not know read as the default
// of each array, as the comments below show.
TEST_F(BoardFiles, ReadsTheThreeArraysWithTheirCodes) {
    const auto board = read("full");
    ASSERT_TRUE(board);
    GameboardState expected;
    expected.tileNumberBySide = 5;
    expected.types[6] = TileTypeUnfortifiable;  // 1
    expected.types[24] = TileTypeUnfortifiable; // an unknown code 7 at entry 12 is normal
    expected.states[4] = TileStateKingPlayer2;
    expected.states[8] = TileStatePlayer2;
    expected.states[9] = TileStatePlayer2;
    expected.states[11] = TileStatePlayer1;
    expected.states[15] = TileStatePlayer1;
    expected.states[20] = TileStateKingPlayer1;        // code 9 at entry 23 is empty, entry 24 is missing
    expected.subStates[8] = TileSubStateRampartDown;   // 3
    expected.subStates[9] = TileSubStateRampartNoSide; // 5
    expected.subStates[11] = TileSubStateRampartRight; // 2
    EXPECT_EQ(*board->gameboardState(), expected);     // code 6 at entry 15 is none
}

// With no board array, the side 3 comes from the length of the tiles array.
TEST_F(BoardFiles, WithoutBoardTheSideComesFromTiles) {
    const auto board = read("tiles_only");
    ASSERT_TRUE(board);
    GameboardState expected;
    expected.tileNumberBySide = 3;
    expected.states[2] = TileStateKingPlayer2;
    expected.states[6] = TileStateKingPlayer1;
    expected.states[8] = TileStatePlayer2; // 4.0 reads as 4; the string "k" as empty
    EXPECT_EQ(*board->gameboardState(), expected);
}

// Malformed, non-object or oversized content still yields a container, holding an all-zero board.
// Only a name that is not found, or one that climbs out of the folder with "..", yields null.
TEST_F(BoardFiles, BadFilesGiveAnEmptyBoardAndMissingOnesNothing) {
    for (const char* name : {"malformed", "not_object", "oversized"}) {
        SCOPED_TRACE(name);
        const auto board = read(name);
        ASSERT_TRUE(board);
        EXPECT_EQ(*board->gameboardState(), GameboardState{});
    }
    EXPECT_EQ(read("no_such_board"), nullptr);
    EXPECT_EQ(reader.gameboardStateFromTutorialWithName("tutorial_0"), nullptr);
    EXPECT_EQ(reader.gameboardStateFromFilenameInDirectory("../boards/full", "boards"), nullptr);
}

TEST(BoardFileReader, SideAndShortArrays) {
    struct Case {
        const char* json;
        unsigned side;
        unsigned typedEntries;   // leading entries whose type is unfortifiable
        unsigned stateEntries;   // leading entries holding a player 1 tile
        unsigned rampartEntries; // leading entries with a rampart up
    };
    // The side is the square root of the board array's length, rounded down: 24 entries give 4, so
    // only 16 entries of each array are used. Shorter arrays fill only their own entries, and a
    // string or object where an array belongs reads as nothing. A non-array or empty board gives
    // side 0 and ignores tiles. Without a board key, the side comes from tiles.
    const Case cases[] = {
        {R"({"board": [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],
             "tiles": [3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3],
             "ramparts": [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]})",
         4, 16, 16, 16},
        {R"({"board": [1,1,1,1], "tiles": [3], "ramparts": [1,1]})", 2, 4, 1, 2},
        {R"({"board": [1,1,1,1], "tiles": "3,3,3", "ramparts": {"a": 1}})", 2, 4, 0, 0},
        {R"({"board": 4, "tiles": [3,3,3,3]})", 0, 0, 0, 0},
        {R"({"board": [], "tiles": [3,3,3,3]})", 0, 0, 0, 0},
        {R"({"tiles": [3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3]})", 5, 0, 25, 0},
        {R"({})", 0, 0, 0, 0},
        {R"("board")", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto container = MapReader::gameboardStateFromDictionary(json(c.json));
        ASSERT_TRUE(container);
        const GameboardState& board = *container->gameboardState();
        EXPECT_EQ(board.tileNumberBySide, c.side);
        for (unsigned i = 0; i < 25; ++i) {
            EXPECT_EQ(board.types[i], i < c.typedEntries ? TileTypeUnfortifiable : TileTypeNormal) << i;
            EXPECT_EQ(board.states[i], i < c.stateEntries ? TileStatePlayer1 : TileStateEmpty) << i;
            EXPECT_EQ(board.subStates[i], i < c.rampartEntries ? TileSubStateRampartUp : TileSubStateNone)
                << i;
        }
    }
}

// typeForNumber knows only code 1, and stateForNumber passes codes 1 to 4 through. Every other
// code reads as zero, including 259, whose low byte would be 3.
TEST(BoardFileReader, CodeTables) {
    using namespace BoardFileImport;
    const std::uint8_t subStates[] = {0, 10, 13, 11, 12, 20, 0};
    for (std::uint64_t code = 0; code < 7; ++code) {
        EXPECT_EQ(typeForNumber(code), code == 1 ? 1 : 0);
        EXPECT_EQ(stateForNumber(code), code >= 1 && code <= 4 ? code : 0);
        EXPECT_EQ(subStateForNumber(code), subStates[code]);
    }
    EXPECT_EQ(stateForNumber(259), TileStateEmpty); // no wrap into a byte
    // Only non-negative numbers count: 2.9 is cut to 2, while -1, null, booleans, strings and
    // nested arrays read as 0.
    EXPECT_EQ(statesFromFlatMatrix(json(R"([1, -1, 2.9, null, true, "2", [2]])")),
              (std::vector<std::uint8_t>{1, 0, 2, 0, 0, 0, 0}));
    // An object in place of an array gives no result at all, not an empty list.
    EXPECT_FALSE(typesFromFlatMatrix(json(R"({"board": [1]})")).has_value());
    // 8 entries give side 2 and 9 give side 3, by the rounded-down square root. A non-array gives
    // 0.
    EXPECT_EQ(MapReader::tileNumberBySideFromFileArray(json("[0,0,0,0,0,0,0,0]")), 2u);
    EXPECT_EQ(MapReader::tileNumberBySideFromFileArray(json("[0,0,0,0,0,0,0,0,0]")), 3u);
    EXPECT_EQ(MapReader::tileNumberBySideFromFileArray(json("7")), 0u);
}

// The bundled start board has side 5, the two kings in opposite corners and no other piece. Its
// square types are symmetric across the main diagonal and under a half turn.
TEST(BoardFileReader, TheStartBoardOfTheBundle) {
    const auto board = MapReader().gameboardStateFromMap();
    ASSERT_TRUE(board);
    const GameboardState& state = *board->gameboardState();
    EXPECT_EQ(state.tileNumberBySide, 5);
    EXPECT_EQ(state.stateAtPosition(makeTilePosition(0, 4)), TileStateKingPlayer1);
    EXPECT_EQ(state.stateAtPosition(makeTilePosition(4, 0)), TileStateKingPlayer2);
    int pieces = 0;
    for (std::uint8_t s : state.states)
        pieces += s != TileStateEmpty;
    EXPECT_EQ(pieces, 2);
    for (std::uint8_t s : state.subStates)
        EXPECT_EQ(s, TileSubStateNone);
    // The board is the same seen from either player.
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(state.typeAtPosition(makeTilePosition(x, y)),
                      state.typeAtPosition(makeTilePosition(y, x)));
            EXPECT_EQ(state.typeAtPosition(makeTilePosition(x, y)),
                      state.typeAtPosition(makeTilePosition(4 - x, 4 - y)));
        }
    }
}

// Codes 1 to 4 map to the four sided ramparts either way. Code 5 gives the no-side rampart only
// when NoSideRampartCode::Read is passed, and every other code gives 0.
TEST(RampartCode, OnlyBoardFilesReadTheNoSideRampart) {
    struct Case {
        std::uint64_t code;
        std::uint8_t sided;
        std::uint8_t boardFile;
    };
    for (const auto& c : {Case{0, 0, 0}, Case{1, 10, 10}, Case{2, 13, 13}, Case{3, 11, 11}, Case{4, 12, 12},
                          Case{5, 0, 20}, Case{6, 0, 0}, Case{10, 0, 0}, Case{20, 0, 0}}) {
        EXPECT_EQ(subStateOfRampartCode(c.code), c.sided) << c.code;
        EXPECT_EQ(subStateOfRampartCode(c.code, NoSideRampartCode::Read), c.boardFile) << c.code;
    }
    // What the replay document writes reads back as the same sub-state.
    for (std::uint8_t subState : {TileSubStateRampartUp, TileSubStateRampartRight, TileSubStateRampartDown,
                                  TileSubStateRampartLeft})
        EXPECT_EQ(subStateOfRampartCode(rampartSideCode(subState)), subState);
}

} // namespace
} // namespace velmora
