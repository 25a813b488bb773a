#pragma once

#include "ui/screens/VLViewController.h"

#include <memory>

namespace kit {
struct Rect;
}

namespace velmora {

class BaseGame;
class BasePlayerCard;

/// A screen that shows the two players' cards around one central view (the board, the game-over
/// buttons): above it in portrait, beside it in landscape. Subclasses pick the card class and may
/// exchange the two cards' places. Set the game before the view loads.
class VLPlayersViewController : public VLViewController {
public:
    static constexpr double kTitledCardsTop = 52;
    static constexpr double kUntitledCardsTop = 20;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void willRotateToInterfaceOrientationDuration(kit::Orientation to, double duration) override;
    void refreshColors() override;
    // A sideways swipe on these screens is a drag on the board or the cards, never a way back.
    bool allowsEdgeSwipe() const override { return false; }

    /// A new card of the kind this screen shows.
    virtual std::shared_ptr<BasePlayerCard> makePlayerCard() const;
    /// Whether player 1's card takes player 2's place (and colour).
    virtual bool invertPlayerCardsPositions() const { return false; }
    /// Places the central view, then the cards.
    virtual void refreshLayout();
    virtual void refreshCenterView();
    void refreshPlayers();
    /// Player 1's card takes the first rectangle unless the places are exchanged.
    void setPlayerCardsFrame1Frame2(const kit::Rect& frame1, const kit::Rect& frame2);

    const std::shared_ptr<BasePlayerCard>& player1Card() const { return player1Card_; }
    void setPlayer1Card(std::shared_ptr<BasePlayerCard> card) { player1Card_ = std::move(card); }
    const std::shared_ptr<BasePlayerCard>& player2Card() const { return player2Card_; }
    void setPlayer2Card(std::shared_ptr<BasePlayerCard> card) { player2Card_ = std::move(card); }
    const std::shared_ptr<BaseGame>& baseGame() const { return game_; }
    virtual void setBaseGame(std::shared_ptr<BaseGame> game) { game_ = std::move(game); }
    std::shared_ptr<kit::View> centerView() const { return centerView_.lock(); }
    void setCenterView(const std::shared_ptr<kit::View>& view) { centerView_ = view; }

private:
    std::shared_ptr<BasePlayerCard> player1Card_;
    std::shared_ptr<BasePlayerCard> player2Card_;
    std::shared_ptr<BaseGame> game_;
    std::weak_ptr<kit::View> centerView_;
};

} // namespace velmora
