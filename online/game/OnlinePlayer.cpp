/*
 * Gives a game seat its match participant and, once loaded, the service's player, whose names set
 * the titles. `setGkPlayer` then loads the photos through the cache; each answer holds only a weak
 * pointer and is taken only while the photo version it asked for is still the current one. Each
 * photo size keeps one asker, which is told through a copy of its callback whenever a photo
 * arrives or is dropped. The static helpers bind participants to seats by identifier or by
 * creator, then load the service players of those seats.
 */
#include "online/game/OnlinePlayer.h"

#include "core/replay/GameOutcome.h"
#include "core/services/Localization.h"
#include "online/photos/PlayerPhotoCache.h"

#include <sstream>

namespace velmora {

namespace {
// Set on a waiting seat; `setGkPlayer` clears the image only while it is still this name, so an
// image chosen elsewhere stays.
constexpr const char* kMatchingImageName = "matching-in-progress";

// Called on a copy: the asker may ask again from inside its answer.
void tell(OnlinePlayer::PictureCallback kept, kit::ImagePtr picture) {
    if (kept) kept(std::move(picture));
}
} // namespace

OnlinePlayer::OnlinePlayer(std::uint64_t playerTurn, std::uint64_t standardPlayCountByTurn,
                           std::uint64_t maxPlayCountByTurn)
    : Player(playerTurn, standardPlayCountByTurn, maxPlayCountByTurn) {
    // Titles stay empty until a service player is set or the seat is marked as waiting.
    setTitle("");
    setShortTitle("");
}

std::optional<std::string> OnlinePlayer::playerID() const {
    // A seat with no participant and a participant with no player both give none.
    return participant_ ? participant_->playerID : std::nullopt;
}

void OnlinePlayer::setGkPlayer(kit::GamePlayer player) {
    // False on the first call, as there is no earlier player, so the first player always loads its
    // photos.
    const bool samePhoto = gkPlayer_ && gkPlayer_->playerID == player.playerID &&
                           gkPlayer_->photoVersion == player.photoVersion;
    gkPlayer_ = std::move(player);
    // An empty local identifier never matches, so until it is set every player is titled with its
    // alias.
    const bool local = !localPlayerID_.empty() && gkPlayer_->playerID == localPlayerID_;
    setTitle(local ? gkPlayer_->displayName : gkPlayer_->alias);
    setShortTitle(shortTitleFromDisplayName());
    // The seat is no longer waiting: its avatar shows the player's initials.
    if (imageName() == kMatchingImageName) setImageName({});
    // Same photo with the small one held: nothing to do. Same photo without it: the small load is
    // tried again and nothing is dropped.
    if (samePhoto && smallPicture_) return;
    if (!samePhoto) dropPictures();
    loadSmallPicture();
    // Someone already showing the normal photo follows the new one.
    if (!samePhoto && normalPictureBlock_) loadNormalPicture();
}

void OnlinePlayer::takeListedPhotoVersion(const kit::Participant& listed) {
    // Takes only a different version for the same player; the changed copy then fails the
    // same-photo test in `setGkPlayer` and reloads.
    if (!gkPlayer_ || !listed.photoVersion || listed.playerID != gkPlayer_->playerID ||
        *listed.photoVersion == gkPlayer_->photoVersion)
        return;
    auto changed = *gkPlayer_;
    changed.photoVersion = *listed.photoVersion;
    setGkPlayer(std::move(changed));
}

void OnlinePlayer::dropPictures() {
    const bool shown = smallPicture_ || normalPicture_;
    smallPicture_ = nullptr;
    normalPicture_ = nullptr;
    loadingNormalPicture_ = false;
    // The askers are told only when a photo had been shown, so dropping when nothing is held calls
    // nobody.
    if (!shown) return;
    tell(smallPictureBlock_, nullptr);
    tell(normalPictureBlock_, nullptr);
}

// Each answer is taken only for the photo still wanted: a late answer for an older photo is dropped.
void OnlinePlayer::loadSmallPicture() {
    if (!photoCache_ || !gkPlayer_) return;
    // The weak pointer is to the `Player` base and is cast back once locked; a player freed in the
    // meantime ignores the answer, and so does one whose version changed.
    std::weak_ptr<Player> weak = weak_from_this();
    const std::string version = photoVersion();
    photoCache_->photo(gkPlayer_->playerID, version, kit::PhotoSize::Small,
                       [weak, version](kit::ImagePtr picture, std::optional<kit::Error>) {
                           auto self = std::static_pointer_cast<OnlinePlayer>(weak.lock());
                           if (self && self->photoVersion() == version) self->setSmallPicture(std::move(picture));
                       });
}

void OnlinePlayer::loadNormalPicture() {
    if (!photoCache_ || !gkPlayer_) return;
    // Set before the request so `retrieveNormalPicture` starts no second load; a cache that
    // answers at once clears it again inside the callback.
    loadingNormalPicture_ = true;
    std::weak_ptr<Player> weak = weak_from_this();
    const std::string version = photoVersion();
    photoCache_->photo(gkPlayer_->playerID, version, kit::PhotoSize::Normal,
                       [weak, version](kit::ImagePtr picture, std::optional<kit::Error>) {
                           auto self = std::static_pointer_cast<OnlinePlayer>(weak.lock());
                           // A late answer leaves the flag as it is: the drop for the newer photo
                           // reset it, and the newer load may have set it again.
                           if (!self || self->photoVersion() != version) return;
                           self->loadingNormalPicture_ = false;
                           self->setNormalPicture(std::move(picture));
                       });
}

void OnlinePlayer::setSmallPicture(kit::ImagePtr picture) {
    smallPicture_ = std::move(picture);
    // A null picture clears what was held and tells nobody.
    if (smallPicture_) tell(smallPictureBlock_, smallPicture_);
}

void OnlinePlayer::setNormalPicture(kit::ImagePtr picture) {
    normalPicture_ = std::move(picture);
    if (normalPicture_) tell(normalPictureBlock_, normalPicture_);
}

void OnlinePlayer::retrieveSmallPicture(PictureCallback callback) {
    // Replaces any earlier asker of this size; it is told now if a photo is held, otherwise when
    // the load answers.
    smallPictureBlock_ = std::move(callback);
    if (smallPicture_) tell(smallPictureBlock_, smallPicture_);
}

void OnlinePlayer::retrieveNormalPicture(PictureCallback callback) {
    normalPictureBlock_ = std::move(callback);
    if (!normalPicture_ && !loadingNormalPicture_) {
        loadNormalPicture();
        // A photo held in memory answers at once, through `setNormalPicture`: told already.
        if (normalPicture_) return;
    }
    // With no normal photo yet the asker gets the small one, which may be null, and it hears again
    // when the normal one arrives.
    tell(normalPictureBlock_, normalPicture_ ? normalPicture_ : smallPicture_);
}

std::string OnlinePlayer::shortTitleFromDisplayName() const {
    if (!gkPlayer_) return {};
    std::vector<std::string> parts;
    std::istringstream words(gkPlayer_->displayName);
    // Splits on single spaces and skips empty words, so "Ann  Lee" gives "AL"; a one-word display
    // name falls back to the alias.
    for (std::string word; std::getline(words, word, ' ');)
        if (!word.empty()) parts.push_back(word);
    // Initials are whole UTF-8 characters, never half of one.
    auto firstCharacter = [](const std::string& text) {
        std::size_t length = 1;
        // Counts the continuation bytes (10xxxxxx) after the first byte: "É" is C3 89, and 0x89 &
        // 0xC0 == 0x80, so the length is 2.
        while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            ++length;
        return text.substr(0, length);
    };
    if (parts.size() >= 2) {
        std::string initials;
        for (const auto& part : parts)
            initials += firstCharacter(part);
        return initials;
    }
    return gkPlayer_->alias.empty() ? std::string() : firstCharacter(gkPlayer_->alias);
}

unsigned OnlinePlayer::exportOutcome() const {
    // No participant, and any outcome not listed, count as none.
    if (!participant_) return GameOutcomeNone;
    switch (participant_->matchOutcome) {
    case kit::MatchOutcome::Won:
        return GameOutcomeWon;
    case kit::MatchOutcome::Lost:
        return GameOutcomeLost;
    case kit::MatchOutcome::Quit:
        return GameOutcomeQuit;
    case kit::MatchOutcome::TimeExpired:
        return GameOutcomeTimeExpired;
    default:
        return GameOutcomeNone;
    }
}

bool OnlinePlayer::allowUserInteraction() const {
    const auto id = playerID();
    return id && !localPlayerID_.empty() && *id == localPlayerID_;
}

void OnlinePlayer::setParticipantsWithCreatorID(const std::vector<kit::Participant>& participants,
                                                const std::string& creatorID, OnlinePlayer& player1,
                                                OnlinePlayer& player2) {
    for (const auto& participant : participants)
        (participant.playerID == creatorID ? player1 : player2).setParticipant(participant);
}

void OnlinePlayer::setParticipantsForPlayers(const std::vector<kit::Participant>& participants,
                                             const std::vector<std::shared_ptr<OnlinePlayer>>& players,
                                             const std::shared_ptr<kit::MatchService>& service,
                                             ErrorCallback completion) {
    // Returns without calling `completion` at all.
    if (participants.empty() || players.empty()) return;
    std::vector<std::string> toLoad;
    for (const auto& participant : participants) {
        for (const auto& player : players) {
            // Identifiers are optional on both sides: a participant with no player binds to a seat
            // that has no participant yet.
            if (!player || participant.playerID != player->playerID()) continue;
            player->setParticipant(participant);
            // Every bound participant with a player is loaded, whether or not its service player
            // is known already.
            if (participant.playerID) toLoad.push_back(*participant.playerID);
            // The waiting title and image are used only while no service player is loaded for the
            // seat.
            if (!player->gkPlayer() && participant.status == kit::ParticipantStatus::Matching) {
                player->setTitle(Localization::sharedInstance().localizedString("matching"));
                player->setImageName(kMatchingImageName);
            }
        }
    }
    // With nothing to load or no service, the answer comes at once with no error.
    if (toLoad.empty() || !service) {
        if (completion) completion(std::nullopt);
        return;
    }
    service->loadPlayers(
        toLoad, [players, completion](std::vector<kit::GamePlayer> loaded, std::optional<kit::Error> error) {
            for (auto& gamePlayer : loaded)
                for (const auto& player : players)
                    if (player && player->playerID() == gamePlayer.playerID) player->setGkPlayer(gamePlayer);
            if (completion) completion(error);
        });
}

} // namespace velmora
