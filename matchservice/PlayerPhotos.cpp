/*
 * Turns an uploaded picture file into two stored photo squares under a new random version.
 * setPhoto is squaresOf then storeSquares. squaresOf checks the file size, decodes within the
 * picture limits and renders a centred PNG square for each size; storeSquares draws a version and
 * replaces the stored photo. Decoding and rendering failures become InvalidPhoto, while store
 * errors pass through unchanged. The withPhotoVersions overloads fetch versions with one store
 * call and fill each player or seat, with an empty string for no photo.
 */
#include "matchservice/PlayerPhotos.h"

#include "kit/foundation/Random.h"
#include "kit/gamekit/MatchServiceError.h"

#include <cstdio>
#include <set>

namespace velmora::matchservice {

namespace {

// Random rather than counted: a version never comes back after a photo was removed, so no cache
// shows an old picture for a new one.
std::string freshVersion() {
    // 24 bytes leave room for the 16 hex digits and the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "%016llx",
                  static_cast<unsigned long long>(kit::Random::sharedInstance().next64()));
    return text;
}

kit::Error invalidPhoto(std::string message) {
    return kit::matchServiceError(kit::MatchServiceErrorCode::InvalidPhoto, std::move(message));
}

} // namespace

PlayerPhotos::PlayerPhotos(PhotoStore& store, PhotoLimits limits)
    : store_(store)
    , limits_(limits) {}

kit::Expected<kit::ImagePtr> PlayerPhotos::decode(const std::vector<std::uint8_t>& pictureFile,
                                                  const PhotoLimits& limits) {
    // Checked before decoding; the message rounds the limit down to whole KiB, so a 100000-byte
    // limit reads as 97 KiB.
    if (pictureFile.size() > limits.maximumFileBytes)
        return invalidPhoto("The picture file is larger than " + std::to_string(limits.maximumFileBytes / 1024) +
                            " KiB");
    auto image = kit::PictureFile::decode(pictureFile, limits.picture);
    // The decoder's reason is kept but retagged as InvalidPhoto.
    if (!image) return invalidPhoto(image.error().message);
    return image;
}

kit::Expected<std::string> PlayerPhotos::setPhoto(const std::string& playerID,
                                                  const std::vector<std::uint8_t>& pictureFile) {
    auto squares = squaresOf(pictureFile);
    if (!squares) return squares.error();
    return storeSquares(playerID, *squares);
}

kit::Expected<PhotoSquares> PlayerPhotos::squaresOf(const std::vector<std::uint8_t>& pictureFile) const {
    auto image = decode(pictureFile, limits_);
    if (!image) return image.error();
    PhotoSquares squares;
    for (auto [size, png] :
         {std::pair{kit::PhotoSize::Small, &squares.small}, {kit::PhotoSize::Normal, &squares.normal}}) {
        auto square = kit::PictureFile::centredSquare(**image, sideOf(size));
        // A failed square leaves the vector empty, and an empty encoding is refused as well, so
        // squaresOf answers only with both sizes filled.
        if (square) *png = square->pngData();
        if (png->empty()) return invalidPhoto("The picture could not be made into a photo");
    }
    return squares;
}

kit::Expected<std::string> PlayerPhotos::storeSquares(const std::string& playerID,
                                                      const PhotoSquares& squares) {
    // A new version on every call, even for the same picture uploaded twice.
    auto version = freshVersion();
    // The version is answered only after the store accepted both squares.
    if (auto stored = store_.putPhoto(playerID, version, squares); !stored) return stored.error();
    return version;
}

kit::Expected<void> PlayerPhotos::removePhoto(const std::string& playerID) {
    return store_.deletePhoto(playerID);
}

kit::Expected<std::optional<StoredPhoto>> PlayerPhotos::photo(const std::string& playerID,
                                                              kit::PhotoSize size) {
    return store_.photo(playerID, size);
}

kit::Expected<std::vector<kit::GamePlayer>>
PlayerPhotos::withPhotoVersions(std::vector<kit::GamePlayer> players) {
    std::vector<std::string> ids;
    for (const auto& player : players) ids.push_back(player.playerID);
    auto versions = store_.photoVersions(ids);
    if (!versions) return versions.error();
    for (auto& player : players) {
        auto found = versions->find(player.playerID);
        // A player without a stored photo gets an empty version, replacing whatever version it
        // came with.
        player.photoVersion = found == versions->end() ? std::string() : found->second;
    }
    return players;
}

kit::Expected<std::vector<kit::TurnBasedMatch>>
PlayerPhotos::withPhotoVersions(std::vector<kit::TurnBasedMatch> matches) {
    // The local player sits in every match: each player is looked up once.
    std::set<std::string> seated;
    // The set collects each seated player once across all matches, so repeated players are asked
    // for only once.
    for (const auto& match : matches)
        for (const auto& participant : match.participants)
            if (participant.playerID) seated.insert(*participant.playerID);
    auto versions = store_.photoVersions({seated.begin(), seated.end()});
    if (!versions) return versions.error();
    for (auto& match : matches)
        for (auto& participant : match.participants) {
            // Empty seats are left as they are.
            if (!participant.playerID) continue;
            auto found = versions->find(*participant.playerID);
            participant.photoVersion = found == versions->end() ? std::string() : found->second;
        }
    return matches;
}

kit::Expected<kit::GamePlayer> PlayerPhotos::withPhotoVersion(kit::GamePlayer player) {
    auto players = withPhotoVersions({std::move(player)});
    if (!players) return players.error();
    // The list holds exactly the one player passed in, so front() is that player.
    return std::move(players->front());
}

} // namespace velmora::matchservice
