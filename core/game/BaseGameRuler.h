#pragma once

#include "core/board/Play.h"
#include "core/board/TileChange.h"
#include "core/board/TilePosition.h"
#include "core/game/BaseGameRulerDelegate.h"

#include <cstdint>
#include <memory>

namespace velmora {

class BaseGame;
class Player;

/// The owner of a game's turn: turns a requested play into the rules' effects on the board, the
/// players and the screen. The base allows no play; subclasses answer from the rules. Main thread only.
class BaseGameRuler : public std::enable_shared_from_this<BaseGameRuler> {
public:
    BaseGameRuler() = default;
    virtual ~BaseGameRuler();
    BaseGameRuler(const BaseGameRuler&) = delete;
    BaseGameRuler& operator=(const BaseGameRuler&) = delete;

    std::shared_ptr<BaseGame> game() const { return game_.lock(); }
    virtual void setGame(std::weak_ptr<BaseGame> game) { game_ = std::move(game); }
    std::shared_ptr<BaseGameRulerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BaseGameRulerDelegate> delegate) { delegate_ = std::move(delegate); }

    std::uint64_t playerTurn() const { return playerTurn_; }
    /// A turn switch: "PlayerTurnWillChangeNotification", the new turn, didChangePlayerTurn, then
    /// "PlayerTurnDidChangeNotification".
    void setPlayerTurn(std::uint64_t playerTurn);
    /// Quietly only stores the turn (decoding, online updates).
    void setPlayerTurnQuietly(std::uint64_t playerTurn, bool quietly);

    virtual std::uint64_t standardPlayCountByTurn() const { return 0; }
    virtual std::uint64_t extraPlayCountByTurn() const { return 0; }
    virtual std::uint64_t maxPlayCountByTurn() const { return 0; }

    /// Either may be missing when the game has no players yet.
    std::shared_ptr<Player> currentPlayer() const;
    std::shared_ptr<Player> otherPlayer() const;

    /// Answer codes of the regular and special play tests.
    virtual unsigned canRegularPlayAtPosition(TilePosition position) const;
    virtual unsigned canSpecialPlayAtPosition(TilePosition position) const;

    /// The only road by which a play changes a game: the rules' changes reach the board, captures earn
    /// extra plays, a repeated play gives the opponent one, and the end of the game is announced.
    /// Answers whether the play was applied (a game without board or players applies nothing).
    virtual bool applyPlay(const Play& play);

    /// After each applied play.
    virtual void finishedPlay(const Play& play);
    /// A king was taken (0 s) or a wall closed (0.6 s).
    virtual void endOfGame(double delay);
    virtual void didChangePlayerTurn(std::uint64_t playerTurn);

private:
    void applyChanges(const TileChanges& changes);
    void giveBonusMoves(const Play& play, unsigned groupCount, unsigned maxDistance, bool repeatsOpponentPlay);

    std::weak_ptr<BaseGame> game_;
    std::weak_ptr<BaseGameRulerDelegate> delegate_;
    std::uint64_t playerTurn_ = 0;
};

} // namespace velmora
