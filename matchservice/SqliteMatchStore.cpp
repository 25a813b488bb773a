/*
 * Stores players, matches, scores, friends, friend requests and events in one SQLite file opened
 * by SqliteFile::openShared. open() creates the tables in a transaction. When the file predates
 * them, it also builds the match_seats and waiting_matches tables and the time-out columns from
 * the matches already stored. Every match write goes through insertMatchWithIndex,
 * updateMatchWithIndex or deleteMatchWithIndex, which keep the matches row and those derived
 * tables and columns in step. Statements are drawn from statements_, the cache tied to the one
 * connection db_. transaction() nests by depth, so only the outermost call begins and commits.
 */
#include "matchservice/SqliteMatchStore.h"

#include "kit/gamekit/MatchServiceError.h"
#include "matchservice/MatchRecord.h"
#include "matchservice/PendingTimeouts.h"
#include "matchservice/SqliteFile.h"
#include "matchservice/SqliteStatement.h"
#include "matchservice/StoreWork.h"

#include <sqlite3.h>

namespace velmora::matchservice {

using MatchRecord::kMaximumRecordBytes;
using MatchRecord::matchFromRecord;
using MatchRecord::recordOf;

namespace {

using Statement = SqliteStatement;

// The alias column is UNIQUE with NOCASE, so "Ann" and "ann" cannot both exist. friends holds each
// friendship in both directions, so friendsOf reads only column a. The events id is AUTOINCREMENT,
// so ordering by id gives arrival order, and the recipient index serves hasEvents and takeEvents.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (id TEXT PRIMARY KEY, alias TEXT NOT NULL UNIQUE COLLATE NOCASE,
                                    display_name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS matches (id TEXT PRIMARY KEY, version INTEGER NOT NULL, record TEXT NOT NULL,
                                    data BLOB);
CREATE TABLE IF NOT EXISTS scores (leaderboard TEXT NOT NULL, player_id TEXT NOT NULL, value INTEGER NOT NULL,
                                   PRIMARY KEY (leaderboard, player_id));
CREATE TABLE IF NOT EXISTS friends (a TEXT NOT NULL, b TEXT NOT NULL, PRIMARY KEY (a, b));
CREATE TABLE IF NOT EXISTS friend_requests (sender TEXT NOT NULL, sender_alias TEXT NOT NULL,
                                            recipient TEXT NOT NULL, message TEXT NOT NULL,
                                            PRIMARY KEY (sender, recipient));
CREATE TABLE IF NOT EXISTS events (id INTEGER PRIMARY KEY AUTOINCREMENT, recipient TEXT NOT NULL,
                                   kind INTEGER NOT NULL, match_id TEXT NOT NULL, became_active INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS events_by_recipient ON events (recipient, id);
)";

// Who sits in which match, and which matches wait for an opponent: kept with every match write so
// listing and matchmaking read only the rows they answer.
const char* kIndexSchema = R"(
CREATE TABLE match_seats (player_id TEXT NOT NULL, match_id TEXT NOT NULL, PRIMARY KEY (player_id, match_id))
    WITHOUT ROWID;
CREATE INDEX match_seats_by_match ON match_seats (match_id);
CREATE TABLE waiting_matches (match_id TEXT PRIMARY KEY, player_group INTEGER NOT NULL,
                              creation_date REAL NOT NULL);
CREATE INDEX waiting_matches_by_group ON waiting_matches (player_group, creation_date);
)";

// When each open match's time-outs fall due (PendingTimeouts), so the sweep reads only the matches
// with one due. Partial indexes: the many matches with none pending add nothing to them.
const char* kTimeoutColumns = R"(
ALTER TABLE matches ADD COLUMN turn_deadline REAL;
ALTER TABLE matches ADD COLUMN invited_since REAL;
)";
// id is part of each index so that the (time, id) paging in timeoutQuery can be answered from the
// index. Only rows with a pending time are stored in these partial indexes.
const char* kTimeoutIndexes = R"(
CREATE INDEX matches_by_turn_deadline ON matches (turn_deadline, id) WHERE turn_deadline IS NOT NULL;
CREATE INDEX matches_by_invitation ON matches (invited_since, id) WHERE invited_since IS NOT NULL;
)";

