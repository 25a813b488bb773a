/*
 * Checks that PlayMirror reflects plays across the board's diagonal. Each rampart and drag
 * direction maps to its partner and back again, while none and no-side stay the same. A special
 * play at (1, 3) with a right rampart becomes one at (3, 1) with a down rampart, and mirroring
 * twice gives back the original play.
 */
#include "core/board/BoardValues.h"
#include "core/board/PlayMirror.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(PlayMirror, TurnsSidesAcrossTheDiagonalAndBackAgain) {
    struct Case { std::uint8_t subState; std::uint8_t mirrored; };
    const Case cases[] = {
        {TileSubStateRampartUp, TileSubStateRampartLeft},   {TileSubStateRampartDown, TileSubStateRampartRight},
        {TileSubStateDragUp, TileSubStateDragLeft},         {TileSubStateDragDown, TileSubStateDragRight},
        {TileSubStateNone, TileSubStateNone},               {TileSubStateRampartNoSide, TileSubStateRampartNoSide},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlayMirror::mirroredSubState(c.subState), c.mirrored) << int(c.subState);
        EXPECT_EQ(PlayMirror::mirroredSubState(c.mirrored), c.subState) << int(c.subState);
    }
    const Play play{makeTilePosition(1, 3), PlayKindSpecial, TileSubStateRampartRight};
    EXPECT_EQ(PlayMirror::mirroredPlay(play), (Play{makeTilePosition(3, 1), PlayKindSpecial, TileSubStateRampartDown}));
    EXPECT_EQ(PlayMirror::mirroredPlay(PlayMirror::mirroredPlay(play)), play);
}

} // namespace
} // namespace velmora
