/*
 * Lays out and updates one player's card. The avatar, the title and the plays-left row sit inside
 * a container, and layout centres that container vertically in the card. Setting a player fills in
 * the title, the name, the image name and the row's counts, and makes the card that player's
 * delegate; later play and thinking changes then arrive through the delegate methods, which pass
 * them on to the row or the avatar. Info and row visibility fade through alpha. Whether the row
 * takes layout space is a separate flag.
 */
#include "game_screen/cards/BasePlayerCard.h"

#include "core/game/Player.h"
#include "kit/layers/AnimationGroup.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/layers/Layer.h"
#include "kit/foundation/TextCase.h"
#include "kit/views/Label.h"
#include "ui/animation/VLAnimation.h"
#include "ui/players/PlayerPhotoSource.h"
#include "ui/style/ScreenTraits.h"
#include "ui/text/Fonts.h"
#include "ui/text/TitleText.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr double kInfoFadeDuration = 0.25;

double margin() {
    return ScreenTraits::isTablet() ? 8 : 4;
}
// Rounds through float, so halves go away from zero: 10.5 becomes 11 and -10.5 becomes -11.
double roundCardHalfAway(double value) {
    return std::round(static_cast<float>(value));
}
// A negative temporary count is shown as zero extra plays.
std::uint64_t nonNegative(std::int64_t count) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(count, 0));
}

// The title row is the font's cap height, rounded up, plus 4 points; with no font it is 4 points.
double titleLineHeight() {
    auto font = Fonts::titleFontWithSize(BasePlayerCard::titleFontSize());
    return (font ? std::ceil(font->capHeight()) : 0) + 4;
}

} // namespace

BasePlayerCard::BasePlayerCard()
    : titleLabel_(std::make_shared<kit::Label>())
    , playerImage_(PlayerImage::make())
    , container_(std::make_shared<kit::View>())
    , playsLeftView_(std::make_shared<PlaysLeftView>()) {
    addSubview(container_);
    titleLabel_->setTextAlignment(kit::TextAlignment::Center);
    container_->addSubview(playerImage_);
    container_->addSubview(titleLabel_);
    container_->addSubview(playsLeftView_);
}

BasePlayerCard::~BasePlayerCard() {
    stopThinking(true);
}

double BasePlayerCard::playerImageSize() {
    if (ScreenTraits::isTablet()) return 104;
    kit::Size screen = ScreenTraits::size();
    float shortSide = static_cast<float>(std::min(screen.width, screen.height));
    // A 375-point short side gives 89.29, whose ceiling is 90, already even. A 320-point side
    // gives 76.19, whose ceiling is 77; that is odd, so the side becomes 78.
    double side = std::ceil(shortSide / 4.2f);
    return std::fmod(side, 2) == 1 ? side + 1 : side;
}

double BasePlayerCard::titleFontSize() {
    if (ScreenTraits::isTablet()) return 18;
    kit::Size screen = ScreenTraits::size();
    // Phones whose long side is at least 667 points get 13-point titles, and smaller phones get
    // 12-point titles.
    return std::max(screen.width, screen.height) >= 667 ? 13 : 12;
}

void BasePlayerCard::layoutSubviews() {
    kit::View::layoutSubviews();
    double m = margin();
    double side = playerImageSize();
    double width = bounds().width();
    playerImage_->setFrame({roundCardHalfAway((width - side) / 2), 0, side, side});

    // The label's width is set before refreshTitle, because refreshTitle fits the attributed title
    // to the label's current bounds width.
    titleLabel_->setBounds({0, 0, width - 2 * m, 0});
    refreshTitle();
    titleLabel_->setFrame({m, side + m, width - 2 * m, titleLineHeight()});

    double titleBottom = titleLabel_->frame().maxY();
    double contentHeight = titleBottom;
    if (displayPlaysLeftView_) {
        // On the phone the row is an eighth of the avatar side, rounded up: a 78-point avatar
        // gives a 10-point row.
        double rowHeight = ScreenTraits::isTablet() ? 16 : std::ceil(side / 8);
        playsLeftView_->setFrame({0, titleBottom + m, width, rowHeight});
        contentHeight = playsLeftView_->frame().maxY();
    }
    // The container is as tall as its content and centred in the card, so avatar, title and row
    // sit in the middle whatever the card's height.
    container_->setFrame({0, roundCardHalfAway((bounds().height() - contentHeight) / 2), width, contentHeight});
}

