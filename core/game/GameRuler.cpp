/*
 * Runs the standard turn flow on top of BaseGameRuler. finishedPlay counts each applied play by
 * kind and recomputes the current player's plays left from those counts. It then either records
 * the play or, with no plays left, defers the turn end to the shared game-event handler queue.
 * That turn end empties the mover's extra-play queue, passes the turn and saves, and
 * didChangePlayerTurn then zeroes the turn's play counts. Saving goes through the game store and
 * reports a failure once per run of failures, while endOfGame marks the game finished at once and
 * names the winner after its delay.
 */
#include "core/game/GameRuler.h"

#include "core/store/Game.h"
#include "core/store/GameStore.h"

#include "core/game/BaseGame.h"
#include "core/game/GameEventHandlerQueue.h"
#include "core/game/GameNotifications.h"
#include "core/game/Gameboard.h"
#include "core/game/Player.h"
#include "core/replay/GameExport.h"
#include "core/rules/Rules.h"
#include "core/services/Analytics.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

#include <algorithm>

namespace velmora {

// A stored game's ruler keeps the field defaults of 2 plays a turn and 4 at most.
GameRuler::GameRuler(AutoSaving)
    : autoSaveGame_(true) {
    initialize();
}

// The maximum is raised to the standard count, e.g. standard 3 and max 2 give 3 and 3, so
// extraPlayCountByTurn never goes below 0.
GameRuler::GameRuler(NotSaving, std::uint64_t standardPlayCountByTurn, std::uint64_t maxPlayCountByTurn)
    : standardPlayCountByTurn_(standardPlayCountByTurn)
    , maxPlayCountByTurn_(std::max(maxPlayCountByTurn, standardPlayCountByTurn)) {
    initialize();
}

GameRuler::~GameRuler() = default;

void GameRuler::initialize() {
    turnCount_ = 0;
    totalPlayCount_ = 0;
    startingTime_ = kit::Clock::mediaTime();
    gameFinished_ = false;
}

// The play counts by turn and the first player's turn are not written, which is why decoding sets
// them to fixed values.
void GameRuler::encodeWithCoder(kit::KeyedArchiver& coder) const {
    coder.encodeInt64("playerTurn", static_cast<std::int64_t>(playerTurn()));
    coder.encodeInt64("currentRegularPlays", static_cast<std::int64_t>(currentPlayerRegularPlays_));
    coder.encodeInt64("currentSpecialPlays", static_cast<std::int64_t>(currentPlayerSpecialPlays_));
    coder.encodeInt64("turnCount", static_cast<std::int64_t>(turnCount_));
    coder.encodeInt64("totalPlayCount", static_cast<std::int64_t>(totalPlayCount_));
    coder.encodeBool("gameFinished", gameFinished_);
    coder.encodeDouble("startingTime", startingTime_);
    coder.encodeBool("autoSaveGame", autoSaveGame_);
}

std::shared_ptr<GameRuler> GameRuler::initWithCoder(kit::KeyedUnarchiver& coder) {
    // Whether it saves is read back with the rest.
    auto ruler = makeAutoSaving();
    ruler->decodeRulerWithCoder(coder);
    return ruler;
}

void GameRuler::decodeRulerWithCoder(kit::KeyedUnarchiver& coder) {
    const auto count = [&coder](const char* key) -> std::uint64_t {
        const std::int64_t value = coder.decodeInt64(key);
        if (value < 0) coder.failWithError(std::string("a negative ruler count under ") + key);
        return static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0));
    };
    // These values are not in the archive, so a decoded ruler always has 2 and 4 plays and player
    // 0 first.
    standardPlayCountByTurn_ = 2;
    maxPlayCountByTurn_ = 4;
    firstPlayerTurn_ = 0;
    const std::uint64_t turn = count("playerTurn");
    if (turn > 1) coder.failWithError("a player turn other than 0 or 1");
    // Stored quietly, with no turn notifications and no didChangePlayerTurn, so the decoded play
    // counts below are not reset to 0.
    setPlayerTurnQuietly(turn, true);
    currentPlayerRegularPlays_ = count("currentRegularPlays");
    currentPlayerSpecialPlays_ = count("currentSpecialPlays");
    turnCount_ = count("turnCount");
    totalPlayCount_ = count("totalPlayCount");
    gameFinished_ = coder.decodeBool("gameFinished");
    startingTime_ = coder.decodeDouble("startingTime");
    autoSaveGame_ = coder.decodeBool("autoSaveGame");
}

