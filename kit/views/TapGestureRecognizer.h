#pragma once

#include "kit/views/GestureRecognizer.h"

namespace kit {

/// Recognises a tap: one touch goes down and lifts without moving far.
class TapGestureRecognizer : public GestureRecognizer {
public:
    /// How far a finger may move before the touch is a drag rather than a tap.
    static constexpr double kAllowableMovement = 10;

    using GestureRecognizer::GestureRecognizer;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    Point start_;
};

} // namespace kit