// The matches with a time-out of one kind pending before a time, a page at a time: (id, version,
// record, data, pending time).
const char* timeoutQuery(TimeoutKind kind, bool pastPosition) {
    // With past set, the row-value comparison resumes strictly after the last row seen, and ties
    // on time are split by id. The placeholders are, in order: the cut-off time, then the last
    // time and id when past is set, then the limit.
    const auto query = [](const std::string& column, bool past) {
        return "SELECT id, version, record, data, " + column + " FROM matches WHERE " + column + " < ?" +
               (past ? " AND (" + column + ", id) > (?, ?)" : "") + " ORDER BY " + column + ", id LIMIT ?";
    };
    // Built once and kept for the life of the program, so the returned c_str() stays valid. The
    // first index is 0 for invitations and 1 for turn deadlines; the second is whether to resume
    // after a position.
    static const std::string queries[2][2] = {{query("invited_since", false), query("invited_since", true)},
                                              {query("turn_deadline", false), query("turn_deadline", true)}};
    return queries[kind == TimeoutKind::Turn][pastPosition].c_str();
}

} // namespace

// The unique_ptr owns the store from the moment it is built. If the schema step fails, the error
// is returned and the destructor closes the connection.
kit::Expected<std::unique_ptr<SqliteMatchStore>> SqliteMatchStore::open(const std::filesystem::path& path) {
    auto db = SqliteFile::openShared(path, "the match database");
    if (!db) return db.error();
    std::unique_ptr<SqliteMatchStore> store(new SqliteMatchStore(*db));
    // The schema, including any upgrade of an older file, runs in one transaction. A failure
    // partway makes transaction() roll back, so the file is left as it was.
    if (auto schema = store->transaction([&] { return store->makeTables(); }); !schema)
        return schema.error();
    return store;
}

// The base tables come first because both upgrades read matches. Each upgrade checks whether it
// has already been done, so opening a current file changes nothing.
kit::Expected<void> SqliteMatchStore::makeTables() {
    if (auto made = execute(kSchema); !made) return made;
    if (auto seats = makeSeatIndex(); !seats) return seats;
    return makeTimeoutIndex();
}

