/*
 * Checks how ReplayFrames::fromDocument reads a replay document into the board size, the tile
 * types and one frame per stored board. One well-formed 2x2 document shows states kept as they
 * are, rampart codes turned into substates and just-played flags turned into booleans. A list of
 * out-of-shape documents must each come back as not ok.
 */
#include "core/board/BoardValues.h"
#include "kit/formats/Json.h"
#include "online/replay/ReplayFrames.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// JSON that fails to parse, or that is not an object, is reported and gives an empty dictionary,
// so the test goes on and fromDocument still sees an input.
kit::Dictionary parse(const std::string& json) {
    auto value = kit::Json::parse(json);
    EXPECT_TRUE(value.ok()) << json;
    return value.ok() && value->isDictionary() ? value->asDictionary() : kit::Dictionary{};
}

const std::string kZeros4 = "[0,0,0,0]";

// Builds a one-board document. The defaults make a 2x2 board with every substate and type zero.
// The side text is pasted in raw, so "6" claims a 6x6 board while every list holds only 4 entries.
std::string twoByTwo(const std::string& states, const std::string& substates = kZeros4,
                     const std::string& types = kZeros4, const std::string& side = "2") {
    return R"({"gameboard":{"tile_count_by_side":)" + side + R"(,"tile_types":)" + types +
           R"(},"gameboard_states":[{"states":)" + states + R"(,"substates":)" + substates +
           R"(,"just_played":[0,1,0,0]}]})";
}

TEST(ReplayFrames, ReadsBoardsAndTurnsRampartCodesIntoSubStates) {
    // The substates 1, 2, 3 and 4 are expected to become Up, Right, Down and Left, in that order.
    auto frames = ReplayFrames::fromDocument(parse(twoByTwo("[0,3,4,1]", "[1,2,3,4]", "[0,1,0,0]")));
    ASSERT_TRUE(frames.ok()) << frames.error().message;
    EXPECT_EQ(frames->side(), 2u);
    ASSERT_EQ(frames->count(), 1u);
    const auto& frame = frames->frames()[0];
    EXPECT_EQ(frame.states, (std::vector<std::uint8_t>{0, 3, 4, 1}));
    EXPECT_EQ(frame.subStates, (std::vector<std::uint8_t>{TileSubStateRampartUp, TileSubStateRampartRight,
                                                          TileSubStateRampartDown, TileSubStateRampartLeft}));
    EXPECT_EQ(frame.justPlayed, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(frames->tileTypes(), (std::vector<std::uint8_t>{0, 1, 0, 0}));
}

// The last case is well formed but stores no boards, and it is refused too.
TEST(ReplayFrames, DocumentsOutOfShapeAreRefused) {
    const std::vector<std::string> cases = {
        "{}",
        twoByTwo("[0,3,4]"),                          // a square missing
        twoByTwo("[0,3,4,9]"),                        // no such tile state
        twoByTwo("[0,3,4,-1]"),                       // negative
        twoByTwo("[0,3,4,\"1\"]"),                    // text
        twoByTwo("[0,0,0,0]", "[0,0,0,7]"),           // no such rampart code
        twoByTwo("[0,0,0,0]", kZeros4, "[0,0,0,2]"),  // no such tile type
        twoByTwo("[0,0,0,0]", kZeros4, kZeros4, "6"), // larger than the board record
        twoByTwo("[0,0,0,0]", kZeros4, kZeros4, "0"),
        R"({"gameboard":{"tile_count_by_side":2,"tile_types":[0,0,0,0]},"gameboard_states":[]})",
    };
    for (const auto& json : cases)
        EXPECT_FALSE(ReplayFrames::fromDocument(parse(json)).ok()) << json;
}

} // namespace
} // namespace velmora
