#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kit {

// Writes a report when the program dies of a fatal signal: the signal, a backtrace and the named
// values the program attached. The handler runs on its own stack and allocates nothing: every
// buffer it uses is prepared by `start` and `setValue`. Start it first at launch.
class CrashReporter {
public:
    static constexpr std::size_t maxValues = 16;
    static constexpr std::size_t maxKeyLength = 63;
    static constexpr std::size_t maxValueLength = 1023;

    static CrashReporter& sharedInstance();

    // Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT; reports go to `folder`
    // (the data folder's "crashes" when empty). The key identifies the program to the reporting
    // service and is kept in memory only.
    void start(const std::string& apiKey, const std::filesystem::path& folder = {});
    // Restores the handlers that were there before `start`.
    void stop();
    bool isStarted() const { return started_; }
    const std::filesystem::path& folder() const { return folder_; }

    // Attaches a named value to the next report; an empty value removes it. Long keys and values are
    // cut; when all slots are taken, new names are ignored. Main thread.
    void setValue(std::string_view key, std::string_view value);

private:
    CrashReporter() = default;

    bool started_ = false;
    std::filesystem::path folder_;
    std::string apiKey_;
};

} // namespace kit
