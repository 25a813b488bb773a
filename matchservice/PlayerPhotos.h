// The rules of players' photos, the same on every backend: a photo is a picture file the player
// brings (PNG or JPEG within the limits), kept as two re-encoded centred squares under a fresh version.
#pragma once

#include "kit/gamekit/GamePlayer.h"
#include "kit/gamekit/TurnBasedMatch.h"
#include "matchservice/PhotoStore.h"
#include "kit/graphics/PictureFile.h"

#include <cstddef>

namespace velmora::matchservice {

struct PhotoLimits {
    // The picture file as uploaded.
    std::size_t maximumFileBytes = kit::kMaximumPhotoFileBytes;
    kit::PictureLimits picture;
};

class PlayerPhotos {
public:
    static int sideOf(kit::PhotoSize size) { return kit::photoSide(size); }

    explicit PlayerPhotos(PhotoStore& store, PhotoLimits limits = {});

    // Decodes and stores the player's new photo; answers its version. A picture that is refused
    // leaves the stored photo as it was (error InvalidPhoto with the reason).
    kit::Expected<std::string> setPhoto(const std::string& playerID,
                                        const std::vector<std::uint8_t>& pictureFile);
    // The two halves of setPhoto, so a server decodes on threads of its own and stores on its workers.
    kit::Expected<PhotoSquares> squaresOf(const std::vector<std::uint8_t>& pictureFile) const;
    kit::Expected<std::string> storeSquares(const std::string& playerID, const PhotoSquares& squares);
    kit::Expected<void> removePhoto(const std::string& playerID);
    // None when the player has no photo.
    kit::Expected<std::optional<StoredPhoto>> photo(const std::string& playerID, kit::PhotoSize size);
    // The players with their photo versions filled in.
    kit::Expected<std::vector<kit::GamePlayer>> withPhotoVersions(std::vector<kit::GamePlayer> players);
    kit::Expected<kit::GamePlayer> withPhotoVersion(kit::GamePlayer player);
    // The matches with their seated players' photo versions filled in.
    kit::Expected<std::vector<kit::TurnBasedMatch>>
    withPhotoVersions(std::vector<kit::TurnBasedMatch> matches);

private:
    static kit::Expected<kit::ImagePtr> decode(const std::vector<std::uint8_t>& pictureFile,
                                               const PhotoLimits& limits);

    PhotoStore& store_;
    PhotoLimits limits_;
};

} // namespace velmora::matchservice