// The play counts by turn, the first player's turn and the save-failure flag stay this ruler's
// own.
void GameRuler::updateWithRuler(const GameRuler& other) {
    setPlayerTurnQuietly(other.playerTurn(), true);
    currentPlayerRegularPlays_ = other.currentPlayerRegularPlays_;
    currentPlayerSpecialPlays_ = other.currentPlayerSpecialPlays_;
    turnCount_ = other.turnCount_;
    totalPlayCount_ = other.totalPlayCount_;
    gameFinished_ = other.gameFinished_;
    startingTime_ = other.startingTime_;
    autoSaveGame_ = other.autoSaveGame_;
}

void GameRuler::setGame(std::weak_ptr<BaseGame> game) {
    BaseGameRuler::setGame(std::move(game));
    // Plays left must match the restored counts before hasPlaysLeft is read just below.
    updatePlayerStats();
    if (gameFinished_ || hasPlaysLeft() || !currentPlayer()) return;
    // Ended on the next pass, not inside the set-up: a decoding store must not be re-entered.
    const std::weak_ptr<BaseGameRuler> weakSelf = weak_from_this();
    kit::dispatchMain([weakSelf] {
        auto self = std::static_pointer_cast<GameRuler>(weakSelf.lock());
        // Checked again because the game, its turn or its players may have changed before this
        // pass runs.
        if (!self || self->gameFinished_ || self->hasPlaysLeft() || !self->currentPlayer()) return;
        self->endTurnWhenQueueIsEmpty(self->currentPlayer()->lastNode()->lastPlay());
    });
}

void GameRuler::setFirstPlayerTurn(std::uint64_t playerTurn) {
    firstPlayerTurn_ = playerTurn;
    if (turnCount_ == 0) setPlayerTurn(playerTurn);
}

bool GameRuler::hasPlaysLeft() const {
    auto current = currentPlayer();
    return current && current->playsLeft() > 0;
}

unsigned GameRuler::canRegularPlayAtPosition(TilePosition position) const {
    auto game = this->game();
    auto gameboard = game ? game->gameboard() : nullptr;
    // A finished game, a used-up turn and a missing board all answer with the same no-plays-left
    // code, before the rules are asked.
    if (gameFinished_ || !hasPlaysLeft() || !gameboard) return RegularPlayCheckNoPlaysLeft;
    return Rules::canRegularPlayAtPositionPlayerTurnGameboardState(position, static_cast<unsigned>(playerTurn()),
                                                                   *gameboard->gameboardState());
}

unsigned GameRuler::canSpecialPlayAtPosition(TilePosition position) const {
    auto game = this->game();
    auto gameboard = game ? game->gameboard() : nullptr;
    if (gameFinished_ || !hasPlaysLeft() || !gameboard) return SpecialPlayCheckNoPlaysLeft;
    return Rules::canSpecialPlayAtPositionPlayerTurnGameboardState(position, static_cast<unsigned>(playerTurn()),
                                                                   *gameboard->gameboardState());
}

bool GameRuler::applyPlay(const Play& play) {
    if (gameFinished_ || !hasPlaysLeft()) return false;
    return BaseGameRuler::applyPlay(play);
}

void GameRuler::saveOrUpdate(bool endOfTurn) {
    if (!autoSaveGame_) return;
    if (auto game = this->game()) {
        // Only a game that is a stored Game is saved; any other BaseGame is skipped without a
        // report.
        if (auto stored = std::dynamic_pointer_cast<Game>(game))
            reportSaveResult(Services::gameStore()->saveOrUpdateGameEndOfTurn(stored, endOfTurn).ok(),
                             Services::gameStore()->gamesDirectoryPath());
    }
}

// Play goes on after a failed save and the next play saves again; the player hears of it once per
// run of failures, with the folder to free or make writable.
void GameRuler::reportSaveResult(bool saved, const std::filesystem::path& folder) {
    // A success clears the flag and a repeated failure keeps it, both without a post; e.g. fail,
    // fail, save, fail posts on the first and fourth calls only.
    if (saved || saveFailureReported_) {
        saveFailureReported_ = !saved;
        return;
    }
    saveFailureReported_ = true;
    std::string text = Localization::sharedInstance().localizedString("game_not_saved");
    const std::string slot = "%@";
    if (const auto at = text.find(slot); at != std::string::npos) text.replace(at, slot.size(), folder.string());
    kit::NotificationCenter::sharedInstance().post(GameNotifications::gameNotSaved,
                                                  static_cast<const BaseGameRuler*>(this),
                                                  {{GameNotifications::messageKey, text}});
}

void GameRuler::updatePlayerStats() {
    auto current = currentPlayer();
    if (!current) return;
    const std::uint64_t made = currentPlayerRegularPlays_ + currentPlayerSpecialPlays_;
    const std::uint64_t total = current->totalPlays();
    // E.g. a total of 4 with 1 regular and 1 special play made leaves 2; 5 made against 4 leaves 0
    // rather than wrapping around.
    current->setPlaysLeft(total > made ? total - made : 0);
}

