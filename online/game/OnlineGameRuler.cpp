/*
 * Fits the generic ruler to a match shared by two players on two devices. Plays are refused unless
 * the current player allows user interaction. The optional automatic-matching flag is archived
 * only when known and merged only when the other ruler knows it. A win reports the wall-clock
 * duration and the turn count to analytics, then posts the end-of-game notice.
 */
#include "online/game/OnlineGameRuler.h"

#include "core/game/GameNotifications.h"
#include "core/game/Player.h"
#include "core/rules/PlayCheck.h"
#include "core/services/Analytics.h"
#include "core/services/Services.h"
#include "core/store/Game.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/NotificationCenter.h"

#include <algorithm>

namespace velmora {

OnlineGameRuler::OnlineGameRuler()
    : GameRuler(AutoSaving{}) {}

bool OnlineGameRuler::isLocalPlayerTurn() const {
    auto player = currentPlayer();
    return player && player->allowUserInteraction();
}

unsigned OnlineGameRuler::canRegularPlayAtPosition(TilePosition position) const {
    // On the opponent's turn the base check is skipped entirely.
    if (!isLocalPlayerTurn()) return RegularPlayCheckNotAdjacent;
    return GameRuler::canRegularPlayAtPosition(position);
}

unsigned OnlineGameRuler::canSpecialPlayAtPosition(TilePosition position) const {
    if (!isLocalPlayerTurn()) return SpecialPlayCheckUnfortifiable;
    return GameRuler::canSpecialPlayAtPosition(position);
}

void OnlineGameRuler::updateWithRuler(const OnlineGameRuler& other) {
    GameRuler::updateWithRuler(other);
    // An unknown value on the other ruler never erases a known one here.
    if (other.autoMatched_) autoMatched_ = other.autoMatched_;
}

void OnlineGameRuler::playerWon(const std::shared_ptr<Player>& winner) {
    // The match spans restarts and two computers: only wall time from its creation means anything.
    auto stored = std::dynamic_pointer_cast<Game>(game());
    const double created = stored ? stored->createdAt().secondsSince1970 : 0;
    // A missing or zero creation stamp gives a duration of 0, and a clock behind the stamp is
    // clamped to 0 rather than going negative.
    const double duration = created > 0 ? std::max(0.0, kit::Clock::wallTime() - created) : 0;
    auto analytics = Services::analytics();
    analytics->gameDuration(duration);
    analytics->totalTurns(turnCount() + 1);
    kit::NotificationCenter::sharedInstance().post(GameNotifications::endOfGame, winner.get());
}

void OnlineGameRuler::encodeWithCoder(kit::KeyedArchiver& coder) const {
    GameRuler::encodeWithCoder(coder);
    if (autoMatched_) coder.encodeBool("autoMatched", *autoMatched_);
}

std::shared_ptr<OnlineGameRuler> OnlineGameRuler::initWithCoder(kit::KeyedUnarchiver& coder) {
    auto ruler = std::make_shared<OnlineGameRuler>();
    ruler->decodeRulerWithCoder(coder);
    // An absent key leaves the flag unknown, so isAutoMatched reads such archives as false.
    if (coder.containsKey("autoMatched")) ruler->autoMatched_ = coder.decodeBool("autoMatched");
    return ruler;
}

} // namespace velmora
