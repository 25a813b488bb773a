#pragma once

#include <cstdint>

namespace velmora {

/// Where the local player's sign-in to the online service stands.
enum OnlineStatus : std::uint64_t {
    OnlineStatusNone = 0,
    OnlineStatusSettingUp = 1,
    OnlineStatusAuthenticationPending = 2,
    OnlineStatusAuthenticated = 3,
    OnlineStatusCancelled = 4,
};

} // namespace velmora
