#pragma once

#include "GameTestSupport.h"
#include "core/replay/ExportingGame.h"
#include "core/replay/GameExport.h"
#include "core/replay/ReplayEnvironment.h"

namespace velmora::test {

/// A game that keeps its replay document the way a stored game does.
class ReplayTestGame : public BaseGame, public ExportingGame {
public:
    kit::Dictionary& exportDictionary() override { return document; }
    kit::Date createdAt() const override { return created; }
    bool isOnline() const override { return online; }

    kit::Dictionary document;
    kit::Date created{1'700'000'000};
    bool online = false;
};

/// A recorded game set up like a new stored game: the document begins with the starting position.
struct RecordedGame {
    std::shared_ptr<ReplayTestGame> game;
    std::shared_ptr<GameRuler> ruler;
    std::shared_ptr<Gameboard> gameboard;

    static RecordedGame make(std::shared_ptr<GameboardStateContainer> board = kingsOnlyBoard(),
                             std::shared_ptr<Player> player2 = nullptr);

    bool regular(int x, int y);
    bool special(int x, int y, std::uint8_t subState);

    kit::Value document() const { return kit::Value(game->document); }
    kit::Value state(std::size_t index) const { return document()["gameboard_states"].at(index); }
    std::size_t stateCount() const { return document()["gameboard_states"].size(); }
};

} // namespace velmora::test
