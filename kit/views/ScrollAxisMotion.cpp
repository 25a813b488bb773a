/*
 * Moves one scroll axis in one of three ways. Each way is started by its setter from a time and an
 * offset and then sampled for offset and velocity. A sample that finishes returns the motion to
 * Idle.
 */
#include "kit/views/ScrollAxisMotion.h"

#include <algorithm>
#include <cmath>

namespace kit {

void ScrollAxisMotion::glide(double time, double offset, double velocity) {
    kind_ = Kind::Gliding;
    start_ = time;
    from_ = offset;
    velocity_ = velocity;
}

void ScrollAxisMotion::springTo(double time, double offset, double velocity, double target) {
    kind_ = Kind::Springing;
    start_ = time;
    from_ = offset;
    velocity_ = velocity;
    target_ = target;
}

void ScrollAxisMotion::animateTo(double time, double offset, double target, double duration) {
    kind_ = Kind::Animating;
    start_ = time;
    from_ = offset;
    target_ = target;
    duration_ = duration;
}

ScrollAxisMotion::Sample ScrollAxisMotion::sampleAt(double time) {
    // Times before the start sample the starting state.
    const double t = std::max(0.0, time - start_);
    Sample s;
    switch (kind_) {
    case Kind::Idle:
        return s;
    case Kind::Gliding: {
        const double decay = std::exp(-kGlideDecay * t);
        s.velocity = velocity_ * decay;
        // The offset approaches from_ plus velocity divided by the decay rate without ever
        // reaching it, so the glide ends when the speed falls below the rest speed.
        s.offset = from_ + velocity_ * (1 - decay) / kGlideDecay;
        s.finished = std::abs(s.velocity) < kRestSpeed;
        break;
    }
    case Kind::Springing: {
        // Critically damped: x(t) = (x0 + (v0 + w x0) t) e^(-w t), measured from the target.
        const double w = kSpringRate;
        const double x0 = from_ - target_;
        const double b = velocity_ + w * x0;
        const double decay = std::exp(-w * t);
        const double x = (x0 + b * t) * decay;
        s.velocity = (velocity_ - w * b * t) * decay;
        s.finished = std::abs(x) < 0.5 && std::abs(s.velocity) < kRestSpeed;
        // Once within half a point of the target and slow enough, the offset snaps exactly to the
        // target.
        s.offset = s.finished ? target_ : target_ + x;
        break;
    }
    case Kind::Animating: {
        const double u = duration_ > 0 ? std::min(1.0, t / duration_) : 1.0;
        // This is a cubic ease-out: for example, halfway through (u = 0.5) the offset has covered
        // 0.875 of the way.
        const double eased = 1 - std::pow(1 - u, 3);
        s.offset = from_ + (target_ - from_) * eased;
        s.velocity = 0;
        s.finished = u >= 1;
        if (s.finished) s.offset = target_;
        break;
    }
    }
    if (s.finished) kind_ = Kind::Idle;
    return s;
}

} // namespace kit
