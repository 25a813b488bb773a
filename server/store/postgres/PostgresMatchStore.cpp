#include "server/store/postgres/PostgresMatchStore.h"

#include "matchservice/MatchRecord.h"
#include "matchservice/PendingTimeouts.h"
#include "kit/gamekit/MatchServiceError.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace matchd {

using kit::Expected;
using kit::MatchServiceErrorCode;
using P = PostgresParameter;

namespace {

// Any fixed number, the same in every process: only one of them makes the tables at a time.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7305142)";

// Order by "C" collation where SQLite compares bytes, so both stores list alike.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (id TEXT PRIMARY KEY, alias TEXT NOT NULL, display_name TEXT NOT NULL);
CREATE UNIQUE INDEX IF NOT EXISTS players_by_alias ON players (lower(alias));
CREATE TABLE IF NOT EXISTS matches (id TEXT PRIMARY KEY, position BIGSERIAL, version BIGINT NOT NULL,
                                    record TEXT NOT NULL, data BYTEA NOT NULL);
CREATE TABLE IF NOT EXISTS scores (leaderboard TEXT NOT NULL, player_id TEXT NOT NULL, value BIGINT NOT NULL,
                                   PRIMARY KEY (leaderboard, player_id));
CREATE TABLE IF NOT EXISTS friends (a TEXT NOT NULL, b TEXT NOT NULL, PRIMARY KEY (a, b));
CREATE TABLE IF NOT EXISTS friend_requests (position BIGSERIAL, sender TEXT NOT NULL, sender_alias TEXT NOT NULL,
                                            recipient TEXT NOT NULL, message TEXT NOT NULL,
                                            PRIMARY KEY (sender, recipient));
CREATE TABLE IF NOT EXISTS events (id BIGSERIAL PRIMARY KEY, recipient TEXT NOT NULL, kind INTEGER NOT NULL,
                                   match_id TEXT NOT NULL, became_active BOOLEAN NOT NULL);
CREATE INDEX IF NOT EXISTS events_by_recipient ON events (recipient, id);
)";

// Who sits in which match, and which matches wait for an opponent: kept with every match write so
// listing and matchmaking read only the rows they answer.
const char* kIndexSchema = R"(
CREATE TABLE match_seats (player_id TEXT NOT NULL, match_id TEXT NOT NULL, PRIMARY KEY (player_id, match_id));
CREATE INDEX match_seats_by_match ON match_seats (match_id);
CREATE TABLE waiting_matches (match_id TEXT PRIMARY KEY, player_group BIGINT NOT NULL,
                              creation_date DOUBLE PRECISION NOT NULL);
CREATE INDEX waiting_matches_by_group ON waiting_matches (player_group, creation_date);
)";

// When each open match's time-outs fall due (PendingTimeouts), so the sweep reads only the matches
// with one due. Partial indexes: the many matches with none pending add nothing to them.
const char* kTimeoutColumns =
    "ALTER TABLE matches ADD COLUMN IF NOT EXISTS turn_deadline DOUBLE PRECISION, "
    "ADD COLUMN IF NOT EXISTS invited_since DOUBLE PRECISION";
const char* kTimeoutIndexes = R"(
CREATE INDEX matches_by_turn_deadline ON matches (turn_deadline, id) WHERE turn_deadline IS NOT NULL;
CREATE INDEX matches_by_invitation ON matches (invited_since, id) WHERE invited_since IS NOT NULL;
)";

std::string realText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

P real(double value) {
    return P::text(realText(value));
}

// Empty for none: the statements read it as NULLIF($n, '')::double precision.
P optionalReal(const std::optional<double>& value) {
    return P::text(value ? realText(*value) : std::string());
}

// An array literal of numbers, NULL for none.
P realArray(const std::vector<std::optional<double>>& values) {
    std::string literal = "{";
    for (const auto& value : values)
        literal += (literal.size() > 1 ? "," : "") + (value ? realText(*value) : std::string("NULL"));
    return P::text(literal + '}');
}

