#pragma once

#include <memory>

namespace kit {
class Label;
}

namespace velmora {

/// The centred "vs" between two avatars of a popup, in the subtitle style of the title font.
std::shared_ptr<kit::Label> makeVersusLabel();
/// Fits the word into the label's width (less kerning, then a smaller size of the same font): in some
/// languages it is a whole word between the avatars.
void fitVersusLabel(kit::Label& label);
/// The word's width at its own size and spacing, before any fitting.
double versusWordWidth();

} // namespace velmora
