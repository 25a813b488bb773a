#pragma once

#include "kit/graphics/Color.h"
#include "ui/popups/VLAlertView.h"
#include "ui/popups/VLPlayerAlertViewDelegate.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class Player;
class PlayerImage;
class VLIconButton;

/// A popup about one player: the avatar under the title, the player's title in the player's colour,
/// and a column of small icon buttons reported by index. Main thread only.
class VLPlayerAlertView : public VLAlertView {
public:
    explicit VLPlayerAlertView(const std::vector<std::string>& buttonTitles);

    void layoutSubviews() override;

    const std::shared_ptr<Player>& player() const { return player_; }
    /// Shows the player's avatar and asks the delegate for the buttons' icons: set the delegate first.
    void setPlayer(std::shared_ptr<Player> player);
    /// Stored upper-cased; none shows the player's own title.
    const std::optional<std::string>& playerTitle() const { return playerTitle_; }
    void setPlayerTitle(const std::optional<std::string>& title);
    /// The colour given, else the theme's colour of the player's side.
    virtual std::optional<kit::Color> playerColor() const;
    void setPlayerColor(std::optional<kit::Color> color);

    std::shared_ptr<VLPlayerAlertViewDelegate> playerAlertViewDelegate() const {
        return playerAlertViewDelegate_.lock();
    }
    /// Also decides which buttons play the menu sound.
    void setPlayerAlertViewDelegate(std::weak_ptr<VLPlayerAlertViewDelegate> delegate);

    /// The button's spinner while its action runs; an index past the last button changes nothing.
    void setLoadingAtIndex(bool loading, std::size_t index);
    /// In upper case, subtitle style, in the title font.
    void setMessage(const std::string& message);

    const std::shared_ptr<kit::Label>& playerTitleLabel();
    const std::shared_ptr<PlayerImage>& playerImage();
    const std::vector<std::shared_ptr<VLIconButton>>& buttons() const { return buttons_; }

private:
    void buttonTapped(const VLIconButton& button);
    void refreshButtonIcons();
    void requestPicture();
    void refreshPlayerTitle(double width);

    std::shared_ptr<Player> player_;
    std::optional<std::string> playerTitle_;
    std::optional<kit::Color> playerColor_;
    std::weak_ptr<VLPlayerAlertViewDelegate> playerAlertViewDelegate_;
    std::shared_ptr<kit::Label> playerTitleLabel_;
    std::shared_ptr<PlayerImage> playerImage_;
    std::vector<std::shared_ptr<VLIconButton>> buttons_;
};

} // namespace velmora
