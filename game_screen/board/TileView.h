#pragma once

#include "core/game/TileDelegate.h"
#include "game_screen/board/VLTileGestureRecognizerDelegate.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Point.h"
#include "kit/views/ImageView.h"
#include "kit/views/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class Tile;
class VLTileGestureRecognizer;

class TileInputDelegate;

/// The view of one square: its rounded background in the owner's colour, the crown or no-rampart
/// icon, the rampart and the just-played mark, redrawn whenever its tile tells of a change. Taps and
/// drags on it are played back on the view (press, lean, spring-back) and reported to its input
/// delegate, which decides what they do. Main thread only.
class TileView : public kit::View, public TileDelegate, public VLTileGestureRecognizerDelegate {
public:
    /// A tile view with its gesture recogniser attached.
    static std::shared_ptr<TileView> initWithFrame(const kit::Rect& frame);
    explicit TileView(const kit::Rect& frame);

    // Sizes, in points, all following from one tile size.
    /// The side of one square: a fifth of the board (430 on the tablet, the screen's short side less
    /// 32 elsewhere), made even.
    static double defaultSize();
    /// The transparent gap around the drawn square.
    static double margin();
    double cornerRadius() const;
    /// The further inset of the rampart inside the drawn square.
    double rampartMargin() const;
    /// How far a refused drag can lean the tile (never quite reached).
    double maxDragFeedback() const;

    bool shouldInvertColors() const { return shouldInvertColors_; }
    void setShouldInvertColors(bool invert) { shouldInvertColors_ = invert; }
    std::shared_ptr<Tile> tile() const { return tile_.lock(); }
    /// Keeps the tile weakly, becomes its view and shows it at once.
    void setTile(const std::shared_ptr<Tile>& tile);
    /// Hears the taps and drags; without one a touch only plays the press and release.
    std::shared_ptr<TileInputDelegate> inputDelegate() const { return inputDelegate_.lock(); }
    void setInputDelegate(std::weak_ptr<TileInputDelegate> delegate) { inputDelegate_ = std::move(delegate); }
    /// Where the layer rests, taken when a touch begins.
    kit::Point layerPosition() const { return layerPosition_; }

    // The parts made on first request.
    const std::shared_ptr<kit::ImageView>& rampartImageView();
    const std::shared_ptr<kit::ImageView>& iconImageView();
    const std::shared_ptr<kit::ImageView>& justPlayedImageView();
    /// The icon view when it was ever needed; layout never makes it.
    const std::shared_ptr<kit::ImageView>& existingIconImageView() const { return iconImageView_; }

    void layoutSubviews() override;

    // TileDelegate
    void positionChanged(TilePosition position) override;
    void typeChanged(std::uint8_t type) override;
    void justPlayedChanged(bool justPlayed) override;
    void stateWillChangeAnimatedDelay(std::uint8_t state, bool animated, double delay) override;
    void subStateChangedAnimatedDelay(std::uint8_t subState, bool animated, double delay) override;
    void illegalTap() override;

    // Drawing.
    void refreshColor();
    void refreshColorAnimatedWithScale(bool animated, bool withScale);
    void refreshColorWithStateAnimatedDelayWithScale(std::uint8_t state, bool animated, double delay,
                                                     bool withScale);
    /// Goes through the states in order, each at its delay (animated), the icon and the mark changing
    /// colour with the background. A later recolouring wins over the delayed steps of an earlier one.
    void refreshColorWithStatesAnimatedDelaysWithScale(const std::vector<std::uint8_t>& states, bool animated,
                                                       const std::vector<double>& delays, bool withScale);
    void refreshImageWithState(std::uint8_t state);
    void refreshJustPlayedImageWithState(std::uint8_t state);
    /// Blanks the square after the delay (the tutorial clears the board this way).
    void emptyViewAfterDelay(double delay);
    kit::ImagePtr backgroundImageForState(std::uint8_t state) const;
    kit::ImagePtr iconImageForState(std::uint8_t state) const;
    kit::ImagePtr justPlayedImageForState(std::uint8_t state) const;

    // The opening wave (the board view drives it).
    /// Blank square, rampart and icons invisible, mark hidden.
    void prepareToAnimate();
    /// Fades the rampart (when the tile has one) in after the delay, unless the sub-state changes first.
    void showRampartAfterDelay(double delay);
    /// Fades the icon in after the delay.
    void showIconAfterDelay(double delay);
    /// Unhides the mark, popping it in when it is on.
    void revealJustPlayedMark();

    // Input (driven by the recogniser), reported to the input delegate.
    void gestureBegan() override;
    void gesturePannedWithOffset(kit::Point offset) override;
    void gestureReleasedTap() override;
    void gestureReleasedPan() override;
    void gestureCanceledPan() override;
    /// Leans the tile towards the finger on an elastic band that never stretches past the lean limit.
    void moveTileWithOffset(kit::Point offset);
    /// A leaned tile springs back to where it rests.
    void springBack();

private:
    std::shared_ptr<TileView> self();
    /// Runs `change` after the delay unless the rampart changed again meanwhile.
    void afterDelayForRampart(double delay, std::function<void(TileView&)> change);
    void setRampartAlphaAnimated(double alpha, double duration);
    static double rampartAngle(std::uint8_t subState);

    bool shouldInvertColors_ = false;
    std::shared_ptr<kit::ImageView> rampartImageView_;
    std::shared_ptr<kit::ImageView> iconImageView_;
    std::shared_ptr<kit::ImageView> justPlayedImageView_;
    std::weak_ptr<Tile> tile_;
    std::weak_ptr<TileInputDelegate> inputDelegate_;
    kit::Point layerPosition_;
    std::shared_ptr<VLTileGestureRecognizer> recognizer_;
    // Delayed calls of an older change check these and stand down: the newest change wins.
    std::uint64_t rampartGeneration_ = 0;
    std::uint64_t colorGeneration_ = 0;
};

} // namespace velmora
