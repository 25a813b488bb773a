#pragma once

#include <cstdint>

namespace velmora {

class Player;

/// What a player card hears from its player; every operation is optional.
class PlayerDelegate {
public:
    virtual ~PlayerDelegate() = default;
    virtual void scoreChanged(Player&) {}
    virtual void totalPlaysChangedAnimatedDelay(std::uint64_t /*totalPlays*/, bool /*animated*/, double /*delay*/) {}
    virtual void playsLeftChanged(std::uint64_t /*playsLeft*/) {}
    virtual void startThinking() {}
    virtual void stopThinking(bool /*silent*/) {}
};

} // namespace velmora
