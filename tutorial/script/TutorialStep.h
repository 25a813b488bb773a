#pragma once

#include "core/board/GameboardStateContainer.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Value.h"
#include "tutorial/script/TutorialSubStep.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

/// One step of the lesson: its board as its file stores it, the two plays-left displays and its beats.
/// Built afresh every time the cursor enters the step.
class TutorialStep {
public:
    /// The board is "tutorial_<index>" of the bundle's "tutorial" folder; a missing file gives an empty
    /// board (logged).
    TutorialStep(const kit::Value& dictionary, std::uint64_t index, bool fromSettings,
                 const kit::Bundle& bundle = kit::Bundle::sharedInstance());

    bool gameboardAnimation() const { return gameboardAnimation_; }
    std::uint64_t player1MaxCount() const { return player1MaxCount_; }
    std::uint64_t player1NextCount() const { return player1NextCount_; }
    std::uint64_t player1CurrentCount() const { return player1CurrentCount_; }
    std::uint64_t player2MaxCount() const { return player2MaxCount_; }
    std::uint64_t player2NextCount() const { return player2NextCount_; }
    std::uint64_t player2CurrentCount() const { return player2CurrentCount_; }
    /// The tutorial game plays on this very container.
    const std::shared_ptr<GameboardStateContainer>& gameboardState() const { return gameboardState_; }
    const std::vector<std::shared_ptr<TutorialSubStep>>& subSteps() const { return subSteps_; }
    /// Player 2's turn (1) when player 1 has no plays now, else player 1's (0).
    std::uint64_t playerTurn() const { return player1CurrentCount_ == 0 ? 1 : 0; }

private:
    bool gameboardAnimation_ = false;
    std::uint64_t player1MaxCount_ = 0;
    std::uint64_t player1NextCount_ = 0;
    std::uint64_t player1CurrentCount_ = 0;
    std::uint64_t player2MaxCount_ = 0;
    std::uint64_t player2NextCount_ = 0;
    std::uint64_t player2CurrentCount_ = 0;
    std::shared_ptr<GameboardStateContainer> gameboardState_;
    std::vector<std::shared_ptr<TutorialSubStep>> subSteps_;
};

} // namespace velmora