kit::Expected<void> SqliteMatchStore::makeSeatIndex() {
    // The existence of match_seats marks the seat upgrade as done. A step result other than a row
    // or done is a read error and stops the opening.
    Statement indexed(*statements_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'match_seats'");
    const int step = indexed.step();
    if (step == SQLITE_ROW) return {};
    if (step != SQLITE_DONE) return failure("Reading the schema");
    // A database from before the index: build it once from the matches it holds.
    if (auto made = execute(kIndexSchema); !made) return made;
    // allMatches skips damaged records, so those matches get no seats and never show up in the
    // lists built on match_seats.
    auto all = allMatches();
    if (!all) return all.error();
    for (const auto& stored : *all)
        if (auto added = index(stored); !added) return added;
    return {};
}

kit::Expected<void> SqliteMatchStore::makeTimeoutIndex() {
    {
        // The braces end this statement's scope before the table is altered.
        Statement column(*statements_, "SELECT 1 FROM pragma_table_info('matches') WHERE name = 'turn_deadline'");
        const int step = column.step();
        if (step == SQLITE_ROW) return {};
        if (step != SQLITE_DONE) return failure("Reading the schema");
    }
    // A database from before the columns: fill them once from the matches it holds, then index them.
    if (auto made = execute(kTimeoutColumns); !made) return made;
    if (auto filled = fillPendingTimeouts(); !filled) return filled;
    return execute(kTimeoutIndexes);
}

// Walks matches in rowid order, resuming after the last rowid, and starts at 0. The updates run
// only after each page's select has gone out of scope. The loop stops on a short page: 1200
// matches give pages of 500, 500 and 200; exactly 1000 give 500, 500 and then an empty page.
kit::Expected<void> SqliteMatchStore::fillPendingTimeouts() {
    // A page of records at a time, without their data: memory stays flat however many matches there are.
    constexpr std::int64_t kPage = 500;
    std::int64_t after = 0;
    for (;;) {
        std::vector<std::pair<std::string, PendingTimeouts>> pending;
        std::int64_t rows = 0;
        {
            Statement page(*statements_,
                           "SELECT rowid, id, version, record FROM matches WHERE rowid > ? ORDER BY rowid LIMIT ?");
            page.bind(after).bind(kPage);
            int step;
            while ((step = page.step()) == SQLITE_ROW) {
                ++rows;
                after = page.integer(0);
                const auto record = page.text(3);
                // An oversized record is still counted in rows and still moves `after` forward, so
                // the paging never stalls on it.
                if (record.size() > kMaximumRecordBytes) continue;
                try {
                    const auto stored = matchFromRecord(page.text(1), page.integer(2), record);
                    const auto times = PendingTimeouts::of(stored.match);
                    // Only matches with some time pending are written. The rest keep NULL, which
                    // the partial indexes leave out.
                    if (times.turnDeadline || times.invitedSince) pending.emplace_back(stored.match.matchID, times);
                } catch (const std::exception&) {
                    // A damaged record stays unread, as everywhere else.
                }
            }
            if (step != SQLITE_DONE) return failure("Reading matches");
        }
        for (const auto& [matchID, times] : pending) {
            Statement update(*statements_, "UPDATE matches SET turn_deadline = ?, invited_since = ? WHERE id = ?");
            update.bind(times.turnDeadline).bind(times.invitedSince).bind(matchID);
            if (!update.run()) return failure("Indexing a match");
        }
        if (rows < kPage) return {};
    }
}

// Removes the match's old rows first, so players who have left lose their seat rows. Empty seats
// (no playerID) are skipped, and INSERT OR IGNORE turns a player in two seats into one row.
kit::Expected<void> SqliteMatchStore::index(const StoredMatch& stored) {
    if (auto dropped = dropFromIndex(stored.match.matchID); !dropped) return dropped;
    for (const auto& participant : stored.match.participants) {
        if (!participant.playerID) continue;
        Statement seat(*statements_, "INSERT OR IGNORE INTO match_seats (player_id, match_id) VALUES (?, ?)");
        seat.bind(*participant.playerID).bind(stored.match.matchID);
        if (!seat.run()) return failure("Indexing a match");
    }
    // Only matches with status Matching are listed as waiting, under their player group and
    // creation date, which waitingMatchIDs uses for ordering.
    if (stored.match.status != kit::MatchStatus::Matching) return {};
    Statement waiting(*statements_, "INSERT INTO waiting_matches (match_id, player_group, creation_date) VALUES (?, ?, ?)");
    waiting.bind(stored.match.matchID).bind(static_cast<std::int64_t>(stored.playerGroup)).bind(stored.match.creationDate);
    if (!waiting.run()) return failure("Indexing a match");
    return {};
}

kit::Expected<void> SqliteMatchStore::dropFromIndex(const std::string& matchID) {
    for (const char* sql : {"DELETE FROM match_seats WHERE match_id = ?", "DELETE FROM waiting_matches WHERE match_id = ?"}) {
        Statement statement(*statements_, sql);
        statement.bind(matchID);
        if (!statement.run()) return failure("Indexing a match");
    }
    return {};
}

SqliteMatchStore::SqliteMatchStore(sqlite3* db)
    : db_(db)
    , statements_(std::make_unique<SqliteStatementCache>(db)) {}

SqliteMatchStore::~SqliteMatchStore() {
    // A connection with statements left open would not close.
    statements_.reset();
    sqlite3_close(db_);
}

// sqlite3_errmsg reports the connection's latest error, so this has to be called straight after
// the failing call and before any other call on db_.
kit::Error SqliteMatchStore::failure(const char* what) const {
    return kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                  std::string(what) + ": " + sqlite3_errmsg(db_));
}

