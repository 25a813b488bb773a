/*
 * Shows a tutorial hint as a panel with arrows toward its targets. setHintAnimatedDelay sets the
 * text and lets placeOnScreen pick the side and anchor from the delegate's target points. It then
 * lays the panel out through refreshLayout inside an animation and makes the arrows in that
 * animation's completion. Every new hint or hide bumps generation_, so completions left from an
 * earlier one do nothing. panelHeight, panelTop and panelFits measure the panel the same way
 * refreshLayout places it.
 */
#include "tutorial/bubble/TutorialPopoverView.h"

#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "kit/layers/BasicAnimation.h"
#include "kit/layers/Transaction.h"
#include "kit/text/TextLayout.h"
#include "kit/views/TapGestureRecognizer.h"
#include "ui/style/ScreenTraits.h"
#include "ui/style/StyleSheet.h"
#include "ui/style/ThemeHandler.h"
#include "ui/text/Fonts.h"
#include "ui/text/LayerShadow.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

// Padding left and right of both texts.
constexpr double textInset = 16;
// Padding above the hint's text and below the line under it.
constexpr double textTop = 12;
constexpr double fadeDuration = 0.25;
// An arrow's base width and its height.
const kit::Size arrowSize{16, 12};

double wholeBubblePoints(double value) {
    return std::round(value);
}

kit::AttributedString lineUnderText(const std::string& text) {
    return kit::AttributedString(text, {Fonts::textFontWithSize(ScreenTraits::isTablet() ? 12 : 11),
                                        StyleSheet::sharedInstance()->secondaryTextColor()});
}

double heightOfText(const kit::AttributedString& text, double width) {
    // An empty text takes no room, so a hint without text adds no height.
    if (text.empty()) return 0;
    kit::TextLayoutOptions options;
    // At least one point wide, since a popupWidth_ under twice textInset leaves no width.
    options.width = std::max(1.0, width);
    options.alignment = kit::TextAlignment::Center;
    return std::ceil(kit::TextLayout(text, options).exactSize().height);
}

} // namespace

std::shared_ptr<TutorialPopoverView> TutorialPopoverView::make() {
    auto view = std::make_shared<TutorialPopoverView>();
    // build uses shared_from_this, which needs the view already held by a shared pointer, so it
    // cannot run in the constructor.
    view->build();
    return view;
}

kit::Color TutorialPopoverView::panelColor() {
    auto styleSheet = StyleSheet::sharedInstance();
    const auto color = ThemeHandler::sharedInstance()->isDark() ? styleSheet->gameCellBackgroundColor()
                                                         : styleSheet->backgroundColor();
    return color.value_or(kit::Color::white());
}

void TutorialPopoverView::build() {
    auto styleSheet = StyleSheet::sharedInstance();
    const bool tablet = ScreenTraits::isTablet();
    backgroundView_ = std::make_shared<kit::View>();
    backgroundView_->setBackgroundColor(panelColor());
    backgroundView_->layer()->setCornerRadius(tablet ? 6 : 4);
    LayerShadow::setupShadow(*backgroundView_->layer());
    // The panel starts invisible; the first hint fades it in.
    backgroundView_->setAlpha(0);
    addSubview(backgroundView_);

    textLayer_ = kit::TextLayer::make();
    textLayer_->setAlignment(kit::TextAlignment::Center);
    textLayer_->setWrapped(true);
    textLayer_->setContentsScale(ScreenTraits::scale());
    backgroundView_->layer()->addSublayer(textLayer_);

    tapTextLayer_ = kit::TextLayer::make();
    tapTextLayer_->setAlignment(kit::TextAlignment::Center);
    tapTextLayer_->setWrapped(true);
    tapTextLayer_->setContentsScale(ScreenTraits::scale());
    tapTextLayer_->setAttributedString(lineUnderText(Localization::sharedInstance().localizedString("tap_to_continue")));
    tapTextLayer_->setOpacity(0);
    backgroundView_->layer()->addSublayer(tapTextLayer_);

    std::weak_ptr<kit::View> weak = shared_from_this();
    // The closure holds the view weakly, so the recognizer the view owns does not keep the view
    // alive.
    addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
        if (auto view = std::static_pointer_cast<TutorialPopoverView>(weak.lock())) view->tapped();
    }));
    View::setUserInteractionEnabled(false);
}

void TutorialPopoverView::setHint(std::shared_ptr<TutorialHint> hint) {
    hint_ = std::move(hint);
    // A new hint ends any note; the tap line's own text is restored only if a note had replaced
    // it.
    const bool hadNote = std::exchange(showsNote_, false);
    // Without actions the layers change at once instead of animating implicitly.
    kit::Transaction::withoutActions([&] {
        textLayer_->setAttributedString(hint_ && hint_->message() ? *hint_->message()
                                                                  : kit::AttributedString());
        if (hadNote) {
            tapTextLayer_->setAttributedString(
                lineUnderText(Localization::sharedInstance().localizedString("tap_to_continue")));
            tapTextLayer_->setOpacity(isUserInteractionEnabled() ? 1 : 0);
        }
    });
}

