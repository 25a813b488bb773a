/*
 * Makes the computer player and drives each of its turns. A turn or activeness notification leads
 * to playIfNeeded, which starts a search on a global dispatch queue with copied inputs, plus a
 * timer at the level's think limit. Whichever comes first, the search answer or the timer, plays
 * the turn back through the ruler one scheduled play at a time. A single generation counter is
 * raised by every start, stop and play-back, and is shared by the timer, the worker's answer and
 * each scheduled play, so any of them from an older generation does nothing. The engine pointer
 * and the play-back flag together make the player busy, which keeps a second search from starting
 * on the same turn.
 */
#include "ai/player/AIPlayer.h"

#include "ai/search/AIEngine.h"
#include "ai/search/RulesAI.h"
#include "ai/strategy/AIOpeningStrategy.h"
#include "ai/strategy/StrategyLoader.h"
#include "core/board/BoardValues.h"
#include "core/game/BaseGameRuler.h"
#include "core/game/GameNotifications.h"
#include "core/game/GameRuler.h"
#include "core/game/Gameboard.h"
#include "core/rules/Rules.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "core/store/Game.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Random.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/TextCase.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

constexpr const char* kStopEngineKey = "AIPlayer.stopEngine";
constexpr const char* kPlayBackKey = "AIPlayer.playBack";

// A ruler that is not a GameRuler never counts as finished.
bool isGameFinished(const BaseGameRuler& ruler) {
    const auto* gameRuler = dynamic_cast<const GameRuler*>(&ruler);
    return gameRuler && gameRuler->isGameFinished();
}

} // namespace

std::shared_ptr<AIPlayer> AIPlayer::make(std::uint64_t playerTurn, AILevel level,
                                         std::uint64_t standardPlayCountByTurn, std::uint64_t maxPlayCountByTurn) {
    // setup runs after construction so that search_ gets its default engine search and the player
    // gets its move delay and face.
    auto player = Player::make<AIPlayer>(playerTurn, level, standardPlayCountByTurn, maxPlayCountByTurn);
    player->setup();
    return player;
}

void AIPlayer::install() {
    Game::setComputerPlayerFactory([](std::uint64_t playerTurn, std::uint64_t level, std::uint64_t standard,
                                      std::uint64_t max) -> std::shared_ptr<Player> {
        // Levels above 2 are clamped to 2, the highest value decoding accepts; a stored level of 7
        // makes the same player as 2.
        return make(playerTurn, static_cast<AILevel>(std::min<std::uint64_t>(level, 2)), standard, max);
    });
    Game::addArchiveClasses(archiveClasses());
}

std::vector<kit::ArchiveClass> AIPlayer::archiveClasses() {
    return {kit::archiveClass<AIPlayer>(), kit::archiveClass<AIOpeningStrategy>()};
}

AIPlayer::AIPlayer(std::uint64_t playerTurn, AILevel level, std::uint64_t standardPlayCountByTurn,
                   std::uint64_t maxPlayCountByTurn)
    : Player(playerTurn, standardPlayCountByTurn, maxPlayCountByTurn) {
    setLevel(level);
}

// Asks a running search to stop, since the worker holds its own engine reference, and cancels the
// timer and play-backs scheduled with this object.
AIPlayer::~AIPlayer() {
    if (engine_) engine_->setStopLookingForNode(true);
    kit::cancelAllPerforms(this);
}

void AIPlayer::setup() {
    delayBetweenMoves_ = kDelayBetweenMoves;
    setImageName("ai-face");
    // Only an empty search takes runEngine, so a search already set is kept.
    if (!search_) search_ = runEngine;
}

void AIPlayer::reset() {
    Player::reset();
    resetOpeningStrategy();
}

