// A store's work run inside its transaction or savepoint.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/MatchServiceError.h"

#include <exception>
#include <functional>
#include <string>

namespace velmora::matchservice {

/// Runs `work`; a stored record that cannot be read (its reader throws) is answered as a storage
/// failure, so the transaction around it is undone rather than left half done.
inline kit::Expected<void> runStoreWork(const std::function<kit::Expected<void>()>& work) {
    try {
        return work();
    } catch (const std::exception& error) {
        return kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                      std::string("Damaged match record: ") + error.what());
    }
}

} // namespace velmora::matchservice
