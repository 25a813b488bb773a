#pragma once

#include "core/game/PlayerDelegate.h"
#include "game_screen/cards/PlaysLeftView.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Point.h"
#include "kit/graphics/Size.h"
#include "kit/views/View.h"
#include "ui/players/PlayerImage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Label;
}

namespace velmora {

class Player;

/// One player on a game screen: the avatar, the title under it and the plays-left row. It is its
/// player's delegate, so it follows every play, total and thinking spell of that player. Main thread
/// only.
class BasePlayerCard : public kit::View, public PlayerDelegate {
public:
    BasePlayerCard();
    /// Ends a thinking spell of the avatar without a sound.
    ~BasePlayerCard() override;

    /// The avatar's side: 104 on the tablet; on the phone the screen's short side / 4.2, made even.
    static double playerImageSize();
    static double titleFontSize();

    void layoutSubviews() override;

    std::shared_ptr<Player> player() const { return player_.lock(); }
    /// Shows the player and becomes its delegate.
    virtual void setPlayer(const std::shared_ptr<Player>& player);
    /// Asks a player whose photo arrives later (an online one) for it, of the size given, and shows
    /// what it answers, now and whenever the photo changes; others keep their initials.
    void showPhotoOfPlayer(bool small);
    const std::optional<kit::Color>& color() const { return color_; }
    void setColor(std::optional<kit::Color> color);
    const std::string& title() const { return title_; }
    /// Stored upper-cased.
    void setTitle(const std::string& title);
    void refreshTitle();

    // PlayerDelegate
    void playsLeftChanged(std::uint64_t playsLeft) override;
    void totalPlaysChangedAnimatedDelay(std::uint64_t totalPlays, bool animated, double delay) override;
    void startThinking() override;
    void stopThinking(bool silent) override;

    /// The row shows `playsLeft` and, unless a delayed total is pending, the standard plays plus
    /// `temporaryCount` (never fewer than the plays left).
    void playsLeftChangedTempCountAnimated(std::uint64_t playsLeft, std::uint64_t temporaryCount,
                                           bool animated);

    /// The centre of the row's square at the index in the card's coordinates; past the end, the last
    /// square's, where an extra-plays counter lands.
    kit::Point microTilePositionAtIndex(std::uint64_t index) const;
    kit::Point convertPlayerImagePointFromView(kit::Point point, const kit::View* view) const;

    bool isImageHighlighted() const { return playerImage_->isHighlighted(); }
    void setHighlightImage(bool highlight) { playerImage_->setHighlight(highlight); }
    void setHighlightImageAnimated(bool highlight, bool animated) {
        playerImage_->setHighlightAnimated(highlight, animated);
    }

    void hideInfo();
    void showInfoAnimated(bool animated);
    void hidePlaysLeftViewAnimated(bool animated);
    void showPlaysLeftViewAnimated(bool animated);
    bool displayPlaysLeftView() const { return displayPlaysLeftView_; }

    /// The avatar grows from `size` and flies from `position` (container coordinates) into place.
    void animateImageFromSizePositionWithDuration(kit::Size size, kit::Point position, double duration);
    /// The whole content starts with its avatar on `point` (the superview's coordinates) and moves
    /// into place.
    void animateContentFromImagePositionWithDuration(kit::Point point, double duration);
    void animateImageWithBounce();

    const std::shared_ptr<PlayerImage>& playerImage() const { return playerImage_; }
    const std::shared_ptr<PlaysLeftView>& playsLeftView() const { return playsLeftView_; }
    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<kit::View>& container() const { return container_; }

private:
    void setDisplayPlaysLeftView(bool display);

    bool displayPlaysLeftView_ = true;
    std::weak_ptr<Player> player_;
    std::shared_ptr<kit::Label> titleLabel_;
    std::optional<kit::Color> color_;
    std::shared_ptr<PlayerImage> playerImage_;
    std::shared_ptr<kit::View> container_;
    std::shared_ptr<PlaysLeftView> playsLeftView_;
    std::string title_;
};

} // namespace velmora
