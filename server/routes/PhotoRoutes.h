// The routes of players' photos: the signed-in player sets or removes their own photo (the server
// decodes and re-encodes it), and signed-in players read anyone's, cached by its version.
#pragma once

#include "matchservice/PlayerPhotos.h"
#include "server/accounts/HashingQueue.h"
#include "server/routes/RouteTable.h"

namespace velmora::matchd {

class PhotoRoutes {
public:
    explicit PhotoRoutes(matchservice::PlayerPhotos& photos);
    void install(RouteTable& routes);

    // Pictures decoded at once: each may take the memory of the largest picture taken, twice over
    // while an Exif turn is applied, so uploads at once cannot add up past these.
    static constexpr std::size_t kDecodingThreads = 2;
    // Uploads waiting for a decoding thread, each holding a worker: a few in all, one of each player;
    // past them an upload is told at once to come back.
    static constexpr std::size_t kWaitingUploadsPerThread = 4;
    static constexpr std::size_t kWaitingUploadsPerPlayer = 1;

private:
    kit::Expected<Reply> upload(const std::string& playerID, const httplib::Request& request);
    void download(const httplib::Request& request, httplib::Response& response);

    matchservice::PlayerPhotos& photos_;
    // Password hashing's kind of queue: a few threads, and a job dropped when its client has gone.
    HashingQueue decoding_{
        HashingQueueLimits::forThreads(kDecodingThreads, kWaitingUploadsPerThread, kWaitingUploadsPerPlayer)};
};

} // namespace velmora::matchd
