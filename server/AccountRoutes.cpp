/*
 * Serves the account and session endpoints: making an account, signing in and out, and reading the
 * signed-in player. A shared helper parses request bodies into credentials, which go to Accounts;
 * the sessions it returns are turned into JSON replies. The player lookup goes through the match
 * desk, so it takes its turn with the other calls into the match rules. Sign-in writes its own
 * response instead of returning a reply, because a throttled attempt needs a Retry-After header
 * beside its 429 status. Every handler captures `this`, so this object must outlive the route
 * table's handlers.
 */
#include "server/AccountRoutes.h"

#include "kit/gamekit/MatchServiceError.h"
#include "kit/gamekit/remote/MatchJson.h"

#include <cmath>
#include <httplib.h>

namespace velmora::matchd {

namespace {

using kit::MatchJson;

// A body that cannot be read returns its own error unchanged. A body that reads but is not valid
// credentials JSON becomes a bad request carrying the parser's message.
kit::Expected<kit::AccountCredentials> credentialsOf(const httplib::Request& request) {
    auto body = HttpAnswers::bodyOf(request);
    if (!body) return body.error();
    auto credentials = MatchJson::fromJson<kit::AccountCredentials>(*body);
    if (!credentials) return HttpAnswers::badRequest(credentials.error());
    return credentials;
}

Reply sessionReply(int status, const Session& session) {
    // The plain token goes out only in this reply; Accounts stores only its digest.
    return {status, MatchJson::toJson(kit::AccountSession{session.player, session.token, session.expiresAt})};
}

// Retry-After is whole seconds.
void sendTooManyAttempts(httplib::Response& response, double retryAfter) {
    // std::ceil rounds a fractional wait up so the client never retries early: a wait of 2.1
    // seconds is sent as 3.
    response.set_header("Retry-After", std::to_string(static_cast<long long>(std::ceil(retryAfter))));
    response.status = 429;
    response.set_content(
        MatchJson::write(MatchJson::toJson(kit::matchServiceError(
            kit::MatchServiceErrorCode::NotAuthenticated, "Too many sign-in attempts; try again later"))),
        "application/json");
}

} // namespace

AccountRoutes::AccountRoutes(Accounts& accounts, MatchDesk& desk)
    : accounts_(accounts)
    , desk_(desk) {}

kit::Expected<Reply> AccountRoutes::createAccount(const httplib::Request& request) {
    auto credentials = credentialsOf(request);
    if (!credentials) return credentials.error();
    // Password length and name rules are checked inside Accounts. A success answers 201 with a
    // fresh session, so a new account is signed in at once.
    auto session = accounts_.createAccount(credentials->name, credentials->password);
    if (!session) return session.error();
    return sessionReply(201, *session);
}

void AccountRoutes::signIn(const httplib::Request& request, httplib::Response& response) {
    auto credentials = credentialsOf(request);
    // sendError writes the status and body itself, so the handler just returns.
    if (!credentials) return HttpAnswers::sendError(response, credentials.error());
    // Checked before the password is: a flood of guesses costs no hashing.
    if (auto wait = accounts_.signInRetryAfter(credentials->name, HttpAnswers::clientAddress(request)))
        return sendTooManyAttempts(response, *wait);
    // The same client address is passed again, so a failure is counted against the same name and
    // address pair whose limit was just checked.
    auto session =
        accounts_.signIn(credentials->name, credentials->password, HttpAnswers::clientAddress(request));
    if (!session) return HttpAnswers::sendError(response, session.error());
    HttpAnswers::send(response, sessionReply(200, *session));
}

void AccountRoutes::install(RouteTable& routes) {
    // Unlike the get and del handlers below, which receive the signed-in player's identifier, this
    // handler gets no player: making an account needs no sign-in.
    routes.openPost("/v1/accounts",
                    [this](const httplib::Request& request) { return createAccount(request); });
    // This route is registered on the httplib server directly, bypassing the route table, because
    // signIn fills the response itself, headers included.
    routes.server().Post("/v1/sessions", [this](const httplib::Request& request,
                                                httplib::Response& response) { signIn(request, response); });
    routes.del("/v1/sessions",
               [this](const std::string&, const httplib::Request& request) -> kit::Expected<Reply> {
                   // The player argument is unused, because the bearer token names the session to
                   // end. A store error is returned; otherwise the answer is No Content.
                   if (auto ended = accounts_.signOut(HttpAnswers::bearerToken(request)); !ended)
                       return ended.error();
                   return HttpAnswers::noContent();
               });
    routes.get(
        "/v1/me", [this](const std::string& playerID, const httplib::Request&) -> kit::Expected<Reply> {
            auto players =
                desk_.run([&](kit::MatchRules& rules) { return rules.loadPlayers(playerID, {playerID}); });
            if (!players) return players.error();
            if (players->empty())
                return kit::matchServiceError(kit::MatchServiceErrorCode::NotFound, "The player is missing");
            return HttpAnswers::json({{"player", MatchJson::toJson(players->front())}});
        });
}

} // namespace velmora::matchd