void AIPlayer::resetOpeningStrategy() {
    auto loader = StrategyLoader::sharedInstance();
    // Without a strategy loader the player has no opening strategy; a drawn strategy is told which
    // side it plays for.
    openingStrategy_ = loader ? loader->pickOpeningStragegyForLevel(level_) : nullptr;
    if (openingStrategy_) openingStrategy_->setPlayerTurn(static_cast<unsigned>(playerTurn()));
}

void AIPlayer::setLevel(AILevel level) {
    level_ = level;
    setTitle(titleForLevel(level));
}

std::string AIPlayer::titleForLevel(AILevel level) {
    const auto key = levelKey(level);
    const std::string display = key ? Localization::sharedInstance().localizedString(*key) : std::string();
    // The uppercased localized "ai" string followed by the level name in parentheses; an unknown
    // level leaves the parentheses empty.
    return kit::uppercased(Localization::sharedInstance().localizedString("ai")) + " (" + display + ")";
}

std::optional<std::string> AIPlayer::levelKey(AILevel level) {
    switch (level) {
    case AILevel::Easy: return "easy";
    case AILevel::Medium: return "medium";
    case AILevel::Hard: return "hard";
    }
    return std::nullopt;
}

std::string AIPlayer::levelDisplay() const {
    const auto key = levelKey(level_);
    return key ? Localization::sharedInstance().localizedString(*key) : std::string();
}

// The wait of the timer in startSearch before the engine's best turn so far is played; an unknown
// level gets the easy limit.
double AIPlayer::maxThinkDelay() const {
    switch (level_) {
    case AILevel::Easy: return 3.0;
    case AILevel::Medium: return 5.0;
    case AILevel::Hard: return 10.0;
    }
    return 3.0;
}

void AIPlayer::pickLevelsForPlayer1Player2(AILevel& player1, AILevel& player2) {
    auto& random = kit::Random::sharedInstance();
    player1 = static_cast<AILevel>(random.below(3));
    // Redraws player 2 until it differs, so each of the six ordered pairs of different levels is
    // equally likely, at one and a half draws on average.
    do {
        player2 = static_cast<AILevel>(random.below(3));
    } while (player2 == player1);
}

std::shared_ptr<Game> AIPlayer::game() const { return std::dynamic_pointer_cast<Game>(modelDelegate()); }

bool AIPlayer::mayPlay(const Game& game) const {
    const auto& ruler = game.ruler();
    // The current player is compared by address, so only this very object may play.
    return ruler && game.isActive() && !isGameFinished(*ruler) && ruler->currentPlayer().get() == this;
}

void AIPlayer::startListeningToGame(const BaseGame& game) {
    Player::startListeningToGame(game);
    auto& center = kit::NotificationCenter::sharedInstance();
    // The observers hold a weak reference, so they never keep the player alive and do nothing once
    // it is gone.
    const std::weak_ptr<AIPlayer> self = std::static_pointer_cast<AIPlayer>(shared_from_this());
    const BaseGameRuler* ruler = game.ruler().get();
    // Turn changes are observed only from the game's ruler; a game with no ruler gets an empty
    // observation.
    turnObservation_ = ruler ? center.addObserver(GameNotifications::playerTurnDidChange, ruler,
                                                  [self](const kit::Notification&) {
                                                      if (auto player = self.lock())
                                                          player->playerTurnChanged();
                                                  })
                             : kit::Observation();
    activenessObservation_ =
        center.addObserver(Game::kActivenessChanged, &game, [self](const kit::Notification&) {
            if (auto player = self.lock()) player->gameActivenessChanged();
        });
}

void AIPlayer::playerTurnChanged() {
    if (auto game = this->game()) playIfNeeded(game->ruler());
}

void AIPlayer::gameActivenessChanged() {
    auto game = this->game();
    if (!game) return;
    // Going inactive drops the search and play-back, and the playIfNeeded after it then returns at
    // mayPlay; becoming active again starts the search.
    if (!game->isActive()) stopThinkingAndPlaying();
    playIfNeeded(game->ruler());
}

