#pragma once

#include "core/board/GameboardStateContainer.h"
#include "core/game/BaseGame.h"
#include "core/game/BaseGameRulerDelegate.h"
#include "core/game/GameEventHandlerQueue.h"
#include "core/game/GameRuler.h"
#include "core/services/Localization.h"
#include "core/services/Services.h"
#include "core/game/Gameboard.h"
#include "core/game/Player.h"
#include "core/game/ScheduledGameEventHandler.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

/// A board drawn row by row, cells separated by spaces: "." empty, "A"/"B" the kings of players 1
/// and 2, "a"/"b" their tiles; a second character gives a rampart ("^" up, "v" down, "<" left,
/// ">" right, "*" facing no side); a trailing "!" marks a square that takes no rampart.
std::shared_ptr<GameboardStateContainer> boardFromPicture(const std::vector<const char*>& rows);

/// The start position: the two kings in their corners on an empty 5 x 5 board.
std::shared_ptr<GameboardStateContainer> kingsOnlyBoard();

/// Records the names and senders of the game's notifications, in order.
class NotificationLog {
public:
    NotificationLog();
    struct Entry {
        std::string name;
        const void* sender;
        kit::Dictionary userInfo;
    };
    std::vector<std::string> names() const;
    std::vector<Entry> entries;
    void clear() { entries.clear(); }

private:
    std::vector<kit::Observation> observations_;
};

/// The game screen's part: answers a fixed display time and records what it is asked to show.
class RecordingRulerDelegate : public BaseGameRulerDelegate {
public:
    struct Shown {
        std::uint64_t count;
        std::uint64_t playerTurn;
        double hideDelay;
        TilePosition position;
    };
    double showExtraPlaysCount(std::uint64_t count, std::uint64_t playerTurn, double, double hideDelay,
                               TilePosition position) override {
        shown.push_back({count, playerTurn, hideDelay, position});
        return displayTime;
    }
    void finishedPlay(const Play& play) override { finished.push_back(play); }

    double displayTime = 0.5;
    std::vector<Shown> shown;
    std::vector<Play> finished;
};

/// A player card's counter animation: holds the turn switch until it is done.
class PendingAnimation : public ScheduledGameEventHandler,
                         public std::enable_shared_from_this<PendingAnimation> {
public:
    void performEvent(GameEventHandlerQueue&) override { ++performed; }
    void finish() { Services::gameEventHandlerQueue()->removeScheduledGameEventHandler(this); }
    int performed = 0;
};

/// A player whose turn is the computer's: taps and drags are not its.
class ComputerLikePlayer : public Player {
public:
    using Player::Player;
    bool allowUserInteraction() const override { return false; }
    bool isHuman() const override { return false; }
};

/// Two players, a grid and a standard ruler wired the way a stored game wires them.
struct LocalGame {
    std::shared_ptr<BaseGame> game;
    std::shared_ptr<GameRuler> ruler;
    std::shared_ptr<Gameboard> gameboard;
    std::shared_ptr<RecordingRulerDelegate> screen = std::make_shared<RecordingRulerDelegate>();

    static LocalGame make(std::shared_ptr<GameboardStateContainer> board = kingsOnlyBoard(),
                          std::shared_ptr<Player> player2 = nullptr, std::shared_ptr<GameRuler> ruler = nullptr);

    Player& player1() const { return *game->player1(); }
    Player& player2() const { return *game->player2(); }
    Player& current() const { return *ruler->currentPlayer(); }

    bool regular(int x, int y);
    bool special(int x, int y, std::uint8_t subState);
    std::uint8_t stateAt(int x, int y) const;
    std::uint8_t subStateAt(int x, int y) const;
};

/// Each test on a fresh virtual clock, with the shared queue empty.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static void drain() { kit::RunLoop::sharedInstance().runUntilIdle(); }
};

} // namespace velmora::test
