#pragma once

#include "core/board/TilePosition.h"
#include "core/game/TileDelegate.h"
#include "core/game/TileModelDelegate.h"

#include <cstdint>
#include <memory>

namespace velmora {

/// The model of one square: what its view shows, and the entry point of taps and rampart drags.
/// Main thread only.
class Tile {
public:
    Tile() = default;
    Tile(const Tile&) = delete;
    Tile& operator=(const Tile&) = delete;

    TilePosition position() const { return position_; }
    void setPosition(TilePosition position);

    std::uint8_t type() const { return type_; }
    void setType(std::uint8_t type);

    std::uint8_t state() const { return state_; }
    void setState(std::uint8_t state) { setStateAnimatedDelayJustPlayed(state, false, 0, false); }
    /// Only a different state does anything: the view hears of it first, then the board record, then
    /// "TileStateChanged" with the former state, sent in the name of the tile's grid.
    void setStateAnimatedDelayJustPlayed(std::uint8_t state, bool animated, double delay, bool justPlayed);

    std::uint8_t subState() const { return subState_; }
    void setSubState(std::uint8_t subState) { setSubStateAnimatedDelay(subState, false, 0); }
    /// Only a different sub-state does anything: the record, "TileSubStateChanged", then the view.
    void setSubStateAnimatedDelay(std::uint8_t subState, bool animated, double delay);

    /// The last sub-state that was no rampart or a whole rampart (never a drag value).
    std::uint8_t lastSolidSubState() const { return lastSolidSubState_; }

    bool hasBeenJustPlayed() const { return justPlayed_; }
    void setJustPlayed(bool justPlayed);

    void resetStates();
    bool hasRampart() const { return subState_ > 9; }

    /// Whether the player to move may drag a rampart here: its own tile, plays left, and its hand on
    /// the board (not the computer's or a remote player's turn).
    bool canPan() const;

    /// A tap: the play when the ruler allows it, else a "GameNotification" with the reason.
    void tileTapped();
    /// A rampart drag reached this sub-state; a whole rampart makes the special play. A drag the
    /// current player may not make changes nothing.
    void panToSubState(std::uint8_t subState);

    std::shared_ptr<TileDelegate> viewDelegate() const { return viewDelegate_.lock(); }
    void setViewDelegate(std::weak_ptr<TileDelegate> delegate) { viewDelegate_ = std::move(delegate); }
    std::shared_ptr<TileModelDelegate> modelDelegate() const { return modelDelegate_.lock(); }
    void setModelDelegate(std::weak_ptr<TileModelDelegate> delegate) { modelDelegate_ = std::move(delegate); }

private:
    bool currentPlayerAcceptsTouches(const TileModelDelegate& model) const;
    void postChange(const char* name, const char* formerKey, std::uint8_t former) const;

    TilePosition position_;
    std::uint8_t type_ = 0;
    std::uint8_t state_ = 0;
    std::uint8_t subState_ = 0;
    std::uint8_t lastSolidSubState_ = 0;
    bool justPlayed_ = false;
    std::weak_ptr<TileDelegate> viewDelegate_;
    std::weak_ptr<TileModelDelegate> modelDelegate_;
};

} // namespace velmora
