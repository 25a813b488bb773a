#pragma once

#include "game_screen/screens/BaseGameViewController.h"
#include "kit/foundation/Bundle.h"
#include "kit/views/Button.h"
#include "tutorial/bubble/TutorialPopoverView.h"
#include "tutorial/bubble/TutorialPopoverViewDelegate.h"
#include "tutorial/game/TutorialGame.h"
#include "tutorial/game/TutorialGameRulerDelegate.h"
#include "tutorial/screens/TutorialBoardGlow.h"
#include "tutorial/screens/TutorialViewControllerDelegate.h"
#include "tutorial/script/TutorialStepManager.h"

#include <cstdint>
#include <memory>

namespace velmora {

/// The screen that plays the tutorial script on a game screen: the board between the cards, the hint
/// bubble on top, Back in the top left corner and Skip in the top right. It shows the sub-step under
/// its cursor, moves on when the expected play is made, the bubble is tapped or a scripted play was
/// applied, and tells its delegate once when the tutorial is over or skipped.
///
/// Every delayed call (first display, scripted play, board collapse) carries the generation of the
/// sub-step that scheduled it: Back, Next, Skip or leaving the screen start a new generation, so a late
/// call never acts on another sub-step or on a finished tutorial.
class TutorialGameViewController : public BaseGameViewController,
                                   public TutorialPopoverViewDelegate,
                                   public TutorialGameRulerDelegate {
public:
    static std::shared_ptr<TutorialGameViewController>
    initFromSettings(bool fromSettings, const kit::Bundle& bundle = kit::Bundle::sharedInstance());
    TutorialGameViewController(bool fromSettings, const kit::Bundle& bundle);
    ~TutorialGameViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void refreshColors() override;
    void viewDidLayoutSubviews() override;
    void refreshLayout() override;
    void willRotateToInterfaceOrientationDuration(kit::Orientation to, double duration) override;
    void didRotateFromInterfaceOrientation(kit::Orientation from) override;
    std::optional<TransitionInfo> willTransitionForward(bool incoming, double duration,
                                                        const std::optional<TransitionInfo>& info) override;
    void didTransitionForward(bool incoming) override;

    void showCurrentStepFromBackButton(bool animated, bool fromBackButton);
    void showStepSubStepReloadPlayerCardsAnimated(const TutorialStep& step,
                                                  const std::shared_ptr<TutorialSubStep>& subStep,
                                                  bool reload, bool animated, bool newSetUp = false);
    void showNextStep();
    void applyAnimatedPlay(const TutorialSubStep& subStep);

    // TutorialGameRulerDelegate
    void tilePlayed() override;
    void expectedPlayMissed() override;
    // TutorialPopoverViewDelegate
    void popoverTapped() override;
    std::vector<kit::Point> positionsFromHint(const TutorialHint& hint) override;
    double gameboardOriginX() override;

    kit::Rect absoluteFrame(const kit::View& view);
    static kit::Point positionFromFrameHintPositionOffset(const kit::Rect& frame,
                                                          TutorialHintPosition position, double offset);

    void skipTapped();
    void lastSubStepTapped();

    bool fromSettings() const { return fromSettings_; }
    std::shared_ptr<TutorialViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TutorialViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<kit::Button>& skipButton() const { return skipButton_; }
    const std::shared_ptr<kit::Button>& lastSubStepButton() const { return lastSubStepButton_; }
    TutorialStepManager& stepManager() { return stepManager_; }
    const std::shared_ptr<TutorialPopoverView>& popoverView() const { return popoverView_; }
    std::shared_ptr<TutorialGame> game() const { return std::static_pointer_cast<TutorialGame>(baseGame()); }
    std::shared_ptr<TutorialGameRuler> tutorialRuler() const;
    bool isFinished() const { return finished_; }

private:
    std::shared_ptr<TutorialGameViewController> self();
    /// Runs `fn` after the delay unless a newer sub-step, Skip or the end came first.
    void afterDelayForThisSubStep(const std::string& key, double seconds, std::function<void()> fn);
    void showJustPlayed(const TutorialSubStep& subStep);
    void loadCounters(const TutorialStep& step);
    void bringOverlaysToFront();
    void finish();

    bool fromSettings_;
    std::weak_ptr<TutorialViewControllerDelegate> delegate_;
    std::shared_ptr<kit::Button> skipButton_;
    std::shared_ptr<kit::Button> lastSubStepButton_;
    TutorialStepManager stepManager_;
    std::shared_ptr<TutorialPopoverView> popoverView_;
    std::uint64_t generation_ = 0;
    TutorialBoardGlow glow_;
    bool finished_ = false;
};

} // namespace velmora
