#pragma once

namespace velmora {

// The player's sign-in to Velmora Online, as the screens observe it.
enum OnlineStatus : unsigned {
    OnlineStatusNone = 0,
    OnlineStatusSettingUp = 1,
    OnlineStatusAuthenticationPending = 2,
    OnlineStatusAuthenticated = 3,
    OnlineStatusCancelled = 4,
    // Sign-in failed for another reason than cancelling; asking to sign in again retries.
    OnlineStatusSignInFailed = 5,
};

} // namespace velmora
