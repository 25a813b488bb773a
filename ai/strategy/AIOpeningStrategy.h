#pragma once

#include "ai/strategy/AIStrategy.h"
#include "core/board/GameboardState.h"
#include "core/board/Node.h"
#include "core/board/Play.h"
#include "kit/foundation/Random.h"

#include <functional>
#include <string_view>
#include <vector>

// An opening: turns whose plays put tiles and ramparts where the target board has them.
namespace velmora {

class AIOpeningStrategy : public AIStrategy {
public:
    // Gets the finished turn, or nullptr when the opening gives up.
    using NodeCallback = std::function<void(const Node* node)>;

    // Builds a turn of count plays for the strategy's player and calls node exactly once. The chosen
    // plays are applied to the given board, so callers pass a copy. Draws come from random.
    void nodeWithGameboardStateCountNode(GameboardState& gameboardState, unsigned count, const NodeCallback& node,
                                         kit::Random& random = kit::Random::sharedInstance()) const;
    // The same, adding count plays to a turn in progress.
    void nodeWithNodeGameboardStateCountNode(Node turn, GameboardState& gameboardState, unsigned count,
                                             const NodeCallback& node,
                                             kit::Random& random = kit::Random::sharedInstance()) const;

    // A play seen from player 1's side: player 2's plays are mirrored on the main diagonal.
    static Play mirroredPlay(const Play& play, unsigned playerTurn);

    static constexpr std::string_view kArchiveClassName = "AIOpeningStrategy";
    std::string archiveClassName() const override { return std::string(kArchiveClassName); }
    static std::shared_ptr<AIOpeningStrategy> initWithCoder(kit::KeyedUnarchiver& coder);
    // The classes an archive holding a strategy must allow.
    static std::vector<kit::ArchiveClass> archiveClasses();

private:
    unsigned opponentMask(const GameboardState& gameboardState) const;
};

} // namespace velmora
