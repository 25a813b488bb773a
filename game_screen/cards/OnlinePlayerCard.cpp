#include "game_screen/cards/OnlinePlayerCard.h"

#include "core/game/Player.h"
#include "ui/players/PlayerPhotoSource.h"

namespace velmora {

void OnlinePlayerCard::setPlayer(const std::shared_ptr<Player>& player) {
    DefaultPlayerCard::setPlayer(player);
    refreshPicture();
}

void OnlinePlayerCard::refreshPicture() {
    auto shown = player();
    auto* source = dynamic_cast<PlayerPhotoSource*>(shown.get());
    if (!source) return;
    std::weak_ptr<kit::View> weak = weak_from_this();
    // Whenever the answer comes; a card that is gone by then is left alone. None clears the photo.
    source->retrievePictureCompletion(small_, [weak](kit::ImagePtr picture) {
        if (auto card = std::static_pointer_cast<OnlinePlayerCard>(weak.lock()))
            card->playerImage()->setImage(std::move(picture));
    });
}

} // namespace velmora
