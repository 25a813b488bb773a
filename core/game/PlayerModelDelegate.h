#pragma once

#include "core/board/Node.h"

#include <cstdint>

namespace velmora {

class Player;

/// What a player asks its game about the opponent.
class PlayerModelDelegate {
public:
    virtual ~PlayerModelDelegate() = default;
    virtual std::uint64_t otherTotalPlays(const Player& player) const = 0;
    /// The opponent's last turn, all zero without one.
    virtual Node otherLastNode(const Player& player) const = 0;
};

} // namespace velmora
