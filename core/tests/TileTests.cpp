/*
 * Tests how Tile turns taps, drags and state changes into calls on its model delegate,
 * notifications and calls on its view delegate. FakeBoard answers the rule checks from settable
 * fields and records each play and each state write. FakeView records its calls as strings, so a
 * test can check their order. The notification log records what is posted, so a test can check the
 * order from record to notification to view.
 */
#include "GameTestSupport.h"

#include "core/board/BoardValues.h"
#include "core/game/Tile.h"
#include "core/rules/PlayCheck.h"

#include <string>
#include <vector>

namespace velmora::test {
namespace {

// Rule answers come from fields that each test sets, and every play or record write is stored for
// checks.
class FakeBoard : public TileModelDelegate {
public:
    std::shared_ptr<Player> currentPlayer() const override { return player; }
    unsigned canRegularPlayAtPosition(TilePosition) const override {
        ++regularAsked;
        return regularAnswer;
    }
    void regularPlayAtPosition(TilePosition position) override { regularPlays.push_back(position); }
    unsigned canSpecialPlayAtPosition(TilePosition) const override { return specialAnswer; }
    void specialPlayAtPositionToSubState(TilePosition, std::uint8_t subState) override {
        specialPlays.push_back(subState);
    }
    void setStateAtPosition(std::uint8_t state, TilePosition) override { recordState = state; }
    void setSubStateAtPosition(std::uint8_t subState, TilePosition) override { recordSubState = subState; }

    std::shared_ptr<Player> player = Player::make(0, 2, 4);
    unsigned regularAnswer = RegularPlayCheckAllowed;
    unsigned specialAnswer = SpecialPlayCheckAllowed;
    // Mutable because the regular check that counts the asks is const.
    mutable int regularAsked = 0;
    std::vector<TilePosition> regularPlays;
    std::vector<std::uint8_t> specialPlays;
    std::uint8_t recordState = 0;
    std::uint8_t recordSubState = 0;
};

class FakeView : public TileDelegate {
public:
    explicit FakeView(const Tile& tile) : tile_(tile) {}
    void positionChanged(TilePosition) override { calls.push_back("position"); }
    void typeChanged(std::uint8_t) override { calls.push_back("type"); }
    void justPlayedChanged(bool justPlayed) override {
        calls.push_back(justPlayed ? "justPlayed:yes" : "justPlayed:no");
    }
    void stateWillChangeAnimatedDelay(std::uint8_t state, bool, double) override {
        // Also reads the tile's stored state at that moment, showing whether the view hears before
        // or after the tile stores the new state.
        calls.push_back("stateWillChange:" + std::to_string(state) + " stored:" + std::to_string(tile_.state()));
    }
    void subStateChangedAnimatedDelay(std::uint8_t subState, bool, double) override {
        calls.push_back("subStateChanged:" + std::to_string(subState));
    }
    void illegalTap() override { calls.push_back("illegalTap"); }
    std::vector<std::string> calls;

private:
    const Tile& tile_;
};

class TileTest : public GameTest {
protected:
    // The delegates are set before the position, and the view's calls are then cleared, so
    // setPosition's own calls don't count in the tests.
    void SetUp() override {
        GameTest::SetUp();
        tile.setModelDelegate(board);
        tile.setViewDelegate(view);
        tile.setPosition(makeTilePosition(2, 3));
        view->calls.clear();
    }
    // Returns the message of the first GameNotification in the log, or an empty string if none was
    // posted.
    std::string postedMessage() const {
        for (const auto& entry : log.entries)
            if (entry.name == "GameNotification") return entry.userInfo.at("message").asString();
        return "";
    }

