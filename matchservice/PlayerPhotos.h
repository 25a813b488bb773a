// The rules of players' photos, the same on every backend: a photo is a picture file the player
// brings (PNG or JPEG within the limits), kept as two re-encoded centred squares under a fresh version.
#pragma once

#include "kit/gamekit/GamePlayer.h"
#include "matchservice/PhotoStore.h"
#include "kit/graphics/PictureFile.h"

#include <cstddef>

namespace kit {

struct PhotoLimits {
    // The picture file as uploaded.
    std::size_t maximumFileBytes = 16u << 20;
    PictureLimits picture;
};

class PlayerPhotos {
public:
    static int sideOf(PhotoSize size) { return size == PhotoSize::Small ? 96 : 256; }

    // The picture file as a square JPEG of the normal side: what a client sends a server whose body
    // limit is far below a camera's picture, which the server checks and squares again.
    static Expected<std::vector<std::uint8_t>> normalSquare(const std::vector<std::uint8_t>& pictureFile,
                                                            const PhotoLimits& limits = {});

    explicit PlayerPhotos(PhotoStore& store, PhotoLimits limits = {});

    // Decodes and stores the player's new photo; answers its version. A picture that is refused
    // leaves the stored photo as it was (error InvalidPhoto with the reason).
    Expected<std::string> setPhoto(const std::string& playerID, const std::vector<std::uint8_t>& pictureFile);
    // The two halves of setPhoto, so a server decodes on threads of its own and stores on its workers.
    Expected<PhotoSquares> squaresOf(const std::vector<std::uint8_t>& pictureFile) const;
    Expected<std::string> storeSquares(const std::string& playerID, const PhotoSquares& squares);
    Expected<void> removePhoto(const std::string& playerID);
    // None when the player has no photo.
    Expected<std::optional<StoredPhoto>> photo(const std::string& playerID, PhotoSize size);
    // The players with their photo versions filled in.
    Expected<std::vector<GamePlayer>> withPhotoVersions(std::vector<GamePlayer> players);
    Expected<GamePlayer> withPhotoVersion(GamePlayer player);

private:
    static Expected<ImagePtr> decode(const std::vector<std::uint8_t>& pictureFile, const PhotoLimits& limits);

    PhotoStore& store_;
    PhotoLimits limits_;
};

} // namespace kit
