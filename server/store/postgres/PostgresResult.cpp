/*
 * Wraps one libpq result and reads its cells from their text form: numbers are parsed with
 * from_chars, booleans by their first character, and byte arrays are unescaped from bytea text. A
 * move hands the result over and leaves a null pointer behind, so the result is cleared once, by
 * its last holder.
 */
#include "server/store/postgres/PostgresResult.h"

#include <charconv>
#include <cstdlib>
#include <libpq-fe.h>
#include <utility>

namespace matchd {

PostgresResult::PostgresResult(pg_result* result)
    : result_(result) {}

PostgresResult::~PostgresResult() {
    PQclear(result_);
}

PostgresResult::PostgresResult(PostgresResult&& other) noexcept
    : result_(std::exchange(other.result_, nullptr)) {}

PostgresResult& PostgresResult::operator=(PostgresResult&& other) noexcept {
    // Without this check, a self-move would clear the result and then keep the cleared pointer.
    if (this != &other) {
        PQclear(result_);
        result_ = std::exchange(other.result_, nullptr);
    }
    return *this;
}

int PostgresResult::rows() const {
    // A moved-from result counts as having no rows.
    return result_ ? PQntuples(result_) : 0;
}

std::int64_t PostgresResult::affectedRows() const {
    // For statements that report no count, PQcmdTuples answers an empty string, as does a null
    // result here; from_chars then fails and value stays 0.
    const char* count = result_ ? PQcmdTuples(result_) : "";
    std::int64_t value = 0;
    std::from_chars(count, count + std::char_traits<char>::length(count), value);
    return value;
}

bool PostgresResult::isNull(int row, int column) const {
    return PQgetisnull(result_, row, column) != 0;
}

std::string PostgresResult::text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
}

template <class Number> Number PostgresResult::number(int row, int column) const {
    const char* value = PQgetvalue(result_, row, column);
    Number parsed{};
    // A cell that does not parse, such as the empty text of a null, leaves the value-initialized
    // zero.
    std::from_chars(value, value + PQgetlength(result_, row, column), parsed);
    return parsed;
}

std::int64_t PostgresResult::integer(int row, int column) const {
    return number<std::int64_t>(row, column);
}

double PostgresResult::real(int row, int column) const {
    // The server writes a double's shortest text that reads back exactly.
    return number<double>(row, column);
}

bool PostgresResult::boolean(int row, int column) const {
    // PostgreSQL's text form of a boolean is 't' or 'f'.
    return PQgetvalue(result_, row, column)[0] == 't';
}

std::vector<std::uint8_t> PostgresResult::bytes(int row, int column) const {
    std::size_t length = 0;
    auto* raw =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result_, row, column)), &length);
    // A failed unescape answers an empty vector, the same as an empty bytea.
    if (!raw) return {};
    std::vector<std::uint8_t> bytes(raw, raw + length);
    // The unescaped buffer comes from libpq's allocator, so it is freed with PQfreemem once it has
    // been copied into the vector.
    PQfreemem(raw);
    return bytes;
}

} // namespace matchd
