/*
 * Tile keeps one square's position, type, state, sub-state and just-played flag, and on each
 * change tells its view, writes to the board record through TileModelDelegate, and posts a
 * notification carrying the former value. Taps and rampart drags enter here, ask the model's
 * current player and the model's play checks, and only then call the model's play methods. Both
 * delegates are held weakly and locked on each use, so a step whose delegate is gone is skipped
 * without error.
 */
#include "core/game/Tile.h"

#include "core/game/GameNotifications.h"
#include "core/game/Player.h"
#include "core/rules/PlayCheck.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/services/SoundManager.h"
#include "kit/foundation/NotificationCenter.h"

namespace velmora {

namespace {

// Maps a refusal code from canRegularPlayAtPosition to the localization key of its message; any
// other code, known or not, gets the generic key.
const char* refusalKey(unsigned regularPlayCheck) {
    switch (regularPlayCheck) {
    case RegularPlayCheckOwnTile: return "already_a_tile_here";
    case RegularPlayCheckOwnKing: return "your_king_is_here";
    case RegularPlayCheckOpponentKing: return "your_opponents_king_is_here";
    case RegularPlayCheckNoPlaysLeft: return "no_plays_left";
    default: return "cannot_place_tile";
    }
}

// Sub-state 0 or anything from 10 up counts as solid; the values 1 to 9 in between never reach
// lastSolidSubState_.
bool isSolid(std::uint8_t subState) { return subState == 0 || subState >= 10; }

} // namespace

void Tile::setPosition(TilePosition position) {
    // Equal positions return early so the view hears only real moves.
    if (position == position_) return;
    position_ = position;
    if (auto view = viewDelegate()) view->positionChanged(position);
}

void Tile::setType(std::uint8_t type) {
    type_ = type;
    if (auto view = viewDelegate()) view->typeChanged(type);
}

void Tile::setStateAnimatedDelayJustPlayed(std::uint8_t state, bool animated, double delay, bool justPlayed) {
    if (state == state_) return;
    const std::uint8_t former = state_;
    // The flag is written only when the state really changes, since an equal state returns above,
    // and the view hears it before the state change.
    setJustPlayed(justPlayed);
    if (auto view = viewDelegate()) view->stateWillChangeAnimatedDelay(state, animated, delay);
    state_ = state;
    if (auto model = modelDelegate()) model->setStateAtPosition(state, position_);
    postChange(GameNotifications::tileStateChanged, GameNotifications::formerStateKey, former);
}

void Tile::setSubStateAnimatedDelay(std::uint8_t subState, bool animated, double delay) {
    if (subState == subState_) return;
    const std::uint8_t former = subState_;
    subState_ = subState;
    // Only solid values are remembered: 0 → 3 → 10 leaves 10, and a later 10 → 5 still leaves 10.
    if (isSolid(subState)) lastSolidSubState_ = subState;
    if (auto model = modelDelegate()) model->setSubStateAtPosition(subState, position_);
    postChange(GameNotifications::tileSubStateChanged, GameNotifications::formerSubStateKey, former);
    // Unlike a state change, the view hears of a sub-state change last, after the record and the
    // notification.
    if (auto view = viewDelegate()) view->subStateChangedAnimatedDelay(subState, animated, delay);
}

// The grid is the sender, so that a player or a board view hears the tiles of its own game only.
void Tile::postChange(const char* name, const char* formerKey, std::uint8_t former) const {
    // The pointer only identifies the sender for observer matching and is null when the tile has
    // no grid.
    const TileModelDelegate* grid = modelDelegate().get();
    auto& center = kit::NotificationCenter::sharedInstance();
    // A board being read (every game of the list) has no one listening yet: its details cost more.
    if (!center.hasObservers(name, grid)) return;
    // The payload holds the former value and the square's x and y, so one observer can follow
    // every tile of the grid.
    center.post(name, grid,
                                                  {{formerKey, former},
                                                   {GameNotifications::positionXKey, position_.x},
                                                   {GameNotifications::positionYKey, position_.y}});
}

void Tile::setJustPlayed(bool justPlayed) {
    justPlayed_ = justPlayed;
    if (auto view = viewDelegate()) view->justPlayedChanged(justPlayed);
}

// Each setter ignores an unchanged value, so resetting an empty tile without a rampart posts
// nothing.
void Tile::resetStates() {
    setState(TileStateEmpty);
    setSubState(TileSubStateNone);
}

bool Tile::currentPlayerAcceptsTouches(const TileModelDelegate& model) const {
    // With no current player, touches are refused.
    auto player = model.currentPlayer();
    return player && player->allowUserInteraction();
}

bool Tile::canPan() const {
    auto model = modelDelegate();
    // Any check code ordered below SpecialPlayCheckUnfortifiable lets the drag begin, so the order
    // of that enumeration decides which results still allow panning.
    return model && currentPlayerAcceptsTouches(*model) &&
           model->canSpecialPlayAtPosition(position_) < SpecialPlayCheckUnfortifiable;
}

void Tile::tileTapped() {
    auto model = modelDelegate();
    if (!model) return;
    // The reason used when the current player takes no touches.
    const char* key = "not_your_turn";
    if (currentPlayerAcceptsTouches(*model)) {
        const unsigned check = model->canRegularPlayAtPosition(position_);
        if (check == RegularPlayCheckAllowed) {
            // The sound is chosen by the mover's turn and played before the play is sent.
            Services::soundManager()->playTile(static_cast<unsigned>(model->currentPlayer()->playerTurn()));
            // Returning here skips both the refusal message and illegalTap.
            model->regularPlayAtPosition(position_);
            return;
        }
        key = refusalKey(check);
    }
    // The message is posted with no sender, so it reaches observers of any game; the view then
    // shows the refused tap.
    kit::NotificationCenter::sharedInstance().post(GameNotifications::gameNotification, nullptr,
                                                  {{GameNotifications::messageKey, Localization::sharedInstance().localizedString(key)}});
    if (auto view = viewDelegate()) view->illegalTap();
}

void Tile::panToSubState(std::uint8_t subState) {
    // The drag values are written to the board record, so a drag the player may not make must not
    // even begin: it would strip a rampart without any play.
    if (!canPan()) return;
    // Non-null here because canPan has just locked and checked it.
    auto model = modelDelegate();
    // Taken before setSubState so the branch below can tell whether the drag is only starting.
    const std::uint8_t former = subState_;
    setSubState(subState);
    // hasRampart tests the new sub-state: 0 → 4 plays the drag sound, 4 → 6 plays nothing, and 4 →
    // 10 sends the special play with 10 and plays the release sound.
    if (hasRampart()) {
        model->specialPlayAtPositionToSubState(position_, subState);
        Services::soundManager()->playFortifyRelease();
    } else if (former == TileSubStateNone) {
        Services::soundManager()->playFortifyDrag();
    }
}

} // namespace velmora
