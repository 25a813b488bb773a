/*
 * Draws a player's token: a disc filled with the player's colour as the layer's contents, showing
 * the player's image clipped round, a tinted icon by name, or the uppercased name as text, plus a
 * highlight ring that shakes while the player thinks. Setters store state and refresh the label
 * and image view directly; layoutSubviews sizes everything from the width and redraws the disc.
 * The thinking loop runs startThinking, a pause, a shake and, from animationDidStop, startThinking
 * again, until stopThinking clears thinking_ and cancels any pending pause.
 */
#include "ui/players/PlayerImage.h"

#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Context.h"
#include "kit/layers/Layer.h"
#include "kit/foundation/TextCase.h"
#include "kit/views/ImageView.h"
#include "kit/views/Label.h"
#include "kit/views/TapGestureRecognizer.h"
#include "ui/animation/VLAnimation.h"
#include "ui/images/Icons.h"
#include "ui/images/ImageCache.h"
#include "ui/style/Hexa.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/text/Fonts.h"
#include "ui/text/TitleText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

const std::string kStartThinkingKey = "startThinkingAnimation";

// One cache key per rounded side: a side of 59.6 gives player_image_60.
std::string discKey(double side) {
    char key[48];
    std::snprintf(key, sizeof key, "player_image_%.0f", side);
    return key;
}

} // namespace

std::shared_ptr<PlayerImage> PlayerImage::make() {
    return std::make_shared<PlayerImage>();
}

PlayerImage::PlayerImage()
    : highlightView_(std::make_shared<PlayerImageHighlightView>())
    , nameLabel_(std::make_shared<kit::Label>())
    , imageView_(std::make_shared<kit::ImageView>()) {
    setUserInteractionEnabled(false);
    nameLabel_->setTextAlignment(kit::TextAlignment::Center);
    highlightView_->layer()->setOpacity(0);
    imageView_->setContentMode(kit::ContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    addSubview(nameLabel_);
    addSubview(highlightView_);
    addSubview(imageView_);
}

PlayerImage::~PlayerImage() {
    // Delayed calls registered against this object are cancelled so none fires after destruction.
    kit::cancelAllPerforms(this);
}

void PlayerImage::layoutSubviews() {
    kit::View::layoutSubviews();
    kit::Rect box = bounds();
    // Everything scales by a thirtieth of the width: at 60 points the unit is 2, so an image is 56
    // points square inset by 2, and the ring sits 5 points outside with a line width of 2.
    double unit = box.width() / 30;
    nameLabel_->setFrame(box);
    // An image is inset and rounded; an icon or the name fills the box with square corners.
    if (image_) {
        double side = box.width() - 2 * unit;
        imageView_->setFrame({unit, unit, side, side});
        imageView_->layer()->setCornerRadius(side / 2);
    } else {
        imageView_->setFrame(box);
        imageView_->layer()->setCornerRadius(0);
    }
    highlightView_->setLineWidth(unit);
    highlightView_->setFrame({-2.5 * unit, -2.5 * unit, box.width() + 5 * unit, box.height() + 5 * unit});
    // The name's font size depends on the height, so the text is rebuilt after each layout.
    refreshName();
    refreshImageView();
    updateBackground();
}

void PlayerImage::setColor(std::optional<kit::Color> color) {
    color_ = color;
    highlightView_->setColor(color);
    updateBackground();
}

void PlayerImage::setName(std::string name) {
    name_ = std::move(name);
    refreshName();
}

void PlayerImage::setImageName(std::string imageName) {
    imageName_ = std::move(imageName);
    setNeedsLayout();
    refreshName();
    refreshImageView();
}

void PlayerImage::setImage(kit::ImagePtr image) {
    image_ = std::move(image);
    setNeedsLayout();
    refreshName();
    refreshImageView();
}

void PlayerImage::refreshColors() {
    refreshName();
    refreshImageView();
}

void PlayerImage::refreshName() {
    if (imageName_.empty() && !image_) {
        // With no fixed fontSize_, the size is the height over 3.2, rounded: 64 points tall gives
        // 20.
        double size = fontSize_ != 0 ? fontSize_ : std::round(static_cast<float>(bounds().height()) / 3.2f);
        auto text = TitleText::stringWithSubtitleAttributesColorFont(
            kit::uppercased(name_), StyleSheet::sharedInstance()->backgroundColor(),
            Fonts::titleFontWithSize(size));
        nameLabel_->setAttributedText(text);
    }
    // Hidden whenever there is an icon name; with only an image the label stays shown beneath the
    // image view.
    nameLabel_->setHidden(!imageName_.empty());
}

void PlayerImage::refreshImageView() {
    if (image_)
        imageView_->setImage(image_);
    else if (!imageName_.empty())
        imageView_->setImage(Icons::iconNamedTint(imageName_, StyleSheet::sharedInstance()->backgroundColor()));
    imageView_->setHidden(imageName_.empty() && !image_);
}

void PlayerImage::updateBackground() {
    double side = std::min(bounds().width(), bounds().height());
    // Nothing to draw before the view has a size.
    if (side <= 0) return;
    std::optional<std::string> tint;
    // The colour as a hex string goes with the key to the cache; with no colour no tint is passed.
    if (color_) tint = Hexa::hexaString(*color_);
    std::weak_ptr<kit::View> weakSelf = weak_from_this();
    // The block reads the colour when it runs, through a weak reference; if the view is gone it
    // yields an empty image.
    auto disc = ImageCache::cachedImageWithKeyTintColorCreateBlock(discKey(side), tint, [weakSelf, side] {
        auto self = std::static_pointer_cast<PlayerImage>(weakSelf.lock());
        if (!self) return kit::ImagePtr{};
        auto color = self->color_;
        return kit::Image::render({side, side}, ScreenTraits::scale(), [&](kit::Context& context) {
            // With no colour nothing is filled.
            if (!color) return;
            context.setFillColor(*color);
            context.fillEllipse({0, 0, side, side});
        });
    });
    layer()->setContents(disc);
}

void PlayerImage::setHighlightAnimated(bool highlight, bool animated) {
    // A repeat of the current state is skipped, except for a tappable image, which always passes
    // it on.
    if (highlight == highlightView_->isHighlighted() && !tappable_) return;
    highlightView_->setHighlightAnimated(highlight, animated);
}

void PlayerImage::setTappable(bool tappable) {
    if (tappable == tappable_) return;
    tappable_ = tappable;
    setUserInteractionEnabled(tappable);
    // The recognizer is made once and kept, then added or removed as tappability changes; its
    // action holds the view weakly.
    if (!tapGestureRecognizer_) {
        std::weak_ptr<kit::View> weakSelf = weak_from_this();
        tapGestureRecognizer_ =
            std::make_shared<kit::TapGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
                if (auto self = weakSelf.lock()) static_cast<PlayerImage&>(*self).tapped();
            });
    }
    if (tappable)
        addGestureRecognizer(tapGestureRecognizer_);
    else
        removeGestureRecognizer(tapGestureRecognizer_.get());
}

