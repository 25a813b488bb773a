// The routes of players' photos: the signed-in player sets or removes their own photo (the server
// decodes and re-encodes it), and signed-in players read anyone's, cached by its version.
#pragma once

#include "matchservice/PlayerPhotos.h"
#include "server/routes/RouteTable.h"

namespace velmora::matchd {

class PhotoRoutes {
public:
    explicit PhotoRoutes(kit::PlayerPhotos& photos);
    void install(RouteTable& routes);

private:
    kit::Expected<Reply> upload(const std::string& playerID, const httplib::Request& request);
    void download(const httplib::Request& request, httplib::Response& response);

    kit::PlayerPhotos& photos_;
};

} // namespace velmora::matchd
