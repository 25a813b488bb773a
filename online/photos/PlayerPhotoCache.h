#pragma once

#include "kit/foundation/Expected.h"
#include "kit/gamekit/MatchService.h"
#include "kit/graphics/Image.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmora {

/// The players' photos of one match service, decoded and kept by player, version and size, so the
/// games list and the cards never fetch a photo they already hold. A newer version of a player's
/// photo replaces the older one. Main thread only.
class PlayerPhotoCache : public std::enable_shared_from_this<PlayerPhotoCache> {
public:
    /// The photo, or none: the player has none (no error) or it could not be had (an error).
    using PhotoCallback = std::function<void(kit::ImagePtr, std::optional<kit::Error>)>;

    explicit PlayerPhotoCache(std::shared_ptr<kit::MatchService> service);

    /// Answers from memory at once; else loads the photo once for every asker of the same key
    /// meanwhile and answers each on the main thread. An empty version (no photo) answers none at once
    /// and asks the service nothing. A failure is not kept: the next asker tries again.
    void photo(const std::string& playerID, const std::string& version, kit::PhotoSize size,
               PhotoCallback callback);
    /// The photo held in memory, if any.
    kit::ImagePtr cachedPhoto(const std::string& playerID, const std::string& version,
                              kit::PhotoSize size) const;
    /// Drops what is held of a player (its own photo changed here).
    void forgetPlayer(const std::string& playerID);

private:
    using Key = std::tuple<std::string, std::string, kit::PhotoSize>;

    void loaded(const Key& key, std::vector<std::uint8_t> bytes, std::optional<kit::Error> error);

    std::shared_ptr<kit::MatchService> service_;
    std::map<Key, kit::ImagePtr> photos_;
    std::map<Key, std::vector<PhotoCallback>> waiting_;
};

} // namespace velmora
