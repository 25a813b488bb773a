/*
 * Checks what Analytics sends to its two clients, a design-event client and a usage client. Both
 * are replaced by recording fakes that write each call, with its arguments as text, into one
 * shared list, so a test compares the ordered sequence across both clients. The fixture sets the
 * tracking id and keys through scoped environment variables, builds Analytics over the fakes and
 * runs setup. record clears the list, runs one report and returns just what that report produced.
 */
#include <gtest/gtest.h>

#include <variant>

#include "core/services/Analytics.h"
#include "kit/foundation/Log.h"
#include "ServicesTestSupport.h"

using namespace velmora;
using velmora::servicestest::ScopedEnvironment;

namespace {

// Both clients write what they are asked into one list of calls.
struct Call {
    // Call name, prefixed "game." or "web." by the fake that made it.
    std::string what;
    // The call's arguments, each turned into text.
    std::vector<std::string> fields;
    // Defaulted equality lets EXPECT_EQ compare whole call lists, including their order.
    bool operator==(const Call&) const = default;
};

// An absent optional becomes "-", so a missing value and an empty string compare differently.
std::string text(const std::optional<std::string>& value) { return value ? *value : "-"; }
std::string text(const std::optional<int64_t>& value) { return value ? std::to_string(*value) : "-"; }
// Streams the double with default formatting, so 95.5 is written as "95.5".
std::string text(const std::optional<double>& value) {
    if (!value) return "-";
    std::ostringstream out;
    out << *value;
    return out.str();
}

struct RecordingGameClient : kit::GameAnalyticsClient {
    std::vector<Call>& calls;
    explicit RecordingGameClient(std::vector<Call>& calls) : calls(calls) {}
    // The flag is written as "yes" or "no".
    void setVerboseLogging(bool verbose) override { calls.push_back({"game.verbose", {verbose ? "yes" : "no"}}); }
    void initialize(const std::string& gameKey, const std::string& secretKey) override {
        calls.push_back({"game.initialize", {gameKey, secretKey}});
    }
    void renewSession() override { calls.push_back({"game.renewSession", {}}); }
    void addDesignEvent(const std::string& id, const std::optional<double>& value) override {
        calls.push_back({"game.design", {id, text(value)}});
    }
};

struct RecordingTracker : kit::UsageTracker {
    std::vector<Call>& calls;
    RecordingTracker(std::string id, std::vector<Call>& calls) : UsageTracker(std::move(id), nullptr), calls(calls) {}
    void sendScreenView(const std::optional<std::string>& screen, bool startsSession) override {
        // The session flag is written as "start" or "-".
        calls.push_back({"web.screenview", {text(screen), startsSession ? "start" : "-"}});
    }
    void sendEvent(const std::string& category, const std::string& action, const std::optional<std::string>& label,
                   const std::optional<int64_t>& value) override {
        calls.push_back({"web.event", {category, action, text(label), text(value)}});
    }
    void sendTiming(const std::string& category, double interval, const std::optional<std::string>& name,
                    const std::optional<std::string>& label) override {
        calls.push_back({"web.timing", {category, text(std::optional<double>(interval)), text(name), text(label)}});
    }
};

struct RecordingUsageClient : kit::UsageAnalyticsClient {
    std::vector<Call>& calls;
    explicit RecordingUsageClient(std::vector<Call>& calls) : calls(calls) {}
    void setTrackUncaughtExceptions(bool track) override {
        calls.push_back({"web.trackUncaughtExceptions", {track ? "yes" : "no"}});
    }
    void setLogLevel(int level) override { calls.push_back({"web.logLevel", {std::to_string(level)}}); }
    // Records the id, then returns a tracker that writes into the same list, so the tracker's
    // calls interleave in order with the clients' calls.
    std::shared_ptr<kit::UsageTracker> makeTracker(const std::string& id) override {
        calls.push_back({"web.tracker", {id}});
        return std::make_shared<RecordingTracker>(id, calls);
    }
};

class AnalyticsTest : public ::testing::Test {
protected:
    // Every test starts from a set-up Analytics; tests that check setup itself clear the list and
    // build their own.
    AnalyticsTest() { analytics.setup(); }

    // Clears first, so the result holds only the calls this one report made.
    std::vector<Call> record(const std::function<void(Analytics&)>& report) {
        calls.clear();
        report(analytics);
        return calls;
    }

    // Constructed before the analytics member, so the values are set when setup runs in the
    // constructor body. Each is restored when the fixture is destroyed.
    ScopedEnvironment trackingId_{"VELMORA_ANALYTICS_TRACKING_ID", "UA-TEST-1"};
    ScopedEnvironment gameKey_{"VELMORA_GAME_ANALYTICS_GAME_KEY", "0123456789abcdef0123456789abcdef"};
    ScopedEnvironment secretKey_{"VELMORA_GAME_ANALYTICS_SECRET_KEY", "fedcba9876543210fedcba9876543210fedcba98"};
    std::vector<Call> calls;
    // Declared after calls because both fakes hold a reference to it, and members are built in
    // declaration order.
    RecordingGameClient gameClient{calls};
    RecordingUsageClient usageClient{calls};
    // Declared last, so both fakes it refers to already exist.
    Analytics analytics{gameClient, usageClient};
};

} // namespace

