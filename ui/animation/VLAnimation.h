#pragma once

#include "kit/graphics/Image.h"
#include "kit/graphics/Point.h"
#include "kit/layers/AnimationGroup.h"
#include "kit/layers/KeyframeAnimation.h"
#include "kit/layers/Layer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// Every standard motion of the interface in one place. Each builder returns a new animation; the
/// caller adds it to a layer under a key of its choice and sets the final model values itself.
/// Main thread only.
class VLAnimation {
public:
    VLAnimation() = delete;

    /// The key of a held press on a layer.
    static const std::string kPressedAnimationKey;
    /// The scale of a pressed button or tile (0.96 in single precision).
    static const double kPressScale;

    /// A 0.25 s pulse of "transform.scale" from 1 to `scale` and back.
    static std::shared_ptr<kit::KeyframeAnimation> tapFeedbackAnimationWithScale(double scale);
    static std::shared_ptr<kit::KeyframeAnimation> tapFeedbackAnimation();
    /// Shrinks the layer to the press scale in 0.1 s and holds it, unless a press is already there.
    static void pressedAnimationOnLayer(kit::Layer& layer);
    static bool layerHasPressedAnimation(const kit::Layer& layer);
    static bool releaseAnimationOnLayer(kit::Layer& layer);
    /// With a press on the layer, or with `force`: removes the press, scales back to 1 in 0.1 s and
    /// answers true. Otherwise does nothing and answers false.
    static bool releaseAnimationOnLayerForce(kit::Layer& layer, bool force);

    /// A 0.4 s group of a wiggle on one key path and a back-and-forth on another; none when both
    /// key paths are missing.
    static std::shared_ptr<kit::AnimationGroup>
    bounceAnimation(const std::optional<std::string>& wiggleKeyPath, double wiggleOffset, double wiggleRatio,
                    const std::optional<std::string>& backAndForthKeyPath, double backAndForthOffset,
                    double backAndForthRatio);
    static std::shared_ptr<kit::AnimationGroup> shakeAndBounceAnimation();
    static std::shared_ptr<kit::AnimationGroup> tileBounceAnimation(double ratio);
    static std::shared_ptr<kit::AnimationGroup> shakeAnimationWithOffset(double offset);
    static std::shared_ptr<kit::AnimationGroup> bounceAnimationWithOffset(double offset);

    static std::shared_ptr<kit::KeyframeAnimation> elasticAnimationFromPositionToPosition(kit::Point from,
                                                                                          kit::Point to);
    /// The tile's background changing to each next image at its delay with a dip of the scale;
    /// none unless there is one image more than delays. Delays less than 0.25 s apart give key
    /// times that go backwards; the later change then takes over at its delay (KeyframeAnimation).
    static std::shared_ptr<kit::AnimationGroup>
    tileTransitionWithBackgroundImagesAtDelaysScale(const std::vector<kit::ImagePtr>& images,
                                                    const std::vector<double>& delays, bool scale);
    static std::shared_ptr<kit::AnimationGroup> standardAppearanceAnimationAfterDelay(double delay);
    /// The pop-in: transparent until the delay, then scaling from the ratio (0 means 0.6) past 1
    /// and back.
    static std::shared_ptr<kit::AnimationGroup> standardAppearanceAnimationAfterDelayScaleRatio(double delay,
                                                                                                double ratio);
    static std::shared_ptr<kit::AnimationGroup> standardDisappearanceAnimation();
    /// Springs from one point to the other in ever smaller swings. A key path whose property is a
    /// number ("transform.scale") takes the points' x coordinates as its values.
    static std::shared_ptr<kit::KeyframeAnimation> elasticAnimation(const std::string& keyPath,
                                                                    kit::Point from, kit::Point to);
    static std::shared_ptr<kit::AnimationGroup> alertViewAppearance();
    static std::shared_ptr<kit::AnimationGroup> alertViewDisappearance();
    /// "position" along a curve that leaves along the longer axis, filling forwards.
    static std::shared_ptr<kit::KeyframeAnimation> positionAnimation(kit::Point from, kit::Point to,
                                                                     double duration);
    static std::shared_ptr<kit::AnimationGroup>
    extraCounterBounceFromScaleToScaleWithDelay(double fromScale, double toScale, double delay);
    static std::shared_ptr<kit::AnimationGroup> hideExtraCounter(double delay, kit::Point from, kit::Point to,
                                                                 double pauseDuration);
    /// The screen slide: hands the arriving screen's animation (not removed on completion, told to
    /// the delegate) and the leaving screen's dimming to the callbacks that are given.
    static void forwardTransitionAnimation(double size, double endPosition, double duration,
                                           std::weak_ptr<kit::AnimationDelegate> delegate,
                                           bool horizontalDirection,
                                           const std::function<void(kit::AnimationPtr)>& toAnimation,
                                           const std::function<void(kit::AnimationPtr)>& fromAnimation);
};

} // namespace velmora
