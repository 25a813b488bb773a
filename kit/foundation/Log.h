// The program's log: levels, standard error output, a capture hook for tests, and date texts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kit {

enum class LogLevel { Debug, Info, Warning, Error };

void log(LogLevel level, std::string_view message);
inline void logDebug(std::string_view message) { log(LogLevel::Debug, message); }
inline void logInfo(std::string_view message) { log(LogLevel::Info, message); }
inline void logWarning(std::string_view message) { log(LogLevel::Warning, message); }
inline void logError(std::string_view message) { log(LogLevel::Error, message); }

class Log {
public:
    using CaptureHook = std::function<void(LogLevel, const std::string& message)>;

    // While a hook is set, every message goes to it (whatever the level) instead of standard error.
    // Pass nullptr to restore standard error. Thread-safe; the hook runs on the logging thread.
    static void setCaptureHook(CaptureHook hook);
    // Messages below this level are not written to standard error (default: Info).
    static void setMinimumLevel(LogLevel level);
    static const char* levelName(LogLevel level);
};

// Formats a date with a fixed-locale (en_US_POSIX-like) pattern in the local time zone, e.g.
// "yyyyMMddHHmmss" or "EEE, d MMM yyyy HH:mm:ss". Letters: y M d H h m s S a E Z; text in single
// quotes is copied ('' is a quote); other characters are copied.
std::string formatDate(double secondsSince1970, std::string_view pattern);

} // namespace kit
