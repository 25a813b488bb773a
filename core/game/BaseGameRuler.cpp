/*
 * Holds the turn and posts notifications around each turn change. It applies a play by handing
 * working copies of both players' nodes and the board record to Rules::apply. Callbacks from the
 * rules send square changes to the board, award extra plays with their display and sounds, write
 * the nodes back and report the end of the game. The base checks refuse every play, and the
 * finished-play and end-of-game hooks do nothing here.
 */
#include "core/game/BaseGameRuler.h"

#include "core/game/BaseGame.h"
#include "core/game/GameNotifications.h"
#include "core/game/Gameboard.h"
#include "core/game/Player.h"
#include "core/rules/Rules.h"
#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "kit/foundation/NotificationCenter.h"

#include <algorithm>

namespace velmora {

namespace {

// Each captured group earns one extra play, at most this many in one turn.
constexpr std::int64_t maxExtraPlaysEarnedByTurn = 2;
// A repeated play gives the opponent an extra play only while its total stays within this.
constexpr std::uint64_t maxTotalForRepeatBonus = 3;

} // namespace

BaseGameRuler::~BaseGameRuler() = default;

// The will-change post happens before the value changes, so observers still see the old turn.
// didChangePlayerTurn runs before the did-change post, so the new player's node is already reset
// when observers hear of the change.
void BaseGameRuler::setPlayerTurn(std::uint64_t playerTurn) {
    auto& center = kit::NotificationCenter::sharedInstance();
    center.post(GameNotifications::playerTurnWillChange, this);
    playerTurn_ = playerTurn;
    didChangePlayerTurn(playerTurn);
    center.post(GameNotifications::playerTurnDidChange, this);
}

// The quiet path sets only the value: no notifications are posted and no node is reset.
void BaseGameRuler::setPlayerTurnQuietly(std::uint64_t playerTurn, bool quietly) {
    if (quietly)
        playerTurn_ = playerTurn;
    else
        setPlayerTurn(playerTurn);
}

std::shared_ptr<Player> BaseGameRuler::currentPlayer() const {
    auto game = this->game();
    if (!game) return nullptr;
    // Any nonzero turn maps to player 2.
    return playerTurn_ != 0 ? game->player2() : game->player1();
}

std::shared_ptr<Player> BaseGameRuler::otherPlayer() const {
    auto game = this->game();
    if (!game) return nullptr;
    // Only turn 1 maps to player 1.
    return playerTurn_ == 1 ? game->player1() : game->player2();
}

// Both base checks refuse, giving "not adjacent" and "unfortifiable" for every square.
unsigned BaseGameRuler::canRegularPlayAtPosition(TilePosition) const { return RegularPlayCheckNotAdjacent; }
unsigned BaseGameRuler::canSpecialPlayAtPosition(TilePosition) const { return SpecialPlayCheckUnfortifiable; }

bool BaseGameRuler::applyPlay(const Play& play) {
    auto game = this->game();
    auto gameboard = game ? game->gameboard() : nullptr;
    auto current = currentPlayer();
    // Returns false only when there is no board or no current player. Otherwise it returns true
    // once the rules have run.
    if (!gameboard || !current) return false;
    auto other = otherPlayer();
    // The rules call back into this ruler, which may drop the last reference to itself meanwhile.
    auto keepAlive = shared_from_this();

    // The rules edit these local copies. The players' nodes change only when the finished callback
    // writes the copies back.
    Node currentNode = current->lastNode()->node();
    Node otherNode = other ? other->lastNode()->node() : Node{};
    const std::int64_t earnedSoFar = current->extraPlaysQueue()->temporaryCount();
    const std::uint64_t extra = extraPlayCountByTurn();
    // This is what is left of the turn's extra plays. For example, with 2 allowed and 1 already
    // earned, maxBonus is 1. A negative count, or one at or over the limit, gives 0.
    const auto maxBonus = static_cast<unsigned>(
        earnedSoFar >= 0 && static_cast<std::uint64_t>(earnedSoFar) < extra ? extra - static_cast<std::uint64_t>(earnedSoFar) : 0);

    // The second argument tells the rules whether this is the current player's last play of the
    // turn.
    Rules::apply(
        play, current->playsLeft() == 1, &currentNode, &otherNode,
        static_cast<unsigned>(current->playerTurn()), *gameboard->gameboardState(), maxBonus,
        [this](const TileChanges& changes) { applyChanges(changes); },
        [this, &play](unsigned groupCount, unsigned maxDistance, bool repeatsOpponentPlay,
                      unsigned /*captured*/) {
            giveBonusMoves(play, groupCount, maxDistance, repeatsOpponentPlay);
        },
        [&](const Play& finished) {
            current->lastNode()->updateWithNode(currentNode);
            if (other) other->lastNode()->updateWithNode(otherNode);
            finishedPlay(finished);
        },
        [this] { endOfGame(0.0); }, [this] { endOfGame(0.6); });
    return true;
}

void BaseGameRuler::applyChanges(const TileChanges& changes) {
    auto game = this->game();
    auto gameboard = game ? game->gameboard() : nullptr;
    if (!gameboard) return;
    // The index counts every change, including unknown kinds. Only a state change that comes first
    // is marked as just played.
    std::size_t index = 0;
    for (const TileChange& change : changes) {
        const double delay = change.delay;
        if (change.kind == TileChangeKindSubState) {
            // A change is animated only when its delay is positive, and a delay of 0 shows it at
            // once.
            gameboard->setTileSubStateAtPositionAnimatedDelay(change.subState, change.position, delay > 0, delay);
        } else if (change.kind == TileChangeKindState) {
            gameboard->setTileStateAtPositionAnimatedDelayJustPlayed(change.state, change.position, delay > 0, delay,
                                                                     index == 0);
        }
        ++index;
    }
}

void BaseGameRuler::giveBonusMoves(const Play& play, unsigned groupCount, unsigned maxDistance,
                                   bool repeatsOpponentPlay) {
    auto current = currentPlayer();
    if (!current) return;
    auto screen = delegate();
    // Each group earns at most one play, up to two in the turn. For example, with 1 already earned
    // and 3 groups, the player earns 1 more. With 2 already earned, the player earns 0.
    const std::int64_t earned =
        std::clamp<std::int64_t>(maxExtraPlaysEarnedByTurn - current->extraPlaysQueue()->temporaryCount(), 0, groupCount);
    if (earned > 0) {
        // A capture reaching distance 3 hides the count after 0.4 s.
        const double hideDelay = (maxDistance + 1) * 0.1;
        // Without a delegate nothing is shown and no extra time is added. Otherwise the screen's
        // time is added to the queue's delay.
        const double shown = screen ? screen->showExtraPlaysCount(static_cast<std::uint64_t>(earned),
                                                                  playerTurn_, 0, hideDelay, play.position)
                                    : 0;
        current->extraPlaysQueue()->offsetTemporaryCount(earned, extraPlayCountByTurn(), hideDelay + shown);
        auto sounds = Services::soundManager();
        sounds->playCapture();
        sounds->playConquerWithCount(maxDistance);
    }
    auto other = otherPlayer();
    // The opponent gets one extra play for a repeated play only while their total plays stay at
    // three or fewer.
    if (repeatsOpponentPlay && other && other->totalPlays() <= maxTotalForRepeatBonus) {
        const double shown =
            screen ? screen->showExtraPlaysCount(1, other->playerTurn(), 0, 0, play.position) : 0;
        other->setTemporaryExtraPlaysDelay(other->temporaryExtraPlays() + 1, shown);
        // If this turn earned plays, the capture sound has already played, so it is not played a
        // second time.
        if (earned == 0) Services::soundManager()->playCapture();
    }
}

// Does nothing here.
void BaseGameRuler::finishedPlay(const Play&) {}

// Does nothing here.
void BaseGameRuler::endOfGame(double) {}

void BaseGameRuler::didChangePlayerTurn(std::uint64_t) {
    // Clears the node of whoever now has the turn, so each turn starts from an empty node.
    if (auto current = currentPlayer()) current->lastNode()->reset();
}

} // namespace velmora
