/*
 * Maps the match HTTP routes onto MatchRules calls, each run through MatchDesk. Each handler
 * decodes the body or query, turns any decode failure into a bad request, runs one rules call
 * inside desk_.run and encodes the match, list or data that comes back. The turn's writes share
 * installWrite: it first checks that the match in the body is the one named in the path, and then
 * the action's own lambda decodes its extra fields and calls the rules. The match list adds player
 * photo versions and pages through the list by a numeric position.
 */
#include "server/routes/MatchRoutes.h"

#include "kit/gamekit/MatchServiceError.h"
#include "kit/matchwire/MatchJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <httplib.h>

namespace velmora::matchd {

namespace {

using kit::MatchJson;
using kit::TurnBasedMatch;

// The capture group is the match ID, which handlers read back as request.matches[1]; it accepts
// any text that has no slash.
constexpr const char* kMatchPath = "/v1/matches/([^/]+)";

// Decodes body[name] as T, and a value that does not decode becomes a bad request carrying the
// decoder's message.
template <class T> kit::Expected<T> field(const kit::Value& body, const char* name) {
    auto decoded = MatchJson::fromJson<T>(body[name]);
    if (!decoded) return HttpAnswers::badRequest(decoded.error());
    return decoded;
}

// Works like field, but for the match data, which MatchJson decodes with dataFromJson instead of
// fromJson.
kit::Expected<std::vector<std::uint8_t>> dataField(const kit::Value& body) {
    auto data = MatchJson::dataFromJson(body["data"]);
    if (!data) return HttpAnswers::badRequest(data.error());
    return data;
}

template <class T> kit::Expected<std::vector<T>> listField(const kit::Value& body, const char* name) {
    auto list = MatchJson::listFromJson<T>(body[name]);
    if (!list) return HttpAnswers::badRequest(list.error());
    return list;
}

kit::Expected<double> timeoutField(const kit::Value& body) {
    const auto& timeout = body["timeout"];
    // Zero passes, as does a fractional number; non-numbers, infinities, NaN and negatives are
    // rejected.
    if (!timeout.isNumber() || !std::isfinite(timeout.asDouble()) || timeout.asDouble() < 0)
        return HttpAnswers::badRequest("The turn time-out is not a number of seconds");
    return timeout.asDouble();
}

kit::Expected<kit::MatchOutcome> outcomeField(const kit::Value& body) {
    const auto& outcome = body["outcome"];
    // Valid outcomes run from 0 to TimeExpired inclusive, so this check holds only while
    // TimeExpired stays the highest value of the enum.
    const auto last = static_cast<std::int64_t>(kit::MatchOutcome::TimeExpired);
    if (!outcome.isInteger() || outcome.asInt(-1) < 0 || outcome.asInt(-1) > last)
        return HttpAnswers::badRequest("The outcome is not one of the outcomes");
    return static_cast<kit::MatchOutcome>(outcome.asInt());
}

// Where a page of the match list starts: "after" as an earlier page's "next" gave it, else the first.
kit::Expected<std::int64_t> pagePosition(const httplib::Request& request) {
    // With no "after" parameter, the list starts at position 0, which is the first page.
    if (!request.has_param("after")) return std::int64_t{0};
    const auto text = request.get_param_value("after");
    std::int64_t position = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), position);
    // Each part of the check rejects a different case: "" is empty, "12x" stops before the end,
    // "-3" parses but is negative, and a number past the int64 range sets an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || position < 0)
        return HttpAnswers::badRequest("The page of matches is not one the server gave");
    return position;
}

Reply matchReply(const TurnBasedMatch& match) {
    return HttpAnswers::json({{"match", MatchJson::toJson(match)}});
}

} // namespace

MatchRoutes::MatchRoutes(MatchDesk& desk, matchservice::PlayerPhotos& photos,
                         matchservice::MatchPageBounds listPage)
    : desk_(desk)
    , photos_(photos)
    , listPage_(listPage) {}

