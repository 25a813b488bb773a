// The tutorial ruler lets the user make the expected play only, and reports every applied play.
#include "core/board/BoardValues.h"
#include "core/game/Gameboard.h"
#include "core/rules/PlayCheck.h"
#include "kit/formats/PropertyList.h"
#include "tutorial/game/TutorialGame.h"
#include "tutorial/script/TutorialStepManager.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Builds a sub-step from a dictionary whose "play" entry holds the position, kind and sub_state
// strings; kind and side are empty by default.
std::shared_ptr<TutorialSubStep> expecting(const char* position, const char* kind = "",
                                           const char* side = "") {
    kit::Dictionary play{{"position", position}, {"kind", kind}, {"sub_state", side}};
    return std::make_shared<TutorialSubStep>(kit::Value(kit::Dictionary{{"play", kit::Value(play)}}));
}

// Counts each report and runs the optional hook from inside it, so a test can act at the very
// moment the play is reported.
struct Recorder : TutorialGameRulerDelegate {
    std::function<void()> onPlayed;
    int played = 0;
    void tilePlayed() override {
        ++played;
        if (onPlayed) onPlayed();
    }
};

// Members are initialized in the order they are declared: the game needs the manager's current
// step and the ruler comes from the game, so this order must be kept.
class TutorialRuler : public ::testing::Test {
protected:
    TutorialStepManager manager{false};
    std::shared_ptr<TutorialGame> game = TutorialGame::initWithStep(manager.currentStep().get());
    std::shared_ptr<TutorialGameRuler> ruler = game->tutorialRuler();
};

} // namespace

TEST_F(TutorialRuler, AllowsOnlyTheExpectedPlayOnItsSquareAndSide) {
    // Short name for makeTilePosition, to keep the table rows short.
    const auto p = makeTilePosition;
    const auto regular = expecting("2,2");
    const auto rampartRight = expecting("1,3", "s", "2");
    const struct {
        std::shared_ptr<TutorialSubStep> subStep;
        TilePosition square;
        unsigned regularAnswer;
        unsigned specialAnswer;
    } cases[] = {
        {nullptr, p(2, 2), RegularPlayCheckNotAdjacent, SpecialPlayCheckUnfortifiable},
        {regular, p(2, 2), RegularPlayCheckAllowed, SpecialPlayCheckUnfortifiable},
        {regular, p(2, 3), RegularPlayCheckNotAdjacent, SpecialPlayCheckUnfortifiable},
        {rampartRight, p(1, 3), RegularPlayCheckNotAdjacent, SpecialPlayCheckAllowed},
        {rampartRight, p(1, 4), RegularPlayCheckNotAdjacent, SpecialPlayCheckUnfortifiable},
    };
    for (const auto& c : cases) {
        ruler->setSubStep(c.subStep);
        EXPECT_EQ(ruler->canRegularPlayAtPosition(c.square), c.regularAnswer)
            << int(c.square.x) << int(c.square.y);
        EXPECT_EQ(ruler->canSpecialPlayAtPosition(c.square), c.specialAnswer)
            << int(c.square.x) << int(c.square.y);
    }
    // On the rampart square only the right drag and the right rampart sides pass; every other side
    // fails, and the right drag also fails one square away.
    ruler->setSubStep(rampartRight);
    for (std::uint8_t side : {TileSubStateDragRight, TileSubStateRampartRight})
        EXPECT_TRUE(ruler->isSubStateAllowedAtPosition(side, p(1, 3))) << int(side);
    for (std::uint8_t side : {TileSubStateDragUp, TileSubStateDragLeft, TileSubStateDragDown,
                              TileSubStateRampartUp, TileSubStateNone, TileSubStateRampartNoSide})
        EXPECT_FALSE(ruler->isSubStateAllowedAtPosition(side, p(1, 3))) << int(side);
    EXPECT_FALSE(ruler->isSubStateAllowedAtPosition(TileSubStateDragRight, p(1, 4)));
}

TEST_F(TutorialRuler, OnlyPlayerOneTakesTouches) {
    EXPECT_TRUE(game->player1()->allowUserInteraction());
    EXPECT_FALSE(game->player2()->allowUserInteraction());
}

TEST_F(TutorialRuler, ReportsEveryAppliedPlayWithTheBoardKeptAliveMeanwhile) {
    auto recorder = std::make_shared<Recorder>();
    ruler->setTutoDelegate(recorder);
    // Loads the current step's board into the game before any tile is tapped.
    game->updateWithTutorialStep(*manager.currentStep());
    const auto subStep = expecting("1,4");
    ruler->setSubStep(subStep);
    // A weak reference, so the test can see whether the board being played on still exists after
    // the swap.
    std::weak_ptr<GameboardStateContainer> played = game->gameboard()->gameboardStateContainer();
    bool boardAliveAfterSwap = false;
    // From inside the report the hook puts a new board in place and moves the manager to step 1,
    // then records whether the old board still exists; the test expects it to, while the tap that
    // caused the report is still running.
    recorder->onPlayed = [&] {
        // The screen loads the next step's board from inside the report.
        game->gameboard()->setGameboardStateContainer(std::make_shared<GameboardStateContainer>());
        manager.setCurrentStepIndex(1);
        boardAliveAfterSwap = !played.expired();
    };
    // A tap on the expected square goes through the ruler, which must report exactly once.
    game->gameboard()->tileAtPosition(makeTilePosition(1, 4))->tileTapped();
    EXPECT_EQ(recorder->played, 1);
    EXPECT_TRUE(boardAliveAfterSwap);
}
