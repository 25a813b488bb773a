/*
 * Builds opening turns one play at a time, drawing among the legal plays whose outcome the target
 * board already shows from player 1's side. Above the easy level, plays in areas where the
 * opponent has tiles are preferred. Each chosen play but the last is applied to the caller's board
 * so later draws see it. The finished turn, or nullptr when nothing fits, goes to the callback.
 */
#include "ai/strategy/AIOpeningStrategy.h"

#include "ai/search/PlayList.h"
#include "ai/strategy/GameboardStateContainerAI.h"
#include "core/board/BoardValues.h"
#include "core/board/PlayMirror.h"
#include "core/rules/BoardArea.h"
#include "core/rules/Rules.h"

namespace velmora {

namespace {

// Uniform draw over the list; it must not be empty, which holds because the caller only passes
// preferred when it has plays and checks all first.
const Play& pickPlay(const PlayList& list, kit::Random& random) {
    return list.items[random.below(static_cast<std::uint32_t>(list.count))];
}

} // namespace

std::shared_ptr<AIOpeningStrategy> AIOpeningStrategy::initWithCoder(kit::KeyedUnarchiver& coder) {
    auto strategy = std::make_shared<AIOpeningStrategy>();
    strategy->decodeFields(coder);
    return strategy;
}

std::vector<kit::ArchiveClass> AIOpeningStrategy::archiveClasses() {
    return {kit::archiveClass<AIOpeningStrategy>(), kit::archiveClass<GameboardStateContainer>()};
}

// Player turn 0 keeps the play as it is; any other turn mirrors it.
Play AIOpeningStrategy::mirroredPlay(const Play& play, unsigned playerTurn) {
    return playerTurn == 0 ? play : PlayMirror::mirroredPlay(play);
}

// The flanks on which the opponent has tiles, named from this player's side.
unsigned AIOpeningStrategy::opponentMask(const GameboardState& gameboardState) const {
    const unsigned opponent = 1 - playerTurn();
    const unsigned side = gameboardState.tileNumberBySide;
    const std::uint8_t opponentTile = ownTileForPlayerTurn(opponent);
    unsigned mask = 0;
    for (unsigned y = 0; y < side; ++y) {
        for (unsigned x = 0; x < side; ++x) {
            const TilePosition position = makeTilePosition(static_cast<int>(x), static_cast<int>(y));
            if (gameboardState.stateAtPosition(position) == opponentTile) {
                mask |= boardAreaOfPosition(position, opponent, side);
            }
        }
    }
    // When the opponent holds tiles on just one flank, the two flank bits are swapped: a mask with
    // only BoardAreaOneFlank becomes one with only BoardAreaOtherFlank. With both flanks or
    // neither, the mask stays.
    const bool oneFlank = (mask & BoardAreaOneFlank) != 0;
    const bool otherFlank = (mask & BoardAreaOtherFlank) != 0;
    if (oneFlank != otherFlank) mask ^= BoardAreaOneFlank | BoardAreaOtherFlank;
    return mask;
}

void AIOpeningStrategy::nodeWithGameboardStateCountNode(GameboardState& gameboardState, unsigned count,
                                                        const NodeCallback& node, kit::Random& random) const {
    Node turn;
    turn.playerTurn = playerTurn();
    nodeWithNodeGameboardStateCountNode(turn, gameboardState, count, node, random);
}

void AIOpeningStrategy::nodeWithNodeGameboardStateCountNode(Node turn, GameboardState& gameboardState,
                                                            unsigned count, const NodeCallback& node,
                                                            kit::Random& random) const {
    // With no callback there is nothing to report, so no turn is built.
    if (!node) return;
    const unsigned player = playerTurn();
    PlayList preferred;
    PlayList all;
    for (; count > 0; --count) {
        // Recomputed on each pass, as the previous play changed the board.
        const unsigned mask = opponentMask(gameboardState);
        preferred.clear();
        all.clear();
        Rules::possiblePlays(
            player, gameboardState, true, nullptr, false, false, BoardAreaAll, [&](const Play& play) {
                // Without a target board no play qualifies, so the turn ends with nullptr.
                if (!state() ||
                    !GameboardStateContainerAI::containsPlayForPlayerTurn(*state(), mirroredPlay(play, player), 0)) {
                    return;
                }
                all.append(play);
                const unsigned area = boardAreaOfPosition(play.position, player, gameboardState.tileNumberBySide);
                if (level() != AILevel::Easy && (area & mask) != 0) preferred.append(play);
            });
        // No legal play matches the target, so the turn is abandoned: node gets nullptr and the
        // board keeps the plays applied so far.
        if (all.count == 0) {
            node(nullptr);
            return;
        }
        const Play play = pickPlay(preferred.count > 0 ? preferred : all, random);
        turn.append(play);
        // The last play is recorded but not applied, so the board ends with count - 1 of the
        // turn's plays on it.
        if (count == 1) break;
        Rules::apply(
            play, false, nullptr, nullptr, player, gameboardState, 2,
            [&gameboardState](const TileChanges& changes) { gameboardState.applyChanges(changes); }, nullptr,
            nullptr, nullptr, [] {});
    }
    node(&turn);
}

} // namespace velmora
