#pragma once

#include "core/game/BaseGameRuler.h"
#include "kit/formats/Archivable.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

/// The standard turn flow: two plays a turn (four at most with extra plays), the end of a turn once the
/// shared game-event handler queue is empty, the end of the game, and saving. Main thread only.
class GameRuler : public BaseGameRuler, public kit::Archivable {
public:
    static constexpr std::string_view kArchiveClassName = "GameRuler";

    /// The two ways to make a ruler differ in whether it saves its game, so each has its own name.
    /// A stored game's ruler: saves through the game store after every play and turn end; 2 plays a
    /// turn, 4 at most.
    struct AutoSaving {};
    /// A ruler of other counts that saves nothing until `setAutoSaveGame(true)`.
    struct NotSaving {};

    static std::shared_ptr<GameRuler> makeAutoSaving() { return std::make_shared<GameRuler>(AutoSaving{}); }
    static std::shared_ptr<GameRuler> makeNotSaving(std::uint64_t standardPlayCountByTurn,
                                                    std::uint64_t maxPlayCountByTurn) {
        return std::make_shared<GameRuler>(NotSaving{}, standardPlayCountByTurn, maxPlayCountByTurn);
    }

    explicit GameRuler(AutoSaving);
    GameRuler(NotSaving, std::uint64_t standardPlayCountByTurn, std::uint64_t maxPlayCountByTurn);
    ~GameRuler() override;

    /// A new game's counters and start time. Pending events of the shared queue (another game's turn
    /// end among them) are left alone.
    void initialize();

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override;
    /// The turn comes back quietly; the first player is 0 and the counts 2 and 4.
    static std::shared_ptr<GameRuler> initWithCoder(kit::KeyedUnarchiver& coder);

    /// Takes over another ruler's state, the turn quietly (match data read back).
    void updateWithRuler(const GameRuler& other);

    /// Also brings the current player's plays left up to date; a set-up game that stopped after its
    /// turn's last play and before that turn's end (saved in between) ends that turn on the next pass.
    void setGame(std::weak_ptr<BaseGame> game) override;

    std::uint64_t standardPlayCountByTurn() const override { return standardPlayCountByTurn_; }
    std::uint64_t maxPlayCountByTurn() const override { return maxPlayCountByTurn_; }
    std::uint64_t extraPlayCountByTurn() const override { return maxPlayCountByTurn_ - standardPlayCountByTurn_; }

    bool autoSaveGame() const { return autoSaveGame_; }
    void setAutoSaveGame(bool autoSave) { autoSaveGame_ = autoSave; }
    std::uint64_t turnCount() const { return turnCount_; }
    void setTurnCount(std::uint64_t count) { turnCount_ = count; }
    std::uint64_t totalPlayCount() const { return totalPlayCount_; }
    void setTotalPlayCount(std::uint64_t count) { totalPlayCount_ = count; }
    std::uint64_t firstPlayerTurn() const { return firstPlayerTurn_; }
    /// Before the first turn pair, also hands the turn to that player (with notifications).
    void setFirstPlayerTurn(std::uint64_t playerTurn);
    bool isGameFinished() const { return gameFinished_; }
    void setGameFinished(bool finished) { gameFinished_ = finished; }
    std::uint64_t currentPlayerRegularPlays() const { return currentPlayerRegularPlays_; }
    void setCurrentPlayerRegularPlays(std::uint64_t count) { currentPlayerRegularPlays_ = count; }
    std::uint64_t currentPlayerSpecialPlays() const { return currentPlayerSpecialPlays_; }
    void setCurrentPlayerSpecialPlays(std::uint64_t count) { currentPlayerSpecialPlays_ = count; }
    double startingTime() const { return startingTime_; }
    void setStartingTime(double time) { startingTime_ = time; }

    /// No plays left (6 / 10) once the turn's plays are used or the game is over, else the rules' answer.
    unsigned canRegularPlayAtPosition(TilePosition position) const override;
    unsigned canSpecialPlayAtPosition(TilePosition position) const override;
    /// Refuses a play once the game is finished or the turn has no plays left.
    bool applyPlay(const Play& play) override;

    /// Saves through the game store when the ruler saves automatically.
    virtual void saveOrUpdate(bool endOfTurn);
    /// The current player's plays left: its total less the plays made this turn (never below 0).
    void updatePlayerStats();

    void finishedPlay(const Play& play) override;
    void endOfGame(double delay) override;
    void didChangePlayerTurn(std::uint64_t playerTurn) override;
    /// Announces the winner ("EndOfGameNotification", sender the winning player).
    virtual void playerWon(const std::shared_ptr<Player>& winner);

protected:
    /// Reads the ruler's keys; subclasses call it from their own decoding.
    void decodeRulerWithCoder(kit::KeyedUnarchiver& coder);

private:
    void reportSaveResult(bool saved, const std::filesystem::path& folder);
    bool isOnlineGame() const;
    bool hasPlaysLeft() const;
    /// Records a finished play: the screen hears of it, and the replay keeps the board.
    void recordPlay(const Play& play);
    /// The replay document's outcome: the player to move made the winning play.
    void recordOutcome();
    void checkForEndOfTurn(const Play& play);
    /// The turn end: once the shared queue is empty, the mover's extra plays move to its next turn,
    /// the turn passes (unless the game is over), the play is recorded and the game saved.
    void endTurnWhenQueueIsEmpty(const Play& play);
    void endTurn(std::uint64_t moverTurn, const Play& play);

    std::uint64_t standardPlayCountByTurn_ = 2;
    std::uint64_t maxPlayCountByTurn_ = 4;
    bool autoSaveGame_ = false;
    std::uint64_t turnCount_ = 0;
    std::uint64_t totalPlayCount_ = 0;
    std::uint64_t firstPlayerTurn_ = 0;
    bool gameFinished_ = false;
    bool saveFailureReported_ = false;
    std::uint64_t currentPlayerRegularPlays_ = 0;
    std::uint64_t currentPlayerSpecialPlays_ = 0;
    double startingTime_ = 0;
};

} // namespace velmora
