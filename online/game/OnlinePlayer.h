#pragma once

#include "core/game/Player.h"
#include "core/rating/ELOScore.h"
#include "kit/foundation/Expected.h"
#include "kit/gamekit/GamePlayer.h"
#include "kit/gamekit/MatchService.h"
#include "kit/gamekit/TurnBasedMatch.h"
#include "kit/graphics/Image.h"
#include "ui/players/PlayerPhotoSource.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class PlayerPhotoCache;

/// One side of an online game: its match participant and, once loaded, the service's player (name,
/// friendship, photos). Archived with the player's keys only. Main thread only.
class OnlinePlayer : public Player, public PlayerPhotoSource {
public:
    using ErrorCallback = std::function<void(std::optional<kit::Error>)>;

    explicit OnlinePlayer(std::uint64_t playerTurn = 0, std::uint64_t standardPlayCountByTurn = 2,
                          std::uint64_t maxPlayCountByTurn = 4);

    const std::optional<kit::Participant>& participant() const { return participant_; }
    void setParticipant(kit::Participant participant) { participant_ = std::move(participant); }
    /// The participant's player, or nothing while the seat waits for an automatic opponent.
    std::optional<std::string> playerID() const;
    /// The local player's identifier: its own card shows the display name, the opponent's the alias.
    void setLocalPlayerID(std::string playerID) { localPlayerID_ = std::move(playerID); }

    const std::optional<kit::GamePlayer>& gkPlayer() const { return gkPlayer_; }
    /// Titles the player after the service's player.
    void setGkPlayer(kit::GamePlayer player);
    /// A listing told this player's photo version: a changed one reloads the photo.
    void takeListedPhotoVersion(const kit::Participant& listed);
    std::string alias() const { return gkPlayer_ ? gkPlayer_->alias : std::string(); }
    /// The initials of a display name of two words or more, else the alias's first letter.
    std::string shortTitleFromDisplayName() const;
    bool isAFriend() const { return gkPlayer_ && gkPlayer_->isFriend; }

    /// Where the photos come from; without it the player shows its initials.
    void setPhotoCache(std::shared_ptr<PlayerPhotoCache> cache) { photoCache_ = std::move(cache); }
    const kit::ImagePtr& smallPicture() const { return smallPicture_; }
    const kit::ImagePtr& normalPicture() const { return normalPicture_; }
    /// Stores the photo and tells the kept asker of that size when there is a photo.
    void setSmallPicture(kit::ImagePtr picture);
    void setNormalPicture(kit::ImagePtr picture);
    bool isLoadingNormalPicture() const { return loadingNormalPicture_; }

    // PlayerPhotoSource
    void retrieveSmallPicture(PictureCallback callback) override;
    void retrieveNormalPicture(PictureCallback callback) override;

    const std::shared_ptr<ELOScore>& eloScore() const { return eloScore_; }
    void setEloScore(std::shared_ptr<ELOScore> score) { eloScore_ = std::move(score); }

    /// The participant's outcome as the replay document counts it.
    unsigned exportOutcome() const;
    /// Only the local player plays on this device.
    bool allowUserInteraction() const override;

    /// The creator's participant goes to player 1, every other to player 2.
    static void setParticipantsWithCreatorID(const std::vector<kit::Participant>& participants,
                                             const std::string& creatorID, OnlinePlayer& player1,
                                             OnlinePlayer& player2);
    /// Binds each participant to the player of the same identifier and loads the service's players
    /// still unknown; the callback (optional) gets the load's error.
    static void setParticipantsForPlayers(const std::vector<kit::Participant>& participants,
                                          const std::vector<std::shared_ptr<OnlinePlayer>>& players,
                                          const std::shared_ptr<kit::MatchService>& service,
                                          ErrorCallback completion);

private:
    std::string photoVersion() const { return gkPlayer_ ? gkPlayer_->photoVersion : std::string(); }
    /// A changed photo: what was held goes, and the askers see the initials until the new one comes.
    void dropPictures();
    void loadSmallPicture();
    void loadNormalPicture();

    std::optional<kit::Participant> participant_;
    std::optional<kit::GamePlayer> gkPlayer_;
    std::shared_ptr<PlayerPhotoCache> photoCache_;
    kit::ImagePtr smallPicture_;
    kit::ImagePtr normalPicture_;
    PictureCallback smallPictureBlock_;
    PictureCallback normalPictureBlock_;
    bool loadingNormalPicture_ = false;
    std::shared_ptr<ELOScore> eloScore_;
    std::string localPlayerID_;
};

} // namespace velmora
