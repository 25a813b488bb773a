/*
 * Checks the sounds the game asks for by installing a SoundRecorder as the SoundManager service
 * for each test and reading the names it records. SetUp installs it after the base setup, and
 * TearDown clears it after the base teardown, so sounds from these tests reach no other test.
 */
#include "GameTestSupport.h"
#include "SoundRecorder.h"

#include "core/board/BoardValues.h"

namespace velmora::test {
namespace {

class GameSoundTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Services::replace<SoundManager>(sounds);
    }
    void TearDown() override {
        GameTest::TearDown();
        Services::replace<SoundManager>(nullptr);
    }
    std::shared_ptr<SoundRecorder> sounds = std::make_shared<SoundRecorder>();
};

TEST_F(GameSoundTest, TapsAndDragsSoundTheirPlays) {
    auto local = LocalGame::make(boardFromPicture({". . . . B", ". . . . .", ". . . . .", ". . . . .", "A a . . ."}));
    local.gameboard->tileAtPosition(makeTilePosition(2, 4))->tileTapped();
    EXPECT_EQ(sounds->names, std::vector<std::string>{"tile_0"});

    auto own = local.gameboard->tileAtPosition(makeTilePosition(1, 4));
    sounds->names.clear();
    // Of the three pans, only the two drags produce a sound; releasing onto the rampart adds none,
    // and the square keeps that rampart.
    own->panToSubState(TileSubStateDragUp);
    own->panToSubState(TileSubStateDragRight);
    own->panToSubState(TileSubStateRampartRight);
    EXPECT_EQ(sounds->names, (std::vector<std::string>{"fortify_a", "fortify_b"}));
    EXPECT_EQ(local.subStateAt(1, 4), TileSubStateRampartRight);
}

TEST_F(GameSoundTest, CapturesSoundAndFlipByTheirDepth) {
    // Player 1 steals (1,4); player 2's (2,4)-(2,3) is cut off, two steps deep.
    auto local = LocalGame::make(boardFromPicture({". . . . B", ". . . . .", ". . . . .", ". . b . .", "A b b . ."}));
    ASSERT_TRUE(local.regular(1, 4));
    ASSERT_EQ(sounds->names.size(), 1u);
    EXPECT_EQ(sounds->names[0].rfind("capture_", 0), 0u);
    // The flips play later on the run loop, so advancing it by a second is what lets the single
    // flip sound be heard.
    kit::RunLoop::sharedInstance().advance(1.0);
    EXPECT_EQ(std::count(sounds->names.begin(), sounds->names.end(), std::string("flip")), 1);
}

} // namespace
} // namespace velmora::test
