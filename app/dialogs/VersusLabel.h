#pragma once

#include <memory>

namespace kit {
class Label;
}

namespace velmora {

/// The centred "vs" between two avatars of a popup, in the subtitle style of the title font.
std::shared_ptr<kit::Label> makeVersusLabel();

} // namespace velmora
