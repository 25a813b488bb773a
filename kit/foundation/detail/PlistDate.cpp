/*
 * Converts between seconds since 1970 UTC and the date text of XML property lists. Both directions
 * go through day counts: formatPlistDate splits the seconds into days and time of day and turns
 * the days into a calendar date with civilFromDays. parsePlistDate reads the fields strictly and
 * rebuilds the seconds with daysFromCivil. Values beyond kLimit are refused on parsing and written
 * as the 1970 date on formatting.
 */
#include "kit/foundation/detail/PlistDate.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kit::detail {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Counting years from March puts the leap day at the end of the year, and 400-year eras of
    // 146097 days keep the arithmetic exact. Example: 1970-01-01 gives era 4, yoe 369, doy 306 and
    // doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    // Subtracting 146096 for negative z makes the division round down, so days before the era's
    // start land in the previous era.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

// Far beyond any calendar use, and small enough for exact day arithmetic in 64 bits.
constexpr double kLimit = 1e15;

// Exactly digits characters must parse as one number, or nothing is consumed.
bool readNumber(std::string_view& text, size_t digits, int64_t& out) {
    if (text.size() < digits) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + digits, out);
    if (ec != std::errc() || ptr != text.data() + digits) return false;
    text.remove_prefix(digits);
    return true;
}

bool expect(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

std::string formatPlistDate(double secondsSince1970) {
    if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > kLimit)
        return "1970-01-01T00:00:00Z";
    const double whole = std::floor(secondsSince1970);
    const auto seconds = static_cast<int64_t>(whole);
    // C++ division truncates toward zero, so a negative remainder is moved into the previous day:
    // -1 second gives day -1 at 86399 seconds, which is 1969-12-31T23:59:59.
    int64_t days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int64_t y, m, d;
    civilFromDays(days, y, m, d);
    char text[96];
    // A negative year is written as '-' followed by its absolute value, padded to at least four
    // digits.
    std::snprintf(text, sizeof text, "%s%04lld-%02lld-%02lldT%02lld:%02lld:%02lld", y < 0 ? "-" : "",
                  static_cast<long long>(y < 0 ? -y : y), static_cast<long long>(m),
                  static_cast<long long>(d), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    std::string out = text;
    if (const double fraction = secondsSince1970 - whole; fraction > 0) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.17g", fraction);
        std::string_view rendered = digits;
        // "0.25" gives ".25"; a fraction in exponent form is below a nanosecond's interest but kept.
        out += rendered.starts_with("0.") ? std::string(rendered.substr(1)) : "+" + std::string(rendered);
    }
    return out + "Z";
}

std::optional<double> parsePlistDate(std::string_view text) {
    bool negative = expect(text, '-');
    size_t yearDigits = text.find('-');
    // The year takes 4 to 9 digits, measured up to the next '-'.
    if (yearDigits == std::string_view::npos || yearDigits < 4 || yearDigits > 9) return std::nullopt;
    int64_t y, m, d, hh, mm, ss;
    if (!readNumber(text, yearDigits, y) || !expect(text, '-') || !readNumber(text, 2, m) ||
        !expect(text, '-') || !readNumber(text, 2, d) || !expect(text, 'T') || !readNumber(text, 2, hh) ||
        !expect(text, ':') || !readNumber(text, 2, mm) || !expect(text, ':') || !readNumber(text, 2, ss))
        return std::nullopt;
    if (negative) y = -y;
    // The seconds field allows 60, for a leap second.
    if (m < 1 || m > 12 || d < 1 || d > 31 || hh > 23 || mm > 59 || ss > 60) return std::nullopt;
    double fraction = 0;
    if (!text.empty() && (text.front() == '.' || text.front() == '+')) {
        bool exponentForm = text.front() == '+';
        std::string digits = exponentForm ? std::string() : "0";
        size_t end = text.find('Z');
        if (end == std::string_view::npos) return std::nullopt;
        digits += text.substr(exponentForm ? 1 : 0, end);
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fraction);
        // The fraction must parse completely and stay within [0, 1).
        if (ec != std::errc() || ptr != digits.data() + digits.size() || fraction < 0 || fraction >= 1)
            return std::nullopt;
        text.remove_prefix(end);
    }
    // Anything after the seconds other than a fraction and a single final Z is rejected.
    if (text != "Z") return std::nullopt;
    const double seconds =
        static_cast<double>(daysFromCivil(y, m, d) * 86400 + hh * 3600 + mm * 60 + ss) + fraction;
    if (std::fabs(seconds) > kLimit) return std::nullopt;
    return seconds;
}

} // namespace kit::detail
