#pragma once

#include <cstdint>
#include <string>

namespace velmora {

class GameEventHandlerQueue;

/// The shared services the game core calls: texts, sounds, the event queue and the analytics.
namespace GameServices {

std::string localized(const std::string& key);

void playTile(std::uint64_t playerTurn);
void playFortifyDrag();
void playFortifyRelease();
void playCapture();
void playConquerWithCount(std::uint64_t count);

GameEventHandlerQueue& gameEventHandlerQueue();

/// The game's length in seconds and its turn pairs, for the analytics.
void reportGameEnd(double duration, std::uint64_t totalTurns);

} // namespace GameServices
} // namespace velmora
