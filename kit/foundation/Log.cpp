/*
 * Writes each message as one line on standard error, or passes it to a test's capture hook, and
 * formats dates from a letter pattern. A message is escaped first. One process-wide mutex then
 * guards the hook, the minimum level and the write, so lines from different threads never
 * interleave. formatDate splits a time into local calendar fields and a fraction of a second, then
 * walks the pattern: quoted text is copied, each run of one letter becomes a field, and any other
 * character is copied as is.
 */
#include "kit/foundation/Log.h"

#include "kit/foundation/HexEncoding.h"
#include "kit/foundation/Value.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace kit {

namespace {

// Made with new and never deleted, so it still works while static objects are being destroyed at
// exit.
std::mutex& logMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Leaked like the mutex for the same reason, and only reached under it.
Log::CaptureHook& captureHook() {
    static auto* hook = new Log::CaptureHook;
    return *hook;
}

LogLevel minimumLevel = LogLevel::Info;

// Each program labels its own lines (the game "velmora", the match server "velmora-matchd").
const char* programName() {
    // program_invocation_short_name is glibc's last part of argv[0]; a fixed name is used when it
    // is empty.
    return program_invocation_short_name && *program_invocation_short_name ? program_invocation_short_name
                                                                           : "velmora";
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Zero-pads the digits of the absolute value to `width`, then puts the sign back: padded(-5, 2)
// gives "-05", and padded(2024, 1) gives "2024", since width is only a minimum.
std::string padded(long value, size_t width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

// `count` is the length of the letter run and picks the form: "yy" of 2024 is "24", "M" of March
// is "3", "MMM" is "Mar" and "MMMM" is "March".
std::string field(char letter, size_t count, const std::tm& tm, double fraction) {
    switch (letter) {
    case 'y': {
        long year = tm.tm_year + 1900L;
        return count == 2 ? padded(year % 100, 2) : padded(year, count);
    }
    case 'M':
        if (count >= 4) return kMonthNames[tm.tm_mon];
        if (count == 3) return std::string(kMonthNames[tm.tm_mon]).substr(0, 3);
        return padded(tm.tm_mon + 1, count);
    case 'd': return padded(tm.tm_mday, count);
    case 'H': return padded(tm.tm_hour, count);
    case 'h': return padded(tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, count);
    case 'm': return padded(tm.tm_min, count);
    case 's': return padded(tm.tm_sec, count);
    case 'S': {
        // The run length is the number of fraction digits, truncated: "SSS" of 0.1234 gives
        // floor(123.4), written "123".
        long scaled = static_cast<long>(std::floor(fraction * std::pow(10.0, static_cast<double>(count))));
        return padded(scaled, count);
    }
    case 'a': return tm.tm_hour < 12 ? "AM" : "PM";
    case 'E': return count >= 4 ? kDayNames[tm.tm_wday] : std::string(kDayNames[tm.tm_wday]).substr(0, 3);
    case 'Z': {
        // tm_gmtoff is seconds east of UTC; -18000 becomes -300 minutes and is written "-0500".
        long offset = tm.tm_gmtoff / 60;
        char sign = offset < 0 ? '-' : '+';
        offset = offset < 0 ? -offset : offset;
        return sign + padded(offset / 60, 2) + padded(offset % 60, 2);
    }
    // Letters with no meaning are copied as many times as they appear: "QQ" stays "QQ".
    default: return std::string(count, letter);
    }
}

std::string escapedControlCharacters(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        // Only these three get readable escapes. Other bytes below 0x20 and DEL become \x and
        // their hex, while bytes from 0x80 up pass unchanged, so UTF-8 text survives.
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
            out += "\\x" + hexEncoded(&byte, 1);
        else
            out += c;
    }
    return out;
}

} // namespace

void log(LogLevel level, std::string_view message) {
    // Names from outside (files, peers) reach messages: a control character must not forge a line.
    const std::string line = escapedControlCharacters(message);
    // Escaping is done before the lock, so only the write is serialised. The hook runs under this
    // non-recursive mutex, so a hook that logs would block forever.
    std::lock_guard lock(logMutex());
    if (auto& hook = captureHook()) {
        hook(level, line);
        return;
    }
    if (level < minimumLevel) return;
    std::string stamp = formatDate(std::time(nullptr), "yyyy-MM-dd HH:mm:ss");
    std::fprintf(stderr, "%s %s [%s] %s\n", stamp.c_str(), programName(), Log::levelName(level),
                 line.c_str());
}

void Log::setCaptureHook(CaptureHook hook) {
    std::lock_guard lock(logMutex());
    captureHook() = std::move(hook);
}

void Log::setMinimumLevel(LogLevel level) {
    std::lock_guard lock(logMutex());
    minimumLevel = level;
}

const char* Log::levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

std::string formatDate(double secondsSince1970, std::string_view pattern) {
    // Outside the calendar's years 1...9999 a date is damaged; it is shown at the nearest end.
    if (std::isnan(secondsSince1970)) secondsSince1970 = 0;
    secondsSince1970 = std::clamp(secondsSince1970, Date::kEarliest, Date::kLatest);
    // floor, not truncation, keeps the fraction in [0, 1) for times before 1970: -1.25 gives whole
    // -2 and fraction 0.75.
    double whole = std::floor(secondsSince1970);
    double fraction = secondsSince1970 - whole;
    std::time_t time = static_cast<std::time_t>(whole);
    std::tm tm{};
    localtime_r(&time, &tm);

    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                out += '\'';
                i += 2;
                continue;
            }
            // Quoted text runs to the next lone quote; '' inside it is a quote too.
            for (++i; i < pattern.size(); ++i) {
                if (pattern[i] != '\'') {
                    out += pattern[i];
                } else if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                    out += '\'';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            continue;
        }
        // A run of one letter forms one field: "yyyy" is a run of 4, and "HHmm" is the runs "HH"
        // and "mm".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            size_t run = i;
            while (run < pattern.size() && pattern[run] == c) ++run;
            out += field(c, run - i, tm, fraction);
            i = run;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace kit
