/*
 * Tracks one side of a game: its counts of plain tiles, ramparts and captured kings, the score
 * built from them, its plays left and extra plays, and its archive. Counts come either from a
 * whole board in countPiecesOnBoard, or tile by tile from the state notifications of the one
 * Gameboard set with startListeningToTiles. Every count change ends in updateScore, which informs
 * the delegate card.
 */
#include "core/game/Player.h"

#include "core/board/GameboardState.h"
#include "core/game/BaseGame.h"
#include "core/game/GameNotifications.h"
#include "core/game/Gameboard.h"
#include "core/services/Localization.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"
#include "kit/foundation/TextCase.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

void decrement(std::uint64_t& counter) {
    // Saturates at 0, so a count can never wrap below zero.
    if (counter > 0) --counter;
}

// States 1 and 2 are the kings, matching kingState for turns 0 and 1.
bool isKing(std::uint8_t state) { return state == 1 || state == 2; }

} // namespace

Player::Player(std::uint64_t playerTurn, std::uint64_t standardPlayCountByTurn, std::uint64_t maxPlayCountByTurn)
    : standardPlayCountByTurn_(standardPlayCountByTurn), maxPlayCountByTurn_(maxPlayCountByTurn) {
    setPlayerTurn(playerTurn);
}

Player::~Player() { stopListeningToTiles(); }

void Player::setPlayerTurn(std::uint64_t playerTurn) {
    playerTurn_ = playerTurn;
    // Keeps the last node's turn equal to the player's. It also replaces the titles, including any
    // set with setTitle.
    if (lastNode_) lastNode_->setPlayerTurn(playerTurn);
    title_ = titleForTurn(playerTurn);
    shortTitle_ = shortTitleForTurn(playerTurn);
}

std::string Player::titleForTurn(std::uint64_t playerTurn) {
    return kit::capitalizedWords(
        Localization::sharedInstance().localizedString(playerTurn == 0 ? "player_1" : "player_2"));
}

std::string Player::shortTitleForTurn(std::uint64_t playerTurn) {
    return Localization::sharedInstance().localizedString(playerTurn == 0 ? "short_player_1" : "short_player_2");
}

void Player::updateScore() {
    // For example, 5 tiles, 2 ramparts and 1 captured king give 50 + 40 + 200 = 290.
    score_ = 10 * tiles_ + 20 * ramparts_ + 200 * capturedKings_;
    if (auto card = delegate()) card->scoreChanged(*this);
}

void Player::setPlaysLeft(std::uint64_t playsLeft) {
    playsLeft_ = playsLeft;
    if (auto card = delegate()) card->playsLeftChanged(playsLeft);
}

void Player::setTemporaryExtraPlaysDelay(std::uint64_t count, double delay) {
    // The stored count is capped at max − standard, or 0 when max does not exceed standard. With 2
    // and 4, a count of 5 stores 2 and the card shows a total of 4.
    const std::uint64_t ceiling =
        maxPlayCountByTurn_ > standardPlayCountByTurn_ ? maxPlayCountByTurn_ - standardPlayCountByTurn_ : 0;
    temporaryExtraPlays_ = std::min(count, ceiling);
    if (auto card = delegate()) card->totalPlaysChangedAnimatedDelay(totalPlays(), true, delay);
}

void Player::setLastNode(std::shared_ptr<NodeObject> node) {
    // A null node or queue is replaced by an empty one, so neither member is ever null.
    lastNode_ = node ? std::move(node) : std::make_shared<NodeObject>();
}

void Player::setExtraPlaysQueue(std::shared_ptr<ExtraPlayQueue> queue) {
    extraPlaysQueue_ = queue ? std::move(queue) : std::make_shared<ExtraPlayQueue>();
    // weak_from_this is empty until a shared_ptr owns the player, which is why make sets the queue
    // again after construction.
    extraPlaysQueue_->setDelegate(weak_from_this());
}

void Player::emptyExtraPlaysQueue() {
    // The queue's count is read before the queue is reset. A negative count becomes 0.
    setTemporaryExtraPlays(static_cast<std::uint64_t>(std::max<std::int64_t>(extraPlaysQueue_->temporaryCount(), 0)));
    extraPlaysQueue_->reset();
}