    std::shared_ptr<FakeBoard> board = std::make_shared<FakeBoard>();
    Tile tile;
    // Declared after tile, since FakeView keeps a reference to it and members are built in
    // declaration order.
    std::shared_ptr<FakeView> view = std::make_shared<FakeView>(tile);
    NotificationLog log;
};

TEST_F(TileTest, StateChangesOnlyWhenDifferentAndTheViewHearsFirst) {
    tile.setStateAnimatedDelayJustPlayed(TileStatePlayer1, true, 0.1, true);
    // Setting the same state again must change nothing: no view call, no record write, no
    // notification.
    tile.setStateAnimatedDelayJustPlayed(TileStatePlayer1, false, 0, false);

    EXPECT_TRUE(tile.hasBeenJustPlayed()); // an unchanged state leaves even the mark alone
    // stored:0 shows the view hears of the change before the tile stores it.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"justPlayed:yes", "stateWillChange:3 stored:0"}));
    EXPECT_EQ(board->recordState, TileStatePlayer1);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].name, "TileStateChanged");
    EXPECT_EQ(log.entries[0].sender, static_cast<const TileModelDelegate*>(board.get())); // the tile's grid
    EXPECT_EQ(log.entries[0].userInfo.at("former_state").asUInt(), 0u);
    EXPECT_EQ(log.entries[0].userInfo.at("position_x").asInt(), tile.position().x);
    EXPECT_EQ(log.entries[0].userInfo.at("position_y").asInt(), tile.position().y);
}

TEST_F(TileTest, SubStateReachesRecordThenNotificationThenView) {
    tile.setSubState(TileSubStateRampartLeft);
    // The repeated sub-state adds no second notification or view call.
    tile.setSubState(TileSubStateRampartLeft);
    EXPECT_EQ(board->recordSubState, TileSubStateRampartLeft);
    EXPECT_EQ(log.names(), std::vector<std::string>{"TileSubStateChanged"});
    EXPECT_EQ(view->calls, std::vector<std::string>{"subStateChanged:12"});
    EXPECT_TRUE(tile.hasRampart());
    EXPECT_EQ(tile.lastSolidSubState(), TileSubStateRampartLeft);

    // A drag sub-state is recorded but does not replace the last solid sub-state.
    tile.setSubState(TileSubStateDragUp);
    EXPECT_EQ(tile.lastSolidSubState(), TileSubStateRampartLeft);
    // 12 is RampartLeft, as the view call above shows.
    EXPECT_EQ(log.entries.back().userInfo.at("former_sub_state").asUInt(), 12u);
}

