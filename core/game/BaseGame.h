#pragma once

#include "kit/foundation/Value.h"

#include <memory>

namespace velmora {

class BaseGameRuler;
class Gameboard;
class Player;

/// Binds a game's parts: two players, a board grid and a ruler, and tells whose turn it is.
class BaseGame : public std::enable_shared_from_this<BaseGame> {
public:
    BaseGame() = default;
    virtual ~BaseGame();
    BaseGame(const BaseGame&) = delete;
    BaseGame& operator=(const BaseGame&) = delete;

    /// Once the parts are set: the players start observing this game's objects (its tiles, and for
    /// the computer its ruler and activeness) and the board talks to the ruler.
    virtual void initialize();

    bool isPlayer1Turn() const;
    bool isPlayer2Turn() const;
    /// Either may be missing (an online game before its players are known).
    std::shared_ptr<Player> currentPlayer() const;
    std::shared_ptr<Player> otherPlayer() const;

    const std::shared_ptr<BaseGameRuler>& ruler() const { return ruler_; }
    virtual void setRuler(std::shared_ptr<BaseGameRuler> ruler) { ruler_ = std::move(ruler); }
    const std::shared_ptr<Gameboard>& gameboard() const { return gameboard_; }
    virtual void setGameboard(std::shared_ptr<Gameboard> gameboard) { gameboard_ = std::move(gameboard); }
    const std::shared_ptr<Player>& player1() const { return player1_; }
    virtual void setPlayer1(std::shared_ptr<Player> player) { player1_ = std::move(player); }
    const std::shared_ptr<Player>& player2() const { return player2_; }
    virtual void setPlayer2(std::shared_ptr<Player> player) { player2_ = std::move(player); }

    /// Whether this is an online match, whose turns travel as match data.
    virtual bool isOnline() const { return false; }
    /// The ruler notes each applied play's time; a stored game keeps it.
    virtual void setLastPlayDate(kit::Date /*date*/) {}

private:
    std::shared_ptr<BaseGameRuler> ruler_;
    std::shared_ptr<Gameboard> gameboard_;
    std::shared_ptr<Player> player1_;
    std::shared_ptr<Player> player2_;
};

} // namespace velmora