// sqlite3_exec runs a whole script of several statements, which the schema texts need. executeOne
// runs a single cached statement.
kit::Expected<void> SqliteMatchStore::execute(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return failure("Match database");
    return {};
}

kit::Expected<void> SqliteMatchStore::executeOne(const char* sql) {
    Statement statement(*statements_, sql);
    if (!statement.run()) return failure("Match database");
    return {};
}

// SQLite changes data_version when another connection commits, but not for this connection's own
// commits.
kit::Expected<std::int64_t> SqliteMatchStore::dataVersion() {
    Statement statement(*statements_, "PRAGMA data_version");
    if (statement.step() != SQLITE_ROW) return failure("Reading the data version");
    return statement.integer(0);
}

// A call made while a transaction is already open just runs its work inside the outer one. Its
// error goes back to the outer work, which decides what happens. BEGIN IMMEDIATE takes the write
// lock at the start, so a competing writer waits under the busy timeout there instead of failing
// halfway through.
kit::Expected<void> SqliteMatchStore::transaction(const std::function<kit::Expected<void>()>& work) {
    if (transactionDepth_ > 0) return work();
    if (auto begun = executeOne("BEGIN IMMEDIATE"); !begun) return begun;
    ++transactionDepth_;
    auto result = runStoreWork(work);
    // The depth is lowered before COMMIT or ROLLBACK. The result of ROLLBACK is ignored so that
    // the first error is the one reported.
    --transactionDepth_;
    if (!result) {
        (void)executeOne("ROLLBACK");
        return result;
    }
    if (auto committed = executeOne("COMMIT"); !committed) {
        (void)executeOne("ROLLBACK");
        return committed;
    }
    return {};
}

// A row of (id, version, record, data).
kit::Expected<StoredMatch> SqliteMatchStore::matchInRow(const Statement& row) {
    // The size is checked before parsing. matchFromRecord throws on a record it cannot read, and
    // that becomes a Storage error. The data column is stored apart from the record and attached
    // afterwards.
    const auto record = row.text(2);
    if (record.size() > kMaximumRecordBytes) return failure("A match record is too large");
    try {
        StoredMatch stored = matchFromRecord(row.text(0), row.integer(1), record);
        stored.match.matchData = row.blob(3);
        return stored;
    } catch (const std::exception&) {
        return kit::matchServiceError(kit::MatchServiceErrorCode::Storage, "A match record is damaged");
    }
}

// Any row that matchInRow refuses, whether damaged or oversized, is left out. Only an error from
// stepping the statement fails the whole list.
kit::Expected<std::vector<StoredMatch>> SqliteMatchStore::matchesIn(Statement& rows, const char* what) {
    std::vector<StoredMatch> matches;
    int step;
    while ((step = rows.step()) == SQLITE_ROW) {
        // A damaged row is skipped; it stays unreadable for everyone rather than blocking every list.
        if (auto stored = matchInRow(rows)) matches.push_back(std::move(*stored));
    }
    if (step != SQLITE_DONE) return failure(what);
    return matches;
}

// Unlike the lists, a single lookup reports a damaged match as an error. An absent match is an
// empty optional.
kit::Expected<std::optional<StoredMatch>> SqliteMatchStore::match(const std::string& matchID) {
    Statement statement(*statements_, "SELECT id, version, record, data FROM matches WHERE id = ?");
    statement.bind(matchID);
    const int step = statement.step();
    if (step == SQLITE_DONE) return std::optional<StoredMatch>();
    if (step != SQLITE_ROW) return failure("Reading a match");
    auto stored = matchInRow(statement);
    if (!stored) return stored.error();
    return std::optional<StoredMatch>(std::move(*stored));
}

kit::Expected<std::vector<StoredMatch>> SqliteMatchStore::allMatches() {
    Statement statement(*statements_, "SELECT id, version, record, data FROM matches ORDER BY rowid");
    return matchesIn(statement, "Listing matches");
}