TEST_F(TileTest, TapAnswersEachRefusalWithItsMessage) {
    const struct {
        unsigned answer;
        const char* key;
    } cases[] = {
        {RegularPlayCheckOwnTile, "already_a_tile_here"},
        {RegularPlayCheckOwnKing, "your_king_is_here"},
        {RegularPlayCheckOpponentKing, "your_opponents_king_is_here"},
        {RegularPlayCheckBlockedByRampart, "cannot_place_tile"},
        {RegularPlayCheckNotAdjacent, "cannot_place_tile"},
        {RegularPlayCheckNoPlaysLeft, "no_plays_left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Log and view calls are cleared so each case is judged on its own tap.
        log.clear();
        view->calls.clear();
        board->regularAnswer = c.answer;
        tile.tileTapped();
        EXPECT_EQ(postedMessage(), Localization::sharedInstance().localizedString(c.key));
        // The refusal message is posted with no sender.
        EXPECT_EQ(log.entries.at(0).sender, nullptr);
        EXPECT_EQ(view->calls, std::vector<std::string>{"illegalTap"});
        EXPECT_TRUE(board->regularPlays.empty());
    }
}

TEST_F(TileTest, AllowedTapPlaysWithoutNotification) {
    tile.tileTapped();
    ASSERT_EQ(board->regularPlays.size(), 1u);
    // The play goes to the tile's own position, set in SetUp.
    EXPECT_EQ(board->regularPlays[0], makeTilePosition(2, 3));
    EXPECT_TRUE(log.entries.empty());
    EXPECT_TRUE(view->calls.empty());
}

TEST_F(TileTest, TapOnTheComputersTurnIsRefusedWithoutAskingTheRuler) {
    board->player = Player::make<ComputerLikePlayer>(1, 2, 4);
    tile.tileTapped();
    EXPECT_EQ(postedMessage(), Localization::sharedInstance().localizedString("not_your_turn"));
    // The rule check is never asked, so the refusal comes from whose turn it is.
    EXPECT_EQ(board->regularAsked, 0);
    EXPECT_EQ(view->calls, std::vector<std::string>{"illegalTap"});

    board->player = nullptr; // a game that has no players yet
    tile.tileTapped();
    // A missing player also stops the tap before the rules are asked.
    EXPECT_EQ(board->regularAsked, 0);
}

TEST_F(TileTest, RampartDragSoundsOnceAndPlaysWhenWhole) {
    tile.setState(TileStatePlayer1);
    tile.panToSubState(TileSubStateDragUp);
    tile.panToSubState(TileSubStateDragRight);
    // Drag steps make no special play.
    EXPECT_TRUE(board->specialPlays.empty());
    EXPECT_EQ(tile.lastSolidSubState(), TileSubStateNone);
    EXPECT_EQ(board->recordSubState, TileSubStateDragRight); // the record follows the drag

    tile.panToSubState(TileSubStateRampartUp);
    // Only reaching a rampart sub-state makes the special play.
    EXPECT_EQ(board->specialPlays, std::vector<std::uint8_t>{TileSubStateRampartUp});
    EXPECT_EQ(tile.lastSolidSubState(), TileSubStateRampartUp);
}

TEST_F(TileTest, RefusedDragChangesNothing) {
    tile.setState(TileStatePlayer2);
    tile.setSubState(TileSubStateRampartDown);
    // The record is set to match, so the later check shows that no refused drag wrote to it.
    board->recordSubState = TileSubStateRampartDown;
    log.clear();

    // The opponent computer's own fortified tile on its turn: the rules would allow it, the hand not.
    board->player = Player::make<ComputerLikePlayer>(1, 2, 4);
    EXPECT_FALSE(tile.canPan());
    tile.panToSubState(TileSubStateDragLeft);
    tile.panToSubState(TileSubStateRampartLeft);

    // A tile the rules refuse (here: no plays left).
    board->player = Player::make(0, 2, 4);
    board->specialAnswer = SpecialPlayCheckNoPlaysLeft;
    EXPECT_FALSE(tile.canPan());
    tile.panToSubState(TileSubStateDragUp);

    // Neither refusal changed the tile, the record or the log.
    EXPECT_EQ(tile.subState(), TileSubStateRampartDown);
    EXPECT_EQ(board->recordSubState, TileSubStateRampartDown);
    EXPECT_TRUE(board->specialPlays.empty());
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(TileTest, CanPanOnOwnTilesWhilePlaysAreLeft) {
    // The loop relies on the answers being ordered: those below Unfortifiable permit a drag, the
    // rest up to NoPlaysLeft do not.
    for (unsigned answer = SpecialPlayCheckAllowed; answer <= SpecialPlayCheckNoPlaysLeft; ++answer) {
        board->specialAnswer = answer;
        EXPECT_EQ(tile.canPan(), answer < SpecialPlayCheckUnfortifiable) << answer;
    }
}

TEST_F(TileTest, TileWithoutDelegatesStillHoldsItsValues) {
    Tile lonely;
    lonely.setState(TileStatePlayer2);
    lonely.setSubState(TileSubStateRampartRight);
    // Without delegates, tap and pan change nothing: the pan to RampartUp leaves RampartRight.
    lonely.tileTapped();
    lonely.panToSubState(TileSubStateRampartUp);
    EXPECT_EQ(lonely.state(), TileStatePlayer2);
    EXPECT_EQ(lonely.subState(), TileSubStateRampartRight);
    // Resetting returns the tile to empty with no sub-state.
    lonely.resetStates();
    EXPECT_EQ(lonely.state(), TileStateEmpty);
    EXPECT_EQ(lonely.subState(), TileSubStateNone);
}

} // namespace
} // namespace velmora::test
