/*
 * Lets the tutorial accept only the play its current sub-step expects. expectedPlayAt matches a
 * position to that play, and both the regular and special checks answer from it. A chosen
 * sub-state passes when it equals the expected one or is its counterpart. The delegate hears of
 * taps that miss an expected play and of each finished play.
 */
#include "tutorial/game/TutorialGameRuler.h"

#include "core/board/BoardValues.h"
#include "core/game/BaseGame.h"
#include "core/game/Gameboard.h"
#include "core/rules/PlayCheck.h"

namespace velmora {

namespace {

// A drag side and the rampart of the same side; anything else has no counterpart.
std::optional<std::uint8_t> counterpart(std::uint8_t subState) {
    switch (subState) {
    case TileSubStateDragUp:
        return TileSubStateRampartUp;
    case TileSubStateDragDown:
        return TileSubStateRampartDown;
    case TileSubStateDragLeft:
        return TileSubStateRampartLeft;
    case TileSubStateDragRight:
        return TileSubStateRampartRight;
    case TileSubStateRampartUp:
        return TileSubStateDragUp;
    case TileSubStateRampartDown:
        return TileSubStateDragDown;
    case TileSubStateRampartLeft:
        return TileSubStateDragLeft;
    case TileSubStateRampartRight:
        return TileSubStateDragRight;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Play> TutorialGameRuler::expectedPlayAt(TilePosition position) const {
    auto step = subStep();
    // No sub-step, a sub-step without a play, or a different position gives none.
    if (!step || !step->play() || step->play()->position != position) return std::nullopt;
    return step->play();
}

unsigned TutorialGameRuler::canRegularPlayAtPosition(TilePosition position) const {
    const auto expected = expectedPlayAt(position);
    if (expected && expected->kind == PlayKindRegular) return RegularPlayCheckAllowed;
    // Only a tap asks this: while the lesson waits for a play, a wrong tap must not go unanswered.
    const auto waiting = subStep();
    if (auto delegate = tutoDelegate(); delegate && waiting && waiting->play()) delegate->expectedPlayMissed();
    // Every refusal reports NotAdjacent, whatever the real reason.
    return RegularPlayCheckNotAdjacent;
}

unsigned TutorialGameRuler::canSpecialPlayAtPosition(TilePosition position) const {
    return isSpecialPlayAllowedAtPosition(position) ? SpecialPlayCheckAllowed : SpecialPlayCheckUnfortifiable;
}

bool TutorialGameRuler::isSpecialPlayAllowedAtPosition(TilePosition position) const {
    const auto expected = expectedPlayAt(position);
    return expected && expected->kind == PlayKindSpecial;
}

bool TutorialGameRuler::isSubStateAllowedAtPosition(std::uint8_t subState, TilePosition position) {
    if (!isSpecialPlayAllowedAtPosition(position)) return false;
    // Reached only when the check above found a sub-step with a play at this position.
    const std::uint8_t expected = subStep()->play()->subState;
    // For example, an expected RampartUp accepts RampartUp or DragUp; a sub-state without a
    // counterpart must match exactly.
    return expected == subState || counterpart(subState) == expected;
}

bool TutorialGameRuler::applyPlay(const Play& play) {
    auto game = this->game();
    // Holds the board's state container until the base call returns, so it stays alive even if the
    // board is swapped during the play.
    const auto keepBoardAlive =
        game && game->gameboard() ? game->gameboard()->gameboardStateContainer() : nullptr;
    return BaseGameRuler::applyPlay(play);
}

void TutorialGameRuler::finishedPlay(const Play& play) {
    BaseGameRuler::finishedPlay(play);
    if (auto delegate = tutoDelegate()) delegate->tilePlayed();
}

} // namespace velmora