// The matches with a time-out of one kind pending before a time, a page at a time: (id, version,
// record, data, pending time).
const char* timeoutQuery(velmora::matchservice::TimeoutKind kind, bool pastPosition) {
    const auto query = [](const std::string& column, bool past) {
        return "SELECT id, version, record, data, " + column + " FROM matches WHERE " + column + " < $1" +
               (past ? " AND (" + column + ", id) > ($2, $3) ORDER BY " + column + ", id LIMIT $4"
                     : " ORDER BY " + column + ", id LIMIT $2");
    };
    static const std::string queries[2][2] = {{query("invited_since", false), query("invited_since", true)},
                                              {query("turn_deadline", false), query("turn_deadline", true)}};
    return queries[kind == velmora::matchservice::TimeoutKind::Turn][pastPosition].c_str();
}

// The seated players as the update's statement lists the stored ones (byte order, one separator; empty
// for none), so an unchanged set is told in the same round trip.
P seatsKey(const velmora::matchservice::StoredMatch& stored) {
    std::vector<std::string> players;
    for (const auto& participant : stored.match.participants)
        if (participant.playerID) players.push_back(*participant.playerID);
    std::sort(players.begin(), players.end());
    players.erase(std::unique(players.begin(), players.end()), players.end());
    std::string key;
    for (const auto& player : players)
        key += (key.empty() ? "" : "\x1f") + player;
    return P::text(key);
}

// Of a match write's values ($4 its id, $6 its seats key, $7-$9 its waiting state): whether the match's
// index rows still hold its seats and its waiting state, so a write that keeps both writes no index row.
const std::string kSeatsKept = "(SELECT string_agg(player_id, chr(31) ORDER BY player_id COLLATE \"C\") "
                               "FROM match_seats WHERE match_id = $4) IS NOT DISTINCT FROM NULLIF($6::text, '')";
const std::string kWaitingKept = "CASE WHEN $7::boolean THEN EXISTS (SELECT 1 FROM waiting_matches "
                                 "WHERE match_id = $4 AND player_group = $8::bigint "
                                 "AND creation_date = $9::double precision) "
                                 "ELSE NOT EXISTS (SELECT 1 FROM waiting_matches WHERE match_id = $4) END";

// Of a match write's values ($10-$11): when its time-outs fall due.
const std::string kSetPendingTimeouts = "turn_deadline = NULLIF($10, '')::double precision, "
                                        "invited_since = NULLIF($11, '')::double precision ";

// One round trip writes the row and reads its index as it stood.
const std::string kUpdateMatch = "WITH updated AS (UPDATE matches SET version = $1, record = $2, data = $3, " +
                                 kSetPendingTimeouts + "WHERE id = $4 AND version = $5 RETURNING id) "
                                 "SELECT (SELECT count(*) FROM updated), " +
                                 kSeatsKept + ", " + kWaitingKept;

// A match write with its events in one statement: the events go in only when the match row was
// written, and the row only when its version is the expected one and its index stays as it is (else the
// index changes too, which this statement does not write). The second column tells a stale version
// from a changed index.
// Sent alone it runs at READ COMMITTED, not SERIALIZABLE, which is safe for two reasons:
// - Its index subqueries read the seats and waiting state as they stood when it began, but its UPDATE,
//   finding the row changed by a writer it waited for, checks the version again on that writer's row.
//   Every change of seats or waiting state raises the version (a write that keeps it is refused,
//   versionKept), so a change that raced this statement makes it find another version and write nothing.
// - It is sent alone only as its transaction's first statement (runAsWholeTransaction): no earlier read
//   of the transaction, in a snapshot of its own, can have gone stale under it.
const std::string kUpdateMatchWithEvents =
    "WITH updated AS (UPDATE matches SET version = $1, record = $2, data = $3, " + kSetPendingTimeouts +
    "WHERE id = $4 AND version = $5 AND " + kSeatsKept + " AND " + kWaitingKept + " RETURNING id), "
    "added AS (INSERT INTO events (recipient, kind, match_id, became_active) "
    "SELECT e.recipient, e.kind, e.match_id, e.became_active FROM updated CROSS JOIN "
    "unnest($12::text[], $13::integer[], $14::text[], $15::boolean[]) WITH ORDINALITY "
    "AS e(recipient, kind, match_id, became_active, position) ORDER BY e.position) "
    "SELECT (SELECT count(*) FROM updated), EXISTS (SELECT 1 FROM matches WHERE id = $4 AND version = $5)";

