/*
 * Turns account requests into calls on Accounts and turns their answers into HTTP replies. Create
 * and sign-in decode a name and password from the body, pass an Asker built from the client's
 * address group, and hand the result to sendAnswer. sendAnswer tells an error, a retry-later and a
 * session apart, and adds the player's photo version to a session. Sign-out and the who-am-I route
 * go through RouteTable handlers that get the player ID and return a Reply.
 */
#include "server/routes/AccountRoutes.h"

#include "kit/gamekit/MatchServiceError.h"
#include "kit/matchwire/MatchJson.h"
#include "server/http/PeerConnection.h"
#include "server/limits/AddressGroup.h"

#include <cmath>
#include <httplib.h>

namespace velmora::matchd {

namespace {

using kit::MatchJson;

// A body error is passed on unchanged, and credentials that do not decode become a bad request.
kit::Expected<kit::AccountCredentials> credentialsOf(const httplib::Request& request) {
    auto body = HttpAnswers::bodyOf(request);
    if (!body) return body.error();
    auto credentials = MatchJson::fromJson<kit::AccountCredentials>(*body);
    if (!credentials) return HttpAnswers::badRequest(credentials.error());
    return credentials;
}


Asker askerOf(const httplib::Request& request) {
    // The callback holds the request by reference, so it may only be called while the handler that
    // built it is still running.
    return {AddressGroup::of(HttpAnswers::clientAddress(request)), [&request] { return !PeerConnection::hasHungUp(request); }};
}

} // namespace

AccountRoutes::AccountRoutes(Accounts& accounts, MatchDesk& desk, matchservice::PlayerPhotos& photos)
    : accounts_(accounts)
    , desk_(desk)
    , photos_(photos) {}

void AccountRoutes::sendAnswer(httplib::Response& response, const kit::Expected<AccountAnswer>& answer,
                               int status) {
    if (!answer) return HttpAnswers::sendError(response, answer.error());
    // A retry-later answer becomes a 429 carrying its wait in seconds, and any answer that is
    // neither an error nor a retry-later is taken as a Session.
    if (const auto* later = std::get_if<RetryLater>(&*answer))
        return HttpAnswers::sendTooManyRequests(response, later->seconds,
                                                "Too many attempts from here; try again later");
    const auto& session = std::get<Session>(*answer);
    // If adding the photo version fails, the client gets that error even though the account call
    // itself succeeded.
    auto player = photos_.withPhotoVersion(session.player);
    if (!player) return HttpAnswers::sendError(response, player.error());
    HttpAnswers::send(response,
                      Reply{status, MatchJson::toJson(kit::AccountSession{*player, session.token, session.expiresAt})});
}

void AccountRoutes::createAccount(const httplib::Request& request, httplib::Response& response) {
    auto credentials = credentialsOf(request);
    if (!credentials) return HttpAnswers::sendError(response, credentials.error());
    sendAnswer(response, accounts_.createAccount(credentials->name, credentials->password, askerOf(request)),
               201);
}

void AccountRoutes::signIn(const httplib::Request& request, httplib::Response& response) {
    auto credentials = credentialsOf(request);
    if (!credentials) return HttpAnswers::sendError(response, credentials.error());
    sendAnswer(response, accounts_.signIn(credentials->name, credentials->password, askerOf(request)), 200);
}

void AccountRoutes::install(RouteTable& routes) {
    routes.server().Post("/v1/accounts", [this](const httplib::Request& request, httplib::Response& response) {
        createAccount(request, response);
    });
    routes.server().Post("/v1/sessions", [this](const httplib::Request& request,
                                                httplib::Response& response) { signIn(request, response); });
    routes.del("/v1/sessions",
               [this](const std::string&, const httplib::Request& request) -> kit::Expected<Reply> {
                   if (auto ended = accounts_.signOut(HttpAnswers::bearerToken(request)); !ended)
                       return ended.error();
                   return HttpAnswers::noContent();
               });
    routes.get(
        "/v1/me", [this](const std::string& playerID, const httplib::Request&) -> kit::Expected<Reply> {
            // Loads only the caller's own record, so an empty result means the player is gone and
            // is answered below as NotFound.
            auto players = desk_.run(
                [&](matchservice::MatchRules& rules) { return rules.loadPlayers(playerID, {playerID}); });
            // Runs only after a successful load, so the single check below reports a failure from
            // either step.
            if (players) players = photos_.withPhotoVersions(std::move(*players));
            if (!players) return players.error();
            if (players->empty())
                return kit::matchServiceError(kit::MatchServiceErrorCode::NotFound, "The player is missing");
            return HttpAnswers::json({{"player", MatchJson::toJson(players->front())}});
        });
}

} // namespace velmora::matchd