void Player::temporaryCountChangedDelay(std::int64_t count, double delay) {
    // Shows a total and stores nothing. With standard 2 and max 4, a count of 3 shows min(5, 4) =
    // 4, and a negative count shows 2.
    const auto total = std::min(standardPlayCountByTurn_ + static_cast<std::uint64_t>(std::max<std::int64_t>(count, 0)),
                                maxPlayCountByTurn_);
    if (auto card = delegate()) card->totalPlaysChangedAnimatedDelay(total, true, delay);
}

void Player::reset() {
    tiles_ = 0;
    ramparts_ = 0;
    capturedKings_ = 0;
    setPlaysLeft(0);
    setTemporaryExtraPlays(0);
    lastNode_->reset();
    extraPlaysQueue_->reset();
    updateScore();
}

void Player::updateWithPlayer(Player& other) {
    setPlaysLeft(other.playsLeft());
    setTemporaryExtraPlays(other.temporaryExtraPlays());
    // The queue and node objects are shared with the other player, not copied. Counts and score
    // are left as they were.
    setExtraPlaysQueue(other.extraPlaysQueue());
    setLastNode(other.lastNode());
}

void Player::countPiecesOnBoard(const GameboardState& board) {
    tiles_ = 0;
    ramparts_ = 0;
    bool ownKing = false;
    bool opponentKing = false;
    const int squares = std::min<int>(board.tileNumberBySide * board.tileNumberBySide, GameboardState::squareCount);
    for (int i = 0; i < squares; ++i) {
        const std::uint8_t square = board.states[i];
        // A square in this player's state counts as a rampart when its sub-state is one, and
        // otherwise as a tile. King squares count as neither.
        if (square == state()) ++(isRampart(board.subStates[i]) ? ramparts_ : tiles_);
        // Only the presence of each king is noted, so capturedKings is at most 1.
        ownKing = ownKing || square == kingState();
        opponentKing = opponentKing || square == opponentKingForPlayerTurn(static_cast<unsigned>(playerTurn_));
    }
    // A board without kings (none placed) has taken none.
    capturedKings_ = ownKing && !opponentKing ? 1 : 0;
    updateScore();
}

void Player::startListeningToGame(const BaseGame& game) {
    startListeningToTiles(game.gameboard());
}

void Player::startListeningToTiles(const std::shared_ptr<Gameboard>& gameboard) {
    // Observations of any earlier board are dropped first, so the player counts one board at a
    // time.
    stopListeningToTiles();
    listenedBoard_ = gameboard;
    if (!gameboard) return;
    auto& center = kit::NotificationCenter::sharedInstance();
    // The observers capture a weak pointer, so they don't keep the player alive. They filter by
    // this grid's sender, so tiles of other boards are ignored.
    const std::weak_ptr<Player> self = weak_from_this();
    const void* grid = gameboard->tileNotificationSender();
    stateObservation_ = center.addObserver(GameNotifications::tileStateChanged, grid,
                                           [self](const kit::Notification& notification) {
                                               if (auto player = self.lock())
                                                   player->stateChanged(notification);
                                           });
    subStateObservation_ = center.addObserver(GameNotifications::tileSubStateChanged, grid,
                                              [self](const kit::Notification& notification) {
                                                  if (auto player = self.lock())
                                                      player->subStateChanged(notification);
                                              });
}

void Player::stopListeningToTiles() {
    stateObservation_.reset();
    subStateObservation_.reset();
}

// A fortified tile counts as a rampart, not as a tile: a state change of a tile that still holds its
// rampart (a steal reports the new owner before the rampart goes) moves a rampart between the players.
void Player::stateChanged(const kit::Notification& notification) {
    auto board = listenedBoard_.lock();
    auto tile = board ? board->tileOfNotification(notification) : nullptr;
    if (!tile) return;
    // A missing former state reads as 0, which is neither player's state nor a king, so only the
    // new owner's count moves.
    const auto former = static_cast<std::uint8_t>(notification.userInfo.count(GameNotifications::formerStateKey)
                                                      ? notification.userInfo.at(GameNotifications::formerStateKey).asUInt()
                                                      : 0);
    const std::uint8_t current = tile->state();
    // The counter follows the tile's rampart as it is now. When a fortified tile is stolen, player
    // 0 sees former 4 and current 3 and gains a rampart, while player 1's own listener loses one.
    std::uint64_t& counter = tile->hasRampart() ? ramparts_ : tiles_;
    if (former == state()) decrement(counter);
    if (current == state()) ++counter;
    // A capture is a square that leaves the other side's king for one of this player's states.
    if (isKing(former) && former != kingState() && ownState(current)) ++capturedKings_;
    updateScore();
}