// An array literal of text values, each quoted.
P textArray(const std::vector<std::string>& values) {
    std::string literal = "{";
    for (const auto& value : values) {
        if (literal.size() > 1) literal += ',';
        literal += '"';
        for (const char c : value) {
            if (c == '"' || c == '\\') literal += '\\';
            literal += c;
        }
        literal += '"';
    }
    return P::text(literal + '}');
}

// The events as the four arrays the one-statement write unnests, column by column.
std::vector<P> eventColumns(const std::vector<velmora::matchservice::MatchEvent>& events) {
    std::vector<std::string> recipients;
    std::vector<std::string> matchIDs;
    std::string kinds = "{";
    std::string becameActive = "{";
    for (const auto& event : events) {
        recipients.push_back(event.recipientID);
        matchIDs.push_back(event.matchID);
        if (kinds.size() > 1) kinds += ',';
        kinds += std::to_string(static_cast<int>(event.kind));
        if (becameActive.size() > 1) becameActive += ',';
        becameActive += event.becameActive ? 't' : 'f';
    }
    return {textArray(recipients), P::text(kinds + '}'), textArray(matchIDs), P::text(becameActive + '}')};
}

// $1-$11 of a match write over `expectedVersion`, as both match updates number them.
std::vector<P> matchWriteParameters(const velmora::matchservice::StoredMatch& stored, std::int64_t expectedVersion) {
    const auto pending = velmora::matchservice::PendingTimeouts::of(stored.match);
    return {P::integer(stored.match.version),
            P::text(velmora::matchservice::MatchRecord::recordOf(stored)),
            P::bytes(stored.match.matchData),
            P::text(stored.match.matchID),
            P::integer(expectedVersion),
            seatsKey(stored),
            P::boolean(stored.match.status == kit::MatchStatus::Matching),
            P::integer(stored.playerGroup),
            real(stored.match.creationDate),
            optionalReal(pending.turnDeadline),
            optionalReal(pending.invitedSince)};
}

// A match write that does not raise the version: kUpdateMatchWithEvents is safe alone only while every
// change of seats or waiting state comes with a new version, so no write may keep it.
bool versionKept(const velmora::matchservice::StoredMatch& stored, std::int64_t expectedVersion) {
    return stored.match.version <= expectedVersion;
}

kit::Error refusedVersionKept() {
    return kit::matchServiceError(MatchServiceErrorCode::Storage, "A match write that keeps its version");
}

Expected<velmora::matchservice::StoredMatch> matchInRow(const PostgresResult& rows, int row) {
    const auto record = rows.text(row, 2);
    if (record.size() > velmora::matchservice::MatchRecord::kMaximumRecordBytes)
        return kit::matchServiceError(MatchServiceErrorCode::Storage, "A match record is too large");
    try {
        auto stored = velmora::matchservice::MatchRecord::matchFromRecord(rows.text(row, 0),
                                                                          rows.integer(row, 1), record);
        stored.match.matchData = rows.bytes(row, 3);
        return stored;
    } catch (const std::exception&) {
        return kit::matchServiceError(MatchServiceErrorCode::Storage, "A match record is damaged");
    }
}

// Rows of (id, version, record, data).
Expected<std::vector<velmora::matchservice::StoredMatch>> matchesIn(const Expected<PostgresResult>& rows) {
    if (!rows) return rows.error();
    std::vector<velmora::matchservice::StoredMatch> matches;
    for (int row = 0; row < rows->rows(); ++row) {
        // A damaged row is skipped; it stays unreadable for everyone rather than blocking every list.
        if (auto stored = matchInRow(*rows, row)) matches.push_back(std::move(*stored));
    }
    return matches;
}

} // namespace

Expected<std::unique_ptr<PostgresMatchStore>> PostgresMatchStore::open(const std::string& url) {
    auto connection = PostgresConnection::open(url);
    if (!connection) return connection.error();
    std::unique_ptr<PostgresMatchStore> store(new PostgresMatchStore(std::move(*connection)));
    auto schema = store->transaction([&]() -> Expected<void> {
        if (auto locked = store->runScript(kSchemaLock); !locked) return locked;
        return store->makeTables();
    });
    if (!schema) return schema.error();
    return store;
}

