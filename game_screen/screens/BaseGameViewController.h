#pragma once

#include "core/game/BaseGameRulerDelegate.h"
#include "game_screen/board/TileGestureController.h"
#include "game_screen/screens/VLPlayersViewController.h"
#include "kit/foundation/Observation.h"

#include <memory>

namespace velmora {

class BaseGameRuler;
class GameboardView;

/// The screens a game is played on: the board between the cards, the highlight of the player to move,
/// the flying extra-plays counter, the device kept awake, and the entrance (avatars fly in, the board
/// builds in a wave) and exit (the avatars' places handed to the game-over screen).
class BaseGameViewController : public VLPlayersViewController, public BaseGameRulerDelegate {
public:
    static constexpr double kWaveStartFraction = 0.4;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didRotateFromInterfaceOrientation(kit::Orientation from) override;
    void refreshColors() override;
    std::string backImageName() override { return "close-icon"; }
    VLTransitionStyle transitionStyle() const override { return VLTransitionStyle::Fade; }

    /// Stores the game and becomes its ruler's delegate.
    void setBaseGame(std::shared_ptr<BaseGame> game) override;
    std::shared_ptr<BaseGameRuler> ruler() const;

    const std::shared_ptr<GameboardView>& gameboardView() const { return gameboardView_; }
    /// Also the screen's central view; its taps and drags go to the screen's tile gesture controller.
    void setGameboardView(std::shared_ptr<GameboardView> view);
    /// Decides what the taps and drags on the board do.
    const std::shared_ptr<TileGestureController>& tileGestureController() const { return tileGestureController_; }

    virtual void playerTurnWillChanged() {}
    virtual void playerTurnChanged();
    void refreshPlayerHighlight();
    /// The slot the counter of a player's earned plays flies to: after the standard plays and the
    /// plays the player already holds in reserve.
    std::uint64_t extraPlaysTargetIndex(std::uint64_t playerTurn) const;

    // BaseGameRulerDelegate
    double showExtraPlaysCount(std::uint64_t count, std::uint64_t playerTurn, double showDelay,
                               double hideDelay, TilePosition position) override;

    std::optional<TransitionInfo> willTransitionForward(bool incoming, double duration,
                                                        const std::optional<TransitionInfo>& info) override;
    void didTransitionForward(bool incoming) override;
    std::optional<TransitionInfo> willTransitionBack(bool incoming, double duration,
                                                     const std::optional<TransitionInfo>& info) override;
    void didTransitionBack(bool incoming) override;

    std::optional<TransitionInfo>
    willShowAnimationWithDurationInfo(double duration, const std::optional<TransitionInfo>& info);
    void didShowAnimation();

protected:
    /// Observes the turns of this screen's own ruler (none without a view on screen).
    void observeTurns();

private:
    std::shared_ptr<GameboardView> gameboardView_;
    std::shared_ptr<TileGestureController> tileGestureController_ = std::make_shared<TileGestureController>();
    kit::Observation turnWillChange_;
    kit::Observation turnDidChange_;
};

} // namespace velmora
