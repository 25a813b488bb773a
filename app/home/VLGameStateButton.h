#pragma once

#include "kit/text/AttributedString.h"
#include "ui/buttons/VLButton.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit {
class ActivityIndicatorView;
class ImageView;
class Label;
} // namespace kit

namespace velmora {

class Game;
class PlayerImage;

/// One game of the games list as a full-width button: the board's thumbnail, the two avatars with
/// the turn's ring, the state text with the players' names in their colours, and a spinner.
class VLGameStateButton : public VLButton {
public:
    explicit VLGameStateButton(const kit::Rect& frame = {});

    // Sizes for the idiom of the screen in use (phone unless a tablet).
    static double margin();
    static double playerImageSize();
    static double gameboardSize();
    static double heightForWidth(double width);
    static double playerTextSize();
    static double stateTextSize();

    /// The state text of a local or computer game; none when a player's title is empty.
    static std::optional<kit::AttributedString> attributedTitleWithGame(const Game& game);
    /// The state text in the list's font and text colour, the first occurrence of each name coloured.
    static kit::AttributedString
    stateTextColoringNames(const std::string& text,
                           const std::vector<std::pair<std::string, std::optional<kit::Color>>>& names);

    virtual void updateWithGame(const Game& game) { updateWithGameInvert(game, false); }
    void updateWithGameInvert(const Game& game, bool invert);
    /// The state text this button draws for the game.
    virtual std::optional<kit::AttributedString> stateTextForGame(const Game& game) const {
        return attributedTitleWithGame(game);
    }

    bool invert() const { return invert_; }
    void setInvert(bool invert);
    bool isLoading() const { return loading_; }
    /// A loading button spins and takes no taps.
    void setLoading(bool loading);

    void layoutSubviews() override;
    void refreshImageFrame();
    void prepareForReuse();
    /// When pressed, the state text goes with a crash report.
    void setHighlighted(bool highlighted) override;

    const std::shared_ptr<PlayerImage>& playerImage1();
    const std::shared_ptr<PlayerImage>& playerImage2();
    const std::shared_ptr<kit::ImageView>& gameboardImageView();
    const std::shared_ptr<kit::Label>& label();
    const std::shared_ptr<kit::ActivityIndicatorView>& activityIndicator();

private:
    /// Shrinks the state text until it fits its box.
    void fitLabelText();

    std::shared_ptr<PlayerImage> makePlayerImage();

    bool loading_ = false;
    bool invert_ = false;
    std::shared_ptr<PlayerImage> playerImage1_;
    std::shared_ptr<PlayerImage> playerImage2_;
    std::shared_ptr<kit::ImageView> gameboardImageView_;
    std::shared_ptr<kit::Label> label_;
    std::shared_ptr<kit::ActivityIndicatorView> activityIndicator_;
};

} // namespace velmora