Expected<void> PostgresMatchStore::makeTables() {
    if (auto made = runScript(kSchema); !made) return made;
    if (auto seats = makeSeatIndex(); !seats) return seats;
    return makeTimeoutIndex();
}

Expected<void> PostgresMatchStore::makeSeatIndex() {
    auto indexed = run("SELECT to_regclass('match_seats') IS NOT NULL");
    if (!indexed) return indexed.error();
    if (indexed->boolean(0, 0)) return {};
    // A database from before the index: build it once from the matches it holds.
    if (auto made = runScript(kIndexSchema); !made) return made;
    auto all = allMatches();
    if (!all) return all.error();
    for (const auto& stored : *all)
        if (auto added = index(stored); !added) return added;
    return {};
}

Expected<void> PostgresMatchStore::makeTimeoutIndex() {
    // Asked of the catalog as it is now, not of the transaction's snapshot, which was taken before the
    // schema lock was: a process that waited on the lock finds what the one before it made. The index
    // is made last, so it stands for all of it.
    auto made = run("SELECT to_regclass('matches_by_turn_deadline') IS NOT NULL");
    if (!made) return made.error();
    if (made->boolean(0, 0)) return {};
    // A database from before the columns: fill them once from the matches it holds, then index them.
    if (auto added = runScript(kTimeoutColumns); !added) return added;
    if (auto filled = fillPendingTimeouts(); !filled) return filled;
    return runScript(kTimeoutIndexes);
}

Expected<void> PostgresMatchStore::fillPendingTimeouts() {
    // A page of records at a time, without their data: memory stays flat however many matches there are.
    constexpr std::int64_t kPage = 500;
    std::int64_t after = 0;
    for (;;) {
        auto page = run("SELECT position, id, version, record FROM matches WHERE position > $1 "
                        "ORDER BY position LIMIT $2",
                        {P::integer(after), P::integer(kPage)});
        if (!page) return page.error();
        std::vector<std::string> matchIDs;
        std::vector<std::optional<double>> turnDeadlines;
        std::vector<std::optional<double>> invitedSince;
        for (int row = 0; row < page->rows(); ++row) {
            after = page->integer(row, 0);
            const auto record = page->text(row, 3);
            if (record.size() > velmora::matchservice::MatchRecord::kMaximumRecordBytes) continue;
            try {
                const auto stored = velmora::matchservice::MatchRecord::matchFromRecord(
                    page->text(row, 1), page->integer(row, 2), record);
                const auto pending = velmora::matchservice::PendingTimeouts::of(stored.match);
                if (!pending.turnDeadline && !pending.invitedSince) continue;
                matchIDs.push_back(stored.match.matchID);
                turnDeadlines.push_back(pending.turnDeadline);
                invitedSince.push_back(pending.invitedSince);
            } catch (const std::exception&) {
                // A damaged record stays unread, as everywhere else.
            }
        }
        if (!matchIDs.empty()) {
            auto updated = run("UPDATE matches m SET turn_deadline = u.turn_deadline, invited_since = u.invited_since "
                               "FROM unnest($1::text[], $2::double precision[], $3::double precision[]) "
                               "AS u(id, turn_deadline, invited_since) WHERE m.id = u.id",
                               {textArray(matchIDs), realArray(turnDeadlines), realArray(invitedSince)});
            if (!updated) return updated.error();
        }
        if (page->rows() < kPage) return {};
    }
}

Expected<void> PostgresMatchStore::index(const velmora::matchservice::StoredMatch& stored) {
    if (auto dropped = dropFromIndex(stored.match.matchID); !dropped) return dropped;
    for (const auto& participant : stored.match.participants) {
        if (!participant.playerID) continue;
        auto seat = run("INSERT INTO match_seats (player_id, match_id) VALUES ($1, $2) ON CONFLICT DO NOTHING",
                        {P::text(*participant.playerID), P::text(stored.match.matchID)});
        if (!seat) return seat.error();
    }
    if (stored.match.status != kit::MatchStatus::Matching) return {};
    auto waiting = run("INSERT INTO waiting_matches (match_id, player_group, creation_date) VALUES ($1, $2, $3)",
                       {P::text(stored.match.matchID), P::integer(stored.playerGroup),
                        real(stored.match.creationDate)});
    if (!waiting) return waiting.error();
    return {};
}

