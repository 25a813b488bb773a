/*
 * Tests logging: the capture hook seeing every level until it is removed, the escaping of control
 * characters in messages, and formatDate's patterns, clamping and use of the local time zone. The
 * FormatDate tests change TZ and restore it afterwards.
 */
#include "kit/foundation/Log.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace kit {
namespace {

TEST(Log, CaptureHookReceivesEveryLevel) {
    std::vector<std::pair<LogLevel, std::string>> seen;
    // The hook receives each message with its level; setting nullptr removes it, so the info line
    // below is not seen.
    Log::setCaptureHook([&](LogLevel level, const std::string& message) { seen.emplace_back(level, message); });
    logDebug("d");
    logError("e");
    Log::setCaptureHook(nullptr);
    logInfo("not captured");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(LogLevel::Debug, std::string("d")));
    EXPECT_EQ(seen[1].first, LogLevel::Error);
}

TEST(Log, ControlCharactersCannotForgeLines) {
    std::string seen;
    Log::setCaptureHook([&](LogLevel, const std::string& message) { seen = message; });
    logWarning("skipping a\n2026-01-01 velmora [error] forged\r\t\x1b[31m\x7f.local_game");
    Log::setCaptureHook(nullptr);
    // Newline, carriage return, tab, escape and delete are written as backslash escapes, so a
    // message cannot start a line that looks like a separate entry.
    EXPECT_EQ(seen, "skipping a\\n2026-01-01 velmora [error] forged\\r\\t\\x1b[31m\\x7f.local_game");
}

class FormatDate : public ::testing::Test {
protected:
    // Remembers whether TZ was set at all, so TearDown can unset it instead of setting it empty.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
    }
    void TearDown() override {
        if (hadTz_) setenv("TZ", savedTz_.c_str(), 1);
        else unsetenv("TZ");
        // tzset makes the C library reread TZ after it changes.
        tzset();
    }
    void useZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(FormatDate, FixedLocalePatterns) {
    useZone("UTC");
    const double date = 1709269505.25; // Friday 2024-03-01 05:05:05.25 UTC
    const std::pair<const char*, const char*> cases[] = {
        {"yyyyMMddHHmmss", "20240301050505"},
        {"yyyyMMddHHmm", "202403010505"},
        {"yy-M-d H:m:s.SSS", "24-3-1 5:5:5.250"},
        {"EEE, d MMM yyyy", "Fri, 1 Mar 2024"},
        {"EEEE MMMM", "Friday March"},
        {"h:mm a", "5:05 AM"},
        {"'at' HH 'o''clock' Z", "at 05 o'clock +0000"},
    };
    for (auto [pattern, expected] : cases) EXPECT_EQ(formatDate(date, pattern), expected) << pattern;
}

TEST_F(FormatDate, DatesOutsideTheCalendarAreClampedNotUndefined) {
    useZone("UTC");
    const std::pair<double, const char*> cases[] = {
        {1e300, "99991231235959"},
        {-1e300, "00010101000000"},
        {std::numeric_limits<double>::infinity(), "99991231235959"},
        {std::numeric_limits<double>::quiet_NaN(), "19700101000000"},
    };
    for (auto [date, expected] : cases)
        EXPECT_EQ(formatDate(date, "yyyyMMddHHmmss"), expected) << date;
}

TEST_F(FormatDate, UsesTheLocalTimeZone) {
    // JST-9 is nine hours ahead of UTC, so 05:05 UTC prints as 14:05 +0900. EST5 is five hours
    // behind, giving 00:05 -0500, and an hour earlier is 11 PM on the previous day.
    useZone("JST-9");
    EXPECT_EQ(formatDate(1709269505, "yyyyMMddHHmm Z"), "202403011405 +0900");
    useZone("EST5");
    EXPECT_EQ(formatDate(1709269505, "yyyyMMdd HH:mm Z"), "20240301 00:05 -0500");
    EXPECT_EQ(formatDate(1709269505 - 3600, "h a"), "11 PM");
}

} // namespace
} // namespace kit
