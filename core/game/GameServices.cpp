/*
 * Plain fallbacks for the game services: localized answers its key unchanged, the sound and
 * game-end hooks do nothing, and the queue is one function-local static.
 */
#include "core/game/GameServices.h"

#include "core/game/GameEventHandlerQueue.h"

namespace velmora::GameServices {

std::string localized(const std::string& key) { return key; }

void playTile(std::uint64_t) {}
void playFortifyDrag() {}
void playFortifyRelease() {}
void playCapture() {}
void playConquerWithCount(std::uint64_t) {}

GameEventHandlerQueue& gameEventHandlerQueue() {
    static GameEventHandlerQueue queue;
    return queue;
}

void reportGameEnd(double, std::uint64_t) {}

} // namespace velmora::GameServices