Expected<void> PostgresMatchStore::dropFromIndex(const std::string& matchID) {
    for (const char* sql : {"DELETE FROM match_seats WHERE match_id = $1", "DELETE FROM waiting_matches WHERE match_id = $1"})
        if (auto dropped = run(sql, {P::text(matchID)}); !dropped) return dropped.error();
    return {};
}

PostgresMatchStore::PostgresMatchStore(std::unique_ptr<PostgresConnection> connection)
    : engine_(std::move(connection)) {}

Expected<void> PostgresMatchStore::transaction(const std::function<Expected<void>()>& work) {
    return engine_.transaction(work);
}

Expected<std::optional<velmora::matchservice::StoredMatch>>
PostgresMatchStore::match(const std::string& matchID) {
    auto rows = run("SELECT id, version, record, data FROM matches WHERE id = $1", {P::text(matchID)});
    if (!rows) return rows.error();
    if (rows->rows() == 0) return std::optional<velmora::matchservice::StoredMatch>();
    auto stored = matchInRow(*rows, 0);
    if (!stored) return stored.error();
    return std::optional<velmora::matchservice::StoredMatch>(std::move(*stored));
}

Expected<std::vector<velmora::matchservice::StoredMatch>> PostgresMatchStore::allMatches() {
    return matchesIn(run("SELECT id, version, record, data FROM matches ORDER BY position"));
}

Expected<std::vector<velmora::matchservice::StoredMatch>>
PostgresMatchStore::matchesOfPlayer(const std::string& playerID) {
    return matchesIn(run("SELECT m.id, m.version, m.record, m.data FROM match_seats s "
                         "JOIN matches m ON m.id = s.match_id WHERE s.player_id = $1 ORDER BY m.position",
                         {P::text(playerID)}));
}

Expected<velmora::matchservice::MatchesWithTimeout> PostgresMatchStore::matchesWithTimeoutBefore(
    velmora::matchservice::TimeoutKind kind, double before,
    const std::optional<velmora::matchservice::TimeoutPosition>& after, std::size_t limit) {
    std::vector<P> parameters{real(before)};
    if (after) {
        parameters.push_back(real(after->time));
        parameters.push_back(P::text(after->matchID));
    }
    parameters.push_back(P::integer(static_cast<std::int64_t>(limit)));
    auto rows = run(timeoutQuery(kind, after.has_value()), parameters);
    if (!rows) return rows.error();
    velmora::matchservice::MatchesWithTimeout page;
    for (int row = 0; row < rows->rows(); ++row) {
        // A damaged row is skipped; it stays unreadable for everyone, and the next page starts past it.
        if (auto stored = matchInRow(*rows, row)) page.matches.push_back(std::move(*stored));
    }
    if (rows->rows() > 0 && static_cast<std::size_t>(rows->rows()) == limit) {
        const int last = rows->rows() - 1;
        page.next = velmora::matchservice::TimeoutPosition{rows->real(last, 4), rows->text(last, 0)};
    }
    return page;
}

Expected<std::vector<velmora::matchservice::StoredMatch>>
PostgresMatchStore::matchesOfPlayerWithoutData(const std::string& playerID) {
    return matchesIn(run("SELECT m.id, m.version, m.record, ''::bytea FROM match_seats s "
                         "JOIN matches m ON m.id = s.match_id WHERE s.player_id = $1 ORDER BY m.position",
                         {P::text(playerID)}));
}

