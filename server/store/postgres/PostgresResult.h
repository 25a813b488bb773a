// The rows one statement answered, read as text; cleared on destruction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct pg_result;

namespace matchd {

class PostgresResult {
public:
    explicit PostgresResult(pg_result* result);
    ~PostgresResult();
    PostgresResult(PostgresResult&& other) noexcept;
    PostgresResult& operator=(PostgresResult&& other) noexcept;
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;

    int rows() const;
    // Rows an INSERT, UPDATE or DELETE touched.
    std::int64_t affectedRows() const;

    bool isNull(int row, int column) const;
    std::string text(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    bool boolean(int row, int column) const;
    double real(int row, int column) const;
    std::vector<std::uint8_t> bytes(int row, int column) const;

    pg_result* raw() const { return result_; }

private:
    // The text of a number column, read as `Number`.
    template <class Number> Number number(int row, int column) const;

    pg_result* result_ = nullptr;
};

} // namespace matchd
