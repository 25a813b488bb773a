#pragma once

#include "core/game/BaseGame.h"
#include "tutorial/game/TutorialGameRuler.h"
#include "tutorial/game/TutorialPlayer.h"
#include "tutorial/script/TutorialStep.h"

#include <memory>

namespace velmora {

/// The game the tutorial plays: its board is the current step's board itself, not a copy. Nothing of it
/// is saved, rated or counted; the script decides whose turn it is.
class TutorialGame : public BaseGame {
public:
    /// Without a step (an empty script) the game plays on an empty board.
    static std::shared_ptr<TutorialGame> initWithStep(const TutorialStep* step);

    /// The step's turn (with the turn notifications) and its board, without animation. Called for every
    /// sub-step shown.
    void updateWithTutorialStep(const TutorialStep& step);
    std::shared_ptr<TutorialGameRuler> tutorialRuler() const;
};

} // namespace velmora
