/*
 * Wraps route handlers into httplib callbacks: open ones pass the request straight to the handler,
 * signed-in ones first resolve the bearer token through Accounts and only then call the handler
 * with the player ID. Each wrapper sends the handler's Reply or error through HttpAnswers.
 */
#include "server/routes/RouteTable.h"

#include <httplib.h>

namespace velmora::matchd {

RouteTable::RouteTable(httplib::Server& server, Accounts& accounts)
    : server_(server)
    , accounts_(accounts) {}

std::function<void(const httplib::Request&, httplib::Response&)> RouteTable::open(OpenHandler handler) {
    // The handler is moved into the callback; the returned function is what the server keeps.
    return [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        HttpAnswers::send(response, handler(request));
    };
}

std::function<void(const httplib::Request&, httplib::Response&)> RouteTable::signedIn(PlayerHandler handler) {
    return
        [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
            auto player = accounts_.playerForToken(HttpAnswers::bearerToken(request));
            // A token that does not resolve ends here with its error; the handler never runs.
            if (!player) return HttpAnswers::sendError(response, player.error());
            HttpAnswers::send(response, handler(*player, request));
        };
}

void RouteTable::openGet(const std::string& pattern, OpenHandler handler) {
    server_.Get(pattern, open(std::move(handler)));
}

void RouteTable::openPost(const std::string& pattern, OpenHandler handler) {
    server_.Post(pattern, open(std::move(handler)));
}

void RouteTable::get(const std::string& pattern, PlayerHandler handler) {
    server_.Get(pattern, signedIn(std::move(handler)));
}

void RouteTable::post(const std::string& pattern, PlayerHandler handler) {
    server_.Post(pattern, signedIn(std::move(handler)));
}

void RouteTable::put(const std::string& pattern, PlayerHandler handler) {
    server_.Put(pattern, signedIn(std::move(handler)));
}

void RouteTable::getWithResponse(const std::string& pattern, PlayerResponder responder) {
    server_.Get(pattern, [this, responder = std::move(responder)](const httplib::Request& request,
                                                                  httplib::Response& response) {
        // Same token check as signedIn, but the responder fills the response itself instead of
        // returning a Reply.
        auto player = accounts_.playerForToken(HttpAnswers::bearerToken(request));
        if (!player) return HttpAnswers::sendError(response, player.error());
        responder(*player, request, response);
    });
}

void RouteTable::del(const std::string& pattern, PlayerHandler handler) {
    server_.Delete(pattern, signedIn(std::move(handler)));
}

} // namespace velmora::matchd
