// One libpq connection. Statements take their values only as parameters; failures come back as the
// match service's storage errors, never with the connection's password in them.
#pragma once

#include "kit/foundation/Expected.h"
#include "server/store/postgres/PostgresResult.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;

namespace matchd {

struct PostgresParameter {
    std::string value;
    // Sent as raw bytes (bytea) rather than as text.
    bool binary = false;

    static PostgresParameter text(std::string text) { return {std::move(text), false}; }
    static PostgresParameter integer(std::int64_t value) { return {std::to_string(value), false}; }
    static PostgresParameter boolean(bool value) { return {value ? "t" : "f", false}; }
    static PostgresParameter bytes(const std::vector<std::uint8_t>& data) {
        return {std::string(data.begin(), data.end()), true};
    }
};

class PostgresConnection {
public:
    // `url` is a postgresql:// address or a libpq connection string.
    static kit::Expected<std::unique_ptr<PostgresConnection>> open(const std::string& url);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    kit::Expected<PostgresResult> execute(const char* sql,
                                          const std::vector<PostgresParameter>& parameters = {});
    // Fixed statements of our own, several at once (no parameters).
    kit::Expected<void> executeScript(const char* sql);

    // The last failure was a serialization failure or a deadlock: its transaction may run again.
    bool lastFailureWasConflict() const { return lastFailureWasConflict_; }
    // A statement failed inside the open transaction; only ROLLBACK is left to it.
    bool inFailedTransaction() const;
    // Connects again after the server dropped the connection; only between transactions.
    void reconnectIfLost();

private:
    PostgresConnection(pg_conn* connection, std::string password);
    kit::Expected<PostgresResult> checked(PostgresResult result, const char* what);
    kit::Error failure(const char* what) const;
    // The name of `sql` prepared on this connection, preparing it the first time; none when it
    // cannot be prepared now (e.g. inside a failed transaction), and the statement is sent whole.
    std::optional<std::string> preparedName(const char* sql, int parameterCount);

    pg_conn* connection_ = nullptr;
    // Kept only to take it out of any message the server or libpq sends back.
    std::string password_;
    bool lastFailureWasConflict_ = false;
    // Statements with parameters are parsed and planned once per connection: by text, their names.
    std::unordered_map<std::string, std::string> prepared_;
};

} // namespace matchd
