// The bundled lesson: every step loads, every play it asks for or makes is legal where it is made, and
// every text exists in every language with well-formed markup.
#include "core/board/BoardValues.h"
#include "core/rules/PlayCheck.h"
#include "core/rules/Rules.h"
#include "kit/formats/StringsTable.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileIO.h"
#include "tutorial/bubble/TutorialMarkup.h"
#include "tutorial/script/TutorialPositions.h"
#include "tutorial/script/TutorialStepManager.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace velmora;

namespace {

// Each flag turns true once any beat produces that effect and is never reset. The first test
// requires all five at the end of the lesson.
struct LessonEffects {
    bool capture = false;
    bool repeatBonus = false;
    bool kingTaken = false;
    bool wallClosed = false;
    bool rampart = false;
};

std::string where(std::uint64_t step, std::uint64_t subStep) {
    return "step " + std::to_string(step) + ", sub-step " + std::to_string(subStep);
}

// A regular play must get RegularPlayCheckAllowed. A special play must be a rampart with a real
// side, and its special check's answer must pass isOwnTileAnswer; any other kind fails.
bool isLegal(const Play& play, unsigned playerTurn, const GameboardState& board) {
    if (play.kind == PlayKindRegular)
        return Rules::canRegularPlayAtPositionPlayerTurnGameboardState(play.position, playerTurn, board) ==
               RegularPlayCheckAllowed;
    return play.kind == PlayKindSpecial && isRampart(play.subState) &&
           play.subState != TileSubStateRampartNoSide &&
           isOwnTileAnswer(
               Rules::canSpecialPlayAtPositionPlayerTurnGameboardState(play.position, playerTurn, board));
}

// The opponent's last turn as the screen rebuilds it from the just-played marks.
Node opponentNode(const TutorialSubStep& subStep, unsigned playerTurn, const GameboardState& board) {
    // For player turn 0 the node belongs to player 1. It lists, as regular plays, only the
    // just-played squares that now hold player 1's own tile.
    Node node;
    node.playerTurn = 1 - playerTurn;
    if (!subStep.justPlayedPositions()) return node;
    for (const auto position : *subStep.justPlayedPositions())
        if (board.stateAtPosition(position) == ownTileForPlayerTurn(1 - playerTurn))
            node.append(Play{position, PlayKindRegular, 0});
    return node;
}

// Applies the play to the test's own board through Rules::apply, with the current and opponent
// nodes. The callbacks write tile changes back into board and raise the effect flags.
void apply(const Play& play, unsigned playerTurn, const Node& opponent, GameboardState& board,
           LessonEffects& effects) {
    Node current;
    current.playerTurn = playerTurn;
    Rules::apply(
        play, false, &current, &opponent, playerTurn, board, 2,
        [&](const TileChanges& changes) { board.applyChanges(changes); },
        [&](unsigned groups, unsigned, bool repeats, unsigned) {
            // Any captured group counts as a capture.
            effects.capture |= groups > 0;
            effects.repeatBonus |= repeats;
        },
        nullptr, [&] { effects.kingTaken = true; }, [&] { effects.wallClosed = true; });
    // Ramparts are recognized from the play's kind, not from a callback.
    effects.rampart |= play.kind == PlayKindSpecial;
}

std::vector<std::string> hintKeys() {
    // The set drops keys that several hints share and returns them sorted.
    std::set<std::string> keys;
    TutorialStepManager manager(false);
    for (std::uint64_t step = 0; step < manager.stepsCount(); ++step) {
        // Each step must be entered to build its sub-steps, since the manager parses only the
        // current step.
        manager.setCurrentStepIndex(step);
        for (const auto& subStep : manager.currentStep()->subSteps())
            if (subStep->hint()) keys.insert(subStep->hint()->messageKey());
    }
    return {keys.begin(), keys.end()};
}

} // namespace

