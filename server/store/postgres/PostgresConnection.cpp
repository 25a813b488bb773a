/*
 * Wraps one libpq connection to PostgreSQL. open connects and keeps the address's password so
 * every error message can have it masked. execute runs one statement, or, when leading statements
 * are given, sends them all in one pipeline and reports the first failure. executeScript runs
 * parameterless SQL text. Statements with parameters are prepared once per session under generated
 * names and found again in prepared_ by their sql. checked records whether the last failure was a
 * serialization failure or deadlock, and reconnectIfLost resets a dropped session and forgets its
 * prepared statements.
 */
#include "server/store/postgres/PostgresConnection.h"

#include "kit/gamekit/MatchServiceError.h"

#include <libpq-fe.h>

#include <algorithm>
#include <utility>

namespace matchd {

namespace {

// Text, because PQconnectdbParams takes every value as a string; the unit is seconds.
constexpr const char* kConnectTimeoutSeconds = "10";

// Serialization failure and deadlock: the database gave up one transaction so another could land.
bool isConflict(const char* sqlState) {
    // A missing SQLSTATE becomes empty and never counts as a conflict.
    const std::string state = sqlState ? sqlState : "";
    return state == "40001" || state == "40P01";
}

std::string withoutSecret(std::string message, const std::string& secret) {
    // An empty secret leaves the message alone; searching for "" would match at every position.
    if (secret.empty()) return message;
    for (auto at = message.find(secret); at != std::string::npos; at = message.find(secret, at))
        message.replace(at, secret.size(), "***");
    return message;
}

std::string trimmed(std::string message) {
    // libpq messages end in a newline; only trailing newlines and spaces are removed.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

// The password the address carries, if any; empty also when the address cannot be read.
std::optional<std::string> passwordIn(const std::string& url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    // On a parse failure libpq may allocate an error message, which is freed here and not shown.
    if (!options) {
        PQfreemem(error);
        return std::nullopt;
    }
    // An address without a password yields an empty string, which withoutSecret then ignores.
    std::string password;
    for (auto* option = options; option->keyword; ++option)
        if (std::string(option->keyword) == "password" && option->val) password = option->val;
    PQconninfoFree(options);
    return password;
}

// Installed in place of libpq's default processor, which prints server notices to stderr.
void ignoreNotice(void*, const char*) {}

// Text goes to the server up to its first NUL: "m1\0x" would be read as "m1". No text of ours holds
// one, so such a value is refused rather than cut short.
bool holdsNul(const std::vector<PostgresParameter>& parameters) {
    // Binary values travel with their length, so a NUL byte inside one is kept.
    return std::any_of(parameters.begin(), parameters.end(), [](const PostgresParameter& parameter) {
        return !parameter.binary && parameter.value.find('\0') != std::string::npos;
    });
}

// Parameters as libpq takes them; they point into `parameters`, which must outlive them.
struct ParameterArrays {
    // libpq reads lengths only for binary values; text values are read up to their NUL, which is
    // why holdsNul runs first.
    explicit ParameterArrays(const std::vector<PostgresParameter>& parameters)
        : count(static_cast<int>(parameters.size())) {
        for (const auto& parameter : parameters) {
            values.push_back(parameter.value.data());
            lengths.push_back(static_cast<int>(parameter.value.size()));
            formats.push_back(parameter.binary ? 1 : 0);
        }
    }
    int count;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
};

} // namespace

kit::Expected<std::unique_ptr<PostgresConnection>> PostgresConnection::open(const std::string& url) {
    using kit::MatchServiceErrorCode;
    // libpq's own message about an unreadable address may quote any part of it, the password too.
    auto password = passwordIn(url);
    if (!password)
        return kit::matchServiceError(MatchServiceErrorCode::Storage,
                                      "The match database address is not valid");
    // The address's own settings come last, so they win over these defaults.
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {kConnectTimeoutSeconds, "velmora-matchd", url.c_str(), nullptr};
    // The final 1 asks libpq to expand dbname as a full connection string.
    pg_conn* connection = PQconnectdbParams(keywords, values, 1);
    // A null connection means libpq could not allocate one; other failures come back as a
    // connection with a bad status.
    if (!connection)
        return kit::matchServiceError(MatchServiceErrorCode::Storage, "Cannot connect to the match database");
    // The connection is wrapped before its status is checked, so the destructor finishes it on
    // failure too and failure() can mask the password.
    std::unique_ptr<PostgresConnection> opened(new PostgresConnection(connection, std::move(*password)));
    if (PQstatus(connection) != CONNECTION_OK) return opened->failure("Cannot connect to the match database");
    PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
    return opened;
}

PostgresConnection::PostgresConnection(pg_conn* connection, std::string password)
    : connection_(connection)
    , password_(std::move(password)) {}

PostgresConnection::~PostgresConnection() {
    PQfinish(connection_);
}

kit::Error PostgresConnection::failure(const char* what, const pg_result* result) const {
    // In a pipeline the connection's message may be a later statement's: the failed one's own comes first.
    const char* message = result ? PQresultErrorMessage(result) : "";
    // With no result, or a result without its own text, the connection's latest message is used.
    if (!*message) message = PQerrorMessage(connection_);
    return kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                  std::string(what) + ": " + withoutSecret(trimmed(message), password_));
}

kit::Expected<PostgresResult> PostgresConnection::checked(PostgresResult result, const char* what) {
    lastFailureWasConflict_ = false;
    auto* raw = result.raw();
    // A null result, which libpq returns when it runs out of memory or loses the connection, is
    // treated as fatal.
    const auto status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    // Reset on every call, so the flag describes only the latest checked result.
    lastFailureWasConflict_ = raw && isConflict(PQresultErrorField(raw, PG_DIAG_SQLSTATE));
    return failure(what, raw);
}

kit::Expected<PostgresResult> PostgresConnection::execute(const char* sql,
                                                          const std::vector<PostgresParameter>& parameters) {
    // A NUL is refused before any statement is prepared or sent.
    if (holdsNul(parameters)) return refusedNul();
    const ParameterArrays arrays(parameters);
    // preparedName gives nothing when there are no parameters or preparing failed. The text is
    // then sent with every call.
    if (auto name = preparedName(sql, arrays.count))
        return checked(PostgresResult(PQexecPrepared(connection_, name->c_str(), arrays.count, arrays.values.data(),
                                                     arrays.lengths.data(), arrays.formats.data(), 0)),
                       "Match database");
    PostgresResult result(PQexecParams(connection_, sql, arrays.count, nullptr, arrays.values.data(),
                                       arrays.lengths.data(), arrays.formats.data(), 0));
    return checked(std::move(result), "Match database");
}

kit::Expected<PostgresResult> PostgresConnection::execute(const std::vector<PostgresStatement>& leading,
                                                          const char* sql,
                                                          const std::vector<PostgresParameter>& parameters) {
    if (leading.empty()) return execute(sql, parameters);
    if (holdsNul(parameters)) return refusedNul();
    for (const auto& statement : leading)
        if (holdsNul(statement.parameters)) return refusedNul();
    return pipelined(leading, sql, parameters);
}

kit::Expected<PostgresResult> PostgresConnection::refusedNul() {
    lastFailureWasConflict_ = false;
    return kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                  "Match database: a text value holds a NUL character");
}

