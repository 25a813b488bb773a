/*
 * Tests how touches on the board view become plays. A tap places a tile through the game's ruler.
 * A drag on the player's own tile previews a rampart and builds it on release. A refused move
 * posts a localized notification and may lean the tile and spring it back. Each test draws a board
 * from a picture through the BoardViewTest fixture, sends touch down, move and up events to the
 * headless host at square centres, and advances the clock. It then checks the tile model, the
 * gameboard record, the plays left and the logged messages. Table tests restart the game for each
 * case so that plays and state do not carry over.
 */
#include "BoardTestSupport.h"
#include "core/board/BoardValues.h"
#include "core/game/GameNotifications.h"
#include "core/game/Tile.h"
#include "core/services/Localization.h"
#include "game_screen/board/VLTileGestureRecognizer.h"
#include "ui/animation/VLAnimation.h"

namespace velmora::test {
namespace {

// Adds touch helpers, a reading of the current player's plays left, and the texts of posted game
// notifications to the board fixture.
class BoardGestureTest : public BoardViewTest {
protected:
    /// Player 1 (to move, two plays) has a tile at (1, 3) with a rampart down and one at (2, 4);
    /// player 2 a tile at (3, 1) with a rampart.
    void showMidGame(bool invert = false) {
        // Rows run from y = 0 at the top; a lowercase letter is a player's tile, an uppercase one
        // a king, and a trailing mark gives the rampart's side. Inverting changes only how the
        // board is shown, not the positions the tests address.
        showBoard(invert, {". . . . B", ". . . b> .", ". . . . .", ". av . . .", "A . a . ."});
    }
    // Touch positions are square centres in window points; offsets are added to the centre, so the
    // same square coordinates work on an inverted board.
    void press(int x, int y) { host->touchDown(centreOf(x, y)); }
    void moveBy(int x, int y, kit::Point offset) { host->touchMove(centreOf(x, y) + offset); }
    // With no offset the finger lifts back at the square's centre.
    void lift(int x, int y, kit::Point offset = {}) { host->touchUp(centreOf(x, y) + offset); }
    std::uint64_t playsLeft() const { return game->ruler()->currentPlayer()->playsLeft(); }
    // Keeps, in posting order, only the message text of each game notification; other logged
    // notifications are skipped.
    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const auto& entry : log.entries)
            if (entry.name == GameNotifications::gameNotification)
                texts.push_back(entry.userInfo.at(GameNotifications::messageKey).asString());
        return texts;
    }
    static std::string text(const char* key) { return Localization::sharedInstance().localizedString(key); }

    NotificationLog log;
};

// With no picture the board is the new game's start. (1, 4) sits beside player 1's king, so the
// tap must be accepted as player 1's play.
TEST_F(BoardGestureTest, ATapPlacesATileThroughTheRuler) {
    showBoard();
    host->tap(centreOf(1, 4));
    // Lets the placement animations finish before the model and the view are read.
    advance(0.5);
    EXPECT_EQ(tile(1, 4)->state(), TileStatePlayer1);
    EXPECT_EQ(game->gameboard()->tileStateAtPosition(makeTilePosition(1, 4)), TileStatePlayer1);
    // The press animation must be gone once the finger lifts.
    EXPECT_FALSE(VLAnimation::layerHasPressedAnimation(*view(1, 4)->layer()));
}

TEST_F(BoardGestureTest, ARefusedTapShakesAndPostsTheReason) {
    showBoard();
    // A square the ruler refuses on the start board: the tile stays empty and exactly one reason
    // is posted.
    host->tap(centreOf(3, 1));
    advance(0.1);
    EXPECT_EQ(tile(3, 1)->state(), TileStateEmpty);
    EXPECT_EQ(messages(), std::vector<std::string>{text("cannot_place_tile")});
}

// A touch stays a tap only while every move stays under 20 points from the start. Reaching 20 ends
// the tap even if the finger then returns to the centre, while a move of 19 and back still taps.
TEST_F(BoardGestureTest, ATouchIsATapOnlyWhileItStaysUnderTwentyPoints) {
    struct Case {
        std::vector<kit::Point> path;
        bool tap;
    } cases[] = {
        {{{0, -19}}, true},
        {{{0, -20}, {0, 0}}, false},
        {{{19, 0}, {0, 0}}, true},
    };
    for (const Case& c : cases) {
        restartGame();
        showBoard();
        press(1, 4);
        for (kit::Point offset : c.path)
            moveBy(1, 4, offset);
        // Lifts where the path last went, so a case with one point lifts 19 points away and still
        // counts as a tap.
        lift(1, 4, c.path.back());
        advance(0.3);
        EXPECT_EQ(tile(1, 4)->state() == TileStatePlayer1, c.tap)
            << c.path.front().x << "," << c.path.front().y;
    }
}

