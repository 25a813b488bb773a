#pragma once

#include "kit/views/View.h"

namespace velmora {

/// The difficulty slider's round knob; the slider takes its touches.
class AILevelKnob : public kit::View {
public:
    AILevelKnob();
    /// Stays round whatever its size.
    void setFrame(const kit::Rect& frame) override;
};

} // namespace velmora
