/*
 * Answers the player look-up, leaderboard and friend-request routes, all behind sign-in. Each
 * handler runs its work through the match desk's MatchRules and turns a failed Expected into its
 * error. Player lists also get their photo versions from PlayerPhotos before being sent as JSON.
 */
#include "server/routes/SocialRoutes.h"

#include "kit/matchwire/MatchJson.h"

#include <httplib.h>

namespace velmora::matchd {

namespace {

using kit::MatchJson;

// Splits on commas and drops empty items: "a,,b," gives a and b, and an empty text gives nothing;
// duplicates are kept.
std::vector<std::string> commaSeparated(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // The <= lets the item after the last comma be read: for "a,b", start reaches 2, the find
    // fails, b is taken, and start becomes 4, ending the loop.
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

} // namespace

SocialRoutes::SocialRoutes(MatchDesk& desk, matchservice::PlayerPhotos& photos)
    : desk_(desk)
    , photos_(photos) {}

kit::Expected<Reply> SocialRoutes::playersReply(kit::Expected<std::vector<kit::GamePlayer>> players) {
    // Photo versions are added only when the load succeeded; a failure from either step becomes
    // the reply's error.
    if (players) players = photos_.withPhotoVersions(std::move(*players));
    if (!players) return players.error();
    return HttpAnswers::json({{"players", MatchJson::listToJson(*players)}});
}

kit::Expected<Reply> SocialRoutes::players(const std::string& playerID, const httplib::Request& request) {
    // An alias, when given, wins over ids.
    if (request.has_param("alias")) {
        const auto alias = request.get_param_value("alias");
        return playersReply(desk_.run(
            [&](matchservice::MatchRules& rules) { return rules.loadPlayerWithAlias(playerID, alias); }));
    }
    if (!request.has_param("ids")) return HttpAnswers::badRequest("Ask for players by ids or by alias");
    const auto ids = commaSeparated(request.get_param_value("ids"));
    // Counted after empty items are dropped: 101 ids give 400, while ids= with nothing in it
    // passes an empty list on.
    if (ids.size() > kMaximumPlayersPerLookUp)
        return HttpAnswers::badRequest("Too many players asked for at once");
    return playersReply(
        desk_.run([&](matchservice::MatchRules& rules) { return rules.loadPlayers(playerID, ids); }));
}

void SocialRoutes::install(RouteTable& routes) {
    // The player ID handed in is the signed-in player that RouteTable resolved from the token.
    routes.get("/v1/players", [this](const std::string& playerID, const httplib::Request& request) {
        return players(playerID, request);
    });
    routes.post("/v1/scores/query",
                [this](const std::string& playerID, const httplib::Request& request) -> kit::Expected<Reply> {
                    auto body = HttpAnswers::bodyOf(request);
                    if (!body) return body.error();
                    // The query sits under the body's query key; a parse failure answers 400 with
                    // the parser's message.
                    auto query = MatchJson::fromJson<kit::LeaderboardQuery>((*body)["query"]);
                    if (!query) return HttpAnswers::badRequest(query.error());
                    auto scores = desk_.run(
                        [&](matchservice::MatchRules& rules) { return rules.loadScores(playerID, *query); });
                    if (!scores) return scores.error();
                    return HttpAnswers::json({{"scores", MatchJson::listToJson(*scores)}});
                });
    routes.post("/v1/friend-requests",
                [this](const std::string& playerID, const httplib::Request& request) -> kit::Expected<Reply> {
                    auto body = HttpAnswers::bodyOf(request);
                    if (!body) return body.error();
                    auto recipients = MatchJson::stringsFromJson((*body)["recipients"]);
                    if (!recipients) return HttpAnswers::badRequest(recipients.error());
                    const auto& message = (*body)["message"];
                    // A message that is not a string is refused before any request is sent.
                    if (!message.isString()) return HttpAnswers::badRequest("The message is not text");
                    auto sent = desk_.run([&](matchservice::MatchRules& rules) {
                        return rules.sendFriendRequest(playerID, *recipients, message.asString());
                    });
                    if (!sent) return sent.error();
                    return HttpAnswers::noContent();
                });
    routes.get("/v1/friend-requests",
               [this](const std::string& playerID, const httplib::Request&) -> kit::Expected<Reply> {
                   auto requests = desk_.run(
                       [&](matchservice::MatchRules& rules) { return rules.friendRequests(playerID); });
                   if (!requests) return requests.error();
                   return HttpAnswers::json({{"requests", MatchJson::listToJson(*requests)}});
               });
    routes.post("/v1/friend-requests/([^/]+)/accept",
                [this](const std::string& playerID, const httplib::Request& request) -> kit::Expected<Reply> {
                    auto accepted = desk_.run([&](matchservice::MatchRules& rules) {
                        // The captured path segment is passed to acceptFriendRequest as is.
                        return rules.acceptFriendRequest(playerID, request.matches[1]);
                    });
                    if (!accepted) return accepted.error();
                    return HttpAnswers::noContent();
                });
}

} // namespace velmora::matchd