void PlayerImage::tapped() {
    // Sound first, then the delegate; either may be absent.
    if (auto sounds = Services::soundManager()) sounds->playAI();
    if (auto listener = delegate()) listener->playerImageTapped(*this);
}

void PlayerImage::startThinking() {
    // Already shaking: leave it. Otherwise a pending start is replaced, so repeated calls restart
    // the kThinkingPause wait instead of stacking.
    if (highlightView_->layer()->animationForKey(kThinkingAnimationKey)) return;
    kit::cancelPerforms(this, kStartThinkingKey);
    std::weak_ptr<kit::View> weakSelf = weak_from_this();
    kit::performAfter(this, kStartThinkingKey, kThinkingPause, [weakSelf] {
        if (auto self = weakSelf.lock()) static_cast<PlayerImage&>(*self).startThinkingAnimation();
    });
}

void PlayerImage::startThinkingAnimation() {
    // Set only when the shake starts, so a stopThinking during the pause plays no sound and no
    // bounce.
    thinking_ = true;
    if (auto sounds = Services::soundManager()) sounds->playThink();
    auto shake = VLAnimation::shakeAnimationWithOffset(0);
    // The image is the shake's delegate, so each finished shake schedules the next through
    // animationDidStop.
    shake->setDelegate(std::static_pointer_cast<PlayerImage>(shared_from_this()));
    highlightView_->layer()->addAnimation(shake, kThinkingAnimationKey);
}

void PlayerImage::animationDidStop(const std::shared_ptr<kit::Animation>&, bool) {
    // Loops while thinking: a pause, a shake, and again.
    if (thinking_) startThinking();
}

void PlayerImage::stopThinking(bool silent) {
    // Cancelled first, so a pending start can't begin after the stop.
    kit::cancelPerforms(this, kStartThinkingKey);
    if (!thinking_) return;
    thinking_ = false;
    if (!silent) {
        if (auto sounds = Services::soundManager()) sounds->playIdea();
    }
    // The stop ends with a bounce of the ring, with or without the sound.
    highlightView_->layer()->addAnimation(VLAnimation::bounceAnimationWithOffset(1.0));
}

} // namespace velmora