TEST(TutorialContent, EveryPlayIsLegalOnTheBoardAsTheStepLeavesIt) {
    TutorialStepManager manager(false);
    ASSERT_GE(manager.stepsCount(), 2u);
    LessonEffects effects;
    for (std::uint64_t stepIndex = 0; stepIndex < manager.stepsCount(); ++stepIndex) {
        manager.setCurrentStepIndex(stepIndex);
        const auto& step = *manager.currentStep();
        // This is a copy. Plays applied below change it and not the step's container, and each
        // step starts again from its own board file.
        GameboardState board = *step.gameboardState()->gameboardState();
        ASSERT_EQ(board.tileNumberBySide, 5u) << "the board of step " << stepIndex;
        ASSERT_FALSE(step.subSteps().empty()) << "step " << stepIndex << " has no sub-step";
        EXPECT_GT(step.player1CurrentCount() + step.player2CurrentCount(), 0u) << "step " << stepIndex;
        // The turn stays fixed for the whole step and comes from the step's player 1 count.
        const auto playerTurn = static_cast<unsigned>(step.playerTurn());
        for (std::uint64_t index = 0; index < step.subSteps().size(); ++index) {
            const auto& subStep = *step.subSteps()[index];
            SCOPED_TRACE(where(stepIndex, index));
            EXPECT_FALSE(subStep.play() && subStep.animatePlay())
                << "a beat waits for the user or plays itself";
            EXPECT_TRUE(subStep.play() || subStep.animatePlay() || subStep.hint())
                << "a beat without a hint or a play leaves only Back and Skip";
            if (subStep.hint()) {
                for (const auto position : subStep.hint()->tilePositions())
                    EXPECT_TRUE(TutorialPositions::isOnBoard(position, 5)) << "a hint arrow off the board";
            }
            if (subStep.justPlayedPositions()) {
                for (const auto position : *subStep.justPlayedPositions())
                    EXPECT_TRUE(TutorialPositions::isOnBoard(position, 5))
                        << "a just-played mark off the board";
            }
            EXPECT_FALSE(playerTurn == 1 && subStep.play()) << "the user plays only player 1";
            const Node opponent = opponentNode(subStep, playerTurn, board);
            // The user's play is checked and applied before the scripted one. Each must be legal
            // on the board as the earlier beats of the step left it.
            for (const auto& play : {subStep.play(), subStep.animatePlay()}) {
                if (!play) continue;
                ASSERT_TRUE(isLegal(*play, playerTurn, board))
                    << "(" << int(play->position.x) << "," << int(play->position.y) << ") kind "
                    << int(play->kind) << " side " << int(play->subState) << " is not allowed";
                apply(*play, playerTurn, opponent, board, effects);
            }
        }
    }
    EXPECT_TRUE(effects.capture) << "the lesson shows a capture";
    EXPECT_TRUE(effects.repeatBonus) << "the lesson shows the repeat extra play";
    EXPECT_TRUE(effects.rampart) << "the lesson builds a rampart";
    EXPECT_TRUE(effects.kingTaken) << "the lesson takes a king";
    EXPECT_TRUE(effects.wallClosed) << "the lesson closes a wall";
}

TEST(TutorialContent, EveryHintTextExistsInEveryLanguageWithWellFormedMarkup) {
    const auto keys = hintKeys();
    ASSERT_FALSE(keys.empty());
    for (const char* language : {"en", "fr", "de", "es", "ja"}) {
        const auto bytes = kit::readFile(kit::Bundle::sharedInstance().root() / (std::string(language) + ".lproj") /
                                         "Localizable.strings");
        ASSERT_TRUE(bytes.ok()) << language;
        const auto table = kit::StringsTable::parse(bytes.value());
        ASSERT_TRUE(table.ok()) << language;
        for (const auto& key : keys) {
            const auto found = table.value().find(key);
            // A missing key is recorded and the loop goes on, so one run reports every missing key
            // in every language.
            if (found == table.value().end()) {
                ADD_FAILURE() << language << " lacks \"" << key << "\"";
                continue;
            }
            EXPECT_FALSE(found->second.empty()) << language << " " << key;
            EXPECT_TRUE(TutorialMarkup::isWellFormed(found->second))
                << language << " " << key << ": " << found->second;
        }
    }
}