Expected<velmora::matchservice::PlayerMatchPage>
PostgresMatchStore::matchesOfPlayerAfter(const std::string& playerID, std::int64_t position,
                                         const velmora::matchservice::MatchPageBounds& bounds) {
    // The candidates are picked by position alone; a row past the page's bytes comes without its record
    // and data, only to tell that more follow, so an answer holds no more than the page.
    auto rows = run("SELECT id, version, CASE WHEN within THEN record END, CASE WHEN within THEN data END, "
                    "position, within FROM (SELECT m.id, m.version, m.record, m.data, m.position, "
                    "SUM(octet_length(m.record) + octet_length(m.data)) OVER (ORDER BY m.position) "
                    "- (octet_length(m.record) + octet_length(m.data)) < $4 AS within FROM matches m "
                    "WHERE m.id IN (SELECT s.match_id FROM match_seats s JOIN matches p ON p.id = s.match_id "
                    "WHERE s.player_id = $1 AND p.position > $2 ORDER BY p.position LIMIT $3)) page "
                    "ORDER BY position",
                    {P::text(playerID), P::integer(position),
                     P::integer(static_cast<std::int64_t>(bounds.matches + 1)),
                     P::integer(static_cast<std::int64_t>(bounds.bytes))});
    if (!rows) return rows.error();
    velmora::matchservice::PlayerMatchPage page;
    std::int64_t last = position;
    for (int row = 0; row < rows->rows(); ++row) {
        // The first row is always within: nothing comes before it.
        if (static_cast<std::size_t>(row) == bounds.matches || !rows->boolean(row, 5)) {
            page.next = last;
            break;
        }
        last = rows->integer(row, 4);
        // A damaged row is skipped, as in every list.
        if (auto stored = matchInRow(*rows, row)) page.matches.push_back(std::move(*stored));
    }
    return page;
}

Expected<std::vector<std::string>> PostgresMatchStore::waitingMatchIDs(int playerGroup,
                                                                       const std::string& excludedPlayer,
                                                                       std::size_t limit) {
    auto rows = run("SELECT w.match_id FROM waiting_matches w WHERE w.player_group = $1 AND NOT EXISTS "
                    "(SELECT 1 FROM match_seats s WHERE s.player_id = $2 AND s.match_id = w.match_id) "
                    "ORDER BY w.creation_date, w.match_id COLLATE \"C\" LIMIT $3",
                    {P::integer(playerGroup), P::text(excludedPlayer), P::integer(static_cast<std::int64_t>(limit))});
    if (!rows) return rows.error();
    std::vector<std::string> ids;
    for (int row = 0; row < rows->rows(); ++row)
        ids.push_back(rows->text(row, 0));
    return ids;
}

Expected<void> PostgresMatchStore::insertMatchWithIndex(const velmora::matchservice::StoredMatch& stored) {
    const auto pending = velmora::matchservice::PendingTimeouts::of(stored.match);
    auto done = run("INSERT INTO matches (id, version, record, data, turn_deadline, invited_since) VALUES "
                    "($1, $2, $3, $4, NULLIF($5, '')::double precision, NULLIF($6, '')::double precision)",
                    {P::text(stored.match.matchID), P::integer(stored.match.version),
                     P::text(velmora::matchservice::MatchRecord::recordOf(stored)),
                     P::bytes(stored.match.matchData), optionalReal(pending.turnDeadline),
                     optionalReal(pending.invitedSince)});
    if (!done) return done.error();
    return index(stored);
}

Expected<bool> PostgresMatchStore::updateMatchWithIndex(const velmora::matchservice::StoredMatch& stored, std::int64_t expectedVersion) {
    if (versionKept(stored, expectedVersion)) return refusedVersionKept();
    // A turn leaves the seats and the waiting state as they were, so most updates write no index row:
    // rewriting them each time made concurrent turns of different matches give each other up as
    // serialization conflicts.
    auto done = run(kUpdateMatch.c_str(), matchWriteParameters(stored, expectedVersion));
    if (!done) return done.error();
    if (done->integer(0, 0) != 1) return false;
    const bool seatsKept = done->boolean(0, 1);
    const bool waitingKept = done->boolean(0, 2);
    if (seatsKept && waitingKept) return true;
    if (auto indexed = index(stored); !indexed) return indexed.error();
    return true;
}

Expected<void> PostgresMatchStore::deleteMatchWithIndex(const std::string& matchID) {
    auto done = run("DELETE FROM matches WHERE id = $1", {P::text(matchID)});
    if (!done) return done.error();
    return dropFromIndex(matchID);
}

