// The errors of the match service, in one domain shared by every backend.
#pragma once

#include "kit/foundation/Expected.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include <string>

namespace kit {

inline constexpr const char* kMatchServiceErrorDomain = "VelmoraOnline";

// Stable numbers: remote answers carry them. Cancelled is 2, as callers test for it.
enum class MatchServiceErrorCode : int {
    Unknown = 1,
    Cancelled = 2,
    NotAuthenticated = 3,
    NotAvailable = 4,
    NotFound = 5,
    NotParticipant = 6,
    NotYourTurn = 7,
    StaleVersion = 8,
    MatchDataTooLarge = 9,
    InvalidState = 10,
    InvalidScores = 11,
    InvalidName = 12,
    NameTaken = 13,
    Storage = 14,
    // Sign-in attempts came too fast; the player waits before the next.
    TooManyAttempts = 15,
    // The player has as many unfinished matches or waiting invitations as one account may.
    TooManyMatches = 16,
    // A photo that is no picture, damaged, or too large.
    InvalidPhoto = 17,
};

inline Error matchServiceError(MatchServiceErrorCode code, std::string message) {
    return Error{kMatchServiceErrorDomain, static_cast<int>(code), std::move(message)};
}

inline bool isMatchServiceError(const Error& error, MatchServiceErrorCode code) {
    return error.domain == kMatchServiceErrorDomain && error.code == static_cast<int>(code);
}

namespace detail {
inline constexpr const char* kWaitPrefix = "; try again in ";
}

// Too many attempts at `what`, with the wait the server asked for when it said one.
inline Error tooManyAttemptsError(const std::string& what, std::optional<double> retryAfter) {
    const std::string wait = retryAfter ? detail::kWaitPrefix +
                                              std::to_string(static_cast<long>(std::ceil(*retryAfter))) + " s"
                                        : "; try again shortly";
    return matchServiceError(MatchServiceErrorCode::TooManyAttempts, what + wait);
}

// The whole seconds a TooManyAttempts error asks the player to wait; none when the server said none.
inline std::optional<long> secondsToWait(const Error& error) {
    if (!isMatchServiceError(error, MatchServiceErrorCode::TooManyAttempts)) return std::nullopt;
    const auto at = error.message.rfind(detail::kWaitPrefix);
    if (at == std::string::npos) return std::nullopt;
    const char* digits = error.message.c_str() + at + std::char_traits<char>::length(detail::kWaitPrefix);
    char* end = nullptr;
    const long seconds = std::strtol(digits, &end, 10);
    if (end == digits || seconds <= 0) return std::nullopt;
    return seconds;
}

} // namespace kit
