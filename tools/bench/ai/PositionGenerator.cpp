/*
 * Plays seeded random games from a fixed start board and samples positions from them into groups
 * keyed by (plays this turn, opponent's plays), each group capped by kQuota. Game keeps the board,
 * the extra plays each side has earned and each side's last turn. playTurn asks Rules for the
 * legal plays one at a time, picks one with pickPlay, and lets Rules::apply update the board, the
 * extra plays and the end flag. generatePositions takes its snapshot before a turn is played, then
 * sorts the positions by group and names them.
 */
#include "PositionGenerator.h"

#include "ai/search/PlayList.h"
#include "core/board/BoardValues.h"
#include "core/rules/Rules.h"
#include "kit/foundation/Random.h"

#include <algorithm>
#include <map>
#include <utility>

namespace velmora::bench {

namespace {

// A turn has two plays plus at most kMaxPlays - 2 extra ones. So both this turn's plays and the
// opponent's stay in 2 to 4, the range of kQuota's keys.
constexpr unsigned kMaxPlays = 4;
constexpr unsigned kMaxTurns = 40;
// Caps the games played when some group never fills its quota; the quotas add up to 51 positions.
constexpr unsigned kMaxGames = 20000;

// How many positions each group of (plays this turn, opponent's plays) gets.
const std::map<std::pair<unsigned, unsigned>, unsigned> kQuota = {
    {{2, 2}, 16}, {{2, 3}, 8}, {{2, 4}, 4}, {{3, 2}, 10}, {{3, 3}, 4},
    {{3, 4}, 2},  {{4, 2}, 4}, {{4, 3}, 2}, {{4, 4}, 1},
};

GameboardState startBoard() {
    GameboardState board;
    board.tileNumberBySide = 5;
    board.setStateAtPosition(TileStateKingPlayer1, makeTilePosition(0, 4));
    board.setStateAtPosition(TileStateKingPlayer2, makeTilePosition(4, 0));
    return board;
}

// extra[p] is what player p earned for its next turn. lastNode[p] holds p's most recent turn,
// which goes to Rules::apply as the opponent's last turn and is copied into sampled positions.
struct Game {
    GameboardState board = startBoard();
    unsigned extra[2] = {0, 0};
    Node lastNode[2];
    bool over = false;
};

// Mostly tiles, now and then a rampart, as people play.
Play pickPlay(const PlayList& plays, kit::Random& random) {
    PlayList regular;
    regular.clear();
    for (std::uint64_t i = 0; i < plays.count; ++i) {
        if (plays.items[i].kind == PlayKindRegular) regular.append(plays.items[i]);
    }
    // Takes from the regular plays when random.below(100) is under 80, and from all plays
    // otherwise. The list is never empty here, because playTurn stops on an empty list.
    const PlayList& from = regular.count > 0 && random.below(100) < 80 ? regular : plays;
    return from.items[random.below(static_cast<std::uint32_t>(from.count))];
}

void playTurn(Game& game, unsigned player, unsigned plays, kit::Random& random) {
    Node turn;
    turn.playerTurn = player;
    // Each play asks Rules again with the turn so far, so later plays see the board and the turn
    // node as earlier ones left them. A finished game or an empty list ends the turn early.
    for (unsigned i = 0; i < plays && !game.over; ++i) {
        PlayList list;
        list.clear();
        Rules::possiblePlays(player, game.board, true, &turn, false, false, BoardAreaAll,
                             [&list](const Play& play) { list.append(play); });
        if (list.count == 0) break;
        const Play play = pickPlay(list, random);
        Rules::apply(
            play, i + 1 == plays, &turn, &game.lastNode[1 - player], player, game.board, 2,
            [&game](const TileChanges& changes) { game.board.applyChanges(changes); },
            [&](unsigned groups, unsigned, bool repeats, unsigned) {
                game.extra[player] = std::min(game.extra[player] + groups, kMaxPlays - 2);
                if (repeats) game.extra[1 - player] = std::min(game.extra[1 - player] + 1, kMaxPlays - 2);
            },
            nullptr, [&game] { game.over = true; }, [&game] { game.over = true; });
    }
    // Stored even when the turn ended early, so the opponent's next turn and sampled positions see
    // the plays actually made.
    game.lastNode[player] = turn;
}

} // namespace

std::vector<BenchPosition> generatePositions(std::uint64_t seed) {
    kit::Random random(seed);
    std::map<std::pair<unsigned, unsigned>, unsigned> taken;
    std::vector<BenchPosition> positions;
    unsigned wanted = 0;
    for (const auto& [group, quota] : kQuota) wanted += quota;

    for (unsigned g = 0; g < kMaxGames && positions.size() < wanted; ++g) {
        Game game;
        for (unsigned turnIndex = 0; turnIndex < kMaxTurns && !game.over; ++turnIndex) {
            const unsigned player = turnIndex % 2;
            // Extra plays are spent at the start of the turn. Plays earned during it are added by
            // playTurn and go to the player's next turn.
            const unsigned plays = 2 + game.extra[player];
            game.extra[player] = 0;
            // The opponent's count is what its groups earned in its own last turn; one group, for
            // example, gives (plays, 3).
            const std::pair<unsigned, unsigned> group{plays, 2 + game.extra[1 - player]};
            const auto quota = kQuota.find(group);
            // Sampling waits out the first four turns and skips full or unknown groups. Otherwise
            // it takes the turn when random.below(100) is under 25. The snapshot is the board
            // before this turn's plays.
            if (turnIndex >= 4 && quota != kQuota.end() && taken[group] < quota->second && random.below(100) < 25) {
                ++taken[group];
                BenchPosition position;
                position.board = game.board;
                position.playerTurn = player;
                position.count = group.first;
                position.opponentCount = group.second;
                position.lastOpponentNode = game.lastNode[1 - player];
                positions.push_back(position);
            }
            playTurn(game, player, plays, random);
        }
    }
    // Sorting by group lets the running index number the names. For example, if all sixteen (2, 2)
    // positions were taken, the first (2, 3) one is p2-o3-16.
    std::sort(positions.begin(), positions.end(), [](const BenchPosition& lhs, const BenchPosition& rhs) {
        return std::pair(lhs.count, lhs.opponentCount) < std::pair(rhs.count, rhs.opponentCount);
    });
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const BenchPosition& p = positions[i];
        char name[64];
        std::snprintf(name, sizeof name, "p%u-o%u-%02zu", p.count, p.opponentCount, i);
        positions[i].name = name;
    }
    return positions;
}

} // namespace velmora::bench
