#pragma once

#include "kit/views/PanGestureRecognizer.h"

namespace kit {

enum class RectEdge { Left, Right, Top, Bottom };

/// A drag that starts at one edge of the window and moves away from it (the swipe back).
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
public:
    /// How close to the edge, in points, the touch must go down.
    static constexpr double kEdgeMargin = 20;

    using PanGestureRecognizer::PanGestureRecognizer;

    RectEdge edge() const { return edge_; }
    void setEdge(RectEdge edge) { edge_ = edge; }

    void touchesBegan(const TouchSet& touches, const Event& event) override;

protected:
    GestureState decideToBegin(Point offset) override;

private:
    RectEdge edge_ = RectEdge::Left;
};

} // namespace kit