// Goes through match_seats, so the player's matches are found without parsing the others. rowid
// order is the order of insertion.
kit::Expected<std::vector<StoredMatch>> SqliteMatchStore::matchesOfPlayer(const std::string& playerID) {
    Statement statement(*statements_, "SELECT m.id, m.version, m.record, m.data FROM match_seats s "
                             "JOIN matches m ON m.id = s.match_id WHERE s.player_id = ? ORDER BY m.rowid");
    statement.bind(playerID);
    return matchesIn(statement, "Listing a player's matches");
}

// page.next is taken from every row read, damaged ones included, so the next page starts past
// them. It is cleared when fewer rows than the limit came back. With a limit of 50 and exactly 50
// rows left, the caller gets a next position and then an empty page.
kit::Expected<MatchesWithTimeout>
SqliteMatchStore::matchesWithTimeoutBefore(TimeoutKind kind, double before,
                                           const std::optional<TimeoutPosition>& after, std::size_t limit) {
    Statement statement(*statements_, timeoutQuery(kind, after.has_value()));
    statement.bind(before);
    if (after) statement.bind(after->time).bind(after->matchID);
    statement.bind(static_cast<std::int64_t>(limit));
    MatchesWithTimeout page;
    std::size_t rows = 0;
    int step;
    while ((step = statement.step()) == SQLITE_ROW) {
        ++rows;
        page.next = TimeoutPosition{statement.real(4), statement.text(0)};
        // A damaged row is skipped; it stays unreadable for everyone, and the next page starts past it.
        if (auto stored = matchInRow(statement)) page.matches.push_back(std::move(*stored));
    }
    if (step != SQLITE_DONE) return failure("Finding matches with a time-out due");
    if (rows < limit) page.next.reset();
    return page;
}

// Returns NULL in place of the data column, so the match data is neither read nor returned.
kit::Expected<std::vector<StoredMatch>> SqliteMatchStore::matchesOfPlayerWithoutData(const std::string& playerID) {
    Statement statement(*statements_, "SELECT m.id, m.version, m.record, NULL FROM match_seats s "
                             "JOIN matches m ON m.id = s.match_id WHERE s.player_id = ? ORDER BY m.rowid");
    statement.bind(playerID);
    return matchesIn(statement, "Listing a player's matches");
}

// Asks for one row more than bounds.matches: reaching that extra row shows there is a next page. A
// page closes at bounds.matches rows, or once bytes reaches bounds.bytes after at least one row,
// so a single large row is still returned. With 300 KB rows and a 1 MB budget, the fifth row sets
// next to the fourth row's rowid.
kit::Expected<PlayerMatchPage> SqliteMatchStore::matchesOfPlayerAfter(const std::string& playerID,
                                                                      std::int64_t position,
                                                                      const MatchPageBounds& bounds) {
    // The rows are picked by their position alone, so only the page's own rows are read whole.
    Statement statement(*statements_,
                        "SELECT m.id, m.version, m.record, m.data, m.rowid FROM matches m WHERE m.rowid IN "
                        "(SELECT p.rowid FROM match_seats s JOIN matches p ON p.id = s.match_id "
                        "WHERE s.player_id = ? AND p.rowid > ? ORDER BY p.rowid LIMIT ?) ORDER BY m.rowid");
    statement.bind(playerID).bind(position).bind(static_cast<std::int64_t>(bounds.matches + 1));
    PlayerMatchPage page;
    std::size_t rows = 0;
    std::size_t bytes = 0;
    std::int64_t last = position;
    int step;
    while ((step = statement.step()) == SQLITE_ROW) {
        if (rows == bounds.matches || (rows > 0 && bytes >= bounds.bytes)) {
            page.next = last;
            return page;
        }
        ++rows;
        last = statement.integer(4);
        // Bytes are counted from the record and data columns of every row read, before it is
        // parsed.
        bytes += statement.size(2) + statement.size(3);
        // A damaged row is skipped, as in every list.
        if (auto stored = matchInRow(statement)) page.matches.push_back(std::move(*stored));
    }
    if (step != SQLITE_DONE) return failure("Listing a player's matches");
    return page;
}

