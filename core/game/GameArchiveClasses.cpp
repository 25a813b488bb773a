/*
 * Lists, in one vector, the archive classes of the board state, plays, nodes, extra-play queues,
 * players and the game ruler, so that a stored game can be unarchived.
 */
#include "core/game/GameArchiveClasses.h"

#include "core/board/GameboardStateContainer.h"
#include "core/game/ExtraPlayQueue.h"
#include "core/game/GameRuler.h"
#include "core/game/NodeObject.h"
#include "core/game/PlayObject.h"
#include "core/game/Player.h"

namespace velmora {

std::vector<kit::ArchiveClass> gameCoreArchiveClasses() {
    return {kit::archiveClass<GameboardStateContainer>(), kit::archiveClass<PlayObject>(),
            kit::archiveClass<NodeObject>(),              kit::archiveClass<ExtraPlayQueue>(),
            kit::archiveClass<Player>(),                  kit::archiveClass<GameRuler>()};
}

} // namespace velmora