void AIPlayer::stopThinkingAndPlaying() {
    // A timer, answer or play already past cancelling finds an old generation and does nothing.
    ++generation_;
    kit::cancelPerforms(this, kStopEngineKey);
    kit::cancelPerforms(this, kPlayBackKey);
    if (engine_) engine_->setStopLookingForNode(true);
    engine_.reset();
    playingBack_ = false;
    tellCardStopThinking();
}

void AIPlayer::playIfNeeded(const std::shared_ptr<BaseGameRuler>& ruler) {
    auto game = this->game();
    // The ruler must still be the game's own: a notification or play-back from a replaced ruler
    // starts nothing.
    if (!ruler || !game || game->ruler() != ruler || !mayPlay(*game)) return;
    // A turn already being searched or played back is not started again.
    if (isBusy() || playsLeft() == 0) return;
    startSearch(ruler);
}

void AIPlayer::startSearch(const std::shared_ptr<BaseGameRuler>& ruler) {
    auto game = this->game();
    auto gameboard = game ? game->gameboard() : nullptr;
    if (!gameboard) return;
    // Each search gets its own generation, captured by the timer and the worker so that a stop or
    // a newer search voids both.
    const std::uint64_t generation = ++generation_;
    auto engine = AIEngine::engine();
    engine_ = engine;
    tellCardStartThinking();

    const std::weak_ptr<AIPlayer> self = std::static_pointer_cast<AIPlayer>(shared_from_this());
    const std::weak_ptr<BaseGameRuler> weakRuler = ruler;
    kit::cancelPerforms(this, kStopEngineKey);
    // Fires after maxThinkDelay, e.g. 5 s at medium, and plays the engine's last kept turn only if
    // no answer, stop or play-back has raised the generation since.
    kit::performAfter(this, kStopEngineKey, maxThinkDelay(), [self, weakRuler, generation] {
        auto player = self.lock();
        if (player && player->generation_ == generation) player->stopEngine(weakRuler.lock());
    });

    SearchRequest request;
    request.playerTurn = static_cast<unsigned>(playerTurn());
    request.level = level_;
    request.openingStrategy = openingStrategy_;
    // The board state is copied here, so the worker never reads the live gameboard while it
    // changes.
    request.gameboardState = *gameboard->gameboardState();
    // At most Node::maxPlays plays are asked for even when more are left; play-back caps by the
    // same number.
    request.count = static_cast<unsigned>(std::min<std::uint64_t>(playsLeft(), Node::maxPlays));
    auto model = modelDelegate();
    request.opponentCount = model ? static_cast<unsigned>(model->otherTotalPlays(*this)) : 0;
    request.lastOpponentNode = model ? model->otherLastNode(*this) : Node{};
    const double time0 = kit::Clock::mediaTime();
    // Copied so that a later setSearch does not change a search under way.
    const Search search = search_;

    kit::DispatchQueue::global().async([self, weakRuler, engine, request, search, generation, time0] {
        // A player or ruler gone before the worker starts skips the search altogether.
        if (self.expired() || weakRuler.expired()) return;
        std::optional<Node> node = search(*engine, request);
        // The answer returns to the main thread, where searchAnswered checks its generation and
        // engine.
        kit::dispatchMain([self, weakRuler, engine, node, generation, time0] {
            if (auto player = self.lock()) player->searchAnswered(generation, engine, node, time0, weakRuler);
        });
    });
}

// found keeps the last node the engine's callback reports.
std::optional<Node> AIPlayer::runEngine(AIEngine& engine, const SearchRequest& request) {
    std::optional<Node> found;
    engine.chooseOpeningTurn(request.playerTurn, request.level, request.openingStrategy.get(),
                             request.gameboardState, request.count, request.opponentCount,
                             &request.lastOpponentNode,
                             [&found](const Node& node, const std::shared_ptr<AIEngine>&) { found = node; });
    // A search cut before it kept anything answers with an empty turn; the fallback covers it.
    return found ? found : std::optional<Node>(Node{});
}

