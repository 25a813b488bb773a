// Keyed archives of any class a game may hold.
#include "FuzzInput.h"
#include "ai/player/AIPlayer.h"
#include "core/store/Game.h"
#include "kit/formats/KeyedUnarchiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto classes = [] {
        velmora::AIPlayer::install();
        return velmora::Game::archiveClasses();
    }();
    (void)kit::KeyedUnarchiver::unarchiveRoot(velmora::fuzz::bytesOf(data, size), classes);
    return 0;
}