// Leaves out matches the player already sits in. The oldest waiting match comes first, and ties
// are split by match id.
kit::Expected<std::vector<std::string>>
SqliteMatchStore::waitingMatchIDs(int playerGroup, const std::string& excludedPlayer, std::size_t limit) {
    Statement statement(*statements_, "SELECT w.match_id FROM waiting_matches w WHERE w.player_group = ? AND NOT EXISTS "
                             "(SELECT 1 FROM match_seats s WHERE s.player_id = ? AND s.match_id = w.match_id) "
                             "ORDER BY w.creation_date, w.match_id LIMIT ?");
    statement.bind(static_cast<std::int64_t>(playerGroup)).bind(excludedPlayer).bind(static_cast<std::int64_t>(limit));
    std::vector<std::string> ids;
    int step;
    while ((step = statement.step()) == SQLITE_ROW)
        ids.push_back(statement.text(0));
    if (step != SQLITE_DONE) return failure("Finding waiting matches");
    return ids;
}

kit::Expected<void> SqliteMatchStore::insertMatchWithIndex(const StoredMatch& stored) {
    // The time-out columns are worked out from the match itself, so they always follow the record
    // being written.
    const auto pending = PendingTimeouts::of(stored.match);
    Statement statement(*statements_, "INSERT INTO matches (id, version, record, data, turn_deadline, invited_since) "
                                      "VALUES (?, ?, ?, ?, ?, ?)");
    statement.bind(stored.match.matchID)
        .bind(stored.match.version)
        .bind(recordOf(stored))
        .bindBlob(stored.match.matchData)
        .bind(pending.turnDeadline)
        .bind(pending.invitedSince);
    if (!statement.run()) return failure("Adding a match");
    return index(stored);
}

// An optimistic write: it only changes the row if the stored version equals expectedVersion. With
// expected 7 and stored 8, no row changes, false comes back and the seat and waiting tables are
// left alone.
kit::Expected<bool> SqliteMatchStore::updateMatchWithIndex(const StoredMatch& stored,
                                                           std::int64_t expectedVersion) {
    const auto pending = PendingTimeouts::of(stored.match);
    Statement statement(*statements_, "UPDATE matches SET version = ?, record = ?, data = ?, turn_deadline = ?, "
                                      "invited_since = ? WHERE id = ? AND version = ?");
    statement.bind(stored.match.version)
        .bind(recordOf(stored))
        .bindBlob(stored.match.matchData)
        .bind(pending.turnDeadline)
        .bind(pending.invitedSince)
        .bind(stored.match.matchID)
        .bind(expectedVersion);
    if (!statement.run()) return failure("Writing a match");
    if (statement.changes() != 1) return false;
    if (auto indexed = index(stored); !indexed) return indexed.error();
    return true;
}

// Deleting an id that is not stored is not an error; the index rows for it are removed all the
// same.
kit::Expected<void> SqliteMatchStore::deleteMatchWithIndex(const std::string& matchID) {
    Statement statement(*statements_, "DELETE FROM matches WHERE id = ?");
    statement.bind(matchID);
    if (!statement.run()) return failure("Deleting a match");
    return dropFromIndex(matchID);
}

// isFriend is always false here; callers such as SocialRules::playersFor set it.
kit::Expected<std::optional<kit::GamePlayer>> SqliteMatchStore::player(const std::string& playerID) {
    Statement statement(*statements_, "SELECT id, alias, display_name FROM players WHERE id = ?");
    statement.bind(playerID);
    const int step = statement.step();
    if (step == SQLITE_DONE) return std::optional<kit::GamePlayer>();
    if (step != SQLITE_ROW) return failure("Reading a player");
    return std::optional<kit::GamePlayer>(
        kit::GamePlayer{statement.text(0), statement.text(1), statement.text(2), false});
}

