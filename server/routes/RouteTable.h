// Puts handlers on the HTTP server: open ones, and ones that first turn the bearer token into the
// signed-in player (401 without a valid one). Handlers answer a Reply or an error.
#pragma once

#include "server/accounts/Accounts.h"
#include "server/http/HttpAnswers.h"

#include <functional>
#include <string>

namespace httplib {
class Server;
}

namespace velmora::matchd {

class RouteTable {
public:
    using OpenHandler = std::function<kit::Expected<Reply>(const httplib::Request&)>;
    using PlayerHandler =
        std::function<kit::Expected<Reply>(const std::string& playerID, const httplib::Request&)>;

    RouteTable(httplib::Server& server, Accounts& accounts);

    httplib::Server& server() { return server_; }

    void openGet(const std::string& pattern, OpenHandler handler);
    void openPost(const std::string& pattern, OpenHandler handler);
    void get(const std::string& pattern, PlayerHandler handler);
    void post(const std::string& pattern, PlayerHandler handler);
    void put(const std::string& pattern, PlayerHandler handler);
    void del(const std::string& pattern, PlayerHandler handler);
    // A signed-in GET whose handler writes the response itself (headers such as Retry-After).
    using PlayerResponder =
        std::function<void(const std::string& playerID, const httplib::Request&, httplib::Response&)>;
    void getWithResponse(const std::string& pattern, PlayerResponder responder);

private:
    std::function<void(const httplib::Request&, httplib::Response&)> open(OpenHandler handler);
    std::function<void(const httplib::Request&, httplib::Response&)> signedIn(PlayerHandler handler);

    httplib::Server& server_;
    Accounts& accounts_;
};

} // namespace velmora::matchd
