/*
 * Records design events as JSON lines in a local file, each with the event ID, a session ID and
 * the wall time. initialize must come first or events are dropped. The session starts lazily on
 * the first event unless renewSession was called. The keys are only checked for shape and stored.
 */
#include "kit/telemetry/GameAnalyticsClient.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Random.h"

namespace kit {

namespace {

// True only for exactly `length` characters that are all hexadecimal digits. The cast to unsigned
// char keeps isxdigit defined for bytes above 127.
bool isHexKey(const std::string& key, std::size_t length) {
    return key.size() == length &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Two random 64-bit numbers become 16 zero-padded hex digits each, 32 characters in all, which
// fits the 40-byte buffer.
std::string newSessionId() {
    auto& random = Random::sharedInstance();
    char text[40];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random.next64()),
                  static_cast<unsigned long long>(random.next64()));
    return text;
}

} // namespace

GameAnalyticsClient& GameAnalyticsClient::sharedInstance() {
    static GameAnalyticsClient client;
    return client;
}

GameAnalyticsClient::GameAnalyticsClient() : file_(Paths::data() / "analytics" / "game-events.jsonl") {}

void GameAnalyticsClient::initialize(const std::string& gameKey, const std::string& secretKey) {
    gameKey_ = gameKey;
    secretKey_ = secretKey;
    initialized_ = true;
    // The keys are kept and initialization counts as done even when the shape check fails. The log
    // line never includes the keys.
    if (!isHexKey(gameKey_, 32) || !isHexKey(secretKey_, 40))
        logInfo("Game analytics: the game key or the secret key is missing or malformed; events stay local");
    else if (verbose_)
        logDebug("Game analytics: initialized");
}

void GameAnalyticsClient::renewSession() {
    sessionId_ = newSessionId();
    if (verbose_) logDebug("Game analytics: new session " + sessionId_);
}

void GameAnalyticsClient::addDesignEvent(const std::string& eventId, const std::optional<double>& value) {
    if (!initialized_) {
        if (verbose_) logDebug("Game analytics: not initialized, dropped design event " + eventId);
        return;
    }
    // The first event creates a session if none exists.
    if (sessionId_.empty()) renewSession();
    nlohmann::json event{{"category", "design"}, {"event_id", eventId}, {"session_id", sessionId_},
                         {"time", Clock::wallTime()}};
    // Without a value the "value" key is left out rather than set to null.
    if (value) event["value"] = *value;
    if (verbose_) logDebug("Game analytics: design event " + event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    file_.append(event);
}

} // namespace kit