kit::Expected<std::optional<kit::GamePlayer>> SqliteMatchStore::playerWithAlias(const std::string& alias) {
    // COLLATE NOCASE makes "ANN" find "Ann". SQLite's NOCASE folds only ASCII letters.
    Statement statement(*statements_, "SELECT id, alias, display_name FROM players WHERE alias = ? COLLATE NOCASE");
    statement.bind(alias);
    const int step = statement.step();
    if (step == SQLITE_DONE) return std::optional<kit::GamePlayer>();
    if (step != SQLITE_ROW) return failure("Reading a player");
    return std::optional<kit::GamePlayer>(
        kit::GamePlayer{statement.text(0), statement.text(1), statement.text(2), false});
}

// A duplicate id, or an alias that matches another under NOCASE, breaks a constraint and comes
// back as a Storage failure.
kit::Expected<void> SqliteMatchStore::insertPlayer(const kit::GamePlayer& player) {
    Statement statement(*statements_, "INSERT INTO players (id, alias, display_name) VALUES (?, ?, ?)");
    statement.bind(player.playerID).bind(player.alias).bind(player.displayName);
    if (!statement.run()) return failure("Adding a player");
    return {};
}

kit::Expected<std::optional<std::int64_t>> SqliteMatchStore::score(const std::string& leaderboardID,
                                                                   const std::string& playerID) {
    Statement statement(*statements_, "SELECT value FROM scores WHERE leaderboard = ? AND player_id = ?");
    statement.bind(leaderboardID).bind(playerID);
    const int step = statement.step();
    if (step == SQLITE_DONE) return std::optional<std::int64_t>();
    if (step != SQLITE_ROW) return failure("Reading a score");
    return std::optional<std::int64_t>(statement.integer(0));
}

// An upsert: the new value replaces the old one whether it is higher or lower.
kit::Expected<void> SqliteMatchStore::setScore(const std::string& leaderboardID, const std::string& playerID,
                                               std::int64_t value) {
    Statement statement(*statements_, "INSERT INTO scores (leaderboard, player_id, value) VALUES (?, ?, ?) "
                             "ON CONFLICT (leaderboard, player_id) DO UPDATE SET value = excluded.value");
    statement.bind(leaderboardID).bind(playerID).bind(value);
    if (!statement.run()) return failure("Writing a score");
    return {};
}

// The rank is the position after sorting by value (highest first), then player id, so equal values
// still get different ranks: 90, 90 and 80 become 1, 2 and 3.
kit::Expected<std::vector<kit::LeaderboardScore>> SqliteMatchStore::scores(const std::string& leaderboardID) {
    Statement statement(
        *statements_, "SELECT player_id, value FROM scores WHERE leaderboard = ? ORDER BY value DESC, player_id");
    statement.bind(leaderboardID);
    std::vector<kit::LeaderboardScore> scores;
    int step;
    while ((step = statement.step()) == SQLITE_ROW)
        scores.push_back({leaderboardID, statement.text(0), statement.integer(1), scores.size() + 1});
    if (step != SQLITE_DONE) return failure("Reading scores");
    return scores;
}

kit::Expected<std::vector<std::string>> SqliteMatchStore::friendsOf(const std::string& playerID) {
    Statement statement(*statements_, "SELECT b FROM friends WHERE a = ? ORDER BY b");
    statement.bind(playerID);
    std::vector<std::string> friends;
    int step;
    while ((step = statement.step()) == SQLITE_ROW)
        friends.push_back(statement.text(0));
    if (step != SQLITE_DONE) return failure("Reading friends");
    return friends;
}

// Writes both directions so friendsOf can read one column. OR IGNORE makes accepting an existing
// friendship harmless.
kit::Expected<void> SqliteMatchStore::addFriendship(const std::string& a, const std::string& b) {
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        Statement statement(*statements_, "INSERT OR IGNORE INTO friends (a, b) VALUES (?, ?)");
        statement.bind(from).bind(to);
        if (!statement.run()) return failure("Adding a friend");
    }
    return {};
}

