#pragma once

#include "ai/search/AILevel.h"
#include "core/board/GameboardState.h"
#include "core/board/Node.h"
#include "core/game/Player.h"
#include "kit/foundation/NotificationCenter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class AIEngine;
class AIOpeningStrategy;
class BaseGameRuler;
class Game;

/// The computer opponent of a game against the computer: searches its turn on a worker within its
/// level's time limit and plays it back through the ruler one play at a time. Main thread only, except
/// the search itself, which reads only its own copies of the game.
///
/// One search and one play-back per turn: every start, stop and play-back carries a generation, and
/// work of an older generation (a late search result, an earlier time limit, plays of a turn whose
/// game went off screen) does nothing.
class AIPlayer : public Player {
public:
    static constexpr std::string_view kArchiveClassName = "AIPlayer";
    static constexpr double kDelayBetweenMoves = 0.4;

    /// What one search reads: copies taken on the main thread before it starts.
    struct SearchRequest {
        unsigned playerTurn = 1;
        AILevel level = AILevel::Easy;
        std::shared_ptr<const AIOpeningStrategy> openingStrategy;
        GameboardState gameboardState;
        unsigned count = 0;
        unsigned opponentCount = 0;
        Node lastOpponentNode;
    };
    /// Runs on a worker: the chosen turn, or nothing when the search gave no answer of its own (the
    /// time limit then plays the engine's last kept turn).
    using Search = std::function<std::optional<Node>(AIEngine& engine, const SearchRequest& request)>;

    static std::shared_ptr<AIPlayer> make(std::uint64_t playerTurn, AILevel level,
                                          std::uint64_t standardPlayCountByTurn = 2,
                                          std::uint64_t maxPlayCountByTurn = 4);
    /// Lets stored games make and read computer players; called once at start-up.
    static void install();
    static std::vector<kit::ArchiveClass> archiveClasses();

    AIPlayer(std::uint64_t playerTurn, AILevel level, std::uint64_t standardPlayCountByTurn,
             std::uint64_t maxPlayCountByTurn);
    ~AIPlayer() override;

    /// Spaces its plays by 0.4 s; the computer's face.
    void setup();
    /// Also observes its own game's turn switches and activeness (the ruler and the game are the senders).
    void startListeningToGame(const BaseGame& game) override;
    /// A new game: the player's counts and a newly drawn opening.
    void reset() override;
    void resetOpeningStrategy();

    AILevel level() const { return level_; }
    /// Also sets the title: "AI (medium)" in the player's language.
    void setLevel(AILevel level);
    static std::optional<std::string> levelKey(AILevel level);
    std::string levelDisplay() const;
    /// The computer's name at that level, in the current language.
    static std::string titleForLevel(AILevel level);
    /// The think-time limit: 3, 5 or 10 s.
    double maxThinkDelay() const;
    double delayBetweenMoves() const { return delayBetweenMoves_; }
    const std::shared_ptr<AIOpeningStrategy>& openingStrategy() const { return openingStrategy_; }
    /// The engine of the search under way, if any.
    const std::shared_ptr<AIEngine>& engine() const { return engine_; }
    /// Whether the player is searching or playing back its turn.
    bool isBusy() const { return engine_ != nullptr || playingBack_; }

    bool isHuman() const override { return false; }
    bool allowUserInteraction() const override { return false; }

    /// Two different levels drawn uniformly.
    static void pickLevelsForPlayer1Player2(AILevel& player1, AILevel& player2);

    /// Starts a search when it is this player's turn in its active, unfinished game and none is under way.
    void playIfNeeded(const std::shared_ptr<BaseGameRuler>& ruler);
    /// The time limit: plays the search's best turn so far and stops the search.
    void stopEngine(const std::shared_ptr<BaseGameRuler>& ruler);
    /// Plays a turn back through the ruler, one play every delayBetweenMoves.
    void playNodeTime0GameRuler(const Node& node, double time0, const std::shared_ptr<BaseGameRuler>& ruler);

    /// Tests and tools: replaces the engine's search.
    void setSearch(Search search) { search_ = std::move(search); }

    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    void encodeWithCoder(kit::KeyedArchiver& coder) const override;
    static std::shared_ptr<AIPlayer> initWithCoder(kit::KeyedUnarchiver& coder);

private:
    std::shared_ptr<Game> game() const;
    bool mayPlay(const Game& game) const;
    void playerTurnChanged();
    void gameActivenessChanged();
    /// Drops the search and any play-back under way; their late work finds an old generation.
    void stopThinkingAndPlaying();
    void startSearch(const std::shared_ptr<BaseGameRuler>& ruler);
    void searchAnswered(std::uint64_t generation, const std::shared_ptr<AIEngine>& engine, std::optional<Node> node,
                        double time0, const std::weak_ptr<BaseGameRuler>& ruler);
    /// A legal turn of the given plays (fewer when the board allows fewer), for a search that kept none.
    Node fallbackTurn(const GameboardState& state, unsigned count) const;
    void playOne(std::uint64_t generation, const Play& play, bool last, const std::weak_ptr<BaseGameRuler>& ruler);
    void tellCardStartThinking();
    void tellCardStopThinking();
    static std::optional<Node> runEngine(AIEngine& engine, const SearchRequest& request);

    AILevel level_ = AILevel::Easy;
    double delayBetweenMoves_ = kDelayBetweenMoves;
    std::shared_ptr<AIOpeningStrategy> openingStrategy_;
    std::shared_ptr<AIEngine> engine_;
    std::uint64_t generation_ = 0;
    bool playingBack_ = false;
    bool thinking_ = false;
    unsigned playedInPlayBack_ = 0;
    Search search_;
    kit::Observation turnObservation_;
    kit::Observation activenessObservation_;
};

} // namespace velmora
