/*
 * Stores and serves replay documents: a signed-in PUT stores a replay only for its owner or the
 * owner's opponent in the match that names it, an open GET returns the stored bytes once the
 * answer budget has room, and an optional page folder adds a few listed files. Ownership comes
 * from ownerFor, which uses a kept naming or the shelf's first claim, then mayChange and
 * matchOfReplay, which binds a replay to one match on first use.
 */
#include "server/routes/ReplayRoutes.h"

#include "kit/foundation/FileIO.h"
#include "kit/gamekit/MatchServiceError.h"
#include "kit/matchwire/MatchJson.h"
#include "server/matches/MatchDataRecord.h"

#include <algorithm>
#include <httplib.h>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <tuple>

namespace velmora::matchd {

namespace {

using Code = kit::MatchServiceErrorCode;

// Its capture is the identifier; both upload and download check it with
// ReplayShelf::isValidIdentifier before reading or storing.
constexpr const char* kReplayPath = "/v1/replays/([^/]+)";
// The page reads documents below its own address, as it would from a bucket.
constexpr const char* kPageDocumentPath = R"(/replay/store/velmoragame/replays/([0-9]{17}r?)\.json)";
// Read limit for page files, 1 << 20 = 1,048,576 bytes; any failed read is answered 404.
constexpr std::size_t kMaximumPageFileBytes = 1u << 20;
constexpr const char* kJsonType = "application/json";

// The only page files served, each with its Content-Type; a name not in this map is never looked
// up on disk.
const std::map<std::string, std::string>& pageFiles() {
    static const std::map<std::string, std::string> files{
        {"index.html", "text/html; charset=utf-8"},      {"config.js", "text/javascript; charset=utf-8"},
        {"themes.js", "text/javascript; charset=utf-8"}, {"replay.js", "text/javascript; charset=utf-8"},
        {"replay.css", "text/css; charset=utf-8"},       {"crown.svg", "image/svg+xml"},
    };
    return files;
}

kit::Error notAnIdentifier() {
    return kit::matchServiceError(Code::NotFound, "No replay has that identifier");
}

} // namespace

ReplayRoutes::ReplayRoutes(MatchDesk& desk, ReplayShelf& shelf, AnswerBudget& answers,
                           std::filesystem::path page)
    : desk_(desk)
    , shelf_(shelf)
    , answers_(answers)
    , page_(std::move(page)) {}

kit::Expected<std::optional<std::string>> ReplayRoutes::matchOfReplay(const std::string& owner,
                                                                       const std::string& identifier) {
    // A binding, or a store error, is returned as is; only an unbound replay searches the owner's
    // matches.
    auto bound = shelf_.boundMatch(identifier);
    if (!bound || *bound) return bound;
    // The replay of a game is named in its match data; its side seen by the second player too.
    std::string named = identifier;
    // E.g. 12345678901234567r is searched as 12345678901234567, while the binding stays under the
    // full identifier.
    if (!named.empty() && named.back() == 'r') named.pop_back();
    auto matches = desk_.run([&](matchservice::MatchRules& rules) { return rules.matchesForPlayer(owner); });
    if (!matches) return matches.error();
    const kit::TurnBasedMatch* earliest = nullptr;
    for (const auto& match : *matches) {
        auto record = MatchDataRecord::decode(match.matchData);
        if (!record || record->replayIdentifier != named) continue;
        // Creation date first, then match ID on ties, so one set of matches always picks the same
        // one.
        if (!earliest || std::tie(match.creationDate, match.matchID) <
                             std::tie(earliest->creationDate, earliest->matchID))
            earliest = &match;
    }
    // Nothing is bound, so a later call searches again.
    if (!earliest) return std::optional<std::string>();
    // What the shelf answers for the binding is returned, not earliest->matchID itself.
    auto standing = shelf_.bindMatch(identifier, earliest->matchID);
    if (!standing) return standing.error();
    return std::optional<std::string>(std::move(*standing));
}

kit::Expected<bool> ReplayRoutes::mayChange(const std::string& player, const std::string& owner,
                                            const std::string& identifier) {
    if (player == owner) return true;
    auto matchID = matchOfReplay(owner, identifier);
    if (!matchID) return matchID.error();
    // With no match naming the replay, only the owner may change it.
    if (!*matchID) return false;
    auto matches = desk_.run([&](matchservice::MatchRules& rules) { return rules.matchesForPlayer(player); });
    if (!matches) return matches.error();
    // True when the bound match is among player's own matches and owner plays in it too.
    return std::any_of(matches->begin(), matches->end(), [&](const kit::TurnBasedMatch& match) {
        return match.matchID == **matchID && match.indexOfPlayer(owner);
    });
}

kit::Expected<std::optional<std::string>> ReplayRoutes::ownerFor(const std::string& player,
                                                                  const std::string& identifier) {
    auto naming = shelf_.naming(identifier);
    if (!naming) return naming.error();
    // No naming is kept: the shelf's first claimant is the owner, and player must be that one or
    // their opponent.
    if (!*naming) {
        auto owner = shelf_.claim(identifier, player);
        if (!owner) return owner.error();
        auto allowed = mayChange(player, *owner, identifier);
        if (!allowed) return allowed.error();
        return *allowed ? std::optional(std::move(*owner)) : std::nullopt;
    }
    const auto& [matchID, namer] = **naming;
    if (player == namer) return std::optional(namer);
    auto match = desk_.run([&](matchservice::MatchRules& rules) { return rules.loadMatch(player, matchID); });
    // If player can load the match, the namer is owner only when the namer plays in it.
    if (match) return match->indexOfPlayer(namer) ? std::optional(namer) : std::nullopt;
    // A match gone (both players removed it) is its namer's alone.
    if (kit::isMatchServiceError(match.error(), Code::NotParticipant) ||
        kit::isMatchServiceError(match.error(), Code::NotFound))
        return std::optional<std::string>();
    // Other errors pass on instead of reading as a refusal.
    return match.error();
}

kit::Expected<Reply> ReplayRoutes::upload(const std::string& playerID, const httplib::Request& request) {
    const std::string identifier = request.matches[1];
    if (!ReplayShelf::isValidIdentifier(identifier))
        return HttpAnswers::badRequest("A replay identifier is seventeen digits");
    // The body must parse, yet request.body is what gets stored, byte for byte.
    if (auto body = HttpAnswers::bodyOf(request); !body) return body.error();
    auto owner = ownerFor(playerID, identifier);
    if (!owner) return owner.error();
    if (!*owner)
        return kit::matchServiceError(Code::NotParticipant, "Only the players of its match change a replay");
    auto writer = shelf_.writerOf(identifier);
    if (!writer) return writer.error();
    // The two players of a match each upload their own record of one game: create-only keeps a player
    // from replacing what that same player stored, never from replacing what the other one put there
    // first (else a player could lock the other out of the replay, and out of the turns that wait
    // for its upload).
    const bool storedByTheOther = *writer && **writer != playerID;
    // E.g. A stored it, then B sends If-None-Match: * and replaces it; A sending * again while A
    // is the writer gets 412.
    const bool createOnly = request.get_header_value("If-None-Match") == "*" && !storedByTheOther;
    auto stored = shelf_.store(identifier, **owner, playerID, request.body, createOnly);
    if (!stored) return stored.error();
    // false means createOnly found a document there already.
    if (!*stored)
        return Reply{412, kit::MatchJson::toJson(kit::matchServiceError(
                              Code::InvalidState, "A replay is stored under this identifier already"))};
    return HttpAnswers::noContent();
}

void ReplayRoutes::download(const std::string& identifier, httplib::Response& response) {
    // An invalid identifier counts as absent; both answer NotFound before any read.
    const auto bytes = ReplayShelf::isValidIdentifier(identifier) ? shelf_.documentBytes(identifier) : std::nullopt;
    if (!bytes) return HttpAnswers::sendError(response, notAnIdentifier());
    // Room first: a reader that finds none never reads the document into memory.
    auto share = answers_.take(*bytes);
    if (!share) return HttpAnswers::sendBusy(response);
    // A document gone since its size was read is answered NotFound too.
    auto document = shelf_.document(identifier);
    if (!document) return HttpAnswers::sendError(response, document.error());
    if (!*document) return HttpAnswers::sendError(response, notAnIdentifier());
    response.status = 200;
    HttpAnswers::sendHeld(response, std::move(**document), kJsonType, std::move(share));
}

void ReplayRoutes::install(RouteTable& routes) {
    routes.put(kReplayPath, [this](const std::string& playerID, const httplib::Request& request) {
        return upload(playerID, request);
    });
    // Put straight on the server rather than through RouteTable, so reading needs no token.
    routes.server().Get(kReplayPath, [this](const httplib::Request& request, httplib::Response& response) {
        download(request.matches[1], response);
    });
    // An empty page path leaves the page and its document route unregistered.
    if (!page_.empty()) installPage(routes.server());
}

void ReplayRoutes::installPage(httplib::Server& server) {
    server.Get(kPageDocumentPath, [this](const httplib::Request& request, httplib::Response& response) {
        download(request.matches[1], response);
        // Only successful answers are marked no-cache.
        if (response.status == 200) response.set_header("Cache-Control", "no-cache");
    });
    server.Get("/replay", [](const httplib::Request&, httplib::Response& response) {
        // The file route below answers /replay/ with index.html.
        response.set_redirect("/replay/");
    });
    server.Get(
        R"(/replay/([a-z]*\.?[a-z]*))", [this](const httplib::Request& request, httplib::Response& response) {
            std::string name = request.matches[1];
            if (name.empty()) name = "index.html";
            auto file = pageFiles().find(name);
            auto text = file == pageFiles().end() ? kit::Expected<std::string>(notAnIdentifier())
                                                  : kit::readTextFile(page_ / name, kMaximumPageFileBytes);
            // Unknown names and failed reads both answer 404.
            if (!text) {
                response.status = 404;
                return HttpAnswers::fillEmptyError(response);
            }
            response.set_content(*text, file->second);
        });
}

} // namespace velmora::matchd
