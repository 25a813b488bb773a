#pragma once

#include <cstdint>

namespace velmora {

/// The four sections of the games list, in list order.
enum GamesMenuSectionType : std::uint64_t {
    GamesMenuSectionTypeInvitations = 0,
    GamesMenuSectionTypeYourTurn = 1,
    GamesMenuSectionTypeWaitingForOpponent = 2,
    GamesMenuSectionTypeGameOver = 3,
};

constexpr std::uint64_t kGamesMenuSectionCount = 4;

} // namespace velmora
