/*
 * Keeps decoded photos in a map keyed by player, version and size, beside a map of callbacks
 * waiting on loads under way. photo answers from the first map, or queues its callback and starts
 * one service load per key. loaded decodes the bytes, stores the image in place of that player's
 * other versions at the same size, and answers every queued caller with the same image and error.
 */
#include "online/photos/PlayerPhotoCache.h"

#include "online/photos/PhotoDecoding.h"

#include <utility>

namespace velmora {

PlayerPhotoCache::PlayerPhotoCache(std::shared_ptr<kit::MatchService> service)
    : service_(std::move(service)) {}

void PlayerPhotoCache::photo(const std::string& playerID, const std::string& version, kit::PhotoSize size,
                             PhotoCallback callback) {
    if (version.empty() || playerID.empty()) {
        if (callback) callback(nullptr, std::nullopt);
        return;
    }
    if (auto held = cachedPhoto(playerID, version, size)) {
        if (callback) callback(std::move(held), std::nullopt);
        return;
    }
    Key key{playerID, version, size};
    auto& askers = waiting_[key];
    askers.push_back(std::move(callback));
    // Every asker of a photo under way waits for the same answer.
    if (askers.size() > 1) return;
    // Without a service, every queued asker is answered at once with an error, and nothing is
    // kept.
    if (!service_) return loaded(key, {}, kit::Error{"PlayerPhotoCache", 1, "No match service"});
    // The cache must be owned by a shared_ptr; if it is gone when the service answers, the queued
    // callbacks are never called.
    std::weak_ptr<PlayerPhotoCache> weak = weak_from_this();
    service_->loadPhoto(playerID, size,
                        [weak, key](std::vector<std::uint8_t> bytes, std::optional<kit::Error> error) {
                            if (auto self = weak.lock()) self->loaded(key, std::move(bytes), error);
                        });
}

kit::ImagePtr PlayerPhotoCache::cachedPhoto(const std::string& playerID, const std::string& version,
                                            kit::PhotoSize size) const {
    auto found = photos_.find(Key{playerID, version, size});
    return found == photos_.end() ? nullptr : found->second;
}

void PlayerPhotoCache::forgetPlayer(const std::string& playerID) {
    std::erase_if(photos_, [&](const auto& entry) { return std::get<0>(entry.first) == playerID; });
}

void PlayerPhotoCache::loaded(const Key& key, std::vector<std::uint8_t> bytes, std::optional<kit::Error> error) {
    kit::ImagePtr image;
    // No error and no bytes means the player has no photo: every asker gets a null image and no
    // error.
    if (!error && !bytes.empty()) {
        auto decoded = decodePlayerPhoto(bytes);
        if (decoded)
            image = std::move(decoded).value();
        else
            error = decoded.error();
    }
    if (image) {
        // Only the newest version of a player's photo of each size is worth keeping.
        std::erase_if(photos_, [&](const auto& entry) {
            return std::get<0>(entry.first) == std::get<0>(key) && std::get<2>(entry.first) == std::get<2>(key);
        });
        photos_[key] = image;
    }
    // The askers are taken out before any is called, so a callback that asks again for the same
    // key starts a fresh load instead of joining this list.
    auto node = waiting_.extract(key);
    if (node.empty()) return;
    for (auto& callback : node.mapped())
        if (callback) callback(image, error);
}

} // namespace velmora
