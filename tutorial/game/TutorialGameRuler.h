#pragma once

#include "core/game/BaseGameRuler.h"
#include "game_screen/board/TileViewDelegate.h"
#include "tutorial/game/TutorialGameRulerDelegate.h"
#include "tutorial/script/TutorialSubStep.h"

#include <memory>

namespace velmora {

/// The tutorial's ruler: the user may make exactly the play the sub-step on screen expects, nothing
/// else; every applied play (the user's or the script's) goes through the rules as in any game and is
/// then reported to the tutorial screen. No turn ends and no game ends here.
class TutorialGameRuler : public BaseGameRuler, public TileViewDelegate {
public:
    std::uint64_t standardPlayCountByTurn() const override { return 2; }
    std::uint64_t maxPlayCountByTurn() const override { return 4; }
    std::uint64_t extraPlayCountByTurn() const override {
        return maxPlayCountByTurn() - standardPlayCountByTurn();
    }

    /// Allowed only on the square of an expected regular play; a refusal while a play is expected
    /// tells the tutorial screen.
    unsigned canRegularPlayAtPosition(TilePosition position) const override;
    unsigned canSpecialPlayAtPosition(TilePosition position) const override;
    bool isSpecialPlayAllowedAtPosition(TilePosition position) const;
    /// A drag side (1 to 4) or a rampart (10 to 13) equal to the expected rampart's side.
    bool isSubStateAllowedAtPosition(std::uint8_t subState, TilePosition position) override;

    /// Keeps the played-on board alive for the whole play: the screen may load the next step's board
    /// while the rules still report this play.
    bool applyPlay(const Play& play) override;
    void finishedPlay(const Play& play) override;

    std::shared_ptr<TutorialSubStep> subStep() const { return subStep_.lock(); }
    void setSubStep(std::weak_ptr<TutorialSubStep> subStep) { subStep_ = std::move(subStep); }
    std::shared_ptr<TutorialGameRulerDelegate> tutoDelegate() const { return tutoDelegate_.lock(); }
    void setTutoDelegate(std::weak_ptr<TutorialGameRulerDelegate> delegate) {
        tutoDelegate_ = std::move(delegate);
    }

private:
    std::optional<Play> expectedPlayAt(TilePosition position) const;

    std::weak_ptr<TutorialSubStep> subStep_;
    std::weak_ptr<TutorialGameRulerDelegate> tutoDelegate_;
};

} // namespace velmora
