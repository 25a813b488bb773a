/*
 * Makes the splash star layers and runs their twinkle. make sets the star image at the screen's
 * scale. shine adds an endless autoreversing opacity animation from 1 to 0.4, and stopShining
 * removes every animation.
 */
#include "app/splash/StarLayer.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Random.h"
#include "kit/layers/BasicAnimation.h"
#include "ui/images/Icons.h"
#include "ui/style/ScreenTraits.h"

#include <limits>

namespace velmora {

std::shared_ptr<StarLayer> StarLayer::make() {
    auto star = std::make_shared<StarLayer>();
    star->setContentsScale(ScreenTraits::scale());
    star->setContents(Icons::bundleImageNamed("splashscreen-star"));
    star->setContentsGravity(kit::ContentsGravity::ResizeAspect);
    return star;
}

void StarLayer::shine() {
    auto twinkle = kit::BasicAnimation::make("opacity", 1.0, 0.4, kit::Animation::kDefaultDuration);
    twinkle->setAutoreverses(true);
    // The largest float as repeat count makes the twinkle run for as long as the layer lives.
    twinkle->setRepeatCount(std::numeric_limits<float>::max());
    const auto phase = static_cast<double>(kit::Random::sharedInstance().below(100));
    // Starting the animation up to 0.99 s in the past puts each star at its own point in the
    // cycle. Example: a draw of 37 starts it 0.37 s along.
    twinkle->setBeginTime(kit::Clock::mediaTime() - phase / 100);
    addAnimation(twinkle);
}

void StarLayer::stopShining() {
    removeAllAnimations();
}

} // namespace velmora
