#pragma once

#include "core/game/BaseGame.h"
#include "core/game/PlayerModelDelegate.h"
#include "core/replay/ExportingGame.h"
#include "core/store/GameMode.h"
#include "kit/foundation/Expected.h"
#include "kit/foundation/Value.h"
#include "kit/formats/Archivable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// A game as the player keeps it: mode, identifiers, dates, the computer's options and the replay
/// document, over the board, players and ruler. Main thread only.
class Game : public BaseGame, public PlayerModelDelegate, public ExportingGame, public kit::Archivable {
public:
    static constexpr std::string_view kArchiveClassName = "Game";
    /// "GameActivenessChanged", sent by the game whose screen appeared or went away, as `BaseGame*`.
    static constexpr const char* kActivenessChanged = "GameActivenessChanged";

    /// Makes the computer opponent of a game against the computer (player turn, level, standard and
    /// maximum plays a turn); the computer player's layer installs it at start-up.
    using ComputerPlayerFactory = std::function<std::shared_ptr<Player>(
        std::uint64_t playerTurn, std::uint64_t level, std::uint64_t standardPlays, std::uint64_t maxPlays)>;
    static void setComputerPlayerFactory(ComputerPlayerFactory factory);
    /// Classes a stored game may hold beyond the game core's (the computer player and its opening).
    static void addArchiveClasses(const std::vector<kit::ArchiveClass>& classes);
    /// Every class a stored game's archive may hold, the game itself included.
    static std::vector<kit::ArchiveClass> archiveClasses();

    /// A new game on the start board: for mode 2 the computer is player 2 and begins when aiFirst;
    /// mode 1 has two people; mode 0 gets its players from its match.
    static std::shared_ptr<Game> make(GameMode mode, bool aiFirst = false, std::uint64_t aiLevel = 0,
                                      double aiDelayBetweenMoves = 0.4);
    Game() = default;
    ~Game() override;

    /// Players back to zero and a fresh replay document, then the parts wired together and the
    /// starting position recorded as the document's first state.
    void setup();
    /// The base wiring, the game inactive, the ruler bound to this game.
    void initialize() override;

    GameMode mode() const { return mode_; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    /// The replay document's identifier, made on first use and kept.
    const std::string& exportIdentifier() const;
    void setExportIdentifier(std::string identifier) { exportIdentifier_ = std::move(identifier); }
    bool isUploaded() const { return uploaded_; }
    void setUploaded(bool uploaded) { uploaded_ = uploaded; }
    kit::Date createdAt() const override { return createdAt_; }
    void setCreatedAt(kit::Date date) { createdAt_ = date; }
    /// The last time the game was opened; a game never opened gets now on first read.
    kit::Date openedAt() const;
    void setOpenedAt(kit::Date date) { openedAt_ = date; }
    kit::Date lastPlayDate() const { return lastPlayDate_; }
    void setLastPlayDate(kit::Date date) override { lastPlayDate_ = date; }
    /// The games list orders by it.
    virtual kit::Date dateToSort() const { return openedAt(); }

    bool isActive() const { return active_; }
    /// Stores it and posts "GameActivenessChanged" with this game as sender.
    void setActive(bool active);

    bool aiFirst() const { return aiFirst_; }
    std::uint64_t aiLevel() const { return aiLevel_; }
    double aiDelayBetweenMoves() const { return aiDelayBetweenMoves_; }
    kit::Dictionary& exportDictionary() override { return exportDictionary_; }
    const kit::Dictionary& exportDictionary() const { return exportDictionary_; }
    void setExportDictionary(kit::Dictionary document) { exportDictionary_ = std::move(document); }

    /// The game also becomes the player's model delegate.
    void setPlayer1(std::shared_ptr<Player> player) override;
    void setPlayer2(std::shared_ptr<Player> player) override;

    // PlayerModelDelegate
    std::uint64_t otherTotalPlays(const Player& player) const override;
    Node otherLastNode(const Player& player) const override;

    /// False for a game read from its summary: it has all that the games list shows but not its
    /// replay document, and is read again in full before it is played, shown or saved.
    bool isReadInFull() const { return readInFull_; }
    /// Keeps only what the games list shows: the replay document goes.
    void dropReplayDocument();

    /// Same class and the same identifier; games without an identifier equal only themselves.
    bool isEqual(const Game& other) const;

    using RestartCallback = std::function<void(std::shared_ptr<Game> game, std::optional<kit::Error> error)>;
    /// Hands a brand-new game of the same mode and computer options to the callback.
    virtual void restartGame(const RestartCallback& callback) const;

    /// Online games save to their match; the store asks through these (nothing for other games).
    virtual bool isLocalPlayersTurn() const { return false; }
    using SaveCompletion = std::function<void(std::optional<kit::Error> error)>;
    virtual void saveToMatch(bool /*endOfTurn*/, SaveCompletion completion) const {
        if (completion) completion(std::nullopt);
    }

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override;
    /// Everything but the replay document: what the games list shows, and so the summary kept
    /// beside a stored game. A row that shows more adds its key here (a subclass after the base's);
    /// a summary written before then reads the key's default, or is made again from the game.
    virtual void encodeSummaryWithCoder(kit::KeyedArchiver& coder) const;
    static std::shared_ptr<Game> initWithCoder(kit::KeyedUnarchiver& coder);

protected:
    /// The options of a new game; subclasses (the online game) start from here.
    void setOptions(GameMode mode, bool aiFirst, std::uint64_t aiLevel, double aiDelayBetweenMoves);

private:
    std::shared_ptr<Game> self();
    std::shared_ptr<Player> otherPlayerOf(const Player& player) const;

    GameMode mode_ = GameModeLocal;
    std::string identifier_;
    mutable std::string exportIdentifier_;
    bool uploaded_ = false;
    kit::Date createdAt_;
    mutable kit::Date openedAt_;
    kit::Date lastPlayDate_;
    bool active_ = false;
    bool readInFull_ = true;
    bool aiFirst_ = false;
    std::uint64_t aiLevel_ = 0;
    double aiDelayBetweenMoves_ = 0.4;
    kit::Dictionary exportDictionary_;
};

} // namespace velmora
