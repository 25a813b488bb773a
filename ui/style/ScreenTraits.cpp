/*
 * Each answer is read from the shared kit screen at every call, so a profile change shows at once.
 */
#include "ui/style/ScreenTraits.h"

#include "kit/views/Screen.h"

namespace velmora::ScreenTraits {

bool isTablet() { return kit::Screen::sharedInstance().idiom() == kit::Idiom::Tablet; }
double scale() { return kit::Screen::sharedInstance().scale(); }
kit::Size size() { return kit::Screen::sharedInstance().bounds().size; }

} // namespace velmora::ScreenTraits