// The finger's direction picks the side: (0, -40) previews Up and builds RampartUp. A diagonal
// such as (-30, 30) resolves to the vertical side, and on an inverted board a rightward finger
// builds Left, the side that faces the finger on screen.
TEST_F(BoardGestureTest, DraggingOnAnOwnTilePreviewsThenBuildsTheRampartOnRelease) {
    struct Case {
        kit::Point offset;
        bool invert;
        std::uint8_t preview, rampart;
    } cases[] = {
        {{0, -40}, false, TileSubStateDragUp, TileSubStateRampartUp},
        {{40, 0}, false, TileSubStateDragRight, TileSubStateRampartRight},
        {{-30, 30}, false, TileSubStateDragDown, TileSubStateRampartDown}, // a diagonal goes up or down
        {{40, 0}, true, TileSubStateDragLeft, TileSubStateRampartLeft},    // faces the finger on screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.rampart) << (c.invert ? " inverted" : ""));
        restartGame();
        showMidGame(c.invert);
        const auto before = playsLeft();
        press(2, 4);
        moveBy(2, 4, c.offset);
        advance(0.2);
        EXPECT_EQ(tile(2, 4)->subState(), c.preview);
        // The preview is shown at half opacity before the finger lifts.
        EXPECT_DOUBLE_EQ(view(2, 4)->rampartImageView()->alpha(), 0.5);
        lift(2, 4, c.offset);
        advance(0.5);
        EXPECT_EQ(tile(2, 4)->subState(), c.rampart);
        EXPECT_EQ(game->gameboard()->tileSubStateAtPosition(makeTilePosition(2, 4)), c.rampart);
        // Building a rampart spends exactly one of the player's plays.
        EXPECT_EQ(playsLeft(), before - 1);
    }
}

// The tile at (1, 3) already has its rampart down, so dragging down and lifting leaves the
// sub-state as it was and costs no play.
TEST_F(BoardGestureTest, DroppingARampartOnTheSideItFacesIsNoPlay) {
    showMidGame();
    const auto before = playsLeft();
    press(1, 3);
    moveBy(1, 3, {0, 40});
    lift(1, 3, {0, 40});
    advance(0.5);
    EXPECT_EQ(tile(1, 3)->subState(), TileSubStateRampartDown);
    EXPECT_EQ(playsLeft(), before);
}

// Moving past the drag limit of 160 points gives up the gesture at once. The DragUp preview is
// replaced by the tile's earlier RampartDown and the press animation is removed. The gesture stays
// given up for the rest of the touch.
TEST_F(BoardGestureTest, ADragBeyondTheLimitIsGivenUpOnceAndRestoresTheRampart) {
    showMidGame();
    const auto before = playsLeft();
    const double limit = VLTileGestureRecognizer::dragLimit();
    EXPECT_EQ(limit, 160);
    press(1, 3);
    moveBy(1, 3, {0, -40});
    EXPECT_EQ(tile(1, 3)->subState(), TileSubStateDragUp);
    // One point past the limit, so the drag is abandoned on this move without waiting for the
    // lift.
    moveBy(1, 3, {0, -(limit + 1)});
    EXPECT_EQ(tile(1, 3)->subState(), TileSubStateRampartDown);
    EXPECT_FALSE(VLAnimation::layerHasPressedAnimation(*view(1, 3)->layer()));
    // Coming back within the limit does not resume it, and lifting does nothing.
    moveBy(1, 3, {0, -40});
    lift(1, 3, {0, -40});
    advance(0.5);
    EXPECT_EQ(tile(1, 3)->subState(), TileSubStateRampartDown);
    EXPECT_EQ(playsLeft(), before);
}

// The opponent's tile at (3, 1) cannot be fortified. Each of the three moves posts the reason
// again, so three identical messages are expected. The tile leans toward the finger by less than
// maxDragFeedback.
TEST_F(BoardGestureTest, ARefusedDragLeansTheTileAndSpringsItBackWithItsRampartKept) {
    showMidGame();
    auto& layer = *view(3, 1)->layer();
    const kit::Point rest = layer.position();
    press(3, 1);
    for (double dy : {25.0, 60.0, 150.0})
        moveBy(3, 1, {0, dy});
    const double lean = layer.position().y - rest.y;
    EXPECT_GT(lean, 0);
    EXPECT_LT(lean, view(3, 1)->maxDragFeedback());
    EXPECT_EQ(messages(), std::vector<std::string>(3, text("cannot_fortify_opponent_tile")));
    lift(3, 1, {0, 150});
    // After the lift, the spring back must end at the rest position in both the model layer and
    // the presentation layer. The earlier RampartRight must be kept.
    advance(1.5);
    EXPECT_EQ(layer.position(), rest);
    EXPECT_EQ(layer.presentation().position, rest);
    EXPECT_EQ(tile(3, 1)->subState(), TileSubStateRampartRight);
}

