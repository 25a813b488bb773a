#include "matchservice/PlayerPhotos.h"

#include "kit/foundation/Random.h"
#include "kit/gamekit/MatchServiceError.h"

#include <cstdio>
#include <set>

namespace kit {

namespace {

// Random rather than counted: a version never comes back after a photo was removed, so no cache
// shows an old picture for a new one.
std::string freshVersion() {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Random::sharedInstance().next64()));
    return text;
}

Error invalidPhoto(std::string message) {
    return matchServiceError(MatchServiceErrorCode::InvalidPhoto, std::move(message));
}

} // namespace

PlayerPhotos::PlayerPhotos(PhotoStore& store, PhotoLimits limits)
    : store_(store)
    , limits_(limits) {}

Expected<ImagePtr> PlayerPhotos::decode(const std::vector<std::uint8_t>& pictureFile, const PhotoLimits& limits) {
    if (pictureFile.size() > limits.maximumFileBytes)
        return invalidPhoto("The picture file is larger than " + std::to_string(limits.maximumFileBytes / 1024) +
                            " KiB");
    auto image = PictureFile::decode(pictureFile, limits.picture);
    if (!image) return invalidPhoto(image.error().message);
    return image;
}

Expected<std::vector<std::uint8_t>> PlayerPhotos::normalSquare(const std::vector<std::uint8_t>& pictureFile,
                                                               const PhotoLimits& limits) {
    auto image = decode(pictureFile, limits);
    if (!image) return image.error();
    auto square = PictureFile::centredSquare(**image, sideOf(PhotoSize::Normal));
    auto jpeg = square ? PictureFile::jpegData(*square) : std::vector<std::uint8_t>();
    if (jpeg.empty()) return invalidPhoto("The picture could not be made into a photo");
    return jpeg;
}

Expected<std::string> PlayerPhotos::setPhoto(const std::string& playerID,
                                             const std::vector<std::uint8_t>& pictureFile) {
    auto squares = squaresOf(pictureFile);
    if (!squares) return squares.error();
    return storeSquares(playerID, *squares);
}

Expected<PhotoSquares> PlayerPhotos::squaresOf(const std::vector<std::uint8_t>& pictureFile) const {
    auto image = decode(pictureFile, limits_);
    if (!image) return image.error();
    PhotoSquares squares;
    for (auto [size, png] : {std::pair{PhotoSize::Small, &squares.small}, {PhotoSize::Normal, &squares.normal}}) {
        auto square = PictureFile::centredSquare(**image, sideOf(size));
        if (square) *png = square->pngData();
        if (png->empty()) return invalidPhoto("The picture could not be made into a photo");
    }
    return squares;
}

Expected<std::string> PlayerPhotos::storeSquares(const std::string& playerID, const PhotoSquares& squares) {
    auto version = freshVersion();
    if (auto stored = store_.putPhoto(playerID, version, squares); !stored) return stored.error();
    return version;
}

Expected<void> PlayerPhotos::removePhoto(const std::string& playerID) {
    return store_.deletePhoto(playerID);
}

Expected<std::optional<StoredPhoto>> PlayerPhotos::photo(const std::string& playerID, PhotoSize size) {
    return store_.photo(playerID, size);
}

Expected<std::vector<GamePlayer>> PlayerPhotos::withPhotoVersions(std::vector<GamePlayer> players) {
    std::vector<std::string> ids;
    for (const auto& player : players) ids.push_back(player.playerID);
    auto versions = store_.photoVersions(ids);
    if (!versions) return versions.error();
    for (auto& player : players) {
        auto found = versions->find(player.playerID);
        player.photoVersion = found == versions->end() ? std::string() : found->second;
    }
    return players;
}

Expected<std::vector<TurnBasedMatch>> PlayerPhotos::withPhotoVersions(std::vector<TurnBasedMatch> matches) {
    // The local player sits in every match: each player is looked up once.
    std::set<std::string> seated;
    for (const auto& match : matches)
        for (const auto& participant : match.participants)
            if (participant.playerID) seated.insert(*participant.playerID);
    auto versions = store_.photoVersions({seated.begin(), seated.end()});
    if (!versions) return versions.error();
    for (auto& match : matches)
        for (auto& participant : match.participants) {
            if (!participant.playerID) continue;
            auto found = versions->find(*participant.playerID);
            participant.photoVersion = found == versions->end() ? std::string() : found->second;
        }
    return matches;
}

Expected<GamePlayer> PlayerPhotos::withPhotoVersion(GamePlayer player) {
    auto players = withPhotoVersions({std::move(player)});
    if (!players) return players.error();
    return std::move(players->front());
}

} // namespace kit