void Player::subStateChanged(const kit::Notification& notification) {
    auto board = listenedBoard_.lock();
    auto tile = board ? board->tileOfNotification(notification) : nullptr;
    // Only tiles this player now owns are counted. Sub-states of 10 and above count as ramparts,
    // and only crossing that threshold moves a piece between counters.
    if (!tile || !ownState(tile->state())) return;
    const auto formerValue = notification.userInfo.count(GameNotifications::formerSubStateKey)
                                 ? notification.userInfo.at(GameNotifications::formerSubStateKey).asUInt()
                                 : 0;
    const bool wasRampart = formerValue >= 10;
    const bool isRampart = tile->subState() >= 10;
    if (wasRampart && !isRampart) {
        ++tiles_;
        decrement(ramparts_);
    } else if (isRampart && !wasRampart) {
        decrement(tiles_);
        ++ramparts_;
    }
    updateScore();
}

void Player::encodeWithCoder(kit::KeyedArchiver& coder) const {
    // The per-turn play counts and the image name are not archived. Decoding sets the counts to 2
    // and 4.
    coder.encodeInt64("playerTurn", static_cast<std::int64_t>(playerTurn_));
    coder.encodeInt64("score", static_cast<std::int64_t>(score_));
    coder.encodeInt64("tiles", static_cast<std::int64_t>(tiles_));
    coder.encodeInt64("ramparts", static_cast<std::int64_t>(ramparts_));
    coder.encodeInt64("capturedKings", static_cast<std::int64_t>(capturedKings_));
    coder.encodeInt64("temporaryExtraPlays", static_cast<std::int64_t>(temporaryExtraPlays_));
    coder.encodeInt64("playsLeft", static_cast<std::int64_t>(playsLeft_));
    coder.encodeString("title", title_);
    coder.encodeString("shortTitle", shortTitle_);
    coder.encodeObject("extraPlaysQueue", extraPlaysQueue_);
    coder.encodeObject("nodeObject", lastNode_);
}

std::shared_ptr<Player> Player::initWithCoder(kit::KeyedUnarchiver& coder) {
    // Built with make, so a shared_ptr owns the player before setExtraPlaysQueue takes its weak
    // delegate pointer during decoding.
    auto player = make();
    player->decodePlayerWithCoder(coder);
    return player;
}

void Player::decodePlayerWithCoder(kit::KeyedUnarchiver& coder) {
    const auto count = [&coder](const char* key) -> std::uint64_t {
        const std::int64_t value = coder.decodeInt64(key);
        if (value < 0) coder.failWithError(std::string("a negative player count under ") + key);
        return static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0));
    };
    // Set before the extra plays are decoded, because they give the cap of max − standard.
    standardPlayCountByTurn_ = 2;
    maxPlayCountByTurn_ = 4;
    const std::uint64_t playerTurn = count("playerTurn");
    if (playerTurn > 1) coder.failWithError("a player turn other than 0 or 1");
    // The turn is set before the titles are read, since setPlayerTurn overwrites the titles with
    // the localized names.
    setPlayerTurn(playerTurn);
    score_ = count("score");
    tiles_ = count("tiles");
    ramparts_ = count("ramparts");
    capturedKings_ = count("capturedKings");
    title_ = coder.decodeString("title");
    shortTitle_ = coder.decodeString("shortTitle");
    setTemporaryExtraPlays(count("temporaryExtraPlays"));
    setPlaysLeft(count("playsLeft"));
    setExtraPlaysQueue(coder.decodeObject<ExtraPlayQueue>("extraPlaysQueue"));
    setLastNode(coder.decodeObject<NodeObject>("nodeObject"));
}

std::string Player::description() const {
    char text[320];
    std::snprintf(text, sizeof text, "<Player %p: %s, %s, total: %llu, left: %llu, temp: %llu, queue temp: %lld>",
                  static_cast<const void*>(this), title_.c_str(), shortTitle_.c_str(),
                  static_cast<unsigned long long>(totalPlays()), static_cast<unsigned long long>(playsLeft_),
                  static_cast<unsigned long long>(temporaryExtraPlays_),
                  static_cast<long long>(extraPlaysQueue_->temporaryCount()));
    return text;
}

} // namespace velmora
