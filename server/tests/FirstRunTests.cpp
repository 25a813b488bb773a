// An operator's first start of velmora-matchd: a database it cannot open is named with the reason and
// the option that chooses another, a port another server holds is refused, and its log lines carry
// the server's own name.
#include "kit/foundation/Paths.h"
#include "server/testing/MatchdProcess.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::matchd {
namespace {

namespace fs = std::filesystem;

struct ServerRun {
    std::string output;
    int status = -1;
};

// A server that starts after all is stopped after a few seconds (status 124).
ServerRun runServerOn(const fs::path& database, int port = freeLoopbackPort()) {
    const std::string command = std::string("timeout 5 '") + VELMORA_MATCHD_PROGRAM + "' --port " +
                                std::to_string(port) + " --database '" + database.string() + "' 2>&1";
    ServerRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        run.output += buffer.data();
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

fs::path freshFolder(const std::string& name) {
    const auto folder = kit::Paths::temp() / ("first-run-" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(MatchdFirstRun, ADatabaseItCannotOpenIsNamedWithTheReasonAndTheWayToChooseAnother) {
    struct Case {
        std::string name;
        bool needsUnprivilegedUser;
        std::string reason;
    };
    const std::vector<Case> cases = {
        // A file where the folder should be: cannot be made, for root too.
        {"missing-folder", false, "is missing and cannot be made"},
        // A folder this user may not write (root may write anywhere).
        {"read-only-folder", true, "no permission to write in the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsUnprivilegedUser && ::geteuid() == 0) continue;
        const auto folder = freshFolder(c.name);
        fs::path database;
        if (c.name == "missing-folder") {
            std::ofstream(folder / "velmora") << "x";
            database = folder / "velmora" / "matches.sqlite";
        } else {
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            database = folder / "matches.sqlite";
        }
        const ServerRun run = runServerOn(database);
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output.rfind("velmora-matchd: ", 0), 0u) << run.output;
        for (const std::string& said : {database.string(), c.reason, std::string("--database FILE")})
            EXPECT_NE(run.output.find(said), std::string::npos) << "says " << said << ": " << run.output;
        EXPECT_EQ(run.output.find("unable to open database file"), std::string::npos) << run.output;
    }
}

// A second server started by mistake on the same port would take some of the players' connections,
// over a database of its own.
TEST(MatchdFirstRun, APortAnotherServerListensOnIsRefused) {
    const auto folder = freshFolder("port");
    MatchdProcess first(VELMORA_MATCHD_PROGRAM, (folder / "first.sqlite").string(), folder / "first.log");
    ASSERT_TRUE(first.start());
    const ServerRun second = runServerOn(folder / "second.sqlite", first.port());
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("Cannot listen on 127.0.0.1 port " + std::to_string(first.port())),
              std::string::npos)
        << second.output;
    first.stop();
}

TEST(MatchdFirstRun, LogLinesCarryTheServersOwnName) {
    const auto folder = freshFolder("log");
    const auto log = folder / "matchd.log";
    {
        MatchdProcess server(VELMORA_MATCHD_PROGRAM, (folder / "matches.sqlite").string(), log);
        ASSERT_TRUE(server.start());
        server.stop();
    }
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(" velmora-matchd [info] velmora-matchd listening"), std::string::npos)
        << text.str();
    EXPECT_EQ(text.str().find(" velmora [info]"), std::string::npos) << text.str();
}

} // namespace
} // namespace velmora::matchd
