// The routes of replays: participants upload a match's replay document with their token, anyone with
// its identifier reads it, and the replay page that shared links open is served beside them.
#pragma once

#include "server/limits/AnswerBudget.h"
#include "server/matches/MatchDesk.h"
#include "server/matches/ReplayShelf.h"
#include "server/routes/RouteTable.h"

#include <filesystem>
#include <optional>
#include <string>

namespace velmora::matchd {

class ReplayRoutes {
public:
    // `page` holds the replay page's files; none served when it is empty. A document read takes its
    // size from `answers` first.
    ReplayRoutes(MatchDesk& desk, ReplayShelf& shelf, AnswerBudget& answers, std::filesystem::path page);
    void install(RouteTable& routes);

private:
    kit::Expected<Reply> upload(const std::string& playerID, const httplib::Request& request);
    // The stored document, the bytes as uploaded: parsed and written again it would take many times
    // its size while built, which many readers at once multiply.
    void download(const std::string& identifier, httplib::Response& response);
    // The replay's owner, when `player` may change it: the player whose match named it first in its
    // first data, and the other player of that match. A replay no match named that way (one of a
    // local game, or named before namings were kept) goes by who first stored it.
    kit::Expected<std::optional<std::string>> ownerFor(const std::string& player, const std::string& identifier);
    // Whether `player` may change what `owner` first stored: the same player, or the other player of
    // the match the replay belongs to.
    kit::Expected<bool> mayChange(const std::string& player, const std::string& owner,
                                  const std::string& identifier);
    // The owner's earliest match whose data names the replay, bound to it on first use: match data is
    // written by the players, so a later match naming the replay must not take it over.
    kit::Expected<std::optional<std::string>> matchOfReplay(const std::string& owner, const std::string& identifier);
    void installPage(httplib::Server& server);

    MatchDesk& desk_;
    ReplayShelf& shelf_;
    AnswerBudget& answers_;
    std::filesystem::path page_;
};

} // namespace velmora::matchd
