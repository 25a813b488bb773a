#pragma once

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/layers/AnimationDelegate.h"
#include "kit/views/View.h"
#include "ui/players/PlayerImageDelegate.h"
#include "ui/players/PlayerImageHighlightView.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Label;
class ImageView;
class TapGestureRecognizer;
} // namespace kit

namespace velmora {

/// A player's round avatar: a disc in the player's colour showing the short title, an icon or a photo,
/// with the ring that marks whose turn it is; shakes now and then while the computer thinks. Main
/// thread only.
class PlayerImage : public kit::View, public kit::AnimationDelegate {
public:
    static constexpr const char* kThinkingAnimationKey = "thinking";
    /// The pause between two shakes of a thinking avatar, and before the first.
    static constexpr double kThinkingPause = 0.8;

    static std::shared_ptr<PlayerImage> make();
    PlayerImage();
    ~PlayerImage() override;

    void layoutSubviews() override;

    const std::optional<kit::Color>& color() const { return color_; }
    void setColor(std::optional<kit::Color> color);
    const std::string& name() const { return name_; }
    void setName(std::string name);
    /// A bundle icon drawn in place of the text; empty brings the text back.
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string imageName);
    /// A photo drawn in place of icon and text.
    const kit::ImagePtr& image() const { return image_; }
    void setImage(kit::ImagePtr image);
    /// 0: a third of the height.
    double fontSize() const { return fontSize_; }
    void setFontSize(double fontSize) { fontSize_ = fontSize; }
    /// Re-tints text and icon with the current theme.
    void refreshColors();

    bool isHighlighted() const { return highlightView_->isHighlighted(); }
    void setHighlight(bool highlight) { setHighlightAnimated(highlight, true); }
    /// A tappable avatar replays its ring animation even when the flag does not change.
    void setHighlightAnimated(bool highlight, bool animated);

    void setTappable(bool tappable);
    std::shared_ptr<PlayerImageDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PlayerImageDelegate> delegate) { delegate_ = std::move(delegate); }

    /// Starts the cycle of a shake (with the thinking sound) and a pause, after a first pause; nothing
    /// when a shake is running.
    void startThinking();
    /// Ends the cycle; a running shake ends by itself. After a shake, the ring bounces with the idea
    /// sound unless silent; before the first shake, nothing shows.
    void stopThinking(bool silent);
    bool isThinking() const { return thinking_; }
    void setThinking(bool thinking) { thinking_ = thinking; }

    /// The shake's end starts the next cycle while thinking.
    void animationDidStop(const std::shared_ptr<kit::Animation>& animation, bool finished) override;

    const std::shared_ptr<PlayerImageHighlightView>& highlightView() const { return highlightView_; }
    const std::shared_ptr<kit::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<kit::ImageView>& imageView() const { return imageView_; }

private:
    void tapped();
    void startThinkingAnimation();
    void refreshName();
    void refreshImageView();
    void updateBackground();

    bool tappable_ = false;
    bool thinking_ = false;
    std::string name_;
    std::string imageName_;
    kit::ImagePtr image_;
    std::optional<kit::Color> color_;
    double fontSize_ = 0;
    std::shared_ptr<PlayerImageHighlightView> highlightView_;
    std::weak_ptr<PlayerImageDelegate> delegate_;
    std::shared_ptr<kit::Label> nameLabel_;
    std::shared_ptr<kit::ImageView> imageView_;
    std::shared_ptr<kit::TapGestureRecognizer> tapGestureRecognizer_;
};

} // namespace velmora
