/*
 * Tests the crash reporter by crashing child processes on purpose. Each child starts the shared
 * reporter on a fresh folder, sets a few values, then aborts, raises SIGSEGV or overflows its
 * stack. The parent waits, checks that the crash still ended the child with the expected signal,
 * and reads the one report the folder must then hold. The report must name the signal, list the
 * values as indented lines with an emptied value gone and a long one cut to maxValueLength,
 * include a backtrace, and never contain the key passed to start.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "kit/foundation/Paths.h"
#include "kit/telemetry/CrashReporter.h"

namespace fs = std::filesystem;
using kit::CrashReporter;

namespace {

std::string readReport(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// noinline, the 1 KiB volatile array and the addition after the recursive call keep every call a
// real frame. Because depth only grows, the recursion ends only when the stack runs out.
[[gnu::noinline]] int overflowStack(int depth) {
    if (depth < 0) return 0;
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return overflowStack(depth + 1) + frame[0];
}

// Runs `crash` in a child process with the reporter started; returns the one report it wrote.
std::string crashInChild(const fs::path& folder, int expectedSignal, void (*crash)()) {
    // Removes reports from earlier runs so that exactly one file is expected afterwards.
    fs::remove_all(folder);
    // The crash happens in a forked child so that the test process survives it; the child starts
    // the reporter itself.
    pid_t child = fork();
    if (child == 0) {
        CrashReporter& reporter = CrashReporter::sharedInstance();
        reporter.start("crash-key-never-written", folder);
        reporter.setValue("replay_url", "https://replays.example/#abc");
        reporter.setValue("icon_button_title", "REMATCH");
        reporter.setValue("game_state_button_title", "to be removed");
        reporter.setValue("game_state_button_title", "");
        reporter.setValue("long_value", std::string(5000, 'x'));
        crash();
        // Reached only if crash() returns; the normal exit that follows then fails the WIFSIGNALED
        // check.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the crash still ends the process";
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), expectedSignal);
    }

    std::vector<fs::path> reports;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) reports.push_back(entry.path());
    }
    // Exactly one report file is expected per crash.
    EXPECT_EQ(reports.size(), 1u);
    return reports.empty() ? "" : readReport(reports.front());
}

} // namespace

TEST(CrashReporter, FatalSignalsWriteAReportWithValuesAndBacktrace) {
    struct Case {
        const char* name;
        int signal;
        void (*crash)();
        const char* signalLine;
    };
    const Case cases[] = {
        {"abort", SIGABRT, [] { std::abort(); }, "signal: 6 SIGABRT"},
        {"segfault", SIGSEGV, [] { std::raise(SIGSEGV); }, "signal: 11 SIGSEGV"},
        {"stack overflow", SIGSEGV, [] { overflowStack(0); }, "signal: 11 SIGSEGV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string report = crashInChild(kit::Paths::temp() / "crash-tests" / c.name, c.signal, c.crash);
        EXPECT_NE(report.find(c.signalLine), std::string::npos) << report;
        EXPECT_NE(report.find("  replay_url: https://replays.example/#abc\n"), std::string::npos);
        EXPECT_NE(report.find("  icon_button_title: REMATCH\n"), std::string::npos);
        EXPECT_EQ(report.find("game_state_button_title"), std::string::npos) << "an empty value removes it";
        // The 5000-character value must appear cut to exactly maxValueLength characters and ended
        // by a newline.
        EXPECT_NE(report.find("  long_value: " + std::string(CrashReporter::maxValueLength, 'x') + "\n"),
                  std::string::npos);
        std::size_t backtrace = report.find("backtrace:\n");
        ASSERT_NE(backtrace, std::string::npos);
        EXPECT_GT(report.size(), backtrace + 20) << "frames follow";
        // The key given to start must never be written into the report.
        EXPECT_EQ(report.find("crash-key-never-written"), std::string::npos);
    }
}
