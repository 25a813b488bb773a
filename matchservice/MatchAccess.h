// Who may read and change a match: a player reads its own matches, time-outs applied first, and
// changes one only as the version it read, in one transaction that checks and writes it. A write starts
// from that version as this process last read or wrote it, when it did, rather than reading it again.
#pragma once

#include "kit/foundation/Expected.h"
#include "matchservice/MatchDatabase.h"
#include "matchservice/MatchListPage.h"
#include "matchservice/MatchRulesOptions.h"
#include "matchservice/RecentMatches.h"
#include "matchservice/TurnTimeouts.h"
#include "matchservice/WriteScope.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::matchservice {

class MatchAccess {
public:
    // Changes the match as stored, inside the write's transaction.
    using Change = std::function<kit::Expected<void>(StoredMatch&, std::vector<MatchEvent>&, WriteScope&)>;
    // The version of a match whose new data the referee already found legal for the writer.
    using Vetted = std::optional<std::int64_t>;

    MatchAccess(MatchDatabase& database, const MatchRulesOptions& options, TurnTimeouts& timeouts)
        : database_(database)
        , options_(options)
        , timeouts_(timeouts) {}

    // The player's matches not removed by it, time-outs applied first.
    kit::Expected<std::vector<kit::TurnBasedMatch>> matchesForPlayer(const std::string& player);
    // The same a page at a time: the page after `after` (0 for the first, else an earlier page's
    // `next`), within `bounds`. A page holds a match whenever any follows.
    kit::Expected<MatchListPage> matchesForPlayer(const std::string& player, std::int64_t after,
                                                  const MatchPageBounds& bounds);
    kit::Expected<kit::TurnBasedMatch> loadMatch(const std::string& player, const std::string& matchID);
    // Takes the match off the player's list; only once it is over for that player. Touches nobody
    // else's view of the match, so it needs no version.
    kit::Expected<void> remove(const std::string& player, const std::string& matchID);

    // New match data a write brings, and where the referee's look at it is kept: the version of the
    // match on which it found the data legal for the writer.
    struct Vetting {
        const std::vector<std::uint8_t>& data;
        Vetted& vetted;
    };

    // With a vetting, the referee looks at its data before the write transaction, on the match as
    // read, so the transaction (one writer at a time) holds no decoding; the look stands while the
    // stored match is still that version.
    kit::Expected<kit::TurnBasedMatch> write(const std::string& player, const kit::TurnBasedMatch& read,
                                             const Change& change,
                                             std::optional<Vetting> vetting = std::nullopt);
    // The referee's word on `data` as the next state of the player's match; nothing without a referee.
    kit::Expected<void> checkPlays(const StoredMatch& stored, const std::string& player,
                                   const std::vector<std::uint8_t>& data, const Vetted& vetted = {}) const;

private:
    // The match as the player lists it, time-outs applied; none when the player removed it.
    kit::Expected<std::optional<kit::TurnBasedMatch>> listed(const std::string& player, const StoredMatch& stored);
    // The write from `seen`, the match as stored at the version the player read.
    kit::Expected<kit::TurnBasedMatch> writeFrom(const StoredMatch& seen, const std::string& player,
                                                 const kit::TurnBasedMatch& read, const Change& change,
                                                 const std::optional<Vetting>& vetting);

    MatchDatabase& database_;
    const MatchRulesOptions& options_;
    TurnTimeouts& timeouts_;
    RecentMatches recent_;
};

} // namespace velmora::matchservice
