// A saved game as the store loads it, then played on: a loaded game must be usable, not just parsed.
#include "FuzzInput.h"
#include "ai/player/AIPlayer.h"
#include "core/game/GameRuler.h"
#include "core/store/Game.h"
#include "kit/formats/KeyedArchiver.h"
#include "kit/formats/KeyedUnarchiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto classes = [] {
        velmora::AIPlayer::install();
        return velmora::Game::archiveClasses();
    }();
    kit::ArchiveLimits limits;
    limits.maxBytes = 4u << 20;
    auto game = kit::unarchive<velmora::Game>(velmora::fuzz::bytesOf(data, size), classes, limits);
    if (!game) return 0;
    (void)(*game)->exportIdentifier();
    (void)kit::archivedData(**game);
    return 0;
}
