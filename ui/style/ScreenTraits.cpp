#include "ui/style/ScreenTraits.h"

#include "kit/views/Screen.h"

namespace velmora::ScreenTraits {

bool isTablet() { return kit::Screen::main().idiom() == kit::Idiom::Tablet; }
double scale() { return kit::Screen::main().scale(); }
kit::Size size() { return kit::Screen::main().bounds().size; }

} // namespace velmora::ScreenTraits
