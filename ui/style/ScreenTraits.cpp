#include "ui/style/ScreenTraits.h"

#if __has_include("kit/views/Screen.h")
#include "kit/views/Screen.h"

namespace velmora::ScreenTraits {

bool isTablet() { return kit::Screen::main().idiom() == kit::Idiom::Tablet; }
double scale() { return kit::Screen::main().scale(); }
kit::Size size() { return kit::Screen::main().bounds().size; }

} // namespace velmora::ScreenTraits
#else
namespace velmora::ScreenTraits {

bool isTablet() { return false; }
double scale() { return 2; }
kit::Size size() { return {375, 667}; }

} // namespace velmora::ScreenTraits
#endif