void TutorialPopoverView::showNote(const std::string& text) {
    if (!hint_ || !hint_->message()) return;
    showsNote_ = true;
    kit::Transaction::withoutActions([&] {
        tapTextLayer_->setAttributedString(lineUnderText(text));
        tapTextLayer_->setOpacity(1);
    });
    // A panel above its targets grows upwards: its arrows are made again at its new bottom edge.
    hideArrows();
    // Bumping the generation stops any pending completion from adding arrows at the old edge.
    const std::uint64_t generation = ++generation_;
    std::weak_ptr<kit::View> weak = shared_from_this();
    // Laying out inside the animation lets the panel grow to the note's height. The completion
    // makes arrows only if no later hint or hide came and a hint is still set.
    kit::View::animate(fadeDuration, [this] { refreshLayout(); }, [weak, generation](bool) {
        auto view = std::static_pointer_cast<TutorialPopoverView>(weak.lock());
        if (!view || view->generation_ != generation || !view->hint_) return;
        view->setupArrowsAtPositionsHintPosition(view->targetPoints_, view->placement_);
    });
}

void TutorialPopoverView::setHintAnimatedDelay(std::shared_ptr<TutorialHint> hint, bool animated,
                                               double delay) {
    setHint(std::move(hint));
    hideArrows();
    // Bumped before the check below, so even a hint without text cancels pending arrows.
    const std::uint64_t generation = ++generation_;
    if (!hint_ || !hint_->message()) return;
    placeOnScreen();

    std::weak_ptr<kit::View> weak = shared_from_this();
    const auto makeArrows = [weak, generation](bool) {
        auto view = std::static_pointer_cast<TutorialPopoverView>(weak.lock());
        if (!view || view->generation_ != generation || !view->hint_) return;
        view->setupArrowsAtPositionsHintPosition(view->targetPoints_, view->placement_);
    };
    // A visible panel slides to its new place; otherwise it jumps there unseen and fades in.
    if (animated && backgroundView_->alpha() > 0) {
        kit::View::animate(
            {fadeDuration, delay}, [this] { refreshLayout(); }, makeArrows);
        return;
    }
    kit::View::performWithoutAnimation([this] {
        backgroundView_->setAlpha(0);
        refreshLayout();
    });
    kit::View::animate(
        {fadeDuration, delay}, [this] { backgroundView_->setAlpha(1); }, makeArrows);
}

void TutorialPopoverView::hide(double delay) {
    // Cancels arrows that an earlier show still had to make.
    ++generation_;
    setUserInteractionEnabled(false);
    kit::View::animate({fadeDuration, delay}, [this] { backgroundView_->setAlpha(0); });
}

double TutorialPopoverView::anchorForPoints(const std::vector<kit::Point>& points,
                                            TutorialHintPosition position) const {
    // Without targets the panel centres on the view's height.
    if (points.empty()) return wholeBubblePoints(bounds().size.height / 2);
    // low has the smallest y and high the largest. A panel below its targets starts at the lowest
    // one, a panel above them ends at the topmost, and a middle panel centres between them:
    // targets at y 100 and 161 give 100 + round(30.5) = 131.
    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(), [](const kit::Point& a, const kit::Point& b) { return a.y < b.y; });
    switch (position) {
    case TutorialHintPositionBelow:
        return high->y;
    case TutorialHintPositionMiddle:
        return low->y + wholeBubblePoints((high->y - low->y) / 2);
    case TutorialHintPositionAbove:
        break;
    }
    return low->y;
}

void TutorialPopoverView::placeOnScreen() {
    auto delegate = this->delegate();
    placement_ = hint_->position();
    // Without a delegate there are no targets, and the hint's own side is kept.
    targetPoints_ = delegate ? delegate->positionsFromHint(*hint_) : std::vector<kit::Point>{};
    backgroundYPosition_ = anchorForPoints(targetPoints_, placement_);
    // Only an above or below panel that has targets and does not fit is tried on the other side.
    if (placement_ == TutorialHintPositionMiddle || targetPoints_.empty() || !delegate ||
        panelFits(backgroundYPosition_, placement_))
        return;
    const TutorialHintPosition other =
        placement_ == TutorialHintPositionAbove ? TutorialHintPositionBelow : TutorialHintPositionAbove;
    // The target points depend on the side, so they are asked for again with the other position.
    auto otherPoints = delegate->positionsFromHint(hint_->withPosition(other));
    const double otherAnchor = anchorForPoints(otherPoints, other);
    // If the other side has no room either, the hint's own side stays.
    if (otherPoints.empty() || !panelFits(otherAnchor, other)) return;
    placement_ = other;
    targetPoints_ = std::move(otherPoints);
    backgroundYPosition_ = otherAnchor;
}

