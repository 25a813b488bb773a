#include "kit/foundation/Paths.h"
#include "kit/foundation/ProfileLock.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the game on this test's profile; its standard error and exit status.
std::pair<std::string, int> runGame() {
    const std::string command = std::string("'") + VELMORA_EXECUTABLE + "' 2>&1";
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

} // namespace