void BasePlayerCard::showPhotoOfPlayer(bool small) {
    auto shown = player();
    // Only players that are photo sources are asked; any other player keeps what setPlayer gave
    // the avatar.
    auto* source = dynamic_cast<PlayerPhotoSource*>(shown.get());
    if (!source) return;
    std::weak_ptr<kit::View> weak = weak_from_this();
    // Whenever the answer comes; a card that is gone by then is left alone. None clears the photo.
    source->retrievePictureCompletion(small, [weak](kit::ImagePtr picture) {
        if (auto card = std::static_pointer_cast<BasePlayerCard>(weak.lock()))
            card->playerImage()->setImage(std::move(picture));
    });
}

void BasePlayerCard::setPlayer(const std::shared_ptr<Player>& player) {
    // The player is held weakly. A null player clears the reference but leaves the shown title and
    // counts as they were.
    player_ = player;
    if (!player) return;
    setTitle(player->title());
    playerImage_->setName(player->shortTitle());
    playerImage_->setImageName(player->imageName());
    // From here on, the player reports its changes to this card through the PlayerDelegate
    // methods.
    player->setDelegate(std::static_pointer_cast<BasePlayerCard>(shared_from_this()));
    playsLeftView_->setMaxCount(player->maxPlayCountByTurn());
    // Shown without animation. The total includes the queued temporary extra plays, never counted
    // below zero.
    playsLeftChangedTempCountAnimated(player->playsLeft(), player->temporaryExtraPlays(), false);
    totalPlaysChangedAnimatedDelay(
        player->totalPlays() + nonNegative(player->extraPlaysQueue()->temporaryCount()), false, 0);
}

void BasePlayerCard::setColor(std::optional<kit::Color> color) {
    color_ = color;
    playerImage_->setColor(color);
    // With no colour, the label keeps its previous text colour.
    if (color) titleLabel_->setTextColor(*color);
    playerImage_->refreshColors();
    playsLeftView_->setColor(color);
    refreshTitle();
}

void BasePlayerCard::setTitle(const std::string& title) {
    title_ = kit::uppercased(title);
    refreshTitle();
}

void BasePlayerCard::refreshTitle() {
    // An empty title leaves the label's text unchanged, and so does a null attributes answer.
    if (title_.empty()) return;
    auto attributes =
        TitleText::subtitleAttributes(title_, titleFontSize(), color_, titleLabel_->bounds().width());
    if (attributes) titleLabel_->setAttributedText(kit::AttributedString(title_, *attributes));
}

void BasePlayerCard::playsLeftChanged(std::uint64_t playsLeft) {
    auto shown = player();
    // The temporary count comes from the player's extra plays queue, so a change in plays left
    // keeps the earned squares counted.
    std::uint64_t earned = shown ? nonNegative(shown->extraPlaysQueue()->temporaryCount()) : 0;
    playsLeftChangedTempCountAnimated(playsLeft, earned, true);
}

void BasePlayerCard::playsLeftChangedTempCountAnimated(std::uint64_t playsLeft, std::uint64_t temporaryCount,
                                                       bool animated) {
    playsLeftView_->setCount(playsLeft);
    auto shown = player();
    std::uint64_t standard = shown ? shown->standardPlayCountByTurn() : 0;
    // With 3 standard plays, 1 temporary play and 5 plays left, the total enqueued is max(4, 5) =
    // 5.
    playsLeftView_->enqueueTotalCountAnimated(std::max(standard + temporaryCount, playsLeft), animated);
}

void BasePlayerCard::totalPlaysChangedAnimatedDelay(std::uint64_t totalPlays, bool animated, double delay) {
    playsLeftView_->setTotalCountAnimatedAfterDelay(totalPlays, animated, delay);
}

