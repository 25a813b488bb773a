#pragma once

#include "game_screen/cards/BasePlayerCard.h"

namespace velmora {

/// The card of the game screens: it never takes touches.
class DefaultPlayerCard : public BasePlayerCard {
public:
    DefaultPlayerCard() { setUserInteractionEnabled(false); }
};

} // namespace velmora
