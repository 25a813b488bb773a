/*
 * Writes PNG pictures of the board for each pairing of device and theme. Each is drawn upright and
 * inverted, first at the start once the entry animation has run, then in a mid-game position with
 * just-played marks. A separate picture shows a drag preview in progress, taken before the finger
 * lifts.
 */
#include "BoardTestSupport.h"
#include "core/board/BoardValues.h"
#include "core/game/Tile.h"
#include "ui/style/ThemeHandler.h"

namespace velmora::test {
namespace {

// One look for the parameterized suite; its name labels both the test and the picture file.
struct BoardLook {
    const char* name;
    kit::DeviceProfile profile;
    const char* theme;
};

// Prints only the look's name in test output instead of its raw fields.
void PrintTo(const BoardLook& look, std::ostream* out) {
    *out << look.name;
}

class BoardPictures : public BoardViewTest, public ::testing::WithParamInterface<BoardLook> {
protected:
    // The theme and device are set before any test body builds its board, so every view is made in
    // that look.
    void SetUp() override {
        BoardViewTest::SetUp();
        ThemeHandler::sharedInstance()->setTheme(GetParam().theme);
        useDevice(GetParam().profile);
    }
    std::string name(const std::string& what, bool invert) const {
        return what + "-" + GetParam().name + (invert ? "-inverted" : "");
    }
};

TEST_P(BoardPictures, StartAndMidGame) {
    for (bool invert : {false, true}) {
        showBoard(invert);
        // Prepares and runs the entry animation, then waits 1.5 s for it to finish before the
        // picture is taken.
        board->prepareToAnimate();
        board->animate();
        advance(1.5);
        boardSnapshot(name("start", invert));

        // Player 1 has walled off the middle; player 2 just took two squares back on the right.
        showBoard(invert, {". . b b> B", ". .! b bv b", "a^ a a> . .!", "a a< . b .", "A a a^ . ."});
        // Player 2's turn, two regular plays on squares that player 2 holds in the picture, so
        // both get just-played marks.
        Node node;
        node.playerTurn = 1;
        node.append({makeTilePosition(3, 3), PlayKindRegular, 0});
        node.append({makeTilePosition(4, 1), PlayKindRegular, 0});
        board->setJustPlayed(node);
        advance(1);
        boardSnapshot(name("midgame", invert));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, BoardPictures,
    ::testing::Values(BoardLook{"phone-light", kit::DeviceProfile::phone(), "1-green-orange-light"},
                      BoardLook{"phone-dark", kit::DeviceProfile::phone(), "3-purple-amber-dark"},
                      BoardLook{"tablet-light", kit::DeviceProfile::tablet(), "2-blue-red-light"},
                      BoardLook{"tablet-dark", kit::DeviceProfile::tablet(), "4-blue-green-dark"}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may hold only letters, digits and underscores, so the hyphens are removed.
        std::erase(name, '-');
        return name;
    });

TEST_F(BoardViewTest, PictureOfADragPreview) {
    showBoard(false, {". . . . B", ". . . . .", ". . . . .", ". a . . .", "A a . . ."});
    host->touchDown(centreOf(1, 3));
    // Moves mostly right of the tile with a slight rise, so the picture shows a sideways rampart
    // preview at half opacity.
    host->touchMove(centreOf(1, 3) + kit::Point{40, -6});
    advance(0.3);
    boardSnapshot("drag-preview");
    host->touchUp(centreOf(1, 3) + kit::Point{40, -6});
}

} // namespace
} // namespace velmora::test