kit::Expected<PostgresResult> PostgresConnection::pipelined(const std::vector<PostgresStatement>& leading,
                                                            const char* sql,
                                                            const std::vector<PostgresParameter>& parameters) {
    lastFailureWasConflict_ = false;
    std::vector<std::pair<const char*, const std::vector<PostgresParameter>*>> all;
    for (const auto& statement : leading)
        all.emplace_back(statement.sql, &statement.parameters);
    all.emplace_back(sql, &parameters);
    // Preparing is a round trip of its own, and cannot happen inside the pipeline: name them first.
    std::vector<std::optional<std::string>> names;
    for (const auto& [text, values] : all)
        names.push_back(preparedName(text, static_cast<int>(values->size())));
    // Pipeline mode can be entered only while the connection is idle.
    if (PQenterPipelineMode(connection_) != 1) return failure("Match database");
    bool sent = true;
    // Sending stops at the first failure, but the sync below is still sent so the replies already
    // due can be drained.
    for (std::size_t i = 0; i < all.size() && sent; ++i)
        sent = send(all[i].first, *all[i].second, names[i]);
    const bool synced = PQpipelineSync(connection_) == 1;
    auto results = pipelineResults(synced);
    PQexitPipelineMode(connection_);
    if (!sent || results.size() != all.size()) return failure("Match database");
    // Once one statement fails, the server answers the rest with aborted results, so the first
    // non-OK result is the real cause.
    for (std::size_t i = 0; i + 1 < results.size(); ++i) {
        const auto status = PQresultStatus(results[i].raw());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            return checked(std::move(results[i]), "Match database");
    }
    return checked(std::move(results.back()), "Match database");
}

