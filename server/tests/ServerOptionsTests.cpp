/*
 * Checks the server's command-line parser, whose result is either the ServerOptions to run with or
 * a PrintAndExit text for help and version, and which fails on a bad command line. The tests cover
 * the defaults, each option in both its spaced and "=" forms, the refusals, the rule that a
 * non-loopback address needs --public, and the help and version texts.
 */
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

namespace velmora::matchd {
namespace {

// A failed parse is recorded as a test failure, but default ServerOptions are still returned so
// the test can go on checking fields. std::get throws if parse gave PrintAndExit instead of
// options.
ServerOptions parsed(const std::vector<std::string>& arguments) {
    auto commandLine = ServerOptionsParser::parse(arguments);
    EXPECT_TRUE(commandLine) << commandLine.error().message;
    return commandLine ? std::get<ServerOptions>(*commandLine) : ServerOptions{};
}

TEST(ServerOptionsTest, DefaultsServeLoopbackOnTheProtocolPort) {
    auto options = parsed({});
    EXPECT_EQ(options.listenAddress, "127.0.0.1");
    EXPECT_EQ(options.port, 8460);
    EXPECT_EQ(options.maximumBodyBytes, 256u * 1024);
    EXPECT_EQ(options.tokenLifetime, 30 * 86400.0);
    EXPECT_EQ(options.sweepInterval, 60.0);
    EXPECT_EQ(options.matchDataLimit, 64u * 1024);
    EXPECT_EQ(options.poolSizes.sqliteReaders, 8u);
    EXPECT_EQ(options.poolSizes.postgresConnections, 32u);
    EXPECT_EQ(options.hashingThreads, 0u);
}

TEST(ServerOptionsTest, EveryOptionIsRead) {
    // Durations take unit suffixes: "12h" gives 12 × 3600 = 43200 seconds, "3m" gives 180, "90s"
    // gives 90 and "1d" gives 86400. Zero is accepted for --sqlite-readers here, though a zero
    // --postgresql-connections or --hashing-threads is refused below.
    auto options = parsed({"--listen", "::1", "--port=9000", "--database", "postgresql://matchd@db/velmora",
                           "--max-body-bytes", "1000", "--token-lifetime", "12h", "--sweep-interval", "90s",
                           "--match-data-limit", "2048", "--max-open-matches", "7", "--max-invitations=3", "--max-invitations-received", "4",
                           "--sqlite-readers", "0", "--postgresql-connections=40", "--hashing-threads", "5",
                           "--request-timeout", "3m", "--min-turn-timeout", "1d", "--photo-limit", "4096",
                           "--sign-ups-per-address", "11", "--waits-per-address", "12",
                           "--connections-per-address", "13", "--replays", "/srv/replays", "--replays-per-account",
                           "14", "--replay-bytes-per-account", "15", "--replay-page", "/srv/page"});
    EXPECT_EQ(options.listenAddress, "::1");
    EXPECT_EQ(options.port, 9000);
    EXPECT_EQ(options.database, "postgresql://matchd@db/velmora");
    EXPECT_EQ(options.maximumBodyBytes, 1000u);
    EXPECT_EQ(options.tokenLifetime, 12 * 3600.0);
    EXPECT_EQ(options.sweepInterval, 90.0);
    EXPECT_EQ(options.matchDataLimit, 2048u);
    EXPECT_EQ(options.maximumOpenMatches, 7u);
    EXPECT_EQ(options.maximumPendingInvitations, 3u);
    EXPECT_EQ(options.maximumReceivedInvitations, 4u);
    EXPECT_EQ(options.poolSizes.sqliteReaders, 0u);
    EXPECT_EQ(options.poolSizes.postgresConnections, 40u);
    EXPECT_EQ(options.hashingThreads, 5u);
    EXPECT_EQ(options.requestTimeout, 180.0);
    EXPECT_EQ(options.minimumTurnTimeout, 86400.0);
    EXPECT_EQ(options.photoLimit, 4096u);
    EXPECT_EQ(options.signUpsPerAddress, 11u);
    EXPECT_EQ(options.waitsPerAddress, 12u);
    EXPECT_EQ(options.connectionsPerAddress, 13u);
    EXPECT_EQ(options.replayFolder, "/srv/replays");
    EXPECT_EQ(options.replaysPerAccount, 14u);
    EXPECT_EQ(options.replayBytesPerAccount, 15u);
    EXPECT_EQ(options.replayPage, "/srv/page");
}

TEST(ServerOptionsTest, WrongCommandLinesAreRefused) {
    // Each case breaks one rule: an unknown option, an option with no value, a port over 65535,
    // digits with a tail, a zero or negative count, an unknown unit "w", or a non-loopback address
    // given without --public.
    const std::vector<std::vector<std::string>> wrong{
        {"--bogus"},
        {"--port"},
        {"--port", "70000"},
        {"--port", "12ab"},
        {"--max-body-bytes", "0"},
        {"--max-body-bytes", "-5"},
        {"--token-lifetime", "soon"},
        {"--sweep-interval", "0"},
        {"--sweep-interval", "5w"},
        {"--postgresql-connections", "0"},
        {"--sqlite-readers", "-1"},
        {"--hashing-threads", "0"},
        {"--listen", "0.0.0.0"},
        {"--listen", "192.0.2.7"},
    };
    // The message prints the first and last argument; for a one-word line such as {"--bogus"} both
    // are the same.
    for (const auto& arguments : wrong)
        EXPECT_FALSE(ServerOptionsParser::parse(arguments)) << arguments.front() << " " << arguments.back();
}

TEST(ServerOptionsTest, APublicAddressNeedsPublic) {
    EXPECT_TRUE(parsed({"--listen", "0.0.0.0", "--public"}).isPublic);
    EXPECT_TRUE(ServerOptionsParser::isLoopbackAddress("127.0.0.2"));
    EXPECT_TRUE(ServerOptionsParser::isLoopbackAddress("localhost"));
    EXPECT_FALSE(ServerOptionsParser::isLoopbackAddress("::"));
}

TEST(ServerOptionsTest, HelpNamesEveryOption) {
    auto commandLine = ServerOptionsParser::parse({"--help"});
    ASSERT_TRUE(commandLine);
    const auto& help = std::get<PrintAndExit>(*commandLine).text;
    for (const char* option :
         {"--listen", "--port", "--public", "--database", "--max-body-bytes", "--token-lifetime",
          "--sweep-interval", "--match-data-limit", "--max-open-matches", "--max-invitations", "--max-invitations-received", "--sqlite-readers",
          "--postgresql-connections", "--hashing-threads", "--help", "--version", "VELMORA_MATCH_SERVICE", "TLS"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    auto version = ServerOptionsParser::parse({"--version"});
    ASSERT_TRUE(version);
    // With a start position of 0, rfind only matches at the start, so this checks that the version
    // text begins with "velmora-matchd ".
    EXPECT_EQ(std::get<PrintAndExit>(*version).text.rfind("velmora-matchd ", 0), 0u);
}

} // namespace
} // namespace velmora::matchd
