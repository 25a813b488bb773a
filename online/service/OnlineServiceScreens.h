// Puts our Velmora Online screens where the online centre makes them.
#pragma once

namespace velmora {

class OnlineCenter;

namespace OnlineServiceScreens {

// The sign-in screen and the friend-request composer.
void install(OnlineCenter& center);

} // namespace OnlineServiceScreens
} // namespace velmora
