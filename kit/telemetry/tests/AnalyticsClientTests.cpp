/*
 * Tests the telemetry clients by pointing them at a JSON-lines file under the temp folder and
 * reading it back, and by catching log output through a hook. The usage tests check the fields
 * each kind of hit writes and which tracker a client makes its default. The game analytics tests
 * check that an event added before initialize is dropped, that each event carries the session
 * current when it was added, and that neither key's text reaches the log or the file, even when
 * the game key is malformed.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/telemetry/GameAnalyticsClient.h"
#include "kit/telemetry/UsageAnalyticsClient.h"

namespace fs = std::filesystem;

namespace {

std::vector<nlohmann::json> readLines(const fs::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    // Each line must hold one complete JSON value; nlohmann::json::parse throws on a partial or
    // malformed line, so a bad line fails the test instead of being skipped.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path freshFile(const std::string& name) {
    fs::path path = kit::Paths::temp() / "telemetry-tests" / name;
    // Deletes a file left by an earlier run so hit counts start from zero; fs::remove returns
    // false rather than throwing when the file is already missing.
    fs::remove(path);
    return path;
}

// Collects the log while alive.
struct LogCapture {
    LogCapture() {
        // Appends go under the mutex so messages logged by several threads at once do not
        // interleave in text.
        kit::Log::setCaptureHook([this](kit::LogLevel, const std::string& message) {
            std::lock_guard lock(mutex);
            text += message + "\n";
        });
    }
    // Clears the hook so the log never calls into a destroyed capture through the captured this
    // pointer.
    ~LogCapture() { kit::Log::setCaptureHook(nullptr); }
    std::mutex mutex;
    std::string text;
};

// Keys of the shape initialize expects; the tests search the log and the file for their exact
// text.
const std::string gameKey = "0123456789abcdef0123456789abcdef";
const std::string secretKey = "fedcba9876543210fedcba9876543210fedcba98";

} // namespace

TEST(UsageTracker, WritesEachHitAsOneJsonLine) {
    fs::path path = freshFile("usage.jsonl");
    kit::UsageTracker tracker("UA-1", std::make_shared<kit::JsonLinesFile>(path));
    // Four hits in a fixed order: a session-starting screen view with no screen name, a design
    // event with a label, one without, and a timing. The asserts below index them in this order.
    tracker.sendScreenView(std::nullopt, true);
    tracker.sendEvent("design_event", "new_game", std::string("ai"), 1);
    tracker.sendEvent("design_event", "total_turns", std::nullopt, 12);
    tracker.sendTiming("game_duration", 95.5, std::nullopt, std::nullopt);

    auto hits = readLines(path);
    ASSERT_EQ(hits.size(), 4u);
    for (const auto& hit : hits) EXPECT_EQ(hit["tracking_id"], "UA-1");
    EXPECT_EQ(hits[0]["type"], "screenview");
    EXPECT_EQ(hits[0]["session_control"], "start");
    EXPECT_FALSE(hits[0].contains("screen"));
    EXPECT_EQ(hits[1]["label"], "ai");
    EXPECT_EQ(hits[1]["value"], 1);
    EXPECT_FALSE(hits[2].contains("label"));
    EXPECT_EQ(hits[3]["type"], "timing");
    EXPECT_DOUBLE_EQ(hits[3]["interval"].get<double>(), 95.5);
}

TEST(UsageAnalyticsClient, FirstTrackerBecomesTheDefault) {
    kit::UsageAnalyticsClient client;
    auto first = client.trackerWithTrackingId("UA-1");
    auto second = client.trackerWithTrackingId("UA-2");
    EXPECT_EQ(client.defaultTracker(), first);
    EXPECT_EQ(second->trackingId(), "UA-2");
}

TEST(GameAnalyticsClient, DesignEventsCarryTheSessionAndNeverTheKeys) {
    fs::path path = freshFile("game-events.jsonl");
    LogCapture log;
    kit::GameAnalyticsClient client;
    client.setFile(kit::JsonLinesFile(path));
    client.setVerboseLogging(true);

    // Added before initialize, so it must not reach the file; only the two later events are
    // expected.
    client.addDesignEvent("dropped_before_initialize");
    client.initialize(gameKey, secretKey);
    client.renewSession();
    std::string firstSession = client.sessionId();
    client.addDesignEvent("new_game:ai", 1.0);
    // Renewing again gives the last event a session id that differs from firstSession.
    client.renewSession();
    client.addDesignEvent("theme:green-orange-light");

    auto events = readLines(path);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event_id"], "new_game:ai");
    EXPECT_EQ(events[0]["value"], 1.0);
    EXPECT_EQ(events[0]["session_id"], firstSession);
    EXPECT_FALSE(events[1].contains("value"));
    EXPECT_NE(events[1]["session_id"], firstSession);

    EXPECT_NE(log.text.find("design event"), std::string::npos) << "verbose mode logs events";
    // Each key must be absent both from the verbose log and from the file of written events.
    for (const std::string& secret : {gameKey, secretKey}) {
        EXPECT_EQ(log.text.find(secret), std::string::npos);
        EXPECT_EQ(readAll(path).find(secret), std::string::npos);
    }
}

TEST(GameAnalyticsClient, MalformedKeysAreReportedWithoutTheirText) {
    LogCapture log;
    kit::GameAnalyticsClient client;
    client.setFile(kit::JsonLinesFile(freshFile("malformed.jsonl")));
    // The game key is not of the expected form; the log has to say "malformed" without echoing
    // either key.
    client.initialize("not-a-key-but-secret-anyway", secretKey);
    EXPECT_NE(log.text.find("malformed"), std::string::npos);
    EXPECT_EQ(log.text.find("not-a-key-but-secret-anyway"), std::string::npos);
    EXPECT_EQ(log.text.find(secretKey), std::string::npos);
}
