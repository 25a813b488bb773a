/*
 * After the base setup, asks the player for its photo at the chosen size.
 */
#include "game_screen/cards/OnlinePlayerCard.h"


namespace velmora {

void OnlinePlayerCard::setPlayer(const std::shared_ptr<Player>& player) {
    DefaultPlayerCard::setPlayer(player);
    refreshPicture();
}

void OnlinePlayerCard::refreshPicture() {
    showPhotoOfPlayer(small_);
}

} // namespace velmora
