/*
 * Keeps finalised-on-demand prepared statements of one connection, listed by SQL text, so that
 * `take` reuses an idle one and `giveBack` returns it reset.
 */
#include "matchservice/SqliteStatementCache.h"

namespace velmora::matchservice {

SqliteStatementCache::~SqliteStatementCache() {
    for (auto& [sql, statements] : idle_)
        for (sqlite3_stmt* statement : statements)
            sqlite3_finalize(statement);
}

// A statement in use is absent from `idle_`, so a nested take of the same text prepares a second
// statement; both are listed when given back.
sqlite3_stmt* SqliteStatementCache::take(const char* sql) {
    auto found = idle_.find(std::string_view(sql));
    if (found != idle_.end() && !found->second.empty()) {
        sqlite3_stmt* statement = found->second.back();
        found->second.pop_back();
        return statement;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

void SqliteStatementCache::giveBack(sqlite3_stmt* statement) {
    if (!statement) return;
    // Reset ends the statement's read of the database: a reader left stepping would pin its snapshot.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // `sqlite3_sql` gives back the text the statement was prepared from, so a later `take` with
    // the same text finds it.
    idle_[sqlite3_sql(statement)].push_back(statement);
}

} // namespace velmora::matchservice
