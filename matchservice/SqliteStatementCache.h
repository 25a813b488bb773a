// The prepared statements of one SQLite connection, kept for the next use of the same text: a
// server runs the same few statements thousands of times a second, and preparing one costs more
// than running it. Used by one thread at a time, as its connection is.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora::matchservice {

class SqliteStatementCache {
public:
    explicit SqliteStatementCache(sqlite3* db)
        : db_(db) {}
    // Finalises them all: run before the connection closes.
    ~SqliteStatementCache();
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;

    sqlite3* connection() const { return db_; }
    // An idle statement of `sql`, or a fresh one (null when it cannot be prepared). A statement still
    // in use (a nested call with the same text) is never handed out twice.
    sqlite3_stmt* take(const char* sql);
    // Reset, without its bindings, for the next taker.
    void giveBack(sqlite3_stmt* statement);

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    sqlite3* db_;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>> idle_;
};

} // namespace velmora::matchservice