// A second Analytics over the same fakes. Its setup turns on verbose logging, initializes with
// both keys, turns off uncaught-exception tracking, sets log level 0, and makes one tracker with
// the id.
TEST_F(AnalyticsTest, SetupStartsBothClientsWithTheDeploymentSettings) {
    calls.clear();
    Analytics fresh{gameClient, usageClient};
    fresh.setup();
    EXPECT_EQ(calls, (std::vector<Call>{
                         {"game.verbose", {"yes"}},
                         {"game.initialize", {"0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210fedcba98"}},
                         {"web.trackUncaughtExceptions", {"no"}},
                         {"web.logLevel", {"0"}},
                         {"web.tracker", {"UA-TEST-1"}},
                     }));
    EXPECT_EQ(fresh.tracker(), usageClient.defaultTracker());
}

// Each report must yield one game design event then one web call. For example, newGameRematch(2,
// true) names mode 2 "ai" and sends the rematch flag as value 1.
TEST_F(AnalyticsTest, EventTable) {
    struct Case {
        const char* name;
        std::function<void(Analytics&)> report;
        std::vector<Call> expected;
    };
    const Case cases[] = {
        {"session", [](Analytics& a) { a.updateSessionID(); },
         {{"game.renewSession", {}}, {"web.screenview", {"-", "start"}}}},
        {"new AI game", [](Analytics& a) { a.newGameRematch(2, false); },
         {{"game.design", {"new_game:ai", "0"}}, {"web.event", {"design_event", "new_game", "ai", "0"}}}},
        {"AI rematch", [](Analytics& a) { a.newGameRematch(2, true); },
         {{"game.design", {"new_game:ai", "1"}}, {"web.event", {"design_event", "new_game", "ai", "1"}}}},
        {"unknown mode", [](Analytics& a) { a.newGameRematch(7, false); },
         {{"game.design", {"new_game:unknown", "0"}}, {"web.event", {"design_event", "new_game", "unknown", "0"}}}},
        {"AI game end", [](Analytics& a) { a.endGameWinnerAiLevelOpeningStrategy(2, 2, "hard", "s"); },
         {{"game.design", {"end_game:ai:hard:s", "2"}},
          {"web.event", {"design_event", "end_game", "ai:hard:s", "2"}}}},
        {"AI game end without strategy", [](Analytics& a) { a.endGameWinnerAiLevelOpeningStrategy(2, 1, "easy", std::nullopt); },
         {{"game.design", {"end_game:ai:easy", "1"}}, {"web.event", {"design_event", "end_game", "ai:easy", "1"}}}},
        {"online game end", [](Analytics& a) { a.endGameWinnerAiLevelOpeningStrategy(0, 1, std::nullopt, std::nullopt); },
         {{"game.design", {"end_game:gamecenter", "1"}},
          {"web.event", {"design_event", "end_game", "gamecenter", "1"}}}},
        {"local game end", [](Analytics& a) { a.endGameWinnerAiLevelOpeningStrategy(1, 2, std::nullopt, std::nullopt); },
         {{"game.design", {"end_game:local", "2"}}, {"web.event", {"design_event", "end_game", "local", "2"}}}},
        {"duration", [](Analytics& a) { a.gameDuration(95.5); },
         {{"game.design", {"game_duration", "95.5"}}, {"web.timing", {"game_duration", "95.5", "-", "-"}}}},
        {"turns", [](Analytics& a) { a.totalTurns(14); },
         {{"game.design", {"total_turns", "14"}}, {"web.event", {"design_event", "total_turns", "-", "14"}}}},
        {"theme", [](Analytics& a) { a.setTheme("green-orange-light"); },
         {{"game.design", {"theme:green-orange-light", "-"}},
          {"web.event", {"design_event", "set_theme", "green-orange-light", "-"}}}},
        {"share", [](Analytics& a) { a.shareWithActivityType("copy"); },
         {{"game.design", {"share:copy", "-"}}, {"web.event", {"design_event", "share", "copy", "-"}}}},
    };
    // The case name labels any failing comparison.
    for (const Case& c : cases) EXPECT_EQ(record(c.report), c.expected) << c.name;
}

TEST(Analytics, GameTypes) {
    // Modes 0, 1 and 2 have names; every other value checked, up to UINT64_MAX, gives "unknown".
    const std::pair<uint64_t, const char*> cases[] = {{0, "gamecenter"}, {1, "local"}, {2, "ai"}, {3, "unknown"}, {UINT64_MAX, "unknown"}};
    for (auto [mode, type] : cases) EXPECT_EQ(Analytics::gameTypeForGameMode(mode), type);
}

// Uses the default clients with a capture hook collecting every log message. The first check
// proves verbose logging ran, and the others that neither key reached the log.
TEST(Analytics, DefaultClientsNeverLogTheKeys) {
    const std::string secret = "fedcba9876543210fedcba9876543210fedcba98";
    ScopedEnvironment secretKey("VELMORA_GAME_ANALYTICS_SECRET_KEY", secret.c_str());
    ScopedEnvironment gameKey("VELMORA_GAME_ANALYTICS_GAME_KEY", "0123456789abcdef0123456789abcdef");
    std::string log;
    kit::Log::setCaptureHook([&](kit::LogLevel, const std::string& message) { log += message + "\n"; });
    Analytics analytics;
    analytics.setup();
    analytics.updateSessionID();
    analytics.newGameRematch(1, false);
    // Removed before the checks, so no later message writes into the local string once it is gone.
    kit::Log::setCaptureHook(nullptr);
    EXPECT_NE(log.find("new_game:local"), std::string::npos) << "verbose logging is on";
    EXPECT_EQ(log.find(secret), std::string::npos);
    EXPECT_EQ(log.find("0123456789abcdef0123456789abcdef"), std::string::npos);
}
