/*
 * Draws an online game's row. The board is turned and the avatars swapped when the local player
 * did not create the match. The state text is picked from the match's status, and each player that
 * can supply a photo is asked for its small picture. Photos arrive later through callbacks. Each
 * callback checks that the button still exists and still shows the same player before setting the
 * image.
 */
#include "app/home/OnlineGameStateButton.h"

#include "app/home/GameFinished.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/services/TextFormat.h"
#include "online/game/OnlineGame.h"
#include "ui/players/PlayerImage.h"
#include "ui/players/PlayerPhotoSource.h"
#include "ui/style/StyleSheet.h"

namespace velmora {

std::optional<kit::AttributedString> OnlineGameStateButton::attributedTitleWithGame(const OnlineGame& game) {
    const auto opponent = game.opponent();
    if (!opponent || opponent->title().empty()) return std::nullopt;
    const std::string& name = opponent->title();
    auto& localization = Localization::sharedInstance();
    // Puts the opponent's name into a localized pattern; the waiting and matching texts take no
    // name.
    const auto filled = [&](const char* key) {
        return TextFormat::fill(localization.localizedString(key), {name});
    };
    // The checks run in order and the first true state wins. For example, a finished game that is
    // still waiting to send shows the waiting text, not the result.
    std::string text;
    // Until the service took it, the turn the player made is not the match's: the row says so.
    if (game.isWaitingToSend())
        text = localization.localizedString("online_waiting_to_send");
    else if (game.isPendingInvite())
        text = filled("invited_by");
    else if (game.opponentDeclinedInvite())
        text = filled("declined_by");
    else if (isGameFinished(game))
        text = filled(game.hasLocalPlayerWon() ? "won_against" : "lost_against");
    else if (game.isMatchOpen())
        text = filled("playing_with_user");
    else if (game.isMatching())
        text = localization.localizedString("looking_for_opponent");
    else
        return std::nullopt;
    // Only the opponent's name is coloured, and always in the second player's style colour.
    return stateTextColoringNames(text, {{name, StyleSheet::sharedInstance()->player2Color()}});
}

void OnlineGameStateButton::updateWithGame(const Game& game) {
    const auto* online = dynamic_cast<const OnlineGame*>(&game);
    // The row is inverted only for an online game whose local player is not the creator; any other
    // game is drawn unturned.
    updateWithGameInvert(game, online && !online->isCurrentPlayerCreator());
    requestPictures(game);
}

void OnlineGameStateButton::requestPictures(const Game& game) {
    const std::array players{game.player1(), game.player2()};
    std::weak_ptr<kit::View> weak = weak_from_this();
    for (std::size_t index = 0; index < players.size(); ++index) {
        // The slot is recorded before asking. A callback for a player replaced by a later update
        // then finds a different player and drops its picture.
        shownPlayers_[index] = players[index];
        auto* source = dynamic_cast<PlayerPhotoSource*>(players[index].get());
        if (!source) continue;
        std::weak_ptr<Player> asked = players[index];
        source->retrieveSmallPicture([weak, asked, index](kit::ImagePtr picture) {
            auto button = std::static_pointer_cast<OnlineGameStateButton>(weak.lock());
            // The picture is dropped when the button is gone or its slot now holds another player.
            if (!button || button->shownPlayers_[index].lock() != asked.lock()) return;
            // Index 0 feeds the first avatar and index 1 the second, matching the order of the
            // players array.
            const auto& avatar = index == 0 ? button->playerImage1() : button->playerImage2();
            avatar->setImage(std::move(picture));
        });
    }
}

std::optional<kit::AttributedString> OnlineGameStateButton::stateTextForGame(const Game& game) const {
    const auto* online = dynamic_cast<const OnlineGame*>(&game);
    // This button gives non-online games no state text.
    return online ? attributedTitleWithGame(*online) : std::nullopt;
}

} // namespace velmora
