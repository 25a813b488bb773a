// Reading the script and moving its cursor.
#include "core/board/BoardValues.h"
#include "tutorial/script/TutorialPositions.h"
#include "tutorial/script/TutorialStepManager.h"
#include "tutorial/script/TutorialSubStep.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Each fixture name is joined onto the data directory that the build passes in
// VELMORA_TEST_DATA_DIR.
kit::Bundle fixture(const char* name) {
    return kit::Bundle(std::filesystem::path(VELMORA_TEST_DATA_DIR) / name);
}

} // namespace

// Only a clean pair separated by a comma reads in full, and leading spaces are allowed. A wrong
// separator or a wrong count of parts gives (0, 0). A non-numeric first part gives 0 for that part
// alone, and a negative value is kept. The last case expects (1, 4) for "257,4x".
TEST(TutorialPositions, ReadsTwoIntegersOrFallsBackToTheCorner) {
    const struct {
        const char* text;
        TilePosition expected;
    } cases[] = {
        {"2,3", makeTilePosition(2, 3)},   {" 2, 3", makeTilePosition(2, 3)},
        {"2;3", makeTilePosition(0, 0)},   {"2", makeTilePosition(0, 0)},
        {"1,2,3", makeTilePosition(0, 0)}, {"a,3", makeTilePosition(0, 3)},
        {"-1,4", makeTilePosition(-1, 4)}, {"257,4x", makeTilePosition(1, 4)},
    };
    // Streaming the input text into the failure names the case that broke.
    for (const auto& c : cases)
        EXPECT_EQ(TutorialPositions::tilePosition(c.text), c.expected) << c.text;
}

TEST(TutorialSubStep, ReadsPlayKindsAndRampartSidesByTheirExactCodes) {
    // Only the lowercase single letter counts as special; upper case, the whole word and the empty
    // string all fall back to regular.
    EXPECT_EQ(TutorialSubStep::playKindFromString("s"), PlayKindSpecial);
    for (const char* other : {"S", "special", ""})
        EXPECT_EQ(TutorialSubStep::playKindFromString(other), PlayKindRegular);
    EXPECT_EQ(TutorialSubStep::subStateFromString("1"), TileSubStateRampartUp);
    EXPECT_EQ(TutorialSubStep::subStateFromString("2"), TileSubStateRampartRight);
    EXPECT_EQ(TutorialSubStep::subStateFromString("3"), TileSubStateRampartDown);
    EXPECT_EQ(TutorialSubStep::subStateFromString("4"), TileSubStateRampartLeft);
    // The side codes must match exactly: a leading zero, a leading space, an out-of-range digit or
    // the empty string all give no side.
    for (const char* other : {"0", "5", "10", "01", " 1", ""})
        EXPECT_EQ(TutorialSubStep::subStateFromString(other), TileSubStateNone);
}

// The "cursor" fixture's steps hold two, four and one sub-steps. Each completion that returns
// false moves one sub-step on, and the last one of a step moves into the next step's first.
// Completing step 2's only sub-step returns true and leaves the cursor where it is.
TEST(TutorialStepManager, GoesForwardAcrossStepsAndEndsOnTheLastBeat) {
    const auto bundle = fixture("cursor");
    TutorialStepManager manager(false, bundle);
    // ASSERT rather than EXPECT, because every later index check assumes exactly three steps.
    ASSERT_EQ(manager.stepsCount(), 3u);
    EXPECT_EQ(manager.currentStep()->playerTurn(), 0u);
    EXPECT_FALSE(manager.currentSubStepCompleted());
    EXPECT_FALSE(manager.currentSubStepCompleted()) << "the last beat of step 0 leads into step 1";
    EXPECT_EQ(manager.currentStepIndex(), 1u);
    EXPECT_EQ(manager.currentSubStepIndex(), 0u);
    EXPECT_EQ(manager.currentStep()->playerTurn(), 1u) << "no plays for player 1: player 2's turn";
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(manager.currentSubStepCompleted());
    EXPECT_EQ(manager.currentStepIndex(), 2u);
    EXPECT_TRUE(manager.currentSubStepCompleted());
    EXPECT_EQ(manager.currentStepIndex(), 2u) << "the cursor stays at the end";
    EXPECT_EQ(manager.currentSubStepIndex(), 0u);
}

// In step 1, sub-steps 1 and 2 play themselves, so going back from sub-step 3 skips both and lands
// on 0. Going back from the first sub-step of step 2 lands on the last sub-step of step 1.
TEST(TutorialStepManager, GoesBackPastScriptedPlaysButNeverBeforeTheFirstBeat) {
    const auto bundle = fixture("cursor");
    TutorialStepManager manager(false, bundle);
    manager.decreaseSubStep();
    EXPECT_EQ(manager.currentSubStepIndex(), 0u) << "the first beat stays, scripted play or not";

    manager.setCurrentSubStepIndex(1);
    manager.decreaseSubStep();
    EXPECT_EQ(manager.currentSubStepIndex(), 0u) << "back onto the first beat, although it plays itself";

    manager.setCurrentStepIndex(1);
    manager.setCurrentSubStepIndex(3);
    manager.decreaseSubStep();
    EXPECT_EQ(manager.currentStepIndex(), 1u);
    EXPECT_EQ(manager.currentSubStepIndex(), 0u) << "past the two scripted beats";

    manager.setCurrentStepIndex(2);
    // The board is changed through the pointer the step hands out, so the edit is visible in the
    // step itself until the step is entered again.
    auto played = manager.currentStep()->gameboardState();
    played->setStateAtPosition(TileStatePlayer1, makeTilePosition(2, 2));
    manager.decreaseSubStep();
    EXPECT_EQ(manager.currentStepIndex(), 1u);
    EXPECT_EQ(manager.currentSubStepIndex(), 3u) << "the last beat of the step before";
    // The return value is ignored; the call is made only to move forward into step 2 again.
    manager.currentSubStepCompleted();
    EXPECT_EQ(manager.currentStep()->gameboardState()->stateAtPosition(makeTilePosition(2, 2)),
              TileStateEmpty)
        << "entering a step brings its board as its file gives it";
}

// An empty, a missing and a hollow script must each leave no current sub-step. Completing must
// report the end at once, and going back must keep the sub-step null rather than move anywhere.
TEST(TutorialStepManager, HoldsNothingForAMissingEmptyOrHollowScript) {
    for (const char* name : {"empty", "missing", "hollow"}) {
        const auto bundle = fixture(name);
        TutorialStepManager manager(false, bundle);
        EXPECT_EQ(manager.currentSubStep(), nullptr) << name;
        EXPECT_TRUE(manager.currentSubStepCompleted()) << name << ": ends at once";
        manager.decreaseSubStep();
        EXPECT_EQ(manager.currentSubStep(), nullptr) << name;
    }
}