Expected<std::optional<kit::GamePlayer>> PostgresMatchStore::onePlayer(const char* sql,
                                                                       const std::string& key) {
    auto rows = run(sql, {P::text(key)});
    if (!rows) return rows.error();
    if (rows->rows() == 0) return std::optional<kit::GamePlayer>();
    return std::optional<kit::GamePlayer>(
        kit::GamePlayer{rows->text(0, 0), rows->text(0, 1), rows->text(0, 2), false});
}

Expected<std::optional<kit::GamePlayer>> PostgresMatchStore::player(const std::string& playerID) {
    return onePlayer("SELECT id, alias, display_name FROM players WHERE id = $1", playerID);
}

Expected<std::optional<kit::GamePlayer>> PostgresMatchStore::playerWithAlias(const std::string& alias) {
    return onePlayer("SELECT id, alias, display_name FROM players WHERE lower(alias) = lower($1)", alias);
}

Expected<void> PostgresMatchStore::insertPlayer(const kit::GamePlayer& player) {
    auto done = run("INSERT INTO players (id, alias, display_name) VALUES ($1, $2, $3)",
                    {P::text(player.playerID), P::text(player.alias), P::text(player.displayName)});
    if (!done) return done.error();
    return {};
}

Expected<std::optional<std::int64_t>> PostgresMatchStore::score(const std::string& leaderboardID,
                                                                const std::string& playerID) {
    auto rows = run("SELECT value FROM scores WHERE leaderboard = $1 AND player_id = $2",
                    {P::text(leaderboardID), P::text(playerID)});
    if (!rows) return rows.error();
    if (rows->rows() == 0) return std::optional<std::int64_t>();
    return std::optional<std::int64_t>(rows->integer(0, 0));
}

Expected<void> PostgresMatchStore::setScore(const std::string& leaderboardID, const std::string& playerID,
                                            std::int64_t value) {
    auto done = run("INSERT INTO scores (leaderboard, player_id, value) VALUES ($1, $2, $3) "
                    "ON CONFLICT (leaderboard, player_id) DO UPDATE SET value = excluded.value",
                    {P::text(leaderboardID), P::text(playerID), P::integer(value)});
    if (!done) return done.error();
    return {};
}

Expected<std::vector<kit::LeaderboardScore>> PostgresMatchStore::scores(const std::string& leaderboardID) {
    auto rows = run("SELECT player_id, value FROM scores WHERE leaderboard = $1 "
                    "ORDER BY value DESC, player_id COLLATE \"C\"",
                    {P::text(leaderboardID)});
    if (!rows) return rows.error();
    std::vector<kit::LeaderboardScore> scores;
    for (int row = 0; row < rows->rows(); ++row)
        scores.push_back({leaderboardID, rows->text(row, 0), rows->integer(row, 1), scores.size() + 1});
    return scores;
}

Expected<std::vector<std::string>> PostgresMatchStore::friendsOf(const std::string& playerID) {
    auto rows = run("SELECT b FROM friends WHERE a = $1 ORDER BY b COLLATE \"C\"", {P::text(playerID)});
    if (!rows) return rows.error();
    std::vector<std::string> friends;
    for (int row = 0; row < rows->rows(); ++row)
        friends.push_back(rows->text(row, 0));
    return friends;
}

Expected<void> PostgresMatchStore::addFriendship(const std::string& a, const std::string& b) {
    auto done = run("INSERT INTO friends (a, b) VALUES ($1, $2), ($2, $1) ON CONFLICT DO NOTHING",
                    {P::text(a), P::text(b)});
    if (!done) return done.error();
    return {};
}

Expected<void> PostgresMatchStore::addFriendRequest(const kit::FriendRequest& request) {
    // A request sent again replaces the old one and moves to the end, as a new one would.
    auto done = run("INSERT INTO friend_requests (sender, sender_alias, recipient, message) "
                    "VALUES ($1, $2, $3, $4) ON CONFLICT (sender, recipient) DO UPDATE SET "
                    "sender_alias = excluded.sender_alias, message = excluded.message, position = DEFAULT",
                    {P::text(request.senderID), P::text(request.senderAlias), P::text(request.recipientID),
                     P::text(request.message)});
    if (!done) return done.error();
    return {};
}

