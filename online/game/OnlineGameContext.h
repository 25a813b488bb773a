#pragma once

#include "kit/gamekit/MatchService.h"

#include <memory>

namespace velmora {

class OnlineCenter;
class OnlineGames;
class PlayerPhotoCache;
class ReplayTransfer;

/// What an online game talks to: the match service, the online centre (scores, the leaderboard),
/// the replay store for documents too large for the match data, the list that keeps the games, and
/// the players' photos (the list makes them when none is given).
struct OnlineGameContext {
    std::shared_ptr<kit::MatchService> service;
    std::weak_ptr<OnlineCenter> center;
    std::shared_ptr<ReplayTransfer> replays;
    std::weak_ptr<OnlineGames> games;
    std::shared_ptr<PlayerPhotoCache> photos = nullptr;
};

} // namespace velmora
