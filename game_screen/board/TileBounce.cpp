/*
 * Runs a repeating bounce on one tile view's layer. A start adds a single bounce under a fixed key
 * unless one already runs. Its completion, while bouncing is still wanted, schedules a restart 0.8
 * s later under a cancellable key. Stopping clears the flag and cancels that restart, and so does
 * the destructor. The object must be owned by a shared_ptr for shared_from_this.
 */
#include "game_screen/board/TileBounce.h"

#include "game_screen/board/TileView.h"
#include "kit/foundation/RunLoop.h"
#include "kit/layers/Layer.h"
#include "ui/animation/VLAnimation.h"

namespace velmora {

namespace {
constexpr const char* kBounceKey = "bounce";
constexpr const char* kRestartKey = "startBouncing";
} // namespace

TileBounce::TileBounce(std::weak_ptr<TileView> tileView)
    : tileView_(std::move(tileView)) {}

TileBounce::~TileBounce() {
    kit::cancelPerforms(this, kRestartKey);
}

void TileBounce::startBouncing() {
    startBouncingWithRatio(kRatio);
}

void TileBounce::startBouncingWithRatio(double ratio) {
    bouncing_ = true;
    auto view = tileView_.lock();
    // The flag is set before this check, so a bounce already running restarts from its own
    // completion.
    if (!view || view->layer()->animationForKey(kBounceKey)) return;
    auto bounce = VLAnimation::tileBounceAnimation(ratio);
    std::weak_ptr<TileBounce> weak = shared_from_this();
    bounce->setCompletion([weak](bool finished) {
        if (auto self = weak.lock()) self->animationDidStop(finished);
    });
    view->layer()->addAnimation(bounce, kBounceKey);
}

void TileBounce::stopBouncing() {
    bouncing_ = false;
    kit::cancelPerforms(this, kRestartKey);
}

// Clearing the flag right after means this bounce's completion schedules no restart.
void TileBounce::bounceOnce() {
    startBouncingWithRatio(kOnceRatio);
    stopBouncing();
}

void TileBounce::animationDidStop(bool) {
    if (!bouncing_) return;
    std::weak_ptr<TileBounce> weak = shared_from_this();
    kit::performAfter(this, kRestartKey, kRestartDelay, [weak] {
        if (auto self = weak.lock()) self->startBouncing();
    });
}

} // namespace velmora