void AIPlayer::searchAnswered(std::uint64_t generation, const std::shared_ptr<AIEngine>& engine,
                              std::optional<Node> node, double time0, const std::weak_ptr<BaseGameRuler>& ruler) {
    // A result after the time limit, a stop, or a newer search is dropped.
    if (generation != generation_ || engine != engine_ || !node) return;
    Node turn = *node;
    // An empty answer takes the engine's last chosen node, which may also be empty; play-back then
    // draws a fallback turn.
    if (turn.playCount() == 0) turn = engine->lastChosenNode();
    // Clearing engine_ ends busy-by-search before play-back sets playingBack_.
    engine_.reset();
    playNodeTime0GameRuler(turn, time0, ruler.lock());
}

void AIPlayer::stopEngine(const std::shared_ptr<BaseGameRuler>& ruler) {
    kit::logInfo("AI: stop engine");
    auto engine = engine_;
    // Does nothing once the search has answered or been stopped, since both clear engine_.
    if (!engine) return;
    engine->setStopLookingForNode(true);
    const Node kept = engine->lastChosenNode();
    engine_.reset();
    // time0 is set a full think limit back, so the logged duration equals the limit and play-back
    // has no extra wait: at hard, wait is max(0, 0.4 − 10) = 0.
    playNodeTime0GameRuler(kept, kit::Clock::mediaTime() - maxThinkDelay(), ruler);
}

Node AIPlayer::fallbackTurn(const GameboardState& state, unsigned count) const {
    const unsigned turn = static_cast<unsigned>(playerTurn());
    // Tries the full count first and one play fewer each time, taking the first node RulesAI
    // reports: with count 3 on a board allowing only two-play turns, it returns the first two-play
    // node.
    for (unsigned plays = count; plays > 0; --plays) {
        std::optional<Node> first;
        RulesAI::nodesForPlayerTurnGameboardStateCountBlock(turn, state, plays, [&first](const Node& node) {
            if (!first) first = node;
        });
        if (first) return *first;
    }
    // When RulesAI reports no node of any size, the first single play Rules offers; with none, an
    // empty node of this player's turn, which plays nothing.
    Node single;
    single.playerTurn = turn;
    Rules::possiblePlaysForPlayerTurnGameboardStateBlock(turn, state, [&single](const Play& play) {
        if (single.count == 0) single.append(play);
    });
    return single;
}

void AIPlayer::playNodeTime0GameRuler(const Node& node, double time0, const std::shared_ptr<BaseGameRuler>& ruler) {
    // Whichever path got here, the think timer is no longer wanted.
    kit::cancelPerforms(this, kStopEngineKey);
    auto game = this->game();
    // If the turn is no longer this player's in its live game, it is dropped and only the thinking
    // display ends.
    if (!ruler || !game || game->ruler() != ruler || !mayPlay(*game)) {
        tellCardStopThinking();
        return;
    }
    const double elapsed = kit::Clock::mediaTime() - time0;
    char line[64];
    std::snprintf(line, sizeof line, "AI duration: %f", elapsed);
    kit::logInfo(line);

    const unsigned count = static_cast<unsigned>(std::min<std::uint64_t>(playsLeft(), Node::maxPlays));
    Node turn = node;
    // The search kept nothing (stopped before its first candidate): the computer still plays a legal turn.
    if (turn.playCount() == 0 && count > 0) turn = fallbackTurn(*game->gameboard()->gameboardState(), count);
    tellCardStopThinking();

    // A new generation voids any older play-back still scheduled.
    const std::uint64_t generation = ++generation_;
    // Plays beyond what is left are not played back; with none, playingBack_ stays false and the
    // player is free at once.
    const unsigned plays = std::min(turn.playCount(), count);
    playingBack_ = plays > 0;
    playedInPlayBack_ = 0;
    const double d = delayBetweenMoves_;
    // Search time already spent counts against the first delay: an answer after 0.1 s waits 0.3 s,
    // so three plays land at 0.7, 1.1 and 1.5 s from now.
    const double wait = std::max(0.0, d - elapsed);
    const std::weak_ptr<AIPlayer> self = std::static_pointer_cast<AIPlayer>(shared_from_this());
    const std::weak_ptr<BaseGameRuler> weakRuler = ruler;
    for (unsigned i = 0; i < plays; ++i) {
        const Play play = turn.plays[i];
        const bool last = i + 1 == plays;
        // Every play is scheduled at once under one key, so stopThinkingAndPlaying cancels them
        // together.
        kit::performAfter(this, kPlayBackKey, (i + 1) * d + wait, [self, generation, play, last, weakRuler] {
            if (auto player = self.lock()) player->playOne(generation, play, last, weakRuler);
        });
    }
}

