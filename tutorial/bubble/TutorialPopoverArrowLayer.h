#pragma once

#include "kit/layers/ShapeLayer.h"

#include <cstdint>

namespace velmora {

enum TutorialPopoverArrowType : std::uint64_t {
    TutorialPopoverArrowTypeUp = 0,   // on the panel's top side, tip up
    TutorialPopoverArrowTypeDown = 1, // on the panel's bottom side, tip down
};

/// One small arrow of the hint bubble, in the panel's colour with a rounded tip. Its position is the
/// middle of its base, the side that touches the panel.
class TutorialPopoverArrowLayer : public kit::ShapeLayer {
public:
    TutorialPopoverArrowLayer();

    TutorialPopoverArrowType type() const { return type_; }
    void setType(TutorialPopoverArrowType type);
    void setBounds(const kit::Rect& bounds) override;
    void refreshPath();
    /// Fades out in 0.1 s, then leaves its superlayer.
    void hide();

private:
    TutorialPopoverArrowType type_ = TutorialPopoverArrowTypeUp;
};

} // namespace velmora
