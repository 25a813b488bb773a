#include "kit/foundation/Paths.h"
#include "kit/foundation/ProfileLock.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Runs the game on this test's profile (or on the home given), after `prefix` in the shell; its
// standard error and exit status. A start that is not refused runs on with no window: it is ended.
std::pair<std::string, int> runGame(const std::string& home = {}, const std::string& prefix = {}) {
    const std::string command = prefix + " timeout -s KILL 60 env " + (home.empty() ? "" : "VELMORA_HOME='" + home + "' ") + "'" +
                                VELMORA_EXECUTABLE + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        output += buffer.data();
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

long lineCount(const std::string& output) { return std::count(output.begin(), output.end(), '\n'); }

TEST(ProfileGuard, ASecondCopyOnTheSameProfileRefusesToStart) {
    auto held = kit::ProfileLock::acquire(kit::Paths::data() / "velmora.lock");
    ASSERT_TRUE(held.ok()) << held.error().message;
    const auto [output, status] = runGame();
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("already running with this profile"), std::string::npos) << output;
    EXPECT_EQ(lineCount(output), 1) << "one line says why:\n" << output;
}

TEST(ProfileGuard, AFolderThatCannotBeWrittenIsSaidSoAndNotTakenForASecondCopy) {
    // A file where the profile's folders should be: nothing can be made below it (also as root).
    const auto blocker = kit::Paths::temp() / "not-a-folder";
    fs::create_directories(blocker.parent_path());
    { std::ofstream(blocker) << "x"; }
    const auto [output, status] = runGame(blocker.string());
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output.find("already running"), std::string::npos) << output;
    EXPECT_NE(output.find("cannot write to its data folder " + blocker.string()), std::string::npos) << output;
    EXPECT_EQ(lineCount(output), 1) << output;
}

// A profile played on before keeps its lock file: it opens for writing even when no game can be saved
// beside it any more. The start says so instead of losing every game of the run.
class ProfileUsedBefore : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(home);
        fs::create_directories(data);
        { std::ofstream(data / "velmora.lock") << "1\n"; }
        // Open to the unprivileged user the read-only case runs as.
        for (const auto& path : {kit::Paths::temp(), home})
            fs::permissions(path, fs::perms::all, fs::perm_options::add);
        fs::permissions(data / "velmora.lock", fs::perms::all, fs::perm_options::add);
    }
    void TearDown() override {
        fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(home);
    }
    void expectRefusedAsNotWritable(const std::string& prefix) {
        const auto [output, status] = runGame(home.string(), prefix);
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find("cannot write to its data folder " + data.string()), std::string::npos) << output;
        EXPECT_EQ(lineCount(output), 1) << output;
        EXPECT_FALSE(fs::exists(data / "Games")) << "nothing of the game ran";
    }

    const fs::path home = kit::Paths::temp() / "used-before";
    const fs::path data = home / "data";
};

TEST_F(ProfileUsedBefore, AReadOnlyDataFolderRefusesTheStart) {
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Root writes anywhere: the game runs as an ordinary user for this case.
    expectRefusedAsNotWritable(::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "");
}

TEST_F(ProfileUsedBefore, AFullDiskRefusesTheStart) {
    // No file may grow past 1 KiB: every write of a game's size fails as on a full disk.
    expectRefusedAsNotWritable("trap '' XFSZ; ulimit -f 1;");
}

} // namespace

namespace {

// What a start with nothing to show says on the terminal: one line, and 1.
struct TerminalRefusal {
    const char* name;
    const char* environment;
    const char* said;
};

class RefusedOnTheTerminal : public ::testing::TestWithParam<TerminalRefusal> {};

TEST_P(RefusedOnTheTerminal, SaysWhyInOneLineAndEndsWithOne) {
    const auto [output, status] = runGame({}, GetParam().environment);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(GetParam().said), std::string::npos) << output;
    EXPECT_EQ(lineCount(output), 1) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Starts, RefusedOnTheTerminal,
    ::testing::Values(
        TerminalRefusal{"NoResources", "VELMORA_RESOURCES=/nonexistent/velmora-resources",
                        "cannot find its resources folder /nonexistent/velmora-resources"},
        TerminalRefusal{"NoDisplay", "unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER;", "no display"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
