#pragma once

#include "kit/layers/TextLayer.h"
#include "kit/views/View.h"
#include "tutorial/bubble/TutorialPopoverArrowLayer.h"
#include "tutorial/bubble/TutorialPopoverViewDelegate.h"
#include "tutorial/script/TutorialHint.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

/// The tutorial's hint bubble: a rounded panel with the hint's text, a tap-to-continue line while the
/// script waits for a tap, and one arrow per target. Its own view covers the screen; it takes touches
/// only while user interaction is enabled. Main thread only.
class TutorialPopoverView : public kit::View {
public:
    static std::shared_ptr<TutorialPopoverView> make();
    /// The panel's and its arrows' colour: the theme's background, or in a dark theme the lighter colour
    /// of the list's cells, since a panel in the background's own colour would vanish into the screen.
    static kit::Color panelColor();

    const std::shared_ptr<TutorialHint>& hint() const { return hint_; }
    void setHint(std::shared_ptr<TutorialHint> hint);
    /// Shows a hint after the delay: sliding there when the panel is visible and animated, else fading
    /// in. A hint without text only removes the arrows. A later hint or hide supersedes what an earlier
    /// one still had to do.
    void setHintAnimatedDelay(std::shared_ptr<TutorialHint> hint, bool animated, double delay);
    /// Stops taking touches and fades out after the delay.
    void hide(double delay);
    /// Puts a short line under the hint's text, in place of the tap-to-continue line, until the next hint.
    void showNote(const std::string& text);
    /// The line under the hint's text: tap-to-continue, or a note.
    const std::shared_ptr<kit::TextLayer>& tapTextLayer() const { return tapTextLayer_; }
    void refreshLayout();
    void setupArrowsAtPositionsHintPosition(const std::vector<kit::Point>& points,
                                            TutorialHintPosition position);

    void setUserInteractionEnabled(bool enabled) override;
    /// A new frame (layout, rotation) places the current hint again; the same frame changes nothing.
    void setFrame(const kit::Rect& frame) override;

    std::shared_ptr<TutorialPopoverViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TutorialPopoverViewDelegate> delegate) { delegate_ = std::move(delegate); }
    double popupWidth() const { return popupWidth_; }
    void setPopupWidth(double width) { popupWidth_ = width; }
    const std::shared_ptr<kit::View>& backgroundView() const { return backgroundView_; }
    const std::shared_ptr<kit::TextLayer>& textLayer() const { return textLayer_; }
    const std::vector<std::shared_ptr<TutorialPopoverArrowLayer>>& arrows() const { return arrows_; }
    /// Where the panel sits against its targets: the hint's own side, or the other one when the hint's
    /// side has no room for it on screen (a landscape phone has none above or below the board).
    TutorialHintPosition placement() const { return placement_; }

    void tapped();

    TutorialPopoverView() = default;

private:
    void build();
    void hideArrows();
    double anchorForPoints(const std::vector<kit::Point>& points, TutorialHintPosition position) const;
    double panelHeight() const;
    double panelTop(double anchor, TutorialHintPosition placement) const;
    bool panelFits(double anchor, TutorialHintPosition placement) const;
    void placeOnScreen();

    std::shared_ptr<TutorialHint> hint_;
    std::weak_ptr<TutorialPopoverViewDelegate> delegate_;
    double popupWidth_ = 0;
    std::shared_ptr<kit::View> backgroundView_;
    std::shared_ptr<kit::TextLayer> textLayer_;
    std::shared_ptr<kit::TextLayer> tapTextLayer_;
    // A note replaces the tap line's text and shows it whether or not the bubble takes taps.
    bool showsNote_ = false;
    std::vector<std::shared_ptr<TutorialPopoverArrowLayer>> arrows_;
    std::vector<kit::Point> targetPoints_;
    double backgroundYPosition_ = 0;
    TutorialHintPosition placement_ = TutorialHintPositionAbove;
    // Each shown or hidden hint; animation endings of an earlier one make no arrows.
    std::uint64_t generation_ = 0;
};

} // namespace velmora
