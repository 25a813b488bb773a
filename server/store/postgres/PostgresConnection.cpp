#include "server/store/postgres/PostgresConnection.h"

#include "kit/gamekit/MatchServiceError.h"

#include <libpq-fe.h>

namespace matchd {

namespace {

constexpr const char* kConnectTimeoutSeconds = "10";

// Serialization failure and deadlock: the database gave up one transaction so another could land.
bool isConflict(const char* sqlState) {
    const std::string state = sqlState ? sqlState : "";
    return state == "40001" || state == "40P01";
}

std::string withoutSecret(std::string message, const std::string& secret) {
    if (secret.empty()) return message;
    for (auto at = message.find(secret); at != std::string::npos; at = message.find(secret, at))
        message.replace(at, secret.size(), "***");
    return message;
}

std::string trimmed(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

// The password the address carries, if any; empty also when the address cannot be read.
std::optional<std::string> passwordIn(const std::string& url) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    if (!options) {
        PQfreemem(error);
        return std::nullopt;
    }
    std::string password;
    for (auto* option = options; option->keyword; ++option)
        if (std::string(option->keyword) == "password" && option->val) password = option->val;
    PQconninfoFree(options);
    return password;
}

void ignoreNotice(void*, const char*) {}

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
    pg_conn* connection = PQconnectdbParams(keywords, values, 1);
    if (!connection)
        return kit::matchServiceError(MatchServiceErrorCode::Storage, "Cannot connect to the match database");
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

kit::Error PostgresConnection::failure(const char* what) const {
    return kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                  std::string(what) + ": " +
                                      withoutSecret(trimmed(PQerrorMessage(connection_)), password_));
}

kit::Expected<PostgresResult> PostgresConnection::checked(PostgresResult result, const char* what) {
    lastFailureWasConflict_ = false;
    auto* raw = result.raw();
    const auto status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    lastFailureWasConflict_ = raw && isConflict(PQresultErrorField(raw, PG_DIAG_SQLSTATE));
    return failure(what);
}

kit::Expected<PostgresResult> PostgresConnection::execute(const char* sql,
                                                          const std::vector<PostgresParameter>& parameters) {
    // Text goes to the server up to its first NUL: "m1\0x" would be read as "m1". No text of ours holds
    // one, so such a value is refused rather than cut short.
    for (const auto& parameter : parameters) {
        if (!parameter.binary && parameter.value.find('\0') != std::string::npos) {
            lastFailureWasConflict_ = false;
            return kit::matchServiceError(kit::MatchServiceErrorCode::Storage,
                                          "Match database: a text value holds a NUL character");
        }
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const auto& parameter : parameters) {
        values.push_back(parameter.value.data());
        lengths.push_back(static_cast<int>(parameter.value.size()));
        formats.push_back(parameter.binary ? 1 : 0);
    }
    const int count = static_cast<int>(parameters.size());
    if (auto name = preparedName(sql, count))
        return checked(PostgresResult(PQexecPrepared(connection_, name->c_str(), count, values.data(),
                                                     lengths.data(), formats.data(), 0)),
                       "Match database");
    PostgresResult result(
        PQexecParams(connection_, sql, count, nullptr, values.data(), lengths.data(), formats.data(), 0));
    return checked(std::move(result), "Match database");
}

std::optional<std::string> PostgresConnection::preparedName(const char* sql, int parameterCount) {
    if (parameterCount == 0) return std::nullopt;
    if (auto found = prepared_.find(sql); found != prepared_.end()) return found->second;
    std::string name = "velmora_" + std::to_string(prepared_.size() + 1);
    PostgresResult prepared(PQprepare(connection_, name.c_str(), sql, parameterCount, nullptr));
    if (!prepared.raw() || PQresultStatus(prepared.raw()) != PGRES_COMMAND_OK) return std::nullopt;
    prepared_.emplace(sql, name);
    return name;
}

kit::Expected<void> PostgresConnection::executeScript(const char* sql) {
    auto done = checked(PostgresResult(PQexec(connection_, sql)), "Match database");
    if (!done) return done.error();
    return {};
}

bool PostgresConnection::inFailedTransaction() const {
    return PQtransactionStatus(connection_) == PQTRANS_INERROR;
}

void PostgresConnection::reconnectIfLost() {
    if (PQstatus(connection_) == CONNECTION_BAD) {
        PQreset(connection_);
        // A new session knows none of the old one's prepared statements.
        prepared_.clear();
        PQsetNoticeProcessor(connection_, ignoreNotice, nullptr);
    }
}

} // namespace matchd
