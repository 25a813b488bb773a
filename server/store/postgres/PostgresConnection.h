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
struct pg_result;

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

// A statement with its values, held to be sent with a later one.
struct PostgresStatement {
    const char* sql;
    std::vector<PostgresParameter> parameters;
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
    // `leading`, then `sql`, sent together and answered in one round trip: each leading statement
    // only has to succeed, and the first that fails is the answer (the rest are not run).
    kit::Expected<PostgresResult> execute(const std::vector<PostgresStatement>& leading, const char* sql,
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
    kit::Error failure(const char* what, const pg_result* result = nullptr) const;
    // The name of `sql` prepared on this connection, preparing it the first time; none when it
    // cannot be prepared now (e.g. inside a failed transaction), and the statement is sent whole.
    std::optional<std::string> preparedName(const char* sql, int parameterCount);
    kit::Expected<PostgresResult> refusedNul();
    kit::Expected<PostgresResult> pipelined(const std::vector<PostgresStatement>& leading, const char* sql,
                                            const std::vector<PostgresParameter>& parameters);
    // Queues one statement of the pipeline; false when libpq refused it.
    bool send(const char* sql, const std::vector<PostgresParameter>& parameters,
              const std::optional<std::string>& name);
    // The results up to the pipeline's sync point, one per statement sent; fewer when the connection
    // was lost.
    std::vector<PostgresResult> pipelineResults(bool synced);

    pg_conn* connection_ = nullptr;
    // Kept only to take it out of any message the server or libpq sends back.
    std::string password_;
    bool lastFailureWasConflict_ = false;
    // Statements with parameters are parsed and planned once per connection: by text, their names.
    std::unordered_map<std::string, std::string> prepared_;
};

} // namespace matchd