Expected<std::vector<kit::FriendRequest>>
PostgresMatchStore::friendRequestsFor(const std::string& recipientID) {
    auto rows = run("SELECT sender, sender_alias, message FROM friend_requests WHERE recipient = $1 "
                    "ORDER BY position",
                    {P::text(recipientID)});
    if (!rows) return rows.error();
    std::vector<kit::FriendRequest> requests;
    for (int row = 0; row < rows->rows(); ++row)
        requests.push_back({rows->text(row, 0), rows->text(row, 1), recipientID, rows->text(row, 2)});
    return requests;
}

Expected<void> PostgresMatchStore::deleteFriendRequest(const std::string& senderID,
                                                       const std::string& recipientID) {
    auto done = run("DELETE FROM friend_requests WHERE sender = $1 AND recipient = $2",
                    {P::text(senderID), P::text(recipientID)});
    if (!done) return done.error();
    return {};
}

Expected<bool> PostgresMatchStore::updateMatchWithEvents(const velmora::matchservice::StoredMatch& stored,
                                                         std::int64_t expectedVersion,
                                                         const std::vector<velmora::matchservice::MatchEvent>& events) {
    if (versionKept(stored, expectedVersion)) return refusedVersionKept();
    // Alone, the statement is a transaction of its own: its UPDATE locks the row and checks the version
    // in its WHERE, so a write of the same match racing it waits, then finds another version.
    auto parameters = matchWriteParameters(stored, expectedVersion);
    for (auto& column : eventColumns(events))
        parameters.push_back(std::move(column));
    const auto rowWritten = [](const PostgresResult& done) { return done.integer(0, 0) == 1; };
    auto alone = engine_.runAsWholeTransaction(kUpdateMatchWithEvents.c_str(), parameters, rowWritten);
    if (!alone) return alone.error();
    // Sent inside the transaction: something of it went out before.
    if (!*alone) return IndexedMatchStore::updateMatchWithEvents(stored, expectedVersion, events);
    const auto& done = **alone;
    if (rowWritten(done)) return true;
    if (!done.boolean(0, 1)) return false;
    // The version is the one expected, but the index changes with the match: all of it in the transaction.
    return IndexedMatchStore::updateMatchWithEvents(stored, expectedVersion, events);
}

Expected<void> PostgresMatchStore::addEvent(const velmora::matchservice::MatchEvent& event) {
    // Only its success counts: it goes out with the transaction's next statement or its COMMIT.
    return runLater("INSERT INTO events (recipient, kind, match_id, became_active) VALUES ($1, $2, $3, $4)",
                    {P::text(event.recipientID), P::integer(static_cast<std::int64_t>(event.kind)),
                     P::text(event.matchID), P::boolean(event.becameActive)});
}

Expected<bool> PostgresMatchStore::hasEvents(const std::string& recipientID) {
    auto rows = run("SELECT 1 FROM events WHERE recipient = $1 LIMIT 1", {P::text(recipientID)});
    if (!rows) return rows.error();
    return rows->rows() > 0;
}

Expected<void> PostgresMatchStore::dropEvents(const std::string& recipientID, const std::string& matchID) {
    auto done = run("DELETE FROM events WHERE recipient = $1 AND match_id = $2",
                    {P::text(recipientID), P::text(matchID)});
    if (!done) return done.error();
    return {};
}

Expected<std::vector<velmora::matchservice::MatchEvent>>
PostgresMatchStore::takeEvents(const std::string& recipientID) {
    // One statement: two servers polling for one player never both get an event.
    auto rows = run("WITH taken AS (DELETE FROM events WHERE recipient = $1 "
                    "RETURNING id, kind, match_id, became_active) "
                    "SELECT kind, match_id, became_active FROM taken ORDER BY id",
                    {P::text(recipientID)});
    if (!rows) return rows.error();
    std::vector<velmora::matchservice::MatchEvent> events;
    for (int row = 0; row < rows->rows(); ++row)
        events.push_back({recipientID,
                          static_cast<velmora::matchservice::MatchEventKind>(rows->integer(row, 0)),
                          rows->text(row, 1), rows->boolean(row, 2)});
    return events;
}

} // namespace matchd
