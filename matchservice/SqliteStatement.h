// A prepared statement of the match service's SQLite stores.
#pragma once

#include "matchservice/SqliteStatementCache.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora::matchservice {

/// A prepared statement with its parameters bound in order; finalised on destruction, or handed back
/// to the cache it came from. A failure to prepare or bind shows as an error from `step`.
class SqliteStatement {
public:
    // A length of -1 makes SQLite read `sql` up to its terminator. On failure `ok_` is false, so
    // `step` answers SQLITE_ERROR; `statement_` may be null there, and `sqlite3_finalize` accepts
    // null.
    SqliteStatement(sqlite3* db, const char* sql)
        : db_(db) {
        ok_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) == SQLITE_OK;
    }
    // `take` gives null when preparing fails, which makes `ok_` false. `db_` is the cache's
    // connection, for `changes`.
    SqliteStatement(SqliteStatementCache& cache, const char* sql)
        : db_(cache.connection())
        , cache_(&cache)
        , statement_(cache.take(sql))
        , ok_(statement_ != nullptr) {}
    // A statement from the cache goes back reset for reuse; one prepared here is finalised.
    ~SqliteStatement() {
        if (cache_)
            cache_->giveBack(statement_);
        else
            sqlite3_finalize(statement_);
    }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(const std::string& text) {
        // `index_` is incremented before use because SQLite numbers parameters from 1, so the
        // first bind fills parameter 1. After one failed bind, later binds are skipped and `ok_`
        // stays false. SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` may go away before
        // `step`.
        if (ok_)
            ok_ = sqlite3_bind_text(statement_, ++index_, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    SqliteStatement& bind(std::int64_t value) {
        if (ok_) ok_ = sqlite3_bind_int64(statement_, ++index_, value) == SQLITE_OK;
        return *this;
    }
    SqliteStatement& bind(double value) {
        if (ok_) ok_ = sqlite3_bind_double(statement_, ++index_, value) == SQLITE_OK;
        return *this;
    }
    // NULL when there is none.
    SqliteStatement& bind(const std::optional<double>& value) {
        // The NULL still takes a parameter slot, so the parameters bound after it stay in their
        // places.
        if (!value) {
            if (ok_) ok_ = sqlite3_bind_null(statement_, ++index_) == SQLITE_OK;
            return *this;
        }
        return bind(*value);
    }
    SqliteStatement& bindBlob(const std::vector<std::uint8_t>& data) {
        if (ok_)
            ok_ = sqlite3_bind_blob(statement_, ++index_, data.data(), static_cast<int>(data.size()),
                                    SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    // Ready to run again with new bindings, without preparing it again.
    SqliteStatement& rewind() {
        if (statement_) {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
        // `ok_` is left as it was, so a statement whose earlier prepare or bind failed still
        // answers errors from `step`.
        index_ = 0;
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return ok_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
    // True only when the statement finished; a statement that returned a row counts as false.
    bool run() { return step() == SQLITE_DONE; }

    std::string text(int column) const {
        // The length is read after the text, so it matches the text's encoding, and embedded NUL
        // bytes are kept; a NULL column gives an empty string.
        auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                     : std::string();
    }
    std::size_t size(int column) const { return static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)); }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    double real(int column) const { return sqlite3_column_double(statement_, column); }
    std::vector<std::uint8_t> blob(int column) const {
        auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
        return bytes ? std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(statement_, column))
                     : std::vector<std::uint8_t>();
    }
    // The number of rows changed by the most recent statement completed on the connection,
    // whichever statement that was.
    int changes() const { return sqlite3_changes(db_); }

private:
    sqlite3* db_;
    SqliteStatementCache* cache_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    int index_ = 0;
    bool ok_ = false;
};

} // namespace velmora::matchservice