bool PostgresConnection::send(const char* sql, const std::vector<PostgresParameter>& parameters,
                              const std::optional<std::string>& name) {
    const ParameterArrays arrays(parameters);
    if (name)
        return PQsendQueryPrepared(connection_, name->c_str(), arrays.count, arrays.values.data(),
                                   arrays.lengths.data(), arrays.formats.data(), 0) == 1;
    return PQsendQueryParams(connection_, sql, arrays.count, nullptr, arrays.values.data(),
                             arrays.lengths.data(), arrays.formats.data(), 0) == 1;
}

std::vector<PostgresResult> PostgresConnection::pipelineResults(bool synced) {
    // Each statement's result is followed by a null; the sync point ends the pipeline. A lost
    // connection answers nulls only.
    std::vector<PostgresResult> results;
    int nullsInARow = 0;
    // Ends on the sync result, on two nulls in a row, or on a lost connection. For example, two
    // statements answer R1, null, R2, null, SYNC, which gives two results. When unsynced, nothing
    // is read and the result stays empty.
    while (synced && nullsInARow < 2) {
        pg_result* raw = PQgetResult(connection_);
        if (!raw) {
            ++nullsInARow;
            if (PQstatus(connection_) == CONNECTION_BAD) break;
            continue;
        }
        nullsInARow = 0;
        PostgresResult result(raw);
        if (PQresultStatus(raw) == PGRES_PIPELINE_SYNC) break;
        results.push_back(std::move(result));
    }
    return results;
}

std::optional<std::string> PostgresConnection::preparedName(const char* sql, int parameterCount) {
    if (parameterCount == 0) return std::nullopt;
    if (auto found = prepared_.find(sql); found != prepared_.end()) return found->second;
    // Names count up from the map's size: velmora_1, velmora_2, and so on. The count restarts
    // after a reconnect clears the map, matching the new session's empty set.
    std::string name = "velmora_" + std::to_string(prepared_.size() + 1);
    PostgresResult prepared(PQprepare(connection_, name.c_str(), sql, parameterCount, nullptr));
    // A failed prepare is not remembered, so the next call with the same sql tries again.
    if (!prepared.raw() || PQresultStatus(prepared.raw()) != PGRES_COMMAND_OK) return std::nullopt;
    prepared_.emplace(sql, name);
    return name;
}

kit::Expected<void> PostgresConnection::executeScript(const char* sql) {
    // PQexec accepts several statements in one string but returns only the last result, so checked
    // judges that one.
    auto done = checked(PostgresResult(PQexec(connection_, sql)), "Match database");
    if (!done) return done.error();
    return {};
}

bool PostgresConnection::inFailedTransaction() const {
    // The transaction has had a failed statement, and the server refuses further ones until it is
    // rolled back.
    return PQtransactionStatus(connection_) == PQTRANS_INERROR;
}

void PostgresConnection::reconnectIfLost() {
    if (PQstatus(connection_) == CONNECTION_BAD) {
        // PQreset reconnects with the same settings the connection was opened with.
        PQreset(connection_);
        // A new session knows none of the old one's prepared statements.
        prepared_.clear();
        PQsetNoticeProcessor(connection_, ignoreNotice, nullptr);
    }
}

} // namespace matchd
