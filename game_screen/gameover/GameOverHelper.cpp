/*
 * Decides a game's end-of-game actions in two steps. factsForGame reduces the game to its mode,
 * whether its ruler reports it finished, whether an online opponent is a friend and whether a
 * replay is possible. typesForFacts turns those facts into the ordered button list. Titles and
 * icons come from a table indexed by the action's number. The replay screen comes from a factory
 * kept in a function-local static, and until it is installed no game offers a replay. GameEndTitle
 * picks and fills the localized title line.
 */
#include "game_screen/gameover/GameOverHelper.h"

#include "core/game/GameRuler.h"
#include "core/game/Player.h"
#include "core/services/Localization.h"
#include "core/services/TextFormat.h"
#include "core/store/Game.h"
#include "game_screen/gameover/OnlineGameOverQuestions.h"
#include "ui/images/Icons.h"

namespace velmora {

namespace {

struct ButtonLook {
    const char* titleKey;
    const char* icon;
};

// Indexed by GameOverButtonType value, so the rows must follow the enum's numbering from 0 to 5;
// back to menu, remove and forfeit share one icon.
constexpr ButtonLook kLooks[] = {
    {"play_again", "replay-small-icon"},
    {"send_friend_request", "friend-request-icon"},
    {"watch_replay", "watch-replay-icon"},
    {"back_to_menu", "cancel-icon"},
    {"remove", "cancel-icon"},
    {"forfeit", "cancel-icon"},
};

bool isFinished(const Game& game) {
    auto ruler = std::dynamic_pointer_cast<GameRuler>(game.ruler());
    return ruler && ruler->isGameFinished();
}

const OnlineGameOverQuestions* onlineQuestions(const Game& game) {
    return dynamic_cast<const OnlineGameOverQuestions*>(&game);
}

} // namespace

GameOverFacts GameOverHelper::factsForGame(const Game& game) {
    GameOverFacts facts;
    facts.mode = game.mode();
    facts.finished = isFinished(game);
    // Only an online game can change opponentIsFriend, so other games keep the default true and
    // never get a friend request.
    if (const auto* online = onlineQuestions(game)) facts.opponentIsFriend = online->isOpponentAFriend();
    // A replay is offered only for a finished game, and only once a replay factory is installed.
    facts.replayAvailable = facts.finished && canWatchReplay(game);
    return facts;
}

std::vector<GameOverButtonType> GameOverHelper::typesForFacts(const GameOverFacts& facts, bool fromGameList) {
    const bool online = facts.mode == GameModeOnline;
    const bool strangerOpponent = online && !facts.opponentIsFriend;
    std::vector<GameOverButtonType> types;
    // For example, a finished online game against a stranger, opened from the list with a replay
    // installed, gives send friend request, watch replay, remove. A finished local game outside
    // the list, with no replay, gives play again, back to menu.
    if (strangerOpponent) types.push_back(GameOverButtonTypeSendFriendRequest);
    if (facts.finished) {
        // A stranger gets the friend request in place of play again.
        if (!strangerOpponent) types.push_back(GameOverButtonTypePlayAgain);
        if (facts.replayAvailable) types.push_back(GameOverButtonTypeWatchReplay);
        types.push_back(fromGameList ? GameOverButtonTypeRemove : GameOverButtonTypeBackToMenu);
    } else {
        // A running game ends its list with forfeit when online and remove otherwise; an online
        // game against a friend therefore gets forfeit alone.
        types.push_back(online ? GameOverButtonTypeForfeit : GameOverButtonTypeRemove);
    }
    return types;
}

std::vector<GameOverButtonType> GameOverHelper::typesForGameFromGameList(const Game& game,
                                                                         bool fromGameList) {
    return typesForFacts(factsForGame(game), fromGameList);
}

std::vector<std::string> GameOverHelper::titlesForGameFromGameList(const Game& game, bool fromGameList) {
    std::vector<std::string> titles;
    for (GameOverButtonType type : typesForGameFromGameList(game, fromGameList))
        titles.push_back(titleForType(type).value_or(std::string()));
    return titles;
}

GameOverButtonType GameOverHelper::buttonTypeAtIndexForGameFromGameList(std::size_t index, const Game& game,
                                                                        bool fromGameList) {
    const auto types = typesForGameFromGameList(game, fromGameList);
    // Past the end this gives play again instead of failing.
    return index < types.size() ? types[index] : GameOverButtonTypePlayAgain;
}

std::optional<std::string> GameOverHelper::titleKeyForType(std::uint64_t type) {
    // Guards the table index, so an unknown number gives no key instead of reading past the table.
    if (type >= std::size(kLooks)) return std::nullopt;
    return kLooks[type].titleKey;
}

std::optional<std::string> GameOverHelper::titleForType(std::uint64_t type) {
    auto key = titleKeyForType(type);
    if (!key) return std::nullopt;
    return Localization::sharedInstance().localizedString(*key);
}

std::string GameOverHelper::iconNameForType(GameOverButtonType type) {
    // Out-of-range types fall back to the same icon as remove.
    return type < std::size(kLooks) ? kLooks[type].icon : "cancel-icon";
}

kit::ImagePtr GameOverHelper::iconForButtonTypeColor(GameOverButtonType type,
                                                     const std::optional<kit::Color>& color) {
    return Icons::iconNamedTint(iconNameForType(type), color);
}

std::shared_ptr<kit::ViewController> GameOverHelper::friendRequestComposerForGame(const Game& game) {
    const auto* online = onlineQuestions(game);
    return online ? online->friendRequestComposer() : nullptr;
}

namespace {
GameOverHelper::ReplayScreenFactory& replayScreenFactory() {
    // Empty until setReplayScreenFactory runs; the static is built on first use, by whichever
    // function reaches it first.
    static GameOverHelper::ReplayScreenFactory factory;
    return factory;
}
} // namespace

bool GameOverHelper::canWatchReplay(const Game& /*game*/) {
    // The game is not looked at, so every game gets the same answer.
    return static_cast<bool>(replayScreenFactory());
}

void GameOverHelper::setReplayScreenFactory(ReplayScreenFactory factory) {
    replayScreenFactory() = std::move(factory);
}

std::shared_ptr<kit::ViewController> GameOverHelper::replayScreenForGame(std::weak_ptr<VLAlertView> alert,
                                                                         std::shared_ptr<Game> game) {
    if (!game || !replayScreenFactory()) return nullptr;
    // The player who did not create an online match sees it from the other side.
    const auto* online = onlineQuestions(*game);
    // invert stays false for games that are not online and for online games without the questions
    // interface.
    const bool invert = game->mode() == GameModeOnline && online && !online->isCurrentPlayerCreator();
    return replayScreenFactory()(std::move(alert), std::move(game), invert);
}

namespace GameEndTitle {

std::string endTitleKey(const Game& game) {
    const bool finished = isFinished(game);
    switch (game.mode()) {
    case GameModeAI: {
        // A finished AI game counts as won only when the current player at the end has turn 0; any
        // other player, or none, counts as lost.
        if (!finished) return "turn";
        auto winner = game.currentPlayer();
        return winner && winner->playerTurn() == 0 ? "you_won" : "you_lost";
    }
    case GameModeOnline: {
        if (!finished) return "playing_with";
        const auto* online = onlineQuestions(game);
        // The win is checked first, so a won game never reads as lost on time.
        if (online && online->hasLocalPlayerWon()) return "you_won";
        // A loss on time is told as one: no play of the opponent's ended it.
        return online && online->hasLocalPlayerRunOutOfTime() ? "you_lost_on_time" : "you_lost";
    }
    case GameModeLocal:
    default:
        // Local games and any unlisted mode share this: the winner format when finished, the turn
        // line otherwise.
        return finished ? "player_won" : "turn";
    }
}

std::string endTitle(const Game& game) {
    auto& localization = Localization::sharedInstance();
    const std::string key = endTitleKey(game);
    const std::string text = localization.localizedString(key);
    // Only the player_won text is a format; it is filled with the current player's title, or an
    // empty string when there is no current player.
    if (key != "player_won") return text;
    auto winner = game.currentPlayer();
    return TextFormat::fill(text, {winner ? winner->title() : std::string()});
}

} // namespace GameEndTitle

} // namespace velmora
