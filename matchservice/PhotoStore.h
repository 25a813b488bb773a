// Where players' photos are kept: both sizes of one photo and its version, replaced as a whole.
// Implementations are safe to call from several threads.
#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/PhotoSize.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::matchservice {

struct PhotoSquares {
    std::vector<std::uint8_t> small;
    std::vector<std::uint8_t> normal;
};

struct StoredPhoto {
    std::string version;
    std::vector<std::uint8_t> png;
};

class PhotoStore {
public:
    virtual ~PhotoStore() = default;

    // Replaces the player's photo, both sizes at once.
    virtual kit::Expected<void> putPhoto(const std::string& playerID, const std::string& version,
                                         const PhotoSquares& squares) = 0;
    virtual kit::Expected<std::optional<StoredPhoto>> photo(const std::string& playerID,
                                                            kit::PhotoSize size) = 0;
    // Nothing happens when the player has none.
    virtual kit::Expected<void> deletePhoto(const std::string& playerID) = 0;
    // The photo versions of those of the players who have one.
    virtual kit::Expected<std::map<std::string, std::string>>
    photoVersions(const std::vector<std::string>& playerIDs) = 0;
};

} // namespace velmora::matchservice
