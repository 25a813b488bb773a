// The game's own rules on the server: a write's board must follow from the stored board by legal
// plays of the player in turn, and an end may name a winner only when the board shows the win.
// Stateless after construction, so every worker thread may ask it at once.
#pragma once

#include "core/board/GameboardState.h"
#include "core/board/Play.h"
#include "matchservice/MatchReferee.h"

#include <memory>
#include <optional>
#include <vector>

namespace velmora::matchd {

class GameReferee : public matchservice::MatchReferee {
public:
    // A turn has two plays and at most two extra ones; one write never holds more.
    static constexpr int kMostPlaysInOneWrite = 4;

    explicit GameReferee(const GameboardState& startBoard);
    // With the start board of the game's bundle.
    static kit::Expected<std::shared_ptr<GameReferee>> withBundledStartBoard();

    // Data as stored holds no plays and passes without decoding, whatever the stored record holds.
    kit::Expected<void> checkPlays(const kit::TurnBasedMatch& stored, std::size_t seat,
                                   const std::vector<std::uint8_t>& data) const override;
    // A turn of the game always has plays, so its end always carries a record: empty data is refused.
    kit::Expected<void> checkTurnEnd(const kit::TurnBasedMatch& stored, std::size_t seat,
                                     const std::vector<std::uint8_t>& data) const override;
    std::optional<std::size_t> winnerShown(const kit::TurnBasedMatch& stored,
                                           const std::vector<std::uint8_t>& data) const override;

    // The player turn (0 or 1) that has won on this board: the other king taken, or a wall closed.
    static std::optional<unsigned> winnerOnBoard(const GameboardState& board);
    // Legal plays of `playerTurn`, at most `mostPlays`, that turn `from` into `to`; none when there are
    // no such plays. No play follows one that ends the game.
    static std::optional<std::vector<Play>> playsBetween(const GameboardState& from, const GameboardState& to,
                                                         unsigned playerTurn, int mostPlays);

private:
    kit::Expected<GameboardState> storedBoard(const kit::TurnBasedMatch& stored) const;

    GameboardState startBoard_;
};

} // namespace velmora::matchd