double TutorialPopoverView::panelHeight() const {
    const double w = std::max(0.0, popupWidth_ - 2 * textInset);
    const double textHeight = heightOfText(textLayer_->attributedString(), w);
    const double tapHeight = heightOfText(tapTextLayer_->attributedString(), w);
    return textHeight + 2 * textTop + (isUserInteractionEnabled() || showsNote_ ? tapHeight : 0);
}

double TutorialPopoverView::panelTop(double anchor, TutorialHintPosition placement) const {
    const double height = panelHeight();
    // Below puts the panel's top at the anchor, middle centres the panel on it, and above puts the
    // panel's bottom there.
    if (placement == TutorialHintPositionBelow) return anchor;
    if (placement == TutorialHintPositionMiddle) return anchor - wholeBubblePoints(height / 2);
    return anchor - height;
}

bool TutorialPopoverView::panelFits(double anchor, TutorialHintPosition placement) const {
    const double top = panelTop(anchor, placement);
    // Only the view's height is checked, not the horizontal place.
    return top >= 0 && top + panelHeight() <= bounds().size.height;
}

void TutorialPopoverView::refreshLayout() {
    const double w = std::max(0.0, popupWidth_ - 2 * textInset);
    const double textHeight = heightOfText(textLayer_->attributedString(), w);
    const double tapHeight = heightOfText(tapTextLayer_->attributedString(), w);
    const double height = panelHeight();
    const double top = panelTop(backgroundYPosition_, placement_);
    auto delegate = this->delegate();
    double x = delegate ? delegate->gameboardOriginX() : 0;
    for (const auto& point : targetPoints_)
        if (point.x < x) x = point.x - 2 * textInset;
    // The frame's width equals popupWidth_ whenever that is at least twice textInset.
    backgroundView_->setFrame({x, top, w + 2 * textInset, height});
    kit::Transaction::withoutActions([&] {
        textLayer_->setFrame({textInset, textTop, w, textHeight});
        tapTextLayer_->setFrame({textInset, height - textTop - tapHeight, w, tapHeight});
    });
}

void TutorialPopoverView::setupArrowsAtPositionsHintPosition(const std::vector<kit::Point>& points,
                                                             TutorialHintPosition position) {
    for (const auto& point : points) {
        auto arrow = std::make_shared<TutorialPopoverArrowLayer>();
        TutorialPopoverArrowType type =
            position == TutorialHintPositionBelow ? TutorialPopoverArrowTypeUp : TutorialPopoverArrowTypeDown;
        // In the middle, a target at or below the anchor gets a downward arrow and one above it
        // gets an upward arrow.
        if (position == TutorialHintPositionMiddle)
            type =
                point.y >= backgroundYPosition_ ? TutorialPopoverArrowTypeDown : TutorialPopoverArrowTypeUp;
        kit::Transaction::withoutActions([&] {
            arrow->setType(type);
            // Targets are in the superview's coordinates, while the arrows live in the panel's
            // layer.
            arrow->setPosition(backgroundView_->convertPointFrom(point, superview()));
            // Setting the bounds rebuilds the path; without actions none of this setup animates.
            arrow->setBounds({{0, 0}, arrowSize});
        });
        arrow->addAnimation(kit::BasicAnimation::make("opacity", 0.0, 1.0, fadeDuration), "show");
        arrows_.push_back(arrow);
        backgroundView_->layer()->addSublayer(arrow);
    }
}

void TutorialPopoverView::hideArrows() {
    // Each arrow fades and removes itself; the list is cleared at once so new arrows can start
    // while the old ones fade.
    for (const auto& arrow : arrows_)
        arrow->hide();
    arrows_.clear();
}

void TutorialPopoverView::setUserInteractionEnabled(bool enabled) {
    View::setUserInteractionEnabled(enabled);
    // The check covers calls made before build created the layer; a note keeps the line visible
    // even without taps.
    if (tapTextLayer_)
        kit::Transaction::withoutActions([&] { tapTextLayer_->setOpacity(enabled || showsNote_ ? 1 : 0); });
}

void TutorialPopoverView::setFrame(const kit::Rect& frame) {
    const bool changed = frame != this->frame();
    View::setFrame(frame);
    // Places the current hint again, with no delay, only when the frame really changed and the
    // panel is visible.
    if (changed && hint_ && backgroundView_ && backgroundView_->alpha() > 0)
        setHintAnimatedDelay(hint_, true, 0);
}

void TutorialPopoverView::tapped() {
    if (auto delegate = this->delegate()) delegate->popoverTapped();
}

} // namespace velmora
