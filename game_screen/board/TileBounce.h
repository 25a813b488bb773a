#pragma once

#include <memory>

namespace velmora {

class TileView;

/// The repeating bounce that points at one square (the tutorial's way of showing where to play).
/// Keep one per tile view for as long as it may bounce: a bounce restarted while the last one still
/// runs is carried on by that same object. Main thread only.
class TileBounce : public std::enable_shared_from_this<TileBounce> {
public:
    static constexpr double kRatio = 0.04;
    static constexpr double kOnceRatio = 0.01;
    static constexpr double kRestartDelay = 0.8;

    explicit TileBounce(std::weak_ptr<TileView> tileView);
    ~TileBounce();

    const std::weak_ptr<TileView>& tileView() const { return tileView_; }
    bool isBouncing() const { return bouncing_; }
    void startBouncing();
    /// Bounces again 0.8 s after each bounce ends, until stopped; a running bounce is not doubled.
    void startBouncingWithRatio(double ratio);
    /// No further bounce; the one running plays to its end.
    void stopBouncing();
    /// One small bounce that does not repeat.
    void bounceOnce();
    void animationDidStop(bool finished);

private:
    std::weak_ptr<TileView> tileView_;
    bool bouncing_ = false;
};

} // namespace velmora
