#pragma once

#include "core/game/ExtraPlayQueue.h"
#include "core/game/NodeObject.h"
#include "core/game/PlayerDelegate.h"
#include "core/game/PlayerModelDelegate.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/formats/Archivable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

class BaseGame;
class Gameboard;
struct GameboardState;

/// One side of a game: its turn, names, plays left and extra plays, its current turn's plays, and the
/// counts and score of its pieces on its game's board. Main thread only.
class Player : public kit::Archivable, public ExtraPlaysQueueDelegate, public std::enable_shared_from_this<Player> {
public:
    static constexpr std::string_view kArchiveClassName = "Player";

    /// Makes a player (or a subclass) with its extra-plays queue reporting back to it.
    template <class T = Player, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto player = std::make_shared<T>(std::forward<Args>(args)...);
        static_cast<Player&>(*player).setExtraPlaysQueue(player->extraPlaysQueue());
        return player;
    }

    explicit Player(std::uint64_t playerTurn = 0, std::uint64_t standardPlayCountByTurn = 2,
                    std::uint64_t maxPlayCountByTurn = 4);
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    std::uint64_t playerTurn() const { return playerTurn_; }
    /// Also renames the player after its side.
    void setPlayerTurn(std::uint64_t playerTurn);
    /// The names a player of a local game has by its turn, in the current language.
    static std::string titleForTurn(std::uint64_t playerTurn);
    static std::string shortTitleForTurn(std::uint64_t playerTurn);

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& shortTitle() const { return shortTitle_; }
    void setShortTitle(std::string shortTitle) { shortTitle_ = std::move(shortTitle); }
    const std::string& imageName() const { return imageName_; }
    void setImageName(std::string imageName) { imageName_ = std::move(imageName); }

    std::uint64_t tiles() const { return tiles_; }
    void setTiles(std::uint64_t tiles) { tiles_ = tiles; }
    std::uint64_t ramparts() const { return ramparts_; }
    void setRamparts(std::uint64_t ramparts) { ramparts_ = ramparts; }
    std::uint64_t capturedKings() const { return capturedKings_; }
    void setCapturedKings(std::uint64_t capturedKings) { capturedKings_ = capturedKings; }
    std::uint64_t score() const { return score_; }
    void setScore(std::uint64_t score) { score_ = score; }
    /// score = 10 per tile, 20 per rampart, 200 per captured king; the card hears of it.
    void updateScore();

    std::uint64_t playsLeft() const { return playsLeft_; }
    void setPlaysLeft(std::uint64_t playsLeft);

    std::uint64_t temporaryExtraPlays() const { return temporaryExtraPlays_; }
    void setTemporaryExtraPlays(std::uint64_t count) { setTemporaryExtraPlaysDelay(count, 0); }
    /// Stores at most max − standard and shows the new total after the delay.
    void setTemporaryExtraPlaysDelay(std::uint64_t count, double delay);

    std::uint64_t standardPlayCountByTurn() const { return standardPlayCountByTurn_; }
    std::uint64_t maxPlayCountByTurn() const { return maxPlayCountByTurn_; }
    std::uint64_t totalPlays() const { return standardPlayCountByTurn_ + temporaryExtraPlays_; }

    const std::shared_ptr<NodeObject>& lastNode() const { return lastNode_; }
    void setLastNode(std::shared_ptr<NodeObject> node);
    const std::shared_ptr<ExtraPlayQueue>& extraPlaysQueue() const { return extraPlaysQueue_; }
    /// Takes the queue and becomes its delegate.
    void setExtraPlaysQueue(std::shared_ptr<ExtraPlayQueue> queue);
    /// The extra plays earned this turn become the next turn's; the queue starts again from 0.
    void emptyExtraPlaysQueue();

    /// The own tile's state (3 or 4) and the own king's (1 or 2).
    std::uint8_t state() const { return playerTurn_ != 0 ? 4 : 3; }
    std::uint8_t kingState() const { return playerTurn_ != 0 ? 2 : 1; }
    bool ownState(std::uint8_t tileState) const { return tileState == state() || tileState == kingState(); }

    virtual bool isHuman() const { return true; }
    /// Whether taps and drags on the board may play for this player.
    virtual bool allowUserInteraction() const { return true; }

    /// A new game: counts, plays, last node and queue back to zero.
    virtual void reset();
    /// Takes over another player's plays, queue and last node (match data read back); its counts
    /// are the board's, taken with `countPiecesOnBoard`.
    void updateWithPlayer(Player& other);
    /// Tiles, ramparts and the taken king as the board shows them; the score follows. A board set as a
    /// whole (match data read back, a game loaded) is counted here rather than tile by tile.
    void countPiecesOnBoard(const GameboardState& board);

    /// Called by the game once its parts are set: the player observes that game's objects only (the
    /// base player its board's tiles; the computer player also its ruler's turns and the game's
    /// activeness).
    virtual void startListeningToGame(const BaseGame& game);
    /// Counts the tiles of this board only; other games' tiles are none of this player's business.
    void startListeningToTiles(const std::shared_ptr<Gameboard>& gameboard);
    void stopListeningToTiles();

    std::shared_ptr<PlayerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PlayerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<PlayerModelDelegate> modelDelegate() const { return modelDelegate_.lock(); }
    void setModelDelegate(std::weak_ptr<PlayerModelDelegate> delegate) { modelDelegate_ = std::move(delegate); }

    std::string description() const;

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override;
    static std::shared_ptr<Player> initWithCoder(kit::KeyedUnarchiver& coder);

    // ExtraPlaysQueueDelegate: the card shows the next turn's total growing as extra plays are earned.
    void temporaryCountChangedDelay(std::int64_t count, double delay) override;

protected:
    /// Reads the player's keys; subclasses call it from their own decoding.
    void decodePlayerWithCoder(kit::KeyedUnarchiver& coder);

private:
    void stateChanged(const kit::Notification& notification);
    void subStateChanged(const kit::Notification& notification);

    std::uint64_t playerTurn_ = 0;
    std::string title_;
    std::string shortTitle_;
    std::string imageName_;
    std::uint64_t tiles_ = 0;
    std::uint64_t ramparts_ = 0;
    std::uint64_t capturedKings_ = 0;
    std::uint64_t score_ = 0;
    std::uint64_t temporaryExtraPlays_ = 0;
    std::uint64_t playsLeft_ = 0;
    std::uint64_t standardPlayCountByTurn_ = 2;
    std::uint64_t maxPlayCountByTurn_ = 4;
    std::shared_ptr<NodeObject> lastNode_ = std::make_shared<NodeObject>();
    std::shared_ptr<ExtraPlayQueue> extraPlaysQueue_ = std::make_shared<ExtraPlayQueue>();
    std::weak_ptr<PlayerDelegate> delegate_;
    std::weak_ptr<PlayerModelDelegate> modelDelegate_;
    std::weak_ptr<Gameboard> listenedBoard_;
    kit::Observation stateObservation_;
    kit::Observation subStateObservation_;
};

} // namespace velmora