// OR REPLACE means a second request from the same sender to the same recipient replaces the stored
// alias and message. The replacement row gets a new rowid, so it normally lists after older
// requests.
kit::Expected<void> SqliteMatchStore::addFriendRequest(const kit::FriendRequest& request) {
    Statement statement(*statements_,
                        "INSERT OR REPLACE INTO friend_requests (sender, sender_alias, recipient, message) "
                        "VALUES (?, ?, ?, ?)");
    statement.bind(request.senderID)
        .bind(request.senderAlias)
        .bind(request.recipientID)
        .bind(request.message);
    if (!statement.run()) return failure("Adding a friend request");
    return {};
}

kit::Expected<std::vector<kit::FriendRequest>>
SqliteMatchStore::friendRequestsFor(const std::string& recipientID) {
    // rowid order here is the order in which requests arrived.
    Statement statement(*statements_, "SELECT sender, sender_alias, message FROM friend_requests WHERE recipient = ? "
                             "ORDER BY rowid");
    statement.bind(recipientID);
    std::vector<kit::FriendRequest> requests;
    int step;
    while ((step = statement.step()) == SQLITE_ROW)
        requests.push_back({statement.text(0), statement.text(1), recipientID, statement.text(2)});
    if (step != SQLITE_DONE) return failure("Reading friend requests");
    return requests;
}

kit::Expected<void> SqliteMatchStore::deleteFriendRequest(const std::string& senderID,
                                                          const std::string& recipientID) {
    Statement statement(*statements_, "DELETE FROM friend_requests WHERE sender = ? AND recipient = ?");
    statement.bind(senderID).bind(recipientID);
    if (!statement.run()) return failure("Removing a friend request");
    return {};
}

// kind and becameActive are stored as integers and turned back into the enum and bool by
// takeEvents.
kit::Expected<void> SqliteMatchStore::addEvent(const MatchEvent& event) {
    Statement statement(*statements_,
                        "INSERT INTO events (recipient, kind, match_id, became_active) VALUES (?, ?, ?, ?)");
    statement.bind(event.recipientID)
        .bind(static_cast<std::int64_t>(event.kind))
        .bind(event.matchID)
        .bind(static_cast<std::int64_t>(event.becameActive));
    if (!statement.run()) return failure("Adding an event");
    return {};
}

// LIMIT 1 makes this an existence check that stops at the first row.
kit::Expected<bool> SqliteMatchStore::hasEvents(const std::string& recipientID) {
    Statement statement(*statements_, "SELECT 1 FROM events WHERE recipient = ? LIMIT 1");
    statement.bind(recipientID);
    const int step = statement.step();
    if (step != SQLITE_ROW && step != SQLITE_DONE) return failure("Reading events");
    return step == SQLITE_ROW;
}

kit::Expected<void> SqliteMatchStore::dropEvents(const std::string& recipientID, const std::string& matchID) {
    Statement statement(*statements_, "DELETE FROM events WHERE recipient = ? AND match_id = ?");
    statement.bind(recipientID).bind(matchID);
    if (!statement.run()) return failure("Dropping events");
    return {};
}

// Reading and deleting happen in one transaction. BEGIN IMMEDIATE keeps other writers out between
// the two, so every deleted event is one that was returned, in id order. Called inside an open
// transaction, it joins that transaction instead.
kit::Expected<std::vector<MatchEvent>> SqliteMatchStore::takeEvents(const std::string& recipientID) {
    std::vector<MatchEvent> events;
    auto done = transaction([&]() -> kit::Expected<void> {
        Statement select(*statements_,
                         "SELECT kind, match_id, became_active FROM events WHERE recipient = ? ORDER BY id");
        select.bind(recipientID);
        int step;
        while ((step = select.step()) == SQLITE_ROW)
            events.push_back({recipientID, static_cast<MatchEventKind>(select.integer(0)), select.text(1),
                              select.integer(2) != 0});
        if (step != SQLITE_DONE) return failure("Reading events");
        Statement remove(*statements_, "DELETE FROM events WHERE recipient = ?");
        remove.bind(recipientID);
        if (!remove.run()) return failure("Taking events");
        return {};
    });
    if (!done) return done.error();
    return events;
}

} // namespace velmora::matchservice
