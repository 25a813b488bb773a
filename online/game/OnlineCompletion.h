// What every part of an online game answers with: an optional callback, called once, and the error of
// a missing service, centre or match.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/MatchServiceError.h"

#include <functional>
#include <optional>
#include <string>

namespace velmora {

using OnlineErrorCallback = std::function<void(std::optional<kit::Error>)>;

inline kit::Error onlineUnavailable(const std::string& what) {
    return kit::matchServiceError(kit::MatchServiceErrorCode::NotAvailable, what + " is not available");
}

inline void callIfGiven(const OnlineErrorCallback& completion, std::optional<kit::Error> error) {
    if (completion) completion(std::move(error));
}

} // namespace velmora