void MatchRoutes::installWrite(RouteTable& routes, const std::string& action, Write write) {
    // The route is the match path plus the action, so "save" becomes /v1/matches/([^/]+)/save;
    // write is copied into the handler because the handler outlives this call.
    routes.post(
        std::string(kMatchPath) + "/" + action,
        [this, write](const std::string& playerID, const httplib::Request& request) -> kit::Expected<Reply> {
            auto body = HttpAnswers::bodyOf(request);
            if (!body) return body.error();
            auto read = field<TurnBasedMatch>(*body, "match");
            if (!read) return read.error();
            // This is checked before the rules run, so a body describing another match never
            // reaches them.
            if (read->matchID != request.matches[1].str())
                return HttpAnswers::badRequest("The match in the body is not the match of the path");
            // The action's own fields are decoded inside this call, so their bad-request errors
            // also come back through written.
            auto written = desk_.run(
                [&](matchservice::MatchRules& rules) { return write(rules, playerID, *body, *read); });
            if (!written) return written.error();
            return matchReply(*written);
        });
}

void MatchRoutes::install(RouteTable& routes) {
    // A page at a time, so no answer grows with the list; a client that knows no pages gets the first.
    routes.get(
        "/v1/matches",
        [this](const std::string& playerID, const httplib::Request& request) -> kit::Expected<Reply> {
            // A malformed "after" is answered before the desk is used.
            auto after = pagePosition(request);
            if (!after) return after.error();
            auto page = desk_.run([&](matchservice::MatchRules& rules) {
                return rules.matchesForPlayer(playerID, *after, listPage_);
            });
            if (!page) return page.error();
            // The page's matches are moved out here, and page->next is still read below.
            auto matches = photos_.withPhotoVersions(std::move(page->matches));
            if (!matches) return matches.error();
            kit::Dictionary answer{{"matches", MatchJson::listToJson(*matches)}};
            // "next" is sent as a string and appears only when the rules report more matches; the
            // client passes it back as "after" to get the following page.
            if (page->next) answer["next"] = kit::Value(std::to_string(*page->next));
            return HttpAnswers::json(std::move(answer));
        });
    routes.get(kMatchPath,
               [this](const std::string& playerID, const httplib::Request& request) -> kit::Expected<Reply> {
                   auto match = desk_.run([&](matchservice::MatchRules& rules) {
                       // loadMatch gets the caller's ID as well as the match ID taken from the
                       // path.
                       return rules.loadMatch(playerID, request.matches[1]);
                   });
                   if (!match) return match.error();
                   return matchReply(*match);
               });
    routes.get(std::string(kMatchPath) + "/data",
               [this](const std::string& playerID, const httplib::Request& request) -> kit::Expected<Reply> {
                   auto match = desk_.run([&](matchservice::MatchRules& rules) {
                       return rules.loadMatch(playerID, request.matches[1]);
                   });
                   if (!match) return match.error();
                   // Answers with only the match data, encoded on its own, instead of the whole
                   // match.
                   return HttpAnswers::json({{"data", MatchJson::dataToJson(match->matchData)}});
               });
    routes.post("/v1/matches/find",
                [this](const std::string& playerID, const httplib::Request& request) -> kit::Expected<Reply> {
                    auto body = HttpAnswers::bodyOf(request);
                    if (!body) return body.error();
                    // The match request is taken from the body's "request" member.
                    auto wanted = field<kit::MatchRequest>(*body, "request");
                    if (!wanted) return wanted.error();
                    auto match = desk_.run(
                        [&](matchservice::MatchRules& rules) { return rules.findMatch(playerID, *wanted); });
                    if (!match) return match.error();
                    return matchReply(*match);
                });
    routes.post("/v1/matches/for-invite",
                [this](const std::string& playerID, const httplib::Request& request) -> kit::Expected<Reply> {
                    auto body = HttpAnswers::bodyOf(request);
                    if (!body) return body.error();
                    auto invite = field<kit::MatchInvite>(*body, "invite");
                    if (!invite) return invite.error();
                    auto match = desk_.run([&](matchservice::MatchRules& rules) {
                        // The invite supplies only the match ID, and the match is then loaded for
                        // the caller just like a plain read.
                        return rules.loadMatch(playerID, invite->matchID);
                    });
                    if (!match) return match.error();
                    return matchReply(*match);
                });
    routes.del(kMatchPath,
               [this](const std::string& playerID, const httplib::Request& request) -> kit::Expected<Reply> {
                   auto removed = desk_.run([&](matchservice::MatchRules& rules) {
                       // A successful removal returns no body, only noContent.
                       return rules.remove(playerID, request.matches[1]);
                   });
                   if (!removed) return removed.error();
                   return HttpAnswers::noContent();
               });

    installWrite(routes, "save",
                 [](matchservice::MatchRules& rules, const std::string& playerID, const kit::Value& body,
                    const TurnBasedMatch& read) -> kit::Expected<TurnBasedMatch> {
                     // Save takes only the new data, and the rules get the match as the client
                     // read it.
                     auto data = dataField(body);
                     if (!data) return data.error();
                     return rules.saveCurrentTurn(playerID, read, *data);
                 });
    installWrite(routes, "end-turn",
                 [](matchservice::MatchRules& rules, const std::string& playerID, const kit::Value& body,
                    const TurnBasedMatch& read) -> kit::Expected<TurnBasedMatch> {
                     // Fields are checked in the order next, timeout, data, and only the first
                     // failure is answered; for example, a body with both a bad timeout and bad
                     // data reports just the timeout.
                     auto next = listField<kit::Participant>(body, "next");
                     if (!next) return next.error();
                     auto timeout = timeoutField(body);
                     if (!timeout) return timeout.error();
                     auto data = dataField(body);
                     if (!data) return data.error();
                     return rules.endTurn(playerID, read, *next, *timeout, *data);
                 });
    installWrite(routes, "quit-in-turn",
                 [](matchservice::MatchRules& rules, const std::string& playerID, const kit::Value& body,
                    const TurnBasedMatch& read) -> kit::Expected<TurnBasedMatch> {
                     // Works like end-turn with an added outcome, which is checked first.
                     auto outcome = outcomeField(body);
                     if (!outcome) return outcome.error();
                     auto next = listField<kit::Participant>(body, "next");
                     if (!next) return next.error();
                     auto timeout = timeoutField(body);
                     if (!timeout) return timeout.error();
                     auto data = dataField(body);
                     if (!data) return data.error();
                     return rules.participantQuitInTurn(playerID, read, *outcome, *next, *timeout, *data);
                 });
    installWrite(routes, "quit-out-of-turn",
                 [](matchservice::MatchRules& rules, const std::string& playerID, const kit::Value& body,
                    const TurnBasedMatch& read) -> kit::Expected<TurnBasedMatch> {
                     // Quitting out of turn carries only the outcome, with no data, next
                     // participants or time-out.
                     auto outcome = outcomeField(body);
                     if (!outcome) return outcome.error();
                     return rules.participantQuitOutOfTurn(playerID, read, *outcome);
                 });
    installWrite(routes, "end",
                 [](matchservice::MatchRules& rules, const std::string& playerID, const kit::Value& body,
                    const TurnBasedMatch& read) -> kit::Expected<TurnBasedMatch> {
                     // Data is checked before scores, so a bad data field hides a bad scores list.
                     auto data = dataField(body);
                     if (!data) return data.error();
                     auto scores = listField<kit::LeaderboardScore>(body, "scores");
                     if (!scores) return scores.error();
                     return rules.endMatchInTurn(playerID, read, *data, *scores);
                 });
    // Accept and decline read nothing from the body beyond the match already checked against the
    // path.
    installWrite(routes, "accept",
                 [](matchservice::MatchRules& rules, const std::string& playerID, const kit::Value&,
                    const TurnBasedMatch& read) { return rules.acceptInvite(playerID, read); });
    installWrite(routes, "decline",
                 [](matchservice::MatchRules& rules, const std::string& playerID, const kit::Value&,
                    const TurnBasedMatch& read) { return rules.declineInvite(playerID, read); });
}

} // namespace velmora::matchd
