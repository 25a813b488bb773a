#include "kit/foundation/Paths.h"
#include "kit/foundation/ProfileLock.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the game on this test's profile (or on the home given); its standard error and exit status.
std::pair<std::string, int> runGame(const std::string& home = {}) {
    const std::string command =
        (home.empty() ? "" : "VELMORA_HOME='" + home + "' ") + "'" + VELMORA_EXECUTABLE + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        output += buffer.data();
    const int status = ::pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(ProfileGuard, ASecondCopyOnTheSameProfileRefusesToStart) {
    auto held = kit::ProfileLock::acquire(kit::Paths::data() / "velmora.lock");
    ASSERT_TRUE(held.ok()) << held.error().message;
    const auto [output, status] = runGame();
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("already running with this profile"), std::string::npos) << output;
}

TEST(ProfileGuard, AFolderThatCannotBeWrittenIsSaidSoAndNotTakenForASecondCopy) {
    // A file where the profile's folders should be: nothing can be made below it (also as root).
    const auto blocker = kit::Paths::temp() / "not-a-folder";
    std::filesystem::create_directories(blocker.parent_path());
    { std::ofstream(blocker) << "x"; }
    const auto [output, status] = runGame(blocker.string());
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output.find("already running"), std::string::npos) << output;
    EXPECT_NE(output.find("cannot write to its data folder " + blocker.string()), std::string::npos) << output;
}

} // namespace
