#pragma once

namespace kit {

/// The movement of a scroll view's offset along one axis over time: a glide that slows down after a
/// flick, a spring back to an edge, or an eased animation to a target. Pure arithmetic on media time.
class ScrollAxisMotion {
public:
    enum class Kind { Idle, Gliding, Springing, Animating };

    /// Where the axis is and how fast it moves at one instant.
    struct Sample {
        double offset = 0;
        double velocity = 0;
        bool finished = true;
    };

    /// How quickly a glide loses speed: the speed left after one second is exp(-kGlideDecay).
    static constexpr double kGlideDecay = 2.0;
    /// Below this speed (points per second) a glide or a spring comes to rest.
    static constexpr double kRestSpeed = 8.0;
    /// Stiffness of the spring that pulls an overscrolled offset back to its edge (radians per second).
    static constexpr double kSpringRate = 12.0;

    Kind kind() const { return kind_; }
    bool isIdle() const { return kind_ == Kind::Idle; }

    void stop() { kind_ = Kind::Idle; }
    /// Slows down from `velocity` starting at `offset`.
    void glide(double time, double offset, double velocity);
    /// Pulls `offset` (moving at `velocity`) back to `target` without oscillating.
    void springTo(double time, double offset, double velocity, double target);
    /// Moves from `offset` to `target` over `duration` seconds, easing out.
    void animateTo(double time, double offset, double target, double duration);

    /// The state at `time`; a finished sample rests at its final offset and the motion is idle.
    Sample sampleAt(double time);

    double target() const { return target_; }

private:
    Kind kind_ = Kind::Idle;
    double start_ = 0;
    double from_ = 0;
    double velocity_ = 0;
    double target_ = 0;
    double duration_ = 0;
};

} // namespace kit