// The lean grows more slowly than the finger: a 26-point move left shifts the layer only 3 points
// left and leaves y at rest.
TEST_F(BoardGestureTest, TheLeanFollowsTheElasticBand) {
    // On the phone the limit is 6: 3 points at 26 points from the start.
    showMidGame();
    auto& layer = *view(3, 1)->layer();
    const kit::Point rest = layer.position();
    press(3, 1);
    moveBy(3, 1, {-26, 0});
    EXPECT_NEAR(layer.position().x - rest.x, -3, 1e-4);
    EXPECT_NEAR(layer.position().y, rest.y, 1e-4);
    lift(3, 1, {-26, 0});
}

// Each square gives its own refusal key: player 1's own king, the opponent's king, an opponent
// tile, and the empty square (2, 2).
TEST_F(BoardGestureTest, DragRefusalsNameTheReason) {
    struct Case {
        int x, y;
        const char* key;
    } cases[] = {{0, 4, "cannot_fortify_your_king"},
                 {4, 0, "cannot_fortify_your_opponent_king"},
                 {3, 1, "cannot_fortify_opponent_tile"},
                 {2, 2, "cannot_fortify"}};
    for (const Case& c : cases) {
        restartGame();
        showMidGame();
        // Clears what setting up the case logged, so only this drag's message is compared.
        log.clear();
        press(c.x, c.y);
        // Squares in the top row are dragged down and all others up.
        moveBy(c.x, c.y, {0, c.y == 0 ? 30.0 : -30.0});
        lift(c.x, c.y);
        advance(0.5);
        EXPECT_EQ(messages(), std::vector<std::string>{text(c.key)}) << c.key;
    }
}

/// The tutorial's filter: no side is allowed.
class NoSide : public TileViewDelegate {
public:
    // Refuses every sub-state at every position, so no side can be previewed or built.
    bool isSubStateAllowedAtPosition(std::uint8_t, TilePosition) override { return false; }
};

// With every side refused, the DragUp preview never replaces the existing RampartDown. Lifting
// then changes neither the tile nor the gameboard record and spends no play.
TEST_F(BoardGestureTest, ARefusedSideHidesThePreviewAndNeverStripsTheRampart) {
    showMidGame();
    auto filter = std::make_shared<NoSide>();
    gestures->setDelegate(filter);
    const auto before = playsLeft();
    press(1, 3);
    moveBy(1, 3, {0, -40});
    EXPECT_EQ(tile(1, 3)->subState(), TileSubStateRampartDown);
    lift(1, 3, {0, -40});
    advance(0.5);
    EXPECT_EQ(tile(1, 3)->subState(), TileSubStateRampartDown);
    EXPECT_EQ(game->gameboard()->tileSubStateAtPosition(makeTilePosition(1, 3)), TileSubStateRampartDown);
    EXPECT_EQ(playsLeft(), before);
}

// Losing focus cancels the touch at once, before any clock advance. It removes the press animation
// and restores RampartDown whether or not a drag preview was showing. A lift after refocusing is
// then ignored and no play is spent.
TEST_F(BoardGestureTest, ATouchTheSystemCancelsUndoesThePressAndThePreviewAtOnce) {
    for (bool dragging : {false, true}) {
        SCOPED_TRACE(dragging);
        restartGame();
        showMidGame();
        const auto before = playsLeft();
        press(1, 3);
        if (dragging) moveBy(1, 3, {-40, 0});
        host->setFocused(false);
        EXPECT_FALSE(VLAnimation::layerHasPressedAnimation(*view(1, 3)->layer()));
        EXPECT_EQ(tile(1, 3)->subState(), TileSubStateRampartDown);
        host->setFocused(true);
        lift(1, 3, {-40, 0});
        advance(0.5);
        EXPECT_EQ(tile(1, 3)->subState(), TileSubStateRampartDown);
        EXPECT_EQ(playsLeft(), before);
    }
}

// While interaction is disabled a tap places nothing; after enabling it, the same tap places
// player 1's tile.
TEST_F(BoardGestureTest, ADisabledBoardTakesNoTouch) {
    showBoard();
    board->disableInteraction();
    host->tap(centreOf(1, 4));
    advance(0.3);
    EXPECT_EQ(tile(1, 4)->state(), TileStateEmpty);
    board->enableInteraction();
    host->tap(centreOf(1, 4));
    advance(0.3);
    EXPECT_EQ(tile(1, 4)->state(), TileStatePlayer1);
}

} // namespace
} // namespace velmora::test