void AIPlayer::playOne(std::uint64_t generation, const Play& play, bool last, const std::weak_ptr<BaseGameRuler>& weakRuler) {
    // Plays of a dropped or replaced play-back stop here.
    if (generation != generation_) return;
    auto ruler = weakRuler.lock();
    auto game = this->game();
    const bool playable = ruler && game && game->ruler() == ruler && mayPlay(*game);
    // Each play is checked again against the live game and the ruler's turn; a refused play is
    // skipped, but later plays still run.
    if (playable && ruler->playerTurn() == playerTurn() && ruler->applyPlay(play)) {
        ++playedInPlayBack_;
        // Only applied plays count and sound: special plays the fortify sound, every other kind
        // the AI tile sound.
        if (auto sounds = Services::soundManager()) {
            if (play.kind == PlayKindSpecial)
                sounds->playFortifyRelease();
            else
                sounds->playTileAI();
        }
    }
    // Only the last play ends the play-back, and only if no newer generation started in between.
    if (!last || generation != generation_) return;
    playingBack_ = false;
    // Plays refused on the way (or a turn that grew) leave plays over: search again for them, but only
    // when this play-back moved the game on, so that a stuck board cannot loop.
    if (playedInPlayBack_ > 0 && ruler) playIfNeeded(ruler);
}

void AIPlayer::tellCardStartThinking() {
    thinking_ = true;
    if (auto card = delegate()) card->startThinking();
}

void AIPlayer::tellCardStopThinking() {
    // thinking_ keeps the card from being told to stop twice, or without a start.
    if (!thinking_) return;
    thinking_ = false;
    if (auto card = delegate()) card->stopThinking(false);
}

// Stores the level as its integer and the opening strategy on top of the player's own fields.
void AIPlayer::encodeWithCoder(kit::KeyedArchiver& coder) const {
    Player::encodeWithCoder(coder);
    coder.encodeInt64("level", static_cast<std::int64_t>(level_));
    coder.encodeObject("strategy", openingStrategy_);
}

std::shared_ptr<AIPlayer> AIPlayer::initWithCoder(kit::KeyedUnarchiver& coder) {
    auto player = Player::make<AIPlayer>(1, AILevel::Easy, 2, 4);
    player->decodePlayerWithCoder(coder);
    const std::int64_t level = coder.decodeInt64("level");
    // An out-of-range level reports an error to the coder, but decoding goes on with the level
    // clamped: -1 reads as 0, 5 as 2.
    if (level < 0 || level > 2) coder.failWithError("a computer level other than 0, 1 or 2");
    player->setLevel(static_cast<AILevel>(std::clamp<std::int64_t>(level, 0, 2)));
    player->openingStrategy_ = coder.decodeObject<AIOpeningStrategy>("strategy");
    // setup fills the move delay, face and default search, which the archive does not hold.
    player->setup();
    return player;
}

} // namespace velmora