void GameRuler::finishedPlay(const Play& play) {
    if (auto game = this->game()) game->setLastPlayDate(kit::Date{kit::Clock::wallTime()});
    if (play.kind == PlayKindRegular)
        ++currentPlayerRegularPlays_;
    else if (play.kind == PlayKindSpecial)
        ++currentPlayerSpecialPlays_;
    ++totalPlayCount_;
    updatePlayerStats();
    checkForEndOfTurn(play);
}

bool GameRuler::isOnlineGame() const {
    auto game = this->game();
    return game && game->isOnline();
}

void GameRuler::recordPlay(const Play& play) {
    if (auto screen = delegate()) screen->finishedPlay(play);
    // The replay state is indexed by the total count, which finishedPlay has already raised for
    // this play.
    if (auto game = this->game()) GameExport::addStateAtIndex(*game, totalPlayCount_);
}

void GameRuler::checkForEndOfTurn(const Play& play) {
    if (hasPlaysLeft()) {
        recordPlay(play);
        // In mid-turn only an online game saves here. An offline game saves after every play at
        // the end of this method, and an online one saves again at the turn end.
        if (isOnlineGame()) saveOrUpdate(false);
    } else {
        endTurnWhenQueueIsEmpty(play);
    }
    if (!isOnlineGame()) saveOrUpdate(false);
}

void GameRuler::endTurnWhenQueueIsEmpty(const Play& play) {
    const std::weak_ptr<BaseGameRuler> weakSelf = weak_from_this();
    // The mover's turn is captured now so that endTurn can tell whether the turn is still that
    // player's when the queue drains; the weak pointer lets a destroyed ruler drop the callback.
    const std::uint64_t moverTurn = playerTurn();
    Services::gameEventHandlerQueue()->executeWhenQueueIsEmpty([weakSelf, moverTurn, play] {
        if (auto self = std::static_pointer_cast<GameRuler>(weakSelf.lock())) self->endTurn(moverTurn, play);
    });
}

void GameRuler::endTurn(std::uint64_t moverTurn, const Play& play) {
    // The turn may have moved on meanwhile (match data read back): this turn end is then stale.
    if (playerTurn() != moverTurn) return;
    if (auto mover = currentPlayer()) mover->emptyExtraPlaysQueue();
    // Turns alternate between 0 and 1, and a finished game keeps its last mover as the current
    // player.
    if (!gameFinished_) setPlayerTurn(moverTurn == 0 ? 1 : 0);
    // Recorded after the switch, so the screen hears of the turn's last play with the next player
    // already current.
    recordPlay(play);
    if (!gameFinished_) saveOrUpdate(true);
}

void GameRuler::didChangePlayerTurn(std::uint64_t playerTurn) {
    BaseGameRuler::didChangePlayerTurn(playerTurn);
    // Counting only on the first player's return means one turn pair, e.g. 0 then 1, adds 1.
    if (playerTurn == firstPlayerTurn_) ++turnCount_;
    if (currentPlayer()) {
        currentPlayerRegularPlays_ = 0;
        currentPlayerSpecialPlays_ = 0;
        updatePlayerStats();
    }
}

void GameRuler::endOfGame(double delay) {
    // Set at once so that applyPlay and the play tests refuse plays during the delay before the
    // winner is announced.
    gameFinished_ = true;
    recordOutcome();
    const std::weak_ptr<BaseGameRuler> weakSelf = weak_from_this();
    auto winner = currentPlayer();
    kit::dispatchAfter(delay, [weakSelf, winner] {
        if (auto self = std::static_pointer_cast<GameRuler>(weakSelf.lock())) self->playerWon(winner);
    });
}

void GameRuler::recordOutcome() {
    // An online game records its outcome when its match ends.
    auto game = this->game();
    if (!game || game->isOnline()) return;
    // Turn 0 is player 1, so the player to move is recorded as the winner and the other as the
    // loser.
    const bool player1Won = playerTurn() == 0;
    GameExport::addEndStatePlayer1Player2(*game, player1Won ? GameOutcomeWon : GameOutcomeLost,
                                          player1Won ? GameOutcomeLost : GameOutcomeWon);
}

void GameRuler::playerWon(const std::shared_ptr<Player>& winner) {
    auto analytics = Services::analytics();
    analytics->gameDuration(kit::Clock::mediaTime() - startingTime_);
    analytics->totalTurns(turnCount_ + 1);
    kit::NotificationCenter::sharedInstance().post(GameNotifications::endOfGame, winner.get());
}

} // namespace velmora