void BasePlayerCard::startThinking() {
    playerImage_->startThinking();
}

void BasePlayerCard::stopThinking(bool silent) {
    playerImage_->stopThinking(silent);
}

kit::Point BasePlayerCard::microTilePositionAtIndex(std::uint64_t index) const {
    // The row gives the square's position in its own coordinates, and it is converted here to the
    // card's.
    return playsLeftView_->convertPointTo(playsLeftView_->microTilePositionAtIndex(index), this);
}

kit::Point BasePlayerCard::convertPlayerImagePointFromView(kit::Point point, const kit::View* view) const {
    return container_->convertPointFrom(point, view);
}

void BasePlayerCard::hideInfo() {
    titleLabel_->setAlpha(0);
    playsLeftView_->setAlpha(0);
}

void BasePlayerCard::showInfoAnimated(bool animated) {
    auto show = [this] {
        titleLabel_->setAlpha(1);
        // The row fades back in only while it is displayed.
        if (displayPlaysLeftView_) playsLeftView_->setAlpha(1);
    };
    if (!animated) {
        show();
        return;
    }
    kit::ViewAnimationOptions options;
    options.duration = kInfoFadeDuration;
    // The fade starts from the current alpha, so it can take over a fade already in progress.
    options.beginFromCurrentState = true;
    kit::View::animate(options, show);
}

void BasePlayerCard::hidePlaysLeftViewAnimated(bool animated) {
    // The flag drops first, so the next layout stops counting the row while it fades out.
    setDisplayPlaysLeftView(false);
    if (animated)
        kit::View::animate(kInfoFadeDuration, [this] { playsLeftView_->setAlpha(0); });
    else
        playsLeftView_->setAlpha(0);
}

void BasePlayerCard::showPlaysLeftViewAnimated(bool animated) {
    if (!animated) {
        playsLeftView_->setAlpha(1);
        setDisplayPlaysLeftView(true);
        return;
    }
    std::weak_ptr<kit::View> weakSelf = weak_from_this();
    kit::View::animate(
        kInfoFadeDuration, [this] { playsLeftView_->setAlpha(1); },
        [weakSelf](bool) {
            // The row counts in layout again only once the fade finishes; a card destroyed by then
            // is skipped.
            if (auto self = weakSelf.lock())
                static_cast<BasePlayerCard&>(*self).setDisplayPlaysLeftView(true);
        });
}

void BasePlayerCard::setDisplayPlaysLeftView(bool display) {
    displayPlaysLeftView_ = display;
    setNeedsLayout();
}

void BasePlayerCard::animateImageFromSizePositionWithDuration(kit::Size size, kit::Point position,
                                                              double duration) {
    auto& avatar = *playerImage_->layer();
    // The scale starts at the given width over the avatar side and ends at 1: a 39-point start on
    // a 78-point avatar starts at half size.
    auto grow = kit::BasicAnimation::make("transform.scale", size.width / playerImageSize(), 1.0);
    grow->setTimingFunction(kit::TimingFunction::linear());
    auto fly = VLAnimation::positionAnimation(position, avatar.position(), duration);
    avatar.addAnimation(kit::AnimationGroup::make({grow, fly}, duration));
}

void BasePlayerCard::animateContentFromImagePositionWithDuration(kit::Point point, double duration) {
    kit::Point p = convertPointFrom(point, superview());
    auto& content = *container_->layer();
    kit::Point avatar = playerImage_->center();
    kit::Rect frame = container_->frame();
    // The start is p shifted by the container's half size minus the avatar's centre inside it, so
    // the avatar itself begins on the point.
    kit::Point from{p.x + frame.width() / 2 - avatar.x, p.y + frame.height() / 2 - avatar.y};
    auto move = VLAnimation::positionAnimation(from, content.position(), duration);
    move->setDuration(duration);
    content.addAnimation(move);
}

void BasePlayerCard::animateImageWithBounce() {
    playerImage_->layer()->addAnimation(VLAnimation::standardAppearanceAnimationAfterDelay(0));
}

} // namespace velmora
