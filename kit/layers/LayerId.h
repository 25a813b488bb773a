#pragma once

#include <cstdint>

namespace kit {

/// Names one layer for its whole life and is never given to another in the run: the compositor's
/// caches are keyed by it, so a new layer at a freed address never inherits an old one's pictures.
enum class LayerId : uint64_t {};

} // namespace kit
